// Dragging: a dragger follows the mouse from the click that starts a drag until the button is
// released, keeps track of the frame under the pointer, auto-scrolls a scrolled view and calls
// Begin, Move and End. Frames carry drag-and-drop properties: drop margins, an accepted-sources
// mask and named kinds that they give or take.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"
#include "core/views/VClic.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VDragger;
class VFrame;
class VScrolledView;
class VString;

// Passed along with every step of a drag.
class DragDropInfo : public VObject {
 public:
  int16_t fValue = 0;
  bool fShift = false;
  bool fOption = false;
  bool fCommand = false;
};

// Finds the frame a dragger treats as its target in a system window.
class VDropFrameLocator : public VObject {
 public:
  // The deepest shown frame under the window point; null without a window view.
  virtual VFrame* FindFrame(WindowRef window, const VPoint& point);
  // The deepest shown frame whose drag-and-drop properties accept the dragger.
  virtual VFrame* FindDropFrame(VDragger* dragger, WindowRef window, const VPoint& point);
};

class VDragDropProperties : public VObject {
 public:
  static constexpr int32_t kNameUnits = 32;
  static constexpr size_t kHeaderSize = 26;
  static constexpr size_t kEntrySize = 70;

  VDragDropProperties();

  void AddFlags(int32_t bits);
  int32_t GetFlags() const;
  void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  // 1-based index of the kind, 0 when absent.
  int32_t FindKind(const VString& name) const;
  // A present name only gets the flags ored in; a new one is cut to 32 units.
  bool AddKind(bool gives, bool takes, const VString& name);
  void RemoveKind(int32_t index);
  // Takes-only kinds go; kinds also given keep their entry without the takes flag.
  void ClearDropKinds();
  bool Accepts(const VDragger* dragger) const;

  int32_t GetKindCount() const;
  int32_t GetCapacity() const;
  bool Gives(int32_t index) const;
  bool Takes(int32_t index) const;
  // The stored name of a kind (1-based).
  void GetKindName(int32_t index, VString& name) const;

 private:
  int32_t Int32At(size_t offset) const;
  void SetInt32At(size_t offset, int32_t value);
  int16_t Int16At(size_t offset) const;
  void SetInt16At(size_t offset, int16_t value);
  uint8_t* Entry(int32_t index) { return fBlock.data() + kHeaderSize + kEntrySize * size_t(index - 1); }
  const uint8_t* Entry(int32_t index) const {
    return fBlock.data() + kHeaderSize + kEntrySize * size_t(index - 1);
  }
  bool NameEquals(int32_t index, const VString& name) const;

  std::vector<uint8_t> fBlock;
};

class VDragger : public VObject {
 public:
  static constexpr int32_t kNoPoint = -32000;

  VDragger(VFrame* source, const VClic& click);
  VDragger();
  ~VDragger() override;

  virtual void Begin(DragDropInfo& info) = 0;
  virtual void Move(VFrame* oldTarget, VFrame* newTarget, int32_t dx, int32_t dy, DragDropInfo& info) = 0;
  virtual void End(VFrame* target, DragDropInfo& info) = 0;
  virtual void DrawFeedback(bool hide) {}
  virtual bool AutoScroll(int32_t dx, int32_t dy);
  virtual VFrame* FindTarget(WindowRef window, const VPoint& point);

  // Runs the drag until the button is released.
  void BeginSystemDrag(bool accelerate) { TrackMouse(accelerate); }
  void TrackMouse(bool accelerate);

  void SetDragMode(int32_t mode) { fDragMode = mode; }
  int32_t GetDragMode() const { return fDragMode; }
  void SetAutoScrollView(VScrolledView* view, bool noHorizontal, bool noVertical);
  void SetDragCursor(int32_t id);
  void SetTarget(VFrame* frame, const VPoint& point);
  VFrame* GetTarget(VPoint& point) const;
  VFrame* GetSource() const { return fSource; }
  void SetLocator(VDropFrameLocator* locator);
  VDropFrameLocator* GetLocator() const { return fLocator; }
  // Point in a space: 0 the frame's own, 1 its window, 2 and 3 the screen.
  void GetCurrentPoint(VPoint& point, int32_t space) const;
  void GetStartPoint(VPoint& point, int32_t space) const;
  bool IsTracking() const { return fTracking; }
  // The drag's source bits (the drag-and-drop dragger's); 0 for plain drags.
  virtual int32_t GetSourceMask() const { return 0; }
  // The kinds the dragged data offers; null: the source frame's.
  virtual const VDragDropProperties* GetDragProperties() const { return nullptr; }

 protected:
  // One move of the pointer to a new global point.
  void Step(int32_t globalX, int32_t globalY, DragDropInfo& info, bool accelerate);
  void UpdateTarget();
  // The scroll amounts for the pointer against the auto-scroll view (0, 0 inside it).
  void ComputeAutoScroll(bool accelerate, int32_t& dx, int32_t& dy) const;

  VDropFrameLocator* fLocator = nullptr;
  VClic fStartClick;
  VFrame* fSource = nullptr;
  VFrame* fTarget = nullptr;
  VScrolledView* fAutoScrollView = nullptr;
  bool fNoHorizontalScroll = false;
  bool fNoVerticalScroll = false;
  int32_t fStartX = kNoPoint, fStartY = kNoPoint;
  int32_t fTargetX = kNoPoint, fTargetY = kNoPoint;
  int32_t fStartGlobalX = kNoPoint, fStartGlobalY = kNoPoint;
  int32_t fGlobalX = kNoPoint, fGlobalY = kNoPoint;
  int32_t fDragCursor = 0;
  int32_t fSavedCursor = 0;
  int32_t fDragMode = 0;
  bool fTracking = false;
  bool fFeedback = true;
};

// Carries one drag-and-drop operation of the host to the library's frames (drag mode 3).
class VDragDropDragger : public VDragger {
 public:
  // From a host drag context.
  explicit VDragDropDragger(intptr_t dragContext);
  // From the host's drag record of an area (source mask at 82, drag context at 78).
  static VDragDropDragger* FromDragRecord(const uint8_t* record);
  // From the host's drop-feedback record (source mask at 0, rectangle at 4, drag context at 18).
  static VDragDropDragger* FromFeedbackRecord(const uint8_t* record);
  ~VDragDropDragger() override;

  void Begin(DragDropInfo& info) override;
  void Move(VFrame* oldTarget, VFrame* newTarget, int32_t dx, int32_t dy, DragDropInfo& info) override;
  void End(VFrame* target, DragDropInfo& info) override;
  VFrame* FindTarget(WindowRef window, const VPoint& point) override;
  int32_t GetSourceMask() const override { return fSourceMask; }
  const VDragDropProperties* GetDragProperties() const override { return fDragProperties; }
  // Takes ownership.
  void SetDragProperties(VDragDropProperties* properties);
  intptr_t GetDragContext() const { return fDragContext; }
  // The point goes into the frame's coordinates; phase 0 entered, 1 left, 2 moved within.
  void SendDragEvent(VFrame* frame, int32_t screenX, int32_t screenY, int32_t phase, DragDropInfo& info);
  // Moves the pointer to a screen point: one step of the drag.
  void MoveTo(int32_t screenX, int32_t screenY, DragDropInfo& info) { Step(screenX, screenY, info, false); }
  void SetCurrentPoint(int32_t screenX, int32_t screenY) {
    fGlobalX = screenX;
    fGlobalY = screenY;
  }
  // Drag rectangle (top, left, bottom, right) of a feedback record; empty otherwise.
  int16_t fDragRect[4] = {0, 0, 0, 0};

 private:
  int32_t fSourceMask = 0;
  VDragDropProperties* fDragProperties = nullptr;
  intptr_t fDragContext = 0;
};

}  // namespace oldmosa
