#pragma once
// IVibrationSys: what a vibration back end offers the facade.

#include "presentation/haptics/pattern.h"
#include "presentation/haptics/vibe.h"

namespace Brask::VibrationSystem {

class IVibrationSys {
 public:
  virtual ~IVibrationSys() = default;
  virtual bool HasVibrator() = 0;
  virtual bool HasAmplituideControl() = 0;
  virtual void Play(const Pattern& p) = 0;
  virtual void Play(const Vibe& p) = 0;
  virtual void Cancel() = 0;
};

}  // namespace Brask::VibrationSystem
