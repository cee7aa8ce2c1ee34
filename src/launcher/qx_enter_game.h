#pragma once
// QXEnterGame: the launcher's last act. It reports the funnel event, gives the hot-code runtime
// the ahead-of-time metadata of the five packaged files, opens the asset catalogue (the
// downloaded "catalog.json" in the bundle folder replaces the initial one), loads the game code
// module from the catalogue and instantiates the game's persistent root object, whose
// components then drive the application.
//
//   QXEnterGame::StartGame(*this);   // from a launcher component; the routine runs on it
//
// A packaged metadata file that cannot be fetched opens dialog 1008 (confirm quits). A failing
// catalogue, module or root object writes an engine error line and opens dialog 1007, whose
// confirm wipes the store and runs the update again (QXUpdateUtil::DelAllResAndUpRes on the
// same scene object). The catalogue and module steps finish before they return. Main thread
// only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/json/enum_members.h"

namespace launcher {

class QXBaseMono;

class QXEnterGame {
 public:
  QXEnterGame() = delete;

  // The result of one metadata load; only named in the log.
  enum class AOTErrorCode : std::int32_t {
    OK = 0,
    BAD_IMAGE = 1,
    NOT_IMPLEMENT = 2,
    AOT_ASSEMBLY_NOT_FIND = 3,
    HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY = 4,
    HOMOLOGOUS_ASSEMBLY_HAS_LOADED = 5,
  };

  static constexpr const char* KeepNodePath = "PrefabsN/KeepNode.prefab";

  // "WWW1.bytes" to "WWW5.bytes", read from MainIoUtils::StreamAssetsPath in this order.
  // The most bytes one metadata file of the package may have; a real one is a few MiB, so a
  // larger entry is a broken package, not something to hold in memory.
  static constexpr std::uint64_t MaxMetadataBytes = std::uint64_t{64} << 20;
  static const std::vector<std::string>& AotDllList();

  static void StartGame(QXBaseMono& monoUtils);
  static platform::engine::Routine LoadAOT5(QXBaseMono& monoUtils);
  // InitCatalogue, LoadGameDLL, LoadKeepNode; a failure opens dialog 1007. True when the root
  // object was made.
  static bool StartGameImp(QXBaseMono& monoUtils);
  static void InitCatalogue();
  static void ReloadCatalogue();
  static void LoadGameDLL();
  static void LoadKeepNode();
};

}  // namespace launcher

template <>
struct platform::json::EnumMembers<launcher::QXEnterGame::AOTErrorCode> {
  using E = launcher::QXEnterGame::AOTErrorCode;
  static constexpr std::array<EnumMember<E>, 6> kMembers{{
      {E::OK, "OK"},
      {E::BAD_IMAGE, "BAD_IMAGE"},
      {E::NOT_IMPLEMENT, "NOT_IMPLEMENT"},
      {E::AOT_ASSEMBLY_NOT_FIND, "AOT_ASSEMBLY_NOT_FIND"},
      {E::HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY, "HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY"},
      {E::HOMOLOGOUS_ASSEMBLY_HAS_LOADED, "HOMOLOGOUS_ASSEMBLY_HAS_LOADED"},
  }};
};
