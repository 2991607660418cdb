// The speech player on which ATC's radio traffic is spoken: each command the controller
// issues becomes an exchange of word clips (the pilot's call, the controller's answer in
// his own voice, the pilot's read-back), each turn closed by a click pair. Also the heading
// and altitude instructions, and the two radio actions the controller takes for the pilot:
// presetting COM1's standby frequency and setting the transponder to the assigned code.
//
// Clip numbers: a controller's are offset by his voice number and his characters start at
// 4500 + voice; the pilot's characters start at 6000 + pilotNum. The character layout of
// both blocks is the speech player's (digits, letters, point, side, thousands, hundreds
// and flight-level words, 108..135 MHz as 48..75), with the aircraft types at 44..53.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "atc/AtcState.h"
#include "atc/SpeechPlayer.h"

class AtcVoice : public SpeechPlayer {
 public:
  static constexpr int kControllerChars = 4500;
  static constexpr int kPilotChars = 6000;
  static constexpr int kCoPilotChars = 6200;
  static constexpr int16_t kClickHigh = 2;
  static constexpr int16_t kPause = 1;

  AtcVoice();

  // Closes an existing buffer, opens and prepares the player.
  bool Open();
  void SpeakDepartureCommand(int16_t command);
  void SpeakArrivalCommand(int16_t command);
  void SpeakEnrouteCommand(int16_t command);
  // Headings 515, 516, 526 and altitudes 530, 531.
  void SpeakInstruction(int16_t command);
  void SpeakClicks();
  // The co-pilot's advice 700 to 715 and call-outs (clip 5300 + n), only while it is on.
  void SpeakAdvice(int16_t number);
  void SpeakCallout(int16_t number, uint32_t wait);
  // A pattern-traffic aircraft's call and the tower's answer, only while listenVP is on.
  void SpeakTrafficCall(const atc::TrafficRecord& record, int model);
  void SpeakAircraftType(int base, bool longForm);

  // Only while the option is on and the text is a frequency of the COM band "1xx.yy".
  static void PresetComStandby(const char* text);
  static void SetTransponderToSquawk();
  static int32_t LimitDepartureAltitude(int32_t feet);

  // An item of a spoken turn: a clip of the speaker's block, the aircraft type in its short
  // or long form, a runway, a frequency, a spelled text, one character or an altitude.
  struct Word {
    enum Kind : uint8_t { kClip, kShort, kLong, kRunway, kFrequency, kSpelled, kLetter, kFeet };
    Kind kind;
    int n = 0;
    const char* text = nullptr;
  };

 private:
  struct Speaker;
  static Speaker Controller(int16_t voice);
  static Speaker Pilot();
  bool EnsureOpen();
  // One turn of a speaker, closed by the click pair unless told otherwise.
  void Say(const Speaker& speaker, std::initializer_list<Word> words, bool click = true);
  void SpeakHandOff(const Speaker& controller, int word, const char* frequency, int pilotWord);
  void SpeakIfrClearance();
  void SpeakFirstApproachCall();
  bool HeadingOff(uint16_t reference, uint16_t low, uint16_t high) const;
};

extern AtcVoice gAtcVoice;
