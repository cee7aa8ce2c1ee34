/*
 * Checks how a version record is read from JSON, turned into comparable numbers, written back as
 * text and used to build addresses and settings. UpdateVer keeps the parsed record in
 * MainVersionData and a text form in VersionStr, and the two loaders treat that text differently:
 * a remote load rewrites it in full, a local load keeps what it was given. Number tests fill the
 * record directly, while the others go through a loader. Failures show up as default values and
 * error lines rather than exceptions, so the fixture's log is cleared wherever lines are counted.
 * RuntimeSettings is shared state that the address and review tests change and restore.
 */
#include "launcher/update_ver.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/bridge_error.h"
#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/runtime_settings.h"
#include "launcher_test.h"

namespace launcher {
namespace {

using launcher_testing::LauncherTest;

class UpdateVerTest : public LauncherTest {};

// The exact text of a record with nothing read into it. Field order counts, because it is compared
// as a string.
constexpr const char* kDefaultRecord =
    R"({"v":"-1","buildNum":"-1","VersionCode":0,"client_ip":"","country":"","custom":"",)"
    R"("ipSwitch":0,"miniV":"","review":"","tipsV":"","whitelist":false,"data":null})";

// Fills the record without parsing JSON, so no loader adds log lines and VersionStr is not set.
UpdateVer With(std::string v, std::string miniV = "", std::string tipsV = "") {
  UpdateVer ver;
  ver.MainVersionData.v = std::move(v);
  ver.MainVersionData.miniV = std::move(miniV);
  ver.MainVersionData.tipsV = std::move(tipsV);
  return ver;
}

TEST_F(UpdateVerTest, BigSmallAndTipsNumbers) {
  struct Case {
    const char* v;
    const char* miniV;
    const char* tipsV;
    // big and tips are first * 1000 + second, so "1.2" gives 1002; small is the third piece and
    // needs exactly three pieces. In a comma-separated list the highest entry wins: "1.3,2.1,1.9"
    // gives 1003, 2001 and 1009, hence 2001. A filled miniV replaces v for the big number even
    // when it yields nothing, as "5" gives -1 and not 9009.
    std::int64_t big, small, tips;
    // Error lines of all three getters together. An unreadable list entry costs one line and is
    // skipped: "1.3,x.1,1.9" still gives 1009, and with "a.b" in the tips list the row totals 2. A
    // getter complains only about pieces it reads, so "1.x.3" still has the small number 3.
    std::size_t errors;
  } cases[] = {
      {"1.2.3", "", "", 1002, 3, -1, 0},
      {"1.2", "", "", 1002, -1, -1, 0},
      {"1.2.3.4", "", "", 1002, -1, -1, 0},
      {" 1 . 2 . 3", "", "", 1002, 3, -1, 0},
      {"+1.2.3", "", "", 1002, 3, -1, 0},
      {"9.9.9", "1.3,2.1,1.9", "", 2001, 9, -1, 0},
      {"9.9.9", "5", "", -1, 9, -1, 0},
      {"-1", "", "1.3,1.5", -1, -1, 1005, 0},
      {"1.x.3", "", "", -1, 3, -1, 1},
      {"1.2.x", "", "", 1002, -1, -1, 1},
      {"1.2.3", "1.3,x.1,1.9", "a.b,2.2", 1009, 3, 2002, 2},
      // Pieces at the int32 limit: first * 1000 would overflow 32 bits.
      {"2147483647.5.1", "", "", 2147483647005, 1, -1, 0},
      {"2147483648.5.1", "", "", -1, 1, -1, 1},
  };
  for (const Case& c : cases) {
    log->Clear();
    const UpdateVer ver = With(c.v, c.miniV, c.tipsV);
    EXPECT_EQ(ver.GetBigVersion(), c.big) << c.v << " / " << c.miniV;
    EXPECT_EQ(ver.GetSmallVersion(), c.small) << c.v;
    EXPECT_EQ(ver.GetTipsVersion(), c.tips) << c.tipsV;
    EXPECT_EQ(Errors().size(), c.errors) << c.v << " / " << c.miniV << " / " << c.tipsV;
  }
}

TEST_F(UpdateVerTest, NumberLogLines) {
  // Logs the raw list, the number of entries, each entry and then the result. The empty list
  // further down logs just the raw text and -1.
  With("1.2.3", "", "1.3,1.5").GetTipsVersion();
  With("1.2.3").GetBigVersion();
  With("1.2.3").GetTipsVersion();
  EXPECT_EQ(Infos(), (std::vector<std::string>{"Tipsv 1.3,1.5", "11 Tipsv 2", "22 Tipsv 1.3",
                                               "22 Tipsv 1.5", "tipsVersion 1005",
                                               "bigVersion 1002", "Tipsv ", "tipsVersion -1"}));
}

TEST_F(UpdateVerTest, DefaultRecordNumbersAndForm) {
  UpdateVer ver;
  EXPECT_EQ(ver.GetBigVersion(), -1);
  EXPECT_EQ(ver.GetSmallVersion(), -1);
  EXPECT_EQ(ver.GetTipsVersion(), -1);
  // An empty remote answer still produces a complete default record as text, unlike an empty local
  // text, which leaves VersionStr empty.
  ver.LoadRemoteVersion("");
  EXPECT_EQ(ver.VersionStr, kDefaultRecord);
}

TEST_F(UpdateVerTest, RemoteLoadNormalisesAndLocalLoadReadsItBack) {
  UpdateVer remote;
  // The unknown "extra" is dropped, missing fields get their defaults and the order becomes fixed,
  // so equal records give equal text.
  remote.LoadRemoteVersion(R"({"v":"1.2.3","extra":[1,2],"country":"FR","whitelist":true})");
  const std::string normalised =
      R"({"v":"1.2.3","buildNum":"-1","VersionCode":0,"client_ip":"","country":"FR",)"
      R"("custom":"","ipSwitch":0,"miniV":"","review":"","tipsV":"","whitelist":true,)"
      R"("data":null})";
  EXPECT_EQ(remote.VersionStr, normalised);
  // Without a data object the base address is empty, and what remains is a slash and the name.
  EXPECT_EQ(remote.GetFileUrl("FileList"), "/FileList");
  // One leading byte-order mark is skipped, and the record kept has none.
  UpdateVer marked;
  marked.LoadRemoteVersion(
      "\xEF\xBB\xBF"
      R"({"v":"1.2.3","country":"FR","whitelist":true})");
  EXPECT_EQ(marked.VersionStr, normalised);
  EXPECT_TRUE(Errors().empty());

  UpdateVer local;
  local.LoadVersion(normalised);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(local.VersionStr, normalised);
  // Reading the normalised text back gives the same record, so nothing is lost between a remote
  // load and a later local one.
  EXPECT_EQ(local.MainVersionData, remote.MainVersionData);
  EXPECT_EQ(local.GetBigVersion(), 1002);

  remote.LoadRemoteVersion(R"({"v":"1.2.4","data":{"url":"https://cdn.example/r/1.2.4"}})");
  EXPECT_EQ(remote.GetFileUrl("FileList"), "https://cdn.example/r/1.2.4/FileList");
  // The answer gave just the url; the other fields of data are written as empty texts before it.
  EXPECT_NE(remote.VersionStr.find(R"("data":{"burl":"","md5":"","size":"","url":"https)"),
            std::string::npos);
}

TEST_F(UpdateVerTest, FileAddressesEscapeEachSegmentOfTheName) {
  UpdateVer remote;
  remote.LoadRemoteVersion(R"({"v":"1.2.4","data":{"url":"https://cdn.example/r/1.2.4"}})");
  const struct {
    const char* name;
    const char* url;
  } cases[] = {
      {"FileList", "https://cdn.example/r/1.2.4/FileList"},
      {"ui/Atlas-2_b~x.bundle", "https://cdn.example/r/1.2.4/ui/Atlas-2_b~x.bundle"},
      {"ui/my atlas.png", "https://cdn.example/r/1.2.4/ui/my%20atlas.png"},
      {"a#b/c?d=1", "https://cdn.example/r/1.2.4/a%23b/c%3Fd%3D1"},
      {"%41.txt", "https://cdn.example/r/1.2.4/%2541.txt"},
      {"niveau/é.json", "https://cdn.example/r/1.2.4/niveau/%C3%A9.json"},
  };
  // Slashes in the name stay as separators, and other reserved characters are percent-encoded byte
  // by byte, so "é" becomes %C3%A9. A percent sign is encoded too: "%41.txt" turns into
  // "%2541.txt" and names that very file, not "A.txt".
  for (const auto& c : cases) EXPECT_EQ(remote.GetFileUrl(c.name), c.url) << c.name;
}

TEST_F(UpdateVerTest, UnreadableTextsGiveTheDefaultRecord) {
  UpdateVer local;
  local.LoadVersion(R"({"v":"1.2.3"})");
  local.LoadVersion("");
  EXPECT_EQ(local.MainVersionData.v, "1.2.3") << "an empty text keeps the record";
  EXPECT_EQ(local.VersionStr, "");

  log->Clear();
  // A number where text is expected makes the whole record unreadable. The earlier "1.2.3" is
  // replaced by defaults, while VersionStr keeps the text as given.
  local.LoadVersion(R"({"v":1})");
  EXPECT_EQ(local.MainVersionData, MainVersionDataN());
  EXPECT_EQ(local.VersionStr, R"({"v":1})");
  ASSERT_EQ(Errors().size(), 1u);
  // Only the start and end are compared, as the parser's own message stands between them.
  EXPECT_TRUE(Errors()[0].starts_with("ReadVersion ")) << Errors()[0];
  EXPECT_TRUE(Errors()[0].ends_with(R"(ver {"v":1})")) << Errors()[0];
  EXPECT_EQ(Infos(), std::vector<std::string>{R"( MainUpdate Version  {"v":1})"});

  UpdateVer remote;
  log->Clear();
  remote.LoadRemoteVersion("not json");
  // After a failed remote load the text is the default record, not the unreadable answer.
  EXPECT_EQ(remote.VersionStr, kDefaultRecord);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].starts_with("ReadVersion ")) << Errors()[0];
  EXPECT_EQ(Infos(), std::vector<std::string>{" MainUpdate LoadRemoteVersion Version  not json"});
}

TEST_F(UpdateVerTest, OutsideTextsReachTheLogOnlyAsABoundedPrefix) {
  const std::string fill(kLogPrefixBytes, 'x');
  const struct {
    std::string text;
    std::string logged;
  } cases[] = {
      {"short", "short"},
      {fill, fill},
      {fill + "y", fill + "... (1025 bytes)"},
      // "é" is two bytes: a cut between them would write half a character.
      {fill.substr(1) + "é", fill.substr(1) + "... (1025 bytes)"},
      {fill.substr(2) + "€z", fill.substr(2) + "... (1026 bytes)"},
  };
  // The limit is 1024 bytes, and the count in brackets is that of the full text. With 1023 fill
  // bytes and the two-byte "é", the cut moves back to 1023; with 1022 and the three-byte "€", it
  // moves back to 1022.
  for (const auto& c : cases) EXPECT_EQ(LogPrefix(c.text), c.logged) << c.text.size();

  // A version answer of megabytes: every line it reaches stays short.
  const std::string huge = R"({"v":"1.2.3","custom":")" + std::string(8 << 20, 'c') + "\"}";
  UpdateVer remote;
  remote.LoadRemoteVersion(huge);
  UpdateVer local;
  // Dropping the closing brace makes the text invalid, so this load also writes an error line that
  // quotes it.
  local.LoadVersion(huge.substr(0, huge.size() - 1));
  ASSERT_EQ(Errors().size(), 1u);
  ASSERT_EQ(Infos().size(), 2u);
  for (const std::string& line : {Infos()[0], Infos()[1], Errors()[0]}) {
    // Twice the prefix leaves room for the words around the quoted text.
    EXPECT_LT(line.size(), 2 * kLogPrefixBytes);
  }
  EXPECT_EQ(Infos()[0], " MainUpdate LoadRemoteVersion Version  " +
                            huge.substr(0, kLogPrefixBytes) + "... (" +
                            std::to_string(huge.size()) + " bytes)");
  // Only the log is shortened; the record keeps the full 8 MiB.
  EXPECT_EQ(remote.MainVersionData.custom.size(), std::size_t{8} << 20);
}

// A Java exception's text comes from the native side and can be of any length.
TEST_F(UpdateVerTest, FailedNativeCallLogsItsReasonAsABoundedPrefix) {
  const std::string reason(64 << 10, 'j');
  // The exception does not reach the test: the helper catches it, logs the call's name with the
  // reason, and returns false.
  EXPECT_FALSE(
      LoggingNativeFailure("InitThirdPartySDKs", [&] { throw bridge::BridgeError(reason); }));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "InitThirdPartySDKs " + LogPrefix(reason));
}

TEST_F(UpdateVerTest, StorePackageByChannel) {
  UpdateVer ver;
  EXPECT_EQ(ver.GetUrl(), "com.android.vending");
  RuntimeSettings::appUrl = "com.example.store";
  EXPECT_EQ(ver.GetUrl(), "com.example.store");
  // appUrl is still set from the step above, so this shows that the channel takes precedence over
  // it.
  RuntimeSettings::Channel = PackageChannel::HuaWei;
  EXPECT_EQ(ver.GetUrl(), "com.huawei.appmarket");
}

TEST_F(UpdateVerTest, VersionQueryAddress) {
  struct Case {
    RuntimePlatformType platform;
    const char* g;
    const char* url;
    const char* version;
    const char* expected;
  } cases[] = {
      {RuntimePlatformType::Android, "vq", "https://h/version.php", "1.0.0",
       "https://h/version.php?p=android&g=vq&v=1.0.0"},
      {RuntimePlatformType::iOS, "vq", "https://h/version.php?a=1", "1.2.3",
       "https://h/version.php?a=1&p=ios&g=vq&v=1.2.3"},
      {RuntimePlatformType::Current, "v q", "https://h/v", "1.0.0&x=1#f",
       "https://h/v?p=current&g=v%20q&v=1.0.0%26x%3D1%23f"},
      {RuntimePlatformType::WP, "vq", "https://h/v", "", "https://h/v?p=wp&g=vq&v="},
  };
  for (const Case& c : cases) {
    RuntimeSettings::Platform = c.platform;
    RuntimeSettings::g = c.g;
    // The query starts with "?" or, if the address already has one, continues with "&". Both g and
    // the version are escaped, so "1.0.0&x=1#f" stays one value instead of adding a parameter and
    // a fragment. An empty version still writes "v=".
    EXPECT_EQ(MainIoUtils::GetVersionHttpPath(c.url, c.version), c.expected);
  }
  // Undoes the platform and g of the last row, since the overload below reads them from the same
  // settings.
  RuntimeSettings::RestoreDefaults();
  EXPECT_EQ(MainIoUtils::GetVersionHttpPath("https://h/v", With("1.2.3")),
            "https://h/v?p=android&g=vq&v=1.2.3");
}

TEST_F(UpdateVerTest, ReviewRuleIsASubstringTestAndOnlyTurnsOn) {
  player->Prefs().SetString("country", "DE");
  const UpdateVer valid = With("1.0.1");
  // "1.0.10" contains "1.0.1", which is enough to turn the flag on. The country goes into the
  // running settings, while the saved preference keeps "DE".
  RuntimeSettings::LoadRemoteVersion(R"({"review":"1.0.10","country":"FR"})", valid);
  EXPECT_TRUE(RuntimeSettings::IsAudit);
  EXPECT_EQ(RuntimeSettings::country, "FR");
  EXPECT_EQ(player->Prefs().GetString("country"), "DE");
  // A review text that does not match leaves the flag on, but the absent country does replace "FR"
  // with an empty text.
  RuntimeSettings::LoadRemoteVersion(R"({"review":"2.0.0"})", valid);
  EXPECT_TRUE(RuntimeSettings::IsAudit);
  EXPECT_EQ(RuntimeSettings::country, "");

  // Loading never turned the flag off above, so it has to be reset before the case without a match
  // can be seen.
  RuntimeSettings::RestoreDefaults();
  RuntimeSettings::LoadRemoteVersion(R"({"review":"1.0.2"})", valid);
  EXPECT_FALSE(RuntimeSettings::IsAudit);
}

}  // namespace
}  // namespace launcher
