// The word clips of air traffic control and the beacon tones. The clips are spoken at build
// time by espeak-ng in three voices, a controller's, a pilot's and the co-pilot's, and turned into
// the speech buffer's format (8-bit mono at 11025 a second); every language set gets the same
// clips, since radio traffic keeps to English. The tones and the silences are synthesised here. A
// clip that cannot be made fails the build.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/SystemFiles.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/Waves.h"

namespace datagen {

namespace {

// The same absolute path is tested in NoteSpeakerFiles and run in Speak, so the program whose
// presence was checked is the one that speaks, whatever the PATH holds.
constexpr const char* kSpeaker = "/usr/bin/espeak-ng";
constexpr const char* kSpeakerData = "/usr/lib/x86_64-linux-gnu/espeak-ng-data";
// EmitSpeech uses these as the set names it hands to WriteWave. The beacon tones don't go through
// this list; they are written once, to the "Common" set.
const char* const kLanguageSets[] = {"English", "French", "German", "Italian", "Spanish"};

// VoiceOptions names the first two and lets its default answer for CoPilot, so a further speaker
// needs its own case there or it will sound like the co-pilot.
enum class Voice { Controller, Pilot, CoPilot };

// The number is the final wave number, with the block's base already added. No number occurs twice
// across the three character blocks, the phrase tables and the synthesised sounds, and a new entry
// has to keep it that way.
struct Clip {
  int number;
  // Borrowed, not owned: it points at a string literal or at a text kept by CharacterBlock, and
  // must stay valid until Speak has run. Speak puts it between double quotes in a shell command,
  // so a text must not hold a double quote, a backslash, a dollar sign or a backtick.
  const char* words;
  Voice voice;
};

// The character blocks of a speaker at base 4500 (controller), 6000 (pilot) or 6200
// (co-pilot): the layout
// the speech player reads (digits, letters, point, side words, thousands and hundreds, the
// aircraft types, the closing word, the whole-megahertz numbers 118 to 135 and the
// instruction words).
std::vector<Clip> CharacterBlock(int base, Voice voice) {
  // Zero stands last, so digit d is found at index (d + 9) % 10 and its clip at base + 1 + that
  // index. For the controller "one" is 4501 and "zero" is 4510.
  static const char* const kDigits[10] = {"one", "two",   "three", "four",  "five",
                                          "six", "seven", "eight", "niner", "zero"};
  static const char* const kLetters[26] = {
      "alpha",   "bravo", "charlie", "delta",  "echo",     "foxtrot", "golf",   "hotel",  "india",
      "juliett", "kilo",  "lima",    "mike",   "november", "oscar",   "papa",   "quebec", "romeo",
      "sierra",  "tango", "uniform", "victor", "whiskey",  "x-ray",   "yankee", "zulu"};
  std::vector<Clip> out;
  for (int i = 0; i < 10; ++i) out.push_back({base + 1 + i, kDigits[i], voice});
  // The letters follow straight after the ten digits: "alpha" is base + 11 and "zulu" base + 36,
  // which is why the word list starts at 37.
  for (int i = 0; i < 26; ++i) out.push_back({base + 11 + i, kLetters[i], voice});
  // These numbers are offsets from the base, unlike the full numbers in the phrase tables. The
  // jump from 54 to 76 leaves room for the megahertz clips, which take offsets 58 to 75.
  const Clip words[] = {
      {37, "point", voice},
      {38, "left", voice},
      {39, "right", voice},
      {40, "center", voice},
      {41, "thousand", voice},
      {42, "hundred", voice},
      {43, "runway", voice},
      {44, "Skyhawk three four five", voice},
      {45, "Bonanza three four five", voice},
      {46, "Baron three four five", voice},
      {47, "King three four five", voice},
      {48, "Citation three four five", voice},
      {49, "Skyhawk four five", voice},
      {50, "Bonanza four five", voice},
      {51, "Baron four five", voice},
      {52, "King four five", voice},
      {53, "Citation four five", voice},
      {54, "good day", voice},
      {76, "turn left heading", voice},  // 515: the target lies to the left
      {77, "turn right heading", voice},
      {78, "squawk", voice},
      {79, "fly heading", voice},
      {80, "roger", voice},
      {81, "with information", voice},
      {82, "climb", voice},
      {83, "descend", voice},
      {84, "and maintain", voice},
      {85, "proceed direct", voice},
      {86, "radar service terminated", voice},
      {87, "flight level", voice},
  };
  for (const Clip& w : words) out.push_back({base + w.number, w.words, voice});
  static const char* const kTens[] = {"one one", "one two", "one three"};
  // The tens index is 0 for 118 and 119, 1 for 120 to 129 and 2 for 130 to 135. So 118 gives "one
  // one" and digit index (8 + 9) % 10 = 7, "eight", while 120 gives "one two" and index 9, "zero".
  // A wider range would need more entries in kTens.
  for (int mhz = 118; mhz <= 135; ++mhz) {
    const std::string spoken =
        std::string(kTens[(mhz - 110) / 10]) + " " + kDigits[(mhz % 10 + 9) % 10];
    // Pushing at the back of a deque keeps the earlier texts where they are.
    static std::deque<std::string> keep;
    // The deque is static because the returned clips point into it after this function has ended.
    // It isn't cleared between calls: the three blocks add 18 texts each, and clearing it would
    // leave the earlier blocks' clips pointing at freed strings.
    keep.push_back(spoken);
    // The offset is the frequency less 60, so 118 lands on base + 58 and 135 on base + 75. The
    // words are filled in on the next line from the kept copy, since the local string is gone at
    // the end of this pass.
    out.push_back({base + mhz - 60, nullptr, voice});
    out.back().words = keep.back().c_str();
  }
  return out;
}

// The phrases, at voice number 0 of every controller and the pilot.
// The co-pilot's advice and call-outs.
const Clip kCoPilotPhrases[] = {
    {5300, "check", Voice::CoPilot},
    {5301, "watch your", Voice::CoPilot},
    {5302, "correct your", Voice::CoPilot},
    {5303, "heading", Voice::CoPilot},
    {5304, "altitude", Voice::CoPilot},
    {5305, "airspeed", Voice::CoPilot},
    {5306, "knots", Voice::CoPilot},
    {5307, "it should be", Voice::CoPilot},
    {5308, "taxi to the hold short line of the runway", Voice::CoPilot},
    {5309, "line up on the runway center line", Voice::CoPilot},
    {5310, "apply full throttle", Voice::CoPilot},
    {5311, "reduce power, slow to seventy knots for the pattern", Voice::CoPilot},
    {5312, "hold sixty five knots on final", Voice::CoPilot},
    {5313, "engine instruments in the green", Voice::CoPilot},
    {5314, "airspeed alive", Voice::CoPilot},
    {5315, "positive rate of climb", Voice::CoPilot},
    {5316, "rotate", Voice::CoPilot},
    {5317, "climbing out", Voice::CoPilot},
    {5318, "pattern altitude", Voice::CoPilot},
    {5319, "forty", Voice::CoPilot},
    {5320, "fifty", Voice::CoPilot},
    {5321, "sixty", Voice::CoPilot},
    {5322, "seventy", Voice::CoPilot},
    {5323, "eighty", Voice::CoPilot},
    {5324, "ninety", Voice::CoPilot},
    {5325, "one hundred", Voice::CoPilot},
    {5326, "one hundred ten", Voice::CoPilot},
    {5327, "one hundred twenty", Voice::CoPilot},
    {5328, "add flaps", Voice::CoPilot},
    {5329, "release the", Voice::CoPilot},
    {5330, "parking", Voice::CoPilot},
    {5331, "brakes", Voice::CoPilot},
    {5332, "sixty knots, ease back on the yoke", Voice::CoPilot},
    {5333, "airspeed is low", Voice::CoPilot},
    {5334, "seventy five", Voice::CoPilot},
    {5335, "lower the nose", Voice::CoPilot},
    {5336, "we are cleared, begin the take off roll", Voice::CoPilot},
    {5337, "descent, we should be climbing", Voice::CoPilot},
    {5338, "for the next waypoint", Voice::CoPilot},
    {5339, "add power", Voice::CoPilot},
    {5340, "carburettor heat on", Voice::CoPilot},
    {5341, "too fast for the flaps", Voice::CoPilot},
    {5342, "to stay on course", Voice::CoPilot},
    {5343, "toward the next waypoint", Voice::CoPilot},
};

// The pattern traffic: the tower naming each model, the traffic pilots' call signs and their
// two phrases.
const Clip kTrafficPhrases[] = {
    {4050, "Skyhawk two one bravo", Voice::Controller},
    {4051, "Skyhawk four seven charlie", Voice::Controller},
    {4052, "Skyhawk niner three delta", Voice::Controller},
    {4053, "Skyhawk six two echo", Voice::Controller},
    {4054, "Skyhawk one eight foxtrot", Voice::Controller},
    {9000, "Skyhawk two one bravo", Voice::Pilot},
    {9001, "Skyhawk four seven charlie", Voice::Pilot},
    {9002, "Skyhawk niner three delta", Voice::Pilot},
    {9003, "Skyhawk six two echo", Voice::Pilot},
    {9004, "Skyhawk one eight foxtrot", Voice::Pilot},
    {9050, "tower", Voice::Pilot},
    {9051, "on the upwind, closed traffic", Voice::Pilot},
};

// The position in the table has no bearing on the result, because a clip is stored under its
// number. Equal words under different numbers, such as "contact tower" at 502, 1512, 3002 and
// 7015, are separate clips, and each is spoken for itself.
const Clip kPhrases[] = {
    {501, "taxi to", Voice::Controller},
    {502, "contact tower", Voice::Controller},
    {503, "taxi to parking", Voice::Controller},
    {504, "squawk", Voice::Controller},
    {505, "before departure", Voice::Controller},
    {507, "hold short", Voice::Controller},
    {1001, "radar contact", Voice::Controller},
    {1002, "frequency change approved", Voice::Controller},
    {1006, "contact center", Voice::Controller},
    {1502, "enter right base runway", Voice::Controller},
    {1503, "squawk", Voice::Controller},
    {1504, "and ident", Voice::Controller},
    {1507, "expect visual approach runway", Voice::Controller},
    {1508, "expect ILS approach runway", Voice::Controller},
    {1510, "enter left base runway", Voice::Controller},
    {1511, "make straight in approach runway", Voice::Controller},
    {1512, "contact tower", Voice::Controller},
    {1515, "cleared to", Voice::Controller},
    {1516, "via", Voice::Controller},
    {1517, "then direct", Voice::Controller},
    {1518, "ten minutes after departure", Voice::Controller},
    {1519, "expect", Voice::Controller},
    {1521, "departure frequency", Voice::Controller},
    {2001, "wind calm", Voice::Controller},
    {2002, "fly runway heading, departing", Voice::Controller},
    {2003, "contact departure", Voice::Controller},
    {2006, "cleared for takeoff runway", Voice::Controller},
    {2007, "hold short, traffic on final", Voice::Controller},
    {2008, "turn right base", Voice::Controller},
    {2009, "make right traffic runway", Voice::Controller},
    {2010, "report entering the pattern", Voice::Controller},
    {2011, "turn left base", Voice::Controller},
    {2012, "cleared to land runway", Voice::Controller},
    {2013, "exit the runway when able", Voice::Controller},
    {2014, "contact ground", Voice::Controller},
    {2015, "enter left downwind runway", Voice::Controller},
    {2016, "make left traffic runway", Voice::Controller},
    {2017, "report downwind", Voice::Controller},
    {2018, "traffic in sight", Voice::Controller},
    {2019, "enter right downwind runway", Voice::Controller},
    {2020, "re-enter the pattern", Voice::Controller},
    {2021, "cleared touch and go runway", Voice::Controller},
    {2022, "hold position", Voice::Controller},
    {2023, "traffic on final", Voice::Controller},
    {2024, "number one, runway", Voice::Controller},
    {2025, "cleared to land runway", Voice::Controller},
    {2026, "report final runway", Voice::Controller},
    {3001, "contact approach", Voice::Controller},
    {3002, "contact tower", Voice::Controller},
    {5001, "clearance", Voice::Pilot},
    {5002, "ground", Voice::Pilot},
    {5003, "tower", Voice::Pilot},
    {5004, "departure", Voice::Pilot},
    {5005, "approach", Voice::Pilot},
    {5006, "center", Voice::Pilot},
    {5008, "with information", Voice::Pilot},
    {5009, "ready to taxi", Voice::Pilot},
    {5010, "taxi to", Voice::Pilot},
    {5011, "over to", Voice::Pilot},
    {5012, "inbound for landing", Voice::Pilot},
    {5013, "ready for departure runway", Voice::Pilot},
    {5014, "cleared for takeoff", Voice::Pilot},
    {5015, "runway heading", Voice::Pilot},
    {5018, "left downwind", Voice::Pilot},
    {5019, "left base", Voice::Pilot},
    {5020, "cleared to land", Voice::Pilot},
    {5021, "right downwind", Voice::Pilot},
    {5022, "right base", Voice::Pilot},
    {5023, "taxi to parking", Voice::Pilot},
    {5024, "left base", Voice::Pilot},
    {5025, "straight in", Voice::Pilot},
    {5026, "left traffic", Voice::Pilot},
    {5027, "expect approach", Voice::Pilot},
    {5033, "right base", Voice::Pilot},
    {5034, "right traffic", Voice::Pilot},
    {5035, "squawking", Voice::Pilot},
    {5036, "squawking", Voice::Pilot},
    {5037, "going around", Voice::Pilot},
    {5038, "missed approach", Voice::Pilot},
    {5039, "wilco", Voice::Pilot},
    {5040, "cleared touch and go", Voice::Pilot},
    {5041, "hold short", Voice::Pilot},
    {5042, "holding position", Voice::Pilot},
    {5043, "IFR to", Voice::Pilot},
    // The ATIS broadcast's phrases and words, in the order the broadcast says them.
    {7001, "information", Voice::Controller},
    {7026, "time", Voice::Controller},
    {7002, "zulu", Voice::Controller},
    {7006, "wind", Voice::Controller},
    {7007, "at", Voice::Controller},
    {7025, "gusts", Voice::Controller},
    {7027, "visibility", Voice::Controller},
    {7029, "haze", Voice::Controller},
    {7030, "fog", Voice::Controller},
    {7032, "sky clear", Voice::Controller},
    {7028, "few clouds at", Voice::Controller},
    {7003, "ceiling", Voice::Controller},
    {7022, "scattered", Voice::Controller},
    {7023, "broken", Voice::Controller},
    {7021, "overcast", Voice::Controller},
    {7024, "calm", Voice::Controller},
    {7004, "temperature", Voice::Controller},
    {7005, "dew point", Voice::Controller},
    {7033, "minus", Voice::Controller},
    {7008, "altimeter", Voice::Controller},
    {7009, "miles", Voice::Controller},
    {7010, "knots", Voice::Controller},
    {7011, "landing", Voice::Controller},
    {7012, "and departing", Voice::Controller},
    {7020, "departing", Voice::Controller},
    {7013, "departing aircraft", Voice::Controller},
    {7031, "contact clearance delivery", Voice::Controller},
    {7014, "contact ground", Voice::Controller},
    {7015, "contact tower", Voice::Controller},
    {7017, "arriving aircraft", Voice::Controller},
    {7018, "contact approach", Voice::Controller},
    {7019, "all aircraft", Voice::Controller},
    {7016, "advise on initial contact you have information", Voice::Controller},
};

// The controller is a lower, quicker voice than the pilot's.
std::string VoiceOptions(Voice voice) {
  // The options are espeak-ng's voice (-v), pitch (-p) and speed in words a minute (-s). The
  // string goes unquoted into the command, so the shell splits it into separate arguments.
  switch (voice) {
    case Voice::Controller:
      return "-v en-us -p 30 -s 175";
    case Voice::Pilot:
      return "-v en-gb -p 60 -s 160";
    default:
      return "-v en-us -p 75 -s 150";
  }
}

// The samples of espeak-ng's 16-bit mono wave file, as -1..1 values at its own rate.
bool ReadSpokenWave(const std::string& path, std::vector<double>* out, u32* rate) {
  std::vector<u8> bytes;
  // 44 bytes is the plain wave header: 12 for the RIFF part, 24 for a basic format chunk and 8 for
  // the data chunk's own header. Anything shorter cannot hold a sample.
  if (!ReadHostFile(path, &bytes) || bytes.size() < 44) return false;
  // Puts n bytes together with the lowest first, so 0x11 0x2B becomes 0x2B11, which is 11025. It
  // does no bounds check: the callers must know that at + n lies inside the file, and n may be at
  // most 4.
  auto le = [&](size_t at, int n) {
    u32 v = 0;
    for (int i = 0; i < n; ++i)
      v |= static_cast<u32>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
  };
  // The chunks start after "RIFF", the file length and "WAVE", four bytes each.
  size_t at = 12;
  u32 bits = 0, channels = 0;
  while (at + 8 <= bytes.size()) {
    const u32 size = le(at + 4, 4);
    const size_t body = at + 8;
    // A chunk that claims more than the file holds is cut to what is there, so the reads below
    // stay in bounds. The loop condition guarantees that body is not past the end, so the
    // subtraction cannot wrap.
    const size_t available = std::min<size_t>(size, bytes.size() - body);
    // The last field read ends at byte 16 of the chunk, hence the minimum size. A shorter format
    // chunk is passed over, and the data chunk is then refused because bits and channels are still
    // 0.
    if (bytes[at] == 'f' && bytes[at + 1] == 'm' && available >= 16) {
      channels = le(body + 2, 2);
      *rate = le(body + 4, 4);
      bits = le(body + 14, 2);
    } else if (bytes[at] == 'd' && bytes[at + 1] == 'a') {
      // The format chunk has to come before the data, as the wave format demands. With the data
      // first both values are still 0 and the file is refused, just like stereo or 8-bit sound.
      if (bits != 16 || channels != 1) return false;
      out->clear();
      // An odd byte at the end is dropped. The cast to int16_t restores the sign: 0x8000 reads as
      // -32768 and becomes -1.0, while 0x7FFF stays just under 1.
      for (size_t i = 0; i + 1 < available; i += 2)
        out->push_back(static_cast<int16_t>(le(body + i, 2)) / 32768.0);
      return !out->empty();
    }
    // Wave chunks are padded to an even length, and the padding byte isn't part of the size. Each
    // pass moves on by at least the 8 bytes of the chunk header, so even a chunk of size 0 can't
    // stall the loop.
    at = body + available + (available & 1);
  }
  return false;
}

// Quiet ends cut, halved in rate (a pair averaged is also the low pass), levelled and
// turned into 8-bit samples with a few milliseconds of silence around the word.
std::vector<u8> ToClip(const std::vector<double>& spoken, u32 rate) {
  // The range [first, last) shrinks from both ends to the samples of at least 0.01, about 328 in
  // 16-bit units; quiet stretches inside the words stay. If nothing is that loud the range ends up
  // empty and the result is the padding alone, which Speak recognises.
  size_t first = 0, last = spoken.size();
  while (first < last && std::abs(spoken[first]) < 0.01) ++first;
  while (last > first && std::abs(spoken[last - 1]) < 0.01) --last;
  // A whole number of input samples goes into each output sample: 22050 a second gives 2, 44100
  // gives 4, and a rate below 22050 gives 1.
  const size_t step = rate >= 2 * kWaveRate ? rate / kWaveRate : 1;
  std::vector<double> s;
  // A rest at the end that is too short for a full group is left out, so spoken is not read beyond
  // last.
  for (size_t i = first; i + step <= last; i += step) {
    double sum = 0;
    for (size_t k = 0; k < step; ++k) sum += spoken[i + k];
    s.push_back(sum / static_cast<double>(step));
  }
  // The peak is taken after the averaging, because averaging can lower it and the gain must fit
  // the samples that are written.
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  // The loudest sample of a clip comes to 0.85 of full scale, so the voices match in level. With a
  // peak of 0.5 the gain is 1.7, and that sample becomes 128 + 127 * 0.85, rounded to 236. The
  // test for 0 avoids a division by zero when no samples are left.
  const double gain = peak > 0 ? 0.85 / peak : 0;
  // A fiftieth of a second, 220 samples at 11025. Speak works out the same length to detect a
  // silent clip, so the two must change together.
  const size_t pad = kWaveRate / 50;
  // 8-bit wave samples are unsigned with their middle at 0x80; padding with 0 would be a full
  // swing downwards and a loud click.
  std::vector<u8> out(pad, 0x80);
  for (double v : s)
    out.push_back(static_cast<u8>(std::lround(128.0 + 127.0 * std::clamp(v * gain, -1.0, 1.0))));
  out.insert(out.end(), pad, 0x80);
  return out;
}

// Fills samples only after the words were spoken and read back; a result without sound still
// counts as a failure. The messages name the clip's number and words so that the entry can be
// found in its table.
bool Speak(const Context& context, const Clip& clip, std::vector<u8>* samples) {
  // One fixed name serves all clips, so they have to be spoken one after another. Running two at
  // once in the same staging directory would mix up their sounds.
  const std::string temp = context.stagingDir + "/speech-clip.wav";
  const std::string command = std::string(kSpeaker) + " " + VoiceOptions(clip.voice) + " -w \"" +
                              temp + "\" \"" + clip.words + "\"";
  std::vector<double> spoken;
  u32 rate = 0;
  // The order matters: the file is read only after the command has reported success, and the rate
  // is tested only after the read has filled it in.
  if (std::system(command.c_str()) != 0 || !ReadSpokenWave(temp, &spoken, &rate) || rate == 0) {
    std::fprintf(stderr, "speech: clip %d (\"%s\") could not be spoken\n", clip.number, clip.words);
    return false;
  }
  // With an error code the removal doesn't throw, and its outcome is ignored, since the samples
  // are already in memory.
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  *samples = ToClip(spoken, rate);
  // ToClip puts a pad on both sides in any case, so a clip no longer than two pads holds no sound.
  // This catches a run that reported success but produced nothing audible.
  if (samples->size() <= 2 * (kWaveRate / 50)) {
    std::fprintf(stderr, "speech: clip %d (\"%s\") came out silent\n", clip.number, clip.words);
    return false;
  }
  return true;
}

// The length is cut to whole samples: 0.3 seconds gives 3307 from 3307.5.
std::vector<u8> Silence(double seconds) {
  return std::vector<u8>(static_cast<size_t>(seconds * kWaveRate), 0x80);
}

// A keyed tone with soft edges, then the silence that separates it from the next element.
std::vector<u8> Tone(double hz, double seconds, double gapSeconds) {
  const size_t n = static_cast<size_t>(seconds * kWaveRate);
  // The edge lasts 5 milliseconds, 55 samples. Switching a tone on or off at once would be heard
  // as a click.
  const size_t edge = kWaveRate / 200;
  std::vector<u8> out;
  for (size_t i = 0; i < n; ++i) {
    // The smallest of three values wins: full level, the rise from the start and the fall towards
    // the end. Sample 0 gets 0, sample 55 of a long enough tone gets 1, and the last sample gets
    // 1/55.
    const double envelope =
        std::min({1.0, static_cast<double>(i) / edge, static_cast<double>(n - i) / edge});
    const double v = 0.6 * envelope * std::sin(2 * 3.14159265358979 * hz * i / kWaveRate);
    out.push_back(static_cast<u8>(std::lround(128.0 + 127.0 * v)));
  }
  // The gap is part of the same clip, so elements played back to back keep their spacing. A dot of
  // 0.1 seconds has 1102 samples of tone and 1102 of silence.
  const std::vector<u8> gap = Silence(gapSeconds);
  out.insert(out.end(), gap.begin(), gap.end());
  return out;
}

// The radio's squelch click: a short burst of noise.
std::vector<u8> Click() {
  std::vector<u8> out;
  // The fixed start value makes the noise the same in each build.
  u32 state = 12345;
  const size_t n = kWaveRate / 25;
  for (size_t i = 0; i < n; ++i) {
    // The unsigned arithmetic is meant to wrap at 32 bits; that wrap is the generator's modulus.
    state = state * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat after a few steps, so they are shifted out. The
    // 24 bits left, divided by 2^23 and less 1, run from -1 to just under 1.
    const double noise = static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    const double envelope = 1.0 - static_cast<double>(i) / static_cast<double>(n);
    out.push_back(static_cast<u8>(std::lround(128.0 + 60.0 * noise * envelope)));
  }
  return out;
}

bool NoteSpeakerFiles() {
  if (!std::filesystem::exists(kSpeaker) || !std::filesystem::exists(kSpeakerData)) {
    std::fprintf(stderr, "speech: espeak-ng is not installed (%s)\n", kSpeaker);
    return false;
  }
  buildtools::SystemFiles().Note(kSpeaker);
  // Just the English dictionary is in the list because VoiceOptions uses en-us and en-gb alone; a
  // voice in another language would need its dictionary here too.
  for (const char* name : {"phontab", "phonindex", "phondata", "intonations", "en_dict"})
    buildtools::SystemFiles().Note(std::string(kSpeakerData) + "/" + name);
  return true;
}

// All clips are made before the first wave is written, so a clip that cannot be spoken stops the
// work with no wave out. A failed write later on can leave some of them behind.
bool EmitSpeech(Context& context) {
  if (!NoteSpeakerFiles()) return false;
  std::vector<Clip> clips = CharacterBlock(4500, Voice::Controller);
  const std::vector<Clip> pilot = CharacterBlock(6000, Voice::Pilot);
  clips.insert(clips.end(), pilot.begin(), pilot.end());
  const std::vector<Clip> coPilot = CharacterBlock(6200, Voice::CoPilot);
  clips.insert(clips.end(), coPilot.begin(), coPilot.end());
  clips.insert(clips.end(), std::begin(kPhrases), std::end(kPhrases));
  clips.insert(clips.end(), std::begin(kCoPilotPhrases), std::end(kCoPilotPhrases));
  clips.insert(clips.end(), std::begin(kTrafficPhrases), std::end(kTrafficPhrases));
  struct Made {
    u32 number;
    std::vector<u8> samples;
  };
  // The samples are held in memory so that a clip is spoken once and then written to the five
  // language sets.
  std::vector<Made> made;
  for (const Clip& clip : clips) {
    std::vector<u8> samples;
    if (!Speak(context, clip, &samples)) return false;
    made.push_back({static_cast<u32>(clip.number), std::move(samples)});
  }
  // These three need no voice but belong in the language sets, so they join the list before the
  // loop that writes it.
  made.push_back({1, Silence(0.3)});
  made.push_back({2, Click()});
  made.push_back({10195, Silence(0.5)});
  for (const char* set : kLanguageSets)
    for (const Made& m : made)
      if (!WriteWave(context, set, m.number, m.samples)) return false;
  // The beacon tones of the common set: dot and dash in the navigation tone (1020 Hz) and
  // the DME tone (1350 Hz), each followed by an element's silence, and the gap after a
  // character.
  const Made tones[] = {{10100, Tone(1020, 0.1, 0.1)},
                        {10101, Tone(1020, 0.3, 0.1)},
                        {10200, Tone(1350, 0.1, 0.1)},
                        {10201, Tone(1350, 0.3, 0.1)},
                        {10196, Silence(0.2)}};
  for (const Made& t : tones)
    if (!WriteWave(context, "Common", t.number, t.samples)) return false;
  return true;
}

}  // namespace

}  // namespace datagen

// EmitSpeech is in an unnamed namespace, so the qualified name works only inside this source file
// and the registration has to stay here.
KESTRO_DATAGEN_EMITTER("speech", 21, datagen::EmitSpeech);
