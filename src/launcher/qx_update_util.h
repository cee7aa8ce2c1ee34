#pragma once
// QXUpdateUtil: update steps 1 to 4. It reads the packaged version file (through the web
// loader, since it lies inside the package) and the local version file, compares their big
// versions and decides which store is in force: equal big versions keep the local store
// (step 4_2, then step 5 with the local record); different ones, always on the first launch,
// copy the packaged resources over it (QXCopyToScardUtil, then step 5 with the packaged
// record).
//
//   root.GetComponent<QXUpdateUtil>()->Update_Step1();      // from the start-up
//   root.GetComponent<QXUpdateUtil>()->DelAllResAndUpRes(); // wipe the store, run again
//
// The steps hand on to QXCopyToScardUtil and QXCheckUpdateUtil on the same scene object.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "launcher/life_token.h"
#include "launcher/qx_base_mono.h"
#include "launcher/update_ver.h"

namespace launcher {

class QXUpdateUtil : public QXBaseMono {
 public:
  std::shared_ptr<UpdateVer> AppStreamVer = std::make_shared<UpdateVer>();
  std::shared_ptr<UpdateVer> AppScardVer = std::make_shared<UpdateVer>();

  void Update_Step1();
  void OnUpdate_Step1(const std::string& txt, bool result, std::int64_t code);
  void LoadScardVersion_Step2();
  void CompareApVersion_Step3();
  void StartRomateUpdate_Step4_2(std::shared_ptr<UpdateVer> mainVersion);
  // The restart action: wipe the bundle folder (whatever the outcome), then step 1.
  void DelAllResAndUpRes();

 private:
  LifeToken life_;
};

}  // namespace launcher
