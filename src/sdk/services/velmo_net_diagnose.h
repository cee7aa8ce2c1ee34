#pragma once
// VelmoNetDiagnose: the native network diagnosis: a traceroute towards a domain, reported
// step by step to a traceroute delegate, and a download test reported to a download
// delegate.
//
//   VelmoNetDiagnose::SetTracerouteDelegate(std::make_shared<MyTraceroute>());
//   VelmoNetDiagnose::Start("example.org");
//   VelmoNetDiagnose::SetTracerouteDelegate(nullptr);   // detaches every delegate
//
// Delegates are added, not replaced: each report reaches every delegate set since the last
// null, once per setting. The addresses the game gives go to the native side unchanged.

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/uni_singleton.h"
#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Text;

class ITracerouteDelegate {
 public:
  virtual ~ITracerouteDelegate() = default;
  virtual void OnTracerouteStarted() = 0;
  virtual void OnTrcerouteStepInfoUpdated(const std::string& setpInfo) = 0;
  virtual void OnTracerouteEnded(const std::string& allLogInfo) = 0;
};

class IDownloadDelegate {
 public:
  virtual ~IDownloadDelegate() = default;
  virtual void OnDowloadFinished(bool isSuccess, std::uint64_t fileSize, double costTime) = 0;
};

class VelmoNetDiagnose : public bridge::UniSingleton<VelmoNetDiagnose> {
 public:
  VelmoNetDiagnose() = default;

  static void SetTracerouteDelegate(const std::shared_ptr<ITracerouteDelegate>& tracerouteDelegate);
  static void SetDownloadDelegate(const std::shared_ptr<IDownloadDelegate>& downloadDelegate);
  // A missing or empty domain or address sends an empty parameter map.
  static void Start(const Text& domain);
  static void Stop();
  static std::string GetTracerouteInfos();
  static void Download(const Text& url);
};

}  // namespace sdk::services
