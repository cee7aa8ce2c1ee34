/*
 * Leads from the finished update into the running game. StartGame only launches a routine;
 * LoadAOT5 then fetches the metadata files across several waits and calls StartGameImp, which does
 * the rest without suspending. The order there is fixed, since both the game module and the root
 * object are loaded through the catalogue. A failed fetch ends the routine with its own dialog,
 * while exceptions from the later steps meet in one handler that offers a restart. With
 * HotCodeEnable off, metadata and module are skipped but the catalogue and root object still load.
 */
#include "launcher/qx_enter_game.h"

#include <exception>
#include <filesystem>
#include <string>

#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/main_utils.h"
#include "launcher/qx_base_mono.h"
#include "launcher/qx_update_util.h"
#include "launcher/qy_update_tips.h"
#include "launcher/runtime_settings.h"
#include "platform/catalog/asset_catalog.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/hotcode/hot_code_runtime.h"
#include "platform/io/file_ops.h"
#include "platform/web/web_request.h"

namespace launcher {

namespace {

using platform::catalog::AssetCatalog;
using platform::hotcode::HomologousImageMode;
using platform::hotcode::HotCodeRuntime;

std::string DownloadedCatalogue() { return MainIoUtils::BundlePath() + "/catalog.json"; }

// Dialog 1007's action. The entering ran on a component that may be gone by the time the
// player confirms, so the store's owner is looked up again then.
QYUpdateTips::Action RestartFrom(const QXBaseMono& monoUtils) {
  // The name is copied while monoUtils is still valid; the action keeps no pointer or reference to
  // the component.
  return [objectName = monoUtils.gameObject().Name()] {
    platform::engine::GameObject* root = platform::engine::Player::Current().Find(objectName);
    if (root == nullptr) {
      LogError("EnterGame  retry: no " + objectName);
      return;
    }
    if (auto* update = root->GetComponent<QXUpdateUtil>()) {
      update->DelAllResAndUpRes();
    } else {
      LogError("Update  no QXUpdateUtil on " + objectName);
    }
  };
}

}  // namespace

const std::vector<std::string>& QXEnterGame::AotDllList() {
  static const std::vector<std::string> list{"WWW1.bytes", "WWW2.bytes", "WWW3.bytes", "WWW4.bytes",
                                             "WWW5.bytes"};
  return list;
}

void QXEnterGame::StartGame(QXBaseMono& monoUtils) {
  MainUtils::VLMReportEvent(FunnelEvent::EnterGame);
  LogInfo("EnterGame ");
  // The routine holds monoUtils by reference across its waits, and it is started on that same
  // component.
  monoUtils.StartRoutine(LoadAOT5(monoUtils));
}

platform::engine::Routine QXEnterGame::LoadAOT5(QXBaseMono& monoUtils) {
  LogInfo("MainApp   LoadAOT5 5");
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str1, 0, 0, 0);
  co_await platform::engine::WaitSeconds{0.1};
  // Stays true when hot code is disabled, so the routine then goes straight on to StartGameImp.
  bool loadResult = true;
  if (RuntimeSettings::HotCodeEnable) {
    co_await platform::engine::WaitSeconds{0.1};
    for (const std::string& name : AotDllList()) {
      // Joined without a separator, so the folder path has to end with one.
      const std::string path = MainIoUtils::StreamAssetsPath() + name;
      // The request is released at the end of each pass, also when the routine is destroyed.
      platform::web::WebRequest request = platform::web::WebRequest::Get(path, 0);
      request.Allow(platform::web::AddressRules::kPackaged).LimitBody(MaxMetadataBytes);
      const platform::web::WebResult& result = co_await request.Send();
      if (!result.ok) {
        // The first failure ends the loop and keeps the game from starting. If the third file
        // fails, two are already loaded and the last two are never requested.
        loadResult = false;
        LogError(LogPrefix(result.error));
        QYUpdateTips::AOTLoadError(path);
        break;
      }
      // The code is only logged: a result other than OK does not clear loadResult, and the loop
      // goes on to the next file.
      const std::int32_t code =
          HotCodeRuntime::LoadMetadataForAOTAssembly(result.body, HomologousImageMode::SuperSet);
      LogInfo("LoadMetadataForAOTAssembly:" + name +
              ". mode:SuperSet ret:" + platform::json::EnumName(static_cast<AOTErrorCode>(code)));
    }
  }
  if (loadResult) StartGameImp(monoUtils);
}

bool QXEnterGame::StartGameImp(QXBaseMono& monoUtils) {
  std::string error;
  try {
    InitCatalogue();
    LoadGameDLL();
    LoadKeepNode();
    return true;
  } catch (const std::exception& e) {
    // The text is copied because the exception object is gone after the handler, while the log
    // line and dialog below serve both handlers.
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  // Without this the player would be left on the loading screen with no word of what failed.
  LogError("EnterGame failed: " + LogPrefix(error));
  QYUpdateTips::EnterGameFailed(RestartFrom(monoUtils));
  return false;
}

void QXEnterGame::InitCatalogue() {
  AssetCatalog::Initialize();
  ReloadCatalogue();
}

void QXEnterGame::ReloadCatalogue() {
  const std::string path = DownloadedCatalogue();
  LogInfo("ReloadCatalogue  catalog path " + path);
  // With no downloaded catalogue the one set up by Initialize stays in use.
  if (!platform::io::Exists(path)) return;
  LogInfo("ReloadCatalogue  load downloaded catalog " + path);
  // Clearing first makes the downloaded catalogue replace the registered one instead of joining
  // it. It also matters because this method runs twice per start, from InitCatalogue and from
  // LoadKeepNode.
  AssetCatalog::ClearResourceLocators();
  AssetCatalog::LoadContentCatalog(path);
}

void QXEnterGame::LoadGameDLL() {
  LogInfo(" MainUpdate Main LoadGameDLL LoadGameDLL  ");
  if (!RuntimeSettings::HotCodeEnable) return;
  LogInfo(MainIoUtils::GameDLLBundlePath());
  LogInfo(" MainUpdate Main Load sdcard bundlePath ");
  // Needs the catalogue to be loaded already, as the module is fetched through it like any other
  // asset.
  const std::vector<std::uint8_t> bytes =
      AssetCatalog::LoadTextAsset(MainIoUtils::GameDLLBundlePath());
  HotCodeRuntime::LoadAssembly(bytes);
  LogInfo(" MainUpdate Main Load Game Ended");
}

void QXEnterGame::LoadKeepNode() {
  // Loads the catalogue again now that the game module is in, and the root object is then looked
  // up through this fresh load.
  ReloadCatalogue();
  AssetCatalog::Instantiate(KeepNodePath, nullptr);
}

}  // namespace launcher
