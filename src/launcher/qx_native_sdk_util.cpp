/*
 * Puts the SDK's start, its terms listener and the start of the further SDKs behind callbacks that
 * the launcher can chain. InitSDK comes first; ShowGDPR3 follows once a version record is at hand,
 * and leaves the country and the consent decision in RuntimeSettings. With UseSDK off both run
 * their callback at once, before returning, so the caller's sequence stays the same.
 */
#include "launcher/qx_native_sdk_util.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "launcher/launcher_log.h"
#include "launcher/main_utils.h"
#include "launcher/runtime_settings.h"
#include "launcher/update_ver.h"
#include "platform/engine/player.h"
#include "sdk/core/velmo_sdk.h"
#include "sdk/core/velmo_terms.h"

namespace launcher {

void QXNativeSdkUtil::InitSDK(Action OnInitSdk) {
  MainUtils::VLMReportEvent(FunnelEvent::SdkStart);
  if (!RuntimeSettings::UseSDK) {
    if (OnInitSdk) OnInitSdk();
    return;
  }
  LoggingNativeFailure("VelmoSDK Init", [&] {
    // The action is moved into the callback because the SDK may call it after InitSDK has
    // returned, when the parameter no longer exists.
    sdk::core::VelmoSDK::Init([OnInitSdk = std::move(OnInitSdk)] {
      MainUtils::VLMReportEvent(FunnelEvent::SdkInitialised);
      MainUtils::VLMReportEvent(FunnelEvent::SdkInitialisedAck);
      // Registered before the caller's action, so the listener is in place when the start-up goes
      // on.
      TryRegistCMP();
      if (OnInitSdk) OnInitSdk();
    });
  });
}

void QXNativeSdkUtil::TryRegistCMP(Action OnInitSdk) {
  // Held in the listener itself, so that it runs at most once however often the player agrees.
  auto held = std::make_shared<Action>(std::move(OnInitSdk));
  LoggingNativeFailure("RegisterTermsPrivacyAgreementCallback", [&] {
    sdk::core::VelmoTerms::RegisterTermsPrivacyAgreementCallback([held](bool isAgree) {
      if (!isAgree) {
        // The listener can outlast the player, hence the lookup that allows for none. Declining
        // leaves the held action in place for a later agreement.
        if (auto* player = platform::engine::Player::CurrentOrNull()) player->App().Quit();
        return;
      }
      if (*held) {
        // Taken out and cleared before the call, so an agreement reported while the action runs
        // finds nothing to run again. The explicit null is needed because a moved-from function
        // has an unspecified state.
        Action action = std::move(*held);
        *held = nullptr;
        action();
      }
    });
  });
}

bool QXNativeSdkUtil::ConsentApplies(std::string_view country) {
  return RuntimeSettings::PackageType == PackageType::EN &&
         std::find(CMPCountry.begin(), CMPCountry.end(), country) != CMPCountry.end();
}

void QXNativeSdkUtil::ShowGDPR3(Action OnShowGDPR, const UpdateVer& RomateResVersion) {
  if (!RuntimeSettings::UseSDK) {
    if (OnShowGDPR) OnShowGDPR();
    return;
  }
  LogInfo("MainApp ShowGDPR3  3");
  const std::string& country = RomateResVersion.MainVersionData.country;
  RuntimeSettings::SyncCountry(country);
  // Set before the SDKs start, since the options below are built from it.
  RuntimeSettings::ISCMPEnabled = ConsentApplies(country);
  platform::json::Map options;
  options.Set("cmp", platform::json::Value(RuntimeSettings::ISCMPEnabled));
  LoggingNativeFailure("InitThirdPartySDKs", [&] {
    // The callback keeps the action but not the country reference, so it does not need the
    // caller's record to live on.
    sdk::core::VelmoSDK::InitThirdPartySDKs(options, [OnShowGDPR = std::move(OnShowGDPR)] {
      MainUtils::VLMReportEvent(FunnelEvent::FurtherSdks);
      LogInfo("MainApp InitThirdPartySDKs finished, cmp " +
              std::string(RuntimeSettings::ISCMPEnabled ? "True" : "False"));
      if (OnShowGDPR) OnShowGDPR();
    });
  });
}

}  // namespace launcher
