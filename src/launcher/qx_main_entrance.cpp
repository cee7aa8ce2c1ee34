/*
 * Carries the start-up as a chain of callbacks: Awake does the one-time set-up, Start launches the
 * SDK, and each later step runs when the one before reports back, down to StartUpdateRes. With the
 * SDK in use the chain passes through GetVersionFile, whose requests overlap; m_VersionAttempts
 * decides which answer moves things on, and m_LoadVerTimes is reset for each attempt. Without the
 * SDK the version request is left out. When an attempt fails, the chain rests until the dialog's
 * action calls OnGetVersionFile.
 */
#include "launcher/qx_main_entrance.h"

#include <ctime>
#include <random>
#include <utility>

#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/main_utils.h"
#include "launcher/qx_native_sdk_util.h"
#include "launcher/qx_ui_adapter.h"
#include "launcher/qx_update_error_tips.h"
#include "launcher/qx_update_util.h"
#include "launcher/qy_update_tips.h"
#include "launcher/runtime_settings.h"
#include "launcher/sibling.h"
#include "platform/device/handheld.h"
#include "platform/engine/player.h"

namespace launcher {

namespace {

int LocalSecond() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_sec;
}

}  // namespace

std::size_t QXMainEntrance::HiddenLoadingIndex(int second, std::size_t count) {
  // Seeding with the second makes the choice repeatable: the same second and count give the same
  // index within one standard library, though the distribution's algorithm may differ between
  // libraries. A draw of 4711 with 3 pictures gives 4711 % 3 = 1. The count must not be 0.
  std::mt19937 random(static_cast<std::mt19937::result_type>(second));
  const int draw = std::uniform_int_distribution<int>(0, 9999)(random);
  return static_cast<std::size_t>(draw) % count;
}

void QXMainEntrance::ClearToBlack() {
  platform::device::Handheld::ClearScreen(
      {.clearDepth = false, .clearColor = true, .color = {0, 0, 0, 1}});
}

void QXMainEntrance::Awake() {
  MainUtils::VLMReportEvent(FunnelEvent::Created);
  auto& prefs = player().Prefs();
  // An absent key reads as 0, so the install event is reported on the first launch only; the mark
  // is set before the report.
  if (prefs.GetInt(FirstInstallKey, 0) == 0) {
    prefs.SetInt(FirstInstallKey, 1);
    MainUtils::VLMReportEvent(FunnelEvent::FirstInstall);
  }
  // Also keeps a count of 0 away from the modulo in HiddenLoadingIndex. If the chosen entry is
  // null, no picture is hidden.
  if (LoadingUI.size() >= 2) {
    const std::size_t index = HiddenLoadingIndex(LocalSecond(), LoadingUI.size());
    if (LoadingUI[index] != nullptr) LoadingUI[index]->SetActive(false);
  }
  InitFocusInfo();
  TryAddErrorListener();
  AdapterCanvas();
  InitCulture();
  ClearToBlack();
}

void QXMainEntrance::InitFocusInfo() {
  player().App().SetRunInBackground(false);
  player().App().SetSleepTimeout(platform::engine::Application::kNeverSleep);
}

void QXMainEntrance::TryAddErrorListener() {
  if (!RuntimeSettings::Release) gameObject().AddComponent<QXUpdateErrorTips>();
}

void QXMainEntrance::AdapterCanvas() { QXUIAdapter::AdapterMainScene(gameObject()); }

void QXMainEntrance::InitCulture() { player().App().SetCulture("en-US"); }

void QXMainEntrance::APIContent() { platform::device::Handheld::Vibrate(); }

void QXMainEntrance::Update(double dt) {
  static_cast<void>(dt);
  // Repeats the clear from Awake on every update; only the colour is cleared, not the depth.
  ClearToBlack();
}

void QXMainEntrance::Start() {
  LogInfo("Update  InitSdk");
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str5, 0, 0, 0);
  // With the SDK switched off InitSDK runs the action before it returns, so OnInitSDK and the
  // steps after it may already have run inside Start.
  QXNativeSdkUtil::InitSDK(life_.Guard([this] { OnInitSDK(); }));
}

void QXMainEntrance::OnInitSDK() {
  LogInfo("Update OnInitSDK");
  TryGetShowGDPRInfo();
}

void QXMainEntrance::TryGetShowGDPRInfo() {
  if (RuntimeSettings::UseSDK) {
    // A fresh record, so that no value of an earlier one remains when the answer is read into it.
    RomateResVersion = std::make_shared<UpdateVer>();
    m_LoadVerTimes = 0;
    StartRoutine(GetVersionFile());
  } else {
    // The record is still the default one here, which does no harm because ShowGDPR3 returns
    // before reading it when the SDK is off.
    QXNativeSdkUtil::ShowGDPR3(life_.Guard([this] { OnShowGDPRSucess(); }), *RomateResVersion);
  }
}

platform::engine::Routine QXMainEntrance::GetVersionFile() {
  // A copy, because the routine suspends inside the loop and the setting could change in between.
  const std::vector<std::string> addresses = RuntimeSettings::VersionURL;
  const std::optional<std::int64_t> attempt = m_VersionAttempts.Begin(addresses.size());
  if (!attempt) {
    QYUpdateTips::GetRomateVersionErrorForCMP(life_.Guard([this] { OnGetVersionFile(); }));
    co_return;
  }
  for (const std::string& address : addresses) {
    Load(
        MainIoUtils::GetVersionHttpPath(address, StartUpVersion),
        [this, run = *attempt](const std::string& txt, bool result, std::int64_t code) {
          if (m_VersionAttempts.IsCurrent(run)) OnDownLoadRemateVersionByIp(txt, result, code);
        },
        5);
    // Only spaces the requests out: with three addresses the last goes out about 0.2 s after the
    // first. An answer taken meanwhile does not stop the remaining requests.
    co_await platform::engine::WaitSeconds{0.1};
  }
}

void QXMainEntrance::OnGetVersionFile() {
  // Reset before the new routine starts, so failures of the last attempt do not count towards this
  // one.
  m_LoadVerTimes = 0;
  StartRoutine(GetVersionFile());
}

void QXMainEntrance::OnDownLoadRemateVersionByIp(const std::string& txt, bool result,
                                                 std::int64_t code) {
  static_cast<void>(code);
  switch (m_VersionAttempts.OnAnswer(result, m_LoadVerTimes)) {
    case VersionAttempts::Answer::Take:
      // Must come before ShowGDPR3, which takes the player's country from this record.
      RomateResVersion->LoadRemoteVersion(txt);
      QXNativeSdkUtil::ShowGDPR3(life_.Guard([this] { OnShowGDPRSucess(); }), *RomateResVersion);
      return;
    case VersionAttempts::Answer::AllFailed:
      QYUpdateTips::GetRomateVersionErrorForCMP(life_.Guard([this] { OnGetVersionFile(); }));
      return;
    // Neither outcome moves the start-up; it goes on with a later answer or the dialog.
    case VersionAttempts::Answer::Ignore:
    case VersionAttempts::Answer::Failed:
      return;
  }
}

void QXMainEntrance::OnShowGDPRSucess() { StartUpdateRes(); }

void QXMainEntrance::StartUpdateRes() {
  if (auto* update = Sibling<QXUpdateUtil>(*this, "QXUpdateUtil")) update->Update_Step1();
}

}  // namespace launcher
