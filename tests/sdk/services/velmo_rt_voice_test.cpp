/*
 * Checks the realtime voice facade: the envelope of each operation, the conversion of results, the
 * masking of stream addresses in the log, and the routing of events. All voice events arrive on
 * key 1000 and are told apart by their "action". Some are guarded, so an error is caught and a
 * fixed line logged; in the others the error leaves the delivery and the engine logs it. Either
 * way the listener stays registered. Tests compare whole lists of log lines, so the fixture
 * switches the SDK's own logging off.
 */
#include "sdk/services/velmo_rt_voice.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/sdk_log.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;

// Widens enums, sizes and integers to one signed type, since std::to_string takes no scoped enum.
std::string N(auto value) { return std::to_string(static_cast<std::int64_t>(value)); }

// Listens both to voice events and to permission results, writing each call as one line of text so
// that a test can compare method and arguments together.
class Recorder : public IRTVoiceCallback, public VelmoRTVoicePermissionResultListener {
 public:
  explicit Recorder(std::string name = "") : name_(std::move(name)) {}
  std::vector<std::string> calls;
  bool throwing = false;  // every method raises after noting its call
  OptMap fileInfo;

  void OnRTVoiceJoinChannel(const std::string& channel, const std::string& uid) override {
    Note("join " + channel + " " + uid);
  }
  void OnRTVoiceRejoinChannel(const std::string& channel, const std::string& uid) override {
    Note("rejoin " + channel + " " + uid);
  }
  void OnRTVoiceLeaveChannel() override { Note("leave"); }
  void OnRTVoiceUserJoinChannel(const std::string& uid) override { Note("userJoin " + uid); }
  void OnRTVoiceUserLeaveChannel(const std::string& uid) override { Note("userLeave " + uid); }
  // The ids and volumes are written in two runs split by a slash, so lists of different lengths
  // stay visible. A missing id is written as "null", distinct from an empty one.
  void OnRTVoiceUserActiveSpeaker(const std::vector<Text>& ids,
                                  const std::vector<std::int32_t>& volumes) override {
    std::string text = "speakers";
    for (const Text& id : ids) text += " " + id.value_or("null");
    text += " /";
    for (std::int32_t v : volumes) text += " " + N(v);
    Note(text);
  }
  void OnRTVoiceError(const std::string& error, VelmoRTVoiceErrorCode code) override {
    Note("error " + error + " " + N(code));
  }
  void OnRTVoiceAudioMixingStateChanged(VelmoAudioMixingStateCode state,
                                        VelmoAudioMixingErrorCode code) override {
    Note("mixing " + N(state) + " " + N(code));
  }
  void OnRTVoiceRTMPStreamingStateChanged(VelmoRTMPStreamingStateCode state,
                                          VelmoRTMPStreamingErrorCode code) override {
    Note("streaming " + N(state) + " " + N(code));
  }
  void OnRequestAudioFileInfo(const OptMap& map, std::int32_t code) override {
    fileInfo = map;
    Note("fileInfo " + std::string(map ? "map" : "none") + " " + N(code));
  }
  void OnGranted() override { Note("granted"); }
  // Notes only how many permissions were denied, not which.
  void OnDenied(std::vector<Text> list) override { Note("denied " + N(list.size())); }

 private:
  // The call is noted before the throw, so a test can tell a listener that ran and failed from one
  // that was not reached.
  void Note(std::string what) {
    calls.push_back(name_ + what);
    if (throwing) throw std::runtime_error("listener failed");
  }
  std::string name_;
};

class VelmoRTVoiceTest : public ServicesTest {
 protected:
  // The SDK log off: the lines left are the facade's and the engine's own.
  void SetUp() override {
    // The base comes first, so that its own setup cannot follow and undo the log switch below.
    ServicesTest::SetUp();
    bridge::SDKLog::SetLogEnabled(false);
  }
  std::shared_ptr<Recorder> r = std::make_shared<Recorder>();
};

TEST_F(VelmoRTVoiceTest, Envelopes) {
  using V = VelmoRTVoice;
  // The module column is left blank here and filled in for all rows at once further down.
  std::vector<testing_support::EnvelopeRow> rows = {
      {"setAudioVolumeIndicationInterval", [] { V::setAudioVolumeIndicationInterval(200); }, "",
       "trn_setAudioVolumeIndicationInterval", R"({"interval":200})"},
      {"joinChannel", [] { V::joinChannel("room", std::nullopt); }, "", "trn_joinChannel",
       R"({"channelName":"room","userId":null})"},
      {"leaveChannel", [] { V::leaveChannel("room"); }, "", "trn_leaveChannel",
       R"({"channelName":"room"})"},
      {"setAudioProfile",
       [] {
         // Pins the numbers behind these two names: the enums travel as 4 and 3, not as text.
         V::setAudioProfile(VelmoAudioProfile::MusicHighQuality, VelmoAudioScenario::GameStreaming);
       },
       "", "trn_setAudioProfile", R"({"profile":4,"scenario":3})"},
      {"muteUser", [] { V::muteUser("u"); }, "", "trn_muteUser", R"({"userId":"u"})"},
      {"unmuteUser", [] { V::unmuteUser(std::nullopt); }, "", "trn_unmuteUser",
       R"({"userId":null})"},
      {"enableLoudspeakerPlay", [] { V::enableLoudspeakerPlay(); }, "", "trn_enableLoudspeakerPlay",
       std::nullopt},
      {"getMediaVolume", [] { V::getMediaVolume(); }, "", "trn_getMediaVolume", std::nullopt},
      {"setMediaVolume", [] { V::setMediaVolume(80); }, "", "trn_setMediaVolume",
       R"({"volume":80})"},
      {"adjustRecordingSignalVolume", [] { V::adjustRecordingSignalVolume(90); }, "",
       "trn_adjustRecordingSignalVolume", R"({"volume":90})"},
      {"adjustPlaybackSignalVolume", [] { V::adjustPlaybackSignalVolume(-1); }, "",
       "trn_adjustPlaybackSignalVolume", R"({"volume":-1})"},
      {"startAudioMixing", [] { V::startAudioMixing("/music/a.mp3", 2); }, "",
       "trn_startAudioMixing", R"({"filePath":"/music/a.mp3","cycle":2})"},
      {"adjustAudioMixingVolume", [] { V::adjustAudioMixingVolume(50); }, "",
       "trn_adjustAudioMixingVolume", R"({"volume":50})"},
      {"getAudioMixingDuration", [] { V::getAudioMixingDuration(); }, "",
       "trn_getAudioMixingDuration", std::nullopt},
      {"getAudioMixingCurrentPosition", [] { V::getAudioMixingCurrentPosition(); }, "",
       "trn_getAudioMixingCurrentPosition", std::nullopt},
      {"setAudioMixingPosition", [] { V::setAudioMixingPosition(1500); }, "",
       "trn_setAudioMixingPosition", R"({"position":1500})"},
      {"addPublishStreamUrlForUniCast", [] { V::addPublishStreamUrlForUniCast("rtmp://h/k"); }, "",
       "trn_addPublishStreamUrlForUniCast", R"({"streamUrl":"rtmp://h/k"})"},
      {"removePublishStreamUrl", [] { V::removePublishStreamUrl("rtmp://h/k"); }, "",
       "trn_removePublishStreamUrl", R"({"streamUrl":"rtmp://h/k"})"},
      {"RequestPermission", [this] { V::RequestPermission(r); }, "", "trn_requestPermission",
       std::nullopt},
  };
  // The operations without parameters, each under the method of its own name.
  const std::vector<std::pair<std::string, void (*)()>> plain = {
      {"initVoiceSDK", &V::initVoiceSDK},
      {"setAudienceClientRole", &V::setAudienceClientRole},
      {"setBroadcasterClientRole", &V::setBroadcasterClientRole},
      {"setChannelCommuniactionMode", &V::setChannelCommuniactionMode},
      {"setChannelLiveBroadcastingMode", &V::setChannelLiveBroadcastingMode},
      {"enableAudio", &V::enableAudio},
      {"disableAudio", &V::disableAudio},
      {"openLoudspeaker", &V::openLoudspeaker},
      {"closeLoudspeaker", &V::closeLoudspeaker},
      {"openMic", &V::openMic},
      {"closeMic", &V::closeMic},
      {"mute", &V::mute},
      {"unmute", &V::unmute},
      {"stopAudioMixing", &V::stopAudioMixing},
      {"pauseAudioMixing", &V::pauseAudioMixing},
      {"resumeAudioMixing", &V::resumeAudioMixing},
  };
  // The host method is built from the row's name, so the spelling in the table above must match
  // the host's exactly, setChannelCommuniactionMode included.
  for (const auto& [name, call] : plain)
    rows.push_back({name, call, "", "trn_" + name, std::nullopt});
  for (auto& row : rows) row.module = "VelmoRTVoice";
  // 19 rows written out and 16 plain ones. The count catches a row lost from either table; a new
  // operation has to raise it.
  EXPECT_EQ(rows.size(), 35u);
  testing_support::ExpectEnvelopes(*host, rows);
}

TEST_F(VelmoRTVoiceTest, GettersConvertTheResult) {
  // Boolean text is accepted with a capital letter too; "yes" further down is not.
  host->ScriptKeyed("VelmoRTVoice", "trn_enableLoudspeakerPlay", R"({"code":1,"result":"True"})");
  // Halves go to the even neighbour, so 60.5 gives 60. The event volumes below round the same way.
  host->ScriptKeyed("VelmoRTVoice", "trn_getMediaVolume", R"({"code":1,"result":60.5})");
  // A failed call without a result gives 0 and does not throw.
  host->ScriptKeyed("VelmoRTVoice", "trn_getAudioMixingDuration", R"({"code":0})");
  // Above 2147483647, the 32-bit limit. The getter throws and does not return a wrapped number.
  host->ScriptKeyed("VelmoRTVoice", "trn_getAudioMixingCurrentPosition",
                    R"({"code":1,"result":3000000000})");
  EXPECT_TRUE(VelmoRTVoice::enableLoudspeakerPlay());
  EXPECT_EQ(VelmoRTVoice::getMediaVolume(), 60);
  EXPECT_EQ(VelmoRTVoice::getAudioMixingDuration(), 0);
  EXPECT_THROW(VelmoRTVoice::getAudioMixingCurrentPosition(), bridge::ConversionError);
  // Replaces the answer scripted above for the same method. Text that is no boolean raises an
  // error and is not taken as false.
  host->ScriptKeyed("VelmoRTVoice", "trn_enableLoudspeakerPlay", R"({"code":1,"result":"yes"})");
  EXPECT_THROW(VelmoRTVoice::enableLoudspeakerPlay(), bridge::ConversionError);
}

// Publish addresses often carry a stream key: the host gets it, the log does not.
TEST_F(VelmoRTVoiceTest, StreamAddressesAreMaskedInTheLog) {
  // The fixture switched this log off; without it there would be no request lines to look at.
  bridge::SDKLog::SetLogEnabled(true);
  // Makes the second call fail, so that an error line quoting the request is written as well.
  host->ScriptKeyed("VelmoRTVoice", "trn_removePublishStreamUrl", R"({"code":0})");
  VelmoRTVoice::addPublishStreamUrlForUniCast("rtmp://live/app/SECRETKEY");
  VelmoRTVoice::removePublishStreamUrl("rtmp://live/app/SECRETKEY");
  // Masking must stay confined to the log: the host needs the full address in both calls.
  for (const auto& call : host->Calls())
    EXPECT_NE(call.text.find("rtmp://live/app/SECRETKEY"), std::string::npos);
  std::size_t masked = 0;
  // Gathers both levels, since the address could show up in either.
  std::vector<std::string> lines = Infos();
  for (const auto& line : Errors()) lines.push_back(line);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("SECRETKEY"), std::string::npos) << line;
    // The lines come in two JSON styles, with and without a space after the colon, and either one
    // counts as masked.
    if (line.find("\"streamUrl\": \"******\"") != std::string::npos ||
        line.find("\"streamUrl\":\"******\"") != std::string::npos)
      ++masked;
  }
  EXPECT_EQ(masked, 3u);  // two requests and the error line of the failed one
}

TEST_F(VelmoRTVoiceTest, EveryEventReachesItsListenerMethod) {
  struct Case {
    const char* callback;
    // The single line the recorder should note for this event.
    const char* call;  // nullptr: none
  };
  // Missing fields become empty text or 0: "channelName" is not the key that is read, so the
  // second case has two spaces where the channel would be. A numeric uid turns into text. Volumes
  // are rounded to the nearest number, 60.7 to 61, with halves to the even one, 2.5 to 2, and null
  // gives 0. Codes without a name, such as 9999, pass through unchanged.
  const Case cases[] = {
      {R"({"action":"joinChannel","data":{"channel":"c","uid":"7"}})", "join c 7"},
      {R"({"action":"joinChannel","data":{"channelName":"c","uid":7}})", "join  7"},
      {R"({"action":"rejoinChannel","data":{"channel":"c","uid":"7"}})", "rejoin c 7"},
      {R"({"action":"leaveChannel"})", "leave"},
      {R"({"action":"userJoinChannel","data":{"uid":"8"}})", "userJoin 8"},
      {R"({"action":"userLeaveChannel","data":{}})", "userLeave "},
      {R"({"action":"activeSpeaker","data":{"userIds":["a",null,"b"],"volumes":[30,60.7]}})",
       "speakers a null b / 30 61"},
      {R"({"action":"activeSpeaker","data":{"userIds":[],"volumes":["7",null,2.5]}})",
       "speakers / 7 0 2"},
      {R"({"action":"onError","data":{"errorMsg":"bad token","errorCode":110}})",
       "error bad token 110"},
      {R"({"action":"onError","data":{"errorCode":9999}})", "error  9999"},
      {R"({"action":"audioMixingStateChanged","data":{"state":710,"errorCode":0}})",
       "mixing 710 0"},
      {R"({"action":"rtmpStreamingStateChanged","data":{"state":"4","errorCode":8}})",
       "streaming 4 8"},
      {R"({"action":"onRequestAudioFileInfo","data":{"data":{"f":1},"errorCode":2}})",
       "fileInfo map 2"},
      {R"({"action":"onRequestAudioFileInfo","data":{"data":"text"}})", "fileInfo none 0"},
      // Unknown names, also in another letter case or without one, are dropped silently.
      {R"({"action":"JoinChannel","data":{}})", nullptr},
      {R"({"action":"somethingNew"})", nullptr},
      {R"({"data":{}})", nullptr},
  };
  VelmoRTVoice::RegisterRTVoiceCallback(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    r->calls.clear();
    log->Clear();
    Post(1000, c.callback);
    EXPECT_EQ(r->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    // A delivered event and an unknown one are equally quiet. This would not hold with the SDK log
    // on.
    EXPECT_TRUE(Infos().empty() && Errors().empty());
  }
  // Without a map there is no action to read, so this is treated like an unknown name and raises
  // no error.
  host->PostKeyed(1000, std::nullopt, host::Delivery::kNow);  // no argument map: unknown
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VelmoRTVoiceTest, GuardedEventsWriteTheirFixedLine) {
  struct Case {
    const char* callback;
    // The text is fixed for each event, so it shows which guard caught the error, not what went
    // wrong.
    const char* line;
  };
  // Each case breaks the reading in its own way: text that is no number, no data at all, a list in
  // place of a number, and 1e20, far beyond 32 bits.
  const Case cases[] = {
      {R"({"action":"onError","data":{"errorCode":"abc"}})", "解析实时语音消息错误返回出错"},
      {R"({"action":"onError"})", "解析实时语音消息错误返回出错"},
      {R"({"action":"audioMixingStateChanged","data":{"state":[1]}})", "解析混音回调出错"},
      {R"({"action":"rtmpStreamingStateChanged","data":{"errorCode":"x"}})", "解析CDN推流回调出错"},
      {R"({"action":"onRequestAudioFileInfo","data":{"errorCode":1e20}})",
       "onRequestAudioFileInfo 解析出错"},
  };
  VelmoRTVoice::RegisterRTVoiceCallback(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    log->Clear();
    Post(1000, c.callback);
    EXPECT_TRUE(r->calls.empty());
    // The whole list is compared, so the guard's line must be the only one: the error does not
    // also reach the engine.
    EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
  }
  // The guard covers the listener too: its error is swallowed after the call.
  r->throwing = true;
  log->Clear();
  // This event reads well, so the error can only come from the listener. The call is in the list
  // because the recorder notes it before it throws.
  Post(1000, R"({"action":"onError","data":{"errorMsg":"m","errorCode":1}})");
  EXPECT_EQ(r->calls, std::vector<std::string>{"error m 1"});
  EXPECT_EQ(Errors(), std::vector<std::string>{"解析实时语音消息错误返回出错"});
}

TEST_F(VelmoRTVoiceTest, UnguardedEventsThatDoNotReadEndTheirDelivery) {
  VelmoRTVoice::RegisterRTVoiceCallback(r);
  // No data, data that is not a map, missing userIds, a number as an id, a map in place of the
  // volumes, and a volume that is no number. Ids in this list are stricter than the uid of a join,
  // where a number is turned into text.
  const char* failing[] = {
      R"({"action":"joinChannel"})",
      R"({"action":"joinChannel","data":5})",
      R"({"action":"activeSpeaker","data":{"volumes":[1]}})",
      R"({"action":"activeSpeaker","data":{"userIds":[1],"volumes":[1]}})",
      R"({"action":"activeSpeaker","data":{"userIds":["a"],"volumes":{"v":1}}})",
      R"({"action":"activeSpeaker","data":{"userIds":["a"],"volumes":["loud"]}})",
  };
  for (const char* callback : failing) {
    SCOPED_TRACE(callback);
    log->Clear();
    Post(1000, callback);
    EXPECT_TRUE(r->calls.empty());
    EXPECT_EQ(Errors().size(), 1u);  // the engine's line for an error leaving the delivery
    // One failed read costs one error line and nothing more: the listener remains for the next
    // event.
    EXPECT_EQ(Records(1000), 1u);
  }
  // A listener that raises in an unguarded event: the error leaves, the record stays.
  r->throwing = true;
  log->Clear();
  Post(1000, R"({"action":"leaveChannel"})");
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Records(1000), 1u);
  r->throwing = false;
  Post(1000, R"({"action":"leaveChannel"})");
  // The first "leave" was noted just before the throw, the second after throwing was switched off.
  // Both arrived through the same record.
  EXPECT_EQ(r->calls, (std::vector<std::string>{"leave", "leave"}));
}

TEST_F(VelmoRTVoiceTest, ListenerAndPermissionRecordsAreReplaced) {
  auto a = std::make_shared<Recorder>("A ");
  auto b = std::make_shared<Recorder>("B ");
  VelmoRTVoice::RegisterRTVoiceCallback(a);
  // Replaces a, unlike the traceroute and download delegates, which pile up.
  VelmoRTVoice::RegisterRTVoiceCallback(b);
  // A null is refused with an error line and does not unregister b, which hears the event below.
  VelmoRTVoice::RegisterRTVoiceCallback(nullptr);
  EXPECT_EQ(Errors(),
            std::vector<std::string>{"RegisterRTVoiceCallback IMsgVoiceCallback is null."});
  Post(1000, R"({"action":"leaveChannel"})");
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(b->calls, std::vector<std::string>{"B leave"});

  VelmoRTVoice::RequestPermission(a);
  VelmoRTVoice::RequestPermission(b);
  // Refused before the host is called, so two calls are counted and b's records stay.
  VelmoRTVoice::RequestPermission(nullptr);
  EXPECT_EQ(host->CallsTo("VelmoRTVoice", "trn_requestPermission").size(), 2u);
  // One record for granted and one for denied. The second request replaced the pair of the first;
  // had it been added, this would be 4.
  EXPECT_EQ(Records(1001) + Records(1002), 2u);
  Post(1001, R"({})");
  // The denied record is still there after the granted post, so b hears both outcomes, and a,
  // which was replaced, hears neither.
  Post(1002, R"({"result":["RECORD_AUDIO"]})");
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(b->calls, (std::vector<std::string>{"B leave", "B granted", "B denied 1"}));
}

}  // namespace
