/*
 * Turns names into integers and back, with one table for shader properties and another for pass
 * tags, so the same number can stand for different names in the two. Lookups and insertions hold
 * the table's mutex. Shader itself only stores what it is given.
 */
#include "platform/gpu/shader.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform::gpu {

namespace {

// Names to identifiers, never forgotten: identifiers handed out stay valid for the process.
class Interner {
 public:
  int Id(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    names_.emplace_back(name);
    // The id is the count after the append, so the first name gets 1 and sits at index 0; 0 stays
    // free for a ShaderTagId without a tag.
    const int id = static_cast<int>(names_.size());
    ids_.emplace(std::string(name), id);
    return id;
  }
  std::string Name(int id) {
    std::lock_guard lock(mutex_);
    if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return {};
    return names_[static_cast<std::size_t>(id) - 1];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int, std::less<>> ids_;
  std::vector<std::string> names_;
};

Interner& Properties() {
  // Created on first use and not deleted, so code that runs during process exit can still look
  // names up.
  static Interner* interner = new Interner();
  return *interner;
}

Interner& Tags() {
  static Interner* interner = new Interner();
  return *interner;
}

}  // namespace

ShaderTagId::ShaderTagId(std::string_view name) : id_(Tags().Id(name)) {}

std::string ShaderTagId::name() const { return Tags().Name(id_); }

Shader::Shader(std::string name, int renderQueue, std::vector<ShaderPass> passes)
    : name_(std::move(name)), renderQueue_(renderQueue), passes_(std::move(passes)) {}

int Shader::PropertyToID(std::string_view name) { return Properties().Id(name); }

std::string Shader::PropertyName(int id) { return Properties().Name(id); }

}  // namespace platform::gpu
