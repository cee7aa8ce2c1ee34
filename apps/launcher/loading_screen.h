#pragma once
// The launcher's first scene as the program builds it: what an editor would have authored for
// the phone, made in code for the headless player.
//
//   GameObject& root = launcher_app::BuildLoadingScreen(player);   // "Main" and its screen
//   launcher_app::AddLauncherComponents(root);                     // start-up and update chain
//
// Layout: "Main" holds "UICamera" (camera) and "MainCanvas" (canvas and scaler), which holds
// "Version" (the version label) and "ProgressNode" (QXUpdateTips with its tip line, and a
// "group" with the bar "bar", the percentage "percent" and the megabyte line "size"). The
// dialog template "PrefabsN/ConfirmCommonUI" is registered with the player's resources.

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"

namespace launcher_app {

platform::engine::GameObject& BuildLoadingScreen(platform::engine::Player& player);

// QXMainEntrance (whose creation starts the launch), QXUpdateUtil, QXCopyToScardUtil and
// QXCheckUpdateUtil, in that order.
void AddLauncherComponents(platform::engine::GameObject& root);

// Registers the dialog template only.
void AddDialogTemplate(platform::engine::Player& player);

}  // namespace launcher_app
