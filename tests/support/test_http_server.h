#pragma once
// TestHttpServer: a real HTTP server on a loopback port chosen by the system, for tests that
// exercise the web client and everything built on it.
//
// Each path gets one behaviour: a body (text, bytes, JSON, a file), a status, a delayed answer,
// a stall, a truncated body, a redirect or an echo of the request. Stalls and delays wait on an
// event the test releases (ReleaseStalls), bounded so a forgotten release cannot hang a run;
// the destructor releases them. ResettingUrl is a second listener that resets every connection
// before answering.
//
//   testing_support::TestHttpServer server;
//   server.ServeText("/version", R"({"v":"1.2.3"})");
//   server.ServeStatus("/missing", 404);
//   server.ServeStalled("/slow", "abcdef", 3);        // headers and "abc", then nothing
//   std::string url = server.Url("/version");           // "http://127.0.0.1:<port>/version"
//   ...
//   server.WaitForRequests("/slow", 1);                 // bounded wait on the request's arrival
//   server.ReleaseStalls();

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testing_support {

// One request as the server saw it.
struct SeenRequest {
  std::string method;
  std::string path;
  std::string contentType;
  std::string body;
};

class TestHttpServer {
 public:
  // How long a stall or delay waits at most without ReleaseStalls.
  static constexpr std::chrono::seconds kStallBound{20};

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view path) const;
  // An address on a second loopback listener that resets each connection (no answer at all).
  std::string ResettingUrl(std::string_view path);

  void ServeText(std::string path, std::string body, std::string contentType = "text/plain");
  void ServeBytes(std::string path, std::vector<std::uint8_t> body);
  void ServeJson(std::string path, std::string json);
  // Every file below folder under prefix + its relative path ("/cdn" + "/a/b.txt"); 404 for
  // others.
  void ServeFolder(std::string prefix, std::filesystem::path folder);
  void ServeStatus(std::string path, int status, std::string body = "");
  // Answers after delay (or at ReleaseStalls, if earlier).
  void ServeDelayed(std::string path, std::string body, std::chrono::milliseconds delay);
  // sendFirst nullopt: no answer at all until released; otherwise the status line, headers with
  // the full Content-Length and the first sendFirst bytes, then nothing until released (then
  // the rest).
  void ServeStalled(std::string path, std::string body, std::optional<std::size_t> sendFirst);
  // Headers with the full Content-Length, the first sendFirst bytes, then the connection closes.
  void ServeTruncated(std::string path, std::string body, std::size_t sendFirst);
  void ServeRedirect(std::string path, std::string location, int status = 302);
  // Answers {"method":...,"contentType":...,"body":...} as JSON.
  void ServeEcho(std::string path);

  void ReleaseStalls();
  // Waits (bounded) until count requests for path have arrived; false when the bound passed.
  bool WaitForRequests(std::string_view path, std::size_t count,
                       std::chrono::milliseconds bound = std::chrono::seconds(10));
  std::size_t RequestCount(std::string_view path) const;
  std::vector<SeenRequest> Requests() const;

 private:
  struct Resetter;
  struct Routes;

  void Note(const SeenRequest& seen);
  // Waits until released or until the bound; true when released.
  bool WaitReleased(std::chrono::milliseconds bound);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<Resetter> resetter_;
  std::shared_ptr<Routes> routes_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<SeenRequest> seen_;
};

}  // namespace testing_support
