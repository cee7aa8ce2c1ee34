#include "launcher/content_server.h"

#include <httplib.h>

#include <stdexcept>

namespace launcher_app {

ContentServer::ContentServer(const std::filesystem::path& folder)
    : server_(std::make_unique<httplib::Server>()) {
  if (!server_->set_mount_point("/", folder.string())) {
    throw std::runtime_error("cannot serve " + folder.string());
  }
  // One request per connection: the web client keeps idle connections open, and stopping
  // would otherwise wait out the keep-alive time of each.
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot open a loopback port for the sample server");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

ContentServer::~ContentServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string ContentServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace launcher_app
