/*
 * Keeps a target and a shown progress apart: FreshProgress moves the target, Update eases the
 * shown value towards it each frame, and FreshProgressImp writes that to the elements.
 */
#include "launcher/qx_update_tips.h"

#include <fmt/core.h>

#include <algorithm>

namespace launcher {

void QXUpdateTips::FreshTips(const std::string& text) {
  if (Tips != nullptr && UpdateProgressNode != nullptr) Tips->text = text;
}

void QXUpdateTips::FreshProgress(float progress, double curSize, double maxSize) {
  // An equal target passes, so the sizes can still grow while the progress stands still.
  if (progress < m_DstProgress) return;
  m_DstProgress = progress;
  if (progress >= 0.99999f) m_CurProgress = progress;
  const auto maxMb = static_cast<float>(maxSize);
  const auto curMb = static_cast<float>(curSize);
  if (maxMb >= m_MaxSize) m_MaxSize = maxMb;
  if (curMb >= m_CurSize) m_CurSize = curMb;
}

void QXUpdateTips::Update(double dt) {
  const float d = m_DstProgress - m_CurProgress;
  const float frame = static_cast<float>(dt);
  // At 1/60 s a gap of 0.5 closes by a sixth, a gap of 0.05 by a thirtieth. The clamp makes a long
  // frame land on the target instead of overshooting.
  const float rate = std::clamp(d < 0.1f ? 2 * frame : 10 * frame, 0.0f, 1.0f);
  m_CurProgress += d * rate;
  FreshProgressImp(m_CurProgress);
}

void QXUpdateTips::FreshProgressImp(float progress) {
  if (UpdateProgressNode == nullptr || Progress == nullptr || UpdateProgress == nullptr ||
      SizeTips == nullptr) {
    return;
  }
  if (progress > 0) {
    UpdateProgressNode->SetActive(true);
    Progress->text = fmt::format("{}%", static_cast<int>(progress * 100));
    SizeTips->text = fmt::format("{:.2f}MB/{:.2f}MB", m_CurSize, m_MaxSize);
    UpdateProgress->fillAmount = progress;
  } else {
    UpdateProgressNode->SetActive(false);
  }
}

}  // namespace launcher
