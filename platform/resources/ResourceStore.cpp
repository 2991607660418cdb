/*
 * Reads, checks and builds resource stores, which hold a header, data blocks, names and a
 * directory that points to them. FromFile loads the bytes and FromBytes checks the header and
 * every directory entry before a store is returned, so Find can hand out offsets that lie inside
 * the bytes. The contents of a block are checked later, when a Get call decodes it. The Encode
 * functions write the same field order that the matching Decode functions read, so the two must
 * change together. ResourceStoreWriter gathers encoded blocks, and Finish lays them out in the
 * form FromBytes accepts.
 */
#include "platform/resources/ResourceStore.h"

#include <bit>
#include <cstring>

#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"

namespace plat {

// Header and directory records are copied whole between memory and file, here and in Finish, so
// the machine's byte order is the file's. Reader and Writer assemble their bytes one at a time and
// don't depend on it.
static_assert(std::endian::native == std::endian::little, "store records are read in place");

namespace {

// Folds ASCII letters alone, whatever the locale; other bytes compare as they are.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool FoldedEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// One text per (type, name), folded as names compare.
std::string IndexKey(const ResourceKey& type, const ResourceKey& name) {
  // Type 5 with name "box" gives "#5", a zero, "$BOX", a zero. The prefix keeps number 5 apart
  // from a resource named "5", and the zero keeps the pair AB, C apart from A, BC. The result must
  // agree with ResourceKey::operator==, or duplicates would be judged differently by writer and
  // reader.
  std::string key;
  for (const ResourceKey* k : {&type, &name}) {
    if (k->id) {
      key += "#" + std::to_string(k->id);
    } else {
      key += "$";
      for (char c : k->name) key += Fold(c);
    }
    key += '\0';
  }
  return key;
}

std::string KeyText(const ResourceKey& key) {
  return key.id ? "#" + std::to_string(key.id) : "\"" + key.name + "\"";
}

// A bounded little-endian reader: every read checks the bytes left and, once one fails,
// all later reads fail too.
class Reader {
 public:
  Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  bool Ok() const { return ok_; }
  // Gives 0 after a failed read as well as at the end, so a test for leftover bytes must go with a
  // test of Ok().
  uint32_t Left() const { return ok_ ? size_ - pos_ : 0; }
  uint32_t Position() const { return pos_; }

  bool Bytes(void* out, uint32_t count) {
    // Comparing count with the bytes left, instead of adding it to pos_, can't overflow, because
    // pos_ never passes size_.
    if (!ok_ || count > size_ - pos_) {
      ok_ = false;
      return false;
    }
    if (count) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  // The number readers return 0 on failure, so a decoder can read a run of fields and test Ok()
  // once, before it relies on them.
  uint8_t U8() {
    uint8_t v = 0;
    Bytes(&v, 1);
    return v;
  }
  uint16_t U16() {
    uint8_t b[2] = {0, 0};
    Bytes(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    uint8_t b[4] = {0, 0, 0, 0};
    Bytes(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  std::string Text(uint32_t length) {
    // The limit is tested before the string is allocated, so a damaged length can't ask for a
    // large block.
    if (length > kStoreMaxTextLength) {
      ok_ = false;
      return std::string();
    }
    std::string text(length, '\0');
    if (!Bytes(text.data(), length)) return std::string();
    return text;
  }
  NameOrOrdinal Field() {
    NameOrOrdinal field;
    // The first 16 bits are either the marker 0xFFFF, with an ordinal after it, or the length of
    // the text that follows; 0 means empty text.
    uint16_t tag = U16();
    if (tag == 0xFFFF) {
      field.isOrdinal = true;
      field.ordinal = U16();
    } else {
      field.text = Text(tag);
    }
    return field;
  }
  void Fail() { ok_ = false; }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t pos_ = 0;
  bool ok_ = true;
};

class Writer {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  // Low byte first: 0x1234 is stored as 34 12.
  void U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void Text(const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
  void Field(const NameOrOrdinal& field) {
    if (field.isOrdinal) {
      U16(0xFFFF);
      U16(field.ordinal);
    } else {
      // The length shares its 16 bits with the ordinal marker, so text must stay shorter than
      // 0xFFFF bytes to be read back as text.
      U16(static_cast<uint16_t>(field.text.size()));
      Text(field.text);
    }
  }
  std::vector<uint8_t> bytes;
};

// Items are stored depth first: a popup is followed at once by its children, then by its next
// sibling. The total is shared by all levels, so it limits the whole menu, while depth limits the
// recursion.
bool DecodeMenuLevel(Reader& in, uint32_t count, uint32_t depth, uint32_t* total,
                     std::vector<StoreMenuItem>* out) {
  if (depth > kStoreMaxMenuDepth) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (++*total > kStoreMaxMenuItems) return false;
    StoreMenuItem item;
    item.flags = in.U16();
    item.type = in.U16();
    item.id = in.U16();
    uint16_t children = in.U16();
    uint16_t length = in.U16();
    item.text = in.Text(length);
    // Tested before the flags and the child count are used, since after a short read they may be
    // zeros.
    if (!in.Ok()) return false;
    bool popup = (item.flags & kStoreMenuPopup) != 0;
    // A plain item that claims children is damaged: the reader would take those children for
    // siblings.
    if (!popup && children != 0) return false;
    if (popup && !DecodeMenuLevel(in, children, depth + 1, total, &item.children)) return false;
    out->push_back(std::move(item));
  }
  return in.Ok();
}

void EncodeMenuLevel(Writer& w, const std::vector<StoreMenuItem>& items) {
  for (const StoreMenuItem& item : items) {
    bool popup = (item.flags & kStoreMenuPopup) != 0;
    w.U16(item.flags);
    w.U16(item.type);
    w.U16(item.id);
    // Written as 0 for a plain item even if it has children in memory, because the decoder refuses
    // any other count there.
    w.U16(popup ? static_cast<uint16_t>(item.children.size()) : 0);
    w.U16(static_cast<uint16_t>(item.text.size()));
    w.Text(item.text);
    if (popup) EncodeMenuLevel(w, item.children);
  }
}

uint32_t ReadU32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A NUL-terminated name at offset inside the store, of 1 to kStoreMaxNameLength characters.
bool ReadName(const std::vector<uint8_t>& bytes, uint32_t offset, std::string* out) {
  // A name can't lie in the header, which also makes offset 0 free to mean "no name".
  if (offset < sizeof(StoreHeader) || offset >= bytes.size()) return false;
  size_t end = offset;
  while (end < bytes.size() && bytes[end] != 0) {
    // A name of exactly kStoreMaxNameLength characters passes; one more character before the zero
    // fails.
    if (end - offset >= kStoreMaxNameLength) return false;
    ++end;
  }
  // Reaching the end of the store without a zero fails, and so does an empty name.
  if (end >= bytes.size() || end == offset) return false;
  out->assign(reinterpret_cast<const char*>(bytes.data()) + offset, end - offset);
  return true;
}

bool ReadKey(const std::vector<uint8_t>& bytes, uint32_t id, uint32_t nameOffset,
             ResourceKey* out) {
  // The two tests are equal when both fields are set or both are zero, and either case is refused.
  if ((id != 0) == (nameOffset != 0)) return false;  // exactly one of the two
  if (id) {
    if (id > 0xFFFF) return false;
    *out = ResourceKey::Number(static_cast<uint16_t>(id));
    return true;
  }
  std::string name;
  if (!ReadName(bytes, nameOffset, &name)) return false;
  *out = ResourceKey::Named(std::move(name));
  return true;
}

}  // namespace

bool ResourceKey::FromPointer(const char* pointer, ResourceKey* out) {
  if (!pointer) return false;
  uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
  // Resource calls pass small numbers in the pointer itself, so a value below 0x10000 is an id and
  // must not be dereferenced.
  if ((value >> 16) == 0) {
    *out = Number(static_cast<uint16_t>(value));
    return value != 0;
  }
  // "#101" means number 101. A "#" without a digit after it is an ordinary name, but once a digit
  // follows, the text must be a whole number from 1 to 65535: "#12a" and "#0" fail instead of
  // becoming names.
  if (pointer[0] == '#' && pointer[1] >= '0' && pointer[1] <= '9') {
    uint32_t n = 0;
    const char* p = pointer + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
      n = n * 10 + static_cast<uint32_t>(*p - '0');
      // Tested at each digit, so n stays small enough that the next multiplication can't overflow.
      if (n > 0xFFFF) return false;
    }
    if (*p != '\0' || n == 0) return false;
    *out = Number(static_cast<uint16_t>(n));
    return true;
  }
  *out = Named(pointer);
  return !out->name.empty();
}

bool ResourceKey::operator==(const ResourceKey& other) const {
  // An id of 0 marks a named key, so a number and a name never compare equal.
  if (id || other.id) return id == other.id;
  return FoldedEqual(name, other.name);
}

// ---- Payload decoders ----

bool DecodeMenu(const uint8_t* data, uint32_t size, std::vector<StoreMenuItem>* out) {
  out->clear();
  Reader in(data, size);
  uint16_t count = in.U16();
  uint32_t total = 0;
  // The top level is depth 1. Bytes left over mean damage too, and the list is cleared because
  // earlier items may already have been added to it.
  if (!in.Ok() || !DecodeMenuLevel(in, count, 1, &total, out) || in.Left() != 0) {
    out->clear();
    return false;
  }
  return true;
}

bool DecodeAccelerators(const uint8_t* data, uint32_t size, std::vector<StoreAccel>* out) {
  out->clear();
  // Records are 8 bytes, so 24 bytes hold three. An empty table is refused, as is one above 1024
  // entries. Since the size is an exact multiple, the reads below can't run short and need no Ok()
  // test.
  if (size == 0 || size % 8 != 0 || size / 8 > 1024) return false;
  Reader in(data, size);
  for (uint32_t i = 0; i < size / 8; ++i) {
    StoreAccel a;
    a.fVirt = in.U8();
    uint8_t pad = in.U8();
    a.key = in.U16();
    a.cmd = in.U16();
    uint16_t pad2 = in.U16();
    // Flag bits outside the low five and padding other than zero are taken as damage.
    if ((a.fVirt & ~0x1Fu) != 0 || pad != 0 || pad2 != 0) {
      out->clear();
      return false;
    }
    out->push_back(a);
  }
  return true;
}

bool DecodeDialog(const uint8_t* data, uint32_t size, DialogTemplate* out) {
  *out = DialogTemplate();
  Reader in(data, size);
  // Decoded into a local, so on failure the caller is left with a default template and not half a
  // dialog.
  DialogTemplate d;
  d.style = in.U32();
  d.exStyle = in.U32();
  d.x = in.I16();
  d.y = in.I16();
  d.cx = in.I16();
  d.cy = in.I16();
  // The item count comes before the font fields, although the items themselves follow the title
  // and the face.
  uint16_t count = in.U16();
  d.pointSize = in.U16();
  d.weight = in.U16();
  d.italic = in.U8();
  d.charset = in.U8();
  d.menu = in.Field();
  d.windowClass = in.Field();
  NameOrOrdinal title = in.Field();
  NameOrOrdinal face = in.Field();
  // The menu and the class may be ordinals, but the title and the face must be text.
  if (!in.Ok() || count > kStoreMaxDialogItems || title.isOrdinal || face.isOrdinal) return false;
  if (d.cx < 0 || d.cy < 0) return false;
  d.title = title.text;
  d.face = face.text;
  for (uint32_t i = 0; i < count; ++i) {
    DialogItemTemplate item;
    item.style = in.U32();
    item.exStyle = in.U32();
    item.x = in.I16();
    item.y = in.I16();
    item.cx = in.I16();
    item.cy = in.I16();
    item.id = in.U32();
    item.windowClass = in.Field();
    item.text = in.Field();
    uint16_t extra = in.U16();
    // The fixed part is checked before the extra bytes are read, and an item must name a window
    // class. The extra block has a 16-bit length, so it is at most 65535 bytes.
    if (!in.Ok() || item.windowClass.IsEmpty() || item.cx < 0 || item.cy < 0) return false;
    item.extra.resize(extra);
    if (!in.Bytes(item.extra.data(), extra)) return false;
    d.items.push_back(std::move(item));
  }
  if (!in.Ok() || in.Left() != 0) return false;
  *out = std::move(d);
  return true;
}

bool DecodeImage(const uint8_t* data, uint32_t size, StoreImage* out) {
  *out = StoreImage();
  Reader in(data, size);
  uint16_t width = in.U16();
  uint16_t height = in.U16();
  int16_t hotX = in.I16();
  int16_t hotY = in.I16();
  if (!in.Ok() || width == 0 || height == 0 || width > kStoreMaxImageSide ||
      height > kStoreMaxImageSide) {
    return false;
  }
  // The hot spot must lie on a pixel: a width of 32 allows 0 to 31.
  if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) return false;
  uint32_t pixels = static_cast<uint32_t>(width) * height;
  // Exactly four bytes per pixel must remain after the 8-byte header: 32 by 32 needs 4096. The
  // size is matched before the pixel array is allocated.
  if (in.Left() != pixels * 4) return false;
  StoreImage image;
  image.width = width;
  image.height = height;
  image.hotX = hotX;
  image.hotY = hotY;
  image.pixels.resize(pixels);
  for (uint32_t i = 0; i < pixels; ++i) image.pixels[i] = in.U32();
  *out = std::move(image);
  return true;
}

// Works out how many bytes the header, colour table and rows need and tests that they fit; the
// pixels are not looked at. 40 bytes is the size of a BITMAPINFOHEADER.
bool CheckPackedDib(const uint8_t* data, uint32_t size) {
  if (size < 40) return false;
  Reader in(data, size);
  uint32_t headerSize = in.U32();
  int32_t width = static_cast<int32_t>(in.U32());
  int32_t height = static_cast<int32_t>(in.U32());
  uint16_t planes = in.U16();
  uint16_t bits = in.U16();
  uint32_t compression = in.U32();
  in.U32();  // image size, often 0 for uncompressed images
  in.U32();
  in.U32();  // resolution
  uint32_t used = in.U32();
  in.U32();  // important colours
  if (!in.Ok() || headerSize < 40 || headerSize > size) return false;
  // A negative height marks rows stored from the top down, so it is allowed within the same limit;
  // zero is not.
  if (width <= 0 || width > kStoreMaxBitmapSide || height == 0 || height < -kStoreMaxBitmapSide ||
      height > kStoreMaxBitmapSide || planes != 1) {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  uint64_t tableBytes = 0;
  if (compression == 3) {  // bit-field masks
    if (bits != 16 && bits != 32) return false;
    // With the 40-byte header, three 4-byte masks follow it; longer headers hold the masks inside
    // themselves.
    tableBytes = headerSize == 40 ? 12 : 0;
  } else if (compression != 0) {
    return false;  // run-length images are not stored
  }
  if (bits <= 8) {
    uint32_t maxColours = 1u << bits;
    // A count of 0 means the full table: 8 bits per pixel gives 256 colours and 1024 bytes.
    uint32_t colours = used ? used : maxColours;
    if (colours > maxColours) return false;
    // Replacing tableBytes loses no masks, as bit fields were limited to 16 and 32 bits above.
    tableBytes = static_cast<uint64_t>(colours) * 4;
  } else if (compression == 0 && used) {
    if (used > 256) return false;
    tableBytes = static_cast<uint64_t>(used) * 4;
  }
  // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, which gives 8 words or 32
  // bytes.
  uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  // Summed in 64 bits so that large sides can't wrap to a small total. Extra bytes at the end are
  // accepted.
  return static_cast<uint64_t>(headerSize) + tableBytes + stride * rows <= size;
}

bool CheckRiffPalette(const uint8_t* data, uint32_t size) {
  if (size < 24) return false;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "PAL ", 4) != 0 ||
      std::memcmp(data + 12, "data", 4) != 0) {
    return false;
  }
  uint32_t riffSize = ReadU32At(data + 4);
  uint32_t dataSize = ReadU32At(data + 16);
  // The colour count follows a 2-byte version inside the data chunk, and the 4-byte colours start
  // at offset 24.
  uint32_t count = static_cast<uint32_t>(data[22] | (data[23] << 8));
  if (count == 0 || count > 256) return false;
  // Both chunk sizes must agree with the count: 256 colours give 1028 for the data and 1040 for
  // the RIFF size, which leaves out its own first 8 bytes.
  if (dataSize != 4 + count * 4 || riffSize != 4 + 8 + dataSize) return false;
  return 24u + count * 4 <= size;
}

// ---- Encoders ----

std::vector<uint8_t> EncodeMenu(const std::vector<StoreMenuItem>& items) {
  Writer w;
  w.U16(static_cast<uint16_t>(items.size()));
  EncodeMenuLevel(w, items);
  // A member is not moved on return by itself; std::move spares a copy of the buffer.
  return std::move(w.bytes);
}

std::vector<uint8_t> EncodeAccelerators(const std::vector<StoreAccel>& table) {
  Writer w;
  for (const StoreAccel& a : table) {
    w.U8(a.fVirt);
    // The padding must be zero, or DecodeAccelerators refuses the table.
    w.U8(0);
    w.U16(a.key);
    w.U16(a.cmd);
    w.U16(0);
  }
  return std::move(w.bytes);
}

std::vector<uint8_t> EncodeDialog(const DialogTemplate& d) {
  Writer w;
  w.U32(d.style);
  w.U32(d.exStyle);
  w.I16(d.x);
  w.I16(d.y);
  w.I16(d.cx);
  w.I16(d.cy);
  w.U16(static_cast<uint16_t>(d.items.size()));
  w.U16(d.pointSize);
  w.U16(d.weight);
  w.U8(d.italic);
  w.U8(d.charset);
  w.Field(d.menu);
  w.Field(d.windowClass);
  // Title and face are wrapped as text fields because the decoder reads all four names in one form
  // and refuses ordinals for these two.
  NameOrOrdinal title;
  title.text = d.title;
  w.Field(title);
  NameOrOrdinal face;
  face.text = d.face;
  w.Field(face);
  for (const DialogItemTemplate& item : d.items) {
    w.U32(item.style);
    w.U32(item.exStyle);
    w.I16(item.x);
    w.I16(item.y);
    w.I16(item.cx);
    w.I16(item.cy);
    w.U32(item.id);
    w.Field(item.windowClass);
    w.Field(item.text);
    w.U16(static_cast<uint16_t>(item.extra.size()));
    w.bytes.insert(w.bytes.end(), item.extra.begin(), item.extra.end());
  }
  return std::move(w.bytes);
}

std::vector<uint8_t> EncodeImage(const StoreImage& image) {
  Writer w;
  w.U16(static_cast<uint16_t>(image.width));
  w.U16(static_cast<uint16_t>(image.height));
  w.I16(static_cast<int16_t>(image.hotX));
  w.I16(static_cast<int16_t>(image.hotY));
  // No count is written: the decoder derives it from the sides, so pixels must hold exactly width
  // times height entries.
  for (uint32_t p : image.pixels) w.U32(p);
  return std::move(w.bytes);
}

// ---- The store ----

std::unique_ptr<ResourceStore> ResourceStore::FromBytes(std::vector<uint8_t> bytes,
                                                        const std::string& label) {
  auto reject = [&](const char* why) -> std::unique_ptr<ResourceStore> {
    DebugPrintf("Resource store %s rejected: %s\n", label.c_str(), why);
    return nullptr;
  };
  if (bytes.size() > kStoreMaxFileSize) return reject("larger than a store may be");
  if (bytes.size() < sizeof(StoreHeader)) return reject("shorter than its header");
  StoreHeader header;
  // Copied out rather than cast, so the buffer needs no particular alignment.
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.magic, kStoreMagic, 4) != 0) return reject("not a resource store");
  if (header.version != kStoreVersion) return reject("unknown version");
  if (header.headerSize != sizeof(StoreHeader)) return reject("wrong header size");
  if (header.fileSize != bytes.size())
    return reject("size does not match the file (cut or padded)");
  if (header.entryCount > kStoreMaxEntries) return reject("too many entries");
  // Computed in 64 bits, since offset plus table size may not fit in 32.
  uint64_t directoryEnd = static_cast<uint64_t>(header.directoryOffset) +
                          static_cast<uint64_t>(header.entryCount) * sizeof(StoreEntry);
  if (header.directoryOffset < sizeof(StoreHeader) || directoryEnd > bytes.size()) {
    return reject("directory outside the file");
  }

  std::unique_ptr<ResourceStore> store(new ResourceStore());
  store->label_ = label;
  store->resources_.reserve(header.entryCount);
  for (uint32_t i = 0; i < header.entryCount; ++i) {
    StoreEntry entry;
    std::memcpy(&entry, bytes.data() + header.directoryOffset + i * sizeof(StoreEntry),
                sizeof entry);
    Resource r;
    if (!ReadKey(bytes, entry.typeId, entry.typeNameOffset, &r.type))
      return reject("bad resource type");
    if (!ReadKey(bytes, entry.nameId, entry.nameOffset, &r.name))
      return reject("bad resource name");
    uint64_t end = static_cast<uint64_t>(entry.dataOffset) + entry.dataSize;
    if (entry.dataOffset < sizeof(StoreHeader) || end > bytes.size()) {
      return reject("resource data outside the file");
    }
    r.offset = entry.dataOffset;
    r.size = entry.dataSize;
    // The index key is folded, so names that differ in case alone count as the same resource and
    // reject the store.
    if (!store->index_.emplace(IndexKey(r.type, r.name), store->resources_.size()).second) {
      return reject("a resource appears twice");
    }
    store->resources_.push_back(std::move(r));
  }
  // Moved in last, because ReadKey reads from bytes during the loop. Resources hold offsets, not
  // pointers, so the move doesn't disturb them.
  store->bytes_ = std::move(bytes);
  return store;
}

std::unique_ptr<ResourceStore> ResourceStore::FromFile(const std::string& name) {
  FileHandle file = CreateFile(name.c_str(), kGenericRead, kFileShareRead, kOpenExisting);
  // A file that can't be opened gives null without a debug line; the failures below do log one.
  if (file == kInvalidFileHandle) return nullptr;
  uint32_t high = 0;
  uint32_t size = GetFileSize(file, &high);
  // 0xFFFFFFFF is the failure value of GetFileSize, and a nonzero high part means 4 GB or more.
  if (size == 0xFFFFFFFFu || high != 0 || size > kStoreMaxFileSize) {
    CloseHandle(file);
    DebugPrintf("Resource store %s rejected: larger than a store may be\n", name.c_str());
    return nullptr;
  }
  std::vector<uint8_t> bytes(size);
  uint32_t got = 0;
  // An empty file skips the read and is then rejected by FromBytes as shorter than its header. A
  // short read counts as a failure.
  bool ok = size == 0 || (ReadFile(file, bytes.data(), size, &got) && got == size);
  CloseHandle(file);
  if (!ok) {
    DebugPrintf("Resource store %s could not be read\n", name.c_str());
    return nullptr;
  }
  return FromBytes(std::move(bytes), name);
}

const ResourceStore::Resource* ResourceStore::Find(const ResourceKey& type,
                                                   const ResourceKey& name) const {
  auto it = index_.find(IndexKey(type, name));
  // The pointer refers into resources_, so it must not outlive the store.
  return it == index_.end() ? nullptr : &resources_[it->second];
}

bool ResourceStore::GetString(uint16_t id, std::string* out) const {
  const Resource* r = Find(ResourceKey::Number(kRtString), ResourceKey::Number(id));
  if (!r) return false;
  if (r->size > kStoreMaxTextLength) {
    DebugPrintf("Resource store %s: string %u is longer than a string may be\n", label_.c_str(),
                id);
    return false;
  }
  // The length comes from the directory; the stored text has no ending zero. Each string is a
  // resource of its own, not part of a block of sixteen as in Windows modules.
  out->assign(reinterpret_cast<const char*>(Data(*r)), r->size);
  return true;
}

bool ResourceStore::GetMenu(const ResourceKey& name, std::vector<StoreMenuItem>* out) const {
  const Resource* r = Find(ResourceKey::Number(kRtMenu), name);
  if (!r) return false;
  // A missing menu returns false silently, while a damaged one also logs a line; the other
  // decoding getters follow this pattern.
  if (DecodeMenu(Data(*r), r->size, out)) return true;
  DebugPrintf("Resource store %s: menu %s is damaged\n", label_.c_str(), KeyText(name).c_str());
  return false;
}

bool ResourceStore::GetAccelerators(const ResourceKey& name, std::vector<StoreAccel>* out) const {
  const Resource* r = Find(ResourceKey::Number(kRtAccelerator), name);
  if (!r) return false;
  if (DecodeAccelerators(Data(*r), r->size, out)) return true;
  DebugPrintf("Resource store %s: accelerator table %s is damaged\n", label_.c_str(),
              KeyText(name).c_str());
  return false;
}

bool ResourceStore::GetDialog(const ResourceKey& name, DialogTemplate* out) const {
  const Resource* r = Find(ResourceKey::Number(kRtDialog), name);
  if (!r) return false;
  if (DecodeDialog(Data(*r), r->size, out)) return true;
  DebugPrintf("Resource store %s: dialog template %s is damaged\n", label_.c_str(),
              KeyText(name).c_str());
  return false;
}

// Cursors and icons share one format, so type picks the directory entry and the word in the
// message.
bool ResourceStore::GetImage(uint16_t type, const ResourceKey& name, StoreImage* out) const {
  const Resource* r = Find(ResourceKey::Number(type), name);
  if (!r) return false;
  if (DecodeImage(Data(*r), r->size, out)) return true;
  DebugPrintf("Resource store %s: %s %s is damaged\n", label_.c_str(),
              type == kRtCursor ? "cursor" : "icon", KeyText(name).c_str());
  return false;
}

bool ResourceStore::GetCursor(const ResourceKey& name, StoreImage* out) const {
  return GetImage(kRtCursor, name, out);
}

bool ResourceStore::GetIcon(const ResourceKey& name, StoreImage* out) const {
  return GetImage(kRtIcon, name, out);
}

bool ResourceStore::GetBitmap(const ResourceKey& name, std::vector<uint8_t>* packedDib) const {
  const Resource* r = Find(ResourceKey::Number(kRtBitmap), name);
  if (!r) return false;
  if (!CheckPackedDib(Data(*r), r->size)) {
    DebugPrintf("Resource store %s: bitmap %s is damaged\n", label_.c_str(), KeyText(name).c_str());
    return false;
  }
  // The whole block is copied unchanged, header and colour table included.
  packedDib->assign(Data(*r), Data(*r) + r->size);
  return true;
}

// ---- Writer ----

void ResourceStoreWriter::Add(const ResourceKey& type, const ResourceKey& name,
                              std::vector<uint8_t> data) {
  for (Pending& p : entries_) {
    // Adding a key again replaces its data and keeps its place, as a second entry would make
    // FromBytes reject the store.
    if (p.type == type && p.name == name) {
      p.data = std::move(data);
      return;
    }
  }
  entries_.push_back({type, name, std::move(data)});
}

void ResourceStoreWriter::AddString(uint16_t id, const std::string& text) {
  Add(ResourceKey::Number(kRtString), ResourceKey::Number(id),
      std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ResourceStoreWriter::Finish() const {
  // Room for the header is reserved with zeros and filled at the end, when the directory offset
  // and the file size are known.
  std::vector<uint8_t> out(sizeof(StoreHeader), 0);
  std::vector<StoreEntry> directory(entries_.size());
  // Pads to a multiple of 4: a size of 33 grows to 36. The padding is not counted in dataSize,
  // which is taken from the entry itself.
  auto align = [&out]() {
    while (out.size() % 4) out.push_back(0);
  };
  for (size_t i = 0; i < entries_.size(); ++i) {
    align();
    directory[i].dataOffset = static_cast<uint32_t>(out.size());
    directory[i].dataSize = static_cast<uint32_t>(entries_[i].data.size());
    out.insert(out.end(), entries_[i].data.begin(), entries_[i].data.end());
  }
  // Sets exactly one of id and offset, as ReadKey demands. The offset can't be 0, because the
  // header comes before the names.
  auto putName = [&out](const ResourceKey& key, uint32_t* id, uint32_t* offset) {
    if (key.id) {
      *id = key.id;
      *offset = 0;
      return;
    }
    *id = 0;
    *offset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), key.name.begin(), key.name.end());
    out.push_back(0);
  };
  for (size_t i = 0; i < entries_.size(); ++i) {
    putName(entries_[i].type, &directory[i].typeId, &directory[i].typeNameOffset);
    putName(entries_[i].name, &directory[i].nameId, &directory[i].nameOffset);
  }
  align();
  StoreHeader header;
  std::memcpy(header.magic, kStoreMagic, 4);
  header.version = kStoreVersion;
  header.headerSize = sizeof(StoreHeader);
  header.entryCount = static_cast<uint32_t>(entries_.size());
  header.directoryOffset = static_cast<uint32_t>(out.size());
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(directory.data());
  out.insert(out.end(), raw, raw + directory.size() * sizeof(StoreEntry));
  // Taken after the directory is appended, since FromBytes compares it with the full length.
  header.fileSize = static_cast<uint32_t>(out.size());
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

}  // namespace plat
