// The whole update on a simulated device against a real loopback server: success, every fault
// of the matrix ending in its dialog (and the update finishing once the fault is gone), the
// lock-step batches, resumption after the process died, and hostile file lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "launcher/file_check_rule.h"
#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/qx_base_mono.h"
#include "launcher/qy_update_res_item_content.h"
#include "launcher/runtime_settings.h"
#include "launcher/tidy_up.h"
#include "launcher/update_file_data.h"
#include "platform/io/file_ops.h"
#include "platform/web/web_client.h"
#include "update_chain_fixture.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using launcher_testing::ResourceSet;

const ResourceSet kPackaged{"1.0.0",
                            {{"a.txt", "alpha"},
                             {"ui/b.bin", std::string("\x00\xff\x01\xfe", 4)},
                             {"c.txt", "same everywhere"}}};
// Changed, kept, added in a new folder, and two new files with one content (one md5).
const ResourceSet kRemote{"1.0.1",
                          {{"a.txt", "alpha, second edition"},
                           {"ui/b.bin", std::string("\x00\xff\x01\xfe", 4)},
                           {"c.txt", "same everywhere"},
                           {"d/e.txt", "new in a new folder"},
                           {"f.txt", "shared"},
                           {"g/h.txt", "shared"}}};

class UpdateTest : public launcher_testing::UpdateChainTest {
 protected:
  void SetUp() override {
    UpdateChainTest::SetUp();
    WritePackage(kPackaged);
  }
  // A launch from the entry component.
  void Launch() { BuildScene(/*withEntrance=*/true); }
  std::size_t Fetches(std::string_view file) const {
    return server.RequestCount(CdnPath(kRemote, file));
  }
  bool Stored(std::string_view file) const {
    return fs::exists(MainIoUtils::BundlePath() + kRemote.Md5Of(file));
  }
};

TEST_F(UpdateTest, FirstLaunchCopiesThenUpdatesToTheRemoteVersion) {
  Publish(kRemote);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_EQ(Entries(), 1);
  EXPECT_TRUE(OpenDialogs().empty());
  ExpectBundleHolds(kRemote);
  EXPECT_EQ(platform::io::ReadText(MainIoUtils::FileListBundlePath()), kRemote.FileListJson());
  EXPECT_EQ(platform::io::ReadText(MainIoUtils::VersionBundlePath()),
            check->RomateResVersion->VersionStr);
  EXPECT_EQ(check->RomateResVersion->MainVersionData.v, "1.0.1");
  // Only the changed and added files travel; the shared content once.
  EXPECT_EQ(Fetches("a.txt"), 1u);
  EXPECT_EQ(Fetches("ui/b.bin"), 0u);
  EXPECT_EQ(Fetches("d/e.txt"), 1u);
  // Both files of one content come in the same batch; the tidy-up copies one to the other.
  EXPECT_EQ(Fetches("f.txt"), 1u);
  EXPECT_EQ(Fetches("g/h.txt"), 1u);
  EXPECT_TRUE(RuntimeSettings::Update);

  // The next launch finds everything current: no copy, no download.
  Kill();
  Publish(kRemote);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_EQ(Fetches("a.txt"), 1u);
  const std::vector<std::string> infos = Infos();
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "Update  StartCopyRes_Step4_1"), 0);
  ExpectBundleHolds(kRemote);
}

struct Fault {
  const char* name;
  std::function<void()> apply;
  int dialog;  // 0: the game is entered without it
  bool recovers = true;
};

TEST_F(UpdateTest, EveryFaultEndsInItsDialogAndTheUpdateFinishesOnceItIsGone) {
  const std::string list = CdnPath(kRemote, "FileList");
  const std::string file = CdnPath(kRemote, "a.txt");
  const std::string body = kRemote.files[0].second;
  const Fault faults[] = {
      {"version 404", [&] { server.ServeStatus("/version", 404); }, 1010},
      {"version 500", [&] { server.ServeStatus("/version", 500); }, 1010},
      {"version reset", [&] { RuntimeSettings::VersionURL = {server.ResettingUrl("/version")}; },
       1010},
      {"version truncated", [&] { server.ServeTruncated("/version", VersionJson(kRemote), 9); },
       1010},
      {"file list 404", [&] { server.ServeStatus(list, 404); }, 0, false},
      {"file list 500", [&] { server.ServeStatus(list, 500); }, 1009},
      {"file list truncated", [&] { server.ServeTruncated(list, kRemote.FileListJson(), 20); },
       1009},
      {"file list corrupted",
       [&] { server.ServeText(list, "{\"Files\":{\"a.txt\":{\"size\":\"7\"}}}"); }, 1009},
      {"file list reset",
       [&] {
         server.ServeJson("/version", R"({"v":"1.0.1","data":{"url":")" +
                                          server.ResettingUrl("/cdn/1.0.1") + R"("}})");
       },
       1009, false},
      {"file list without Files", [&] { server.ServeText(list, "{}"); }, 1009},
      {"file list negative size",
       [&] { server.ServeText(list, R"({"Files":{"a.txt":{"path":"a.txt","size":-5}}})"); }, 1009},
      {"file list on the device's own files",
       [&] {
         const fs::path local = device->root.path() / "local";
         platform::io::CreateFolders(local);
         platform::io::WriteFile(local / "FileList", kRemote.FileListJson());
         server.ServeJson("/version",
                          R"({"v":"1.0.1","data":{"url":"file://)" + local.string() + R"("}})");
       },
       1009, false},
      {"file list beyond the text bound",
       [&] {
         server.ServeText(list,
                          std::string(QXBaseMono::MaxTextBytes, ' ') + kRemote.FileListJson());
       },
       1009},
      {"file list address of megabytes",
       [&] {
         server.ServeJson("/version", R"({"v":"1.0.1","data":{"url":")" +
                                          server.Url("/" + std::string(3 << 20, 'u')) + R"("}})");
       },
       1009, false},
      {"version beyond the text bound",
       [&] {
         server.ServeJson("/version",
                          std::string(QXBaseMono::MaxTextBytes, ' ') + VersionJson(kRemote));
       },
       1010},
      {"file without end", [&] { server.ServeText(file, body + std::string(1 << 20, '+')); }, 1012},
      {"file 404", [&] { server.ServeStatus(file, 404); }, 1012},
      {"file 500", [&] { server.ServeStatus(file, 500); }, 1012},
      {"file truncated", [&] { server.ServeTruncated(file, body, 5); }, 1012},
      {"file corrupted",
       [&] {
         std::string bad = body;
         bad[3] = static_cast<char>(bad[3] ^ 0x20);
         server.ServeText(file, bad);
       },
       1012},
      {"file stalled",
       [&] {
         // The stall rule is the fault here: short, yet far above what a loaded machine needs
         // to answer the other files.
         platform::web::WebClient::Instance().Configure(
             {.stallTimeout = 500ms, .secondLength = 1s, .caFile = ""});
         server.ServeStalled(file, body, 4);
       },
       1012},
      {"too little disk", [&] { tools->Script("getFreeDiskSpace", std::int64_t{5}); }, 1003},
  };
  bool first = true;
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    if (!first) {
      Kill();
      platform::io::DeleteFolder(device->device.DataFolder() / "bundle");
    }
    first = false;
    Publish(kRemote);
    fault.apply();
    const std::size_t fetchesBefore = Fetches("a.txt");
    const std::size_t othersBefore = Fetches("d/e.txt");
    Launch();
    if (fault.dialog == 0) {
      ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
      EXPECT_TRUE(OpenDialogs().empty());
      ExpectBundleHolds(kPackaged);
      continue;
    }
    ASSERT_TRUE(RunUntil([&] { return !OpenDialogs().empty(); }));
    Frames(3);
    EXPECT_EQ(OpenDialogs(), std::vector<int>{fault.dialog});
    for (const std::string& line : Errors()) EXPECT_LT(line.size(), 4 * kLogPrefixBytes);
    EXPECT_EQ(Entries(), 0);
    EXPECT_FALSE(fs::exists(MainIoUtils::BundlePath() + kRemote.Md5Of("a.txt")))
        << "nothing unchecked is stored";
    if (fault.dialog == 1012) {
      // Three passes, each fetching only the failing file again.
      EXPECT_EQ(Fetches("a.txt") - fetchesBefore, 3u);
      EXPECT_EQ(Fetches("d/e.txt") - othersBefore, 1u);
    }
    if (fault.dialog == 1003) {
      EXPECT_EQ(Errors().back(), "SownAssetDiskSizeNotEnough  spaceSize 5 fileSize 10");
    }
    if (!fault.recovers) continue;
    Publish(kRemote);
    RuntimeSettings::VersionURL = {server.Url("/version")};
    tools->ClearScripts();
    Confirm();
    ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
    EXPECT_TRUE(OpenDialogs().empty());
    ExpectBundleHolds(kRemote);
  }
}

TEST_F(UpdateTest, RetriesRunThreePassesPerRound) {
  Publish(kRemote);
  server.ServeStatus(CdnPath(kRemote, "a.txt"), 500);
  Launch();
  for (std::size_t round = 1; round <= 2; ++round) {
    ASSERT_TRUE(RunUntil([&] { return DialogOpen(1012); }));
    EXPECT_EQ(Fetches("a.txt"), 3 * round);
    EXPECT_EQ(check->m_CurRetryDownTimes, 0);
    Confirm();
  }
  EXPECT_EQ(Entries(), 0);
}

// Starts step 10 directly with the whole set as the difference.
class DownloadTest : public UpdateTest {
 protected:
  void StartDownload(const ResourceSet& set) {
    BuildScene(false);
    auto remote = std::make_shared<UpdateVer>();
    remote->LoadRemoteVersion(VersionJson(set));
    check->RomateResVersion = remote;
    const UpdateFileData list = UpdateFileData::FromJson(set.FileListJson());
    std::vector<UpdateFileItem> diff;
    for (const auto& [key, item] : list.Files) diff.push_back(item);
    check->StartDownLoadRomateFile_Step10(remote, diff, list);
  }
  void Store(const ResourceSet& set, std::size_t index) {
    platform::io::WriteFile(MainIoUtils::BundlePath() + set.Md5Of(set.files[index].first),
                            set.files[index].second);
  }
  std::size_t Fetched(const ResourceSet& set) const {
    std::size_t n = 0;
    for (const auto& [path, content] : set.files) n += server.RequestCount(CdnPath(set, path));
    return n;
  }
  static ResourceSet Numbered(int count) {
    ResourceSet set{"1.0.1", {}};
    for (int i = 0; i < count; ++i) {
      // An even length: the check reads pairs of bytes, and a last odd byte counts only as
      // "one byte more", whatever its value.
      const std::string number = std::to_string(100000 + i);
      set.files.push_back({"f" + std::to_string(i), "file number " + number});
    }
    return set;
  }
};

struct BatchCase {
  const char* name;
  std::vector<std::size_t> stored;  // already under their md5 names
  std::size_t firstBatch;           // requests of the first batch
};

class BatchTest : public DownloadTest, public ::testing::WithParamInterface<BatchCase> {};

// Each case has a server of its own: a released stall stays released.
TEST_P(BatchTest, FiveAtMostAndTheNextBatchOnlyWhenAllHaveEnded) {
  const BatchCase& c = GetParam();
  const ResourceSet set = Numbered(12);
  for (const auto& [path, content] : set.files) {
    server.ServeStalled(CdnPath(set, path), content, std::nullopt);
  }
  for (std::size_t index : c.stored) Store(set, index);
  StartDownload(set);
  // Every request of the batch has gone out; no further one while they are open.
  ASSERT_TRUE(RunUntil([&] { return Fetched(set) == c.firstBatch; }));
  Frames(5);
  EXPECT_EQ(Fetched(set), c.firstBatch);
  EXPECT_EQ(check->OpenRequests(), c.firstBatch);
  server.ReleaseStalls();
  std::size_t peak = 0;
  ASSERT_TRUE(RunUntil([&] {
    peak = std::max(peak, check->OpenRequests());
    return Entries() > 0;
  }));
  EXPECT_LE(peak, 5u);
  EXPECT_EQ(Fetched(set), 12 - c.stored.size());
  ExpectBundleHolds(set);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, BatchTest,
    ::testing::Values(BatchCase{"none", {}, 5}, BatchCase{"first", {0}, 5},
                      BatchCase{"two_leading_one_later", {0, 1, 4}, 4},
                      BatchCase{"all_but_three", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3}),
    [](const ::testing::TestParamInfo<BatchCase>& param) { return param.param.name; });

TEST_F(DownloadTest, ARetryPassOfMoreThanFiveRunsInBatchesToo) {
  const ResourceSet set = Numbered(7);
  for (const auto& [path, content] : set.files) server.ServeStatus(CdnPath(set, path), 500);
  StartDownload(set);
  std::size_t peak = 0;
  ASSERT_TRUE(RunUntil([&] {
    peak = std::max(peak, check->OpenRequests());
    return DialogOpen(1012);
  }));
  EXPECT_LE(peak, 5u);
  EXPECT_EQ(Fetched(set), 3u * 7) << "three passes of all seven";

  // The player's retry: a pass of seven again, five at a time.
  for (const auto& [path, content] : set.files) {
    server.ServeStalled(CdnPath(set, path), content, std::nullopt);
  }
  Confirm();
  ASSERT_TRUE(RunUntil([&] { return Fetched(set) == 3u * 7 + 5; }));
  Frames(5);
  EXPECT_EQ(Fetched(set), 3u * 7 + 5);
  EXPECT_EQ(check->OpenRequests(), 5u);
  server.ReleaseStalls();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_EQ(Fetched(set), 4u * 7);
  ExpectBundleHolds(set);
}

TEST_F(DownloadTest, StoredFilesAllFinishInsideTheFirstBatchWithoutARequest) {
  const ResourceSet set = Numbered(1000);
  for (std::size_t i = 0; i < set.files.size(); ++i) Store(set, i);
  StartDownload(set);
  // Every item ended inside step 12 and step 13 followed in the same call.
  EXPECT_EQ(check->m_DownLoadSucessFiles.size(), 1000u);
  EXPECT_EQ(platform::io::ReadText(MainIoUtils::FileListBundlePath()), set.FileListJson());
  EXPECT_EQ(Fetched(set), 0u);
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_EQ(BundleFiles().size(), 1000u + 2);  // the files, FileList, Version
}

TEST_F(DownloadTest, AFileListThatCannotBeWrittenFailsTheUpdateAndItsRetryWritesBoth) {
  const ResourceSet set = Numbered(3);
  for (std::size_t i = 0; i < set.files.size(); ++i) Store(set, i);
  // A folder with something in it where the list goes makes its write fail.
  const fs::path list = MainIoUtils::FileListBundlePath();
  platform::io::CreateFolders(list / "blocker");
  StartDownload(set);
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1011); }));
  EXPECT_EQ(Entries(), 0);
  EXPECT_FALSE(fs::exists(MainIoUtils::VersionBundlePath()))
      << "the version never runs ahead of the list";

  platform::io::DeleteFolder(list);
  Confirm();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_EQ(platform::io::ReadText(list), set.FileListJson());
  EXPECT_EQ(platform::io::ReadText(MainIoUtils::VersionBundlePath()),
            check->RomateResVersion->VersionStr);
  ExpectBundleHolds(set);
}

TEST_F(UpdateTest, ResumesAfterTheProcessDiedMidDownload) {
  Publish(kRemote);
  const std::string late = "d/e.txt";
  server.ServeStalled(CdnPath(kRemote, late), "new in a new folder", 3);
  Launch();
  // Every item of the batch but the stalled one has ended (f.txt and g/h.txt share one stored
  // file, so the file alone does not say both answers are in).
  ASSERT_TRUE(RunUntil([&] { return check->m_DownLoadSucessFiles.size() == 3; }));
  EXPECT_TRUE(Stored("a.txt"));
  EXPECT_TRUE(Stored("f.txt"));
  ASSERT_TRUE(server.WaitForRequests(CdnPath(kRemote, late), 1));
  EXPECT_EQ(check->OpenRequests(), 1u);

  Kill();
  // What a write cut short by the dying process would leave: never taken as finished.
  const fs::path stored = MainIoUtils::BundlePath() + kRemote.Md5Of(late);
  platform::io::CreateFolders(stored.parent_path());
  std::ofstream(DownloadTemporaryPath(stored, late)) << "new in";
  Publish(kRemote);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_TRUE(OpenDialogs().empty());
  EXPECT_EQ(Fetches("a.txt"), 1u) << "a stored file is not fetched again";
  EXPECT_EQ(Fetches(late), 2u);
  ExpectBundleHolds(kRemote);
}

// A file where the new list needs a folder and a folder where it needs a file: the old ones
// stand in the way unless something still names them.
const ResourceSet kShapeOld{"1.0.0",
                            {{"a.txt", "alpha"},
                             {"d", "a file that becomes a folder"},
                             {"levels/one", "a folder that becomes a file"},
                             {"c.txt", "same everywhere"}}};
const ResourceSet kShapeNew{"1.0.1",
                            {{"a.txt", "alpha, second edition"},
                             {"d/e.txt", "now below d"},
                             {"levels", "now a file"},
                             {"c.txt", "same everywhere"},
                             {"f.txt", "shared"},
                             {"g/h.txt", "shared"}}};

TEST_F(UpdateTest, AFileBecomesAFolderAndAFolderAFile) {
  WritePackage(kShapeOld);
  Publish(kShapeNew);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0 || !OpenDialogs().empty(); }));
  EXPECT_TRUE(OpenDialogs().empty());
  ExpectBundleHolds(kShapeNew);

  // A stray file no list names is as much in the way.
  Kill();
  platform::io::DeleteFolder(device->device.DataFolder() / "bundle");
  Publish(kRemote);
  server.ServeStatus(CdnPath(kRemote, "FileList"), 404);
  WritePackage(kPackaged);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  Kill();
  platform::io::WriteFile(MainIoUtils::BundlePath() + "d", "in the way");
  Publish(kRemote);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0 || !OpenDialogs().empty(); }));
  EXPECT_TRUE(OpenDialogs().empty());
  ExpectBundleHolds(kRemote);
}

// The process dies after each step of the tidy-up in turn: at that moment every path of the
// old list holds its old or its new file (only what stood in the new list's way may be gone),
// every new path holds its new file or nothing, and the next launch finishes the update.
TEST_F(UpdateTest, AKillAtAnyStepOfTheTidyUpLeavesEveryPathWholeAndTheNextLaunchFinishes) {
  WritePackage(kShapeOld);
  const std::map<std::string, std::string> before(kShapeOld.files.begin(), kShapeOld.files.end());
  const std::map<std::string, std::string> after(kShapeNew.files.begin(), kShapeNew.files.end());
  const UpdateFileData remote = UpdateFileData::FromJson(kShapeNew.FileListJson());
  const fs::path bundle = MainIoUtils::BundlePath();
  std::size_t stepCount = 1;
  for (std::size_t done = 0; done <= stepCount; ++done) {
    SCOPED_TRACE("killed after step " + std::to_string(done));
    // The old store in force, and every changed file downloaded under its stored name.
    Kill();
    platform::io::DeleteFolder(device->device.DataFolder() / "bundle");
    Publish(kShapeNew);
    server.ServeStatus(CdnPath(kShapeNew, "FileList"), 404);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
    const auto local = UpdateFileData::ReadFile("test", MainIoUtils::FileListBundlePath());
    ASSERT_TRUE(local);
    const std::vector<UpdateFileItem> diff = UpdateFileData::CalcResDiffList(*local, remote);
    std::vector<const UpdateFileItem*> placed;
    for (const UpdateFileItem& item : diff) {
      platform::io::WriteFile(bundle / *item.md5, after.at(std::string(*item.path)));
      placed.push_back(&item);
    }
    std::string error;
    const auto steps = PlanTidyUp(bundle, placed, remote, &error);
    ASSERT_TRUE(steps) << error;
    stepCount = steps->size();
    ASSERT_LE(done, stepCount);
    for (std::size_t i = 0; i < done; ++i) RunTidyStep((*steps)[i]);
    Kill();

    const std::map<std::string, std::string> files = BundleFiles();
    for (const auto& [path, content] : before) {
      const auto found = files.find(path);
      const bool inTheWay = !after.contains(path);
      if (found == files.end()) {
        EXPECT_TRUE(inTheWay) << "missing " << path;
        continue;
      }
      const auto updated = after.find(path);
      EXPECT_TRUE(found->second == content ||
                  (updated != after.end() && found->second == updated->second))
          << path << " holds " << found->second;
    }
    for (const auto& [path, content] : after) {
      const auto found = files.find(path);
      if (found != files.end() && !before.contains(path)) {
        EXPECT_EQ(found->second, content) << path;
      }
    }

    Publish(kShapeNew);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Entries() > 0 || !OpenDialogs().empty(); }));
    EXPECT_TRUE(OpenDialogs().empty());
    ExpectBundleHolds(kShapeNew);
  }
  EXPECT_GT(stepCount, kShapeNew.files.size()) << "the plan removes what is in the way";
}

TEST_F(UpdateTest, NamesThatNeedEscapingAreDownloadedUnderTheirOwnNames) {
  // "%41.txt" and "A.txt" side by side: a raw "%41" would fetch the other file.
  ResourceSet remote = kPackaged;
  remote.version = "1.0.1";
  remote.files.insert(remote.files.end(), {{"my file.txt", "blank"},
                                           {"a#b/c?d=1.txt", "hash and query"},
                                           {"%41.txt", "percent"},
                                           {"A.txt", "capital"},
                                           {"niveau/é.json", "accent"}});
  Publish(remote);
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0 || !OpenDialogs().empty(); }));
  EXPECT_TRUE(OpenDialogs().empty());
  EXPECT_EQ(Entries(), 1);
  ExpectBundleHolds(remote);
  for (const char* name : {"my file.txt", "a#b/c?d=1.txt", "%41.txt", "A.txt", "niveau/é.json"}) {
    EXPECT_EQ(server.RequestCount(CdnPath(remote, name)), 1u) << name;
  }
}

TEST_F(UpdateTest, HostileFileListsWriteNothingOutsideTheBundle) {
  const std::string md5 = FileCheckMd5(std::string("evil"));
  auto entry = [&](const std::string& key, const std::string& path, const std::string& sum) {
    return "\"" + key + "\":{\"path\":\"" + path + "\",\"md5\":\"" + sum + "\",\"size\":4}";
  };
  const std::string outside = (device->root.path() / "abs").string();
  struct Case {
    const char* name;
    std::string list;
    int dialog;
  } cases[] = {
      {"parent", "{\"Files\":{" + entry("../evil", "../evil", md5) + "}}", 1012},
      {"absolute", "{\"Files\":{" + entry("abs", outside, md5) + "}}", 1012},
      {"backslash", "{\"Files\":{" + entry("a\\\\b", "..\\\\evil", md5) + "}}", 1012},
      {"nul", "{\"Files\":{" + entry("x", "x\\u0000/../../evil", md5) + "}}", 1012},
      {"md5 leaving", "{\"Files\":{" + entry("ok", "ok", md5 + "/../../evil") + "}}", 1012},
      {"md5 parent", "{\"Files\":{" + entry("ok", "ok", "..") + "}}", 1012},
      // A store file's name where a digest belongs: the store file is never taken as fetched.
      {"md5 a store file", "{\"Files\":{" + entry("x.txt", "x.txt", "c.txt") + "}}", 1012},
      {"megabytes of name and md5",
       "{\"Files\":{" +
           entry(std::string(1 << 20, 'n'), std::string(1 << 20, 'n'),
                 md5 + std::string(1 << 20, 'f')) +
           "}}",
       1012},
      {"duplicate",
       "{\"Files\":{" + entry("a.txt", "a.txt", md5) + "," + entry("a.txt", "../evil", md5) + "}}",
       1009},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) Kill();
    first = false;
    platform::io::DeleteFolder(device->device.DataFolder() / "bundle");
    const std::vector<std::string> before = FilesOutsideBundle();
    Publish(kRemote);
    server.ServeText(CdnPath(kRemote, "FileList"), c.list);
    server.ServeText(CdnPath(kRemote, "ok"), "evil");
    Launch();
    ASSERT_TRUE(RunUntil([&] { return !OpenDialogs().empty(); }));
    EXPECT_EQ(OpenDialogs(), std::vector<int>{c.dialog});
    EXPECT_EQ(FilesOutsideBundle(), before);
    for (const std::string& line : Errors()) EXPECT_LT(line.size(), 4 * kLogPrefixBytes);
    EXPECT_EQ(server.RequestCount(CdnPath(kRemote, "ok")), 0u);
    EXPECT_FALSE(fs::exists(device->root.path() / "evil"));
    EXPECT_FALSE(fs::exists(device->device.DataFolder() / "evil"));
    ExpectBundleHolds(kPackaged);
  }
}

TEST_F(UpdateTest, AByteOrderMarkOnTheAnswersIsSkippedAndNeverStored) {
  const std::string mark = "\xEF\xBB\xBF";
  Publish(kRemote);
  server.ServeText("/version", mark + VersionJson(kRemote), "application/json");
  server.ServeText(CdnPath(kRemote, "FileList"), mark + kRemote.FileListJson());
  Launch();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  EXPECT_TRUE(OpenDialogs().empty());
  ExpectBundleHolds(kRemote);
  EXPECT_EQ(platform::io::ReadText(MainIoUtils::FileListBundlePath()), kRemote.FileListJson());
  EXPECT_FALSE(platform::io::ReadText(MainIoUtils::VersionBundlePath()).starts_with(mark));
  EXPECT_EQ(check->RomateResVersion->MainVersionData.v, "1.0.1");
}

}  // namespace
}  // namespace launcher
