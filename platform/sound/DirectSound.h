// A DirectSound-shaped sound device mixed in software into the host's audio stream. One
// device object at a time holds the output; its primary buffer carries the output format
// (PCM, 1 or 2 channels, 8 or 16 bits), secondary buffers hold samples of their own format
// and play once or looping, with volume and pan in hundredths of a decibel and a frequency
// of their own. Play and write cursors advance with the output: on the SDL host as its
// audio thread takes the mix, on the headless host with the platform clock, where every
// mixed frame also goes to a sink that tests read back. Locks hand out a copy of the
// region asked for (two parts when it wraps) and write it back on unlock, so writing into a
// buffer that plays never races the mixing thread.
//
// The library is reached by name, "DSOUND.DLL" with "DirectSoundCreate", as a built-in
// module. Result codes, flags and capability bits keep the numeric values the system's
// code uses.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

namespace plat {

using HResult = int32_t;

constexpr HResult kDsOk = 0;
constexpr HResult kDsErrGeneric = static_cast<HResult>(0x80004005u);
constexpr HResult kDsErrInvalidParam = static_cast<HResult>(0x80070057u);
constexpr HResult kDsErrOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kDsErrAllocated = static_cast<HResult>(0x8878000Au);
constexpr HResult kDsErrControlUnavail = static_cast<HResult>(0x8878001Eu);
constexpr HResult kDsErrInvalidCall = static_cast<HResult>(0x88780032u);
constexpr HResult kDsErrPrioLevelNeeded = static_cast<HResult>(0x88780046u);
constexpr HResult kDsErrBadFormat = static_cast<HResult>(0x88780064u);
constexpr HResult kDsErrNoDriver = static_cast<HResult>(0x88780078u);
constexpr HResult kDsErrBufferLost = static_cast<HResult>(0x88780096u);
constexpr bool DsSucceeded(HResult hr) { return hr >= 0; }
constexpr bool DsFailed(HResult hr) { return hr < 0; }

// Cooperative levels.
constexpr uint32_t kDssclNormal = 1;
constexpr uint32_t kDssclPriority = 2;
constexpr uint32_t kDssclExclusive = 3;
constexpr uint32_t kDssclWritePrimary = 4;

// Buffer capabilities.
constexpr uint32_t kDsbcapsPrimaryBuffer = 0x00000001;
constexpr uint32_t kDsbcapsStatic = 0x00000002;
constexpr uint32_t kDsbcapsCtrlFrequency = 0x00000020;
constexpr uint32_t kDsbcapsCtrlPan = 0x00000040;
constexpr uint32_t kDsbcapsCtrlVolume = 0x00000080;
constexpr uint32_t kDsbcapsGetCurrentPosition2 = 0x00010000;
// Ours, no device bit: a looping buffer that writes silence over every frame the mix has
// taken, so that a writer who stops feeding it is heard as silence, never as the old data
// coming round again.
constexpr uint32_t kDsbcapsSilenceConsumed = 0x40000000;

// Status bits, play and lock flags.
constexpr uint32_t kDsbstatusPlaying = 0x00000001;
constexpr uint32_t kDsbstatusBufferLost = 0x00000002;
constexpr uint32_t kDsbstatusLooping = 0x00000004;
constexpr uint32_t kDsbplayLooping = 0x00000001;
constexpr uint32_t kDsblockFromWriteCursor = 0x00000001;
constexpr uint32_t kDsblockEntireBuffer = 0x00000002;

// Units: attenuation in hundredths of a decibel, pan from full left to full right.
constexpr int32_t kDsbVolumeMin = -10000;
constexpr int32_t kDsbVolumeMax = 0;
constexpr int32_t kDsbPanLeft = -10000;
constexpr int32_t kDsbPanRight = 10000;
constexpr uint32_t kDsbFrequencyOriginal = 0;
constexpr uint32_t kDsbFrequencyMin = 100;
constexpr uint32_t kDsbFrequencyMax = 100000;
// The largest secondary buffer a caller may ask for.
constexpr uint32_t kDsbSizeMax = 0x0FFFFFFF;

constexpr uint16_t kWaveFormatPcm = 1;

#pragma pack(push, 1)
struct WaveFormatEx {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatEx) == 18, "the wave format record is 18 bytes");

struct DsBufferDesc {
  uint32_t dwSize = sizeof(DsBufferDesc);
  uint32_t dwFlags = 0;
  uint32_t dwBufferBytes = 0;  // 0 for the primary buffer
  uint32_t dwReserved = 0;
  const WaveFormatEx* lpwfxFormat = nullptr;  // null for the primary buffer
};

struct DsBufferCaps {
  uint32_t dwSize = sizeof(DsBufferCaps);
  uint32_t dwFlags = 0;
  uint32_t dwBufferBytes = 0;
};

class DirectSoundBuffer {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HResult GetCaps(DsBufferCaps* caps) = 0;
  // Byte offsets; the write cursor leads the play cursor by the part the mix already took.
  virtual HResult GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  virtual HResult GetFormat(WaveFormatEx* format, uint32_t size, uint32_t* written) = 0;
  virtual HResult GetVolume(int32_t* volume) = 0;
  virtual HResult GetPan(int32_t* pan) = 0;
  virtual HResult GetFrequency(uint32_t* frequency) = 0;
  virtual HResult GetStatus(uint32_t* status) = 0;
  // A region of bytes from offset (the write cursor with kDsblockFromWriteCursor, the whole
  // buffer with kDsblockEntireBuffer); a region that runs past the end continues at the
  // start as the second part.
  virtual HResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                       void** part2, uint32_t* bytes2, uint32_t flags) = 0;
  virtual HResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
  virtual HResult SetCurrentPosition(uint32_t position) = 0;
  // Primary buffer only, with the priority level.
  virtual HResult SetFormat(const WaveFormatEx* format) = 0;
  virtual HResult SetVolume(int32_t volume) = 0;
  virtual HResult SetPan(int32_t pan) = 0;
  virtual HResult SetFrequency(uint32_t frequency) = 0;
  virtual HResult Stop() = 0;
  virtual HResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
  virtual HResult Restore() = 0;

 protected:
  virtual ~DirectSoundBuffer() = default;
};

class DirectSound {
 public:
  virtual uint32_t AddRef() = 0;
  // The last release stops the output; buffers still held fall silent.
  virtual uint32_t Release() = 0;
  virtual HResult CreateSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer** out,
                                    void* outer) = 0;
  virtual HResult SetCooperativeLevel(Hwnd window, uint32_t level) = 0;

 protected:
  virtual ~DirectSound() = default;
};

// The library's entry point, also exported by name from the built-in "DSOUND.DLL". Fails
// with kDsErrNoDriver when the host has no audio output and kDsErrAllocated while another
// device object holds it.
HResult DirectSoundCreate(void* guid, DirectSound** out, void* outer);
using DirectSoundCreateProc = HResult (*)(void* guid, DirectSound** out, void* outer);
// Makes "DSOUND.DLL" loadable; once per process.
void RegisterDirectSoundModule();

namespace sound {

// The frames the headless host mixed, in the output format: interleaved channels of
// unsigned 8-bit or signed 16-bit samples. A change of the output format starts the sink
// afresh; it keeps at most about ten minutes, older frames are dropped from its front.
struct SinkFormat {
  uint32_t rate = 0;
  int channels = 0;
  int bits = 0;
};
SinkFormat GetSinkFormat();
std::vector<uint8_t> SinkBytes();
void ClearSink();
// Mixes up to the platform clock now (the headless host mixes on every device call too).
void CatchUp();
// Writes the sink as a wave file; the release of a device also leaves it where
// KESTRO_AUDIO_SINK names, so that a headless run of the program can be listened to.
bool SaveSinkWave(const char* path);

// Test controls: failures to inject, and whether the host offers an output at all.
constexpr uint32_t kFailCreateBuffer = 1u << 0;
constexpr uint32_t kFailGetPosition = 1u << 1;
constexpr uint32_t kFailSetPosition = 1u << 2;
constexpr uint32_t kFailLock = 1u << 3;
constexpr uint32_t kFailCreateDevice = 1u << 4;
void SetFailures(uint32_t failures);
int LiveDeviceCount();
int LiveBufferCount();
// How many times an output was opened (the device comes and goes with the program's state).
int OutputOpenCount();

// The gain of an attenuation in hundredths of a decibel (-10000 and below are silence).
double AttenuationGain(int32_t hundredths);

}  // namespace sound

}  // namespace plat
