/*
 * Holds the rules by which the radio instruments' state changes: tuning steps, code digits, needle
 * limits and the wrap of headings. A standby fraction is kept twice, as whole hundredths for
 * display and as a fine tune that keeps the half steps, and the methods here move both together.
 * Needle and flag setters mostly mark the state dirty only on a change, button and lamp setters on
 * each accepted call, while the tuning steps leave the mark alone.
 */
#include "navigation/RadioGauges.h"

#include <algorithm>
#include <cmath>

RadioPanel gRadioPanel;

namespace {

// Jumps to the opposite end instead of counting the overshoot, which is right for steps of one: 36
// gives 8 and 7 gives 35.
int16_t Wrap(int value, int low, int high) {
  if (value < low) return static_cast<int16_t>(high);
  if (value > high) return static_cast<int16_t>(low);
  return static_cast<int16_t>(value);
}

// One step of an octal digit pair: a units digit above 7 skips on by 2 more in the same
// direction, so 10 down gives 07 and 07 up gives 10; 00 and 77 wrap to each other.
int16_t OctalPairStep(int value, int step) {
  value += step;
  // The digit skip must come before the range tests: 77 up becomes 78, then 80, and so wraps to 0.
  // From 0 down, -1 passes the skip and wraps to 77.
  if (value % 10 > 7) value += 2 * step;
  if (value < 0) return 77;
  if (value > 77) return 0;
  return static_cast<int16_t>(value);
}

}  // namespace

void RadioGauge::SetStandbyFraction(int16_t v) {
  standbyFraction_ = v;
  fineTune_ = v;
}

void RadioGauge::SetActiveFrequency(int32_t value) {
  int32_t whole = value / 100;
  if (whole >= 100) whole -= 100;
  activeWhole_ = static_cast<int16_t>(whole);
  activeFraction_ = static_cast<int16_t>(value % 100);
}

void RadioGauge::SetStandbyFrequency(int32_t value) {
  standbyWhole_ = static_cast<int16_t>(value / 100);
  // Goes through the setter so that the next fraction step starts from the new value.
  SetStandbyFraction(static_cast<int16_t>(value % 100));
}

void RadioGauge::SetActiveFromBcd(uint16_t bcd) {
  // Each half byte is one decimal digit: 0x1130 splits into 0x11 and 0x30 and gives 11 and 30.
  auto digits = [](unsigned byte) { return static_cast<int16_t>((byte >> 4) * 10 + (byte & 15)); };
  activeWhole_ = digits(bcd >> 8);
  activeFraction_ = digits(bcd & 0xFF);
}

void RadioGauge::SwapWholeParts() { std::swap(activeWhole_, standbyWhole_); }

void RadioGauge::SwapFractions() {
  const int16_t oldActive = activeFraction_;
  activeFraction_ = standbyFraction_;
  standbyFraction_ = oldActive;
  // A fraction of 22 stands for 22.5 cut short. With the half restored the next step up gives 25;
  // without it, 24.5 would show as 24.
  const int units = oldActive % 10;
  fineTune_ = oldActive + ((units == 2 || units == 7) ? 0.5 : 0.0);
}

void RadioGauge::StandbyWholeDown() { standbyWhole_ = Wrap(standbyWhole_ - 1, 8, 35); }
void RadioGauge::StandbyWholeUp() { standbyWhole_ = Wrap(standbyWhole_ + 1, 8, 35); }

void RadioGauge::StandbyFractionDown() {
  // Steps run on the fine tune and the shown value is cut from it: 0 down gives 97.5, shown as 97,
  // and 97.5 up gives 0. The whole part takes no carry.
  fineTune_ -= 2.5;
  if (fineTune_ < 0.0) fineTune_ = 97.5;
  standbyFraction_ = static_cast<int16_t>(fineTune_);
}

void RadioGauge::StandbyFractionUp() {
  fineTune_ += 2.5;
  if (fineTune_ >= 100.0) fineTune_ = 0.0;
  standbyFraction_ = static_cast<int16_t>(fineTune_);
}

// Each digit pair wraps by itself, with no carry into the other: code 0077 with the low pair up
// becomes 0000.
void RadioGauge::CodeHighDown() { activeWhole_ = OctalPairStep(activeWhole_, -1); }
void RadioGauge::CodeHighUp() { activeWhole_ = OctalPairStep(activeWhole_, 1); }
void RadioGauge::CodeLowDown() { activeFraction_ = OctalPairStep(activeFraction_, -1); }
void RadioGauge::CodeLowUp() { activeFraction_ = OctalPairStep(activeFraction_, 1); }

void RadioGauge::Select() {
  selected_ = 1;
  dirty_ = 1;
}

void RadioGauge::SetButton(int n, int32_t v) {
  // A number outside 1 to 7 is dropped without a mark.
  if (!InRange(n)) return;
  buttons_[n - 1] = v;
  dirty_ = 1;
}

void RadioGauge::CardHeadingUp() { cardHeading_ = cardHeading_ >= 360 ? 1 : cardHeading_ + 1; }
void RadioGauge::CardHeadingDown() { cardHeading_ = cardHeading_ <= 1 ? 360 : cardHeading_ - 1; }

void RadioGauge::SetCdiDeflection(int v) {
  SetChanged(&cdiDeflection_, static_cast<int16_t>(std::clamp(v, -20, 20)));
}
void RadioGauge::SetToFromFlag(int v) { SetChanged(&toFrom_, v >= 3 ? 0 : v); }
void RadioGauge::SetSignalValid(int v) { SetChanged(&signalValid_, v); }
void RadioGauge::SetGlideslopeDeflection(int v) {
  SetChanged(&glideslopeDeflection_, static_cast<int16_t>(std::clamp(v, -25, 25)));
}
void RadioGauge::SetGlideslopeValid(int v) {
  SetChanged(&glideslopeValid_, v);
  if (!v) glideslopeDeflection_ = 0;
}

void RadioGauge::SetMarkerLamp(int n, int32_t v) {
  if (n < 1 || n > 3) return;
  markerLamps_[n - 1] = v;
  dirty_ = 1;
}

// The course stays within 1 to 360, so north is 360, whereas stepping the bug yields 0 to 359.
void HeadingCard::CourseDown() { course_ = course_ - 1 <= 0 ? 360 : course_ - 1; }
void HeadingCard::CourseUp() { course_ = course_ + 1 >= 361 ? 1 : course_ + 1; }

// The bug goes round the circle: 355 + 10 is 5 and 5 - 10 is 355.
void HeadingCard::HeadingBugDown(int step) {
  // The remainder of a negative number is negative in C++, hence the added 360 and the second
  // remainder.
  headingBug_ = static_cast<int16_t>(((headingBug_ - step) % 360 + 360) % 360);
}
void HeadingCard::HeadingBugUp(int step) {
  headingBug_ = static_cast<int16_t>(((headingBug_ + step) % 360 + 360) % 360);
}

uint16_t HeadingCard::GetHeadingBugAngle() const {
  // Cuts the fraction: 90 degrees is 16383.6 and gives 16383. Even 360 gives 65534, which still
  // fits 16 bits.
  return static_cast<uint16_t>(static_cast<int32_t>(headingBug_ * 182.04));
}

void HeadingCard::SetCdiDeflection(int v) {
  SetChanged(&cdiDeflection_, static_cast<int16_t>(std::clamp(v, -20, 20)));
}
void HeadingCard::SetToFromFlag(int v) { SetChanged(&toFrom_, v >= 3 ? 0 : v); }
void HeadingCard::SetSignalValid(int v) { SetChanged(&signalValid_, v); }
// Marks dirty on each call, unlike the same setter of RadioGauge, which does so only on a change.
void HeadingCard::SetGlideslopeDeflection(int v) {
  glideslopeDeflection_ = static_cast<int16_t>(std::clamp(v, -25, 25));
  dirty_ = 1;
}
void HeadingCard::SetGlideslopeValid(int v) {
  glideslopeValid_ = v;
  if (!v) glideslopeDeflection_ = 0;
  dirty_ = 1;
}
// The three DME setters here mark a change for redraw; those of RadioGauge only store.
void HeadingCard::SetDmeDistance(uint16_t v) { SetChanged(&dmeDistance_, v); }
void HeadingCard::SetDmeSpeed(uint16_t v) { SetChanged(&dmeSpeed_, v); }
void HeadingCard::SetDmeTime(uint16_t v) { SetChanged(&dmeTime_, v); }
