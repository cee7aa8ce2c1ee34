#pragma once
// Vibrations: the game's way to make the phone vibrate. One facade per process, made at first
// use; it plays through the Android vibrator service when Java interop is there and only logs
// otherwise.
//
//   Vibrations::instance().Vibrate30ms();
//   Vibrations::instance().Vibrate(Vibrations::MakePattern({Vibrations::Buzz(100),
//                                                           Vibrations::Buzz(200).Delay(50)}));
//
// Playing never raises: a back-end error (a pattern the vibrator would refuse included) becomes
// one engine error line. HasVibrator, HasAmplitudes and Stop pass back-end errors on.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/java/java_object.h"
#include "presentation/haptics/i_vibration_sys.h"
#include "presentation/haptics/pattern.h"
#include "presentation/haptics/vibe.h"

namespace Brask::VibrationSystem {

class Vibrations {
 public:
  // The facade, made at first use. Raises std::runtime_error ("Vibrations constructor must be
  // called after the Player is initialized", the back end's error nested in it) when the back
  // end cannot be made; the next call tries again.
  static Vibrations& instance();

  bool HasVibrator();
  bool HasAmplitudes();
  void Vibrate(const Vibe& v);
  void Vibrate(const Pattern& p);
  void Vibrate30ms();
  void Vibrate500ms();
  void Vibrate1ms();
  void Stop();

  static Vibe Buzz(std::int64_t durationMs);
  static Pattern MakePattern(std::vector<Vibe> vibes);

  // Plays vibrations through the Android vibrator service: haptic effects from API level 26,
  // the older plain calls below it. Every pattern and vibe is checked as the vibrator checks
  // it before anything is sent (std::invalid_argument otherwise).
  class AndroidVibrations final : public IVibrationSys {
   public:
    static constexpr std::string_view androidBuildClassName = "android.os.Build$VERSION";
    static constexpr std::string_view sdkVersionFieldName = "SDK_INT";
    static constexpr int minHapticSDKVersion = 26;
    static constexpr std::string_view hasVibratorMethodName = "hasVibrator";
    static constexpr std::string_view hasAmplitudeControlMethodName = "hasAmplitudeControl";
    static constexpr std::string_view vibrateOnceMethod = "createOneShot";
    static constexpr std::string_view waveformVibrationMethod = "createWaveform";
    static constexpr std::string_view vibrateMethod = "vibrate";
    static constexpr std::string_view cancelVibrationMethodName = "cancel";
    static constexpr int NotSet = -1;

    // Raises what the Java side raises (no player class, activity or vibrator service).
    AndroidVibrations();

    bool HasVibrator() override;
    bool HasAmplituideControl() override;
    void Play(const Pattern& p) override;
    void Play(const Vibe& p) override;
    void Cancel() override;
    // The engine's plain device vibration.
    void Fallback(const Vibe& p);

   private:
    void HapticOnce(const Vibe& v);
    void HapticPattern(const Pattern& p);
    void BasicOnce(const Vibe& v);
    void BasicPattern(const Pattern& p);

    std::shared_ptr<platform::java::JavaObject> tarnPlayer;
    std::shared_ptr<platform::java::JavaObject> currentActivity;
    std::shared_ptr<platform::java::JavaObject> vibrator;
    std::shared_ptr<platform::java::JavaObject> vibrationEffectClass;
    int defaultAmplitude = NotSet;
    // The actions chosen once by API level: member functions, so they hold no object of
    // their own and cannot outlive this one.
    void (AndroidVibrations::*VibrateOnce)(const Vibe&) = nullptr;
    void (AndroidVibrations::*VibratePattern)(const Pattern&) = nullptr;
    std::vector<platform::java::Arg> parameters2;
    std::vector<platform::java::Arg> parameters3;
    int SDK_ver = NotSet;
  };

  // Writes what it would do to the engine log.
  class DefaultVibrationsAsLog : public IVibrationSys {
   public:
    bool HasVibrator() override;
    bool HasAmplituideControl() override;
    void Play(const Pattern& p) override;
    void Play(const Vibe& p) override;
    void Cancel() override;
  };

  Vibrations();

 private:
  std::unique_ptr<IVibrationSys> mVibro;
  Vibe mVibe30ms{30};
  Vibe mVibe500ms{500};
  Vibe mVibe1ms{1};
};

}  // namespace Brask::VibrationSystem
