/*
 * Runs an httplib server on its own thread and answers requests from a table of behaviours that
 * the Serve methods fill. GET and POST share one dispatch function, which records the request,
 * finds the behaviour for its path and runs it on a worker thread. Recorded requests and the
 * release flag share one mutex and condition variable, on which both tests and stalled handlers
 * wait. Resets come from a separate raw socket listener, created on first use.
 */
#include "support/test_http_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/json/strict_json.h"
#include "platform/json/value.h"

namespace testing_support {

namespace {

using Behaviour = std::function<void(const httplib::Request&, httplib::Response&)>;

}  // namespace

// A listener that resets every connection it accepts (SO_LINGER 0, then close).
struct TestHttpServer::Resetter {
  int listener = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  std::thread thread;

  // The socket is bound and its port known before the thread starts, so the thread only ever sees
  // finished fields.
  Resetter() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot open the resetting listener");
    }
    port = ntohs(address.sin_port);
    thread = std::thread([this] {
      while (!stop) {
        pollfd ready{listener, POLLIN, 0};
        // The 50 ms limit lets the loop look at stop regularly; a plain accept would block until
        // the next connection and hold up the destructor's join.
        if (::poll(&ready, 1, 50) <= 0) continue;
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0) continue;
        // Wait briefly for the request so that the reset arrives as an answer to it.
        pollfd request{connection, POLLIN, 0};
        ::poll(&request, 1, 1000);
        // Lingering switched on with a time of zero makes close drop the connection with a reset
        // instead of the normal orderly shutdown.
        linger reset{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(connection);
      }
    });
  }

  ~Resetter() {
    stop = true;
    // Join first, so the thread never polls a descriptor that is already closed.
    thread.join();
    ::close(listener);
  }
};

// The behaviours by path, shared between the test's thread and the workers; mutex guards both
// containers. An exact path wins over any prefix.
struct TestHttpServer::Routes {
  std::mutex mutex;
  std::map<std::string, Behaviour, std::less<>> exact;
  std::vector<std::pair<std::string, Behaviour>> prefixes;

  void Set(std::string path, Behaviour behaviour) {
    std::lock_guard lock(mutex);
    // Setting a path again replaces its behaviour, so a test can change an answer midway.
    exact.insert_or_assign(std::move(path), std::move(behaviour));
  }
};

TestHttpServer::TestHttpServer()
    : server_(std::make_unique<httplib::Server>()), routes_(std::make_shared<Routes>()) {
  // Stalled handlers hold a worker each: room for many at once.
  server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // One request per connection: an idle kept-alive connection would hold up the stop for the
  // library's keep-alive time-out.
  server_->set_keep_alive_max_count(1);
  auto dispatch = [this, routes = routes_](const httplib::Request& request,
                                           httplib::Response& response) {
    // Noted before the lookup, so requests that end in 404 or in a stall are counted too, and a
    // test can wait for a stalled request to arrive.
    Note(SeenRequest{request.method, request.path, request.get_header_value("Content-Type"),
                     request.body});
    // The behaviour is copied out so that it runs without the lock; a stall would otherwise block
    // the other requests and the Serve calls.
    Behaviour behaviour;
    {
      std::lock_guard lock(routes->mutex);
      if (auto it = routes->exact.find(request.path); it != routes->exact.end()) {
        behaviour = it->second;
      } else {
        for (const auto& [prefix, candidate] : routes->prefixes) {
          // There is no break, so the last added matching prefix wins, not the longest. With
          // "/cdn" added first and "/cdn/a" second, "/cdn/a/x" goes to "/cdn/a"; added the other
          // way round, it goes to "/cdn".
          if (request.path.starts_with(prefix)) behaviour = candidate;
        }
      }
    }
    if (!behaviour) {
      response.status = 404;
      response.set_content("not found", "text/plain");
      return;
    }
    behaviour(request, response);
  };
  server_->Get(".*", dispatch);
  server_->Post(".*", dispatch);
  // The library listens with a backlog of 5; tests open more connections at once than that, and
  // a full queue makes the kernel retry a connection only after a second.
  int listening = -1;
  // This runs inside bind_to_any_port below, which is how listening gets the descriptor.
  server_->set_socket_options([&listening](int fd) {
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    listening = fd;
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the test server");
  // Calling listen again on a listening socket only changes its backlog.
  if (listening >= 0) ::listen(listening, 256);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Bounded wait until the accept loop runs.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i) {
    // At most 2000 sleeps of 1 ms, so about two seconds or a little more; after that the
    // constructor returns even if the loop is not running yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Stalls are released first because the server thread waits for its workers when it ends; a
// handler still stalled could hold up the join for as long as kStallBound.
TestHttpServer::~TestHttpServer() {
  ReleaseStalls();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  resetter_.reset();
}

// The path is appended as it stands, so it should begin with "/".
std::string TestHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string TestHttpServer::ResettingUrl(std::string_view path) {
  // Later calls reuse the same listener, so all resetting URLs of one server share a port.
  if (!resetter_) resetter_ = std::make_unique<Resetter>();
  return "http://127.0.0.1:" + std::to_string(resetter_->port) + std::string(path);
}

void TestHttpServer::ServeText(std::string path, std::string body, std::string contentType) {
  routes_->Set(std::move(path), [body = std::move(body), contentType = std::move(contentType)](
                                    const httplib::Request&, httplib::Response& response) {
    response.set_content(body, contentType);
  });
}

void TestHttpServer::ServeBytes(std::string path, std::vector<std::uint8_t> body) {
  // A std::string built from the iterator pair keeps zero bytes, so binary bodies arrive whole.
  ServeText(std::move(path), std::string(body.begin(), body.end()), "application/octet-stream");
}

void TestHttpServer::ServeJson(std::string path, std::string json) {
  ServeText(std::move(path), std::move(json), "application/json");
}

void TestHttpServer::ServeFolder(std::string prefix, std::filesystem::path folder) {
  // Routes::Set fills only the exact paths, so the lock is taken here for the prefixes.
  std::lock_guard lock(routes_->mutex);
  routes_->prefixes.emplace_back(
      prefix, [prefix, folder](const httplib::Request& request, httplib::Response& response) {
        const std::filesystem::path relative(request.path.substr(prefix.size()));
        // relative_path drops the leading slash; joining an absolute path would discard folder.
        // With prefix "/cdn", a request for "/cdn/a/b.txt" leaves "/a/b.txt" and opens
        // folder/a/b.txt.
        const std::filesystem::path file = (folder / relative.relative_path()).lexically_normal();
        // The file is read anew for each request, so changes on disk show up in later answers.
        // Opening a directory can succeed on POSIX, hence the separate is_directory test.
        std::ifstream in(file, std::ios::binary);
        if (!file.string().starts_with(folder.lexically_normal().string()) || !in ||
            std::filesystem::is_directory(file)) {
          response.status = 404;
          return;
        }
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        response.set_content(body, "application/octet-stream");
      });
}

void TestHttpServer::ServeStatus(std::string path, int status, std::string body) {
  routes_->Set(std::move(path), [status, body = std::move(body)](const httplib::Request&,
                                                                 httplib::Response& response) {
    response.status = status;
    response.set_content(body, "text/plain");
  });
}

void TestHttpServer::ServeDelayed(std::string path, std::string body,
                                  std::chrono::milliseconds delay) {
  routes_->Set(std::move(path), [this, body = std::move(body), delay](const httplib::Request&,
                                                                      httplib::Response& response) {
    // The result does not matter: the body is sent whether the delay passed or the stalls were
    // released. After a release, later requests are answered without delay.
    WaitReleased(delay);
    response.set_content(body, "text/plain");
  });
}

void TestHttpServer::ServeStalled(std::string path, std::string body,
                                  std::optional<std::size_t> sendFirst) {
  routes_->Set(std::move(path), [this, body = std::move(body), sendFirst](
                                    const httplib::Request&, httplib::Response& response) {
    if (!sendFirst) {
      WaitReleased(kStallBound);
      response.set_content(body, "text/plain");
      return;
    }
    // Clamped to the body. If sendFirst covers the whole body, the first write completes the
    // answer and nothing stalls; with 0, only the headers go out before the wait.
    const std::size_t first = std::min(*sendFirst, body.size());
    // The library calls the provider after this handler has returned and dispatch's copy of the
    // behaviour is gone, so the provider holds its own copy of body.
    response.set_content_provider(
        body.size(), "text/plain",
        [this, body, first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          // offset counts the body bytes already sent. For "abcdef" and 3, the call at offset 0
          // writes "abc"; the call at offset 3 waits, then writes "def".
          if (offset < first) return sink.write(body.data() + offset, first - offset);
          WaitReleased(kStallBound);
          return sink.write(body.data() + offset, body.size() - offset);
        });
  });
}

void TestHttpServer::ServeTruncated(std::string path, std::string body, std::size_t sendFirst) {
  routes_->Set(std::move(path), [body = std::move(body), sendFirst](const httplib::Request&,
                                                                    httplib::Response& response) {
    // Only a sendFirst below the body's size truncates; a larger one is clamped and gives a
    // complete answer.
    const std::size_t first = std::min(sendFirst, body.size());
    response.set_content_provider(
        body.size(), "text/plain",
        [body, first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset < first) return sink.write(body.data() + offset, first - offset);
          return false;  // the connection closes short of Content-Length
        });
  });
}

void TestHttpServer::ServeRedirect(std::string path, std::string location, int status) {
  routes_->Set(std::move(path), [location = std::move(location), status](
                                    const httplib::Request&, httplib::Response& response) {
    response.set_redirect(location, status);
  });
}

void TestHttpServer::ServeEcho(std::string path) {
  routes_->Set(std::move(path), [](const httplib::Request& request, httplib::Response& response) {
    platform::json::Map echo;
    echo.Set("method", request.method);
    // A request without this header echoes an empty string.
    echo.Set("contentType", request.get_header_value("Content-Type"));
    echo.Set("body", request.body);
    response.set_content(platform::json::WriteCompact(platform::json::Value(std::move(echo))),
                         "application/json");
  });
}

// The release is permanent: released_ is never set back, so stalls and delays that begin later
// return at once.
void TestHttpServer::ReleaseStalls() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a waiter cannot miss the change between testing the flag and going
    // to sleep.
    released_ = true;
  }
  changed_.notify_all();
}

bool TestHttpServer::WaitReleased(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before sleeping and after each wake-up, so spurious wake-ups and
  // notifications about new requests do not end the wait.
  return changed_.wait_for(lock, bound, [this] { return released_; });
}

void TestHttpServer::Note(const SeenRequest& seen) {
  {
    std::lock_guard lock(mutex_);
    seen_.push_back(seen);
  }
  // Stalled handlers and WaitForRequests share changed_ but wait for different things; notify_one
  // could wake only a waiter that this change does not concern.
  changed_.notify_all();
}

// Counts all requests for path since the server was built, not since this call: to wait for a
// second one, pass 2. A count of 0 returns true at once.
bool TestHttpServer::WaitForRequests(std::string_view path, std::size_t count,
                                     std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [&] {
    std::size_t n = 0;
    for (const auto& seen : seen_) n += seen.path == path ? 1 : 0;
    return n >= count;
  });
}

std::size_t TestHttpServer::RequestCount(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& seen : seen_) n += seen.path == path ? 1 : 0;
  return n;
}

// Returns a copy made under the lock, so the caller can walk it while more requests arrive.
std::vector<SeenRequest> TestHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

}  // namespace testing_support
