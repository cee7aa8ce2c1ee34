/*
 * Loads the two version records and picks the next component from their comparison. Step 1
 * requests the packaged record, and its callback fills AppStreamVer, then has step 2 fill
 * AppScardVer before step 3 compares them. That order matters, since step 3 reads both members.
 * From there a sibling component takes over with one of the records.
 */
#include "launcher/qx_update_util.h"

#include <exception>
#include <utility>

#include "launcher/file_read.h"
#include "launcher/launcher_log.h"
#include "launcher/main_io_utils.h"
#include "launcher/main_utils.h"
#include "launcher/qx_check_update_util.h"
#include "launcher/qx_copy_to_scard_util.h"
#include "launcher/qy_update_tips.h"
#include "launcher/runtime_settings.h"
#include "launcher/sibling.h"
#include "platform/io/file_ops.h"

namespace launcher {

void QXUpdateUtil::Update_Step1() {
  LogInfo("Update  Update_Step1");
  if (RuntimeSettings::ApplyUpdate) MainUtils::VLMReportEvent(FunnelEvent::UpdateStep1);
  Load(
      MainIoUtils::VersionStreamPath(),
      [this](const std::string& txt, bool result, std::int64_t code) {
        OnUpdate_Step1(txt, result, code);
      },
      -1, AddressRules::kPackaged);
}

void QXUpdateUtil::OnUpdate_Step1(const std::string& txt, bool result, std::int64_t code) {
  static_cast<void>(code);
  LogInfo("Update  OnUpdate_Step1");
  // Only the tip changes on a rerun: a progress of 0 is ignored once the bar has a higher target.
  QYUpdateTips::FreshTipsUI(QYUpdateTips::Str6, 0, 0, 0);
  if (!result) {
    // The dialog is an object of its own, so its retry is guarded in case this component is gone
    // when the player confirms.
    QYUpdateTips::LoadStreamVersionFailed(life_.Guard([this] { Update_Step1(); }));
    return;
  }
  AppStreamVer->LoadVersion(txt);
  RuntimeSettings::NativeResVersion = AppStreamVer;
  FreshVersion("S", AppStreamVer->MainVersionData.v);
  LoadScardVersion_Step2();
  CompareApVersion_Step3();
}

void QXUpdateUtil::LoadScardVersion_Step2() {
  LogInfo("Update  LoadScardVersion_Step2");
  const std::string& path = MainIoUtils::VersionBundlePath();
  // An unreadable file tells no more than a missing one: the store is copied again.
  if (platform::io::IsFile(path)) {
    if (const std::optional<std::string> text = ReadFileLogged("LoadScardVersion_Step2", path)) {
      AppScardVer->LoadVersion(*text);
      FreshVersion("S", AppScardVer->MainVersionData.v);
      return;
    }
  }
  // A fresh record replaces the old one, so a rerun after a wipe does not compare against the
  // version read before it.
  AppScardVer = std::make_shared<UpdateVer>();
}

void QXUpdateUtil::CompareApVersion_Step3() {
  LogInfo("Update  CompareApVersion_Step3");
  // Equal big versions skip the copy; smaller differences do not matter here.
  if (AppStreamVer->GetBigVersion() == AppScardVer->GetBigVersion()) {
    StartRomateUpdate_Step4_2(AppScardVer);
    return;
  }
  MainUtils::VLMReportEvent(FunnelEvent::CopyPackaged);
  if (auto* copy = Sibling<QXCopyToScardUtil>(*this, "QXCopyToScardUtil")) {
    copy->StartCopyRes_Step4_1(AppStreamVer);
  }
}

void QXUpdateUtil::StartRomateUpdate_Step4_2(std::shared_ptr<UpdateVer> mainVersion) {
  // The version text is read before the pointer is moved into step 5.
  FreshVersion("M", mainVersion->MainVersionData.v);
  if (auto* check = Sibling<QXCheckUpdateUtil>(*this, "QXCheckUpdateUtil")) {
    check->StartResourceUpdate_Step5(std::move(mainVersion));
  }
}

void QXUpdateUtil::DelAllResAndUpRes() {
  // The result is dropped because step 2 copes with either outcome: it reads a version file that
  // is still there and starts from an empty record otherwise.
  static_cast<void>(MainIoUtils::DelAllScardRes());
  Update_Step1();
}

}  // namespace launcher
