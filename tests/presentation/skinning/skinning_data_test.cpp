/*
 * Checks the data behind GPU skinning, from bone texts, time conversion and growable lists up to
 * the registry, the baked matrix texture and the values written for drawing. A unit's Init
 * registers it with the manager, which checks the animation, gives the unit its own resources and
 * shares one matrix texture among units with the same guid. Updates then write the texture and its
 * sizes to the material, and the clip and frame to a property block. The plain tests need no
 * engine, while the SkinningTest ones use the fixture's engine, material and log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gpu/half.h"
#include "presentation/skinning/gpu_skinning_better_list.h"
#include "presentation/skinning/gpu_skinning_util.h"
#include "skinning_fixture.h"

namespace skinning_test {
namespace {

using platform::gpu::Vector4;
using Resources = GPUSkinningPlayerResources;
using platform::gpu::Shader;

TEST(SkinningUtilTest, BoneTextsFollowTheHierarchyAndSurviveBrokenData) {
  auto anim = MakeAnimation();
  EXPECT_EQ(GPUSkinningUtil::BoneHierarchyPath(anim.get(), 2), "root/hip/thigh");
  EXPECT_EQ(GPUSkinningUtil::BoneHierarchyPath(anim.get(), 0), "root");
  // A bone index outside the list gives no text, neither an empty string nor an exception.
  EXPECT_EQ(GPUSkinningUtil::BoneHierarchyPath(anim.get(), -1), std::nullopt);
  EXPECT_EQ(GPUSkinningUtil::BoneHierarchyPath(anim.get(), 3), std::nullopt);
  EXPECT_EQ(GPUSkinningUtil::BoneHierarchyPath(static_cast<GPUSkinningAnimation*>(nullptr), 0),
            std::nullopt);
  EXPECT_EQ(GPUSkinningUtil::BonesHierarchyTree(anim.get()), "root\n    hip\n        thigh\n");
  EXPECT_EQ(GPUSkinningUtil::BonesHierarchyTree(nullptr), std::nullopt);
  // The thigh is now listed under both root and hip, so it can be reached along two paths.
  anim->bones[0].childrenBonesIndices = {1, 2};

  // A cycle: root's parent is thigh, and thigh lists root as its child.
  anim->bones[0].parentBoneIndex = 2;
  // Child 7 does not exist among the three bones and is skipped. Child 0 leads back to an ancestor
  // and is cut.
  anim->bones[2].childrenBonesIndices = {0, 7};
  // The walk goes from hip up to root, thigh and hip again, then stops after three steps for three
  // bones. Without that limit the cycle would never end.
  EXPECT_EQ(GPUSkinningUtil::BoneHierarchyPath(anim.get(), 1), "hip/thigh/root/hip")
      << "one step per bone at most";
  // Only ancestors on the current path are cut, so the thigh appears once below hip and once
  // directly below root.
  EXPECT_EQ(GPUSkinningUtil::BonesHierarchyTree(anim.get()),
            "root\n    hip\n        thigh\n    thigh\n")
      << "each bone once per path it is first reached by; the cycle is cut";
}

TEST(SkinningUtilTest, TimeAndFrameConversionsInSinglePrecision) {
  // Two seconds at 30 frames a second make 60 frames, so the last index is 59. Half of that, 29.5,
  // drops to 29.
  GPUSkinningClip twoSeconds = MakeClip("c", 2.0f, 30, GPUSkinningWrapMode::Once, 0, 0);
  GPUSkinningClip shortClip = MakeClip("s", 0.7f, 30, GPUSkinningWrapMode::Once, 0, 0);
  GPUSkinningClip oneFrame = MakeClip("o", 0.02f, 30, GPUSkinningWrapMode::Once, 0, 0);
  // The time is normalised, so 7 and -1 are clamped to the last and first frame. NaN has to be
  // caught as well, since turning it into an integer is undefined. A null clip gives frame 0.
  struct Row {
    const GPUSkinningClip* clip;
    float t;
    int frame;
  } toFrame[] = {{&twoSeconds, 0.5f, 29},
                 {&twoSeconds, 1.0f, 59},
                 {&twoSeconds, 7.0f, 59},
                 {&twoSeconds, -1.0f, 0},
                 {&twoSeconds, std::nanf(""), 0},
                 {&shortClip, 1.0f, 20},
                 {&oneFrame, 1.0f, 0},
                 {nullptr, 0.5f, 0}};
  for (const Row& row : toFrame) {
    EXPECT_EQ(GPUSkinningUtil::NormalizeTimeToFrameIndex(row.clip, row.t), row.frame) << row.t;
  }
  // Clamped in this direction too: 100 is beyond frame 59 and gives 1, and -3 gives 0.
  EXPECT_EQ(GPUSkinningUtil::FrameIndexToNormalizedTime(&twoSeconds, 100), 1.0f);
  EXPECT_EQ(GPUSkinningUtil::FrameIndexToNormalizedTime(&twoSeconds, -3), 0.0f);
  // 0.7f x 30 is 21 in float (it would be 20 in double): frame 10 of 21 is 10 / 20.
  EXPECT_EQ(GPUSkinningUtil::FrameIndexToNormalizedTime(&shortClip, 10), 0.5f);
  // A clip of 0.02 seconds holds 0.6 of a frame, so there is no last frame to divide by and the
  // result is fixed at 0.
  EXPECT_EQ(GPUSkinningUtil::FrameIndexToNormalizedTime(&oneFrame, 0), 0.0f);
  EXPECT_EQ(GPUSkinningUtil::FrameIndexToNormalizedTime(nullptr, 3), 0.0f);
}

TEST(SkinningUtilTest, Md5TextsAndEventOrder) {
  EXPECT_EQ(GPUSkinningUtil::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(GPUSkinningUtil::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  GPUSkinningAnimEvent late{10, 1}, early{3, 2};
  // The order is reversed: 10 against 3 gives -1, so an ascending sort puts the event with the
  // larger first value in front.
  EXPECT_EQ(late.CompareTo(early), -1);
  EXPECT_EQ(early.CompareTo(late), 1);
  // Comparing an event with itself gives 1, so a result of 0 must not be used to detect equal
  // events.
  EXPECT_EQ(late.CompareTo(late), 1) << "never equal";
}

TEST(SkinningListTest, BetterListGrowsByItsStepAndKeepsSlotsOnClear) {
  // A step of 0 would never make room, so it is raised to 1.
  GPUSkinningBetterList<int> list(0);
  EXPECT_EQ(list.bufferIncrement, 1);
  list.Add(1);
  EXPECT_EQ(list.buffer->size(), 1u);
  list.Add(2);
  EXPECT_EQ(list.buffer->size(), 2u);

  GPUSkinningBetterList<int> range(2);
  // Growth takes the larger of step plus length and size plus new items: max(2 + 0, 0 + 5) is 5
  // here, and max(2 + 5, 5 + 1) is 7 for the next range.
  range.AddRange({1, 2, 3, 4, 5});
  EXPECT_EQ(range.buffer->size(), 5u);
  range.AddRange({6});
  EXPECT_EQ(range.buffer->size(), 7u) << "max(increment + length, size + n)";
  // The later items move down one place and the freed slot is set to 0, while the buffer keeps its
  // length of 7.
  range.RemoveAt(0);
  EXPECT_EQ(range.size, 5);
  EXPECT_EQ((std::vector<int>(range.buffer->begin(), range.buffer->end())),
            (std::vector<int>{2, 3, 4, 5, 6, 0, 0}));
  // Both indices lie outside the five items in use and are ignored without an error, even though
  // slot 5 exists in the buffer.
  range.RemoveAt(5);
  range.RemoveAt(-1);
  EXPECT_EQ(range.size, 5);
  EXPECT_EQ(range.Pop(), 6);
  EXPECT_EQ(range.Peek(), 5);
  EXPECT_EQ(range[6], 0) << "the indexer is bounded by the buffer, not by size";
  EXPECT_THROW(range[7], std::out_of_range);
  // Only the size goes back to 0. The old values stay readable through the indexer, but Pop goes
  // by size and returns the default value.
  range.Clear();
  EXPECT_EQ(range[0], 2);
  EXPECT_EQ(range.Pop(), 0);
  // Gives up the buffer itself, after which every index is out of range.
  range.Release();
  EXPECT_FALSE(range.buffer.has_value());
  EXPECT_THROW(range[0], std::out_of_range);

  GPUSkinningCycleList<int> cycle(2);
  cycle.Set({7, 8, 9});
  std::vector<int> seen;
  // Peek does not move the position. Only Next does, and after the last item it wraps round to the
  // first.
  for (int i = 0; i < 4; ++i, cycle.Next()) seen.push_back(cycle.Peek());
  EXPECT_EQ(seen, (std::vector<int>{7, 8, 9, 7}));
}

TEST_F(SkinningTest, RegistrySharesOneTexturePerGuidAndReleasesItWithTheLastUnit) {
  auto& manager = GPUSkinningPlayerMono::m_PlayerMonoManager();
  auto anim = MakeAnimation("g");
  // A separate animation object with the same guid: sharing goes by guid, not by address.
  auto sameGuid = MakeAnimation("g");
  auto& a = Unit(anim);
  auto& b = Unit(sameGuid);
  auto& c = Unit(MakeAnimation("h"));
  ASSERT_EQ(manager.items.size(), 3u);
  // Weak, so that the test itself does not keep the texture alive and spoil the expiry check at
  // the end.
  std::weak_ptr<platform::gpu::Texture2D> shared = manager.items[0]->texture;
  ASSERT_FALSE(shared.expired());
  EXPECT_EQ(manager.items[1]->texture, shared.lock());
  EXPECT_NE(manager.items[2]->texture, shared.lock());
  EXPECT_NE(manager.items[0].get(), manager.items[1].get()) << "own resources per unit";

  engine->Destroy(a.gameObject());
  // Destroyed objects leave the registry by the next tick, after which the second unit's entry
  // moves up to index 0.
  engine->Tick(0);
  ASSERT_EQ(manager.items.size(), 2u);
  EXPECT_EQ(manager.items[0]->players, std::vector<GPUSkinningPlayerMono*>{&b});
  EXPECT_FALSE(shared.expired()) << "the second unit keeps drawing with it";
  // Drawing after the first owner is gone proves that the second unit's resources hold the texture
  // themselves.
  b.Player()->SetVisible(true);
  b.OnDUpdate(0.25f);
  EXPECT_EQ(material->GetTexture(Shader::PropertyToID(Resources::kTextureMatrix)), shared.lock());

  engine->Destroy(b.gameObject());
  engine->Destroy(c.gameObject());
  engine->Tick(0);
  EXPECT_TRUE(manager.items.empty());
  EXPECT_TRUE(shared.expired());
}

TEST_F(SkinningTest, RegistrationNeedsAnimationMaterialRawDataAndSoundIndices) {
  auto& manager = GPUSkinningPlayerMono::m_PlayerMonoManager();
  GPUSkinningPlayerMono& mono = Unit();
  const auto anim = MakeAnimation();
  const auto raw = RawData(64);
  // An in-out argument of Register. It starts at the first unit's resources, is replaced on
  // success and is set to null on a refusal.
  GPUSkinningPlayerResources* res = &manager.items.front().operator*();
  manager.Register(anim, nullptr, material, raw, &mono, res);
  ASSERT_NE(res, nullptr) << "a missing mesh does not stop it";
  EXPECT_EQ(res->mesh, nullptr);
  // From here on one needed input is missing per call: the material, the raw data, then the
  // player.
  manager.Register(anim, nullptr, nullptr, raw, &mono, res);
  EXPECT_EQ(res, nullptr);
  manager.Register(anim, nullptr, material, nullptr, &mono, res);
  EXPECT_EQ(res, nullptr);
  manager.Register(anim, nullptr, material, raw, nullptr, res);
  EXPECT_EQ(res, nullptr);
  // One entry from Unit() and one from the call without a mesh. The refused calls added nothing.
  EXPECT_EQ(manager.items.size(), 2u);

  // Each function damages one thing in a good animation. Captureless lambdas convert to the plain
  // function pointer held here.
  struct Row {
    void (*breakIt)(GPUSkinningAnimation&);
    std::string error;
  } rows[] = {
      {[](GPUSkinningAnimation& a) { a.rootBoneIndex = 3; },
       "GPUSkinning: animation 'unit' not loaded: root bone 3 is outside its 3 bones"},
      {[](GPUSkinningAnimation& a) { a.bones[1].parentBoneIndex = -2; },
       "GPUSkinning: animation 'unit' not loaded: bone 1 has parent -2"},
      {[](GPUSkinningAnimation& a) { a.bones[0].childrenBonesIndices = {9}; },
       "GPUSkinning: animation 'unit' not loaded: bone 0 has child 9"},
      {[](GPUSkinningAnimation& a) { a.clips[1].frames.pop_back(); },
       "GPUSkinning: animation 'unit' not loaded: clip 'walk' has 29 frames, needs 30"},
      {[](GPUSkinningAnimation& a) { a.clips[0].frames[4].matrices.pop_back(); },
       "GPUSkinning: animation 'unit' not loaded: clip 'idle' frame 4 has 2 matrices for 3 "
       "bones"},
  };
  for (const Row& row : rows) {
    log->Clear();
    // A new animation per row, so the damage of one row does not carry over to the next.
    auto broken = MakeAnimation("broken");
    // Has to happen before Unit(), where the animation is checked.
    row.breakIt(*broken);
    GPUSkinningPlayerMono& unit = Unit(broken);
    // A refused animation leaves the unit without a player, and the unit gets no registry entry
    // either.
    EXPECT_EQ(unit.Player(), nullptr);
    EXPECT_EQ(log->Errors(), std::vector<std::string>{row.error});
  }
  EXPECT_EQ(manager.items.size(), 2u);
}

TEST_F(SkinningTest, WrongSizeRawDataGivesNoTextureAndAnErrorLine) {
  auto& mono = engine->CreateObject("unit").AddComponent<GPUSkinningPlayerMono>();
  // One byte short. The 64 needed are 4 by 2 pixels of four halves, at two bytes each.
  mono.Init(MakeAnimation(), std::make_shared<platform::gpu::Mesh>(), material, RawData(63));
  // Unlike a broken index, a wrong size does not refuse the unit. It only goes without a texture.
  ASSERT_NE(mono.Player(), nullptr);
  EXPECT_EQ(GPUSkinningPlayerMono::m_PlayerMonoManager().items.front()->texture, nullptr);
  EXPECT_EQ(log->Errors(),
            std::vector<std::string>{"GPUSkinning: no matrix texture for animation 'unit': texture "
                                     "'GPUSkinningTextureMatrix' needs 64 bytes, got 63"});
  EXPECT_EQ(GPUSkinningUtil::CreateTexture2D(nullptr, MakeAnimation().get()), nullptr);
}

// A baked animation of one bone and one clip of two frames, three pixels (the matrix's rows)
// per frame: the texture holds the baked halves exactly as the bytes below, worked out by hand
// from the binary16 layout.
TEST_F(SkinningTest, TextureHoldsTheBakedMatrixRowsAsHalves) {
  auto anim = MakeAnimation("baked");
  anim->bones.resize(1);
  // The remaining bone still lists a child that no longer exists, and the index check would refuse
  // the animation for it.
  anim->bones[0].childrenBonesIndices.clear();
  anim->bones[0].isExposed = false;
  // A length of 2/30 seconds at 30 frames a second gives exactly the two frames.
  anim->clips = {MakeClip("pose", 2.0f / 30, 30, GPUSkinningWrapMode::Once, 2, 1)};
  Matrix4x4 second = Matrix4x4::Translate({0.5f, -1, 2});
  second(0, 0) = 2;
  anim->clips[0].frames[1].matrices[0] = second;
  // Two frames of one bone with three rows make six pixels.
  anim->textureWidth = 6;
  anim->textureHeight = 1;

  // Order matters: frame, then row, then column. The bottom row of each matrix is left out, which
  // gives 24 floats, one per channel of the six pixels.
  std::vector<float> floats;
  for (const auto& frame : anim->clips[0].frames) {
    for (std::size_t row = 0; row < 3; ++row) {
      for (std::size_t col = 0; col < 4; ++col) floats.push_back(frame.matrices[0](row, col));
    }
  }
  std::vector<std::uint16_t> halves(floats.size());
  platform::gpu::FloatsToHalves(floats, halves);
  auto raw = std::make_shared<platform::gpu::TextAsset>();
  raw->data.resize(halves.size() * 2);
  // Copies the halves in the machine's byte order. The expected bytes have the low byte first.
  std::memcpy(raw->data.data(), halves.data(), raw->data.size());

  auto& mono = engine->CreateObject("unit").AddComponent<GPUSkinningPlayerMono>();
  mono.Init(anim, std::make_shared<platform::gpu::Mesh>(), material, raw);
  auto texture = GPUSkinningPlayerMono::m_PlayerMonoManager().items.front()->texture;
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->name, "GPUSkinningTextureMatrix");
  // Neighbouring pixels are different matrix rows, so filtering or smaller mip levels would mix
  // unrelated numbers.
  EXPECT_EQ(texture->filterMode, platform::gpu::FilterMode::kPoint);
  EXPECT_EQ(texture->mipmapCount(), 1);
  EXPECT_TRUE(texture->linear());
  EXPECT_FALSE(texture->isReadable());
  // A half of 1 is 0x3C00, stored as 00 3C. In the same way 2 is 0x4000, 0.5 is 0x3800 and -1 is
  // 0xBC00.
  const std::vector<std::uint8_t> expected = {
      // frame 0: identity rows
      0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1 0 0 0
      0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00,  // 0 1 0 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00,  // 0 0 1 0
      // frame 1: scale 2 on x, translation (0.5, -1, 2)
      0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38,  // 2 0 0 0.5
      0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0xBC,  // 0 1 0 -1
      0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x40,  // 0 0 1 2
  };
  EXPECT_EQ(
      std::vector<std::uint8_t>(texture->uploadedData().begin(), texture->uploadedData().end()),
      expected);
}

TEST_F(SkinningTest, MaterialKeywordsAndPerUpdateValues) {
  // Set beforehand to show that InitMaterial turns its own keyword on without turning others off.
  material->EnableKeyword("ROOTON_BLENDOFF");
  GPUSkinningPlayerResources res;
  res.anim = MakeAnimation();
  res.InitMaterial(material, platform::gpu::HideFlags::kNone);
  EXPECT_TRUE(material->IsKeywordEnabled("ROOTOFF_BLENDOFF"));
  EXPECT_TRUE(material->IsKeywordEnabled("ROOTON_BLENDOFF")) << "only the array's keywords";
  ASSERT_EQ(res.mtrls->size(), 1u);
  EXPECT_EQ((*res.mtrls)[0].material, material) << "the source material itself";
  using State = Resources::MaterialState;
  // Every valid state asked for here leads to the one material, while a value outside the enum
  // gives null.
  EXPECT_EQ(res.GetMaterial(State::RootOn_BlendOn_CrossFadeRootOff),
            res.GetMaterial(State::RootOff_BlendOff));
  EXPECT_EQ(res.GetMaterial(static_cast<State>(6)), nullptr);

  // Set by hand, as these resources never went through the registry.
  res.texture = std::make_shared<platform::gpu::Texture2D>(
      4, 2, platform::gpu::TextureFormat::kRGBAHalf, false, true);
  // Two updates of 0.25 bring the time to 0.5. Each writes the texture and the size vector, which
  // makes the four writes counted below.
  res.Update(0.25f, res.GetMaterial(State::RootOff_BlendOff));
  res.Update(0.25f, res.GetMaterial(State::RootOff_BlendOff));
  EXPECT_EQ(res.Time(), 0.5f);
  EXPECT_EQ(material->GetTexture(Shader::PropertyToID(Resources::kTextureMatrix)), res.texture);
  // Width, height and pixels per frame: three bones of three rows each give 9.
  EXPECT_EQ(material->GetVector(Shader::PropertyToID(Resources::kTextureSizeNumPixelsPerFrame)),
            (Vector4{4, 2, 9, 0}));
  EXPECT_EQ(material->writes(), 4) << "no once-per-frame gate";

  // Lets go of the texture and the material list, but does not destroy the material, which other
  // units may be using.
  res.Destroy();
  EXPECT_FALSE(res.mtrls.has_value());
  EXPECT_EQ(res.texture, nullptr);
  EXPECT_FALSE(material->destroyed()) << "the shared source material stays";
}

TEST_F(SkinningTest, PlayingDataWritesItsValuesInOrder) {
  GPUSkinningPlayerResources res;
  res.anim = MakeAnimation();
  res.SetColor(1, 2, 3, 4);
  res.SetLightDir(5, 6, 7);
  GPUSkinningClip& idle = res.anim->clips[0];
  GPUSkinningClip& walk = res.anim->clips[1];
  // Different start positions, so the fade vector shows whether it was filled from the last clip
  // or the current one.
  idle.pixelSegmentation = 12;
  walk.pixelSegmentation = 40;
  // Decides whether fading out of this clip also writes a root matrix, whatever the rootMotion
  // argument says.
  walk.rootMotionEnabled = true;
  const int color = Shader::PropertyToID(Resources::kFrameIndexPixelFuryColor);
  const int light = Shader::PropertyToID(Resources::kFrameIndexPixelLightDir);
  const int segment = Shader::PropertyToID(Resources::kFrameIndexPixelSegmentation);
  const int root = Shader::PropertyToID(Resources::kRootMotion);
  const int fadeRoot = Shader::PropertyToID(Resources::kRootMotionCrossFade);
  const int fade = Shader::PropertyToID(Resources::kFrameIndexPixelSegmentationBlendCrossFade);
  // The ids are the expected writes in order. The fade part appears only with a last clip and
  // while progress has not passed the fade time: 0.125 of 0.5 blends at 0.25, 0.5 of 0.5 still
  // writes a full 1, and 0.75 writes nothing.
  struct Row {
    bool rootMotion;
    GPUSkinningClip* last;
    float fadeTime, progress;
    std::vector<int> ids;
    float blend;
  } rows[] = {
      {false, nullptr, 0.5f, 0.25f, {color, light, segment}, 0},
      {true, nullptr, -1, 0, {color, light, segment, root}, 0},
      {false, &walk, 0.5f, 0.125f, {color, light, segment, fadeRoot, fade}, 0.25f},
      {false, &idle, 0.5f, 0.5f, {color, light, segment, fade}, 1},
      {false, &walk, 0.5f, 0.75f, {color, light, segment}, 0},
  };
  for (const Row& row : rows) {
    // A new block per row, so its entries come from this one call.
    platform::gpu::MaterialPropertyBlock block;
    res.UpdatePlayingData(block, &idle, 7, &idle.frames[7], row.rootMotion, row.last, 3,
                          row.fadeTime, row.progress);
    std::vector<int> ids;
    for (const auto& entry : block.entries()) ids.push_back(entry.id);
    EXPECT_EQ(ids, row.ids);
    EXPECT_EQ(block.GetVector(color), (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(block.GetVector(light), (Vector4{5, 6, 7, 0}));
    EXPECT_EQ(block.GetVector(segment), (Vector4{7, 12, 0, 0}));
    if (row.rootMotion) {
      EXPECT_EQ(block.GetMatrix(root), Matrix4x4::Translate({-7, 0, 0}));
    }
    // Both tests are needed: the second row has four ids without a last clip, and the final row
    // has a last clip but no fade left.
    if (row.last != nullptr && row.ids.size() > 3) {
      EXPECT_EQ(block.GetVector(fade),
                (Vector4{3, static_cast<float>(row.last->pixelSegmentation), row.blend, 0}));
    }
  }
  // A fade time of 0 counts as finished instead of dividing by zero, and negative progress is held
  // at 0.
  EXPECT_EQ(Resources::CrossFadeBlendFactor(1, 0), 1.0f);
  EXPECT_EQ(Resources::CrossFadeBlendFactor(-1, 2), 0.0f);
}

}  // namespace
}  // namespace skinning_test
