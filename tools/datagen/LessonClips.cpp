// The ground-lesson clips in the program's "train" folder, run-length coded in the world
// palette, each read back through the program's clip reader.
#include <memory>

#include "platform/video/AviClip.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/LessonFrames.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

bool EmitLessonClips(Context& context) {
  std::unique_ptr<GFXPalette> palette(palette::MakeWorldPalette());
  if (!palette) return false;
  GFXPaletteEntry entries[256];
  palette->GetEntries(entries);
  plat::video::ClipWriterInput in;
  in.width = lessons::kWidth;
  in.height = lessons::kHeight;
  // Integer microseconds: 1000000 / 10 gives 100000 for each frame, and a frame rate that does not
  // divide a million would be rounded down.
  in.microSecondsPerFrame = 1000000 / lessons::kFramesPerSecond;
  in.runLength = true;
  for (int i = 0; i < 256; ++i) in.palette[i] = {entries[i].red, entries[i].green, entries[i].blue};
  in.withAudio = true;
  // One channel of one-byte samples makes the byte rate equal the sample rate and the block size
  // 1; a wider sample or a second channel has to change these fields together.
  in.audioFormat = {plat::kWaveFormatPcm, 1, lessons::kSoundRate, lessons::kSoundRate, 1, 8, 0};
  for (int video : lessons::kLessonVideos) {
    // The same input serves each clip, so the last clip's frames must go before new ones are
    // added; the sound is replaced whole.
    in.frames.clear();
    for (int f = 0; f < lessons::kFrames; ++f) in.frames.push_back(lessons::LessonFrame(video, f));
    in.audio = lessons::LessonSound(video);
    std::vector<u8> bytes = plat::video::WriteClip(in);
    auto clip = plat::video::AviClip::FromBytes(bytes);
    // Checked before writing, so a clip that reads back with another frame count or other sound
    // never reaches the disk.
    if (!clip || clip->FrameCount() != lessons::kFrames || clip->Audio() != in.audio) return false;
    if (!WriteHostFile(context.ProgramPath("train/" + lessons::ClipFileName(video)), bytes))
      return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("lesson clips", 50, datagen::EmitLessonClips);
