// Frame of the older views.
#include "core/views/VFrame.h"

#include <cstdint>

#include "core/graphics/VPainter.h"
#include "core/views/VView.h"

namespace oldmosa {

VFrame::VFrame(VView* parent) : fParent(parent) {
  if (fParent != nullptr) fParent->AddChild(this);
}

VFrame::~VFrame() {
  if (fParent != nullptr) fParent->RemoveChild(this);
}

void VFrame::SetPosition(int32_t left, int32_t top) {
  fLeft = left;
  fTop = top;
}

void VFrame::SetSize(int32_t width, int32_t height, bool redraw) {
  fWidth = width < 0 ? 0 : width;
  fHeight = height < 0 ? 0 : height;
  if (redraw) Refresh(2);
}

void VFrame::SetActive(bool active) {
  fActive = active;
  HandleMessage(this, kMessageActiveChanged, reinterpret_cast<void*>(intptr_t(active ? 1 : 0)));
}

bool VFrame::HandleMessage(VFrame* sender, int32_t message, void* parameter) {
  return fParent != nullptr && fParent->HandleMessage(sender, message, parameter);
}

void VFrame::Draw(VPainter& painter) {
  if (fHidden) return;
  painter.SetFillColorIndex(0);
  painter.FillRect(GetContentX(), GetContentY(), fWidth, fHeight);
}

int32_t VFrame::Click(const VClic&) { return 0; }

int32_t VFrame::KeyDown(const VKeySwitch&) { return 1; }

void VFrame::Refresh(int32_t mode) {
  if (fRefreshCount < INT32_MAX) ++fRefreshCount;
  fLastRefreshMode = mode;
}

void VFrame::Render(VPainter& painter) {
  if (!IsVisible()) return;
  painter.PushOrigin(fLeft, fTop);
  painter.PushClip(0, 0, fWidth, fHeight);
  painter.PushOrigin(-GetContentX(), -GetContentY());
  Draw(painter);
  painter.PopOrigin();
  RenderChildren(painter);
  painter.PopClip();
  painter.PopOrigin();
  ClearRefresh();
}

}  // namespace oldmosa
