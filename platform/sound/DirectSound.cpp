/*
 * Turns the playing secondary buffers into one stream, resampling each to the output rate, scaling
 * it by volume and pan, and summing and clamping the result. One process-wide Mixer holds the
 * device, the buffer list and the output format, and its mutex guards them against the host's
 * audio thread. Frames leave by two paths that meet in MixLocked: Pull, when the host asks for
 * them, and CatchUpLocked, which computes from the clock how many are due and appends them to the
 * sink. Calls that change what is heard therefore catch up first, so that frames already due keep
 * the old state. A device is created first, then given a cooperative level, and only then can it
 * make buffers.
 */
#include "platform/kernel/FileFaults.h"
#include "platform/sound/DirectSound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/backend/Host.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"

namespace plat {

namespace {

class DeviceImpl;
class BufferImpl;

// Positions advance in 16.16 frames so that any frequency steps evenly through the samples.
constexpr int kFractionBits = 16;
// The write cursor leads the play cursor by this much of the buffer's own time.
constexpr uint32_t kWriteLeadMs = 10;
// About ten minutes of the largest output format.
constexpr size_t kSinkLimit = 22050u * 4u * 600u;

// A set of sound::kFail bits; the entry point that owns a bit tests it before it changes any
// playback state.
uint32_t gFailures = 0;
int gLiveDevices = 0;
int gLiveBuffers = 0;
int gOutputOpens = 0;

bool Failing(uint32_t failure) { return (gFailures & failure) != 0; }

// Later code divides by nBlockAlign and indexes samples with it, so it must agree with the
// channels and the sample size: 2 channels of 16 bits need exactly 4. nAvgBytesPerSec and cbSize
// are not examined here.
bool ValidPcm(const WaveFormatEx& f) {
  if (f.wFormatTag != kWaveFormatPcm) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < kDsbFrequencyMin || f.nSamplesPerSec > kDsbFrequencyMax) return false;
  return f.nBlockAlign == f.nChannels * (f.wBitsPerSample / 8);
}

// Everything the mixing thread and the callers share, under one lock.
struct Mixer {
  // Not recursive. The functions ending in Locked, and BufferImpl::MixInto, count on the caller
  // holding it and must not take it again.
  std::mutex mutex;
  DeviceImpl* device = nullptr;  // the device that holds the output
  // Plain pointers without a reference; a buffer takes itself out in its last Release. Buffers of
  // a released device stay listed until their owners let go.
  std::vector<BufferImpl*> buffers;
  // A format tag of 0 means no device was ever created. The format outlives the device, so the
  // next device starts with the one last set.
  WaveFormatEx output{};
  bool pulled = false;    // the host's thread asks for the mix
  bool open = false;      // an output exists
  uint32_t baseMs = 0;    // clock-driven: the time frame 0 of this format was due
  uint64_t rendered = 0;  // clock-driven: frames mixed since baseMs
  std::vector<uint8_t> sink;
  sound::SinkFormat sinkFormat;
  // Sums are 32 bits wide so that several loud buffers can add up before the clamp; kept here so
  // its memory is reused from mix to mix.
  std::vector<int32_t> scratch;
};

Mixer& M() {
  static Mixer mixer;
  return mixer;
}

WaveFormatEx DefaultOutput() {
  WaveFormatEx f;
  f.wFormatTag = kWaveFormatPcm;
  f.nChannels = 2;
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = 8;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = 22050 * 2;
  return f;
}

void MixLocked(uint8_t* out, uint32_t frames);
void CatchUpLocked();

class BufferImpl final : public DirectSoundBuffer {
 public:
  // Starts with one reference, which belongs to the caller, and is not yet in the mixer's list:
  // CreateSoundBuffer adds it once it has passed every check.
  BufferImpl(DeviceImpl* device, bool primary, uint32_t flags) : device_(device) {
    primary_ = primary;
    flags_ = flags;
    ++gLiveBuffers;
  }

  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    if (--refs_ > 0) return refs_;
    {
      Mixer& m = M();
      std::lock_guard<std::mutex> lock(m.mutex);
      // Done under the lock, so the audio thread is not inside MixInto when the object is deleted
      // below. A buffer rejected during creation was never listed, and the erase then removes
      // nothing.
      m.buffers.erase(std::remove(m.buffers.begin(), m.buffers.end(), this), m.buffers.end());
    }
    --gLiveBuffers;
    delete this;
    return 0;
  }

  HResult GetCaps(DsBufferCaps* caps) override {
    if (!caps) return kDsErrInvalidParam;
    caps->dwFlags = flags_;
    caps->dwBufferBytes = static_cast<uint32_t>(data_.size());
    return kDsOk;
  }

  HResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (Failing(sound::kFailGetPosition)) return kDsErrGeneric;
    std::lock_guard<std::mutex> lock(M().mutex);
    // On the clock-driven output the cursors move only when frames are mixed, so the due ones are
    // mixed before the position is read. With a pulling host this does nothing.
    CatchUpLocked();
    if (primary_) {
      if (play) *play = 0;
      if (write) *write = 0;
      return kDsOk;
    }
    if (play) *play = PlayCursorLocked();
    if (write) *write = WriteCursorLocked();
    return kDsOk;
  }

  HResult GetFormat(WaveFormatEx* format, uint32_t size, uint32_t* written) override {
    std::lock_guard<std::mutex> lock(M().mutex);
    const WaveFormatEx& f = primary_ ? M().output : format_;
    // Set before the size is checked, so a caller can pass a null format to ask for the size, or
    // learn it from a failed call.
    if (written) *written = sizeof(WaveFormatEx);
    if (!format) return written ? kDsOk : kDsErrInvalidParam;
    if (size < sizeof(WaveFormatEx)) return kDsErrInvalidParam;
    *format = f;
    return kDsOk;
  }

  HResult GetVolume(int32_t* volume) override {
    if (!volume) return kDsErrInvalidParam;
    if (!(flags_ & kDsbcapsCtrlVolume)) return kDsErrControlUnavail;
    std::lock_guard<std::mutex> lock(M().mutex);
    *volume = volume_;
    return kDsOk;
  }
  HResult GetPan(int32_t* pan) override {
    if (!pan) return kDsErrInvalidParam;
    if (!(flags_ & kDsbcapsCtrlPan)) return kDsErrControlUnavail;
    std::lock_guard<std::mutex> lock(M().mutex);
    *pan = pan_;
    return kDsOk;
  }
  HResult GetFrequency(uint32_t* frequency) override {
    if (!frequency) return kDsErrInvalidParam;
    // The primary buffer refuses even when created with the flag, since its rate belongs to the
    // output format. For the others the answer is the rate in effect, not the stored 0 that stands
    // for the original one.
    if (primary_ || !(flags_ & kDsbcapsCtrlFrequency)) return kDsErrControlUnavail;
    std::lock_guard<std::mutex> lock(M().mutex);
    *frequency = RateLocked();
    return kDsOk;
  }

  HResult GetStatus(uint32_t* status) override {
    if (!status) return kDsErrInvalidParam;
    std::lock_guard<std::mutex> lock(M().mutex);
    // Can run a one-shot buffer past its end and so clear playing_ before it is reported.
    CatchUpLocked();
    *status = (playing_ ? kDsbstatusPlaying : 0) | (playing_ && looping_ ? kDsbstatusLooping : 0) |
              (lost_ ? kDsbstatusBufferLost : 0);
    return kDsOk;
  }

  HResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
               uint32_t* bytes2, uint32_t flags) override {
    // The second part's pointers may be null as long as the region does not wrap; that is tested
    // once the split is known.
    if (!part1 || !bytes1) return kDsErrInvalidParam;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (primary_) return kDsErrPrioLevelNeeded;
    if (Failing(sound::kFailLock)) return kDsErrGeneric;
    std::lock_guard<std::mutex> lock(M().mutex);
    if (lost_) return kDsErrBufferLost;
    // There is a single staging copy, so one region can be locked at a time.
    if (locked_) return kDsErrInvalidCall;
    const uint32_t size = static_cast<uint32_t>(data_.size());
    if (flags & kDsblockFromWriteCursor) {
      CatchUpLocked();
      // Replaces the caller's offset, which is ignored with this flag.
      offset = WriteCursorLocked();
    }
    if (flags & kDsblockEntireBuffer) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return kDsErrInvalidParam;
    // For a 1000-byte buffer, offset 900 and 300 bytes, the first part is min(300, 100) = 100
    // bytes up to the end and the second is the 200 bytes from the start.
    const uint32_t first = std::min(bytes, size - offset);
    const uint32_t second = bytes - first;
    if (second && (!part2 || !bytes2)) return kDsErrInvalidParam;
    // Both parts lie back to back in one copy, filled with the present contents, so bytes the
    // caller leaves alone are written back as they were at the lock.
    staging_.assign(bytes, 0);
    std::memcpy(staging_.data(), data_.data() + offset, first);
    if (second) std::memcpy(staging_.data() + first, data_.data(), second);
    lockOffset_ = offset;
    lockFirst_ = first;
    lockSecond_ = second;
    locked_ = true;
    *part1 = staging_.data();
    *bytes1 = first;
    if (second) {
      *part2 = staging_.data() + first;
      *bytes2 = second;
    }
    return kDsOk;
  }

  HResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
    std::lock_guard<std::mutex> lock(M().mutex);
    // The region is recognised by the pointer Lock returned. Any refusal here leaves the lock
    // held, so the caller can try again with the right arguments.
    if (!locked_ || part1 != staging_.data()) return kDsErrInvalidParam;
    // Fewer bytes than were locked are allowed; only that many from the start of each part are
    // copied back.
    if (bytes1 > lockFirst_ || bytes2 > lockSecond_) return kDsErrInvalidParam;
    if (bytes2 && part2 != staging_.data() + lockFirst_) return kDsErrInvalidParam;
    // What the mix took before the unlock stays as it was; the rest hears the new bytes.
    CatchUpLocked();
    std::memcpy(data_.data() + lockOffset_, staging_.data(), bytes1);
    if (bytes2) std::memcpy(data_.data(), staging_.data() + lockFirst_, bytes2);
    locked_ = false;
    // The pointers handed out by Lock are dead from here on.
    staging_.clear();
    return kDsOk;
  }

  HResult Play(uint32_t reserved, uint32_t priority, uint32_t flags) override {
    (void)priority;
    if (reserved != 0) return kDsErrInvalidParam;
    std::lock_guard<std::mutex> lock(M().mutex);
    if (lost_) return kDsErrBufferLost;
    // Must come before playing_ is set, or the time that passed before this call would be mixed as
    // if the buffer had already been playing.
    CatchUpLocked();
    if (primary_) return kDsOk;  // the output runs while the device is open
    if (data_.empty()) return kDsErrInvalidCall;
    // A fresh start has no last heard frame. Play on a buffer that already plays keeps it and
    // changes only the looping flag; neither case moves position_.
    if (!playing_) consumedFrame_ = UINT32_MAX;
    playing_ = true;
    looping_ = (flags & kDsbplayLooping) != 0;
    return kDsOk;
  }

  HResult SetCurrentPosition(uint32_t position) override {
    if (primary_) return kDsErrInvalidCall;
    if (Failing(sound::kFailSetPosition)) return kDsErrGeneric;
    std::lock_guard<std::mutex> lock(M().mutex);
    if (position >= data_.size()) return kDsErrInvalidParam;
    CatchUpLocked();
    // Rounds down to a whole frame: with 4-byte frames, byte 10 becomes frame 2, stored as 2 *
    // 65536 = 131072.
    position_ = static_cast<uint64_t>(position / format_.nBlockAlign) << kFractionBits;
    // Forgets the last heard frame, so the stretch jumped over is not silenced as if it had been
    // played.
    consumedFrame_ = UINT32_MAX;
    return kDsOk;
  }

  HResult SetFormat(const WaveFormatEx* format) override;

  HResult SetVolume(int32_t volume) override {
    if (!(flags_ & kDsbcapsCtrlVolume)) return kDsErrControlUnavail;
    if (volume < kDsbVolumeMin || volume > kDsbVolumeMax) return kDsErrInvalidParam;
    std::lock_guard<std::mutex> lock(M().mutex);
    // Frames already due are mixed at the old volume. Pan and frequency changes follow the same
    // order.
    CatchUpLocked();
    volume_ = volume;
    return kDsOk;
  }
  HResult SetPan(int32_t pan) override {
    if (!(flags_ & kDsbcapsCtrlPan)) return kDsErrControlUnavail;
    if (pan < kDsbPanLeft || pan > kDsbPanRight) return kDsErrInvalidParam;
    std::lock_guard<std::mutex> lock(M().mutex);
    CatchUpLocked();
    pan_ = pan;
    return kDsOk;
  }
  HResult SetFrequency(uint32_t frequency) override {
    if (primary_ || !(flags_ & kDsbcapsCtrlFrequency)) return kDsErrControlUnavail;
    // The original-rate value, 0, lies outside the range but is accepted; RateLocked then falls
    // back to the format's own rate.
    if (frequency != kDsbFrequencyOriginal &&
        (frequency < kDsbFrequencyMin || frequency > kDsbFrequencyMax))
      return kDsErrInvalidParam;
    std::lock_guard<std::mutex> lock(M().mutex);
    CatchUpLocked();
    frequency_ = frequency;
    return kDsOk;
  }

  HResult Stop() override {
    std::lock_guard<std::mutex> lock(M().mutex);
    CatchUpLocked();
    // position_ is kept, so a later Play resumes where this left off.
    playing_ = false;
    return kDsOk;
  }

  HResult Restore() override {
    std::lock_guard<std::mutex> lock(M().mutex);
    // lost_ is set together with a null device_, so a buffer that lost its device cannot be
    // brought back; for others this succeeds and changes nothing.
    if (!device_) return kDsErrBufferLost;
    lost_ = false;
    return kDsOk;
  }

  bool SetData(const WaveFormatEx& format, uint32_t bytes) {
    // Runs before the buffer is listed with the mixer, which is why no lock is taken. The fill is
    // silence: 8-bit samples are unsigned around 0x80, 16-bit ones are signed around 0.
    format_ = format;
    try {
      data_.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0);
    } catch (...) {
      return false;
    }
    return true;
  }

  // Adds this buffer's next frames into the mix (signed 16-bit scale per channel).
  void MixInto(int32_t* mix, uint32_t frames, uint32_t outRate, int outChannels) {
    if (!playing_ || data_.empty() || outRate == 0) return;
    const uint32_t frameCount = static_cast<uint32_t>(data_.size()) / format_.nBlockAlign;
    if (frameCount == 0) return;
    // Source frames per output frame in 16.16: 11025 Hz into 22050 Hz gives 32768, half a frame,
    // so each source frame is used twice. There is no interpolation. The 64-bit width matters,
    // since a rate of 100000 shifted by 16 overflows 32 bits.
    const uint64_t step = (static_cast<uint64_t>(RateLocked()) << kFractionBits) / outRate;
    const uint64_t end = static_cast<uint64_t>(frameCount) << kFractionBits;
    const double gain = sound::AttenuationGain(volume_);
    // Pan only attenuates the side it moves away from: +10000 silences the left and leaves the
    // right at the volume's gain.
    const double left = gain * (pan_ > 0 ? sound::AttenuationGain(-pan_) : 1.0);
    const double right = gain * (pan_ < 0 ? sound::AttenuationGain(pan_) : 1.0);
    for (uint32_t i = 0; i < frames; ++i) {
      // Tested before a frame is read, so a one-shot buffer counts as playing until the mix asks
      // for a frame beyond its last. It then rewinds, and the next Play starts from the beginning.
      if (position_ >= end) {
        if (!looping_) {
          playing_ = false;
          position_ = 0;
          return;
        }
        // A remainder rather than a reset keeps the fraction, so loops stay in step, and copes
        // with a step longer than the whole buffer.
        position_ %= end;
      }
      const uint32_t frame = static_cast<uint32_t>(position_ >> kFractionBits);
      // Silences the frames before this one, not this one, which may be read again when the step
      // is below one frame.
      if (flags_ & kDsbcapsSilenceConsumed) SilenceConsumedLocked(frame, frameCount);
      int32_t l = Sample(frame, 0);
      int32_t r = format_.nChannels == 2 ? Sample(frame, 1) : l;
      if (outChannels == 2) {
        mix[2 * i] += static_cast<int32_t>(std::lround(l * left));
        mix[2 * i + 1] += static_cast<int32_t>(std::lround(r * right));
      } else {
        // A mono output takes the average of the two sides, so pan shows only as a change in
        // loudness.
        mix[i] += static_cast<int32_t>(std::lround((l * left + r * right) / 2));
      }
      position_ += step;
    }
  }

  // The device went: the buffer stays the owner's to release and never plays again.
  void LoseLocked() {
    playing_ = false;
    lost_ = true;
    device_ = nullptr;
  }
  bool IsPrimary() const { return primary_; }
  DeviceImpl* Device() const { return device_; }

 private:
  ~BufferImpl() override = default;

  // Every frame from the last one heard up to (not including) the one now heard.
  void SilenceConsumedLocked(uint32_t frame, uint32_t frameCount) {
    // Nothing was heard before this frame, so the silencing starts from here.
    if (consumedFrame_ >= frameCount) consumedFrame_ = frame;
    const uint8_t silence = format_.wBitsPerSample == 8 ? 0x80 : 0;
    // Wraps with the buffer: with 8 frames, going from 6 to 1 clears 6, 7 and 0. The count limits
    // the work to one turn.
    for (uint32_t n = 0; consumedFrame_ != frame && n < frameCount; ++n) {
      std::memset(data_.data() + static_cast<size_t>(consumedFrame_) * format_.nBlockAlign, silence,
                  format_.nBlockAlign);
      consumedFrame_ = (consumedFrame_ + 1) % frameCount;
    }
  }

  uint32_t RateLocked() const { return frequency_ ? frequency_ : format_.nSamplesPerSec; }
  uint32_t PlayCursorLocked() const {
    return static_cast<uint32_t>(position_ >> kFractionBits) * format_.nBlockAlign;
  }
  // What the mix already took of a playing buffer lies between the two cursors.
  uint32_t WriteCursorLocked() const {
    if (data_.empty()) return 0;
    const uint32_t size = static_cast<uint32_t>(data_.size());
    uint32_t lead = 0;
    if (playing_) {
      // At 22050 Hz with 4-byte frames the lead is 220 frames, or 880 bytes. The cap at half the
      // buffer keeps a short one from being overtaken by its own lead.
      lead = std::min(RateLocked() * kWriteLeadMs / 1000 * format_.nBlockAlign, size / 2);
      // Half a buffer need not be whole frames: 12 bytes of 4-byte frames give 6, cut to 4.
      lead -= lead % format_.nBlockAlign;
    }
    return (PlayCursorLocked() + lead) % size;
  }
  int32_t Sample(uint32_t frame, int channel) const {
    const size_t at = static_cast<size_t>(frame) * format_.nBlockAlign +
                      static_cast<size_t>(channel) * (format_.wBitsPerSample / 8);
    // Brings unsigned 8-bit data to the 16-bit scale: 128 becomes 0, 0 becomes -32768 and 255
    // becomes 32512.
    if (format_.wBitsPerSample == 8) return (static_cast<int32_t>(data_[at]) - 128) * 256;
    return static_cast<int16_t>(static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8)));
  }

  // A back pointer without a reference; LoseLocked clears it when the device goes, and null then
  // makes SetFormat and Restore fail.
  DeviceImpl* device_;
  uint32_t refs_ = 1;
  bool primary_ = false;
  uint32_t flags_ = 0;
  WaveFormatEx format_{};
  std::vector<uint8_t> data_;
  std::vector<uint8_t> staging_;
  uint32_t lockOffset_ = 0, lockFirst_ = 0, lockSecond_ = 0;
  bool locked_ = false;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  uint32_t frequency_ = 0;
  // 64 bits wide because the frame number above the fraction can need far more than 16 bits.
  uint64_t position_ = 0;
  // The frame the mix heard last, for kDsbcapsSilenceConsumed; past the end when none.
  uint32_t consumedFrame_ = UINT32_MAX;
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
};

void Pull(void* context, uint8_t* out, int bytes) {
  (void)context;
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mutex);
  const uint32_t align = std::max<uint32_t>(m.output.nBlockAlign, 1);
  MixLocked(out, static_cast<uint32_t>(bytes) / align);
}

// Opens the host's output in the mixer's format; outside the lock, since the host's
// thread takes it for every pull.
bool OpenOutput() {
  Mixer& m = M();
  WaveFormatEx format;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    format = m.output;
  }
  HostAudioFormat host;
  host.rate = format.nSamplesPerSec;
  host.channels = format.nChannels;
  host.bits = format.wBitsPerSample;
  bool pulled = false;
  // The host reports through pulled whether its own thread will call Pull. Until open is set
  // below, CatchUpLocked does nothing, so no clock-driven mixing starts before that answer is
  // known.
  if (!GetHost()->OpenAudio(host, &Pull, nullptr, &pulled)) return false;
  std::lock_guard<std::mutex> lock(m.mutex);
  m.pulled = pulled;
  m.open = true;
  // Restarts the frame count, so time that passed while no output was open is never due.
  m.baseMs = TimeGetTime();
  m.rendered = 0;
  ++gOutputOpens;
  return true;
}

void CloseOutput() {
  Mixer& m = M();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.open) return;
    // Mixes the last due frames while open is still true; after that the catch-up returns at once.
    CatchUpLocked();
    m.open = false;
  }
  // Called without the lock, since the host's thread may be waiting for it inside Pull.
  if (HostBackend* host = GetHostIfAlive()) host->CloseAudio();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.pulled = false;
}

class DeviceImpl final : public DirectSound {
 public:
  DeviceImpl() { ++gLiveDevices; }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    if (--refs_ > 0) return refs_;
    // Comes first, so the final frames are mixed while the buffers still play and the device is
    // still set, and so the saved sink includes them.
    CloseOutput();
    if (const char* path = std::getenv("KESTRO_AUDIO_SINK"); path && *path)
      sound::SaveSinkWave(path);
    {
      Mixer& m = M();
      std::lock_guard<std::mutex> lock(m.mutex);
      // The buffers are not deleted, as their owners still hold references; they only lose the
      // device.
      for (BufferImpl* b : m.buffers) b->LoseLocked();
      if (m.device == this) m.device = nullptr;
    }
    --gLiveDevices;
    delete this;
    return 0;
  }

  HResult CreateSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer** out,
                            void* outer) override {
    if (!out) return kDsErrInvalidParam;
    *out = nullptr;
    if (!desc || outer || desc->dwSize < sizeof(DsBufferDesc)) return kDsErrInvalidParam;
    // Level 0 means SetCooperativeLevel has not succeeded yet.
    if (level_ == 0) return kDsErrInvalidCall;
    if (Failing(sound::kFailCreateBuffer)) return kDsErrGeneric;
    const bool primary = (desc->dwFlags & kDsbcapsPrimaryBuffer) != 0;
    auto* buffer = new BufferImpl(this, primary, desc->dwFlags);
    if (!primary) {
      if (!desc->lpwfxFormat || !ValidPcm(*desc->lpwfxFormat)) {
        // Release, not delete: it frees the sole reference and brings the live count back down.
        buffer->Release();
        return desc->lpwfxFormat ? kDsErrBadFormat : kDsErrInvalidParam;
      }
      const uint32_t bytes = desc->dwBufferBytes;
      // Four bytes is the largest frame ValidPcm admits, so an accepted buffer holds at least one
      // frame. The remainder is taken only after that check has ruled out a zero block size.
      if (bytes < 4 || bytes > kDsbSizeMax || bytes % desc->lpwfxFormat->nBlockAlign != 0) {
        buffer->Release();
        return kDsErrInvalidParam;
      }
      if (!buffer->SetData(*desc->lpwfxFormat, bytes)) {
        buffer->Release();
        return kDsErrOutOfMemory;
      }
    } else if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) {
      buffer->Release();
      return kDsErrInvalidParam;
    }
    {
      std::lock_guard<std::mutex> lock(M().mutex);
      // Listed last, so the audio thread cannot meet a buffer without its format and data.
      M().buffers.push_back(buffer);
    }
    *out = buffer;
    return kDsOk;
  }

  HResult SetCooperativeLevel(Hwnd window, uint32_t level) override {
    (void)window;
    if (level < kDssclNormal || level > kDssclWritePrimary) return kDsErrInvalidParam;
    // Kept for two later checks: buffers need any level, SetFormat needs at least priority.
    level_ = level;
    return kDsOk;
  }

  uint32_t Level() const { return level_; }

 private:
  ~DeviceImpl() override = default;
  uint32_t refs_ = 1;
  uint32_t level_ = 0;
};

HResult BufferImpl::SetFormat(const WaveFormatEx* format) {
  if (!primary_ || !device_) return kDsErrInvalidCall;
  if (!format) return kDsErrInvalidParam;
  if (device_->Level() < kDssclPriority) return kDsErrPrioLevelNeeded;
  if (!ValidPcm(*format)) return kDsErrBadFormat;
  Mixer& m = M();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    // The record is packed, so comparing bytes meets no padding. An equal format leaves the output
    // running without a gap.
    if (std::memcmp(&m.output, format, sizeof(WaveFormatEx)) == 0) return kDsOk;
  }
  // The output restarts in the new format.
  const bool wasOpen = m.open;
  // Must precede the change of m.output: the pending frames belong to the old format, and Pull
  // divides the host's byte count by the current frame size.
  CloseOutput();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    m.output = *format;
    m.output.nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    m.output.cbSize = 0;
  }
  // If the output cannot be reopened, the new format stays stored and the output stays closed.
  if (wasOpen && !OpenOutput()) return kDsErrGeneric;
  return kDsOk;
}

void MixLocked(uint8_t* out, uint32_t frames) {
  Mixer& m = M();
  const int channels = m.output.nChannels;
  const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  m.scratch.assign(samples, 0);
  // Without a device the zeroed sums go out as silence, as happens between opening the output and
  // storing the new device.
  if (m.device) {
    for (BufferImpl* b : m.buffers) {
      if (b->Device() == m.device && !b->IsPrimary())
        b->MixInto(m.scratch.data(), frames, m.output.nSamplesPerSec, channels);
    }
  }
  for (size_t i = 0; i < samples; ++i) {
    // Two samples of 20000 add up to 40000 and are held at 32767 instead of wrapping to a negative
    // value.
    const int32_t v = std::clamp<int32_t>(m.scratch[i], -32768, 32767);
    if (m.output.wBitsPerSample == 8) {
      // The reverse of the 8-bit scaling: -32768 gives 0, 0 gives 128 and 32767 gives 255.
      out[i] = static_cast<uint8_t>((v >> 8) + 128);
    } else {
      out[2 * i] = static_cast<uint8_t>(v & 0xFF);
      out[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
  }
}

// The headless output: every frame due by the clock is mixed into the sink.
void CatchUpLocked() {
  Mixer& m = M();
  if (!m.open || m.pulled) return;
  // Unsigned subtraction gives the right span even when the millisecond clock wraps past zero.
  const uint32_t elapsed = TimeGetTime() - m.baseMs;
  // Counted from baseMs each time, so rounding does not build up: at 22050 Hz, 15 ms make 330
  // frames due and 20 ms make 441, so the second call mixes 111.
  const uint64_t due = static_cast<uint64_t>(elapsed) * m.output.nSamplesPerSec / 1000;
  if (due <= m.rendered) return;
  // Bounds one call after a long gap. Frames beyond the bound are skipped, since rendered still
  // moves on to due.
  const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - m.rendered, kSinkLimit));
  const sound::SinkFormat format{m.output.nSamplesPerSec, m.output.nChannels,
                                 m.output.wBitsPerSample};
  if (format.rate != m.sinkFormat.rate || format.channels != m.sinkFormat.channels ||
      format.bits != m.sinkFormat.bits) {
    m.sink.clear();
    m.sinkFormat = format;
  }
  const size_t bytes = static_cast<size_t>(frames) * m.output.nBlockAlign;
  const size_t at = m.sink.size();
  // Grown first, because MixLocked writes straight into the new tail.
  m.sink.resize(at + bytes);
  MixLocked(m.sink.data() + at, frames);
  if (m.sink.size() > kSinkLimit) {
    size_t drop = m.sink.size() - kSinkLimit;
    // Cuts whole frames only, so the sink still begins on a frame boundary.
    drop -= drop % m.output.nBlockAlign;
    m.sink.erase(m.sink.begin(), m.sink.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  m.rendered = due;
}

const ModuleExport kDirectSoundExports[] = {
    {"DirectSoundCreate", reinterpret_cast<void*>(&DirectSoundCreate)},
};

}  // namespace

HResult DirectSoundCreate(void* guid, DirectSound** out, void* outer) {
  if (!out) return kDsErrInvalidParam;
  *out = nullptr;
  if (guid || outer) return kDsErrInvalidParam;
  if (Failing(sound::kFailCreateDevice)) return kDsErrNoDriver;
  Mixer& m = M();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.device) return kDsErrAllocated;
    // Only the first device gets the default; a later one inherits the format last set.
    if (m.output.wFormatTag == 0) m.output = DefaultOutput();
  }
  // Called without the lock, which OpenOutput takes itself. The device is made only afterwards, so
  // a failure leaves nothing to undo.
  if (!OpenOutput()) return kDsErrNoDriver;
  auto* device = new DeviceImpl;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    m.device = device;
  }
  *out = device;
  return kDsOk;
}

void RegisterDirectSoundModule() {
  // Later calls return without registering the module again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterBuiltinModule(
      "DSOUND.DLL", kDirectSoundExports,
      static_cast<int>(sizeof(kDirectSoundExports) / sizeof(kDirectSoundExports[0])));
}

namespace sound {

SinkFormat GetSinkFormat() {
  std::lock_guard<std::mutex> lock(M().mutex);
  return M().sinkFormat;
}

std::vector<uint8_t> SinkBytes() {
  std::lock_guard<std::mutex> lock(M().mutex);
  // The copy returned covers everything due up to this call.
  CatchUpLocked();
  return M().sink;
}

void ClearSink() {
  std::lock_guard<std::mutex> lock(M().mutex);
  // Frames already due are mixed and discarded with the rest, so they do not turn up in the
  // emptied sink. The sink's format is kept.
  CatchUpLocked();
  M().sink.clear();
}

void CatchUp() {
  std::lock_guard<std::mutex> lock(M().mutex);
  CatchUpLocked();
}

bool SaveSinkWave(const char* path) {
  if (!path || !*path) return false;
  // Read before the format, because this catch-up may be what first sets it. A rate of 0 below
  // means that no frame was ever mixed by the clock.
  const std::vector<uint8_t> data = SinkBytes();
  const SinkFormat f = GetSinkFormat();
  if (f.rate == 0) return false;
  const uint32_t align = static_cast<uint32_t>(f.channels * f.bits / 8);
  std::vector<uint8_t> out;
  // Appends the low bytes of v, lowest first, as the wave format requires.
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  const uint32_t size = static_cast<uint32_t>(data.size());
  tag("RIFF");
  // Counts what follows this field: WAVE, the 8-byte header and 16 bytes of the format chunk, the
  // data header, the samples and a pad byte. Five sample bytes give 36 + 5 + 1 = 42.
  put(4 + 8 + 16 + 8 + size + (size & 1), 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(kWaveFormatPcm, 2);
  put(static_cast<uint32_t>(f.channels), 2);
  put(f.rate, 4);
  put(f.rate * align, 4);
  put(align, 2);
  put(static_cast<uint32_t>(f.bits), 2);
  tag("data");
  put(size, 4);
  out.insert(out.end(), data.begin(), data.end());
  // Chunks are padded to an even length; the data chunk's own size field leaves the pad out.
  if (size & 1) out.push_back(0);
  return WriteFileWhole(path, out.data(), out.size());
}

// Replaces the whole set; 0 turns every injected failure off.
void SetFailures(uint32_t failures) { gFailures = failures; }
int LiveDeviceCount() { return gLiveDevices; }
int LiveBufferCount() { return gLiveBuffers; }
int OutputOpenCount() { return gOutputOpens; }

double AttenuationGain(int32_t hundredths) {
  // The formula would still give 0.00001 at -10000, so silence is returned explicitly.
  if (hundredths <= kDsbVolumeMin) return 0.0;
  if (hundredths >= 0) return 1.0;
  // Hundredths of a decibel over 20 dB per factor of ten: -600 gives 10 to the power -0.3, about
  // 0.501.
  return std::pow(10.0, hundredths / 2000.0);
}

}  // namespace sound

}  // namespace plat
