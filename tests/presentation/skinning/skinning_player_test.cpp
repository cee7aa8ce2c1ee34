#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gpu/mesh_renderer.h"
#include "platform/gpu/transform.h"
#include "skinning_fixture.h"

namespace skinning_test {
namespace {

using platform::gpu::Quaternion;
using platform::gpu::Shader;
using platform::gpu::Transform;
using Resources = GPUSkinningPlayerResources;

// The frame index last written to the unit's renderer (-1 before the first write).
float WrittenFrame(const GPUSkinningPlayerMono& mono) {
  auto* renderer = mono.gameObject().GetComponent<platform::gpu::MeshRenderer>();
  auto v = renderer->GetPropertyBlock().GetVector(
      Shader::PropertyToID(Resources::kFrameIndexPixelSegmentation));
  return v ? v->x : -1;
}

// Frame indices on exact frame times. Each row plays a clip, updates with steps exact in
// binary and lists the frame evaluated by every update.
TEST_F(SkinningTest, FrameIndicesOverWrapModesSpeedsAndSymbols) {
  struct Row {
    const char* clip;
    float normalize, speed, symbol, dt;
    std::vector<float> frames;
    bool atEnd;
  } rows[] = {
      // Once, 1 s at 30 fps: evaluated before the time advances, clamped on the last frame.
      {"idle", 0, 1, 1, 0.25f, {0, 7, 15, 22, 29, 29}, true},
      {"idle", 0, 2, 1, 0.125f, {0, 7, 15, 22, 29, 29}, true},
      {"idle", 0, 0.5f, 1, 0.5f, {0, 7, 15, 22, 29, 29}, true},
      // A negative symbol runs a Once clip backwards, not below 0.
      {"idle", 0.5f, 1, -1, 0.25f, {15, 7, 0, 0, 0, 0}, false},
      // Loop: the resources' time; exactly at the clip length is the last frame, then it wraps.
      {"walk", 0, 1, 1, 0.25f, {0, 7, 15, 22, 29, 7}, false},
      {"walk", 0, 2, 1, 0.125f, {0, 7, 15, 22, 29, 7}, false},
      {"walk", 0, 1, -1, 0.25f, {0, 7, 15, 22, 29, 7}, false},  // the symbol is for Once only
      // Started half-way: the Loop continues its phase shifted by the start.
      {"walk", 0.5f, 1, 1, 0.25f, {15, 22, 29, 7, 15, 22}, false},
      // A negative start wraps like a positive one (-7.5 frames truncate to -7, frame 23); it
      // ends exactly at the clip length, the last frame.
      {"walk", -0.5f, 1, 1, 0.25f, {15, 23, 0, 7, 15, 22}, true},
  };
  for (const Row& row : rows) {
    platform::ProcessState::ResetAllForTests();
    auto& mono = Unit();
    GPUSkinningPlayer& player = *mono.Player();
    player.SetVisible(true);
    player.Play(row.clip, row.normalize);
    mono.SetSpeed(row.speed);
    mono.SetOnceAnimSpeedSymble(row.symbol);
    std::vector<float> frames;
    for (std::size_t i = 0; i < row.frames.size(); ++i) {
      mono.OnDUpdate(row.dt);
      frames.push_back(WrittenFrame(mono));
    }
    EXPECT_EQ(frames, row.frames) << row.clip << " speed " << row.speed << " symbol " << row.symbol
                                  << " start " << row.normalize;
    EXPECT_EQ(player.IsTimeAtTheEndOfLoop(), row.atEnd) << row.clip;
    EXPECT_TRUE(player.IsPlaying());
    engine->Destroy(mono.gameObject());
    engine->Tick(0);
  }
}

// A Once clip whose length x fps is not whole (0.55 s at 30 fps is 16.5 frames: frames 0 to 15)
// has times past its last frame and short of its length. It must stay on its last frame there,
// not wrap to frame 0 and raise frame 0's event again, running forwards or backwards.
TEST_F(SkinningTest, OnceClipWithAFractionalFrameCountNeverWrapsToItsFirstFrame) {
  struct Row {
    float length;
    int fps;
    float normalize, symbol;
  } rows[] = {
      {0.55f, 30, 0, 1},
      {1.1f, 24, 0, 1},
      {0.55f, 30, 0.99f, -1},
      {1.1f, 24, 0.99f, -1},
  };
  constexpr float kStep = 1.0f / 64;
  for (const Row& row : rows) {
    platform::ProcessState::ResetAllForTests();
    auto anim = MakeAnimation();
    const int n = static_cast<int>(row.length * static_cast<float>(row.fps));
    anim->clips.push_back(MakeClip("swing", row.length, row.fps, GPUSkinningWrapMode::Once, n, 3));
    anim->clips.back().events = {{0, 100}, {n - 1, 200}};
    auto& mono = Unit(anim);
    GPUSkinningPlayer& player = *mono.Player();
    player.SetVisible(true);
    std::vector<int> fired;
    player.AddAnimEventListener([&](GPUSkinningPlayer*, int id) { fired.push_back(id); });
    player.Play("swing", row.normalize);
    mono.SetOnceAnimSpeedSymble(row.symbol);
    std::vector<float> frames;
    const int updates = static_cast<int>(row.length / kStep) + 3;
    for (int i = 0; i < updates; ++i) {
      mono.OnDUpdate(kStep);
      frames.push_back(WrittenFrame(mono));
    }
    const bool forwards = row.symbol > 0;
    const auto out = std::adjacent_find(frames.begin(), frames.end(),
                                        [&](float a, float b) { return forwards ? b < a : b > a; });
    EXPECT_TRUE(out == frames.end())
        << row.length << " s at " << row.fps << " fps: frame " << *out << " then " << *(out + 1)
        << " at update " << (out - frames.begin()) + 1;
    EXPECT_EQ(frames.back(), forwards ? n - 1 : 0) << row.length << " s at " << row.fps;
    const std::vector<int> events =
        forwards ? std::vector<int>{100, 200} : std::vector<int>{200, 100};
    EXPECT_EQ(fired, events) << row.length << " s at " << row.fps << " fps, symbol " << row.symbol;
    EXPECT_EQ(player.IsTimeAtTheEndOfLoop(), forwards);
    engine->Destroy(mono.gameObject());
    engine->Tick(0);
  }
}

// The previous clip of a cross-fade is a Once clip of 16.5 frames whose time runs on past its
// last frame: the blend keeps showing that last frame and never its first.
TEST_F(SkinningTest, CrossFadeFromAOnceClipPastItsEndKeepsItsLastFrame) {
  auto anim = MakeAnimation();
  anim->clips.push_back(MakeClip("swing", 0.55f, 30, GPUSkinningWrapMode::Once, 16, 3));
  anim->clips.back().events = {{0, 100}, {15, 200}};
  auto& mono = Unit(anim, 3);
  GPUSkinningPlayer& player = *mono.Player();
  player.SetVisible(true);
  std::vector<int> fired;
  player.AddAnimEventListener([&](GPUSkinningPlayer*, int id) { fired.push_back(id); });
  for (int i = 0; i < 31; ++i) mono.OnDUpdate(1.0f / 64);  // swing at 31/64 s
  fired.clear();
  player.CrossFade("walk", 0.25f);
  const int fade = Shader::PropertyToID(Resources::kFrameIndexPixelSegmentationBlendCrossFade);
  std::vector<platform::gpu::Vector4> seen;
  // Steps of 1/16 s move walk (30 fps) to a new frame every update, so each one is evaluated;
  // swing's time is evaluated at 31/64, 35/64 (16.4 frames), 39/64 and 43/64 s.
  for (int i = 0; i < 4; ++i) {
    mono.OnDUpdate(1.0f / 16);
    seen.push_back(
        player.PropertyBlock().GetVector(fade).value_or(platform::gpu::Vector4{-1, -1, -1, -1}));
  }
  EXPECT_EQ(seen, (std::vector<platform::gpu::Vector4>{
                      {14, 0, 0, 0}, {15, 0, 0.25f, 0}, {15, 0, 0.5f, 0}, {15, 0, 0.75f, 0}}));
  EXPECT_EQ(std::count(fired.begin(), fired.end(), 100), 0) << "swing's first frame came back";
}

TEST_F(SkinningTest, LoopFrameIsTimeTimesRateModuloTheFrames) {
  auto& mono = Unit();
  GPUSkinningPlayer& player = *mono.Player();
  player.Play("walk", 0);
  Resources* res = GPUSkinningPlayerMono::m_PlayerMonoManager().items.front().get();
  res->SetTime(1.5f);
  EXPECT_EQ(player.GetFrameIndex(), 15);
  player.SetNormalizedTime(0.5f);
  EXPECT_EQ(res->Time(), 0.5f);
  player.Play("idle", 0);
  player.SetNormalizedTime(2);
  EXPECT_EQ(player.NormalizedTime(), 1.0f);
  EXPECT_TRUE(player.IsTimeAtTheEndOfLoop());
}

// OnDUpdate2 over time-step and time-scale settings: how far a Once clip moves in one update.
TEST_F(SkinningTest, SecondUpdateUsesTheUnscaledFrameTimeWhenIgnoringTheTimeScale) {
  struct Row {
    bool ignoreTimeScale;
    double timeScale, tick;
    float dt;
    int frame;  // the frame of the next evaluation
  } rows[] = {
      {false, 1, 0.25, 0.25f, 7},   {false, 1, 0.25, 0, 0},     {false, 1, 0.25, -1, 0},
      {true, 0.5, 0.25, 0, 7},      {true, 0.5, 0.25, 0.5f, 7}, {true, 0, 0.5, 0.25f, 15},
      {false, 0.5, 0.25, 0.5f, 15},
  };
  for (const Row& row : rows) {
    platform::ProcessState::ResetAllForTests();
    auto& mono = Unit();
    mono.Player()->SetVisible(true);
    mono.OnDUpdate(0);  // evaluates frame 0
    mono.SetIngoreTimeScale(row.ignoreTimeScale);
    engine->SetTimeScale(row.timeScale);
    engine->Tick(row.tick);
    EXPECT_EQ(mono.GetDtTime(row.dt), row.ignoreTimeScale ? static_cast<float>(row.tick) : row.dt);
    mono.OnDUpdate2(row.dt);
    mono.OnDUpdate(0);
    EXPECT_EQ(WrittenFrame(mono), row.frame) << row.ignoreTimeScale << " " << row.dt;
    engine->SetTimeScale(1);
    engine->Destroy(mono.gameObject());
    engine->Tick(0);
  }
}

// Cross-fade factors on exact frame times: the blend in the block's cross-fade vector, the
// previous clip's frame, and the one material for the blend states.
TEST_F(SkinningTest, CrossFadeBlendsFromThePreviousClipForItsLength) {
  auto& mono = Unit(MakeAnimation(), 1);  // walk
  GPUSkinningPlayer& player = *mono.Player();
  player.SetVisible(true);
  const int fade = Shader::PropertyToID(Resources::kFrameIndexPixelSegmentationBlendCrossFade);
  auto* renderer = mono.gameObject().GetComponent<platform::gpu::MeshRenderer>();
  mono.OnDUpdate(0.25f);  // walk frame 0, resources' time 0.25
  player.CrossFade("idle", 0.5f);
  EXPECT_EQ(renderer->sharedMaterial, material);
  std::vector<platform::gpu::Vector4> seen;
  for (int i = 0; i < 4; ++i) {
    mono.OnDUpdate(0.125f);
    seen.push_back(renderer->GetPropertyBlock().GetVector(fade).value_or(
        platform::gpu::Vector4{-1, -1, -1, -1}));
  }
  // Previous clip time: 0.25 at the switch (frame 7), advancing with every step.
  EXPECT_EQ(seen, (std::vector<platform::gpu::Vector4>{
                      {7, 0, 0, 0}, {11, 0, 0.25f, 0}, {15, 0, 0.5f, 0}, {18, 0, 0.75f, 0}}));
  EXPECT_EQ(renderer->sharedMaterial, material) << "blend states use the one material";
  player.CrossFade("idle", 0.5f);  // same clip, still running: nothing
  EXPECT_EQ(player.PlayingClipName(), "idle");
  player.CrossFade("nothing", 1);
  EXPECT_EQ(player.PlayingClipName(), "idle");
}

TEST_F(SkinningTest, ClipEventsFireOncePerCrossingIncludingAtLoopBoundaries) {
  auto anim = MakeAnimation();
  anim->clips[0].events = {{10, 1}, {7, 2}, {7, 3}};
  anim->clips[1].events = {{0, 4}, {7, 5}};
  auto& mono = Unit(anim);
  GPUSkinningPlayer& player = *mono.Player();
  std::vector<int> fired;
  int second = 0;
  const int id = player.AddAnimEventListener([&](GPUSkinningPlayer* p, int eventId) {
    EXPECT_EQ(p, &player);
    fired.push_back(eventId);
    if (second == 0) second = player.AddAnimEventListener([&](GPUSkinningPlayer*, int) {});
  });
  // Hidden (the default): nothing is drawn, but events still fire.
  for (int i = 0; i < 3; ++i) mono.OnDUpdate(0.25f);   // frames 0, 7, 15: 10 is skipped
  for (int i = 0; i < 8; ++i) mono.OnDUpdate(0.001f);  // stays on frame 22
  EXPECT_EQ(fired, std::vector<int>{2}) << "first matching event of the frame, once";
  EXPECT_EQ(WrittenFrame(mono), -1);

  fired.clear();
  player.Play("walk", 0);
  // The resources' time moves only on the same-frame path while hidden: 1/60 steps.
  for (int i = 0; i < 150; ++i) mono.OnDUpdate(1.0f / 64);
  EXPECT_EQ(fired, (std::vector<int>{4, 5, 4, 5})) << "again after the loop wraps";
  player.RemoveAnimEventListener(id);
  player.RemoveAnimEventListener(second);
  player.Play("idle", 0);
  for (int i = 0; i < 3; ++i) mono.OnDUpdate(0.25f);
  EXPECT_EQ(fired.size(), 4u);
}

// A listener that goes while an event is raised (its owner removes it on the way out) is not
// called for that event any more; removing itself from inside its own call is safe; one added
// then hears from the next event on.
TEST_F(SkinningTest, ListenersRemovedOrAddedWhileAnEventIsRaised) {
  auto anim = MakeAnimation();
  anim->clips[0].events = {{0, 1}, {7, 2}};
  auto& mono = Unit(anim);
  GPUSkinningPlayer& player = *mono.Player();
  std::vector<std::string> calls;
  bool secondGone = false;
  int first = 0, second = 0;
  first = player.AddAnimEventListener([&](GPUSkinningPlayer*, int eventId) {
    calls.push_back("first " + std::to_string(eventId));
    player.RemoveAnimEventListener(first);
    player.RemoveAnimEventListener(second);
    secondGone = true;
    player.AddAnimEventListener(
        [&](GPUSkinningPlayer*, int id) { calls.push_back("added " + std::to_string(id)); });
  });
  second = player.AddAnimEventListener([&](GPUSkinningPlayer*, int eventId) {
    calls.push_back((secondGone ? "removed listener " : "second ") + std::to_string(eventId));
  });
  mono.OnDUpdate(0.25f);  // frame 0
  mono.OnDUpdate(0.25f);  // frame 7
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "added 2"}));
}

// A clip event may end the unit: here the game loads the next scene when the death clip reaches
// its frame, which destroys the unit, its player and its resources inside the listener. The
// player must touch nothing of itself after that call (run under the sanitizers), and the
// listeners after it are not called.
TEST_F(SkinningTest, ListenerThatDestroysTheUnitEndsTheUpdate) {
  auto anim = MakeAnimation();
  anim->clips[1].events = {{0, 1}};  // walk
  auto& mono = Unit(anim, 1);
  GPUSkinningPlayer& player = *mono.Player();
  player.SetVisible(true);
  player.CrossFade("idle", 0.5f);  // a cross-fade: the previous clip's events come after
  std::vector<int> fired;
  player.AddAnimEventListener([&](GPUSkinningPlayer*, int id) {
    fired.push_back(id);
    engine->LoadScene();
  });
  player.AddAnimEventListener([&](GPUSkinningPlayer*, int id) { fired.push_back(-id); });
  mono.OnDUpdate(0.25f);
  EXPECT_EQ(fired, std::vector<int>{1});
  EXPECT_EQ(mono.Player(), nullptr);
  EXPECT_EQ(engine->Find("unit"), nullptr);
  engine->Tick(0);
  EXPECT_TRUE(GPUSkinningPlayerMono::m_PlayerMonoManager().items.empty());
}

TEST_F(SkinningTest, RootMotionMovesTheUnitOncePerFrameIndex) {
  auto anim = MakeAnimation();
  GPUSkinningClip& idle = anim->clips[0];
  idle.rootMotionEnabled = true;
  idle.frames[0].rootMotionDeltaPositionL = 1;
  idle.frames[7].rootMotionDeltaPositionL = 2;
  idle.frames[7].rootMotionDeltaRotation = Quaternion::AngleAxis(90, Vector3::up());
  idle.frames[15].rootMotionDeltaPositionL = 1;
  idle.frames[15].rootMotionDeltaPositionQ = Quaternion::AngleAxis(90, Vector3::up());
  auto& mono = Unit(anim);
  GPUSkinningPlayer& player = *mono.Player();
  Transform& t = Transform::Of(mono.gameObject());
  auto near = [](Vector3 a, Vector3 b) {
    return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f &&
           std::abs(a.z - b.z) < 1e-5f;
  };
  mono.OnDUpdate(0.25f);
  EXPECT_EQ(t.position(), Vector3::zero()) << "root motion is off after initialisation";
  player.SetRootMotionEnabled(true);
  player.Play("idle", 0);
  // Frame 0 of this clip was evaluated before the restart, so it is not evaluated (nor its
  // delta applied) again.
  mono.OnDUpdate(0.125f);  // frame 0: already evaluated
  mono.OnDUpdate(0.125f);  // frame 3: no delta
  mono.OnDUpdate(0);       // frame 7: two forward, then a quarter turn
  EXPECT_TRUE(near(t.position(), {0, 0, 2})) << t.position().x << " " << t.position().z;
  EXPECT_TRUE(near(t.forward(), Vector3::right()));
  mono.OnDUpdate(0.25f);  // still frame 7: applied once
  mono.OnDUpdate(0.25f);  // frame 15: its direction turns the new forward (right) to back
  EXPECT_TRUE(near(t.position(), {0, 0, 1})) << t.position().x << " " << t.position().z;
  player.SetCullingMode(GPUSKinningCullingMode::CullCompletely);
  idle.frames[22].rootMotionDeltaPositionL = 5;
  mono.OnDUpdate(0.25f);
  EXPECT_TRUE(near(t.position(), {0, 0, 1}));
}

TEST_F(SkinningTest, JointsFollowTheirBones) {
  auto anim = MakeAnimation();
  anim->bones[1].isExposed = true;
  anim->bones[1].guid = "stale-guid-replaced";
  auto& unitObject = engine->CreateObject("unit");
  // A joint from an earlier build for the thigh (reused), and a stale one with a child.
  auto& reused = engine->CreateObject("thigh");
  reused.SetParent(&unitObject);
  reused.AddComponent<GPUSkinningPlayerJoint>().Init(0, "g-thigh");
  auto& stale = engine->CreateObject("old");
  stale.SetParent(&unitObject);
  stale.AddComponent<GPUSkinningPlayerJoint>().Init(5, "gone");
  auto& sword = engine->CreateObject("sword");
  sword.SetParent(&stale);
  Transform::Of(sword).localPosition = {3, 3, 3};

  auto& mono = unitObject.AddComponent<GPUSkinningPlayerMono>();
  mono.Init(anim, std::make_shared<platform::gpu::Mesh>(), material, RawData(64));
  GPUSkinningPlayer& player = *mono.Player();
  const auto joints = player.Joints();
  ASSERT_EQ(joints.size(), 2u);
  EXPECT_EQ(joints[0]->gameObject().Name(), "hip");
  EXPECT_EQ(joints[0]->BoneIndex(), 1);
  EXPECT_EQ(&joints[1]->gameObject(), &reused);
  EXPECT_EQ(joints[1]->BoneIndex(), 2) << "re-initialised with its bone index";
  EXPECT_EQ(sword.Parent(), &unitObject);
  EXPECT_EQ(Transform::Of(sword).localPosition, Vector3::zero());
  engine->Tick(0);
  EXPECT_EQ(unitObject.FindChild("old"), nullptr);

  player.SetVisible(true);
  player.Play("idle", 0);
  mono.OnDUpdate(0.25f);
  mono.OnDUpdate(0.25f);  // frame 7
  // Bone b at frame f is at (f, b, 0) with bind pose (0, 0, b): the joint sits at
  // (f, b, 0) x inverse(bind pose) applied to the origin.
  EXPECT_EQ(Transform::Of(reused).localPosition, (Vector3{7, 2, -2}));
  EXPECT_EQ(joints[0]->Transform()->localPosition, (Vector3{7, 1, -1}));
  EXPECT_EQ(Transform::Of(reused).localRotation, Quaternion::identity());

  engine->Destroy(joints[0]->gameObject());
  engine->Tick(0);
  mono.OnDUpdate(0.25f);
  ASSERT_EQ(player.Joints().size(), 1u) << "a joint whose object is gone leaves the list";
  EXPECT_EQ(Transform::Of(reused).localPosition, (Vector3{15, 2, -2}));
}

TEST_F(SkinningTest, ComponentPlaysItsDefaultClipAndGuardsCallsWithoutAPlayer) {
  struct Row {
    int index;
    const char* clip;
  } rows[] = {{7, "death"}, {-2, "idle"}, {1, "walk"}};
  for (const Row& row : rows) {
    auto& mono = Unit(MakeAnimation(), row.index);
    EXPECT_EQ(mono.Player()->PlayingClipName(), row.clip);
    EXPECT_EQ(mono.GetDeadTime(), 0.5f);
    EXPECT_EQ(mono.Player()->CullingMode(), GPUSKinningCullingMode::CullUpdateTransforms);
    EXPECT_FALSE(mono.Player()->LODEnabled());
  }
  auto& bare = engine->CreateObject("bare").AddComponent<GPUSkinningPlayerMono>();
  bare.Init(MakeAnimation(), std::make_shared<platform::gpu::Mesh>(), nullptr, RawData(64));
  EXPECT_EQ(bare.Player(), nullptr);
  EXPECT_EQ(bare.GetDeadTime(), 0.1f);
  bare.OnDUpdate(1);
  bare.OnDUpdate2(1);
  bare.PlayAnim("idle", 0);
  bare.SetSpeed(2);
  bare.SetColor(1, 1, 1, 1);
  bare.SetLightDic(0, 1, 0);
  bare.ShadowViewStateChanged(true);

  auto anim = MakeAnimation();
  anim->clips.pop_back();
  auto& noDeath = Unit(anim);
  EXPECT_EQ(noDeath.GetDeadTime(), 0.1f);
  noDeath.SetColor(1, 0.5f, 0.25f, 1);
  noDeath.SetLightDic(0, 1, 0);
  noDeath.ShadowViewStateChanged(true);
  noDeath.OnDUpdate(0.25f);
  const auto& block = noDeath.Player()->PropertyBlock();
  EXPECT_EQ(block.GetVector(Shader::PropertyToID(Resources::kFrameIndexPixelFuryColor)),
            (platform::gpu::Vector4{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(block.GetVector(Shader::PropertyToID(Resources::kFrameIndexPixelLightDir)),
            (platform::gpu::Vector4{0, 1, 0, 0}));
}

// Baked data the arithmetic must survive: a clip shorter than a frame, a zero frame rate, and
// times that are not numbers. Each stays on frame 0 without a fault (run under the sanitizers).
TEST_F(SkinningTest, DegenerateClipsAndTimesStayOnFrameZero) {
  auto anim = MakeAnimation();
  anim->clips.push_back(MakeClip("blink", 0.01f, 30, GPUSkinningWrapMode::Loop, 1, 3));
  anim->clips.push_back(MakeClip("still", 1.0f, 0, GPUSkinningWrapMode::Once, 1, 3));
  auto& mono = Unit(anim);
  GPUSkinningPlayer& player = *mono.Player();
  player.SetVisible(true);
  for (const char* clip : {"blink", "still"}) {
    player.Play(clip, 0);
    for (float dt : {0.25f, std::nanf(""), INFINITY, -0.25f}) {
      mono.OnDUpdate(dt);
      EXPECT_EQ(player.GetFrameIndex(), 0) << clip << " " << dt;
    }
    EXPECT_EQ(player.NormalizedTime(), 0.0f);
    EXPECT_TRUE(player.IsTimeAtTheEndOfLoop());
  }
  player.Play("walk", std::nanf(""));
  mono.OnDUpdate(0.25f);
  EXPECT_GE(player.GetFrameIndex(), 0);
  player.SetNormalizedTime(std::nanf(""));
  EXPECT_EQ(player.GetAnimTime("nothing"), 0.1f);
}

}  // namespace
}  // namespace skinning_test
