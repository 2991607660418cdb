/*
 * Keeps the process's one host and turns frame rows into 32-bit pixels. The first GetHost call
 * makes the back-end that GetBackend chooses; gOwned owns it, and gHost is the raw pointer handed
 * out. A test can point gHost elsewhere without disturbing gOwned.
 */
#include "platform/backend/Host.h"

#include <memory>

#include "platform/backend/HostFactory.h"
#include "platform/kernel/System.h"

namespace plat {

namespace {
HostBackend* gHost = nullptr;
// The host made on first use. Objects that outlive it at exit (the program's global sound
// system) must not reach it once it is gone, so its end is remembered.
bool gHostGone = false;
struct OwnedHost {
  std::unique_ptr<HostBackend> host;
  OwnedHost& operator=(std::unique_ptr<HostBackend> h) {
    host = std::move(h);
    return *this;
  }
  HostBackend* get() const { return host.get(); }
  ~OwnedHost() {
    host.reset();
    gHost = nullptr;
    gHostGone = true;
  }
};
OwnedHost gOwned;

// Repeats the top bits in the low ones to reach full range: 31 gives 248 | 7 = 255, where the
// shift alone stops at 248.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
}  // namespace

void ConvertFrameRow(const HostFrame& frame, int y, uint32_t* out) {
  const uint8_t* row = static_cast<const uint8_t*>(frame.pixels) +
                       static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
  switch (frame.bpp) {
    case 8:
      for (int x = 0; x < frame.width; ++x)
        out[x] = frame.colors ? frame.colors[row[x]] & 0xFFFFFF : 0;
      break;
    case 16:
      for (int x = 0; x < frame.width; ++x) {
        // Joined low byte first, so neither the row's alignment nor the machine's byte order
        // matters.
        uint32_t v =
            static_cast<uint32_t>(row[2 * x]) | (static_cast<uint32_t>(row[2 * x + 1]) << 8);
        if (frame.rgb565) {
          out[x] =
              (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
        } else {
          out[x] =
              (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
        }
      }
      break;
    default:
      for (int x = 0; x < frame.width; ++x) {
        out[x] = (static_cast<uint32_t>(row[4 * x]) | (static_cast<uint32_t>(row[4 * x + 1]) << 8) |
                  (static_cast<uint32_t>(row[4 * x + 2]) << 16));
      }
      break;
  }
}

HostBackend* GetHost() {
  if (!gHost) {
    gOwned = GetBackend() == Backend::Headless ? MakeHeadlessHost() : MakeSdlHost();
    gHost = gOwned.get();
  }
  return gHost;
}

// Null returns to the host owned here; if none was made yet, gHost stays null and the next GetHost
// makes one. A host passed in remains the caller's to destroy.
void SetHostForTesting(HostBackend* host) { gHost = host ? host : gOwned.get(); }

HostBackend* GetHostIfAlive() { return gHostGone ? nullptr : GetHost(); }

}  // namespace plat
