// The pictures and sound of the ground-lesson clips, drawn by code: a title card with the
// lesson's number, then the 172R seen from behind, turning, climbing and banking over the
// fields with its attitude and heading instruments following, and an engine hum with a
// chime at the start. No words, so one set of clips serves every language.
#pragma once

#include <string>
#include <vector>

#include "foundation/Types.h"

namespace datagen::lessons {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFramesPerSecond = 10;
constexpr int kSeconds = 6;
constexpr int kFrames = kFramesPerSecond * kSeconds;
constexpr int kSoundRate = 22050;
constexpr int kLessonCount = 31;

// The clip numbers of the lessons in list order.
extern const int kLessonVideos[kLessonCount];

// "f07.avi" for clip 7.
std::string ClipFileName(int video);
// One frame as world-palette indices, top row first.
std::vector<u8> LessonFrame(int video, int frame);
// The whole clip's sound, 8-bit mono at kSoundRate.
std::vector<u8> LessonSound(int video);

}  // namespace datagen::lessons
