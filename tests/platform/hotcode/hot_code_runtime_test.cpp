/*
 * Checks how metadata and game module images are accepted or refused. Assemblies and modules are
 * registered first; an image then arrives as raw bytes and is matched against them. Metadata
 * loading reports a result code, while module loading throws on refusal and runs the registered
 * load action on success. The registrations are process state shared through static calls, so the
 * fixture clears them around each test.
 */
#include "platform/hotcode/hot_code_runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process/process_state.h"

namespace platform::hotcode {
namespace {

// Resetting on both sides keeps registrations of earlier tests out and leaves none behind for
// later ones.
class HotCodeRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { ProcessState::ResetAllForTests(); }
  void TearDown() override { ProcessState::ResetAllForTests(); }
};

// The span does not own the bytes: the text must outlive its use, and a string that is changed
// meanwhile would invalidate it.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(HotCodeRuntimeTest, MetadataResultCodes) {
  HotCodeRuntime::RegisterAotAssembly("base");
  HotCodeRuntime::RegisterAotAssembly("text");
  HotCodeRuntime::RegisterGameModule({"game", HotCodeRuntime::ModuleImage("game"), {}});
  using C = LoadImageErrorCode;
  using M = HomologousImageMode;
  // The rows run in order against one shared state. The second "base" image is refused because the
  // first was loaded, so moving rows changes the expected codes. The row with mode 7 also names
  // the loaded "base" but expects NOT_IMPLEMENT, so the mode is judged before the duplicate.
  struct Case {
    std::string image;
    M mode;
    C code;
  } cases[] = {
      {HotCodeRuntime::MetadataImage("base"), M::SuperSet, C::OK},
      {HotCodeRuntime::MetadataImage("base", "more"), M::SuperSet,
       C::HOMOLOGOUS_ASSEMBLY_HAS_LOADED},
      {HotCodeRuntime::MetadataImage("text", "payload"), M::Consistent, C::OK},
      {HotCodeRuntime::MetadataImage("other"), M::SuperSet, C::AOT_ASSEMBLY_NOT_FIND},
      {HotCodeRuntime::MetadataImage("game"), M::SuperSet, C::HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY},
      {HotCodeRuntime::MetadataImage("base"), static_cast<M>(7), C::NOT_IMPLEMENT},
      {"", M::SuperSet, C::BAD_IMAGE},
      {std::string(HotCodeRuntime::kMetadataMagic), M::SuperSet, C::BAD_IMAGE},
      {std::string(HotCodeRuntime::kMetadataMagic) + "\n", M::SuperSet, C::BAD_IMAGE},
      {HotCodeRuntime::ModuleImage("base"), M::SuperSet, C::BAD_IMAGE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HotCodeRuntime::LoadMetadataForAOTAssembly(Bytes(c.image), c.mode),
              static_cast<std::int32_t>(c.code))
        << c.image;
  }
  // Refused images leave no trace in the list, including the second one for "base".
  EXPECT_EQ(HotCodeRuntime::MetadataLoaded(), (std::vector<std::string>{"base", "text"}));
}

TEST_F(HotCodeRuntimeTest, ModulesLoadOnlyFromTheirExactImage) {
  int loads = 0;
  const std::string image = HotCodeRuntime::ModuleImage("game", "v1 code");
  HotCodeRuntime::RegisterGameModule({"game", image, [&] { ++loads; }});
  // The name in the image selects the module, then the whole image must match byte for byte: one
  // trailing space is enough for a refusal.
  struct Case {
    std::string bytes;
    const char* error;
  } refused[] = {
      {"", "not a game module image"},
      {HotCodeRuntime::MetadataImage("game"), "not a game module image"},
      {HotCodeRuntime::ModuleImage("other", "v1 code"), "no game module \"other\" in this program"},
      {HotCodeRuntime::ModuleImage("game", "v2 code"),
       "the image of game module \"game\" differs from the one in this program"},
      {image + " ", "the image of game module \"game\" differs from the one in this program"},
  };
  for (const Case& c : refused) {
    try {
      HotCodeRuntime::LoadAssembly(Bytes(c.bytes));
      // Reached only when LoadAssembly did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "loaded " << c.bytes;
    } catch (const HotCodeError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  EXPECT_EQ(loads, 0);
  EXPECT_FALSE(HotCodeRuntime::IsLoaded("game"));
  HotCodeRuntime::LoadAssembly(Bytes(image));
  // Loading the same image again is accepted but does not run the action a second time.
  HotCodeRuntime::LoadAssembly(Bytes(image));
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(HotCodeRuntime::IsLoaded("game"));
  EXPECT_FALSE(HotCodeRuntime::IsLoaded("other"));
}

TEST_F(HotCodeRuntimeTest, AFailingLoadActionLeavesTheModuleUnloaded) {
  // The action captures this flag by reference, so clearing it below changes what the registered
  // action does on the retry.
  bool fail = true;
  const std::string image = HotCodeRuntime::ModuleImage("game");
  HotCodeRuntime::RegisterGameModule({"game", image, [&] {
                                        if (fail) throw std::runtime_error("types missing");
                                      }});
  // The action's error reaches the caller, and the module must not be marked as loaded, or the
  // retry would be skipped as a repeat.
  EXPECT_THROW(HotCodeRuntime::LoadAssembly(Bytes(image)), std::runtime_error);
  EXPECT_FALSE(HotCodeRuntime::IsLoaded("game"));
  fail = false;
  HotCodeRuntime::LoadAssembly(Bytes(image));
  EXPECT_TRUE(HotCodeRuntime::IsLoaded("game"));
}

}  // namespace
}  // namespace platform::hotcode
