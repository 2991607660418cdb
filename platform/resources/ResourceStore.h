// The language resource store: one file per language ("eResources" ... "uResources") that
// stands in for the language resource library. It holds named or numbered resources of
// numbered or named types, each a block of bytes in a format of its own:
//
//   header       StoreHeader (20 bytes)
//   data blocks  each starting on a 4-byte boundary
//   names        NUL-terminated type and resource names
//   directory    entryCount StoreEntry records (24 bytes each)
//
// Resource payloads, all little-endian:
//   string (6)       the text in Windows-1252, no terminator; one resource per string id
//   menu (4)         u16 item count, then each item: u16 flags (MF_*), u16 type (MFT_*),
//                    u16 id, u16 child count, u16 text length, text; a pop-up's children
//                    follow it at once
//   accelerator (9)  8-byte records {u8 fVirt, u8 0, u16 key, u16 command, u16 0}
//   dialog (5)       DialogTemplate: u32 style, u32 exStyle, i16 x, y, cx, cy, u16 item
//                    count, u16 point size, u16 weight, u8 italic, u8 charset, then the
//                    menu, class, title and face as "name or ordinal" fields; each item:
//                    u32 style, u32 exStyle, i16 x, y, cx, cy, u32 id, class, text,
//                    u16 extra count, extra bytes. A "name or ordinal" field is u16 0xFFFF
//                    and a u16 ordinal, or a u16 length and that many Windows-1252 bytes.
//   cursor (1), icon (3)  u16 width, u16 height, i16 hot-spot x, i16 hot-spot y, then
//                    width * height u32 pixels 0xAARRGGBB, top row first
//   bitmap (2)       a packed device-independent bitmap (BITMAPINFOHEADER, colour table,
//                    bottom-up rows), as the system's bitmap resources hold it
//   "Palette"        a RIFF "PAL " file image; its entries start at byte 24
//
// Every length, count and offset is checked before it is used: a changed or cut store is
// rejected with a debug line, and a damaged resource inside a well-formed store reads as absent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

// Resource types, numbered as the system numbers them.
constexpr uint16_t kRtCursor = 1;
constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtMenu = 4;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtString = 6;
constexpr uint16_t kRtAccelerator = 9;
constexpr const char* kPaletteResourceType = "Palette";

// Menu flags and types as menu templates carry them.
constexpr uint16_t kStoreMenuGrayed = 0x0001;
constexpr uint16_t kStoreMenuDisabled = 0x0002;
constexpr uint16_t kStoreMenuChecked = 0x0008;
constexpr uint16_t kStoreMenuPopup = 0x0010;
constexpr uint16_t kStoreMenuBarBreak = 0x0020;
constexpr uint16_t kStoreMenuBreak = 0x0040;
constexpr uint16_t kStoreMenuSeparator = 0x0800;
constexpr uint16_t kStoreMenuHelp = 0x4000;
constexpr uint16_t kStoreMenuRadioCheck = 0x0200;  // a type bit

// Accelerator flags (fVirt).
constexpr uint8_t kStoreAccelVirtKey = 0x01;
constexpr uint8_t kStoreAccelNoInvert = 0x02;
constexpr uint8_t kStoreAccelShift = 0x04;
constexpr uint8_t kStoreAccelControl = 0x08;
constexpr uint8_t kStoreAccelAlt = 0x10;

// Limits a store must keep; anything beyond them is a damaged store.
constexpr uint32_t kStoreMaxFileSize = 64u << 20;
constexpr uint32_t kStoreMaxEntries = 65536;
constexpr uint32_t kStoreMaxNameLength = 255;
constexpr uint32_t kStoreMaxMenuItems = 4096;
constexpr uint32_t kStoreMaxMenuDepth = 8;
constexpr uint32_t kStoreMaxTextLength = 4096;
constexpr uint32_t kStoreMaxDialogItems = 1024;
constexpr uint32_t kStoreMaxImageSide = 256;
constexpr int32_t kStoreMaxBitmapSide = 8192;

#pragma pack(push, 1)
struct StoreHeader {
  char magic[4];        // "KRSC"
  uint16_t version;     // 1
  uint16_t headerSize;  // sizeof(StoreHeader)
  uint32_t entryCount;
  uint32_t directoryOffset;
  uint32_t fileSize;  // the whole store; a cut file is told by this
};
static_assert(sizeof(StoreHeader) == 20, "store header is a file record");

struct StoreEntry {
  uint32_t typeId;          // 1..65535, or 0 when the type is named
  uint32_t typeNameOffset;  // offset of the type's name, 0 when numbered
  uint32_t nameId;          // 1..65535, or 0 when the resource is named
  uint32_t nameOffset;      // offset of the resource's name, 0 when numbered
  uint32_t dataOffset;
  uint32_t dataSize;
};
static_assert(sizeof(StoreEntry) == 24, "store entry is a file record");
#pragma pack(pop)

constexpr char kStoreMagic[4] = {'K', 'R', 'S', 'C'};
constexpr uint16_t kStoreVersion = 1;

// A type or resource name: a number, or a text compared without regard to case.
struct ResourceKey {
  uint16_t id = 0;   // non-zero for a numbered key
  std::string name;  // for a named key
  static ResourceKey Number(uint16_t id) {
    ResourceKey k;
    k.id = id;
    return k;
  }
  static ResourceKey Named(std::string name) {
    ResourceKey k;
    k.name = std::move(name);
    return k;
  }
  // A name pointer as the system's calls take it: a small value is a number, "#123" is
  // the number 123, anything else a name. False for null.
  static bool FromPointer(const char* pointer, ResourceKey* out);
  bool operator==(const ResourceKey& other) const;
};

// ---- Decoded payloads ----

struct StoreMenuItem {
  uint16_t flags = 0;
  uint16_t type = 0;
  uint16_t id = 0;
  std::string text;
  std::vector<StoreMenuItem> children;
};

struct StoreAccel {
  uint8_t fVirt = 0;
  uint16_t key = 0;
  uint16_t cmd = 0;
};

// A field of a dialog template that is either a name or an ordinal (a resource number, a
// predefined class atom).
struct NameOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::string text;
  bool IsEmpty() const { return !isOrdinal && text.empty(); }
};

struct DialogItemTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // pixels
  uint32_t id = 0;
  NameOrOrdinal windowClass;  // ordinals 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
                              // 0x84 scroll bar, 0x85 combo box
  NameOrOrdinal text;         // an ordinal names an image resource
  std::vector<uint8_t> extra;
};

struct DialogTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // pixels
  uint16_t pointSize = 0;                // 0: no font given
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::string title;
  std::string face;
  std::vector<DialogItemTemplate> items;
};

struct StoreImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// ---- The store ----

class ResourceStore {
 public:
  struct Resource {
    ResourceKey type;
    ResourceKey name;
    uint32_t offset = 0;
    uint32_t size = 0;
  };

  // Reads and checks a store; null with a debug line naming what is wrong.
  static std::unique_ptr<ResourceStore> FromBytes(std::vector<uint8_t> bytes,
                                                  const std::string& label);
  // The host path of the file; null when it cannot be read or is not a well-formed store.
  static std::unique_ptr<ResourceStore> FromFile(const std::string& hostPath);

  const Resource* Find(const ResourceKey& type, const ResourceKey& name) const;
  const uint8_t* Data(const Resource& resource) const { return bytes_.data() + resource.offset; }
  const std::vector<Resource>& Resources() const { return resources_; }
  const std::string& Label() const { return label_; }

  // Typed reads; each false (with a debug line when the resource exists but is damaged)
  // when the resource is missing or does not decode.
  bool GetString(uint16_t id, std::string* out) const;
  bool GetMenu(const ResourceKey& name, std::vector<StoreMenuItem>* out) const;
  bool GetAccelerators(const ResourceKey& name, std::vector<StoreAccel>* out) const;
  bool GetDialog(const ResourceKey& name, DialogTemplate* out) const;
  bool GetCursor(const ResourceKey& name, StoreImage* out) const;
  bool GetIcon(const ResourceKey& name, StoreImage* out) const;
  bool GetBitmap(const ResourceKey& name, std::vector<uint8_t>* packedDib) const;

 private:
  ResourceStore() = default;
  bool GetImage(uint16_t type, const ResourceKey& name, StoreImage* out) const;

  std::string label_;
  std::vector<uint8_t> bytes_;
  std::vector<Resource> resources_;
  std::unordered_map<std::string, size_t> index_;
};

// Payload decoders, usable on their own (the compiler checks what it writes with them).
bool DecodeMenu(const uint8_t* data, uint32_t size, std::vector<StoreMenuItem>* out);
bool DecodeAccelerators(const uint8_t* data, uint32_t size, std::vector<StoreAccel>* out);
bool DecodeDialog(const uint8_t* data, uint32_t size, DialogTemplate* out);
bool DecodeImage(const uint8_t* data, uint32_t size, StoreImage* out);
// Checks the headers, colour table and row sizes of a packed device-independent bitmap.
bool CheckPackedDib(const uint8_t* data, uint32_t size);
// Checks a RIFF "PAL " image: its chunk sizes agree with the data and the entry count.
bool CheckRiffPalette(const uint8_t* data, uint32_t size);

// ---- Writing (the resource compiler and tests) ----

std::vector<uint8_t> EncodeMenu(const std::vector<StoreMenuItem>& items);
std::vector<uint8_t> EncodeAccelerators(const std::vector<StoreAccel>& table);
std::vector<uint8_t> EncodeDialog(const DialogTemplate& dialog);
std::vector<uint8_t> EncodeImage(const StoreImage& image);

class ResourceStoreWriter {
 public:
  // A later resource with the same type and name replaces an earlier one.
  void Add(const ResourceKey& type, const ResourceKey& name, std::vector<uint8_t> data);
  void AddString(uint16_t id, const std::string& text);
  std::vector<uint8_t> Finish() const;
  size_t Count() const { return entries_.size(); }

 private:
  struct Pending {
    ResourceKey type;
    ResourceKey name;
    std::vector<uint8_t> data;
  };
  std::vector<Pending> entries_;
};

}  // namespace plat
