#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/log_capture.h"
#include "platform/engine/player.h"

namespace platform::engine::testing_support {

// A fresh player per test with everything it logs captured.
class EngineTest : public ::testing::Test {
 protected:
  std::vector<std::string> trace;  // first: the player's shutdown still writes OnDestroy to it
  Player player;
  LogCapture log{player.Log()};
};

// Writes "<tag>:<callback>" to a trace for every lifecycle callback; optionally throws in one.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>& trace, std::string tag, std::string throwIn = "")
      : trace_(trace), tag_(std::move(tag)), throwIn_(std::move(throwIn)) {}

  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }
  void Update(double dt) override {
    lastDt = dt;
    Note("Update");
  }
  void OnGUI() override { Note("OnGUI"); }
  void OnDestroy() override { Note("OnDestroy"); }

  double lastDt = -1;

 private:
  void Note(const std::string& what) {
    trace_.push_back(tag_ + ":" + what);
    if (what == throwIn_) throw std::runtime_error("boom in " + tag_ + " " + what);
  }

  std::vector<std::string>& trace_;
  std::string tag_;
  std::string throwIn_;
};

}  // namespace platform::engine::testing_support
