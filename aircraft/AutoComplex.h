// The scenery detail presets by processor speed: four fixed sets of the 14 scenery graphics
// settings, the fastest first, of which the world applies the first a measured clock reaches.
#pragma once

#include <cstdint>

class AutoComplex {
 public:
  virtual ~AutoComplex() = default;
  virtual void Apply() {}
  virtual int GetMHz() const { return 0; }

  // The first preset, fastest first, whose speed is at most mhz applies itself; a machine
  // slower than every preset keeps its settings. The preset applied, or null.
  static const AutoComplex* Choose(int mhz);

 protected:
  static constexpr int kSettingCount = 14;
  static void ApplyValues(const int32_t (&values)[kSettingCount]);
};

class AutoComplex90 : public AutoComplex {
 public:
  void Apply() override;
  int GetMHz() const override { return 90; }
};

class AutoComplex133 : public AutoComplex {
 public:
  void Apply() override;
  int GetMHz() const override { return 133; }
};

class AutoComplex166 : public AutoComplex {
 public:
  void Apply() override;
  int GetMHz() const override { return 166; }
};

class AutoComplex200 : public AutoComplex {
 public:
  void Apply() override;
  int GetMHz() const override { return 200; }
};
