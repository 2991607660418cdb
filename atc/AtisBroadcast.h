// The automatic terminal information of an airport, played while a COM radio is tuned to
// its ATIS frequency: an information letter, the observation time, the wind, visibility,
// sky, temperature and dew point, altimeter, the runways in use, the frequencies to call
// and the closing request with the letter. Composed once from the weather, the clock and
// the controller's airport, and repeated about five seconds after each playing.
#pragma once

#include <cstdint>

#include "atc/SpeechPlayer.h"

class AtisBroadcast : public SpeechPlayer {
 public:
  // Offsets from 7000 of the broadcast's phrases and words.
  enum Clip : int {
    kInformation = 1,
    kZulu = 2,
    kCeiling = 3,
    kTemperature = 4,
    kDewPoint = 5,
    kWind = 6,
    kAt = 7,
    kAltimeter = 8,
    kLanding = 11,
    kAndDeparting = 12,
    kDepartingAircraft = 13,
    kContactGround = 14,
    kContactTower = 15,
    kAdvise = 16,
    kArrivingAircraft = 17,
    kContactApproach = 18,
    kAllAircraft = 19,
    kDeparting = 20,
    kOvercast = 21,
    kScattered = 22,
    kBroken = 23,
    kCalm = 24,
    kGusts = 25,
    kTime = 26,
    kVisibility = 27,
    kFewClouds = 28,
    kHaze = 29,
    kFog = 30,
    kContactClearance = 31,
    kSkyClear = 32,
    kMinus = 33,
  };
  static constexpr int kBase = 7000;
  static constexpr int kChars = 4500;
  static constexpr int kRunwayWord = 43;

  AtisBroadcast();

  bool Open();
  // Every 18th tick while tuned; false only when the player cannot be opened.
  bool Update();
  void ComposeText();
  void ComposeTime();
  void ComposeSky();
  void QueueAtis();
  // True when an airport near the aircraft has the ATIS frequency; its ident is kept.
  bool ReadAtisFrequency(const char* text);
  void SetTuned(int on);
  bool IsTuned() const;
  void SetVoice(int16_t v) { voice = v; }
  void Reset();

  // The word clip of a coverage word or "calm" (lower-cased in place); 0 for others.
  static int WordClip(char* word);
  void QueueWord(char* word, int base, int offset);

  char GetLetter() const { return letter; }
  int GetLetterIndex() const { return letterIndex; }
  void SetLetterIndex(int index) { letterIndex = static_cast<int16_t>(index); }
  int GetLastObservationHour() const { return lastObservationHour; }
  int GetIdleCount() const { return idleCount; }
  const char* GetTimeText() const { return timeText; }
  const char* GetWindDirectionText() const { return windDirectionText; }
  const char* GetTemperatureText() const { return temperatureText; }
  const char* GetDewPointText() const { return dewPointText; }

 private:
  struct Layer {
    int32_t base = 0;
    char coverage[40] = "clear";
  };
  void QueueSigned(const char* text);

  int16_t voice = 0;
  int16_t letterIndex = -1;  // drawn on first use
  int16_t lastObservationHour = 0;
  int16_t idleCount = 0;
  char letter = 'a';
  char timeText[7] = "";
  Layer layers[3];
  char temperatureText[5] = "";
  char dewPointText[5] = "";
  char windDirectionText[5] = "";
  char windSpeedText[5] = "";
  char altimeterText[7] = "";
  char landingRunway[5] = "";
  char departureRunway[5] = "";
  // What the broadcast says of the weather, kept with the composed texts.
  int32_t windSpeed = 0, gustSpeed = 0;
  bool gusty = false, instrument = false;
  double visibility = 10;
};

extern AtisBroadcast gAtisBroadcast;
