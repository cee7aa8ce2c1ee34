#pragma once
// QXMainEntrance: the entry component on the root object of the first scene. From its
// creation until update step 1 it runs the start-up: the launch events, the screen set-up,
// the native SDK start with the terms listener, the start-up version request to every
// version-service address, the player's country, zone and consent decision, and the start of
// the further SDKs. Then QXUpdateUtil on the same object takes over.
//
//   GameObject& root = player.CreateObject("Main");
//   root.AddComponent<QXMainEntrance>();      // creation steps run here
//   root.AddComponent<QXUpdateUtil>();        // ... and the other launcher components
//   player.Tick(dt);                          // Start: the SDK start and what follows
//
// Each attempt of the start-up version request takes its own first successful answer (an
// empty one counts) and ignores every later answer and every answer of an earlier attempt;
// when all addresses of an attempt fail, or there are none, dialog 1020 offers a new attempt.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher/life_token.h"
#include "launcher/qx_base_mono.h"
#include "launcher/update_ver.h"
#include "launcher/version_attempts.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"

namespace launcher {

class QXMainEntrance : public QXBaseMono {
 public:
  // The preference that marks the first launch after install (0 absent, 1 afterwards).
  static constexpr const char* FirstInstallKey = "FirstInstall";
  static constexpr const char* StartUpVersion = "1.0.0";

  QXMainEntrance() = default;
  // The scene's loading pictures, set before creation as the scene would have them.
  explicit QXMainEntrance(std::vector<platform::engine::GameObject*> loadingUI)
      : LoadingUI(std::move(loadingUI)) {}

  // Alternative loading pictures; with two or more one is hidden at creation.
  std::vector<platform::engine::GameObject*> LoadingUI;
  std::int32_t m_LoadVerTimes = 0;
  std::shared_ptr<UpdateVer> RomateResVersion = std::make_shared<UpdateVer>();

  void Awake() override;
  void Start() override;
  void Update(double dt) override;

  void TryAddErrorListener();
  void AdapterCanvas();
  void InitCulture();
  void InitFocusInfo();
  // Makes the device vibrate once.
  static void APIContent();

  void OnInitSDK();
  void TryGetShowGDPRInfo();
  // One attempt: a request to every address, 0.1 s apart, without waiting for answers.
  platform::engine::Routine GetVersionFile();
  void OnGetVersionFile();
  void OnDownLoadRemateVersionByIp(const std::string& txt, bool result, std::int64_t code);
  void OnShowGDPRSucess();
  void StartUpdateRes();

  // The loading picture hidden for a local time with this second (0-59) among count pictures.
  static std::size_t HiddenLoadingIndex(int second, std::size_t count);

 private:
  static void ClearToBlack();

  // The attempt whose answers count; answers of other attempts are dropped.
  VersionAttempts m_VersionAttempts;
  LifeToken life_;
};

}  // namespace launcher
