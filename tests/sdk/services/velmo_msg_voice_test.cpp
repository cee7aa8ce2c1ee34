/*
 * Tests the voice message calls: envelopes, guards on recording ids, the event stream under key
 * 900, and permission answers under 901 and 902. An event carries its type in "action" and its
 * fields in "data"; the type selects one listener method, and the Recorder turns the call into a
 * line of text to compare. Unknown types and fields that do not read end up in the error log
 * instead of at the listener. Registering the event listener sends nothing to the host, while a
 * permission request both sends a call and records its listener.
 */
#include "sdk/services/velmo_msg_voice.h"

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

std::string Flag(bool b) { return b ? "true" : "false"; }

// Takes the events and the permission results in one list, so their order can be compared as a
// whole. The name in front of each line tells two recorders apart.
class Recorder : public IMsgVoiceCallback, public VelmoMsgVoicePermissionResultListener {
 public:
  explicit Recorder(std::string name = "") : name_(std::move(name)) {}
  std::vector<std::string> calls;

  void OnMsgVoiceCaptureProgress(float decibel, std::int32_t t) override {
    // std::to_string writes a float with six decimals, which is why the tests expect "42.500000".
    Note("capture " + std::to_string(decibel) + " " + std::to_string(t));
  }
  void OnMsgVoicePlayOrStopProgress(float decibel, std::int32_t t) override {
    Note("play " + std::to_string(decibel) + " " + std::to_string(t));
  }
  void OnMsgVoiceDownloadCompleted(bool ok, const std::string& local,
                                   const std::string& remote) override {
    Note("download " + Flag(ok) + " " + local + " " + remote);
  }
  void OnMsgVoiceUploadCompleted(bool ok, const std::string& local,
                                 const std::string& remote) override {
    Note("upload " + Flag(ok) + " " + local + " " + remote);
  }
  void OnMsgVoiceCaptureFailed(std::int32_t code) override {
    Note("failed " + std::to_string(code));
  }
  void OnMsgVoiceCaptureAutoStop(const std::string& id, std::int32_t duration) override {
    Note("autostop " + id + " " + std::to_string(duration));
  }
  void OnMsgVoiceCleanCacheCompleted(bool ok) override { Note("clean " + Flag(ok)); }
  void OnMsgVoiceCleanAllCacheCompleted(bool ok) override { Note("cleanall " + Flag(ok)); }
  void OnMsgVoiceGetAllCacheCompleted(std::int64_t size) override {
    Note("cache " + std::to_string(size));
  }
  void OnGranted() override { Note("granted"); }
  void OnDenied(std::vector<Text> list) override {
    std::string names;
    // A null entry is written as [null], so it stays distinct from an empty text, which would give
    // [].
    for (const Text& n : list) names += "[" + n.value_or("null") + "]";
    Note("denied " + names);
  }

 private:
  void Note(std::string what) { calls.push_back(name_ + what); }
  std::string name_;
};

class VelmoMsgVoiceTest : public ServicesTest {
 protected:
  std::shared_ptr<Recorder> r = std::make_shared<Recorder>();
};

TEST_F(VelmoMsgVoiceTest, Envelopes) {
  // stopCapture and getVoiceDuration return a value from the host at once, so their replies must
  // be scripted before the table runs. The duration comes as the text "2.5" and is returned as the
  // number 2.5.
  host->ScriptKeyed("VelmoMsgVoice", "trn_stopCapture", R"({"code":1,"result":"rec-1"})");
  host->ScriptKeyed("VelmoMsgVoice", "trn_getVoiceDuration", R"({"code":1,"result":"2.5"})");
  // A missing id list is sent as null here. The host method behind stopVoice is trn_stopPlayVoice,
  // so the two names must not be assumed to match.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"capture", [] { VelmoMsgVoice::capture(); }, "VelmoMsgVoice", "trn_capture",
           std::nullopt},
          {"cancelCapture", [] { VelmoMsgVoice::cancelCapture(); }, "VelmoMsgVoice",
           "trn_cancelCapture", std::nullopt},
          {"stopCapture", [] { EXPECT_EQ(VelmoMsgVoice::stopCapture(), "rec-1"); }, "VelmoMsgVoice",
           "trn_stopCapture", std::nullopt},
          {"getVoiceDuration", [] { EXPECT_EQ(VelmoMsgVoice::getVoiceDuration("r"), 2.5); },
           "VelmoMsgVoice", "trn_getVoiceDuration", R"({"localRecId":"r"})"},
          {"uploadVoice", [] { VelmoMsgVoice::uploadVoice("r"); }, "VelmoMsgVoice",
           "trn_uploadVoice", R"({"localRecId":"r"})"},
          {"downloadVoice", [] { VelmoMsgVoice::downloadVoice("remote"); }, "VelmoMsgVoice",
           "trn_downloadVoice", R"({"remoteRecId":"remote"})"},
          {"playOrStopVoice", [] { VelmoMsgVoice::playOrStopVoice("r"); }, "VelmoMsgVoice",
           "trn_playOrStopVoice", R"({"localRecId":"r"})"},
          {"stopVoice", [] { VelmoMsgVoice::stopVoice(); }, "VelmoMsgVoice", "trn_stopPlayVoice",
           std::nullopt},
          {"cleanMsgVoiceCache",
           [] {
             VelmoMsgVoice::cleanMsgVoiceCache({{"a", "b"}});
           },
           "VelmoMsgVoice", "trn_cleanMsgVoiceCache", R"({"localRecIds":["a","b"]})"},
          {"cleanMsgVoiceCache null", [] { VelmoMsgVoice::cleanMsgVoiceCache(std::nullopt); },
           "VelmoMsgVoice", "trn_cleanMsgVoiceCache", R"({"localRecIds":null})"},
          {"cleanAllMsgVoiceCache", [] { VelmoMsgVoice::cleanAllMsgVoiceCache(); }, "VelmoMsgVoice",
           "trn_cleanAllMsgVoiceCache", std::nullopt},
          {"getAllMsgVoiceCache", [] { VelmoMsgVoice::getAllMsgVoiceCache(); }, "VelmoMsgVoice",
           "trn_getAllMsgVoiceCache", std::nullopt},
          {"RequestMsgVoicePermission", [this] { VelmoMsgVoice::RequestMsgVoicePermission(r); },
           "VelmoMsgVoice", "trn_requestMsgVoicePermission", std::nullopt},
      });
  // Registering the event listener makes no call.
  VelmoMsgVoice::RegisterMsgVoiceCallback(r);
  // A permission request without a listener is dropped before it reaches the host.
  VelmoMsgVoice::RequestMsgVoicePermission(nullptr);
  EXPECT_TRUE(host->Calls().empty());
}

TEST_F(VelmoMsgVoiceTest, RecordingIdGuardsSendNothing) {
  // An empty id and a missing one are treated alike by all four calls.
  for (const Text& id : {Text(""), Text(std::nullopt)}) {
    // Each round expects exactly its own four lines, so those of the previous round have to go.
    log->Clear();
    // With no host call to ask, the duration falls back to 0.
    EXPECT_EQ(VelmoMsgVoice::getVoiceDuration(id), 0.0);
    VelmoMsgVoice::uploadVoice(id);
    VelmoMsgVoice::playOrStopVoice(id);
    VelmoMsgVoice::downloadVoice(id);
    // The first three calls share one line, and downloadVoice names the remote id instead. The
    // texts are compared letter for letter, so they must match the logged spelling.
    EXPECT_EQ(Infos(), (std::vector<std::string>{"localRecId is Empry", "localRecId is Empry",
                                                 "localRecId is Empry", "remoteRecId is Empry"}));
  }
  EXPECT_TRUE(host->Calls().empty());
}

TEST_F(VelmoMsgVoiceTest, EveryEventReachesItsListenerMethod) {
  struct Case {
    const char* callback;  // the argument map of a key-900 callback
    const char* call;      // the listener call, or nullptr for none
  };
  // Numbers may come as text, and a timeInterval of 2.5 is cut to 2. Missing texts read as empty
  // and a missing flag as false, so "upload false  " ends in two blanks, one before each empty id.
  // A missing code, in contrast, fails the delivery. The cache size 1099511627776 is 2 to the
  // power of 40 and needs the 64-bit type, while 1e30 is beyond even that and fails.
  const Case cases[] = {
      {R"({"action":"CaptureProgress","data":{"decibel":42.5,"timeInterval":3}})",
       "capture 42.500000 3"},
      {R"({"action":"PlayOrStopProgress","data":{"decibel":"1.5","timeInterval":2.5}})",
       "play 1.500000 2"},
      {R"({"action":"DownloadCompleted","data":{"finished":true,"localIdentifier":"l",
           "remoteIdentifier":"r"}})",
       "download true l r"},
      {R"({"action":"UploadCompleted","data":{"finished":"TRUE","localIdentifier":"l",
           "remoteIdentifier":"r"}})",
       "upload true l r"},
      // The outcome is "finished", not "isSuccess".
      {R"({"action":"UploadCompleted","data":{"isSuccess":true}})", "upload false  "},
      {R"({"action":"CaptureFailed","data":{"code":"-3"}})", "failed -3"},
      {R"({"action":"CaptureAutoStop","data":{"recordId":"rec","localIdentifier":"x",
           "duration":60}})",
       "autostop rec 60"},
      {R"({"action":"CleanCacheCompleted","data":{"isSuccess":1}})", "clean true"},
      {R"({"action":"CleanAllCacheCompleted","data":{}})", "cleanall false"},
      {R"({"action":"GetAllCacheCompleted","data":{"cacheSize":1099511627776}})",
       "cache 1099511627776"},
      // Fields that do not read, a data that is no map, or none where fields are read.
      {R"({"action":"CaptureFailed","data":{"code":"x"}})", nullptr},
      {R"({"action":"CaptureFailed","data":5})", nullptr},
      {R"({"action":"CaptureFailed"})", nullptr},
      {R"({"action":"GetAllCacheCompleted","data":{"cacheSize":1e30}})", nullptr},
  };
  VelmoMsgVoice::RegisterMsgVoiceCallback(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    r->calls.clear();
    // The error count below is meant per case, so earlier errors must be cleared first.
    log->Clear();
    Post(900, c.callback);
    EXPECT_EQ(r->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    // A delivery that fails is an error of its dispatch; the record stays.
    EXPECT_EQ(Errors().size(), c.call ? 0u : 1u);
    EXPECT_EQ(Records(900), 1u);
  }
}

TEST_F(VelmoMsgVoiceTest, UnknownEventTypesWriteTheirLine) {
  VelmoMsgVoice::RegisterMsgVoiceCallback(r);
  // Event types are matched with their case, so this is not CaptureProgress. The two posts after
  // it have no action to show, and their line carries an empty type.
  Post(900, R"({"action":"captureprogress","data":{}})");
  Post(900, R"({"data":{}})");
  host->PostKeyed(900, std::nullopt, host::Delivery::kNow);  // no argument map at all
  EXPECT_TRUE(r->calls.empty());
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{
                "VelmoMsgVoice BusinessDelegate Callback type:captureprogress not support.",
                "VelmoMsgVoice BusinessDelegate Callback type: not support.",
                "VelmoMsgVoice BusinessDelegate Callback type: not support."}));
}

TEST_F(VelmoMsgVoiceTest, OnlyTheLatestListenerHearsEvents) {
  auto a = std::make_shared<Recorder>("A ");
  auto b = std::make_shared<Recorder>("B ");
  VelmoMsgVoice::RegisterMsgVoiceCallback(a);
  VelmoMsgVoice::RegisterMsgVoiceCallback(b);
  // A null listener is refused with an error line and b stays registered. The community listener
  // behaves differently: there null clears the record.
  VelmoMsgVoice::RegisterMsgVoiceCallback(nullptr);
  // This is the whole error log, so replacing a by b was silent.
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"RegisterMsgVoiceCallback IMsgVoiceCallback is null."});
  EXPECT_EQ(Records(900), 1u);
  Post(900, R"({"action":"CaptureFailed","data":{"code":1}})");
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(b->calls, std::vector<std::string>{"B failed 1"});
}

// The listener is held for its record only: a replaced player takes the registry, the
// record and the hold on the listener, and the next registration starts afresh.
TEST_F(VelmoMsgVoiceTest, AReplacedPlayerTakesTheListenerWithItsRecord) {
  auto a = std::make_shared<Recorder>("A ");
  const std::weak_ptr<Recorder> held = a;
  // The pointer is moved so that the test keeps no hold of its own; with a copy left in a, the
  // weak pointer could not expire below.
  VelmoMsgVoice::RegisterMsgVoiceCallback(std::move(a));
  EXPECT_FALSE(held.expired());
  ReplacePlayer();
  EXPECT_EQ(Records(900), 0u);
  // Expiry proves that no other owner was left once the record had gone with the player.
  EXPECT_TRUE(held.expired());
  auto b = std::make_shared<Recorder>("B ");
  VelmoMsgVoice::RegisterMsgVoiceCallback(b);
  // The new listener hears this event, so registering after the replacement set up a record again.
  Post(900, R"({"action":"CaptureFailed","data":{"code":2}})");
  EXPECT_EQ(b->calls, std::vector<std::string>{"B failed 2"});
}

TEST_F(VelmoMsgVoiceTest, PermissionResultsReachTheLatestRequest) {
  auto first = std::make_shared<Recorder>("1 ");
  auto second = std::make_shared<Recorder>("2 ");
  VelmoMsgVoice::RequestMsgVoicePermission(first);
  // The second request takes over both keys, so a single record is left on each and first hears
  // nothing.
  VelmoMsgVoice::RequestMsgVoicePermission(second);
  EXPECT_EQ(Records(901), 1u);
  EXPECT_EQ(Records(902), 1u);
  // A grant carries no data for the listener, so the content of its map does not matter.
  Post(901, R"({"whatever":1})");
  Post(902, R"({})");
  // Names are handed on in order, with null kept as an entry. A missing result, one that is no
  // list, and a callback without arguments all still count as a denial, with an empty list.
  Post(902, R"({"result":["a",null]})");
  Post(902, R"({"result":"mic"})");
  host->PostKeyed(902, std::nullopt, host::Delivery::kNow);
  Post(902, R"({"result":[1]})");  // not a text: nobody hears it
  EXPECT_TRUE(first->calls.empty());
  // Six posts give five lines: one grant and four denials, as the list holding a number fails.
  EXPECT_EQ(second->calls, (std::vector<std::string>{"2 granted", "2 denied ", "2 denied [a][null]",
                                                     "2 denied ", "2 denied "}));
  // Neither the answers nor the failed delivery removed a record, so later results would still
  // reach second.
  EXPECT_EQ(Records(901) + Records(902), 2u);
}

}  // namespace
