/*
 * Turns characters, runways, frequencies and altitudes into clip numbers, keeps them in a ring and
 * streams their samples through a looping DirectSound buffer. A player is opened, then prepared,
 * then filled by the queuing methods; nothing is heard unless ProcessTheATCqueue is called again
 * and again. Each call copies the clips that fit, keeps silence written ahead of the play cursor
 * and ends the phrase once its last word has played. Three fields carry the state between calls:
 * writePosition is where the next clip goes, endPosition where the last word ends, and wrapped
 * tells that this end lies beyond the buffer's turn-round.
 */
#include "atc/SpeechPlayer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/resources/ResourceSet.h"
#include "app/resources/Wave.h"
#include "app/sound/SoundSystem.h"
#include "platform/kernel/System.h"
#include "platform/sound/DirectSound.h"

SpeechPlayer gSpeechPlayer;

namespace {

// Counts belong to the process, not to a player: a fault met by one player also uses up the single
// log line of that kind for the others, until ResetFaults sets the counts back to zero.
int gFaults[SpeechPlayer::kFaultCount] = {};

}  // namespace

SpeechPlayer::SpeechPlayer() { EmptyRing(); }

SpeechPlayer::~SpeechPlayer() {
  // The global players outlive the device at exit: a buffer is released only while the
  // device that made it is still up (the sound system closes them before it goes).
  if (buffer && SoundSystem::IsSoundUp()) buffer->Release();
  buffer = nullptr;
}

void SpeechPlayer::Report(Fault fault, const char* text) {
  if (fault < 0 || fault >= kFaultCount) return;
  // The count goes up on each valid call, logged or not, so FaultCount still tells how often a
  // fault came back after its one message.
  if (gFaults[fault]++ > 0) return;
  plat::DebugPrintf("Direct Sound Error: %s\n", text);
}

int SpeechPlayer::FaultCount(Fault fault) {
  return fault >= 0 && fault < kFaultCount ? gFaults[fault] : 0;
}

void SpeechPlayer::ResetFaults() {
  for (int& f : gFaults) f = 0;
}

void SpeechPlayer::EmptyRing() { clipRing.fill(kFreeSlot); }

// ---- Opening and closing ----

bool SpeechPlayer::OpenBuffer(const char* clipFolder) {
  // A second open is refused while a buffer is held, because overwriting the pointer would leak
  // the first one. Close has to come in between.
  if (!SoundSystem::IsSoundUp() || buffer) return false;
  std::snprintf(folder, sizeof folder, "%s", clipFolder ? clipFolder : "");
  plat::WaveFormatEx format;
  format.wFormatTag = plat::kWaveFormatPcm;
  format.nChannels = 1;
  format.nSamplesPerSec = kSampleRate;
  // One byte per sample on one channel makes bytes and samples the same number: 150000 bytes hold
  // about 13.6 seconds, and the 11000-byte lead is just under one second.
  format.nAvgBytesPerSec = kSampleRate;
  format.nBlockAlign = 1;
  format.wBitsPerSample = 8;
  plat::DsBufferDesc desc;
  desc.dwFlags = plat::kDsbcapsStatic | plat::kDsbcapsCtrlFrequency | plat::kDsbcapsCtrlPan |
                 plat::kDsbcapsCtrlVolume | plat::kDsbcapsSilenceConsumed;
  desc.dwBufferBytes = kBufferBytes;
  desc.lpwfxFormat = &format;
  SoundSystem* sound = SoundSystem::Instance();
  if (!sound || !sound->CreateBuffer(desc, &buffer)) {
    buffer = nullptr;
    return false;
  }
  opened = 1;
  return true;
}

bool SpeechPlayer::Open(const char* clipFolder, const char* moduleName) {
  (void)moduleName;  // the clips are files; no module is loaded for them
  return OpenBuffer(clipFolder);
}

bool SpeechPlayer::OpenBeaconBuffer(const char* clipFolder) { return OpenBuffer(clipFolder); }

// Puts the stored volume on the device, or silence while muted. In the muted case savedVolume
// takes over the stored volume, so that SetMute(0) brings back the newest setting.
void SpeechPlayer::ApplyVolume() {
  if (!buffer) return;
  if (muted) {
    savedVolume = volume;
    buffer->SetVolume(kSilentVolume);
  } else {
    buffer->SetVolume(volume);
  }
}

// Starts a new stream at byte 0. With the play cursor and writePosition both there, CopyByRoom
// counts the whole buffer as free. Words have to be queued after this call, since it empties the
// ring.
void SpeechPlayer::Prepare(int32_t pan) {
  if (!SoundSystem::IsSoundUp()) return;
  readIndex = 0;
  writePosition = clipSize = endPosition = 0;
  if (buffer) {
    buffer->SetPan(pan);
    ApplyVolume();
    buffer->SetCurrentPosition(0);
    EmptyRing();
  }
}

// Forgets the waiting words but leaves the device alone: sound already copied plays on, and with a
// free slot at readIndex the pump returns early. Shutdown and Close therefore stop the buffer
// themselves.
void SpeechPlayer::ClearQueue() {
  EmptyRing();
  readIndex = 0;
  busy = 0;
}

void SpeechPlayer::Close() {
  if (!SoundSystem::IsSoundUp()) return;
  ClearQueue();
  if (buffer) {
    buffer->Stop();
    buffer->Release();
    buffer = nullptr;
  }
  opened = 0;
  currentClip.reset();
}

bool SpeechPlayer::Shutdown() {
  if (!SoundSystem::IsSoundUp()) return false;
  ClearQueue();
  // Has to come before Close, which drops the buffer pointer and the opened flag that IsPlaying
  // depends on.
  StopIfPlaying();
  Close();
  speaking = 0;
  return true;
}

bool SpeechPlayer::IsPlaying() {
  if (!SoundSystem::IsSoundUp() || !opened || !buffer) return false;
  uint32_t status = 0;
  return plat::DsSucceeded(buffer->GetStatus(&status)) && (status & plat::kDsbstatusPlaying);
}

void SpeechPlayer::StopIfPlaying() {
  if (IsPlaying()) buffer->Stop();
}

// True means that a lost buffer was really restored; a buffer that was never lost gives false,
// just as a failed restore does.
bool SpeechPlayer::RestoreBuffer() {
  if (!SoundSystem::IsSoundUp() || !buffer) return false;
  uint32_t status = 0;
  if (plat::DsFailed(buffer->GetStatus(&status))) return false;
  if (!(status & plat::kDsbstatusBufferLost)) return false;
  return plat::DsSucceeded(buffer->Restore());
}

// ---- Volume and mute ----

void SpeechPlayer::SetVolume(int32_t v) {
  // Takes effect during playback only. At other times StoreVolume is the way to set the level, and
  // ApplyVolume hands it to the device in Prepare or when the pump starts the sound.
  if (!SoundSystem::IsSoundUp() || !opened || !IsPlaying()) return;
  volume = v;
  if (muted) {
    savedVolume = volume;
    buffer->SetVolume(kSilentVolume);
  } else {
    buffer->SetVolume(volume);
  }
}

void SpeechPlayer::SetMute(int on) {
  if (!SoundSystem::IsSoundUp() || !opened || !buffer) {
    // Without an open buffer only the flag is kept; ApplyVolume acts on it once there is a buffer
    // to silence.
    muted = on;
    return;
  }
  if (on) {
    int32_t current = -100;
    if (plat::DsFailed(buffer->GetVolume(&current))) current = -100;
    savedVolume = current;
    buffer->SetVolume(kSilentVolume);
    muted = 1;
  } else {
    muted = 0;
    buffer->SetVolume(savedVolume);
  }
}

// ---- Queuing ----

int SpeechPlayer::CharacterClip(char c) {
  // The cast to unsigned char comes before tolower, whose argument must not be negative. The
  // result is 1 to 9 for those digits, 11 to 36 for letters (C gives 13), 37 for the point and 10
  // for the rest, zero and blanks included.
  const unsigned char u = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
  if (u >= '1' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'z') return 11 + (u - 'a');
  if (u == '.') return 37;
  return 10;
}

// Searches from readIndex round the ring for the first slot without a word. A stop marker counts
// as free, so words queued while the last phrase is still sounding replace the marker and follow
// on without a stop. False means that 150 words are already waiting.
bool SpeechPlayer::Enqueue(int16_t clip) {
  for (int n = 0; n < kRingSize; ++n) {
    uint16_t& slot = clipRing[static_cast<size_t>((readIndex + n) % kRingSize)];
    if (slot == kFreeSlot || slot == kStopMarker) {
      slot = static_cast<uint16_t>(clip);
      return true;
    }
  }
  return false;
}

bool SpeechPlayer::QueueCharacter(int base, char c) {
  return Enqueue(static_cast<int16_t>(base + CharacterClip(c)));
}

bool SpeechPlayer::QueueSpelled(const char* text, int base, int offset) {
  if (!text) return true;
  for (const char* p = text; *p; ++p) {
    // When the ring fills up part way, the characters queued so far stay in it.
    if (!Enqueue(static_cast<int16_t>(base + offset + CharacterClip(*p)))) return false;
  }
  return true;
}

bool SpeechPlayer::QueueRunway(const char* designator, int base, int offset) {
  if (!designator) return true;
  // A copy: the ATC state's runway texts are the caller's and stay as they are.
  char text[4] = {};
  for (size_t i = 0; i < 3 && designator[i]; ++i)
    text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(designator[i])));
  size_t length = std::strlen(text);
  int side = 0;
  if (length > 0) {
    const char last = text[length - 1];
    // The side letter becomes a word and is cut off before the digits are spelled: "27L" gives
    // offsets 2, 7 and 38, "9C" gives 9 and 40, and "27" gives just its digits.
    side = last == 'l' ? kLeftWord : last == 'r' ? kRightWord : last == 'c' ? kCentreWord : 0;
    if (side) text[--length] = 0;
  }
  for (size_t i = 0; i < length; ++i) {
    if (!Enqueue(static_cast<int16_t>(base + offset + CharacterClip(text[i])))) return false;
  }
  if (side && !Enqueue(static_cast<int16_t>(base + offset + side))) return false;
  return true;
}

bool SpeechPlayer::QueueDigits(const char* digits, int base) {
  for (const char* p = digits; *p; ++p) {
    if (!QueueCharacter(base, *p)) return false;
  }
  return true;
}

void SpeechPlayer::QueueFrequency(const char* text, int base) {
  // Only "ddd.dd": any other text (a facility's "NONE", a damaged saved flight) says nothing.
  if (!text || std::strlen(text) < 6) return;
  // The length test above makes these indexes valid. Characters after the sixth are not looked at.
  for (int i : {0, 1, 2, 4, 5}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return;
  }
  if (text[3] != '.') return;
  const char whole[4] = {text[0], text[1], text[2], 0};
  const int megahertz = std::atoi(whole);
  // The whole-megahertz clips are 108 to 135 (48 to 75): 136 would be clip 76, the turn
  // word, so it and anything outside the band are spoken digit by digit.
  if (megahertz >= 108 && megahertz <= 135) {
    Enqueue(static_cast<int16_t>(base + megahertz - 60));
  } else if (!QueueDigits(whole, base)) {
    return;
  }
  QueueCharacter(base, text[4]);
  // A closing zero is left unsaid: "118.30" gives offsets 58 and 3, while "121.75" gives 61, 7 and
  // 5. The first decimal is said even when it is zero.
  if (text[5] != '0') QueueCharacter(base, text[5]);
}

// Languages 1 to 4 get bare digits, the others the words for thousand and hundred. So 4500 is 4,
// thousand, 5, hundred in language 0 but 4, 5, 0, 0 in language 1; 12000 ends after "thousand",
// and 4250 reads its last three digits singly. Anything below 100 is spoken as 100, which keeps
// the text at three digits or more.
void SpeechPlayer::QueueAltitude(int32_t feet, int base, bool flightLevelAllowed) {
  const int lang = gApplication.language;
  const bool digitsOnly = lang >= 1 && lang <= 4;
  if (feet < 100) feet = 100;
  const bool flightLevel = flightLevelAllowed && feet > 17999;
  char text[16];
  std::snprintf(text, sizeof text, "%d", feet);
  const size_t length = std::strlen(text);
  const char* hundreds = text;
  if (length > 3) {
    if (flightLevel) Enqueue(static_cast<int16_t>(base + kFlightLevelWord));
    for (size_t i = 0; i + 3 < length; ++i) QueueCharacter(base, text[i]);
    if (!flightLevel && !digitsOnly) Enqueue(static_cast<int16_t>(base + kThousandsWord));
    hundreds = text + length - 3;
  }
  if (flightLevel) {
    // A flight level drops the last two digits: 23500 gives the flight-level word, then 2, 3 from
    // the loop above and 5 from here.
    QueueCharacter(base, hundreds[0]);
    return;
  }
  const size_t groupLength = std::strlen(hundreds);
  if (groupLength == 3 && !digitsOnly && std::strcmp(hundreds, "000") == 0) return;
  if (groupLength == 3 && !digitsOnly && hundreds[1] == '0' && hundreds[2] == '0') {
    QueueCharacter(base, hundreds[0]);
    Enqueue(static_cast<int16_t>(base + kHundredsWord));
    return;
  }
  QueueDigits(hundreds, base);
}

// ---- The pump ----

bool SpeechPlayer::ReadCursors(uint32_t* play, uint32_t* write) {
  return buffer && plat::DsSucceeded(buffer->GetCurrentPosition(play, write));
}

bool SpeechPlayer::ProcessTheATCqueue(bool useCommonSet) {
  if (!SoundSystem::IsSoundUp() || !buffer) return false;
  // The ring is empty and the stop marker has been dealt with, so the phrase is over; clearing
  // busy is what lets IsTalking turn false.
  if (clipRing[static_cast<size_t>(readIndex)] == kFreeSlot) {
    busy = 0;
    return true;
  }
  busy = 1;
  uint32_t status = 0;
  if (plat::DsSucceeded(buffer->GetStatus(&status)) && (status & plat::kDsbstatusBufferLost) &&
      plat::DsFailed(buffer->Restore())) {
    Report(kFaultRestore, "Unable to restore a buffer in ProcessTheATCqueue.");
    return false;
  }
  if (clipRing[static_cast<size_t>(readIndex)] == kStopMarker) {
    ProcessStopMarkerInATCqueue();
  } else if (PutWordsFromQueueIntoBuffer(useCommonSet) && !IsPlaying()) {
    ApplyVolume();
    // Looping is needed because clips are written round the buffer's end. Play comes after the
    // copy, so the cursor starts on speech and not on old samples.
    buffer->Play(0, 0, plat::kDsbplayLooping);
    lastPlayCursor = 0;
  }
  if (IsPlaying()) {
    AssureLeadTime();
    uint32_t play = 0;
    if (!ReadCursors(&play, nullptr)) {
      Report(kFaultPositionPump, "Error from GetCurrentPosition in ProcessTheATCqueue.");
      return true;
    }
    // Kept for the next call: a cursor smaller than this one shows ProcessStopMarkerInATCqueue
    // that playback has gone round to the start.
    lastPlayCursor = play;
  }
  return true;
}

// Samples are copied into the buffer byte for byte with no conversion, so a clip in another format
// would come out as noise or at the wrong speed.
bool SpeechPlayer::IsPlayableClip(const CWave& wave) {
  WaveFormat format{};
  return wave.GetFormat(&format) && format.formatTag == plat::kWaveFormatPcm &&
         format.channels == 1 && format.bitsPerSample == 8 &&
         format.samplesPerSecond == kSampleRate;
}

std::unique_ptr<CWave> SpeechPlayer::LoadClipAtReadIndex(bool useCommonSet) {
  uint16_t& slot = clipRing[static_cast<size_t>(readIndex)];
  ResourceSet& set = useCommonSet ? gCommonResources : gLanguageResources;
  std::unique_ptr<CWave> wave(set.LoadWave(slot));
  if (wave && !IsPlayableClip(*wave)) {
    plat::DebugPrintf("Speech: clip %u is not 8-bit mono PCM at 11025 a second\n", slot);
    Report(kFaultBadClip, "A word clip is not in the speech buffer's format.");
    wave.reset();
  }
  if (!wave && slot != static_cast<uint16_t>(kSilenceClip)) {
    // The number in the ring is replaced as well, so if the clip has to wait for room, the next
    // pump step loads the silence directly and does not report the bad word again.
    slot = static_cast<uint16_t>(kSilenceClip);
    wave.reset(gLanguageResources.LoadWave(slot));
    if (wave && !IsPlayableClip(*wave)) wave.reset();
  }
  // A clip longer than the buffer less the lead would wait in the ring for ever, and with it
  // every clip behind it: such a clip, or a slot whose silence is missing, is dropped.
  if (!wave || wave->GetDataSize() >= kBufferBytes - kLeadBytes) {
    plat::DebugPrintf("Speech: clip %u dropped (%s)\n", slot, wave ? "too long" : "missing");
    slot = kFreeSlot;
    readIndex = (readIndex + 1) % kRingSize;
    return nullptr;
  }
  return wave;
}

// Picks the copy by the free stretch from writePosition to the play cursor, so that unheard sound
// is not overwritten. With writePosition 140000, play 60000 and a clip of 20000, the 10000 bytes
// to the end are too few but 70000 are free in all, so the clip is split. False means that the
// clip must wait.
bool SpeechPlayer::CopyByRoom(uint32_t play, bool setWrapped, bool markEnd) {
  const uint32_t w = writePosition;
  if (w >= play && clipSize < kBufferBytes - w) {
    if (!CopyClipLinear(markEnd)) return false;
    if (setWrapped) wrapped = 0;
    return true;
  }
  if (w >= play && clipSize + 1 < (kBufferBytes - w) + play) {
    if (!CopyClipWrapped(markEnd)) return false;
    if (setWrapped) wrapped = 1;
    return true;
  }
  if (w < play && clipSize < play - w) {
    if (!CopyClipLinear(markEnd)) return false;
    if (setWrapped) wrapped = 1;
    return true;
  }
  return false;
}

bool SpeechPlayer::PutWordsFromQueueIntoBuffer(bool useCommonSet) {
  bool copiedAny = false;
  for (;;) {
    const uint16_t slot = clipRing[static_cast<size_t>(readIndex)];
    if (slot == kFreeSlot || slot == kStopMarker) break;
    currentClip = LoadClipAtReadIndex(useCommonSet);
    if (!currentClip) continue;  // dropped: the next slot is tried
    clipSize = currentClip->GetDataSize();
    uint32_t play = 0, write = 0;
    // The cursors are read afresh for each clip, since playback goes on during the copying and the
    // free stretch changes.
    if (!ReadCursors(&play, &write)) {
      currentClip.reset();
      Report(kFaultPositionFeed, "Error from GetCurrentPosition in PutWordsFromQueueIntoBuffer.");
      return copiedAny;
    }
    const bool copied = CopyByRoom(play, true, true);
    if (copied) AdvanceReadIndex();
    currentClip.reset();
    // No room yet: the slot keeps its number and a later pump step tries it again, which preserves
    // the word order.
    if (!copied) return copiedAny;
    copiedAny = true;
  }
  // With the words all in the buffer, the marker keeps the ring from looking empty until the last
  // of them has been heard.
  if (clipRing[static_cast<size_t>(readIndex)] == kFreeSlot)
    clipRing[static_cast<size_t>(readIndex)] = kStopMarker;
  return copiedAny;
}

bool SpeechPlayer::CopyClipLinear(bool markEnd) {
  if (!currentClip || clipSize >= kBufferBytes - writePosition || clipSize == 0) return false;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  if (plat::DsFailed(buffer->Lock(writePosition, clipSize, &part1, &bytes1, &part2, &bytes2, 0)))
    return false;
  // The range ends before the buffer does, so the lock yields one piece and the second pointer can
  // be null.
  currentClip->CopyDataInTwo(part1, nullptr, bytes1, 0);
  if (plat::DsFailed(buffer->Unlock(part1, bytes1, part2, bytes2))) {
    Report(kFaultUnlock, "Unable to unlock Direct Sound Buffer for ATC.");
    return false;
  }
  // Moved only after a successful unlock, so a failed copy leaves the position for another try at
  // the same place.
  writePosition += clipSize;
  if (markEnd) endPosition = writePosition;
  return true;
}

bool SpeechPlayer::CopyClipWrapped(bool markEnd) {
  if (!currentClip || clipSize == 0 || writePosition >= kBufferBytes) return false;
  // Fills the tail and puts the rest at the start: from 140000, a clip of 20000 leaves 10000 bytes
  // in each piece, and writePosition becomes 10000.
  const uint32_t first = kBufferBytes - writePosition;
  const uint32_t second = clipSize > first ? clipSize - first : 0;
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  if (plat::DsFailed(buffer->Lock(writePosition, clipSize, &part1, &bytes1, &part2, &bytes2, 0)))
    return false;
  currentClip->CopyDataInTwo(part1, part2, bytes1, bytes2);
  if (plat::DsFailed(buffer->Unlock(part1, bytes1, part2, bytes2))) {
    Report(kFaultUnlock, "Unable to unlock Direct Sound Buffer for ATC.");
    return false;
  }
  writePosition = second;
  if (markEnd) endPosition = writePosition;
  return true;
}

void SpeechPlayer::AdvanceReadIndex() {
  uint16_t& slot = clipRing[static_cast<size_t>(readIndex)];
  if (slot == kStopMarker) return;
  slot = kFreeSlot;
  readIndex = (readIndex + 1) % kRingSize;
}

// Tops up the sound in front of the play cursor; if the cursor ran past writePosition, the loop
// would repeat old speech. With play 80000 and writePosition 90000 the lead is 10000, so silence
// is added; with play 145000 and writePosition 8000 it is 13000, which is enough.
void SpeechPlayer::AssureLeadTime() {
  uint32_t play = 0, write = 0;
  if (!ReadCursors(&play, &write)) {
    Report(kFaultPositionLead, "Error from GetCurrentPosition in AssureLeadTime.");
    return;
  }
  const uint32_t w = writePosition;
  const uint32_t lead = play >= w ? kBufferBytes - play + w : w - play;
  if (lead <= kLeadBytes) AttemptToInsertSilence(false);
}

// Leaves wrapped alone, because that flag speaks of the end of the words. With markEnd the silence
// counts as part of the phrase and endPosition moves with it; without, it is mere padding.
bool SpeechPlayer::AttemptToInsertSilence(bool markEnd) {
  currentClip.reset(gLanguageResources.LoadWave(static_cast<u32>(kSilenceClip)));
  if (!currentClip || !IsPlayableClip(*currentClip) ||
      currentClip->GetDataSize() >= kBufferBytes - kLeadBytes) {
    currentClip.reset();
    return false;
  }
  clipSize = currentClip->GetDataSize();
  uint32_t play = 0, write = 0;
  if (!ReadCursors(&play, &write)) {
    currentClip.reset();
    Report(kFaultPositionSilence, "Error from GetCurrentPosition in AttemptToInsertSilence.");
    return false;
  }
  const bool copied = CopyByRoom(play, false, markEnd);
  currentClip.reset();
  return copied;
}

// Waits for the play cursor to reach endPosition, then stops and rewinds. While wrapped is set the
// two cannot be compared, as the end belongs to the next lap: with play 130000 and end 12000 the
// words are still to come.
bool SpeechPlayer::ProcessStopMarkerInATCqueue() {
  uint32_t play = 0, write = 0;
  if (!ReadCursors(&play, &write)) {
    Report(kFaultPositionStop, "Error from GetCurrentPosition in ProcessStopMarkerInATCqueue.");
    return false;
  }
  if (wrapped) {
    if (endPosition < kLeadBytes) AttemptToInsertSilence(true);
  } else if (play >= endPosition) {
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    endPosition = writePosition = lastPlayCursor = 0;
    // Freeing the marker's slot makes the next pump step find an empty ring and clear busy.
    clipRing[static_cast<size_t>(readIndex)] = kFreeSlot;
    return true;
  } else if (kBufferBytes - endPosition < kLeadBytes) {
    // An end this close to the buffer's own end could be missed, the cursor going round between
    // two steps. Silence pushes it on; if it lands behind the cursor, as from 145000 to 6000, it
    // now belongs to the next lap.
    AttemptToInsertSilence(true);
    if (endPosition < play) wrapped = 1;
  }
  // The cursor has jumped back to the start, so it is on the same lap as the end and the next step
  // may compare them.
  if (wrapped && play < lastPlayCursor) wrapped = 0;
  return false;
}
