// View of the older views: a frame that holds child frames in drawing order (first drawn first,
// last on top) and carries the tree-wide operations down them: drawing bottom to top, hit
// testing and click routing top to bottom, visibility, activation, idle passes, positions,
// copies and closing; plus shortcuts to the commands of its window.
#pragma once

#include <vector>

#include "core/views/VFrame.h"

namespace oldmosa {

class VView : public VFrame {
 public:
  // A frame under the parent without bounds (it takes the parent's size).
  explicit VView(VView* parent, const VRect* bounds = nullptr);
  // The child list goes; children left over are deleted, last first.
  ~VView() override;

  bool IsView() const override { return true; }
  void UpdateAbsolutePosition(bool parentScrolls) override;
  VFrame* HitTest(const VPoint& point) override;
  VFrame* FindDropFrame(VDragger* dragger, const VPoint& point) override;
  VFrame* FindFrameAt(const VPoint& point, bool enabledOnly) override;
  // Closes and deletes every child, first child first, then marks the view closing.
  void Close() override;
  void PropagateActivate(bool active) override;
  void DrawTree(VPainter& painter) override;
  void Idle(bool inBackground) override;
  // To the topmost enabled shown child under the point (moved into its coordinates), then the
  // next one down while they answer not handled; else the view's own mouse operations.
  bool HandleClick(VClic& click) override;
  // To the topmost shown child under the point (moved into its coordinates) and no further;
  // the view's own MouseWheel when none is under it.
  void HandleWheel(VClic& click) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;
  void SetHiddenByParent(bool hidden) override;
  void SetDrawingEnabled(bool enabled) override;

  // Appends the frame (nothing when it is already a child).
  virtual void AddChild(VFrame* child);
  virtual void RemoveChild(VFrame* child);

  int32_t GetChildCount() const { return int32_t(fChildren.size()); }
  VFrame* GetChild(int32_t position) const;  // 1-based; null outside

  // Command shortcuts through GetCommand; neutral answers without the command.
  int32_t GetCommandLong(int32_t n);
  void GetCommandString(int32_t n, VString& text);
  void GetCommandText(int32_t n, VString& text);
  const VString* GetCommandName(int32_t n);
  void SetCommandLong(int32_t n, int32_t value, int32_t redraw);
  void SetCommandString(int32_t n, const VString& text, int32_t redraw);
  void SetCommandEnabled(int32_t n, bool enabled, int32_t redraw);

  // Lets the painter's look draw the part in the state with the text, in the rectangle or, when
  // none is given, in the view's own rectangle.
  void DrawLookText(VPainter& painter, int16_t part, int16_t state, const VString* text, const VShape* rect,
                    int32_t extra);

 private:
  std::vector<VFrame*> fChildren;
};

}  // namespace oldmosa
