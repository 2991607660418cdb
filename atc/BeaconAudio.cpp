/*
 * Keys station idents as Morse from dot, dash and gap clips. CountAndKey advances a counter for
 * each channel that has an ident and passes those at a keying count to Update, which chooses the
 * tone, has the text queued and restarts the counter after 30. BuildIdent opens the buffer when
 * the first character needs it.
 */
#include "atc/BeaconAudio.h"

#include <cctype>
#include <cstdio>

#include "platform/kernel/System.h"

BeaconAudio gBeaconAudio;

namespace {

constexpr const char* kBeaconFolder = "snd\\beacons\\";

bool IsKeyingCount(int32_t n) { return n == 10 || n == 20 || n == 30; }

}  // namespace

BeaconAudio::BeaconAudio() { speaking = 0; }

// Letters match in either case.
const char* BeaconAudio::MorseOf(char c) {
  static const char* const kLetters[26] = {".-",   "-...", "-.-.", "-..",  ".",    "..-.", "--.",
                                           "....", "..",   ".---", "-.-",  ".-..", "--",   "-.",
                                           "---",  ".--.", "--.-", ".-.",  "...",  "-",    "..-",
                                           "...-", ".--",  "-..-", "-.--", "--.."};
  static const char* const kDigits[10] = {"-----", ".----", "..---", "...--", "....-",
                                          ".....", "-....", "--...", "---..", "----."};
  const int u = std::tolower(static_cast<unsigned char>(c));
  if (u >= 'a' && u <= 'z') return kLetters[u - 'a'];
  if (u >= '0' && u <= '9') return kDigits[u - '0'];
  return nullptr;
}

void BeaconAudio::SetIdentText(Channel channel, const char* text) {
  if (channel < 0 || channel >= kChannelCount) return;
  // Text beyond nine characters is cut off. A null or empty text silences the channel, and its
  // counter then stands still until a new ident arrives.
  std::snprintf(identText[channel], sizeof identText[channel], "%s", text ? text : "");
}

const char* BeaconAudio::GetIdentText(Channel channel) const {
  return channel >= 0 && channel < kChannelCount ? identText[channel] : "";
}

// Only the two NAV channels store a kind; the getter answers 1 for the others.
void BeaconAudio::SetStationKind(Channel channel, int32_t kind) {
  if (channel == kNav1 || channel == kNav2) stationKind[channel] = kind;
}

int32_t BeaconAudio::GetStationKind(Channel channel) const {
  return channel == kNav1 || channel == kNav2 ? stationKind[channel] : 1;
}

void BeaconAudio::CountAndKey(const PanelButtons& buttons) {
  for (Channel c : {kNav1, kNav2, kAdf, kDme}) {
    if (!identText[c][0]) continue;
    const int32_t n = ++identCounter[c];
    if (c == kDme ? n == 30 : IsKeyingCount(n)) Update(c, buttons);
  }
}

// Only the channel whose counter triggered is keyed: two channels at the same count in one
// period would otherwise key the first twice.
void BeaconAudio::Update(Channel channel, const PanelButtons& buttons) {
  int32_t& counter = identCounter[channel];
  if (channel == kNav1 || channel == kNav2) {
    if (!IsKeyingCount(counter)) return;
    const bool onThisReceiver = channel == kNav1 ? buttons.dmeOnN1 : buttons.dmeOnN2;
    // At count 30 a station of kind 2 sounds in the DME tone instead of the navigation tone, if
    // the DME button is on and its selector points to this receiver. Counts 10 and 20 use the
    // navigation tone, so the DME tone comes once in three keyings.
    const bool dmeTone =
        counter == 30 && stationKind[channel] == 2 && buttons.dme && onThisReceiver;
    const bool audio = channel == kNav1 ? buttons.nav1 : buttons.nav2;
    if (dmeTone) {
      KeyText(identText[channel], kDmeTone);
    } else if (audio) {
      KeyText(identText[channel], kNavTone);
    }
    // The restart happens even if the buttons kept the channel silent. Otherwise the counter would
    // run past 30 and never match a keying count again.
    if (counter >= 30) counter = 0;
  } else if (channel == kAdf) {
    if (!IsKeyingCount(counter)) return;
    KeyText(identText[channel], kNavTone);
    if (counter >= 30) counter = 0;
  } else if (channel == kDme && counter == 30) {
    KeyText(identText[channel], kDmeTone);
    counter = 0;
  }
}

void BeaconAudio::KeyText(const char* text, int tone) {
  for (const char* p = text; *p; ++p) BuildIdent(*p, tone);
}

void BeaconAudio::BuildIdent(char c, int tone) {
  if (!HasBuffer()) {
    // If the buffer cannot be opened the character is dropped, and the next one tries again.
    if (!OpenBeaconBuffer(kBeaconFolder)) return;
    Prepare(0);
  }
  // An "a" in the DME tone queues 10200, 10201 and then the gap 10196, which has no tone offset. A
  // character without a pattern queues nothing, not even a gap.
  if (const char* morse = MorseOf(c)) {
    for (const char* m = morse; *m; ++m)
      Enqueue(static_cast<int16_t>((*m == '.' ? kDotClip : kDashClip) + tone));
    Enqueue(kGapClip);
  }
  speaking = 1;
}

void BeaconAudio::CreateBeaconResponseBuffer() {
  if (HasBuffer()) {
    plat::DebugPrintf("Beacon audio: re-creating a buffer that still exists\n");
    Close();
  }
  if (OpenBeaconBuffer(kBeaconFolder)) Prepare(0);
}
