// The six nav-aid files and the facility directory of each region, written from the world
// description into the region's resource set and read back through the program's own
// loaders before they count.
#include <cstdio>
#include <string>

#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/navdata/NavAidImages.h"

namespace datagen {

namespace {

bool EmitRegion(Context& context, worlddesc::Region region) {
  navdata::NavAidImages images;
  if (!navdata::BuildNavAidImages(region, &images)) return false;
  NavAidDatabase database;
  database.SetRegion(static_cast<int>(region));
  if (!navdata::ParseNavAidImages(images, &database)) {
    std::fprintf(stderr, "nav-aids: %s files do not load\n", navdata::RegionSetName(region));
    return false;
  }
  // The directory goes first: the airport file carries offsets into it.
  if (navdata::SerialiseFacilityDirectory(images.facilityDirectory) != images.facilityDirectory) {
    std::fprintf(stderr, "nav-aids: %s flp.sms does not read back as written\n",
                 navdata::RegionSetName(region));
    return false;
  }
  if (!WriteHostFile(context.SetPath(navdata::RegionSetName(region), "flp.sms"),
                     images.facilityDirectory)) {
    std::fprintf(stderr, "nav-aids: cannot write flp.sms\n");
    return false;
  }
  const navdata::NavAidImages again = navdata::SerialiseNavAids(database);
  for (int kind = 0; kind < 6; ++kind) {
    const char* name = database.GetFileName(static_cast<NavAidKind>(kind));
    if (again.files[kind] != images.files[kind]) {
      std::fprintf(stderr, "nav-aids: %s does not read back as written\n", name);
      return false;
    }
    if (!WriteHostFile(context.SetPath(navdata::RegionSetName(region), name), images.files[kind])) {
      std::fprintf(stderr, "nav-aids: cannot write %s\n", name);
      return false;
    }
  }
  return true;
}

bool EmitNavAids(Context& context) {
  return EmitRegion(context, worlddesc::Region::NorthAmerica) &&
         EmitRegion(context, worlddesc::Region::Europe);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("nav-aids", 20, datagen::EmitNavAids);
