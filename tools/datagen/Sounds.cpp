// The sound effects of the default data, synthesised: each a wave file named by its sound
// number in the common set, 8-bit mono PCM as the sound system's primary format takes it.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/Wave.h"
#include "foundation/MemStream.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen {

namespace {

constexpr u32 kRate = 11025;

void PutLe(std::vector<u8>* out, u32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<u8>(value >> (8 * i)));
}

void PutTag(std::vector<u8>* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }

// A RIFF wave image of 8-bit mono samples.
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
  out.insert(out.end(), samples.begin(), samples.end());
  if (dataSize & 1) out.push_back(0x80);
  return out;
}

// The panel click: a short decaying knock around 1.8 kHz.
std::vector<u8> Click() {
  std::vector<u8> samples(kRate / 25);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = std::sin(2.0 * 3.14159265358979 * 1800.0 * t) * std::exp(-t * 180.0);
    samples[i] = static_cast<u8>(128.0 + 110.0 * v);
  }
  return samples;
}

struct SoundPlan {
  u32 number;
  std::vector<u8> (*make)();
};

const SoundPlan kSounds[] = {
    {10012, Click},
};

bool EmitSounds(Context& context) {
  for (const SoundPlan& plan : kSounds) {
    const std::vector<u8> samples = plan.make();
    std::vector<u8> image = WaveImage(samples);
    // What the program will read must read back: format and samples.
    MemRWStream in(static_cast<u32>(image.size()), image.data());
    CWave check;
    WaveFormat format{};
    if (!check.LoadFromStream(&in, static_cast<u32>(image.size())) || !check.GetFormat(&format) ||
        format.bitsPerSample != 8 || check.GetDataSize() != samples.size()) {
      std::fprintf(stderr, "sounds: %u does not read back\n", plan.number);
      return false;
    }
    const std::string path = context.SetPath("Common", CWave::MakeFileName(nullptr, plan.number));
    if (!WriteHostFile(path, image)) {
      std::fprintf(stderr, "sounds: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("sounds", 20, datagen::EmitSounds);
