// A set of bitmaps loaded together from one "PBMA" file, with an optional fixed-size user
// record per bitmap and an optional sorted key table that indexes the set by sparse numbers.
// Fonts are bitmap arrays of glyphs keyed by character code; the panel keeps its gauge images
// in them and reads each image's user record.
#pragma once

#include "foundation/Stream.h"
#include "foundation/Types.h"

class GFXBitmap;

// Load flag: turn the keyed array into one indexed directly by the keys.
constexpr u32 kBitmapArrayExpand = 0x20000000u;
// Keys and counts beyond these are not an array of this program.
constexpr i32 kBitmapArrayMaxKey = 65535;
constexpr i32 kBitmapArrayMaxCount = 65536;
constexpr u32 kBitmapArrayMaxRecord = 1024;

class GFXBitmapArray {
 public:
  GFXBitmapArray() = default;
  virtual ~GFXBitmapArray();
  GFXBitmapArray(const GFXBitmapArray&) = delete;
  GFXBitmapArray& operator=(const GFXBitmapArray&) = delete;

  static GFXBitmapArray* LoadFile(const char* path, u32 flags);
  static GFXBitmapArray* LoadStream(StreamIO& stream, u32 flags);
  bool ReadFile(const char* path, u32 flags);
  // Fills the array (emptied first). containerEnd: the end of a "PBMA" body whose header the
  // caller already read, else -1.
  bool ReadStream(StreamIO& stream, u32 flags, i64 containerEnd = -1);
  static bool SaveFile(const GFXBitmapArray* array, const char* path, u32 flags);
  static bool SaveStream(const GFXBitmapArray* array, StreamIO& stream, u32 flags);
  u32 GetStoredSize(u32 flags) const;

  void Destroy();
  static void Delete(GFXBitmapArray* array, bool free);

  i32 FindIndex(i32 key) const;
  GFXBitmap* GetBitmap(i32 key) const;
  GFXBitmap* FindBitmap(i32 key) const { return GetBitmap(key); }
  // The entry's user record, or null when the key is absent or there are no records.
  u8* GetUserData(i32 key) const;
  // Makes the array indexed directly by its keys; the records of absent positions are zero.
  bool ExpandToDirect();

  // Builds an array in memory (the data tools): count empty entries, records of recordSize
  // bytes (0 for none) and, when keyed, a key table to fill in ascending order.
  bool Allocate(i32 count, u32 recordSize, bool keyed);
  // Stores a bitmap at a position (the array owns it; the previous one is deleted).
  void SetBitmap(i32 position, GFXBitmap* bitmap);

  GFXBitmap** bitmaps = nullptr;
  u8* userData = nullptr;
  i32* keys = nullptr;
  i32 count = 0;
  u32 recordSize = 0;
};
