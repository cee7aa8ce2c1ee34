/*
 * Runs the fetch methods of QXBaseMono against a test HTTP server and checks what reaches the
 * callback: text or bytes, the success flag and a code. A fetch returns without waiting for its
 * answer, so a test starts its requests and then runs frames, mostly through Until, while the
 * callbacks fill a vector of outcomes. Answers held back by the server are let go with
 * ReleaseStalls, which lets a test fix the order of events. The remaining tests cover file and
 * package addresses, refused addresses, a destroyed component, a throwing callback and the version
 * label.
 */
#include "launcher/qx_base_mono.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher_test.h"
#include "platform/io/file_ops.h"
#include "platform/ui/ui_elements.h"
#include "platform/web/web_client.h"
#include "support/test_http_server.h"
#include "support/zip_builder.h"

namespace launcher {
namespace {

using namespace std::chrono_literals;
using launcher_testing::LauncherTest;

// What one callback delivered. The optional keeps "no bytes" apart from "empty bytes", and code
// starts at -1, which no test expects, so an unset code cannot pass for a delivered one.
struct Outcome {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string text;
  bool ok = false;
  std::int64_t code = -1;
};

class QXBaseMonoTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // Seconds of a request's own time-out last 50 ms here, so the one that must expire does so
    // at once; requests that must succeed get time-outs of seconds, and the stall rule stays
    // long except where a test is about it: a loaded machine may be slow to answer.
    platform::web::WebClient::Instance().Configure(
        {.stallTimeout = 5s, .secondLength = 50ms, .caFile = ""});
    // The pointer is only borrowed from the object; after player->Destroy on that object it must
    // not be used again.
    mono = &player->CreateObject("Root").AddComponent<QXBaseMono>();
  }

  // The callback holds a reference to the vector, so the vector must outlive the request. Loops
  // that make a new vector for each case therefore wait with Until before the case ends.
  QXBaseMono::TextCallback Into(std::vector<Outcome>& outcomes) {
    return [&outcomes](const std::string& text, bool ok, std::int64_t code) {
      outcomes.push_back({std::nullopt, text, ok, code});
    };
  }
  QXBaseMono::BytesCallback BytesInto(std::vector<Outcome>& outcomes) {
    return [&outcomes](const std::optional<std::vector<std::uint8_t>>& bytes, bool ok,
                       std::int64_t code) {
      outcomes.push_back({bytes, "", ok, code});
    };
  }
  // Frames until count outcomes arrived, bounded by wall time.
  void Until(const std::vector<Outcome>& outcomes, std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (outcomes.size() < count && std::chrono::steady_clock::now() < end) {
      // Simulated time moves by 10 ms a frame while the thread really sleeps about 1 ms, which
      // leaves the transfer time to progress between frames.
      player->Tick(0.01);
      std::this_thread::sleep_for(1ms);
    }
    // Equality, not "at least": a callback that has already run twice fails here just as a missing
    // one does.
    ASSERT_EQ(outcomes.size(), count);
  }

  testing_support::TestHttpServer server;
  QXBaseMono* mono = nullptr;
};

TEST_F(QXBaseMonoTest, TextGetOutcomes) {
  server.ServeText("/ok", "body");
  server.ServeText("/empty", "");
  server.ServeStatus("/missing", 404, "not here");
  server.ServeStatus("/broken", 500, "oops");
  server.ServeDelayed("/slow", "late", 5s);
  server.ServeTruncated("/cut", "0123456789", 4);
  // The body is MaxTextBytes + 3 bytes long, so it is over the limit although the JSON at its end
  // is well formed.
  server.ServeText("/huge", std::string(QXBaseMono::MaxTextBytes + 1, ' ') + "{}");
  struct Case {
    std::string url;
    // In request-seconds of 50 ms: 100 allows 5 s, while 1 runs out after 50 ms, long before the 5
    // s delay of "/slow".
    int timeout;
    std::string text;
    bool ok;
    // Success reports 0, not 200. A failure reports the HTTP status if one arrived, so a body that
    // is cut short or too long gives 200, and 0 if none did, as after a time-out or a reset.
    std::int64_t code;
  } cases[] = {
      {server.Url("/ok"), 100, "body", true, 0},      {server.Url("/empty"), 0, "", true, 0},
      {server.Url("/missing"), -1, "", false, 404},   {server.Url("/broken"), 100, "", false, 500},
      {server.Url("/slow"), 1, "", false, 0},         {server.Url("/cut"), 100, "", false, 200},
      {server.ResettingUrl("/x"), 100, "", false, 0}, {server.Url("/huge"), 100, "", false, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    log->Clear();
    std::vector<Outcome> outcomes;
    mono->Load(c.url, Into(outcomes), c.timeout);
    Until(outcomes, 1);
    EXPECT_EQ(outcomes[0].text, c.text);
    EXPECT_EQ(outcomes[0].ok, c.ok);
    EXPECT_EQ(outcomes[0].code, c.code);
    EXPECT_EQ(Infos().front(), " MainUpdate  LoadWebResText  " + c.url);
    if (c.ok) {
      EXPECT_TRUE(Errors().empty());
    } else {
      // A failed fetch logs exactly one error, which starts with the code, as in "404 error ", and
      // ends with the address.
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_TRUE(Errors()[0].starts_with(std::to_string(c.code) + " error "));
      EXPECT_TRUE(Errors()[0].ends_with(" url " + c.url));
    }
  }
  server.ReleaseStalls();
}

TEST_F(QXBaseMonoTest, NoTimeoutWaitsForADelayedAnswer) {
  // Three request-seconds here; the stall rule kept well away, so only a time-out could fail it.
  platform::web::WebClient::Instance().Configure(
      {.stallTimeout = 5s, .secondLength = 50ms, .caFile = ""});
  server.ServeDelayed("/slow", "late", 150ms);
  // Zero and a negative number both mean that there is no time-out, so the answer must arrive in
  // either case.
  for (int timeout : {0, -1}) {
    std::vector<Outcome> outcomes;
    mono->Load(server.Url("/slow"), Into(outcomes), timeout);
    Until(outcomes, 1);
    EXPECT_TRUE(outcomes[0].ok) << timeout;
    EXPECT_EQ(outcomes[0].text, "late");
  }
}

TEST_F(QXBaseMonoTest, ByteGetKeepsNoBytesApartFromEmptyBytes) {
  // Zero bytes would end a C string early, and 0xC3 followed by 0x28 is not valid UTF-8, so a
  // detour through text would show up as changed bytes.
  const std::vector<std::uint8_t> binary{0, 0xFF, 0xC3, 0x28, 0, 10};
  server.ServeBytes("/bin", binary);
  server.ServeBytes("/none", {});
  server.ServeStatus("/missing", 404);
  std::vector<Outcome> outcomes;
  mono->LoadBytes(server.Url("/bin"), BytesInto(outcomes), 1 << 20);
  mono->LoadBytes(server.Url("/none"), BytesInto(outcomes), 1 << 20);
  mono->LoadBytes(server.Url("/missing"), BytesInto(outcomes), 1 << 20);
  Until(outcomes, 3);
  // The three requests run together and may finish in any order, so outcomes are told apart by
  // their code and not by their position.
  for (const Outcome& o : outcomes) {
    if (o.code == 404) {
      EXPECT_FALSE(o.ok);
      EXPECT_FALSE(o.bytes.has_value());
    } else {
      EXPECT_TRUE(o.ok);
      // An empty body that arrived is a present, empty vector; only the failed request has no
      // vector.
      ASSERT_TRUE(o.bytes.has_value());
      EXPECT_TRUE(*o.bytes == binary || o.bytes->empty());
    }
  }
  EXPECT_EQ(Infos()[0], " MainUpdate  LoadWebResText  " + server.Url("/bin"));
}

TEST_F(QXBaseMonoTest, AStalledByteGetFailsByTheStallRule) {
  // Replaces the 5 s stall rule of SetUp. LoadBytes is given no time-out in this test, so the 300
  // ms rule is what has to end the request, well inside the 10 s that Until allows.
  platform::web::WebClient::Instance().Configure(
      {.stallTimeout = 300ms, .secondLength = 50ms, .caFile = ""});
  server.ServeStalled("/stall", "abcdef", 3);
  std::vector<Outcome> outcomes;
  mono->LoadBytes(server.Url("/stall"), BytesInto(outcomes), 1 << 20);
  Until(outcomes, 1);
  EXPECT_FALSE(outcomes[0].ok);
  // The part of the body that did arrive is not handed over.
  EXPECT_FALSE(outcomes[0].bytes.has_value());
  server.ReleaseStalls();
}

TEST_F(QXBaseMonoTest, PostSendsJson) {
  server.ServeEcho("/echo");
  std::vector<Outcome> outcomes;
  // The accented letter shows that the body reaches the server with its non-ASCII text unchanged.
  mono->LoadPost(server.Url("/echo"), R"({"name":"é"})", Into(outcomes), 5);
  Until(outcomes, 1);
  ASSERT_TRUE(outcomes[0].ok);
  // The server answers with a description of the request it received, so the checks below see what
  // was really sent.
  const auto echo = testing_support::MapOf(outcomes[0].text);
  EXPECT_EQ(echo.Find("method")->AsText(), "POST");
  EXPECT_EQ(echo.Find("contentType")->AsText(), "application/json");
  EXPECT_EQ(echo.Find("body")->AsText(), R"({"name":"é"})");
  EXPECT_EQ(Infos()[0], " MainUpdate  LoadWebResText url  " + server.Url("/echo"));
  EXPECT_EQ(Infos()[1], R"( MainUpdate  LoadWebResText data  {"name":"é"})");
}

TEST_F(QXBaseMonoTest, ManyAtOnceEachAnswerOnce) {
  std::vector<Outcome> outcomes;
  // A download batch: five at once; the last one asked answers first, the others only after
  // its answer has been delivered.
  for (int i = 0; i < 4; ++i) {
    const std::string path = "/f" + std::to_string(i);
    server.ServeStalled(path, path, std::nullopt);
  }
  server.ServeText("/f4", "/f4");
  for (int i = 0; i < 5; ++i) mono->Load(server.Url("/f" + std::to_string(i)), Into(outcomes), 0);
  // While the other four are held only "/f4" can answer, which proves that a waiting request does
  // not block a later one.
  Until(outcomes, 1);
  server.ReleaseStalls();
  Until(outcomes, 5);
  std::vector<std::string> texts;
  // Sorted on a copy, because the four released answers may come in any order; outcomes keeps the
  // order of arrival for the last check. A lost or doubled answer would change the list.
  for (const Outcome& o : outcomes) texts.push_back(o.text);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"/f0", "/f1", "/f2", "/f3", "/f4"}));
  EXPECT_EQ(outcomes.front().text, "/f4");
}

TEST_F(QXBaseMonoTest, ADestroyedComponentGetsNoCallbackAndItsTransferEnds) {
  server.ServeStalled("/stall", "abcdef", std::nullopt);
  std::vector<Outcome> outcomes;
  mono->Load(server.Url("/stall"), Into(outcomes), 0);
  // Waits until the request has reached the server, so that the component is destroyed in the
  // middle of a live transfer and not before it began.
  ASSERT_TRUE(server.WaitForRequests("/stall", 1));
  player->Destroy(mono->gameObject());
  player->Tick(0.01);
  server.ReleaseStalls();
  const auto end = std::chrono::steady_clock::now() + 5s;
  // No frame runs in this loop: the transfer has to end without further help from the player.
  while (platform::web::WebClient::Instance().ActiveTransfers() > 0 &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(platform::web::WebClient::Instance().ActiveTransfers(), 0u);
  // Gives a late callback several frames in which to show itself before the vector is checked.
  for (int i = 0; i < 5; ++i) player->Tick(0.01);
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(QXBaseMonoTest, AThrowingCallbackIsLoggedAndTheNextFetchWorks) {
  server.ServeText("/ok", "body");
  std::vector<Outcome> outcomes;
  bool thrown = false;
  // The exception must not escape from Tick, or it would end the test here; it has to turn into a
  // log entry that carries its message.
  mono->Load(
      server.Url("/ok"),
      [&](const std::string&, bool, std::int64_t) {
        thrown = true;
        throw std::runtime_error("callback failed");
      },
      5);
  // Until cannot serve here, since this callback records no outcome; the flag is set before the
  // throw for the same reason.
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!thrown && std::chrono::steady_clock::now() < end) player->Tick(0.01);
  ASSERT_TRUE(thrown);
  EXPECT_EQ(log->Texts(platform::engine::LogLevel::kException),
            std::vector<std::string>{"callback failed"});
  mono->Load(server.Url("/ok"), Into(outcomes), 5);
  Until(outcomes, 1);
  EXPECT_TRUE(outcomes[0].ok);
}

TEST_F(QXBaseMonoTest, FileAndPackageAddresses) {
  const auto data = device->device.DataFolder();
  platform::io::WriteFile(data / "local.txt", "from a file");
  testing_support::ZipBuilder()
      .AddDeflated("assets/bundle/VersionTemp", R"({"v":"1.2.0"})")
      .Write(device->device.PackagePath());
  const std::string file = "file://" + (data / "local.txt").string();
  const std::string packaged = device->device.PackagedAssetsAddress() + "/bundle/VersionTemp";
  // These rules admit file and package addresses. Calls that leave the argument out, as at the end
  // of this test, get the rules that refuse both.
  const auto packagedRules = QXBaseMono::AddressRules::kPackaged;
  std::vector<Outcome> outcomes;
  mono->Load(file, Into(outcomes), -1, packagedRules);
  // Each request is awaited before the next one starts, so the indexes used below match the order
  // of the calls.
  Until(outcomes, 1);
  mono->Load(packaged, Into(outcomes), -1, packagedRules);
  Until(outcomes, 2);
  mono->Load(device->device.PackagedAssetsAddress() + "/bundle/none", Into(outcomes), -1,
             packagedRules);
  Until(outcomes, 3);
  EXPECT_EQ(outcomes[0].text, "from a file");
  EXPECT_EQ(outcomes[1].text, R"({"v":"1.2.0"})");
  EXPECT_FALSE(outcomes[2].ok);
  // A missing package entry has no HTTP status to report, hence 0.
  EXPECT_EQ(outcomes[2].code, 0);

  // The same addresses out of a record are never read.
  log->Clear();
  mono->Load(file, Into(outcomes), -1);
  Until(outcomes, 4);
  mono->Load(packaged, Into(outcomes), -1);
  Until(outcomes, 5);
  for (std::size_t i : {3u, 4u}) {
    EXPECT_FALSE(outcomes[i].ok);
    EXPECT_EQ(outcomes[i].text, "");
    EXPECT_EQ(outcomes[i].code, 0);
  }
  // A refusal uses the same line format as a failed transfer, so the address appears twice: once
  // in the reason and once after " url ".
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "0 error file address refused: " + file + " url " + file,
                          "0 error package address refused: " + packaged + " url " + packaged}));
}

TEST_F(QXBaseMonoTest, PlainHttpToAnotherHostIsRefused) {
  std::vector<Outcome> outcomes;
  mono->Load("http://version.vq-shell.example/version.php", Into(outcomes), 5);
  Until(outcomes, 1);
  // The refusal arrives through the callback like other failures, so a caller needs no second way
  // of handling errors.
  EXPECT_FALSE(outcomes[0].ok);
  EXPECT_EQ(outcomes[0].code, 0);
}

TEST_F(QXBaseMonoTest, VersionLabel) {
  mono->FreshVersion("R", "1.2.3");
  EXPECT_TRUE(Infos().empty()) << "no label, no log";
  // The label is found as "MainCanvas/Version" below the component's own object, and the string
  // goes into its Text component.
  auto& canvas = player->CreateObject("MainCanvas");
  canvas.SetParent(&mono->gameObject());
  auto& label = player->CreateObject("Version");
  label.SetParent(&canvas);
  auto& text = label.AddComponent<platform::ui::Text>();
  mono->FreshVersion("R", "1.2.3");
  EXPECT_EQ(text.text, "R 1.2.3");
  EXPECT_EQ(Infos(), std::vector<std::string>{"V == R 1.2.3"});
}

}  // namespace
}  // namespace launcher
