// The word-clip speech engine: a ring of queued clip numbers streamed, clip behind clip, into
// one looping sound buffer ahead of its play cursor, with silence written behind the speech
// and the buffer stopped once the play cursor has passed the end. Every spoken word of ATC,
// the ATIS, the co-pilot and the beacon idents goes through one of these players.
//
// Clip n is the wave "<n>.wav" of the language resource set (the common set for the beacon
// tones); clip 10195 of the language set is the silence. Clips hold 8-bit mono PCM at
// 11025 samples a second, the buffer's own format.
//
// Device faults met inside the pump are written to the debug output, once per kind: the
// pump runs from the simulation ticks, where a message box would come up again and again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class CWave;
class ResourceSet;

namespace plat {
class DirectSoundBuffer;
}

class SpeechPlayer {
 public:
  static constexpr int kRingSize = 150;
  static constexpr uint16_t kFreeSlot = 0xFFFF;
  static constexpr uint16_t kStopMarker = 0xFFFE;
  static constexpr uint32_t kBufferBytes = 150000;
  static constexpr uint32_t kSampleRate = 11025;
  // About one second of sound stays written ahead of the play cursor.
  static constexpr uint32_t kLeadBytes = 11000;
  static constexpr int16_t kSilenceClip = 10195;
  // Offsets of the words that share the character blocks.
  static constexpr int kLeftWord = 38, kRightWord = 39, kCentreWord = 40;
  static constexpr int kThousandsWord = 41, kHundredsWord = 42, kFlightLevelWord = 87;
  static constexpr int32_t kSilentVolume = -10000;

  // The kinds of device fault the pump meets; each is logged once.
  enum Fault {
    kFaultRestore,
    kFaultPositionPump,
    kFaultPositionFeed,
    kFaultPositionStop,
    kFaultPositionLead,
    kFaultPositionSilence,
    kFaultUnlock,
    kFaultBadClip,
    kFaultCount
  };

  SpeechPlayer();
  ~SpeechPlayer();
  SpeechPlayer(const SpeechPlayer&) = delete;
  SpeechPlayer& operator=(const SpeechPlayer&) = delete;

  bool Open(const char* folder, const char* moduleName);
  bool OpenBeaconBuffer(const char* folder);
  void Prepare(int32_t pan);
  bool Enqueue(int16_t clip);
  bool QueueCharacter(int base, char c);
  bool QueueSpelled(const char* text, int base, int offset);
  // The designator is read, never changed.
  bool QueueRunway(const char* designator, int base, int offset);
  void QueueFrequency(const char* text, int base);
  void QueueAltitude(int32_t feet, int base, bool flightLevelAllowed);
  // One pump step, feeding from the common set when asked.
  bool ProcessTheATCqueue(bool useCommonSet);
  void ClearQueue();
  void Close();
  bool Shutdown();
  bool IsPlaying();
  void StopIfPlaying();
  bool RestoreBuffer();
  void SetVolume(int32_t v);
  void StoreVolume(int32_t v) { volume = v; }
  int32_t GetVolume() const { return volume; }
  void SetMute(int on);
  bool IsMuted() const { return muted != 0; }
  int GetLanguage() const { return language; }
  // Switching the speech language has no clips to switch to: the index stays.
  void SetLanguage(int index) { (void)index; }

  // The clip offset of a character in the character blocks.
  static int CharacterClip(char c);
  // A wave the buffer can take as it stands: PCM, mono, 8 bits, 11025 a second.
  static bool IsPlayableClip(const CWave& wave);
  static int FaultCount(Fault fault);
  static void ResetFaults();

  bool IsSpeaking() const { return speaking != 0; }
  // Words still to be heard: `speaking` only asks for the pump and stays set once the
  // phrase has ended, so the checks that wait for a quiet radio ask this instead.
  bool IsTalking() const {
    return speaking != 0 && (busy != 0 || clipRing[static_cast<size_t>(readIndex)] != kFreeSlot);
  }
  void SetSpeaking(int on) { speaking = on; }
  bool IsBusy() const { return busy != 0; }
  void SetBusy(int on) { busy = on; }
  bool HasBuffer() const { return buffer != nullptr; }
  bool IsOpened() const { return opened != 0; }
  int GetReadIndex() const { return readIndex; }
  uint16_t GetSlot(int i) const { return clipRing[static_cast<size_t>(i % kRingSize)]; }
  uint32_t GetWritePosition() const { return writePosition; }
  uint32_t GetEndPosition() const { return endPosition; }
  bool IsWrapped() const { return wrapped != 0; }
  const char* GetFolder() const { return folder; }
  plat::DirectSoundBuffer* GetBuffer() { return buffer; }

 protected:
  static void Report(Fault fault, const char* text);

 private:
  bool OpenBuffer(const char* clipFolder);
  void EmptyRing();
  void ApplyVolume();
  bool ReadCursors(uint32_t* play, uint32_t* write);
  bool PutWordsFromQueueIntoBuffer(bool useCommonSet);
  // The wave of the slot at the read index, or the silence clip in its place; null when
  // neither loads or the clip can never fit, and then the slot is dropped.
  std::unique_ptr<CWave> LoadClipAtReadIndex(bool useCommonSet);
  bool CopyByRoom(uint32_t play, bool setWrapped, bool markEnd);
  bool CopyClipLinear(bool markEnd);
  bool CopyClipWrapped(bool markEnd);
  void AdvanceReadIndex();
  void AssureLeadTime();
  bool AttemptToInsertSilence(bool markEnd);
  bool ProcessStopMarkerInATCqueue();
  bool QueueDigits(const char* digits, int base);

  plat::DirectSoundBuffer* buffer = nullptr;
  int32_t busy = 0;
  std::array<uint16_t, kRingSize> clipRing{};
  int32_t readIndex = 0;

 protected:
  int32_t speaking = 0;

 private:
  int32_t language = 0;
  uint32_t clipSize = 0;
  uint32_t writePosition = 0;
  uint32_t endPosition = 0;
  uint32_t lastPlayCursor = 0;
  int32_t wrapped = 0;
  int32_t opened = 0;
  int32_t muted = 0;
  int32_t savedVolume = -100;
  std::unique_ptr<CWave> currentClip;
  char folder[48] = "";
  int32_t volume = 0;
};

// The plain player that holds the speech language setting.
extern SpeechPlayer gSpeechPlayer;
