/*
 * Checks the object tree: lookups, parent links, activity, destruction and survival across scene
 * loads. The fixture builds one small tree, and the tests compare the pointers they get back or
 * the callback names that Recorder components append to the trace. Lookups through the player skip
 * inactive objects, while FindChild sees them. Destroy takes effect at the end of the next tick,
 * LoadScene at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace platform::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::EngineTest;
using testing_support::Recorder;

// A small tree:  ui ─┬─ panel ─┬─ button
//                    │         └─ label (inactive)
//                    └─ panel ─── ok            (a second "panel")
class SceneTest : public EngineTest {
 protected:
  // A null parent leaves the object as a root. Both the creation order and the order of children
  // follow the order of the calls.
  GameObject& Make(const std::string& name, GameObject* parent) {
    GameObject& obj = player.CreateObject(name);
    obj.SetParent(parent);
    return obj;
  }
  // Initialisers run in declaration order, so a parent must stand above its children. Swapping the
  // two "panel" members would also change which one a search by name finds.
  GameObject& ui = Make("ui", nullptr);
  GameObject& panel = Make("panel", &ui);
  GameObject& button = Make("button", &panel);
  GameObject& label = Make("label", &panel);
  GameObject& panel2 = Make("panel", &ui);
  GameObject& ok = Make("ok", &panel2);
  // Runs after the member initialisers, when the whole tree exists.
  void SetUp() override { label.SetActive(false); }
};

TEST_F(SceneTest, FindByNameAndPath) {
  struct Case {
    const char* query;
    GameObject* expected;
  };
  // A query without a slash matches at any depth. One with a slash is walked from a root, tries
  // further siblings of the same name when the first leads nowhere, and fails on an empty segment
  // in the middle or at the end. A leading slash changes nothing.
  const Case cases[] = {
      {"ui", &ui},
      {"panel", &panel},  // first in creation order
      {"button", &button},
      {"label", nullptr},  // inactive
      {"ui/panel/button", &button},
      {"/ui/panel/button", &button},
      {"ui/panel/ok", &ok},  // the second "panel" holds it
      {"ui/panel/label", nullptr},
      {"ui", &ui},
      {"panel/button", nullptr},  // paths start at a root
      {"ui//button", nullptr},
      {"ui/panel/", nullptr},
      {"", nullptr},
      {"missing", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(player.Find(c.query), c.expected) << c.query;
}

TEST_F(SceneTest, FindChildSeesInactiveDescendants) {
  EXPECT_EQ(ui.FindChild("panel/label"), &label);
  EXPECT_EQ(ui.FindChild("panel/ok"), &ok);
  EXPECT_EQ(panel.FindChild("button"), &button);
  // A bare name here matches direct children only, and button is a grandchild of ui.
  EXPECT_EQ(ui.FindChild("button"), nullptr);
  EXPECT_EQ(ui.FindChild(""), nullptr);
}

TEST_F(SceneTest, InactiveAncestorHidesWholeSubtree) {
  panel.SetActive(false);
  EXPECT_EQ(player.Find("button"), nullptr);
  EXPECT_EQ(player.Find("ui/panel/button"), nullptr);
  EXPECT_EQ(player.Find("ui/panel/ok"), &ok);
  // The flag of button itself was never touched, so it is found again as soon as its ancestor is
  // active.
  panel.SetActive(true);
  EXPECT_EQ(player.Find("button"), &button);
}

TEST_F(SceneTest, SetParentKeepsTreeConsistentAndRefusesCycles) {
  // button lies below ui, so this would close a loop; an object as its own parent is the shortest
  // such loop.
  EXPECT_THROW(ui.SetParent(&button), std::invalid_argument);
  EXPECT_THROW(ui.SetParent(&ui), std::invalid_argument);
  button.SetParent(&panel2);
  EXPECT_THAT(panel.Children(), ElementsAre(&label));
  // The moved child leaves its old list and goes to the end of the new one.
  EXPECT_THAT(panel2.Children(), ElementsAre(&ok, &button));
  EXPECT_EQ(button.Parent(), &panel2);
  button.SetParent(nullptr);
  EXPECT_EQ(button.Parent(), nullptr);
  EXPECT_EQ(player.Find("button"), &button);
}

TEST_F(SceneTest, DestroyingAnObjectTakesItsSubtreeAndDetachesIt) {
  panel.AddComponent<Recorder>(trace, "panel");
  button.AddComponent<Recorder>(trace, "button");
  // Drops what adding the components has noted, so the list below starts with the tick's own
  // callbacks.
  trace.clear();
  player.Destroy(panel);
  player.Tick(0.1);
  // The marked objects still get a full frame, parent before child. OnDestroy then runs the other
  // way round, child first.
  EXPECT_THAT(trace,
              ElementsAre("panel:Start", "button:Start", "panel:Update", "button:Update",
                          "panel:OnGUI", "button:OnGUI", "button:OnDestroy", "panel:OnDestroy"));
  EXPECT_THAT(ui.Children(), ElementsAre(&panel2));
  EXPECT_THAT(player.Objects(), ElementsAre(&ui, &panel2, &ok));
}

TEST_F(SceneTest, LoadSceneKeepsKeptTreesAndDestroysTheRest) {
  GameObject& other = player.CreateObject("other");
  other.AddComponent<Recorder>(trace, "other");
  ok.AddComponent<Recorder>(trace, "ok");
  button.AddComponent<Recorder>(trace, "button");
  player.DontDestroyOnLoad(button);  // marks its root, ui
  // ok was not named in the call, but it hangs under the marked root.
  EXPECT_TRUE(ok.KeptAcrossLoads());
  EXPECT_FALSE(other.KeptAcrossLoads());
  // Gets the Start calls over with, so that the traces below hold none.
  player.Tick(0.1);
  trace.clear();

  player.LoadScene();
  EXPECT_THAT(trace, ElementsAre("other:OnDestroy"));
  EXPECT_THAT(player.Objects(), UnorderedElementsAre(&ui, &panel, &button, &label, &panel2, &ok));
  EXPECT_EQ(player.Find("other"), nullptr);

  // A child moved out of the kept tree is no longer kept.
  ok.SetParent(nullptr);
  // The answer comes from the current root, and ok is now its own, unmarked root.
  EXPECT_FALSE(ok.KeptAcrossLoads());
  player.LoadScene();
  EXPECT_THAT(trace, ElementsAre("other:OnDestroy", "ok:OnDestroy"));
  player.Tick(0.1);
  // button shows no second Start, so living through two loads did not begin it anew.
  EXPECT_THAT(trace,
              ElementsAre("other:OnDestroy", "ok:OnDestroy", "button:Update", "button:OnGUI"));
}

TEST_F(SceneTest, DestroyedObjectsRefuseNewComponentsAndParents) {
  // Nothing is marked as kept, so the whole tree is destroyed. The uses of ui below come before
  // the next tick.
  player.LoadScene();
  EXPECT_TRUE(ui.Destroyed());
  EXPECT_THROW(ui.AddComponent<Recorder>(trace, "x"), std::logic_error);
  GameObject& fresh = player.CreateObject("fresh");
  EXPECT_THROW(fresh.SetParent(&ui), std::invalid_argument);
  player.Destroy(ui);  // already gone: ignored
  player.Tick(0.1);
  EXPECT_THAT(player.Objects(), ElementsAre(&fresh));
}

TEST_F(SceneTest, GetComponentFindsFirstOfTypeOrDerived) {
  struct Base : Component {};
  struct Derived : Base {};
  EXPECT_EQ(ui.GetComponent<Base>(), nullptr);
  auto& d = ui.AddComponent<Derived>();
  auto& b = ui.AddComponent<Base>();
  // Both components match Base, and the one added first wins, even though b is the exact type.
  EXPECT_EQ(ui.GetComponent<Base>(), &d);
  EXPECT_EQ(ui.GetComponent<Derived>(), &d);
  EXPECT_THAT(ui.Components(), ElementsAre(&d, &b));
}

}  // namespace
}  // namespace platform::engine
