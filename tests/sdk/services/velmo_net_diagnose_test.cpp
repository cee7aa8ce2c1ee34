/*
 * Checks the network diagnosis facade against a scripted host: what each operation sends, and how
 * reports posted back by key reach the game's delegates. Two recorders write into one list owned
 * by the fixture, so a single comparison covers who was called, with what, and in which order.
 * Traceroute reports come in on keys 2000 to 2002 and download reports on 2003. Delegates pile up
 * with each setter call until a null clears them, so a test's record counts depend on the setter
 * calls before them.
 */
#include "sdk/services/velmo_net_diagnose.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;

// Serves as both kinds of delegate, so one object can be registered for either. The name prefix
// tells two recorders apart in the shared list.
class Recorder : public ITracerouteDelegate, public IDownloadDelegate {
 public:
  explicit Recorder(std::string name, std::vector<std::string>& calls)
      : name_(std::move(name)), calls_(calls) {}
  void OnTracerouteStarted() override { calls_.push_back(name_ + " started"); }
  void OnTrcerouteStepInfoUpdated(const std::string& info) override {
    calls_.push_back(name_ + " step " + info);
  }
  void OnTracerouteEnded(const std::string& info) override {
    calls_.push_back(name_ + " ended " + info);
  }
  void OnDowloadFinished(bool ok, std::uint64_t size, double time) override {
    calls_.push_back(name_ + " download " + (ok ? "ok " : "failed ") + std::to_string(size) + " " +
                     std::to_string(time));
  }

 private:
  std::string name_;
  std::vector<std::string>& calls_;
};

class VelmoNetDiagnoseTest : public ServicesTest {
 protected:
  // Declared before the recorders, which keep a reference to it, so it is destroyed after these
  // two pointers.
  std::vector<std::string> calls;
  std::shared_ptr<Recorder> a = std::make_shared<Recorder>("A", calls);
  std::shared_ptr<Recorder> b = std::make_shared<Recorder>("B", calls);
};

TEST_F(VelmoNetDiagnoseTest, Envelopes) {
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"Start", [] { VelmoNetDiagnose::Start("example.org"); }, "VelmoNetDiagnose", "trn_start",
           R"({"domain":"example.org"})"},
          {"Start empty", [] { VelmoNetDiagnose::Start(""); }, "VelmoNetDiagnose", "trn_start",
           "{}"},
          {"Start null", [] { VelmoNetDiagnose::Start(std::nullopt); }, "VelmoNetDiagnose",
           "trn_start", "{}"},
          {"Stop", [] { VelmoNetDiagnose::Stop(); }, "VelmoNetDiagnose", "trn_stop", std::nullopt},
          {"GetTracerouteInfos", [] { VelmoNetDiagnose::GetTracerouteInfos(); }, "VelmoNetDiagnose",
           "trn_getTracerouteInfos", std::nullopt},
          // The game's own address, unchanged.
          {"Download", [] { VelmoNetDiagnose::Download("http://h/f?a=1&b=../x"); },
           "VelmoNetDiagnose", "trn_download", R"({"url":"http://h/f?a=1&b=../x"})"},
          {"Download null", [] { VelmoNetDiagnose::Download(std::nullopt); }, "VelmoNetDiagnose",
           "trn_download", "{}"},
      });
  // Setting delegates makes no call.
  VelmoNetDiagnose::SetTracerouteDelegate(a);
  VelmoNetDiagnose::SetDownloadDelegate(nullptr);
  // Holds only because ExpectEnvelopes leaves no calls recorded after its last row.
  EXPECT_TRUE(host->Calls().empty());
}

TEST_F(VelmoNetDiagnoseTest, TracerouteReportsReachEveryDelegateUntilNull) {
  VelmoNetDiagnose::SetTracerouteDelegate(a);
  VelmoNetDiagnose::SetTracerouteDelegate(b);
  // Registered 2000, 2002, 2001 for each delegate.
  Post(2000, R"({"anything":[1]})");
  // A start report needs no arguments: with none at all, both delegates still hear it.
  host->PostKeyed(2000, std::nullopt, host::Delivery::kNow);
  Post(2001, R"({"info":"hop 1"})");
  Post(2002, R"({"info":5})");
  EXPECT_EQ(calls,
            (std::vector<std::string>{"A started", "B started", "A started", "B started",
                                      "A step hop 1", "B step hop 1", "A ended 5", "B ended 5"}));
  VelmoNetDiagnose::SetTracerouteDelegate(nullptr);
  calls.clear();
  Post(2000, R"({})");
  Post(2001, R"({"info":"x"})");
  Post(2002, R"({"info":"x"})");
  EXPECT_TRUE(calls.empty());
  // The counts are added up, so zero means that all three keys are empty.
  EXPECT_EQ(Records(2000) + Records(2001) + Records(2002), 0u);
}

TEST_F(VelmoNetDiagnoseTest, DownloadReports) {
  VelmoNetDiagnose::SetDownloadDelegate(a);
  Post(2003, R"({"isSuccess":true,"size":512,"time":2.5})");
  // Text converts to each of the three types. The size is 2^64 - 1, the largest value the 64-bit
  // parameter holds, so a detour through a signed or floating type would show.
  Post(2003, R"({"isSuccess":"false","size":"18446744073709551615","time":"0.25"})");
  Post(2003, R"({"isSuccess":true,"size":-1,"time":1})");  // negative: nothing is called
  // "yes" does not read as a boolean, so this report is dropped as a whole.
  Post(2003, R"({"isSuccess":"yes"})");
  EXPECT_EQ(calls, (std::vector<std::string>{"A download ok 512 2.500000",
                                             "A download failed 18446744073709551615 0.250000"}));
  // Reports that failed to read did not cost the delegate its record.
  EXPECT_EQ(Records(2003), 1u);
  VelmoNetDiagnose::SetDownloadDelegate(a);  // added again: twice per report
  Post(2003, R"({})");
  // Two earlier calls plus one for each of the two records. An empty map counts as a report, with
  // defaults for the missing fields.
  EXPECT_EQ(calls.size(), 4u);
  VelmoNetDiagnose::SetDownloadDelegate(nullptr);
  EXPECT_EQ(Records(2003), 0u);
}

TEST_F(VelmoNetDiagnoseTest, TracerouteInfosAreTheResultText) {
  host->ScriptKeyed("VelmoNetDiagnose", "trn_getTracerouteInfos", R"({"code":1,"result":"log"})");
  EXPECT_EQ(VelmoNetDiagnose::GetTracerouteInfos(), "log");
  host->ScriptKeyed("VelmoNetDiagnose", "trn_getTracerouteInfos", R"({"code":0})");
  EXPECT_EQ(VelmoNetDiagnose::GetTracerouteInfos(), "");
}

}  // namespace
