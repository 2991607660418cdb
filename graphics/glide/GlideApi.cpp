/*
 * Loads the Glide library on the first request and fills the process-wide function table, all or
 * nothing. The names are resolved into a local table, which is copied to gGlideApi once complete,
 * so a failed load leaves the global pointers null. Later calls return the recorded result without
 * touching the library.
 */
#include "graphics/glide/GlideApi.h"

#include "platform/display/GlideDevice.h"

GlideApi gGlideApi;

namespace {
// The result of the one load: a missing library or name stays missing for the process.
int gLoadState = 0;  // 0 not tried, 1 loaded, -1 failed
}  // namespace

bool LoadGlideApi() {
  if (gLoadState != 0) return gLoadState > 0;
  plat::glide::RegisterGlideModule();
  GlideApi api;
  api.module = plat::LoadLibrary("glide2x.dll");
  bool complete = api.module != nullptr;
// After the first missing name the remaining expansions do nothing, so one name is reported and
// the library is then freed.
#define KESTRO_GLIDE_RESOLVE(name, exported, result, parameters)                                   \
  if (complete) {                                                                                  \
    api.name = reinterpret_cast<result(*) parameters>(plat::GetProcAddress(api.module, exported)); \
    if (!api.name) {                                                                               \
      plat::DebugPrintf("Glide: %s is missing from the library\n", exported);                      \
      complete = false;                                                                            \
    }                                                                                              \
  }
  KESTRO_GLIDE_FUNCTIONS(KESTRO_GLIDE_RESOLVE)
#undef KESTRO_GLIDE_RESOLVE
  if (!complete) {
    if (api.module) plat::FreeLibrary(api.module);
    gLoadState = -1;
    return false;
  }
  gGlideApi = api;
  gLoadState = 1;
  return true;
}
