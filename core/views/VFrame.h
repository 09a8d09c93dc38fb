// Frame of the older views: a rectangle inside a parent view with shown, hidden and active states,
// a message handler that passes messages up, and the drawing, click and key operations that views
// override. Stand-in until the views subsystem brings its frames: redraw requests are only counted
// (headless) and drawing happens when a caller renders the frame into a painter.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VClic;
class VKeySwitch;
class VPainter;
class VView;

// Sent by a frame to itself when its active state is set; the parameter is the new state (0 or 1).
constexpr int32_t kMessageActiveChanged = -1996;

class VFrame : public VObject {
 public:
  // Joins the parent's children when there is a parent.
  explicit VFrame(VView* parent);
  // Leaves the parent's children.
  ~VFrame() override;
  VFrame(const VFrame&) = delete;
  VFrame& operator=(const VFrame&) = delete;

  VView* GetParent() const { return fParent; }

  // Place in the parent's coordinates.
  void SetPosition(int32_t left, int32_t top);
  int32_t GetLeft() const { return fLeft; }
  int32_t GetTop() const { return fTop; }
  int32_t GetWidth() const { return fWidth; }
  int32_t GetHeight() const { return fHeight; }
  // Negative sizes count as 0; a redraw is asked when `redraw` is set.
  virtual void SetSize(int32_t width, int32_t height, bool redraw);

  void SetShown(bool shown) { fShown = shown; }
  void SetHidden(bool hidden) { fHidden = hidden; }
  bool IsHidden() const { return fHidden; }
  // Shown and not hidden.
  virtual bool IsVisible() const { return fShown && !fHidden; }

  // Stores the state and sends kMessageActiveChanged with it to the frame's own handler.
  void SetActive(bool active);
  bool IsActive() const { return fActive; }

  // Passes the message on to the parent; false when there is none.
  virtual bool HandleMessage(VFrame* sender, int32_t message, void* parameter);

  // Unless hidden, fills the frame's rectangle with look colour 0.
  virtual void Draw(VPainter& painter);
  // 0: the click is not handled.
  virtual int32_t Click(const VClic& click);
  // 1: the key is not used.
  virtual int32_t KeyDown(const VKeySwitch& key);

  // Asks for a redraw in a mode (2 the frame's rectangle). Headless: counted until the next Render.
  virtual void Refresh(int32_t mode);
  int32_t GetRefreshCount() const { return fRefreshCount; }
  int32_t GetLastRefreshMode() const { return fLastRefreshMode; }
  void ClearRefresh() { fRefreshCount = 0, fLastRefreshMode = 0; }

  // Draws the frame at its place in the painter's current coordinates (those of the parent),
  // clipped to its rectangle; a view then draws its children. Nothing when not visible.
  void Render(VPainter& painter);

 protected:
  // The content point shown at the frame's top-left corner (scrolled views move it).
  virtual int32_t GetContentX() const { return 0; }
  virtual int32_t GetContentY() const { return 0; }
  virtual void RenderChildren(VPainter&) {}

  VView* fParent;
  int32_t fLeft = 0;
  int32_t fTop = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  bool fShown = true;
  bool fHidden = false;
  bool fActive = false;
  int32_t fRefreshCount = 0;
  int32_t fLastRefreshMode = 0;
};

}  // namespace oldmosa
