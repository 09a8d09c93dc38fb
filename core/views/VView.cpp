// Views of the older views.
#include "core/views/VView.h"

#include <algorithm>

#include "core/base/strings/VUniString.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPoint.h"
#include "core/graphics/VRect.h"
#include "core/views/VClic.h"
#include "core/graphics/VRegion.h"
#include "core/views/VCommand.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

namespace {

// What the painter asks of a view: its place, visible part and window port, and scroll offsets.
const bool gPainterServicesInstalled = [] {
  VPainterViewServices services;
  services.absolutePosition = [](const VView& view, int32_t& x, int32_t& y) {
    x = view.GetAbsoluteX();
    y = view.GetAbsoluteY();
  };
  services.visibleRegion = [](const VView& view, VRegion& region) { view.GetVisibleRegion(region); };
  services.windowPort = [](const VView& view) -> CGrafPtr {
    WindowRef window = view.GetWindowRef();
    return window != nullptr ? GetWindowPort(window) : nullptr;
  };
  services.scrollOffsets = [](const VView& view, int32_t& x, int32_t& y) {
    if (!view.HasScrollOrigin()) return false;
    x = view.GetScrollOriginX();
    y = view.GetScrollOriginY();
    return true;
  };
  services.size = [](const VView& view, int32_t& width, int32_t& height) {
    width = view.GetWidth();
    height = view.GetHeight();
  };
  SetPainterViewServices(services);
  return true;
}();

}  // namespace

VView::VView(VView* parent, const VRect* bounds) : VFrame(parent, bounds) {}

VView::~VView() {
  // Each child leaves the list as it is deleted.
  while (!fChildren.empty()) delete fChildren.back();
}

VFrame* VView::GetChild(int32_t position) const {
  if (position < 1 || position > GetChildCount()) return nullptr;
  return fChildren[size_t(position - 1)];
}

void VView::AddChild(VFrame* child) {
  if (child == nullptr || std::find(fChildren.begin(), fChildren.end(), child) != fChildren.end()) return;
  fChildren.push_back(child);
}

void VView::RemoveChild(VFrame* child) {
  auto it = std::find(fChildren.begin(), fChildren.end(), child);
  if (it != fChildren.end()) fChildren.erase(it);
}

void VView::UpdateAbsolutePosition(bool parentScrolls) {
  VFrame::UpdateAbsolutePosition(parentScrolls);
  const bool scrolls = HasScrollOrigin();
  for (VFrame* child : fChildren) child->UpdateAbsolutePosition(scrolls);
}

VFrame* VView::FindFrameAt(const VPoint& point, bool enabledOnly) {
  if (fHiddenByParent || !fVisible) return nullptr;
  for (size_t i = fChildren.size(); i-- > 0;) {
    VFrame* child = fChildren[i];
    if (!child->IsShown() || !child->ContainsPoint(point)) continue;
    VPoint local(point.GetX() - child->GetX(), point.GetY() - child->GetY());
    if (VFrame* found = child->FindFrameAt(local, enabledOnly)) return found;
  }
  if (enabledOnly && !fEnabled) return nullptr;
  return this;
}

VFrame* VView::HitTest(const VPoint& point) {
  if (fHiddenByParent || !fVisible) return nullptr;
  for (size_t i = fChildren.size(); i-- > 0;) {
    VFrame* child = fChildren[i];
    if (!child->IsShown()) continue;
    VPoint local(point.GetX() - child->GetX(), point.GetY() - child->GetY());
    if (VFrame* found = child->HitTest(local)) return found;
  }
  return VFrame::HitTest(point);
}

VFrame* VView::FindDropFrame(VDragger* dragger, const VPoint& point) {
  if (fHiddenByParent || !fVisible) return nullptr;
  for (size_t i = fChildren.size(); i-- > 0;) {
    VFrame* child = fChildren[i];
    if (!child->IsShown()) continue;
    VPoint local(point.GetX() - child->GetX(), point.GetY() - child->GetY());
    if (VFrame* found = child->FindDropFrame(dragger, local)) return found;
  }
  return VFrame::FindDropFrame(dragger, point);
}

void VView::Close() {
  while (!fChildren.empty()) {
    VFrame* child = fChildren.front();
    child->Close();
    delete child;  // leaves the list
  }
  fClosing = true;
}

void VView::PropagateActivate(bool active) {
  ActivateChanged(active);
  const std::vector<VFrame*> children = fChildren;
  for (VFrame* child : children) child->PropagateActivate(active);
}

void VView::DrawTree(VPainter& painter) {
  if (fHiddenByParent || !fVisible || !painter.IsRectInClip(VRect(0, 0, fWidth, fHeight))) return;
  const int16_t look = fLook == -2 ? painter.GetLookId() : fLook;
  painter.PushClip(0, 0, fWidth, fHeight);
  const int16_t previous = painter.SetLook(look);
  const bool scrolls = HasScrollOrigin();
  if (scrolls) painter.PushOrigin(-GetScrollOriginX(), -GetScrollOriginY());
  DrawSelf(painter);
  for (VFrame* child : fChildren) {
    if (!child->IsShown()) continue;
    painter.PushOrigin(child->GetX(), child->GetY());
    painter.SetLook(look);
    child->DrawTree(painter);
    painter.PopOrigin();
  }
  if (scrolls) painter.PopOrigin();
  painter.SetLook(look);
  painter.SetLook(previous);
  painter.PopClip();
}

void VView::Idle(bool inBackground) {
  if (fHiddenByParent || !fVisible) return;
  IdleFrame(inBackground);
  // An idle step may add or remove children: walk a copy.
  const std::vector<VFrame*> children = fChildren;
  for (VFrame* child : children) {
    if (std::find(fChildren.begin(), fChildren.end(), child) != fChildren.end()) child->Idle(inBackground);
  }
}

bool VView::HandleClick(VClic& click) {
  // The point is in this view's frame coordinates; children sit at their place in the content.
  const int32_t sx = HasScrollOrigin() ? GetScrollOriginX() : 0;
  const int32_t sy = HasScrollOrigin() ? GetScrollOriginY() : 0;
  for (size_t i = fChildren.size(); i-- > 0;) {
    if (i >= fChildren.size()) continue;
    VFrame* child = fChildren[i];
    VPoint inContent(click.GetX() + sx, click.GetY() + sy);
    if (!child->IsEnabled() || !child->IsShown() || !child->ContainsPoint(inContent)) continue;
    const int32_t dx = child->GetX() - sx, dy = child->GetY() - sy;
    click.Offset(-dx, -dy);
    if (child->HandleClick(click)) return true;
    click.Offset(dx, dy);
  }
  return VFrame::HandleClick(click);
}

void VView::HandleWheel(VClic& click) {
  const int32_t sx = HasScrollOrigin() ? GetScrollOriginX() : 0;
  const int32_t sy = HasScrollOrigin() ? GetScrollOriginY() : 0;
  for (size_t i = fChildren.size(); i-- > 0;) {
    VFrame* child = fChildren[i];
    VPoint inContent(click.GetX() + sx, click.GetY() + sy);
    if (!child->IsShown() || !child->ContainsPoint(inContent)) continue;
    click.Offset(-(child->GetX() - sx), -(child->GetY() - sy));
    child->HandleWheel(click);
    return;
  }
  MouseWheel(click);
}

VFrame* VView::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VView(newParent);
  if (copy != nullptr) copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VView::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VFrame::CopyFrom(newParent, source, painter);
  const auto* view = dynamic_cast<const VView*>(&source);
  if (view == nullptr) return;
  for (VFrame* child : view->fChildren) child->Clone(this, painter);
}

void VView::SetHiddenByParent(bool hidden) {
  VFrame::SetHiddenByParent(hidden);
  // A child invisible by itself stays unshown: its own visible flag is clear.
  for (VFrame* child : fChildren) child->SetHiddenByParent(hidden);
}

void VView::SetDrawingEnabled(bool enabled) {
  VFrame::SetDrawingEnabled(enabled);
  Redraw(1);
  for (VFrame* child : fChildren) child->SetDrawingEnabled(enabled);
}

// ---- Command shortcuts

int32_t VView::GetCommandLong(int32_t n) {
  VCommand* command = GetCommand(n);
  return command != nullptr ? command->GetLong() : 0;
}

void VView::GetCommandString(int32_t n, VString& text) {
  text.Clear();
  if (VCommand* command = GetCommand(n)) command->GetString(text);
}

void VView::GetCommandText(int32_t n, VString& text) {
  text.Clear();
  if (VCommand* command = GetCommand(n)) command->CopyName(text);
}

const VString* VView::GetCommandName(int32_t n) {
  VCommand* command = GetCommand(n);
  return command != nullptr ? &command->GetName() : nullptr;
}

void VView::SetCommandLong(int32_t n, int32_t value, int32_t redraw) {
  if (VCommand* command = GetCommand(n)) command->SetLongFromControl(nullptr, value, redraw);
}

void VView::SetCommandString(int32_t n, const VString& text, int32_t redraw) {
  if (VCommand* command = GetCommand(n)) command->SetString(nullptr, text, redraw);
}

void VView::SetCommandEnabled(int32_t n, bool enabled, int32_t redraw) {
  VCommand* command = GetCommand(n);
  if (command != nullptr && command->IsEnabled() != enabled) command->SetEnabled(enabled, redraw);
}

void VView::DrawLookText(VPainter& painter, int16_t part, int16_t state, const VString* text, const VShape* rect,
                         int32_t extra) {
  DrawLookBox(painter, part, state, text, rect, extra);
}

}  // namespace oldmosa
