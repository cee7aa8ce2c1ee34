/*
 * Exercises a key-value store that keeps typed values in memory and writes them to a JSON file on
 * Save. Where persistence matters, a test changes the player's own store and then opens a second
 * Preferences on the same path, which sees only what was saved. Failures come back as a false
 * result plus one line in the log that the fixture collects.
 */
#include "platform/engine/preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/io/file_ops.h"
#include "support/temp_device.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::EngineTest;

class PreferencesTest : public EngineTest {
 protected:
  ::testing_support::TempFolder temp;
  // Members are initialised in declaration order, so temp has to stay above this line.
  std::filesystem::path file = temp.path() / "prefs.json";
};

TEST_F(PreferencesTest, ValuesKeepTheirKindAcrossLaunches) {
  Preferences& prefs = player.Prefs();
  EXPECT_TRUE(prefs.Open(file));
  EXPECT_EQ(prefs.GetInt("FirstInstall", 0), 0);
  prefs.SetInt("FirstInstall", 1);
  prefs.SetString("country", "FR");
  prefs.SetString("empty", "");
  prefs.SetFloat("volume", 2.0f);
  prefs.SetInt("ZoneKey", -7);
  ASSERT_TRUE(prefs.Save());
  // A successful Save leaves no temporary file beside the real one.
  EXPECT_FALSE(io::Exists(io::TemporaryNameFor(file)));

  Preferences next(player.Log());  // the next launch
  ASSERT_TRUE(next.Open(file));
  EXPECT_EQ(next.GetInt("FirstInstall", 0), 1);
  EXPECT_EQ(next.GetString("country"), "FR");
  EXPECT_TRUE(next.HasKey("empty"));
  EXPECT_EQ(next.GetString("empty", "d"), "");
  EXPECT_EQ(next.GetFloat("volume"), 2.0f);
  EXPECT_EQ(next.GetInt("ZoneKey"), -7);
  // The wrong kind, or no key, gives the default.
  EXPECT_EQ(next.GetInt("volume", 5), 5);
  EXPECT_EQ(next.GetString("FirstInstall", "none"), "none");
  EXPECT_EQ(next.GetFloat("missing", 0.5f), 0.5f);
  EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(PreferencesTest, ChangesWithoutSaveStayInMemory) {
  Preferences& prefs = player.Prefs();
  prefs.Open(file);
  prefs.SetInt("IsQAAccount", 1);
  prefs.Save();
  // These edits follow the only Save, so the file still holds 1, which the second store reads at
  // the end.
  prefs.SetInt("IsQAAccount", 0);
  prefs.SetString("IsQAAccount", "text now");  // another kind replaces the key
  EXPECT_EQ(prefs.GetInt("IsQAAccount", 9), 9);
  prefs.DeleteKey("IsQAAccount");
  EXPECT_FALSE(prefs.HasKey("IsQAAccount"));
  Preferences other(player.Log());
  other.Open(file);
  EXPECT_EQ(other.GetInt("IsQAAccount"), 1);
}

TEST_F(PreferencesTest, UnreadableFileGivesAnEmptyStoreAndAnErrorLine) {
  for (const std::string text : {"not json", R"({"k":{"int":"x"}})", R"({"k":{"int":1,"text":""}})",
                                 R"({"k":{"int":4294967296}})", "[1]"}) {
    SCOPED_TRACE(text);
    // Without this, the count of one error line below would fail from the second text on.
    log.Clear();
    // One bad entry rejects the whole file: an int given as text, an entry with two kinds at once,
    // or 4294967296, which is 2^32 and too big for 32 bits. Valid JSON with an array at the top is
    // refused too.
    io::WriteFile(file, text);
    Preferences prefs(player.Log());
    EXPECT_FALSE(prefs.Open(file));
    EXPECT_FALSE(prefs.HasKey("k"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("Preferences: cannot read " + file.string()));
    EXPECT_EQ(io::ReadText(file), text);  // left alone until the next Save
  }
}

TEST_F(PreferencesTest, FailedSaveKeepsTheValuesAndSaysSo) {
  Preferences& prefs = player.Prefs();
  // A file that does not exist yet is no error for Open, so the single log line comes from Save,
  // which does not create the folder.
  prefs.Open(temp.path() / "missing-folder" / "prefs.json");
  prefs.SetString("country", "DE");
  EXPECT_FALSE(prefs.Save());
  EXPECT_EQ(prefs.GetString("country"), "DE");
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0], HasSubstr("Preferences: cannot save: cannot open for writing"));
}

TEST_F(PreferencesTest, StoreNeverOpenedLivesInMemory) {
  Preferences& prefs = player.Prefs();
  prefs.SetInt("a", 1);
  // With no path there is nothing to write, and that counts as success.
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(prefs.GetInt("a"), 1);
  EXPECT_FALSE(prefs.File().has_value());
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("a"));
}

}  // namespace
}  // namespace platform::engine
