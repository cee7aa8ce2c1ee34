#pragma once
// VelmoAccount: the game's entry to the native account module.
//
// Log-in and the native account views, bind status, the user's information and that of one
// bound platform account (as maps or as VelmoUser records), the safe password, the Google
// sign-in and bind listeners, and the Google achievements. It also owns the game's single
// account listener: every native account event (key 200) becomes one call on it.
//
//   VelmoAccount::registerAccountListener(std::make_shared<MyAccountListener>());
//   VelmoAccount::login();
//   VelmoUser user = VelmoAccount::GetVelmoUser();
//   VelmoAccount::CheckSafePassword("1234", [](bool ok, OptMap data) { ... });  // once
//
// Text arguments are not checked: a missing text goes out as JSON null. The answer of an
// operation without a result is not read; a getter whose "result" does not convert raises
// bridge::ConversionError.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/core/facade_types.h"
#include "sdk/services/velmo_user.h"

namespace sdk::services {

// The action of an account event. The numbers are the native side's and do not follow the
// listener's method order (Bind is 1, Reload 2).
enum class VelmoAccountAction : std::int32_t {
  Login = 0,
  Bind = 1,
  Reload = 2,
  UpdatePassword = 3,
  LoginFail = 4,
  HikitsugiLoginFailed = 5,
  LoginCancel = 6,
  ExitGame = 7,
};

// Where the account-transfer view opens; sent as its integer.
enum class VelmoHikitsugiOpenScenes : std::int32_t { Login = 1, TokenInvalid = 2, GameHome = 3 };

enum class VelmoUnlockAchievementResult : std::int32_t { Success = 0, Fail = 1 };

// The game's account listener.
class IAccountCallback {
 public:
  virtual ~IAccountCallback() = default;
  virtual void OnAccountCallbackLogin(const std::string& userId, const std::string& deviceId,
                                      const std::string& authId) = 0;
  virtual void OnAccountCallbackReload() = 0;
  virtual void OnAccountCallbackBind(VelmoAccountPlatform platform) = 0;
  virtual void OnAccountCallbackUpdatePassword(const std::string& userId,
                                               const std::string& deviceId,
                                               const std::string& authId) = 0;
  // The code arrives as text here ...
  virtual void OnAccountCallbackLoginFail(const std::string& errorCode,
                                          const std::string& errorMsg) = 0;
  // ... and as an integer here.
  virtual void OnHikitsugiLoginFailed(std::int32_t errorCode, const std::string& errorMsg) = 0;
  virtual void OnAccountCallbackLoginCanceled() = 0;
  virtual void OnAccountCallbackExitGame() = 0;
};

class VelmoAccount {
 public:
  VelmoAccount() = delete;

  using SafePasswordCallback = std::function<void(bool isSuccess, OptMap data)>;
  using GoogleBindCallback = std::function<void(bool isSuccess, std::string userInfo)>;
  using GoogleLoginCallback = std::function<void(bool isSuccess)>;

  // Operations -------------------------------------------------------------------------------

  static void login();
  static void showUserCenter();
  static void showBindAccountView();
  static void showSwitchAccountView();
  static void showStartNewGameView();
  static void showHikitsugiManageView(VelmoHikitsugiOpenScenes openScenes);
  static void showAccountDeletedHintDialog();
  static void ShowSafePasswordSettingView();
  static void ShowForgotPasswordView();

  static bool getAccountBindStatus(VelmoAccountPlatform platform);
  static bool isAccountBind();

  // The user's information: the answer's "result" text decoded as a JSON object (none when
  // it is not one), or the whole answer when "result" is no text.
  static OptMap GetUserInfo();
  static VelmoUser GetVelmoUser();
  static OptMap GetUserBindPlatformInfo(VelmoAccountPlatform platform);
  // None when the information is none.
  static std::optional<VelmoPlatformUser> GetBindPlatformUser(VelmoAccountPlatform platform);

  // Once, on key 209; pending requests pile up and all hear the next answer.
  static void GetSafePasswordStatus(SafePasswordCallback callback);
  // Once, on key 210, one check at a time: while a check waits for its answer (with or
  // without a callback), another is not sent; its callback hears (false, none) at once and
  // the engine's error log says why.
  static void CheckSafePassword(const Text& password, SafePasswordCallback callback);

  // The account listener: events reach the latest one given. A null listener writes an
  // engine info line and changes nothing (no call either).
  static void registerAccountListener(std::shared_ptr<IAccountCallback> varCallback);
  // The Google bind result arrives on key 203 and the log-in result on 204. A missing
  // callback still clears its key; the call is made either way.
  static void registerGoogleBindListener(GoogleBindCallback varCallback);
  static void registerGoogleLoginListener(GoogleLoginCallback varCallback);

  static void unlockGoogleAchievement(const Text& achievementId);
  static void incrementGoogleAchievement(const Text& achievementId, std::int32_t step);
  static bool isGoogleAchievementUnlockable();
  static void viewGoogleAchievementInfo();
  static void showGoogleVideoOverlay();

 private:
  // Runs one account event on the registered listener (none: nothing happens).
  static void OnAccountEvent(VelmoAccountAction action, const OptMap& data);
};

}  // namespace sdk::services
