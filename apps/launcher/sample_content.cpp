/*
 * Makes the sample's two versions and its metadata files as pairs of name and content in memory.
 * Both versions share one catalogue and one module image, and their bulk files come from Filler,
 * whose output depends only on seed and size. Equal arguments therefore give equal bytes across
 * versions, and a new seed or size is what makes a file count as changed.
 */
#include "launcher/sample_content.h"

#include <string>

#include "sample_game/sample_game.h"

namespace launcher_app {

namespace {

// The template name is pasted into the JSON without escaping, so it must hold no quote or
// backslash.
std::string Catalogue() {
  return R"({"catalog":1,"assets":{"SData/logo_36_ct.bytes":{"file":"SData/logo_36_ct.bytes"},)"
         R"("PrefabsN/KeepNode.prefab":{"template":")" +
         std::string(sample_game::kKeepNodeTemplate) + R"("}}})";
}

// Deterministic filler of a given size, so the progress has megabytes to show.
std::string Filler(const std::string& seed, std::size_t size) {
  std::string out;
  out.reserve(size);
  std::uint32_t x = 2166136261u;
  for (char c : seed) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
  while (out.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The remainder picks a lower-case letter: a state of 27 gives 'b'.
    out.push_back(static_cast<char>('a' + x % 26));
  }
  return out;
}

}  // namespace

ContentSet SamplePackaged() {
  return {"1.0.0",
          {{"catalog.json", Catalogue()},
           {"SData/logo_36_ct.bytes", sample_game::ModuleImage()},
           {"ui/atlas.bundle", Filler("atlas 1", 300 * 1024)},
           {"audio/theme.bundle", Filler("theme", 900 * 1024)},
           {"text/en.bundle", "greeting=Welcome back\n"}}};
}

ContentSet SampleRemote() {
  // Built once and used under two names, so both files are sure to match. The theme keeps the
  // packaged version's seed and size and so stays unchanged, while the atlas differs in both.
  const std::string level = Filler("level", 1200 * 1024);
  return {"1.0.1",
          {{"catalog.json", Catalogue()},
           {"SData/logo_36_ct.bytes", sample_game::ModuleImage()},
           {"ui/atlas.bundle", Filler("atlas 2", 2 * 1024 * 1024)},
           {"audio/theme.bundle", Filler("theme", 900 * 1024)},
           {"text/en.bundle", "greeting=Welcome back\nnews=Season two has begun\n"},
           {"levels/level1.bundle", level},
           {"levels/level1-copy.bundle", level},
           {"levels/level2.bundle", Filler("level 2", 1500 * 1024)}}};
}

PackagedFiles SampleMetadata() {
  PackagedFiles files;
  int i = 1;
  for (std::string& image : sample_game::MetadataImages()) {
    // Numbering starts at 1 and follows the order of MetadataImages. The returned vector lives
    // until the loop ends, so its strings can be moved out.
    files.emplace_back("WWW" + std::to_string(i++) + ".bytes", std::move(image));
  }
  return files;
}

}  // namespace launcher_app
