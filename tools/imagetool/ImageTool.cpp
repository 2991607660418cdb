/*
 * Converts bitmaps and palettes between their own file forms and the Windows ones, and prints what
 * a graphics file holds. Run picks a command by its name and argument count. A command reads its
 * input whole, starts catching debug output, and then calls the loader, so that a refusal can be
 * explained. Conversions save into a memory stream first and write the output file only once that
 * has worked. Info has no format argument and chooses the loader from the first bytes of the file.
 */
#include "tools/imagetool/ImageTool.h"

#include <cstdio>
#include <memory>

#include "foundation/MemStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXBitmapArray.h"
#include "graphics/GFXChunk.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/System.h"
#include "tools/datagen/GfxFiles.h"

namespace imagetool {

namespace {

const char kUsage[] =
    "usage: kestro_imagetool <command> ...\n"
    "  tobmp <bitmap> <out.bmp>             a PBMP bitmap as a Windows bitmap\n"
    "  frombmp <in.bmp> <out> [--palette]   a Windows bitmap as a PBMP bitmap (--palette keeps\n"
    "                                       the colour table as the bitmap's own palette)\n"
    "  toriff <palette> <out.pal>           a PPAL palette as a RIFF palette\n"
    "  fromriff <in.pal> <out>              a RIFF palette as a PPAL palette\n"
    "  info <file>                          the header of a bitmap, bitmap array, font or "
    "palette\n";

// Lets a unique_ptr release bitmaps through GFXBitmap::Delete instead of a plain delete, on early
// returns as well.
struct BitmapDeleter {
  void operator()(GFXBitmap* b) const { GFXBitmap::Delete(b, true); }
};
using BitmapPtr = std::unique_ptr<GFXBitmap, BitmapDeleter>;

// A file read whole, with a memory stream over it.
struct InputFile {
  bool Open(const std::string& path, std::ostream& err) {
    if (!datagen::ReadHostFile(path, &bytes)) {
      err << "kestro_imagetool: cannot read " << path << "\n";
      return false;
    }
    // This has to come before Attach, which is given the vector's pointer and size as they are at
    // that moment.
    if (bytes.empty()) bytes.push_back(0);  // an empty file reads as a short one, never as null
    stream.Attach(static_cast<u32>(bytes.size()), bytes.data());
    return true;
  }
  // Builds the tag low byte first without moving the stream, so the loader still starts at the
  // beginning. "BM" gives 0x4D42 in the low half; bytes that a short file lacks count as zero.
  u32 Tag() const {
    u32 tag = 0;
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i) tag |= static_cast<u32>(bytes[i]) << (8 * i);
    return tag;
  }
  std::vector<u8> bytes;
  MemRWStream stream;
};

bool Write(const std::string& path, const std::vector<u8>& bytes, std::ostream& err) {
  if (datagen::WriteHostFile(path, bytes)) return true;
  err << "kestro_imagetool: cannot write " << path << "\n";
  return false;
}

// The loaders say why they refuse a file only on the debug output; while one runs, its last
// line is kept so that the refusal can give the reason.
class RefusalReason {
 public:
  // Must exist before the loader runs. There is one sink, so only one of these objects should live
  // at a time: the end of either would disconnect both.
  RefusalReason() { plat::SetDebugSink(&Keep, this); }
  ~RefusalReason() { plat::SetDebugSink(nullptr, nullptr); }
  // The sink holds this object's address, so a copy would not receive the lines.
  RefusalReason(const RefusalReason&) = delete;
  RefusalReason& operator=(const RefusalReason&) = delete;
  // The last line without the loader's "BMP: " prefix and its line end.
  std::string Text() const {
    std::string text = last;
    const size_t colon = text.find(": ");
    // The prefix goes only if no space comes before the colon: "BMP: 7 bits" becomes "7 bits",
    // while "bad depth: 7" stays whole.
    if (colon != std::string::npos && text.find(' ') > colon) text.erase(0, colon + 2);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

 private:
  // A static function can serve as the callback, with the object passed along as self. Each line
  // is copied over the one before, so the last one remains.
  static void Keep(const char* text, void* self) { static_cast<RefusalReason*>(self)->last = text; }
  std::string last;
};

// Returns the exit code 1 itself, so a command can report and leave in one statement. When the
// loader wrote no debug line, the general wording is used.
int Damaged(const std::string& path, const char* what, const RefusalReason& reason,
            std::ostream& err) {
  const std::string why = reason.Text();
  err << "kestro_imagetool: " << path << ": not a readable " << what;
  if (why.empty()) {
    err << " (damaged or another kind of file)\n";
  } else {
    err << ": " << why << "\n";
  }
  return 1;
}

int ToBmp(const std::string& in, const std::string& outPath, std::ostream& err) {
  InputFile file;
  if (!file.Open(in, err)) return 1;
  const RefusalReason reason;
  BitmapPtr bitmap(GFXBitmap::LoadStream(file.stream, kBitmapLoadPalette, 0));
  if (!bitmap) return Damaged(in, "bitmap", reason, err);
  // The result is collected in memory, so a failed save does not touch a file already at outPath.
  datagen::VectorWStream out;
  if (!GFXBitmap::SaveStream(bitmap.get(), out, kBitmapSaveWindows))
    return Damaged(in, "bitmap", reason, err);
  return Write(outPath, out.bytes, err) ? 0 : 1;
}

int FromBmp(const std::string& in, const std::string& outPath, bool keepPalette,
            std::ostream& err) {
  InputFile file;
  if (!file.Open(in, err)) return 1;
  const RefusalReason reason;
  // The loader also takes PBMP files, as ToBmp relies on, so the "BM" mark is checked here to hold
  // this command to Windows bitmaps.
  if ((file.Tag() & 0xFFFF) != 0x4D42) return Damaged(in, "Windows bitmap", reason, err);
  // keepPalette acts twice: the colour table has to be loaded here and also asked for in the save
  // below.
  BitmapPtr bitmap(GFXBitmap::LoadStream(file.stream, keepPalette ? kBitmapLoadPalette : 0, 0));
  if (!bitmap) return Damaged(in, "Windows bitmap", reason, err);
  datagen::VectorWStream out;
  if (!GFXBitmap::SaveStream(bitmap.get(), out, keepPalette ? kBitmapSavePalette : 0)) return 1;
  return Write(outPath, out.bytes, err) ? 0 : 1;
}

int ConvertPalette(const std::string& in, const std::string& outPath, bool toRiff,
                   std::ostream& err) {
  InputFile file;
  if (!file.Open(in, err)) return 1;
  const RefusalReason reason;
  const bool isRiff = file.Tag() == kTagRIFF;
  // Equal flags mean the input is in the wrong form: toriff was given RIFF, or fromriff something
  // else. A toriff input that is no palette at all passes this test and is left to the loader.
  if (isRiff == toRiff) {
    err << "kestro_imagetool: " << in << " is "
        << (isRiff ? "already a RIFF palette" : "not a RIFF palette") << "\n";
    return 1;
  }
  std::unique_ptr<GFXPalette> palette(GFXPalette::LoadStream(file.stream, 0));
  if (!palette) return Damaged(in, "palette", reason, err);
  datagen::VectorWStream out;
  if (!GFXPalette::SaveStream(palette.get(), out, toRiff ? kPaletteSaveRiff : 0)) return 1;
  return Write(outPath, out.bytes, err) ? 0 : 1;
}

void DescribePalette(const GFXPalette& p, std::ostream& out) {
  char line[200];
  if (p.HasShadeTable()) {
    // The getters give the highest index, counted from 0, so one is added: a maximum haze of 1
    // prints as 2 levels.
    std::snprintf(line, sizeof line,
                  "  shade table: %u light levels, %u haze levels; haze colour %u\n",
                  p.GetMaxShade() + 1, p.GetMaxHaze() + 1, p.GetHazeColor());
    out << line;
  }
  if (p.HasTranslucency()) {
    // The printed range includes both ends: base 16 with 8 colours reads "16 to 23".
    std::snprintf(line, sizeof line, "  translucency: colours %u to %u, %u levels\n",
                  p.translucentBase, p.translucentBase + p.translucentCount - 1,
                  p.translucentLevels);
    out << line;
  }
  if (p.GetAllowedMask()) {
    u32 allowed = 0;
    for (u32 i = 0; i < 256; ++i) allowed += p.IsAllowed(i) ? 1 : 0;
    out << "  colour mask: " << allowed << " indexes may be matched\n";
  }
}

void DescribeBitmap(const GFXBitmap& b, const char* form, std::ostream& out) {
  char line[200];
  std::snprintf(line, sizeof line,
                "bitmap (%s): %d x %d, %d bits, stride %d, flags 0x%X, %u level%s", form, b.width,
                b.height, b.depth, b.stride, b.flags & ~kBitmapOwnsPixels, b.levelCount,
                b.levelCount == 1 ? "" : "s");
  out << line;
  // Starts at 1 because level 0 is the bitmap itself, and stops at kBitmapMaxLevels even if the
  // stored count is larger.
  for (u32 i = 1; i < b.levelCount && i < static_cast<u32>(kBitmapMaxLevels); ++i) {
    if (!b.levels[i]) out << " (level " << i << " absent)";
  }
  out << (b.palette ? ", own palette\n" : "\n");
  if (b.palette) DescribePalette(*b.palette, out);
}

// Serves fonts as well as plain arrays, since Info passes a GFXFont here.
void DescribeArray(const GFXBitmapArray& a, std::ostream& out) {
  i32 present = 0;
  // A missing bitmap table counts as no bitmaps, and a null slot is an entry without one.
  for (i32 i = 0; i < a.count; ++i) present += (a.bitmaps && a.bitmaps[i]) ? 1 : 0;
  out << "  " << a.count << " entries, " << present << " bitmaps";
  // These are the first and last keys as stored, not a searched minimum and maximum; the count
  // test keeps an empty array from being indexed.
  if (a.keys && a.count) out << ", keys " << a.keys[0] << " to " << a.keys[a.count - 1];
  if (a.userData) out << ", user records of " << a.recordSize << " bytes";
  out << "\n";
}

int Info(const std::string& path, std::ostream& out, std::ostream& err) {
  InputFile file;
  if (!file.Open(path, err)) return 1;
  const RefusalReason reason;
  const u32 tag = file.Tag();
  if (tag == kTagPFNT) {
    std::unique_ptr<GFXFont> font(GFXFont::LoadStream(file.stream));
    if (!font) return Damaged(path, "font", reason, err);
    char line[240];
    std::snprintf(line, sizeof line,
                  "font: cell %d high, width %d, flags 0x%X, justify 0x%X, colours %u on %u, "
                  "baseline %d, scale "
                  "0x%X x 0x%X, spacing %d%s\n",
                  font->height, font->width, font->flags, font->justify, font->foreColor,
                  font->backColor, font->baseline, font->scale.x, font->scale.y, font->spacing,
                  font->palette ? ", own palette" : "");
    out << line;
    DescribeArray(*font, out);
    return 0;
  }
  if (tag == kTagPBMA) {
    std::unique_ptr<GFXBitmapArray> array(GFXBitmapArray::LoadStream(file.stream, 0));
    if (!array) return Damaged(path, "bitmap array", reason, err);
    out << "bitmap array:\n";
    DescribeArray(*array, out);
    return 0;
  }
  if (tag == kTagPPAL || tag == kTagRIFF) {
    std::unique_ptr<GFXPalette> palette(GFXPalette::LoadStream(file.stream, 0));
    if (!palette) return Damaged(path, "palette", reason, err);
    out << "palette (" << (tag == kTagRIFF ? "RIFF" : "PPAL") << "): 256 colours\n";
    DescribePalette(*palette, out);
    return 0;
  }
  // Only the low 16 bits are compared for a Windows bitmap, because the bytes after "BM" already
  // belong to the file size.
  if (tag == kTagPBMP || (tag & 0xFFFF) == 0x4D42) {
    BitmapPtr bitmap(GFXBitmap::LoadStream(file.stream, kBitmapLoadPalette, 0));
    if (!bitmap) return Damaged(path, "bitmap", reason, err);
    DescribeBitmap(*bitmap, tag == kTagPBMP ? "PBMP" : "Windows", out);
    return 0;
  }
  // Reached for any unknown tag, including the zero tag of an empty file.
  err << "kestro_imagetool: " << path << ": not a bitmap, bitmap array, font or palette\n";
  return 1;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::string command = args.empty() ? "" : args[0];
  // n counts the command word too, so "tobmp" with its two paths makes 3. An empty command line
  // matches nothing below and ends at the usage text.
  const size_t n = args.size();
  if (command == "--help" && n == 1) {
    out << kUsage;
    return 0;
  }
  if (command == "tobmp" && n == 3) return ToBmp(args[1], args[2], err);
  // A fourth argument is accepted only if it is exactly --palette, so n == 4 is enough to pass on
  // as the option.
  if (command == "frombmp" && (n == 3 || (n == 4 && args[3] == "--palette")))
    return FromBmp(args[1], args[2], n == 4, err);
  if (command == "toriff" && n == 3) return ConvertPalette(args[1], args[2], true, err);
  if (command == "fromriff" && n == 3) return ConvertPalette(args[1], args[2], false, err);
  if (command == "info" && n == 2) return Info(args[1], out, err);
  err << kUsage;
  return 2;
}

}  // namespace imagetool
