// The sound effects of the default data, synthesised: each a wave file named by its sound
// number in the common set, 8-bit mono PCM as the sound system's primary format takes it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/Wave.h"
#include "foundation/MemStream.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/Waves.h"

namespace datagen {

namespace {

constexpr u32 kRate = kWaveRate;

void PutLe(std::vector<u8>* out, u32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<u8>(value >> (8 * i)));
}

void PutTag(std::vector<u8>* out, const char* tag) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<u8>(tag[i]));
}

}  // namespace

std::vector<u8> WaveImage(const std::vector<u8>& samples) {
  std::vector<u8> out;
  const u32 dataSize = static_cast<u32>(samples.size());
  const u32 padded = dataSize + (dataSize & 1);
  PutTag(&out, "RIFF");
  PutLe(&out, 4 + 8 + 18 + 8 + padded, 4);
  PutTag(&out, "WAVE");
  PutTag(&out, "fmt ");
  PutLe(&out, 18, 4);
  PutLe(&out, 1, 2);      // PCM
  PutLe(&out, 1, 2);      // mono
  PutLe(&out, kRate, 4);  // samples per second
  PutLe(&out, kRate, 4);  // bytes per second
  PutLe(&out, 1, 2);      // block alignment
  PutLe(&out, 8, 2);      // bits per sample
  PutLe(&out, 0, 2);      // no extra format bytes
  PutTag(&out, "data");
  PutLe(&out, dataSize, 4);
  const size_t header = out.size();
  out.resize(header + padded, 0x80);
  std::copy(samples.begin(), samples.end(), out.begin() + static_cast<std::ptrdiff_t>(header));
  return out;
}

namespace {

constexpr double kPi = 3.14159265358979;

// Samples as -1..1 values, turned into 8-bit at the end.
using Signal = std::vector<double>;

Signal Silence(double seconds) { return Signal(static_cast<size_t>(seconds * kRate), 0.0); }

double Time(size_t i) { return static_cast<double>(i) / kRate; }

// A repeatable noise source, so that the data is the same on every build.
class Noise {
 public:
  explicit Noise(u32 seed) : state_(seed) {}
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  u32 state_;
};

// One-pole low pass: a smaller factor keeps lower sounds.
void LowPass(Signal* s, double factor) {
  double y = 0;
  for (double& v : *s) {
    y += factor * (v - y);
    v = y;
  }
}

void AddNoise(Signal* s, u32 seed, double level) {
  Noise n(seed);
  for (double& v : *s) v += level * n.Next();
}

void AddTone(Signal* s, double hz, double level, size_t from = 0, size_t to = 0) {
  if (to == 0 || to > s->size()) to = s->size();
  for (size_t i = from; i < to; ++i) (*s)[i] += level * std::sin(2 * kPi * hz * Time(i - from));
}

// A knock: a decaying tone with a little noise, as a latch or a switch makes.
void AddKnock(Signal* s, size_t at, double hz, double decay, double level, u32 seed) {
  Noise n(seed);
  for (size_t i = at; i < s->size(); ++i) {
    const double t = Time(i - at);
    const double e = std::exp(-t * decay);
    if (e < 0.001) break;
    (*s)[i] += level * e * (0.8 * std::sin(2 * kPi * hz * t) + 0.3 * n.Next());
  }
}

void Normalise(Signal* s, double peak) {
  double top = 0;
  for (double v : *s) top = std::max(top, std::fabs(v));
  if (top <= 0) return;
  for (double& v : *s) v *= peak / top;
}

// Fades the ends of a one-shot so that it starts and stops without a click.
void FadeEnds(Signal* s, double seconds) {
  const size_t n = std::min(s->size() / 2, static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < n; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(n);
    (*s)[i] *= g;
    (*s)[s->size() - 1 - i] *= g;
  }
}

std::vector<u8> ToBytes(const Signal& s) {
  std::vector<u8> out(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    out[i] = static_cast<u8>(std::lround(128.0 + 127.0 * std::clamp(s[i], -1.0, 1.0)));
  return out;
}

// A loop of noise shaped as moving air, ending where it begins: the noise is cross-faded
// over its own start.
Signal LoopedNoise(double seconds, u32 seed, double lowPass) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  const size_t overlap = n / 4;
  Signal s(n + overlap, 0.0);
  AddNoise(&s, seed, 1.0);
  LowPass(&s, lowPass);
  LowPass(&s, lowPass);
  Signal out(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  for (size_t i = 0; i < overlap; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(overlap);
    out[i] = out[i] * g + s[n + i] * (1 - g);
  }
  return out;
}

// Piston firing: pulses at the firing rate with their ringing, on a noise bed.
void AddFiring(Signal* s, size_t from, size_t to, double rateAtStart, double rateAtEnd,
               double level, u32 seed) {
  Noise n(seed);
  double phase = 0;
  for (size_t i = from; i < to && i < s->size(); ++i) {
    const double k =
        static_cast<double>(i - from) / static_cast<double>(std::max<size_t>(to - from, 1));
    const double rate = rateAtStart + (rateAtEnd - rateAtStart) * k;
    phase += rate / kRate;
    phase -= std::floor(phase);
    const double pulse = std::exp(-phase * 6.0);
    (*s)[i] += level * (pulse * (0.7 + 0.3 * std::sin(2 * kPi * 3 * phase)) + 0.15 * n.Next());
  }
}

// ---- The sounds ----

// 10012, the panel click: a short decaying knock around 1.8 kHz.
std::vector<u8> Click() {
  std::vector<u8> samples(kRate / 25);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = std::sin(2.0 * kPi * 1800.0 * t) * std::exp(-t * 180.0);
    samples[i] = static_cast<u8>(128.0 + 110.0 * v);
  }
  return samples;
}

// 10001, the gear motor's slow tick: a geared whirr with a tick at each turn.
std::vector<u8> GearMotor() {
  Signal s = Silence(0.6);
  AddTone(&s, 140, 0.25);
  AddTone(&s, 280, 0.15);
  AddNoise(&s, 11, 0.2);
  LowPass(&s, 0.3);
  for (int k = 0; k < 6; ++k)
    AddKnock(&s, static_cast<size_t>(k * kRate / 10), 2400, 90, 0.4, 12 + static_cast<u32>(k));
  FadeEnds(&s, 0.02);
  Normalise(&s, 0.8);
  return ToBytes(s);
}

// 10005, the stall horn: a steady reed tone with its overtones. It loops, so the tone has
// a whole number of samples to its period (27: about 408 Hz) and the loop whole periods.
std::vector<u8> StallHorn() {
  constexpr size_t kPeriod = 27;
  Signal s(kPeriod * 204, 0.0);
  for (size_t i = 0; i < s.size(); ++i) {
    const double p = 2 * kPi * static_cast<double>(i % kPeriod) / kPeriod;
    s[i] = 0.6 * std::sin(p) + 0.25 * std::sin(2 * p) + 0.12 * std::sin(3 * p);
  }
  Normalise(&s, 0.85);
  return ToBytes(s);
}

// 10006 and 10007, the battery and avionics switches: a heavy snap with a relay behind it.
std::vector<u8> HeavySwitch(double hz, u32 seed) {
  Signal s = Silence(0.18);
  AddKnock(&s, 0, hz, 60, 0.9, seed);
  AddKnock(&s, static_cast<size_t>(0.05 * kRate), hz * 1.7, 120, 0.4, seed + 1);
  Normalise(&s, 0.9);
  return ToBytes(s);
}
std::vector<u8> BatterySwitch() { return HeavySwitch(900, 21); }
std::vector<u8> AvionicsSwitch() { return HeavySwitch(1300, 31); }

// 10008, the wind over the airframe: a loop of soft rushing noise.
std::vector<u8> Wind() {
  Signal s = LoopedNoise(2.0, 41, 0.08);
  Normalise(&s, 0.8);
  return ToBytes(s);
}

// 10013, the flap motor: an electric whine that rises as it starts and falls as it stops.
std::vector<u8> FlapMotor() {
  Signal s = Silence(1.2);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    const double speed = std::min({1.0, t / 0.15, (1.2 - t) / 0.2});
    phase += (300 + 500 * speed) / kRate;
    s[i] = speed * (0.5 * std::sin(2 * kPi * phase) + 0.2 * std::sin(4 * kPi * phase));
  }
  AddNoise(&s, 51, 0.05);
  Normalise(&s, 0.8);
  return ToBytes(s);
}

// 10014, the fuel selector: a detent clunk of a heavy rotary valve.
std::vector<u8> FuelSelector() {
  Signal s = Silence(0.25);
  AddKnock(&s, 0, 450, 45, 0.9, 61);
  AddKnock(&s, static_cast<size_t>(0.03 * kRate), 1100, 150, 0.5, 62);
  Normalise(&s, 0.9);
  return ToBytes(s);
}

// 10015, the ignition key: a key turned against its spring, two clicks.
std::vector<u8> IgnitionKey() {
  Signal s = Silence(0.3);
  AddKnock(&s, 0, 3200, 220, 0.7, 71);
  Signal scrape = Silence(0.1);
  AddNoise(&scrape, 73, 0.3);
  LowPass(&scrape, 0.5);
  for (size_t i = 0; i < scrape.size(); ++i)
    s[static_cast<size_t>(0.02 * kRate) + i] += scrape[i] * (1 - Time(i) / 0.1);
  AddKnock(&s, static_cast<size_t>(0.15 * kRate), 2600, 200, 0.8, 74);
  Normalise(&s, 0.85);
  return ToBytes(s);
}

// 10023, a toggle or rocker switch: a bright snap.
std::vector<u8> ToggleSwitch() {
  Signal s = Silence(0.08);
  AddKnock(&s, 0, 2200, 150, 1.0, 81);
  Normalise(&s, 0.85);
  return ToBytes(s);
}

// Marker tones: a carrier keyed in its pattern, one whole pattern per loop.
// dots and dashes: '.' 1/12 s on, '-' 1/4 s on; each followed by the gap.
std::vector<u8> Marker(double hz, const char* pattern, double dot, double dash, double gap) {
  Signal s;
  for (const char* c = pattern; *c; ++c) {
    Signal on = Silence(*c == '-' ? dash : dot);
    AddTone(&on, hz, 0.8);
    FadeEnds(&on, 0.004);
    s.insert(s.end(), on.begin(), on.end());
    Signal off = Silence(gap);
    s.insert(s.end(), off.begin(), off.end());
  }
  return ToBytes(s);
}
std::vector<u8> OuterMarker() { return Marker(400, "--", 0.1, 0.375, 0.125); }
std::vector<u8> MiddleMarker() { return Marker(1300, ".-", 0.08, 0.25, 0.085); }
std::vector<u8> InnerMarker() { return Marker(3000, "......", 0.08, 0.08, 0.087); }

// 10027, the wheel touching: a tyre chirp.
std::vector<u8> WheelChirp() {
  Signal s = Silence(0.35);
  Noise n(91);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    s[i] = std::exp(-t * 9) * (0.6 * n.Next() + 0.5 * std::sin(2 * kPi * (900 - 600 * t) * t));
  }
  LowPass(&s, 0.6);
  FadeEnds(&s, 0.005);
  Normalise(&s, 0.85);
  return ToBytes(s);
}

// 10028, a bounce: a heavy thump of the gear taking the load.
std::vector<u8> Bounce() {
  Signal s = Silence(0.5);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    s[i] = std::exp(-t * 10) * std::sin(2 * kPi * (70 - 30 * t) * t);
  }
  AddKnock(&s, 0, 300, 40, 0.5, 102);
  Normalise(&s, 0.9);
  return ToBytes(s);
}

// 10029, rolling on the runway: a rumble with the bump of each seam (a loop).
std::vector<u8> Rolling() {
  Signal s = LoopedNoise(1.0, 111, 0.05);
  Normalise(&s, 0.5);
  for (int k = 0; k < 4; ++k) {
    Signal bump = Silence(0.06);
    for (size_t i = 0; i < bump.size(); ++i)
      bump[i] = 0.4 * std::exp(-Time(i) * 60) * std::sin(2 * kPi * 90 * Time(i));
    const size_t at = static_cast<size_t>(k * kRate / 4);
    for (size_t i = 0; i < bump.size() && at + i < s.size(); ++i) s[at + i] += bump[i];
  }
  Normalise(&s, 0.8);
  return ToBytes(s);
}

// 10030, the crash: a burst of tearing metal and breaking noise that dies away.
std::vector<u8> Crash() {
  Signal s = Silence(2.5);
  Noise n(121);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = Time(i);
    s[i] = std::exp(-t * 1.6) * n.Next();
  }
  LowPass(&s, 0.35);
  for (int k = 0; k < 12; ++k)
    AddKnock(&s, static_cast<size_t>((0.05 + 0.17 * k) * kRate), 180.0 + 97.0 * k, 25,
             0.8 * std::exp(-0.25 * k), 130 + static_cast<u32>(k));
  FadeEnds(&s, 0.01);
  Normalise(&s, 0.95);
  return ToBytes(s);
}

// 10031, the engine start: the starter winds the engine over, it coughs and catches and
// runs up to idle. Longer than the lead the end watch takes, so the loop follows on time.
std::vector<u8> EngineStart() {
  Signal s = Silence(3.0);
  const size_t crankEnd = static_cast<size_t>(1.4 * kRate);
  // The starter's whine over the slow chugs of the cranking engine.
  double phase = 0;
  for (size_t i = 0; i < crankEnd; ++i) {
    phase += (600 + 200 * std::min(1.0, Time(i) / 0.4)) / kRate;
    s[i] += 0.15 * std::sin(2 * kPi * phase);
  }
  AddFiring(&s, 0, crankEnd, 6, 9, 0.35, 141);
  // It catches and runs up to idle.
  AddFiring(&s, crankEnd, s.size(), 18, 40, 0.8, 142);
  AddKnock(&s, crankEnd, 120, 20, 0.6, 143);
  LowPass(&s, 0.25);
  FadeEnds(&s, 0.01);
  Normalise(&s, 0.85);
  return ToBytes(s);
}

// 10032, the engine running: the firing at idle, a whole number of strokes per loop.
std::vector<u8> EngineLoop() {
  Signal s = Silence(1.0);
  AddFiring(&s, 0, s.size(), 40, 40, 0.8, 151);
  // The noise bed is cross-faded over the loop's start so that the join is not heard.
  Signal bed = LoopedNoise(1.0, 152, 0.1);
  for (size_t i = 0; i < s.size(); ++i) s[i] += 0.2 * bed[i];
  LowPass(&s, 0.3);
  Normalise(&s, 0.85);
  return ToBytes(s);
}

// 10033, the engine stopping: the firing slows and dies.
std::vector<u8> EngineStop() {
  Signal s = Silence(1.5);
  AddFiring(&s, 0, s.size(), 38, 4, 0.8, 161);
  for (size_t i = 0; i < s.size(); ++i) s[i] *= std::exp(-Time(i) * 1.8);
  LowPass(&s, 0.3);
  FadeEnds(&s, 0.01);
  Normalise(&s, 0.8);
  return ToBytes(s);
}

struct SoundPlan {
  u32 number;
  std::vector<u8> (*make)();
};

const SoundPlan kSounds[] = {
    {10001, GearMotor},    {10005, StallHorn},   {10006, BatterySwitch}, {10007, AvionicsSwitch},
    {10008, Wind},         {10012, Click},       {10013, FlapMotor},     {10014, FuelSelector},
    {10015, IgnitionKey},  {10016, OuterMarker}, {10020, MiddleMarker},  {10021, InnerMarker},
    {10023, ToggleSwitch}, {10027, WheelChirp},  {10028, Bounce},        {10029, Rolling},
    {10030, Crash},        {10031, EngineStart}, {10032, EngineLoop},    {10033, EngineStop},
};

bool EmitSounds(Context& context) {
  for (const SoundPlan& plan : kSounds)
    if (!WriteWave(context, "Common", plan.number, plan.make())) return false;
  return true;
}

}  // namespace

bool WriteWave(Context& context, const std::string& set, u32 number,
               const std::vector<u8>& samples) {
  std::vector<u8> image = WaveImage(samples);
  // What the program will read must read back: format and samples.
  MemRWStream in(static_cast<u32>(image.size()), image.data());
  CWave check;
  WaveFormat format{};
  if (!check.LoadFromStream(&in, static_cast<u32>(image.size())) || !check.GetFormat(&format) ||
      format.bitsPerSample != 8 || check.GetDataSize() != samples.size()) {
    std::fprintf(stderr, "sounds: %u does not read back\n", number);
    return false;
  }
  const std::string path = context.SetPath(set, CWave::MakeFileName(nullptr, number));
  if (!WriteHostFile(path, image)) {
    std::fprintf(stderr, "sounds: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("sounds", 20, datagen::EmitSounds);
