#pragma once
// QXNativeSdkUtil: the native SDK's side of the start-up: its initialisation, the
// terms-and-privacy listener, and the settling of country, zone and consent that starts the
// further SDKs the native SDK manages.
//
//   QXNativeSdkUtil::InitSDK([this] { OnInitSDK(); });
//   QXNativeSdkUtil::ShowGDPR3([this] { OnShowGDPRSucess(); }, *RomateResVersion);
//
// With UseSDK off every operation hands on at once and nothing reaches the native side. The
// actions run from the native SDK's callbacks, which live in a process-wide registry: callers
// pass actions that check their component is still alive. Main thread only.

#include <array>
#include <functional>
#include <string_view>

namespace launcher {

class UpdateVer;

class QXNativeSdkUtil {
 public:
  QXNativeSdkUtil() = delete;

  using Action = std::function<void()>;

  // The countries whose players get consent management (EN package only).
  static constexpr std::array<std::string_view, 28> CMPCountry{
      "AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GB", "GR", "HR",
      "HU", "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PL", "RO", "SE", "SI", "SK", "CH"};

  // Reports "1010120"; starts the native SDK and, once it answers, reports "1010130" and
  // "1010140", registers the terms listener and runs OnInitSdk.
  static void InitSDK(Action OnInitSdk);
  // A refusal of the terms, whenever it comes, quits the application; an agreement runs
  // OnInitSdk once when one is given.
  static void TryRegistCMP(Action OnInitSdk = {});
  // Country and zone from the record's country, the consent decision (ISCMPEnabled), then the
  // further-SDK start; its answer reports "1010150" and runs OnShowGDPR.
  static void ShowGDPR3(Action OnShowGDPR, const UpdateVer& RomateResVersion);
  static bool NetOk() { return true; }

  // True for the EN package when country is one of CMPCountry, exactly as written.
  static bool ConsentApplies(std::string_view country);
};

}  // namespace launcher
