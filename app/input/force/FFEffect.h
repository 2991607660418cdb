// The effects of the DirectInput force device: each wraps one DirectInput effect with its
// parameter record, in the units the rest of the program uses (percent for magnitudes,
// gains and offsets, whole degrees for directions); the device takes 10000 for 100 percent
// and hundredths of a degree. An effect whose creation failed has no interface: its
// setters and Start do nothing, its getters give 0.
#pragma once

#include <cstdint>

#include "platform/input/DirectInput.h"

class FFSidewinder;

class FFEffect {
 public:
  static constexpr uint32_t kAxisCapacity = 3;
  explicit FFEffect(FFSidewinder* owner);
  virtual ~FFEffect();
  FFEffect(const FFEffect&) = delete;
  FFEffect& operator=(const FFEffect&) = delete;

  virtual void SetGain(int32_t percent);
  virtual uint32_t GetGain();
  virtual void SetDirection(int32_t degrees);
  virtual int32_t GetDirection();
  virtual void SetDuration(uint32_t value);
  virtual uint32_t GetDuration();
  virtual uint32_t GetTypeParamsSize() { return 0; }
  virtual void* GetTypeParams() { return nullptr; }

  bool Start();
  void Stop();
  bool IsPlaying();
  plat::DiResult GetParameters(uint32_t flags);
  plat::DiResult SetParameters(uint32_t flags);

  plat::DirectInputEffect* GetInterface() const { return effect_; }
  // The device released the interface.
  void DropInterface() { effect_ = nullptr; }
  FFSidewinder* GetOwner() const { return owner_; }
  const plat::DiEffect& GetRecord() const { return params_; }

 protected:
  // Where the creating functions put the interface.
  plat::DirectInputEffect** InterfaceSlot() { return &effect_; }
  plat::DirectInputDevice2* OwnerDevice() const;

  plat::DirectInputEffect* effect_ = nullptr;
  plat::DiEffect params_;
  plat::DiEnvelope envelope_;
  FFSidewinder* owner_;
  uint32_t axes_[kAxisCapacity] = {};
  int32_t directions_[kAxisCapacity] = {};
};

class FFPeriodicEffect : public FFEffect {
 public:
  FFPeriodicEffect(FFSidewinder* owner, int32_t type, uint32_t duration, int32_t frequency,
                   int32_t magnitude, int32_t direction, int32_t offset, uint32_t attackTime,
                   int32_t attackLevel, uint32_t fadeTime, int32_t fadeLevel, int32_t trigger);
  void SetGain(int32_t percent) override;
  uint32_t GetTypeParamsSize() override { return sizeof block_; }
  void* GetTypeParams() override { return &block_; }
  void SetOffset(int32_t percent);
  void SetPhase(int32_t degrees);
  void SetFrequency(int32_t hertz);
  const plat::DiPeriodic& GetBlock() const { return block_; }

 private:
  plat::DiPeriodic block_;
};

class FFConstantForceEffect : public FFEffect {
 public:
  FFConstantForceEffect(FFSidewinder* owner, uint32_t duration, int32_t direction,
                        int32_t magnitude, uint32_t attackTime, int32_t attackLevel,
                        uint32_t fadeTime, int32_t fadeLevel, int32_t trigger);
  uint32_t GetTypeParamsSize() override { return sizeof block_; }
  void* GetTypeParams() override { return &block_; }
  void SetMagnitude(int32_t percent);

 private:
  plat::DiConstantForce block_;
};

class FFSpringEffect : public FFEffect {
 public:
  FFSpringEffect(FFSidewinder* owner, uint32_t duration, int32_t xStrength, int32_t xOffset,
                 int32_t yStrength, int32_t yOffset, int32_t trigger);
  uint32_t GetTypeParamsSize() override { return sizeof conditions_; }
  void* GetTypeParams() override { return conditions_; }
  void SetStrengthX(int32_t percent);
  void SetStrengthY(int32_t percent);
  void SetOffsetX(int32_t percent);
  void SetOffsetY(int32_t percent);
  int32_t GetOffsetX() const { return conditions_[0].lOffset; }
  int32_t GetOffsetY() const { return conditions_[1].lOffset; }
  int32_t GetStrengthX() const { return conditions_[0].lPositiveCoefficient; }
  int32_t GetStrengthY() const { return conditions_[1].lPositiveCoefficient; }

 private:
  void SetStrength(int axis, int32_t percent);
  void SetOffset(int axis, int32_t percent);
  plat::DiCondition conditions_[2];
};

class FFROMEffect : public FFEffect {
 public:
  FFROMEffect(FFSidewinder* owner, const plat::Guid& identifier, int32_t gain, int32_t direction,
              uint32_t duration, int32_t trigger);
};
