#include "platform/io/checked_path.h"

#include <system_error>

namespace platform::io {

namespace fs = std::filesystem;

bool IsSafeRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

namespace {

// True when inner is folder or lies below it; both already normalised.
bool Within(const fs::path& folder, const fs::path& inner) {
  auto f = folder.begin();
  auto i = inner.begin();
  for (; f != folder.end(); ++f, ++i) {
    if (f->empty()) continue;  // the empty element a trailing separator leaves
    if (i == inner.end() || *f != *i) return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> ResolveInside(const fs::path& folder, std::string_view name) {
  if (!IsSafeRelativeName(name)) return std::nullopt;
  const fs::path target = folder / fs::path(std::string(name));
  // Resolve links of what exists: a link inside the folder must not lead out of it.
  std::error_code error;
  const fs::path realFolder = fs::weakly_canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path realTarget = fs::weakly_canonical(target, error);
  if (error) return std::nullopt;
  if (!Within(realFolder, realTarget)) return std::nullopt;
  return target;
}

}  // namespace platform::io
