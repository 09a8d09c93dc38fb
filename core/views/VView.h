// View of the older views: a frame with child frames, which it owns and draws over itself, and
// the drawing of look parts in its rectangle. Stand-in until the views subsystem brings its views.
#pragma once

#include <vector>

#include "core/views/VFrame.h"

namespace oldmosa {

class VShape;
class VString;

class VView : public VFrame {
 public:
  explicit VView(VView* parent);
  // Deletes the children that are left, last first.
  ~VView() override;

  // When visible: the view's own step with the flag, then the same on each child view in order.
  // Answers the view's own result (0 when not visible).
  virtual int32_t VisitVisibleTree(bool flag);

  int32_t GetChildCount() const { return int32_t(fChildren.size()); }
  VFrame* GetChild(int32_t position) const;  // 1-based; null outside

  // Lets the painter's look draw the part in the state with the text, in the rectangle or, when
  // none is given, in the view's own rectangle.
  void DrawLookText(VPainter& painter, int16_t part, int16_t state, const VString* text, const VShape* rect,
                    int32_t extra);

 protected:
  void RenderChildren(VPainter& painter) override;
  // The view's own step of VisitVisibleTree; nothing here.
  virtual int32_t VisitOwnStep(bool flag) { return 0; }

 private:
  friend class VFrame;
  void AddChild(VFrame* child);
  void RemoveChild(VFrame* child);

  std::vector<VFrame*> fChildren;
};

}  // namespace oldmosa
