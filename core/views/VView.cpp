// View of the older views.
#include "core/views/VView.h"

#include <algorithm>

#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"

namespace oldmosa {

VView::VView(VView* parent) : VFrame(parent) {}

VView::~VView() {
  // Each child leaves the list as it is deleted.
  while (!fChildren.empty()) delete fChildren.back();
}

int32_t VView::VisitVisibleTree(bool flag) {
  if (!IsVisible()) return 0;
  const int32_t result = VisitOwnStep(flag);
  // A step may add or remove children: walk a copy.
  const std::vector<VFrame*> children = fChildren;
  for (VFrame* child : children) {
    if (auto* view = dynamic_cast<VView*>(child)) view->VisitVisibleTree(flag);
  }
  return result;
}

VFrame* VView::GetChild(int32_t position) const {
  if (position < 1 || position > GetChildCount()) return nullptr;
  return fChildren[size_t(position - 1)];
}

void VView::AddChild(VFrame* child) {
  if (child != nullptr) fChildren.push_back(child);
}

void VView::RemoveChild(VFrame* child) {
  auto it = std::find(fChildren.begin(), fChildren.end(), child);
  if (it != fChildren.end()) fChildren.erase(it);
}

void VView::RenderChildren(VPainter& painter) {
  for (VFrame* child : fChildren) child->Render(painter);
}

void VView::DrawLookText(VPainter& painter, int16_t part, int16_t state, const VString* text, const VShape* rect,
                         int32_t extra) {
  const VRect* r = dynamic_cast<const VRect*>(rect);
  if (r != nullptr) {
    painter.DrawLookBox(part, state, r->GetLeft(), r->GetTop(), r->GetWidth(), r->GetHeight(), text, extra);
  } else {
    painter.DrawLookBox(part, state, GetContentX(), GetContentY(), fWidth, fHeight, text, extra);
  }
}

}  // namespace oldmosa
