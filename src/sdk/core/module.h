#pragma once
// Module: the native SDK host's module names.
//
// Every bridge request names the module that should handle it; the host dispatches on the
// exact text, so the values below are protocol, not prose. Two of them look like slips and
// must stay as they are: the media module answers to "VelmoMediaKit", and the
// local-notification module is spelt "VelmoLoalPush" on the native side.
//
//   bridge.Call(Module::VelmoTool, NativeMethod::Tool::carrier, params);
//   for (const NamedText& m : Module::kAll) { ... }   // declared order

#include <array>
#include <optional>
#include <string_view>

namespace sdk::core {

// One constant of a text table: the constant's name in code and the text it stands for.
struct NamedText {
  std::string_view name;
  std::string_view value;

  bool operator==(const NamedText&) const = default;
};

#define SDK_CORE_NAMED_TEXT_(constant) \
  ::sdk::core::NamedText { #constant, constant }

struct Module {
  Module() = delete;

  static constexpr std::string_view VelmoAccount = "VelmoAccount";
  static constexpr std::string_view VelmoCommunity = "VelmoCommunity";
  static constexpr std::string_view VelmoEventReport = "VelmoEventReport";
  static constexpr std::string_view VelmoFAQ = "VelmoFAQ";
  static constexpr std::string_view VelmoMsgVoice = "VelmoMsgVoice";
  static constexpr std::string_view VelmoPermission = "VelmoPermission";
  static constexpr std::string_view VelmoPush = "VelmoPush";
  // Local notifications. The host knows the module by this spelling only.
  static constexpr std::string_view VelmoLoalPush = "VelmoLoalPush";
  static constexpr std::string_view VelmoRTVoice = "VelmoRTVoice";
  static constexpr std::string_view VelmoSDK = "VelmoSDK";
  static constexpr std::string_view VelmoShare = "VelmoShare";
  static constexpr std::string_view VelmoSupport = "VelmoSupport";
  static constexpr std::string_view VelmoTerms = "VelmoTerms";
  static constexpr std::string_view VelmoAvatar = "VelmoAvatar";
  static constexpr std::string_view VelmoTool = "VelmoTool";
  static constexpr std::string_view VLMFirebaseCrash = "VLMFirebaseCrash";
  static constexpr std::string_view VelmoAd = "VelmoAd";
  // The only module whose text differs from its constant's name.
  static constexpr std::string_view VelmoMedia = "VelmoMediaKit";
  static constexpr std::string_view VelmoNetDiagnose = "VelmoNetDiagnose";
  static constexpr std::string_view VelmoCMP = "VelmoCMP";

  static constexpr std::array kAll{
      SDK_CORE_NAMED_TEXT_(VelmoAccount),     SDK_CORE_NAMED_TEXT_(VelmoCommunity),
      SDK_CORE_NAMED_TEXT_(VelmoEventReport), SDK_CORE_NAMED_TEXT_(VelmoFAQ),
      SDK_CORE_NAMED_TEXT_(VelmoMsgVoice),    SDK_CORE_NAMED_TEXT_(VelmoPermission),
      SDK_CORE_NAMED_TEXT_(VelmoPush),        SDK_CORE_NAMED_TEXT_(VelmoLoalPush),
      SDK_CORE_NAMED_TEXT_(VelmoRTVoice),     SDK_CORE_NAMED_TEXT_(VelmoSDK),
      SDK_CORE_NAMED_TEXT_(VelmoShare),       SDK_CORE_NAMED_TEXT_(VelmoSupport),
      SDK_CORE_NAMED_TEXT_(VelmoTerms),       SDK_CORE_NAMED_TEXT_(VelmoAvatar),
      SDK_CORE_NAMED_TEXT_(VelmoTool),        SDK_CORE_NAMED_TEXT_(VLMFirebaseCrash),
      SDK_CORE_NAMED_TEXT_(VelmoAd),          SDK_CORE_NAMED_TEXT_(VelmoMedia),
      SDK_CORE_NAMED_TEXT_(VelmoNetDiagnose), SDK_CORE_NAMED_TEXT_(VelmoCMP)};
};

#undef SDK_CORE_NAMED_TEXT_

// The constant that names a module text ("VelmoMediaKit" gives "VelmoMedia"), for logs and
// tools that show what a request was addressed to; none for a text no module has.
std::optional<std::string_view> FindModuleConstant(std::string_view module_text);

}  // namespace sdk::core
