#pragma once
// ContentServer: the embedded loopback web server of the built-in sample, serving one folder as
// static files (the version record and the content server's files alike), on a free port of
// 127.0.0.1, from its own thread until destroyed.
//
//   ContentServer server(siteFolder);
//   std::string version = server.Url("/version.json");

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace launcher_app {

class ContentServer {
 public:
  // Throws std::runtime_error when the server cannot start.
  explicit ContentServer(const std::filesystem::path& folder);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  std::string Url(std::string_view path) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace launcher_app
