/*
 * Checks how a server zone is picked at start-up. A usable zone already set or stored is kept;
 * otherwise a row of the "Country" table decides, found by country, or by device language when no
 * country is known. Tests set preferences and static fields, script the native language answer,
 * call CalcZoneID or SyncCountry, and read the result from the fields, the preference store and
 * the log. RuntimeSettings is static, so loops over cases must reset it along with the
 * preferences, or one row would leak into the next.
 */
#include "launcher/runtime_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "launcher/launcher_log.h"
#include "launcher/launcher_resources.h"
#include "launcher_test.h"
#include "platform/process/process_state.h"

namespace launcher {
namespace {

using launcher_testing::LauncherTest;

// Two games, tied priorities, a negative priority, a language list with capitals and blanks,
// and a country ("MC") whose first row belongs to the other game.
constexpr const char* kTable = R"([
  {"id":1,"prop":5,"zone":1,"country":"US","country2":"CA","lang":"en","pack":"vq"},
  {"id":2,"prop":5,"zone":2,"country":"GB","country2":"IE","lang":" EN , en-gb","pack":"vq"},
  {"id":3,"prop":3,"zone":3,"country":"DE","country2":"AT","lang":"de","pack":"vq"},
  {"id":6,"prop":-1,"zone":6,"country":"CN","country2":"TW","lang":"zh","pack":"vq"},
  {"id":7,"prop":9,"zone":11,"country":"FR","country2":"MC","lang":"fr,de","pack":"wz"},
  {"id":10,"prop":2,"zone":8,"country":"KR","country2":"MC","lang":"ko","pack":"vq"}
])";

class RuntimeSettingsTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    player->Resources().AddText("Country", kTable);
  }
  // The language is spliced into the JSON answer without escaping, so a quote or backslash in it
  // would break the answer itself. Spaces and capitals pass through, which the trimming cases
  // need.
  void Language(const std::string& language) {
    host->ScriptKeyed("VelmoTool", "trn_deviceLanguage",
                      R"({"code":1,"result":")" + language + R"("})");
  }
  // The info lines without the SDK log's traffic lines.
  std::vector<std::string> EngineInfos() const {
    std::vector<std::string> lines;
    for (const std::string& line : Infos()) {
      if (!line.starts_with("call native") && !line.starts_with("native response")) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  std::string StoredFile() const {
    std::ifstream in(device->device.PreferencesFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(RuntimeSettingsTest, ZoneChoice) {
  // Language matching splits a row's list at commas and compares trimmed, lower-cased pieces: "
  // en-GB " becomes "en-gb", which row 2 holds in " EN , en-gb", so zone 2 and country GB result.
  // "EN" fits rows 1 and 2, both of priority 5, and the earlier one is kept. "zh" fits only a row
  // of priority -1, so zone 1 comes from the fallback. Countries are compared as written: "de" is
  // not "DE" and falls back too. "MC" passes over the "wz" row and takes zone 8.
  struct Case {
    const char* name;
    std::int32_t storedZone;  // 0: none stored
    std::int32_t presetZone;
    const char* country;
    const char* language;
    std::int32_t zone;
    std::int32_t storedAfter;
    const char* countryAfter;
  } cases[] = {
      {"stored zone wins", 4, -1, "", "en", 4, 4, ""},
      {"preset zone stays", 0, 7, "", "en", 7, 0, ""},
      {"stored zone 0 reads the table", 0, -1, "DE", "", 3, 3, "DE"},
      {"stored zone -1 reads the table", -1, -1, "DE", "", 3, 3, "DE"},
      {"tied languages: first row", 0, -1, "", "EN", 1, 1, "US"},
      {"pieces trimmed and lower-cased", 0, -1, "", " en-GB ", 2, 2, "GB"},
      {"first row of another game, then ours", 0, -1, "MC", "", 8, 8, "MC"},
      {"exact country codes", 0, -1, "de", "", 1, 1, "de"},
      {"negative priority never counts", 0, -1, "", "zh", 1, 1, ""},
      {"language of another game only", 0, -1, "", "fr", 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The defaults come back before the row's values go in; in the other order the reset would
    // wipe the preset zone and country.
    RuntimeSettings::RestoreDefaults();
    player->Prefs().DeleteAll();
    if (c.storedZone != 0) player->Prefs().SetInt("ZoneKey", c.storedZone);
    RuntimeSettings::ServerZoneID = c.presetZone;
    RuntimeSettings::country = c.country;
    Language(c.language);
    RuntimeSettings::CalcZoneID();
    EXPECT_EQ(RuntimeSettings::ServerZoneID, c.zone);
    EXPECT_EQ(player->Prefs().GetInt("ZoneKey", 0), c.storedAfter);
    EXPECT_EQ(RuntimeSettings::country, c.countryAfter);
    EXPECT_FALSE(player->Prefs().HasKey("country")) << "the language stage stores no country";
  }
}

TEST_F(RuntimeSettingsTest, LogLinesOfTheLanguageAndCountryStages) {
  Language("en-gb");
  RuntimeSettings::CalcZoneID();
  EXPECT_EQ(EngineInfos(),
            (std::vector<std::string>{"1 ServerZoneID-1", "newZoneID0", "1 country",
                                      "curLanguageen-gb", "2 countryGB", "2 ServerZoneID2",
                                      "counntryItem.countryGB", "counntryItem pacvq"}));
  log->Clear();
  // ServerZoneID is 2 by now, so this call ends after its first line and the language and table
  // stages log nothing.
  RuntimeSettings::CalcZoneID();
  EXPECT_EQ(EngineInfos(), std::vector<std::string>{"1 ServerZoneID2"});
}

// The language comes from the native side and the country from the version record: a line of
// the zone stages carries only their bounded prefix.
TEST_F(RuntimeSettingsTest, OutsideLanguageAndCountryReachTheLogBounded) {
  const std::string huge(1 << 20, 'q');
  for (bool fromRecord : {false, true}) {
    SCOPED_TRACE(fromRecord ? "country" : "language");
    log->Clear();
    RuntimeSettings::ServerZoneID = -1;
    // The pass before stored a fallback zone. Left in place it would end the search early, and the
    // long country would not be put to the test.
    player->Prefs().DeleteKey(RuntimeSettings::ZoneKey);
    RuntimeSettings::country = fromRecord ? huge : "";
    Language(fromRecord ? "en" : huge);
    RuntimeSettings::CalcZoneID();
    ASSERT_FALSE(EngineInfos().empty());
    for (const std::string& line : EngineInfos()) EXPECT_LT(line.size(), 2 * kLogPrefixBytes);
  }
}

// The Country table is a text the user may name: the row a country matches reaches the log
// bounded too.
TEST_F(RuntimeSettingsTest, MatchedTableRowReachesTheLogBounded) {
  const std::string huge(1 << 19, 'r');
  // This text replaces the fixture's table: "ZZ" is in no row of kTable, so zone 4 can only come
  // from here. The row matches through country2 while the half-megabyte text sits in country, the
  // field the matched-row line prints.
  player->Resources().AddText("Country", R"([{"id":1,"prop":5,"zone":4,"country":")" + huge +
                                             R"(","country2":"ZZ","lang":"en","pack":"vq"}])");
  RuntimeSettings::ServerZoneID = -1;
  player->Prefs().DeleteKey(RuntimeSettings::ZoneKey);
  RuntimeSettings::country = "ZZ";
  Language("en");
  RuntimeSettings::CalcZoneID();
  EXPECT_EQ(RuntimeSettings::ServerZoneID, 4);
  ASSERT_FALSE(EngineInfos().empty());
  for (const std::string& line : EngineInfos()) EXPECT_LT(line.size(), 2 * kLogPrefixBytes);
}

TEST_F(RuntimeSettingsTest, NoRowOfThisGameStoresMinusOne) {
  RuntimeSettings::g = "zz";
  RuntimeSettings::country = "US";
  RuntimeSettings::CalcZoneID();
  EXPECT_EQ(RuntimeSettings::ServerZoneID, -1);
  // The failed search is written to the store as well. It does not stick, because a stored -1
  // counts as no zone and the next run reads the table again.
  EXPECT_EQ(player->Prefs().GetInt("ZoneKey", 0), -1);
  EXPECT_EQ(Infos().back(), "3 ServerZoneID-1");
  EXPECT_NE(StoredFile().find("ZoneKey"), std::string::npos) << "the store was saved";
}

TEST_F(RuntimeSettingsTest, MissingOrBrokenTableAndFailingLanguageDoNotStopTheStartUp) {
  struct Case {
    const char* name;
    const char* table;  // nullptr: no "Country" text
    const char* answer;
    std::size_t errors;
  } cases[] = {
      {"missing table", nullptr, R"({"code":1,"result":"en"})", 1},
      {"not a row list", R"({"rows":[]})", R"({"code":1,"result":"en"})", 1},
      {"wrong field type", R"([{"prop":"5"}])", R"({"code":1,"result":"en"})", 1},
      {"language call fails", kTable, "not a map", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeSettings::RestoreDefaults();
    player->Prefs().DeleteAll();
    player->Resources().Remove("Country");
    if (c.table != nullptr) player->Resources().AddText("Country", c.table);
    host->ScriptKeyed("VelmoTool", "trn_deviceLanguage", c.answer);
    // Only errors of the call below should count. The first three rows answer "en" and fail on the
    // table; the last has a good table and fails on the language, so the one error expected has
    // one cause.
    log->Clear();
    RuntimeSettings::SyncCountry("");
    EXPECT_EQ(Errors().size(), c.errors);
    // This compares addresses and not text: the last row holds the very pointer kTable. A table
    // that cannot be read leaves no row to fall back on, so the zone is -1.
    const std::int32_t expected = c.table == kTable ? 1 : -1;  // fallback of the good table
    EXPECT_EQ(RuntimeSettings::ServerZoneID, expected);
    EXPECT_EQ(player->Prefs().GetInt("ZoneKey", 0), expected);
  }
}

// A stored country beats the one passed in, but an empty stored text counts as nothing stored. The
// key is written even when both are empty, which is why HasKey is checked apart from the text.
TEST_F(RuntimeSettingsTest, SyncCountry) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    const char* remote;
    const char* country;
    const char* storedAfter;
  } cases[] = {
      {"DE", "FR", "DE", "DE"},
      {nullptr, "FR", "FR", "FR"},
      {nullptr, "", "", ""},
      {"", "KR", "KR", "KR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    RuntimeSettings::RestoreDefaults();
    player->Prefs().DeleteAll();
    if (c.stored != nullptr) player->Prefs().SetString("country", c.stored);
    Language("");
    RuntimeSettings::SyncCountry(c.remote);
    EXPECT_EQ(RuntimeSettings::country, c.country);
    EXPECT_TRUE(player->Prefs().HasKey("country"));
    EXPECT_EQ(player->Prefs().GetString("country"), c.storedAfter);
  }
}

TEST_F(RuntimeSettingsTest, ChineseChannels) {
  const std::pair<PackageType, bool> cases[] = {
      {PackageType::EN, false}, {PackageType::EA, false},  {PackageType::SEA, false},
      {PackageType::CN, true},  {PackageType::CNVX, true}, {PackageType::CNDB, true}};
  for (const auto& [type, chinese] : cases) {
    RuntimeSettings::PackageType = type;
    EXPECT_EQ(RuntimeSettings::CNChannel(), chinese) << static_cast<int>(type);
  }
}

TEST_F(RuntimeSettingsTest, ShippedTextsLoad) {
  // The fixture's table goes first, so the rows read below can only be shipped ones.
  player->Resources().Remove("Country");
  EXPECT_EQ(AddLauncherTexts(player->Resources()), 3u);
  const std::vector<CountryData> rows = RuntimeSettings::LoadCountryTable();
  EXPECT_TRUE(Errors().empty());
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].pack, "vq");
  EXPECT_EQ(player->Resources().LoadText("Size"), "50\n");
}

TEST_F(RuntimeSettingsTest, DefaultsComeBackWithAProcessReset) {
  RuntimeSettings::UseSDK = false;
  RuntimeSettings::VersionURL.clear();
  // This change is made inside the object the pointer leads to, so a reset that only put the
  // pointer back would leave "9.9.9" in place.
  RuntimeSettings::CurResVersion->MainVersionData.v = "9.9.9";
  platform::ProcessState::ResetAllForTests();
  EXPECT_TRUE(RuntimeSettings::UseSDK);
  EXPECT_EQ(RuntimeSettings::VersionURL.size(), 3u);
  for (const std::string& url : RuntimeSettings::VersionURL) {
    EXPECT_TRUE(url.starts_with("https://") && url.ends_with("/version.php")) << url;
  }
  EXPECT_EQ(RuntimeSettings::CurResVersion->MainVersionData.v, "-1");
  EXPECT_EQ(RuntimeSettings::Version.ToVersionStringLite(), "0.0.3");
}

}  // namespace
}  // namespace launcher
