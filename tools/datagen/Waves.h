// The wave files of the default data: 8-bit mono PCM at 11025 samples a second, the format
// of the sound effects, the word clips and the beacon tones alike.
#pragma once

#include <string>
#include <vector>

#include "foundation/Types.h"
#include "tools/datagen/DataGen.h"

namespace datagen {

constexpr u32 kWaveRate = 11025;

// A RIFF wave image of 8-bit mono samples.
std::vector<u8> WaveImage(const std::vector<u8>& samples);
// Writes "<number>.wav" into the set's staging folder after reading the image back through
// the program's own loader; false, with a line on stderr, when either fails.
bool WriteWave(Context& context, const std::string& set, u32 number,
               const std::vector<u8>& samples);

}  // namespace datagen
