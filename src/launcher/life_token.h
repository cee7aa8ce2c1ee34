#pragma once
// LifeToken: tells an action kept outside a component (the native SDK's callback registry is
// process-wide) whether the component that made it still exists.
//
//   class QXMainEntrance : public QXBaseMono {
//     LifeToken life_;
//     void Start() override { QXNativeSdkUtil::InitSDK(life_.Guard([this] { OnInitSDK(); })); }
//   };
//
// The guarded action does nothing once the token (a member of the component) is gone.

#include <functional>
#include <memory>
#include <utility>

namespace launcher {

class LifeToken {
 public:
  LifeToken() = default;
  LifeToken(const LifeToken&) = delete;
  LifeToken& operator=(const LifeToken&) = delete;

  template <class F>
  std::function<void()> Guard(F action) const {
    return [alive = std::weak_ptr<const char>(alive_), action = std::move(action)]() mutable {
      if (!alive.expired()) action();
    };
  }

 private:
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace launcher
