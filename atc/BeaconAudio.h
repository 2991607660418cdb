// The Morse idents of the stations received on NAV1, NAV2, the ADF and the DME, keyed from
// dot, dash and gap clips of the common set in two tones: the navigation tone and the DME
// tone. The radio reception writes each channel's ident text; the sound system counts the
// slow ticks per channel and has the idents keyed every ten counts.
#pragma once

#include <cstdint>

#include "atc/SpeechPlayer.h"

class BeaconAudio : public SpeechPlayer {
 public:
  enum Channel { kNav1, kNav2, kAdf, kDme, kChannelCount };
  static constexpr int kNavTone = 0;
  static constexpr int kDmeTone = 100;
  static constexpr int16_t kDotClip = 10100;
  static constexpr int16_t kDashClip = 10101;
  static constexpr int16_t kGapClip = 10196;

  // What the update asks of the panel: the audio selector's buttons and the DME
  // indicator's N1 and N2 selectors.
  struct PanelButtons {
    bool nav1 = false, nav2 = false, dme = false;
    bool dmeOnN1 = false, dmeOnN2 = false;
  };

  BeaconAudio();

  // Once every 18 ticks while sound is up and the radios have power: each channel with an
  // ident counts, and a channel reaching its keying count is keyed.
  void CountAndKey(const PanelButtons& buttons);
  // Keys the one channel whose counter triggered.
  void Update(Channel channel, const PanelButtons& buttons);
  void BuildIdent(char c, int tone);
  // (Re)creates the buffer: a live one is closed first, with a debug line.
  void CreateBeaconResponseBuffer();

  void SetIdentText(Channel channel, const char* text);
  const char* GetIdentText(Channel channel) const;
  void SetStationKind(Channel channel, int32_t kind);
  int32_t GetStationKind(Channel channel) const;
  int32_t GetCounter(Channel channel) const { return identCounter[channel]; }
  void SetCounter(Channel channel, int32_t v) { identCounter[channel] = v; }
  // The ITU pattern of a letter or digit ('.' and '-'), null for any other character.
  static const char* MorseOf(char c);

 private:
  void KeyText(const char* text, int tone);

  int32_t identCounter[kChannelCount] = {};
  int32_t stationKind[2] = {1, 1};
  char identText[kChannelCount][10] = {};
};

extern BeaconAudio gBeaconAudio;
