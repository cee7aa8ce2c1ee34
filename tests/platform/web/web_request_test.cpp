/*
 * Drives WebRequest from end to end against local servers, a temporary device folder and small
 * packages, and checks the result, the error text and the moment of delivery. A typical test
 * builds a request, sends it and lets RunUntil tick the Player until the request reports that it
 * is done. Fetch packs these steps for tests that only need the outcome, while the routine tests
 * await the request inside a coroutine. WebClient is one instance for the process, so the fixture
 * resets process state around its tests, and a test that needs other time-outs calls Configure
 * before it sends.
 */
#include "platform/web/web_request.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/engine/component.h"
#include "platform/engine/player.h"
#include "platform/io/file_ops.h"
#include "platform/process/process_state.h"
#include "platform/web/web_client.h"
#include "support/hostile_zip.h"
#include "support/temp_device.h"
#include "support/test_http_server.h"
#include "support/zip_builder.h"

namespace platform::web {
namespace {

using namespace std::chrono_literals;
using engine::Player;
using engine::Routine;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::TestHttpServer;

// The second parameter is how long one second of a request's own time-out lasts, so tests can
// shorten it: a time-out of 1 with a 100 ms second runs out after 100 ms. The stall time-out is
// given in real milliseconds and is not scaled.
WebSettings Settings(std::chrono::milliseconds stall, std::chrono::milliseconds second = 1s,
                     std::string caFile = "") {
  WebSettings settings;
  settings.stallTimeout = stall;
  settings.secondLength = second;
  settings.caFile = std::move(caFile);
  return settings;
}

// A port nothing listens on: bound once, then released.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so bind lets the system pick a free one, and getsockname then
  // writes the chosen port back into the same address.
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// An empty component that gives a routine an owner: StartRoutine is called on it, and destroying
// its object must end the routine.
class Host : public engine::Component {};

// Each test gets its own Player and server, while the client's state belongs to the process and
// would otherwise leak into the next test. The reset therefore comes both before and after, and
// the default settings are put back after the first one.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessState::ResetAllForTests();
    WebClient::Instance().Configure(Settings(3s));
  }
  void TearDown() override { ProcessState::ResetAllForTests(); }

  // Runs frames until done() holds, for at most bound of real time.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    // The condition is looked at before the clock, so one that already holds returns true without
    // running a frame.
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Game time moves by 1/60 s per turn while the sleep is only 1 ms, so game time and the
      // real-time bound do not run at the same pace.
      player.Tick(1.0 / 60);
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // Takes the request by value and returns a copy of its outcome, because the request ends with
  // this call. If the wait runs out, the test is marked as failed and an empty result is returned:
  // calling Result on an unfinished request would throw.
  WebResult Fetch(WebRequest request) {
    request.Send();
    EXPECT_TRUE(RunUntil([&] { return request.IsDone(); })) << request.Url();
    return request.IsDone() ? request.Result() : WebResult{};
  }

  // Transfers wind down on their own time after a request is gone, so this polls the count with
  // frames still running instead of reading it once.
  bool NoTransfersLeft() {
    return RunUntil([] { return WebClient::Instance().ActiveTransfers() == 0; });
  }

  Player player;
  TestHttpServer server;
};

// One row of the outcome table. The two functions get the server passed in, so a row can set up
// its route first and work out its address afterwards.
struct Outcome {
  std::string name;
  std::function<void(TestHttpServer&)> serve;
  std::function<std::string(TestHttpServer&)> url;
  bool ok;
  std::int64_t code;
  std::string body;
  std::string errorPart;  // "" when the error must be empty
};

TEST_F(WebRequestTest, OutcomesOfTextGets) {
  // The code and the verdict are separate: the truncated body fails although its status was 200,
  // and code 0 means that no HTTP status came in. For 404 and 500 the body must be empty even
  // though the server sends one. The text "onnect" leaves out the first letter so that it matches
  // in either case.
  const std::vector<Outcome> table = {
      {"200 with a body", [](auto& s) { s.ServeText("/a", "hello"); },
       [](auto& s) { return s.Url("/a"); }, true, 200, "hello", ""},
      {"200 empty", [](auto& s) { s.ServeText("/e", ""); }, [](auto& s) { return s.Url("/e"); },
       true, 200, "", ""},
      {"204", [](auto& s) { s.ServeStatus("/n", 204); }, [](auto& s) { return s.Url("/n"); }, true,
       204, "", ""},
      {"404", [](auto& s) { s.ServeStatus("/m", 404, "gone"); },
       [](auto& s) { return s.Url("/m"); }, false, 404, "", "HTTP/1.1 404 Not Found"},
      {"500", [](auto& s) { s.ServeStatus("/f", 500, "oops"); },
       [](auto& s) { return s.Url("/f"); }, false, 500, "", "HTTP/1.1 500 Internal Server Error"},
      {"unrouted path", [](auto&) {}, [](auto& s) { return s.Url("/nothing"); }, false, 404, "",
       "404"},
      {"refused connection", [](auto&) {},
       [](auto&) { return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x"; }, false, 0,
       "", "onnect"},
      {"reset before any answer", [](auto&) {}, [](auto& s) { return s.ResettingUrl("/r"); }, false,
       0, "", ""},
      {"truncated body", [](auto& s) { s.ServeTruncated("/t", "0123456789", 4); },
       [](auto& s) { return s.Url("/t"); }, false, 200, "", ""},
  };
  for (const Outcome& row : table) {
    SCOPED_TRACE(row.name);
    row.serve(server);
    // The address is worked out only now, so ClosedPort picks its port right before the request
    // that must be refused. The 5 is five full seconds under the fixture's settings.
    const WebResult result = Fetch(WebRequest::Get(row.url(server), 5));
    EXPECT_EQ(result.ok, row.ok);
    EXPECT_EQ(result.code, row.code);
    EXPECT_EQ(result.Text(), row.body);
    if (row.ok) {
      EXPECT_THAT(result.error, IsEmpty());
    } else {
      // An empty errorPart is found in every string, so for the reset and truncated rows this line
      // checks nothing; the next one makes sure that a failure still gives some text.
      EXPECT_THAT(result.error, HasSubstr(row.errorPart));
      EXPECT_FALSE(result.error.empty());
    }
  }
}

TEST_F(WebRequestTest, BytesArriveExactlyAndFailuresCarryNoBody) {
  // Zero bytes would cut a C string short, and 0xC3 followed by 0x28 is not valid UTF-8, so
  // handling the body as text on the way would show up here.
  const std::vector<std::uint8_t> binary = {0x00, 0xFF, 0xC3, 0x28, 0x00, 0x7F, 0x80};
  server.ServeBytes("/bin", binary);
  server.ServeStatus("/missing", 404, "a body the client must not pass on");
  EXPECT_EQ(Fetch(WebRequest::Get(server.Url("/bin"))).body, binary);
  const WebResult missing = Fetch(WebRequest::Get(server.Url("/missing")));
  EXPECT_FALSE(missing.ok);
  EXPECT_THAT(missing.body, IsEmpty());

  // A body of many chunks (room for it is reserved from its announced length) comes out whole,
  // and TakeBody hands it over once.
  std::vector<std::uint8_t> large(3 << 20);
  // The quotient shifts the pattern every 251 bytes, so neighbouring blocks differ: large[0] is 0
  // but large[256] is 1. A plain i * 7 would repeat every 256 bytes and could hide a chunk that is
  // out of place.
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  server.ServeBytes("/large", large);
  auto request = WebRequest::Get(server.Url("/large"));
  // There is no body to take before the request is sent, and asking for one is an error rather
  // than an empty vector.
  EXPECT_THROW(request.TakeBody(), std::logic_error);
  request.Send();
  ASSERT_TRUE(RunUntil([&] { return request.IsDone(); }));
  ASSERT_TRUE(request.Result().ok) << request.Result().error;
  EXPECT_TRUE(request.TakeBody() == large);
  EXPECT_THAT(request.Result().body, IsEmpty());
}

TEST_F(WebRequestTest, OwnTimeOutFailsWithCodeZero) {
  // With no byte count given, the route holds back the whole answer, status included. That is why
  // the code expected below is 0 and not 200.
  server.ServeStalled("/hang", "late", std::nullopt);
  // One second lasts 100 ms here; the stall rule (3 s) would come much later.
  WebClient::Instance().Configure(Settings(3s, 100ms));
  const WebResult result = Fetch(WebRequest::Get(server.Url("/hang"), 1));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, 0);
  EXPECT_THAT(result.error, HasSubstr("timed out"));
}

TEST_F(WebRequestTest, NoOwnTimeOutForZeroOrLess) {
  // The answer takes longer than three shortened seconds but well less than the stall time-out.
  WebClient::Instance().Configure(Settings(3s, 100ms));
  server.ServeDelayed("/slow", "done", 300ms);
  // Zero and negative values both mean no limit. Taken as a limit, one shortened second would
  // already end the request after 100 ms, well before the 300 ms answer.
  for (int timeout : {0, -1}) {
    SCOPED_TRACE(timeout);
    const WebResult result = Fetch(WebRequest::Get(server.Url("/slow"), timeout));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.Text(), "done");
  }
}

TEST_F(WebRequestTest, TransfersThatReceiveNothingFailByTheStallRule) {
  WebClient::Instance().Configure(Settings(500ms));
  // Three of the ten bytes arrive and then nothing more, so the status is known when the stall
  // rule strikes. The other route sends nothing at all.
  server.ServeStalled("/mid", "0123456789", 3);
  server.ServeStalled("/silent", "x", std::nullopt);
  const WebResult mid = Fetch(WebRequest::Get(server.Url("/mid")));
  EXPECT_FALSE(mid.ok);
  // The 200 that came in before the stall is kept, but the three bytes received with it are
  // dropped: a failed result has no partial body.
  EXPECT_EQ(mid.code, 200);
  EXPECT_EQ(mid.error, "no data received for 500 ms");
  EXPECT_THAT(mid.body, IsEmpty());
  const WebResult silent = Fetch(WebRequest::Get(server.Url("/silent")));
  EXPECT_FALSE(silent.ok);
  EXPECT_EQ(silent.code, 0);
  EXPECT_EQ(silent.error, "no data received for 500 ms");
}

TEST_F(WebRequestTest, DisposedRequestDeliversNothingAndEndsItsTransfer) {
  server.ServeStalled("/hold", "body", std::nullopt);
  auto request = WebRequest::Get(server.Url("/hold"));
  request.Send();
  // Makes sure the request has reached the server, so that Dispose meets a transfer under way and
  // not one still waiting to start.
  ASSERT_TRUE(server.WaitForRequests("/hold", 1));
  request.Dispose();
  server.ReleaseStalls();
  EXPECT_TRUE(NoTransfersLeft());
  // One more frame gives a late answer the chance to be delivered, which would turn IsDone true.
  player.Tick(0.1);
  EXPECT_FALSE(request.IsDone());
  EXPECT_TRUE(request.Disposed());
  EXPECT_THROW(request.Result(), std::logic_error);
}

TEST_F(WebRequestTest, RoutineOfDestroyedComponentIsNotResumedAndItsTransferEnds) {
  server.ServeStalled("/hold", "body", std::nullopt);
  auto& obj = player.CreateObject("loader");
  auto& host = obj.AddComponent<Host>();
  bool resumed = false;
  // The lambda captures nothing on purpose of lifetime: a coroutine copies its parameters into its
  // own frame, but captures would stay in the temporary closure, which is gone after this
  // statement. The address goes in by value, and the flag by reference to a local that outlives
  // the routine.
  host.StartRoutine([](std::string url, bool& flag) -> Routine {
    auto request = WebRequest::Get(std::move(url));
    co_await request.Send();
    flag = true;
  }(server.Url("/hold"), resumed));
  ASSERT_TRUE(server.WaitForRequests("/hold", 1));
  // The test holds no handle to the request, which is a local of the routine. Its transfer can
  // therefore be ended early only by way of the component that owns the routine.
  player.Destroy(obj);
  player.Tick(0.1);
  // Checked while the server still holds the answer back, so the transfer cannot have ended by
  // completing.
  EXPECT_TRUE(NoTransfersLeft());
  server.ReleaseStalls();
  // With the answer now released, several frames pass in which a routine left behind could still
  // be resumed and set the flag.
  for (int i = 0; i < 5; ++i) player.Tick(0.1);
  EXPECT_FALSE(resumed);
}

TEST_F(WebRequestTest, RoutineResumesOnTheMainThreadInsideAFrame) {
  server.ServeText("/v", "1.2.3");
  auto& host = player.CreateObject("loader").AddComponent<Host>();
  struct Seen {
    std::optional<std::string> text;
    std::thread::id thread;
    bool inTick = false;
  } seen;
  // Everything the routine learns goes into the struct outside, because its own locals end with
  // it. The thread and the frame state are noted after the await, where they describe the
  // resumption and not the start.
  host.StartRoutine([](std::string url, Seen& out) -> Routine {
    auto request = WebRequest::Get(std::move(url), 5);
    const WebResult& result = co_await request.Send();
    out.text = result.Text();
    out.thread = std::this_thread::get_id();
    out.inTick = Player::Current().InTick();
  }(server.Url("/v"), seen));
  // The routine writes text first but does not suspend again, so when it resumes within a Tick on
  // this thread the other two fields are filled before RunUntil looks.
  ASSERT_TRUE(RunUntil([&] { return seen.text.has_value(); }));
  EXPECT_EQ(*seen.text, "1.2.3");
  EXPECT_EQ(seen.thread, std::this_thread::get_id());
  EXPECT_TRUE(seen.inTick);
}

TEST_F(WebRequestTest, AResultAlreadyInStillWaitsForARoutinePhase) {
  // The main thread held up between Send and co_await, long enough for the whole answer: the
  // routine still goes on only in a frame, never inside the call that started it.
  server.ServeText("/fast", "quick");
  auto& host = player.CreateObject("loader").AddComponent<Host>();
  struct Seen {
    bool finishedOnWorker = false;
    std::optional<std::string> text;
    bool inTick = false;
  } seen;
  host.StartRoutine([](std::string url, Seen& out) -> Routine {
    auto request = WebRequest::Get(std::move(url), 5);
    request.Send();
    const auto end = std::chrono::steady_clock::now() + 10s;
    // The routine runs at once inside StartRoutine up to its first await, so this loop blocks the
    // main thread and no frame can run. The count must drop to zero through work on another
    // thread; the ten-second end keeps a stuck transfer from hanging the test.
    while (WebClient::Instance().ActiveTransfers() > 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(1ms);
    }
    // The count is read again because the loop also ends when time runs out.
    out.finishedOnWorker = WebClient::Instance().ActiveTransfers() == 0;
    // Awaits the request itself, since it has already been sent and a second Send would throw.
    const WebResult& result = co_await request;
    out.text = result.Text();
    out.inTick = Player::Current().InTick();
  }(server.Url("/fast"), seen));
  ASSERT_TRUE(seen.finishedOnWorker);
  EXPECT_FALSE(seen.text.has_value()) << "resumed inside StartRoutine";
  // A single frame must be enough, because the answer was complete before the routine began to
  // wait.
  player.Tick(1.0 / 60);
  ASSERT_TRUE(seen.text.has_value());
  EXPECT_EQ(*seen.text, "quick");
  EXPECT_TRUE(seen.inTick);
}

TEST_F(WebRequestTest, ManyRequestsAreUnderWayAtOnce) {
  constexpr int kCount = 12;
  // No room is reserved, so the vector may move its elements as it grows, and requests already
  // sent must stay valid through such a move.
  std::vector<WebRequest> requests;
  for (int i = 0; i < kCount; ++i) {
    const std::string path = "/many/" + std::to_string(i);
    server.ServeStalled(path, "body " + std::to_string(i), std::nullopt);
    requests.push_back(WebRequest::Get(server.Url(path)));
    requests.back().Send();
  }
  // Every request reached the server while none had been answered.
  for (int i = 0; i < kCount; ++i) {
    // This is the proof that they run together: with only six transfers at a time, the seventh
    // request would never arrive, because the first six are held until the release below.
    ASSERT_TRUE(server.WaitForRequests("/many/" + std::to_string(i), 1)) << i;
  }
  server.ReleaseStalls();
  ASSERT_TRUE(RunUntil([&] {
    for (auto& r : requests) {
      if (!r.IsDone()) return false;
    }
    return true;
  }));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_TRUE(requests[i].Result().ok);
    // Each body carries its own number, so answers handed to the wrong request would be noticed.
    EXPECT_EQ(requests[i].Result().Text(), "body " + std::to_string(i));
  }
}

TEST_F(WebRequestTest, PostSendsTheBodyRawWithItsContentType) {
  server.ServeEcho("/post");
  const WebResult result =
      Fetch(WebRequest::Post(server.Url("/post"), R"({"名":"é"})", "application/json", 5));
  ASSERT_TRUE(result.ok) << result.error;
  // The echo puts the received body into a JSON string, which is why its quotes come back with
  // backslashes. The non-ASCII letters return unchanged, so the body was not percent-encoded or
  // form-encoded.
  EXPECT_EQ(result.Text(),
            R"({"method":"POST","contentType":"application/json","body":"{\"名\":\"é\"}"})");
}

TEST_F(WebRequestTest, FileAndPackageAddresses) {
  testing_support::TempDevice device;
  const auto file = device.device.DataFolder() / "local.txt";
  io::WriteFile(file, "on disk");
  // One stored and one deflated entry cover both ways of reading content, and the folder entry is
  // there to be asked for as if it were a file.
  testing_support::ZipBuilder()
      .AddStored("assets/bundle/VersionTemp", R"({"v":"1.0.0"})")
      .AddDeflated("assets/bundle/WWW1.bytes", std::string(50000, 'w'))
      .AddFolder("assets/bundle/sub/")
      .Write(device.device.PackagePath());
  const std::string assets = device.device.PackagedAssetsAddress();
  const std::string package = device.device.PackagePath().string();

  struct Row {
    std::string url;
    bool ok;
    std::string body;
    std::string error;
  };
  // A folder entry counts as missing even though the archive lists it. In the row with "-missing"
  // the suffix becomes part of the package's file name, and the expected error is only the start
  // of the full message. The last row has no "!/" part, so it names no entry at all.
  const std::vector<Row> table = {
      {"file://" + file.string(), true, "on disk", ""},
      {assets + "/bundle/VersionTemp", true, R"({"v":"1.0.0"})", ""},
      {assets + "/bundle/WWW1.bytes", true, std::string(50000, 'w'), ""},
      {assets + "/bundle/WWW9.bytes", false, "", "no entry assets/bundle/WWW9.bytes in " + package},
      {assets + "/bundle/sub/", false, "", "no entry assets/bundle/sub/ in " + package},
      {"jar:file://" + package + "-missing!/assets/x", false, "", "cannot open " + package},
      {"jar:file://" + package, false, "", "malformed address jar:file://" + package},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.url);
    // These addresses need the wider rules set through Allow. The std::move hands the chained
    // request to Fetch, which takes it by value, and -1 leaves it without a time-out of its own.
    const WebResult result =
        Fetch(std::move(WebRequest::Get(row.url, -1).Allow(AddressRules::kPackaged)));
    EXPECT_EQ(result.ok, row.ok);
    // Files and packages have no HTTP status, so the code stays 0 on success as well; callers have
    // to go by ok.
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.Text(), row.body);
    if (row.ok) {
      EXPECT_EQ(result.error, "");
    } else {
      EXPECT_THAT(result.error, HasSubstr(row.error));
    }
  }
  const WebResult missing = Fetch(std::move(
      WebRequest::Get("file://" + file.string() + ".none").Allow(AddressRules::kPackaged)));
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.code, 0);

  // Under the rules for addresses that came from outside, none of them is read.
  for (const std::string& url :
       {"file://" + file.string(), "FILE://" + file.string(), assets + "/bundle/VersionTemp"}) {
    SCOPED_TRACE(url);
    // No call to Allow here, so the default rules apply. The upper-case FILE row shows that the
    // scheme is recognised whatever its case.
    const WebResult refused = Fetch(WebRequest::Get(url, -1));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.code, 0);
    EXPECT_THAT(refused.body, IsEmpty());
    // The refusal names the kind of address and repeats it exactly as given, including its
    // upper-case scheme.
    EXPECT_EQ(
        refused.error,
        (url.starts_with("jar:") ? "package address refused: " : "file address refused: ") + url);
  }
}

TEST_F(WebRequestTest, AnswersBeyondTheirLimitFailWithoutBeingHeld) {
  testing_support::TempDevice device;
  const auto file = device.device.DataFolder() / "local.txt";
  io::WriteFile(file, std::string(3000, 'f'));
  testing_support::ZipBuilder()
      .AddDeflated("assets/bundle/big", std::string(3000, 'z'))
      .Write(device.device.PackagePath());
  // An entry that claims 1 TiB but holds twelve bytes.
  const auto liar = device.device.DataFolder() / "liar.apk";
  io::WriteFile(liar, testing_support::LyingSizeZip("assets/bundle/VersionTemp", "twelve bytes",
                                                    std::uint64_t{1} << 40));
  server.ServeText("/text", std::string(3000, 't'));
  // Announces 3000 bytes and stops after 2000. With a limit of 2500 the bytes that arrive never
  // pass the limit, so only the announced length can cause the refusal.
  server.ServeStalled("/stalled", std::string(3000, 's'), 2000);
  // Without a length announced, and without an end.
  httplib::Server endless;
  // The server sees the refusal only at its next write, on its own thread: waited for below.
  std::mutex endlessMutex;
  std::condition_variable endlessChanged;
  // Written on the server's thread and read on the test's, in both cases under endlessMutex.
  bool endlessStopped = false;
  endless.Get("/endless", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream",
                                          [&](std::size_t, httplib::DataSink& sink) {
                                            // The provider is called again as long as it returns
                                            // true, so the answer grows by 1000 bytes a time.
                                            // Fifty chunks exactly fill the limit of 50000, and
                                            // the next one goes beyond it. Once the client has
                                            // closed the connection the write fails, and that ends
                                            // the answer.
                                            const std::string chunk(1000, 'e');
                                            if (sink.write(chunk.data(), chunk.size())) return true;
                                            {
                                              const std::lock_guard lock(endlessMutex);
                                              endlessStopped = true;
                                            }
                                            endlessChanged.notify_all();
                                            return false;
                                          });
  });
  // Binding comes before the thread starts, so the port is known when the addresses are built.
  const int endlessPort = endless.bind_to_any_port("127.0.0.1");
  std::thread endlessThread([&] { endless.listen_after_bind(); });
  // Declared after the server, the thread and the values its handler refers to, so it is destroyed
  // first, also when the test leaves early. The stop makes listen_after_bind return, without which
  // the join would wait for ever; and a std::thread destroyed while still joinable ends the
  // process.
  struct Finally {
    httplib::Server& server;
    std::thread& thread;
    ~Finally() {
      server.stop();
      thread.join();
    }
  } stopEndless{endless, endlessThread};

  const std::string assets = device.device.PackagedAssetsAddress();
  const std::string endlessUrl = "http://127.0.0.1:" + std::to_string(endlessPort) + "/endless";
  struct Row {
    std::string url;
    std::uint64_t limit;
    bool ok;
    std::string error;
  };
  // The limit is inclusive: 3000 bytes pass at 3000 and fail at 2999, over HTTP and from a package
  // alike. The package with the false size fails in two ways. At 1000 its claimed size alone is
  // too large, although it holds 12 bytes; with no practical limit the entry is read, and the 12
  // bytes then contradict the claim.
  const std::vector<Row> table = {
      {server.Url("/text"), 3000, true, ""},
      {server.Url("/text"), 2999, false, "answer larger than 2999 bytes refused"},
      // Refused on its announced length: the stall after 2000 bytes is never waited for.
      {server.Url("/stalled"), 2500, false, "answer larger than 2500 bytes refused"},
      {endlessUrl, 50000, false, "answer larger than 50000 bytes refused"},
      {"file://" + file.string(), 3000, true, ""},
      {"file://" + file.string(), 100, false, "answer larger than 100 bytes refused"},
      {assets + "/bundle/big", 3000, true, ""},
      {assets + "/bundle/big", 2999, false, "answer larger than 2999 bytes refused"},
      {"jar:file://" + liar.string() + "!/assets/bundle/VersionTemp", 1000, false,
       "answer larger than 1000 bytes refused"},
      {"jar:file://" + liar.string() + "!/assets/bundle/VersionTemp",
       std::numeric_limits<std::uint64_t>::max(), false,
       "holds 12 bytes, its directory says 1099511627776"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.url + " limit " + std::to_string(row.limit));
    const WebResult result = Fetch(std::move(
        WebRequest::Get(row.url, 10).Allow(AddressRules::kPackaged).LimitBody(row.limit)));
    EXPECT_EQ(result.ok, row.ok);
    if (row.ok) {
      EXPECT_EQ(result.body.size(), 3000u);
    } else {
      EXPECT_THAT(result.body, IsEmpty());
      EXPECT_THAT(result.error, HasSubstr(row.error));
    }
  }
  // A caller that names no bound still gets one.
  const WebResult unbounded = Fetch(
      std::move(WebRequest::Get("jar:file://" + liar.string() + "!/assets/bundle/VersionTemp", 10)
                    .Allow(AddressRules::kPackaged)));
  // LimitBody was not called, so the 1 TiB claim is measured against kDefaultBodyLimit, and the
  // message names that value.
  EXPECT_FALSE(unbounded.ok);
  EXPECT_EQ(unbounded.error,
            "answer larger than " + std::to_string(kDefaultBodyLimit) + " bytes refused");
  {
    std::unique_lock lock(endlessMutex);
    // The predicate also covers a server that stopped before this wait began, when the
    // notification has already gone by. The flag gets set only if the client really drops the
    // connection after refusing the answer.
    EXPECT_TRUE(
        endlessChanged.wait_for(lock, std::chrono::seconds(10), [&] { return endlessStopped; }));
  }
  EXPECT_TRUE(NoTransfersLeft());
}

TEST(LoopbackHostTest, OnlyLoopbackNamesAndLiteralsPass) {
  // Case does not matter for the name, the whole 127 block counts, and the IPv6 loopback passes in
  // short or long form, with or without brackets.
  for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.255.0.9", "::1", "[::1]",
                           "[0:0:0:0:0:0:0:1]"}) {
    EXPECT_TRUE(IsLoopbackHost(host)) << host;
  }
  // A name that merely contains localhost is not enough. The unspecified addresses, an IPv4
  // loopback mapped into IPv6, a trailing dot, an unclosed bracket and a host with its port
  // attached are refused too.
  for (const char* host :
       {"", "localhost.example", "mylocalhost", "128.0.0.1", "10.0.0.1", "0.0.0.0", "::", "[::2]",
        "[::1", "::ffff:127.0.0.1", "127.0.0.1.", "localhost:80"}) {
    EXPECT_FALSE(IsLoopbackHost(host)) << host;
  }
}

TEST_F(WebRequestTest, AddressesAndRedirectsOutsideTheRulesAreRefused) {
  server.ServeText("/ok", "fine");
  server.ServeRedirect("/to-local", server.Url("/ok"));
  server.ServeRedirect("/to-plain", "http://example.com/payload");
  server.ServeRedirect("/to-file", "file:///etc/passwd");
  // Points to itself, so only the cap on redirects can end it.
  server.ServeRedirect("/loop", server.Url("/loop"));
  struct Row {
    std::string url;
    bool ok;
    std::int64_t code;
    std::string text;  // the body, or the whole error
  };
  // An address refused at the start has code 0, since nothing was sent. A refused redirect keeps
  // the 302 of the answer that named the target. Plain http is accepted here for loopback hosts
  // only, and the rules are applied again to the target of a redirect.
  const std::vector<Row> table = {
      {server.Url("/to-local"), true, 200, "fine"},
      {"http://localhost:" + std::to_string(server.Port()) + "/ok", true, 200, "fine"},
      {"http://example.com/x", false, 0,
       "plain http refused for host example.com: "
       "http://example.com/x"},
      {"http://10.0.0.1/x", false, 0, "plain http refused for host 10.0.0.1: http://10.0.0.1/x"},
      {"ftp://127.0.0.1/x", false, 0, "unsupported address ftp://127.0.0.1/x"},
      {"not an address", false, 0, "malformed address not an address"},
      {server.Url("/to-plain"), false, 302,
       "redirect to plain http refused: http://example.com/payload"},
      {server.Url("/to-file"), false, 302,
       "redirect to a file address refused: file:///etc/passwd"},
      {server.Url("/loop"), false, 302, "more than 10 redirects"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.url);
    const WebResult result = Fetch(WebRequest::Get(row.url, 5));
    EXPECT_EQ(result.ok, row.ok);
    EXPECT_EQ(result.code, row.code);
    // The error is compared as a whole, so the wording and the address it repeats are both fixed
    // by this table.
    EXPECT_EQ(row.ok ? result.Text() : result.error, row.text);
  }
}

TEST_F(WebRequestTest, SavedBodiesGoToTheirFileAndFailuresLeaveNone) {
  testing_support::TempDevice device;
  testing_support::ZipBuilder()
      .AddDeflated("assets/bundle/entry", "from the package")
      .Write(device.device.PackagePath());
  std::vector<std::uint8_t> large(3 << 20);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 13 + 7);
  server.ServeBytes("/large", large);
  server.ServeText("/empty", "");
  server.ServeRedirect("/moved", server.Url("/large"));
  server.ServeStatus("/missing", 404, "not here");
  server.ServeTruncated("/cut", "0123456789", 4);
  const std::string largeText(large.begin(), large.end());
  const auto folder = device.device.DataFolder();
  struct Row {
    std::string url;
    std::uint64_t limit;
    std::optional<std::string> saved;  // nullopt: the request fails and leaves no file
  };
  // The large body passes at exactly its size and fails one byte below. The redirected row must
  // save the final answer only, and the empty answer must still leave a file, with nothing in it.
  const std::vector<Row> table = {
      {server.Url("/large"), large.size(), largeText},
      {server.Url("/moved"), large.size(), largeText},
      {server.Url("/empty"), 10, ""},
      {device.device.PackagedAssetsAddress() + "/bundle/entry", 100, "from the package"},
      {server.Url("/large"), large.size() - 1, std::nullopt},
      {server.Url("/missing"), 100, std::nullopt},
      {server.Url("/cut"), 100, std::nullopt},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.url + " limit " + std::to_string(row.limit));
    const auto file = folder / "body.~partial";
    // The old content is 33 bytes long, more than the 16 from the package, so a file that was
    // overwritten without being emptied would keep a tail. It also means that a failed request
    // must remove a file that was there before.
    io::WriteFile(file, "stale bytes of an earlier attempt");
    const WebResult result = Fetch(std::move(WebRequest::Get(row.url, 10)
                                                 .Allow(AddressRules::kPackaged)
                                                 .LimitBody(row.limit)
                                                 .SaveBodyTo(file)));
    EXPECT_EQ(result.ok, row.saved.has_value()) << result.error;
    // Holds for success as well: the bytes go to the file and are not kept in the result.
    EXPECT_THAT(result.body, IsEmpty());
    if (row.saved) {
      EXPECT_EQ(io::ReadText(file), *row.saved);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file));
    }
  }
  const WebResult noFolder =
      Fetch(std::move(WebRequest::Get(server.Url("/large")).SaveBodyTo(folder / "none" / "body")));
  // The parent folder does not exist and is not created for the caller; the request fails with the
  // path in its error.
  EXPECT_FALSE(noFolder.ok);
  EXPECT_THAT(noFolder.error, HasSubstr("cannot open for writing " + (folder / "none").string()));
}

TEST_F(WebRequestTest, PostAnswered303GoesOnAsGet) {
  server.ServeEcho("/echo");
  // The status is given here because the default, as the redirect table shows, is 302.
  server.ServeRedirect("/moved", server.Url("/echo"), 303);
  const WebResult result =
      Fetch(WebRequest::Post(server.Url("/moved"), "{}", "application/json", 5));
  ASSERT_TRUE(result.ok) << result.error;
  // The echo reports the method of the second request, which shows the switch from POST.
  EXPECT_THAT(result.Text(), HasSubstr(R"("method":"GET")"));
}

TEST_F(WebRequestTest, MisuseIsAnError) {
  {
    // No route exists for this address, which does not matter: the two checks concern a request
    // that has been sent, whatever its answer.
    auto sent = WebRequest::Get(server.Url("/x"));
    sent.Send();
    EXPECT_THROW(sent.LimitBody(1), std::logic_error);
    EXPECT_THROW(sent.Allow(AddressRules::kPackaged), std::logic_error);
  }
  server.ServeText("/a", "x");
  auto request = WebRequest::Get(server.Url("/a"));
  // Asking whether an unsent request is done is allowed and gives false, while asking for its
  // result throws.
  EXPECT_FALSE(request.IsDone());
  EXPECT_THROW(request.Result(), std::logic_error);
  request.Send();
  EXPECT_THROW(request.Send(), std::logic_error);
  auto disposed = WebRequest::Get(server.Url("/a"));
  disposed.Dispose();
  EXPECT_THROW(disposed.Send(), std::logic_error);
}

// A certificate for 127.0.0.1 signed by its own key.
struct SelfSigned {
  // Key and certificate belong to this struct and are freed in its destructor, so it has to
  // outlive their use by a server.
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string pem;
  SelfSigned() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts 60 seconds in the past and ends an hour from now, so a small difference
    // between clock readings does not make the certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // The first extension names the IP address that the client compares with the host it called.
    // The second marks the certificate as an authority, so that it can serve as its own root when
    // loaded from a CA file.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      // X509_add_ext stores a copy, so the extension made here still has to be freed.
      X509_add_ext(cert, extension, -1);
      X509_EXTENSION_free(extension);
    }
    // The signature covers the fields and extensions above, so it must be made after the last of
    // them is set.
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data pointer refers to memory inside the BIO, so the text is copied out before the BIO
    // is freed.
    pem.assign(data, static_cast<std::size_t>(size));
    BIO_free(bio);
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST_F(WebRequestTest, HttpsChecksTheServerCertificate) {
  SelfSigned identity;
  httplib::SSLServer secure(identity.cert, identity.key);
  // Neither a refused handshake nor an idle kept-alive connection may hold up the stop.
  secure.set_read_timeout(0, 200000);
  secure.set_keep_alive_max_count(1);
  secure.Get("/secure", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  const int port = secure.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { secure.listen_after_bind(); });
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/secure";

  const WebResult untrusted = Fetch(WebRequest::Get(url));
  // Nothing vouches for the signer yet, so the handshake fails before any HTTP status, which
  // leaves the code at 0.
  EXPECT_FALSE(untrusted.ok);
  EXPECT_EQ(untrusted.code, 0);
  EXPECT_THAT(untrusted.error, HasSubstr("certificate"));

  testing_support::TempFolder folder;
  const auto ca = folder.path() / "ca.pem";
  io::WriteFile(ca, identity.pem);
  // The CA file is the only change that matters between the two fetches: same server, same
  // address, and now the certificate is accepted.
  WebClient::Instance().Configure(Settings(60s, 1s, ca.string()));
  const WebResult trusted = Fetch(WebRequest::Get(url));
  EXPECT_TRUE(trusted.ok) << trusted.error;
  EXPECT_EQ(trusted.Text(), "secret");

  // Stop comes first, since the thread returns from listen_after_bind only then. The checks above
  // are all EXPECT, which carries on after a failure; an ASSERT would return early and skip the
  // join.
  secure.stop();
  serving.join();
}

}  // namespace
}  // namespace platform::web
