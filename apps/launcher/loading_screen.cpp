/*
 * Builds in code the first screen's object tree and the template its dialogs are made from.
 * BuildLoadingScreen registers the template, then hangs the camera, canvas and progress widgets
 * under one root and hands QXUpdateTips pointers to the widgets it drives. AddLauncherComponents
 * is a separate step, so the whole screen can stand before start-up begins. The object names are a
 * contract: TerminalView finds the progress widgets and dialog parts by these paths.
 */
#include "launcher/loading_screen.h"

#include <utility>

#include "launcher/qx_check_update_util.h"
#include "launcher/qx_copy_to_scard_util.h"
#include "launcher/qx_main_entrance.h"
#include "launcher/qx_update_confirm.h"
#include "launcher/qx_update_tips.h"
#include "launcher/qx_update_util.h"
#include "launcher/qy_update_tips.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_elements.h"

namespace launcher_app {

namespace {

using platform::engine::GameObject;
using platform::engine::Player;
using platform::ui::Text;

GameObject& Child(GameObject& parent, const char* name) {
  GameObject& obj = parent.GetPlayer().CreateObject(name);
  obj.SetParent(&parent);
  return obj;
}

}  // namespace

void AddDialogTemplate(Player& player) {
  player.Resources().AddTemplate(launcher::QYUpdateTips::ConfirmPath, [](Player& p) -> GameObject& {
    GameObject& root = p.CreateObject("ConfirmCommonUI");
    GameObject& bg = Child(root, "bg");
    Child(bg, "titletxt").AddComponent<Text>("");
    Child(bg, "confirmtxt").AddComponent<Text>("");
    // The captions as authored; Chinese channels replace them when a dialog opens.
    for (const auto& [name, caption] :
         {std::pair{"QuitBtn", "Quit"}, std::pair{"ConfirmBtn", "Confirm"},
          std::pair{"CancelBtn", "Cancel"}}) {
      // The caption goes on a child named "text", not on the button itself, because TerminalView
      // reads it at paths such as "bg/QuitBtn/text".
      GameObject& button = Child(bg, name);
      button.AddComponent<platform::ui::Button>();
      Child(button, "text").AddComponent<Text>(caption);
    }
    // With Cancel hidden a dialog offers Confirm and Quit; once Cancel is active, TerminalView
    // takes it as the second choice in place of Quit.
    bg.FindChild("CancelBtn")->SetActive(false);
    root.AddComponent<launcher::QXUpdateConfirm>();
    return root;
  });
}

GameObject& BuildLoadingScreen(Player& player) {
  AddDialogTemplate(player);
  GameObject& root = player.CreateObject("Main");
  auto& camera = Child(root, "UICamera").AddComponent<platform::ui::Camera>();
  GameObject& canvasObject = Child(root, "MainCanvas");
  // The canvas holds a plain pointer to the camera component, so the camera has to be made first.
  canvasObject.AddComponent<platform::ui::Canvas>().worldCamera = &camera;
  canvasObject.AddComponent<platform::ui::CanvasScaler>();
  Child(canvasObject, "Version").AddComponent<Text>("");

  GameObject& node = Child(canvasObject, "ProgressNode");
  auto& tips = node.AddComponent<launcher::QXUpdateTips>();
  tips.Tips = &Child(node, "tips").AddComponent<Text>("");
  GameObject& group = Child(node, "group");
  tips.UpdateProgressNode = &group;
  tips.UpdateProgress = &Child(group, "bar").AddComponent<platform::ui::Image>();
  // An empty bar to begin with: TerminalView draws a fill of 0 as thirty dots.
  tips.UpdateProgress->fillAmount = 0;
  tips.Progress = &Child(group, "percent").AddComponent<Text>("");
  tips.SizeTips = &Child(group, "size").AddComponent<Text>("");
  return root;
}

void AddLauncherComponents(GameObject& root) {
  root.AddComponent<launcher::QXMainEntrance>();
  root.AddComponent<launcher::QXUpdateUtil>();
  root.AddComponent<launcher::QXCopyToScardUtil>();
  root.AddComponent<launcher::QXCheckUpdateUtil>();
}

}  // namespace launcher_app
