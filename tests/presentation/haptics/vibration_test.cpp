/*
 * Checks how vibes and patterns become timing and amplitude arrays, and how these reach a
 * simulated Android vibrator through the shared Vibrations instance. The first call of instance()
 * settles the back end from the device state, so a test first installs a vibrator service for some
 * SDK level, or turns Java interop off, and only then asks for the instance. Results are read back
 * from two records: the calls the service received and the lines written to the log. All of this
 * is process-wide state, which is why tests that touch it reset it before and after they run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/vibrator_service.h"
#include "platform/device/device_info.h"
#include "platform/device/handheld.h"
#include "platform/engine/log_capture.h"
#include "platform/engine/player.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"
#include "presentation/haptics/routine_runner.h"
#include "presentation/haptics/vibrations.h"

namespace {

using Brask::VibrationSystem::Pattern;
using Brask::VibrationSystem::RoutineRunner;
using Brask::VibrationSystem::Vibe;
using Brask::VibrationSystem::Vibrations;
using platform::engine::LogLevel;
using Timings = std::vector<std::int64_t>;
using Amplitudes = std::vector<std::int32_t>;

// The members are built before SetUp runs and destroyed after TearDown, so both resets happen
// while the player and its log capture are alive.
class VibrationTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  // Tests also call this halfway through when they need a new Vibrations instance, since the old
  // one keeps the back end it was built with.
  static void Clean() { platform::ProcessState::ResetAllForTests(); }

  // Level and text are joined so that one comparison covers severity, wording and order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& line : log.Lines()) {
      out.push_back(std::string(platform::engine::LogHub::LevelName(line.level)) + ": " +
                    line.text);
    }
    return out;
  }

  // Vibrator calls as "target.method".
  std::vector<std::string> CallNames() const {
    // Reads the service without a null check, so a test must install one before calling this.
    std::vector<std::string> out;
    for (const auto& call : vibrator->Calls()) out.push_back(call.target + "." + call.method);
    return out;
  }

  platform::engine::Player player;
  // Built from player.Log(), so it has to stay declared after player: members are initialised in
  // declaration order.
  platform::engine::LogCapture log{player.Log()};
  // Null until a test installs a service. A test that reinstalls must assign it again, or it would
  // go on reading the calls of the old service.
  std::shared_ptr<host::VibratorService> vibrator;
};

// Every vibe takes two timing slots, its delay and then its duration, and the amplitude array has
// a matching 0 for the pause. In the first row Vibe(100) gives 0, 100 and the second vibe gives
// 50, 200, with amplitudes 0, 255 and 0, 128.
TEST(PatternTest, BuildsAlternatingTimingAndAmplitudeArrays) {
  struct Row {
    std::vector<Vibe> vibes;
    Timings timings;
    std::optional<Amplitudes> amplitudes;
  } rows[] = {
      {{Vibe(100), Vibe(200).Amplitude(128).Delay(50)},
       {0, 100, 50, 200},
       Amplitudes{0, 255, 0, 128}},
      {{[] {
          // An amplitude of -1 stands for the device default. When every vibe has it there is
          // nothing to tell the vibrator about strength, and the pattern carries no amplitude
          // array at all.
          Vibe v(40);
          v.amplitude = -1;
          return v;
        }(),
        [] {
          Vibe v(60);
          v.amplitude = -1;
          return v;
        }()},
       {0, 40, 0, 60},
       std::nullopt},
      {{[] {
          // One explicit amplitude is enough to bring the array back, and the -1 of the other vibe
          // then passes through unchanged as 0, -1, 0, 128.
          Vibe v(40);
          v.amplitude = -1;
          return v;
        }(),
        Vibe(60).Amplitude(128)},
       {0, 40, 0, 60},
       Amplitudes{0, -1, 0, 128}},
      {{Vibe(10).Amplitude(0)}, {0, 10}, Amplitudes{0, 0}},
      {{}, {}, std::nullopt},
  };
  for (const Row& row : rows) {
    Pattern p = Vibrations::MakePattern(row.vibes);
    // Holds for the row without vibes too: its timings are present but empty, which is not the
    // same as missing.
    ASSERT_TRUE(p.GetTimings().has_value());
    EXPECT_EQ(*p.GetTimings(), row.timings);
    EXPECT_EQ(p.GetAmplitudes(), row.amplitudes);
    EXPECT_EQ(p.GetRepeatIndex(), -1);
  }
  // A default-built pattern has no timings at all, unlike one made from an empty list. Playing it
  // is refused with its own error line.
  Pattern empty;
  EXPECT_FALSE(empty.GetTimings().has_value());
  EXPECT_FALSE(empty.GetAmplitudes().has_value());
}

TEST(PatternTest, TextsMarkTheLoopAndShowAmplitudesOnlyForLongDelays) {
  // The first vibe prints as Default although its amplitude is 255, because it has no delay. The
  // second waits 50 before a buzz of 30 and shows its 200. The third also has a long delay, but
  // its amplitude is -1, so it reads Default again.
  Vibe quiet(30);
  quiet.amplitude = -1;
  Pattern p({Vibe(30), Vibe(30).Amplitude(200).Delay(50), quiet.Delay(40)});
  // The text puts the mark on a vibe, here the second one, while playing hands the same index to
  // the vibrator as a position in the timings, which hold two entries per vibe.
  EXPECT_EQ(p.LoopAt(1).ToString(),
            "Pattern of 3 Elements: \n0. Default\n1. 200 <Looped here\n2. Default\n");
  EXPECT_EQ(Pattern().ToString(), "Pattern of 0 Elements: \n");
  EXPECT_EQ(Vibe(30).ToString(), "Default");
  EXPECT_EQ(Vibe(30).Delay(30).ToString(), "Default");
  EXPECT_EQ(Vibrations::Buzz(500).durationMs, 500);
  EXPECT_EQ(Vibrations::Buzz(500).amplitude, 255);
}

TEST_F(VibrationTest, HapticBackEndSendsEffectsWithExactTimingsAndAmplitudes) {
  vibrator = host::VibratorService::Install(26);
  // Must come before instance(), which reads the flag and logs it. The flag filters nothing: the
  // waveform below still carries its amplitudes of 255 and 128.
  vibrator->SetHasAmplitudeControl(false);
  Vibrations& v = Vibrations::instance();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "info: Vibrations: has haptic sdk version",
                         "info: Vibrations: has amplitude control - False",
                         "warning: SDK Version : 26 !",
                     }));
  // Drops whatever construction recorded, so that calls[0] is the first buzz.
  vibrator->ClearCalls();

  Vibe defaultAmplitude(30);
  defaultAmplitude.amplitude = -1;
  v.Vibrate(defaultAmplitude.Delay(999));  // the delay plays no part in a single buzz
  // Has explicit amplitudes, so it takes the form of createWaveform with three arguments: timings,
  // amplitudes and repeat index.
  v.Vibrate(Vibrations::MakePattern({Vibe(100), Vibe(200).Amplitude(128).Delay(50)}).LoopAt(1));
  Vibe silent(70);
  // With -1 on both uses of this vibe the pattern has no amplitudes, which selects the form with
  // two arguments.
  silent.amplitude = -1;
  v.Vibrate(Vibrations::MakePattern({silent, silent}));
  v.Vibrate500ms();

  // The calls come in pairs, an effect created at an even index and played at the odd index after
  // it. Equal effect ids show that the effect played is the one just made.
  auto calls = vibrator->Calls();
  ASSERT_EQ(CallNames(),
            (std::vector<std::string>{"VibrationEffect.createOneShot", "vibrator.vibrate",
                                      "VibrationEffect.createWaveform", "vibrator.vibrate",
                                      "VibrationEffect.createWaveform", "vibrator.vibrate",
                                      "VibrationEffect.createOneShot", "vibrator.vibrate"}));
  EXPECT_EQ(std::get<std::int64_t>(calls[0].args.at(0)), 30);
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args.at(1)), host::kDefaultAmplitude);
  EXPECT_EQ(calls[1].effect->id, calls[0].effect->id);

  ASSERT_EQ(calls[2].args.size(), 3u);
  EXPECT_EQ(std::get<Timings>(calls[2].args[0]), (Timings{0, 100, 50, 200}));
  EXPECT_EQ(std::get<Amplitudes>(calls[2].args[1]), (Amplitudes{0, 255, 0, 128}));
  EXPECT_EQ(std::get<std::int32_t>(calls[2].args[2]), 1);
  EXPECT_EQ(calls[3].effect->id, calls[2].effect->id);

  ASSERT_EQ(calls[4].args.size(), 2u);
  EXPECT_EQ(std::get<Timings>(calls[4].args[0]), (Timings{0, 70, 0, 70}));
  // With two arguments the second is the repeat index, and -1 means the pattern plays once.
  EXPECT_EQ(std::get<std::int32_t>(calls[4].args[1]), -1);

  EXPECT_EQ(std::get<std::int64_t>(calls[6].args.at(0)), 500);
  EXPECT_EQ(std::get<std::int32_t>(calls[6].args.at(1)), 255);
  EXPECT_EQ(calls[7].effect->id, 4);
  // The effects are Java objects held from native code, so one kept after its call would add up
  // with every buzz.
  EXPECT_EQ(vibrator->LiveEffects(), 0) << "every effect is released after its call";
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(VibrationTest, OlderDevicesUsePlainCallsWithoutAmplitudes) {
  // Effects exist on Android from SDK 26 on, so 25 is the highest level that still gets the plain
  // calls.
  vibrator = host::VibratorService::Install(25);
  Vibrations& v = Vibrations::instance();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"info: Vibrations: basics only",
                                               "warning: SDK Version : 25 !"}));
  // Answered without asking the service: the call list below has no entry for it.
  EXPECT_FALSE(v.HasAmplitudes());
  EXPECT_TRUE(v.HasVibrator());
  v.Vibrate30ms();
  // Index 2 points at the 50 in the timings 0, 100, 50, 200, so the loop starts again from the
  // pause before the second buzz.
  v.Vibrate(Vibrations::MakePattern({Vibe(100), Vibe(200).Amplitude(128).Delay(50)}).LoopAt(2));
  v.Stop();

  // The list was not cleared here, so calls[0] is the HasVibrator question and the buzzes start at
  // index 1.
  const auto calls = vibrator->Calls();
  ASSERT_EQ(CallNames(), (std::vector<std::string>{"vibrator.hasVibrator", "vibrator.vibrate",
                                                   "vibrator.vibrate", "vibrator.cancel"}));
  ASSERT_EQ(calls[1].args.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(calls[1].args[0]), 30);
  // Only timings and repeat index are sent. The 128 of the second vibe is dropped, as the plain
  // call has no place for it.
  ASSERT_EQ(calls[2].args.size(), 2u);
  EXPECT_EQ(std::get<Timings>(calls[2].args[0]), (Timings{0, 100, 50, 200}));
  EXPECT_EQ(std::get<std::int32_t>(calls[2].args[1]), 2);
}

// The fallback is the engine's own plain vibration, not the vibrator service.
TEST_F(VibrationTest, FallbackPlaysTheDevicesPlainVibration) {
  vibrator = host::VibratorService::Install(30);
  // Built directly instead of through instance(), and before the call count is taken, so calls
  // made by its construction do not count against the fallback.
  Vibrations::AndroidVibrations android;
  const std::int64_t before = platform::device::Handheld::Vibrations();
  const std::size_t calls = vibrator->Calls().size();
  android.Fallback(Vibe(100));
  EXPECT_EQ(platform::device::Handheld::Vibrations(), before + 1);
  EXPECT_EQ(vibrator->Calls().size(), calls);
}

// Patterns and buzzes the phone's vibrator would refuse: one error line, nothing played.
TEST_F(VibrationTest, BadPatternsWriteOneErrorLineAndPlayNothing) {
  // Writes the field itself, so that values outside the range, such as 300, get as far as the
  // check made when playing.
  auto withAmplitude = [](std::int64_t ms, std::int32_t amplitude) {
    Vibe v(ms);
    v.amplitude = amplitude;
    return v;
  };
  // Each row sets either a pattern or a single vibe. The index in an error counts timing slots,
  // not vibes: Vibe(10), Vibe(-5) becomes 0, 10, 0, -5, so the bad value is reported as
  // timings[3]. A pattern may hold amplitude 0, which its pauses use anyway, while a single buzz
  // takes 1 to 255 or the default.
  struct Row {
    int sdk;
    std::optional<Pattern> pattern;
    std::optional<Vibe> vibe;
    // The leading space belongs to the logged text, and the comparison is exact.
    std::string error;
  } rows[] = {
      {26, Pattern({Vibe(10), Vibe(-5)}), std::nullopt,
       " vibrate error timings must not be negative (timings[3]=-5)"},
      {25, Pattern({Vibe(10).Delay(-1)}), std::nullopt,
       " vibrate error timings must not be negative (timings[0]=-1)"},
      {26, Pattern({Vibe(10), Vibe(20)}).LoopAt(4), std::nullopt,
       " vibrate error repeat index must be -1 or inside the pattern (index=4, timings=4)"},
      {25, Pattern({Vibe(10)}).LoopAt(-2), std::nullopt,
       " vibrate error repeat index must be -1 or inside the pattern (index=-2, timings=2)"},
      {26, Pattern({withAmplitude(10, 300)}), std::nullopt,
       " vibrate error amplitudes must be the default amplitude or between 0 and 255 "
       "(amplitudes[1]=300)"},
      {26, Pattern({withAmplitude(10, -7), Vibe(5)}), std::nullopt,
       " vibrate error amplitudes must be the default amplitude or between 0 and 255 "
       "(amplitudes[1]=-7)"},
      {26, Pattern(), std::nullopt, " vibrate error pattern has no timings"},
      {26, std::nullopt, Vibe(10).Amplitude(0),
       " vibrate error amplitude must be the default amplitude or between 1 and 255 "
       "(amplitude=0)"},
      {26, std::nullopt, withAmplitude(10, 256),
       " vibrate error amplitude must be the default amplitude or between 1 and 255 "
       "(amplitude=256)"},
      {25, std::nullopt, Vibe(-30), " vibrate error duration must be positive (durationMs=-30)"},
      {26, std::nullopt, Vibe(0), " vibrate error duration must be positive (durationMs=0)"},
      {25, std::nullopt, Vibrations::Buzz(0),
       " vibrate error duration must be positive (durationMs=0)"},
  };
  for (const Row& row : rows) {
    // The reset has to come before Install and instance(), otherwise the row would run on the back
    // end of the row before it.
    Clean();
    log.Clear();
    vibrator = host::VibratorService::Install(row.sdk);
    Vibrations& v = Vibrations::instance();
    // Leaves only calls made by the refused play, so an empty list proves that nothing reached the
    // vibrator.
    vibrator->ClearCalls();
    if (row.pattern) v.Vibrate(*row.pattern);
    if (row.vibe) v.Vibrate(*row.vibe);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{row.error});
    EXPECT_TRUE(vibrator->Calls().empty()) << row.error;
  }
}

TEST_F(VibrationTest, PlayErrorsAreLoggedWhileOtherErrorsReachTheCaller) {
  vibrator = host::VibratorService::Install(26);
  Vibrations& v = Vibrations::instance();
  // Failures are armed only after instance() has succeeded, so they hit the calls under test and
  // not the construction.
  vibrator->FailOn("vibrate");
  vibrator->FailOn("hasVibrator");
  vibrator->FailOn("cancel");
  EXPECT_NO_THROW(v.Vibrate1ms());
  EXPECT_EQ(log.Errors(),
            std::vector<std::string>{" vibrate error java.lang.RuntimeException: vibrate failed"});
  // Only playing swallows a Java exception and turns it into a log line. Callers of HasVibrator
  // and Stop have to be ready for one.
  EXPECT_THROW(v.HasVibrator(), platform::java::JavaException);
  EXPECT_THROW(v.Stop(), platform::java::JavaException);
}

TEST_F(VibrationTest, ConstructionBeforeTheJavaSideIsReadyIsWrappedAndRetried) {
  try {
    // No service is installed yet, so the Java player class cannot be found and construction
    // fails.
    Vibrations::instance();
    FAIL() << "no player class yet";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Vibrations constructor must be called after the Player is initialized");
    try {
      // Does nothing when no exception is nested, in which case the FAIL below reports the lost
      // cause.
      std::rethrow_if_nested(e);
      FAIL() << "the cause is nested";
    } catch (const platform::java::JavaException& cause) {
      EXPECT_STREQ(cause.what(), "ClassNotFoundException: com.tarn3d.player.TarnPlayer");
    }
  }
  // The failed attempt leaves no half-built instance behind: once the Java side exists, the same
  // call succeeds, and later calls return that one object.
  vibrator = host::VibratorService::Install(26);
  EXPECT_TRUE(Vibrations::instance().HasVibrator());
  EXPECT_EQ(&Vibrations::instance(), &Vibrations::instance());
}

TEST_F(VibrationTest, LogOnlyBackEndWhenThereIsNoJavaInterop) {
  platform::device::DeviceInfo::Instance().SetJavaInteropAvailable(false);
  Vibrations& v = Vibrations::instance();
  v.Vibrate30ms();
  // A single buzz writes nothing on this back end. The queries, Stop and patterns each leave a
  // line.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_FALSE(v.HasVibrator());
  EXPECT_FALSE(v.HasAmplitudes());
  v.Stop();
  // The second vibe waits 30 before a buzz of 20, long enough for its amplitude 9 to appear in the
  // text.
  v.Vibrate(Vibrations::MakePattern({Vibe(10), Vibe(20).Amplitude(9).Delay(30)}).LoopAt(0));
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                "info: Check HasVibrator", "info: Checked amplitude", "info: Stopped vibrations",
                "info: Played Pattern of 2 Elements: \n0. Default <Looped here\n1. 9\n"}));
}

// Counts one per resume and never ends by itself. The counter is held by reference, so the routine
// may only be resumed while the caller's int is alive. Calling the function runs none of the body:
// a routine that is dropped leaves the counter at 0.
platform::engine::Routine CountFrames(int& count) {
  for (;;) {
    ++count;
    co_await platform::engine::NextFrame{};
  }
}

TEST_F(VibrationTest, RoutineRunnerIsAHiddenObjectKeptAcrossScenes) {
  int count = 0;
  RoutineRunner::Run(CountFrames(count));
  EXPECT_EQ(count, 0) << "no instance yet: the routine is dropped";

  RoutineRunner& runner = RoutineRunner::instance();
  EXPECT_EQ(&RoutineRunner::instance(), &runner);
  // A disabled component still drives its routines, as the count below shows.
  EXPECT_FALSE(runner.enabled());
  EXPECT_EQ(runner.gameObject().Name(), "RoutineRunner");
  RoutineRunner::Run(CountFrames(count));
  player.LoadScene();
  player.Tick(0.1);
  player.Tick(0.1);
  // One step before the ticks and one for each of the two ticks make 3, so loading a scene neither
  // stopped nor restarted the routine.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(player.Find("RoutineRunner"), &runner.gameObject());

  // Destruction is complete after the next tick. The runner reference is not used past that point,
  // and instance() then builds a new object instead of returning the dead one.
  player.Destroy(runner.gameObject());
  player.Tick(0.1);
  EXPECT_EQ(player.Find("RoutineRunner"), nullptr);
  RoutineRunner::instance();
  EXPECT_NE(player.Find("RoutineRunner"), nullptr);
}

}  // namespace

// Haptics are called from game code that may run with no player alive (a tool, a line after
// the player is gone): every call still does its work, and its log lines go nowhere.
TEST(VibrationWithoutPlayerTest, EveryBackEndWorksWithNoPlayerAlive) {
  struct Row {
    const char* name;
    std::optional<std::int32_t> sdkInt;  // no value: no Java interop, the log-only back end
  } rows[] = {{"log only", std::nullopt}, {"basic", 25}, {"haptic", 26}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs its own back end, so the old instance has to go before the next device state
    // is set up.
    platform::ProcessState::ResetAllForTests();
    // Guards the premise. The VibrationTest fixture owns a live player, which is why this is a
    // plain TEST.
    ASSERT_EQ(platform::engine::Player::CurrentOrNull(), nullptr);
    std::shared_ptr<host::VibratorService> vibrator;
    if (row.sdkInt) {
      vibrator = host::VibratorService::Install(*row.sdkInt);
    } else {
      platform::device::DeviceInfo::Instance().SetJavaInteropAvailable(false);
    }
    // A pointer, because a reference could not be bound inside the macro and used after it.
    Vibrations* v = nullptr;
    ASSERT_NO_THROW(v = &Vibrations::instance());
    EXPECT_NO_THROW(v->HasVibrator());
    EXPECT_NO_THROW(v->Vibrate30ms());
    EXPECT_NO_THROW(v->Vibrate(Vibrations::MakePattern({Vibe(10), Vibe(20).Delay(5)})));
    EXPECT_NO_THROW(v->Vibrate(Vibrations::MakePattern({Vibe(10), Vibe(20).Delay(-5)})))
        << "a refused pattern writes an error line";
    EXPECT_NO_THROW(v->Vibrate(Vibe(0))) << "so does a refused buzz";
    EXPECT_NO_THROW(v->Stop());
    if (vibrator) {
      // Stop was the last call, so cancel must be the last entry. The log-only row has no service
      // to look at.
      EXPECT_EQ(vibrator->Calls().back().method, "cancel") << "the vibrator was still driven";
    }
  }
  // There is no TearDown here to clean up for the next test.
  platform::ProcessState::ResetAllForTests();
}
