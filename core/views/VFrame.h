// Frame of the older views: a rectangle inside a parent view, with its place relative to the
// parent and absolute in the window, state flags, look, cursor and help text. Requests it cannot
// serve itself go as frame messages (sender, code, parameter) to its own handler, which passes
// them to the parent; redraws carry a mode (0 none, 1 invalidate, 2 draw now, 3 ask the
// ancestors); clicks, wheel turns and keys are routed down the tree; the keyboard focus is asked
// for, taken and given up through the focus manager of the window.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VClic;
class VCommand;
class VDragDropProperties;
class VDragger;
class DragDropInfo;
class VFocusMgr;
class VKeySwitch;
class VLookHandler;
class VPainter;
class VPoint;
class VRect;
class VRegion;
class VShape;
class VShortcut;
class VString;
class VStrInMem;
class VView;
class VWindow;

// Frame message codes (parameters are values or addresses of result cells: pointer-sized).
enum : int32_t {
  kMsgGetFocusMgr = -2000,
  kMsgTakeOverFocusMgr = -1999,
  kMsgFocusMgrUse = -1998,
  kMsgGetFocusMgrUseCount = -1997,
  kMsgSetActive = -1996,
  kMsgSetFocusListener = -1995,
  kMsgMakeDefaultFocus = -1994,
  kMsgGetDefaultFocus = -1993,
  kMsgRequestFocus = -1992,
  kMsgGetFocusedFrame = -1991,
  kMsgTookFocus = -1990,
  kMsgLostFocus = -1989,
  kMsgShowListItem = -1000,
  kMsgFrameLeaves = -999,
  kMsgBeforeModal = -998,
  kMsgAfterModal = -997,
  kMsgHasWindowFocus = -995,
  kMsgCloseRequest = -994,
  kMsgRunIdle = -993,
  kMsgDragBar = -992,
  kMsgScrollHorizontal = -989,
  kMsgScrollVertical = -988,
  kMsgScrollBoth = -987,
  kMsgGetHoveredFrame = -984,
  kMsgContentSizeChanged = -983,
  kMsgStartSplit = -978,
  kMsgDragSplitBar = -977,
  kMsgMoveBoundary = -976,
  kMsgRemoveSplit = -975,
  kMsgGetFocusedScrolledView = -974,
  kMsgDrawGrowBox = -973,
  kMsgLiveScrollStart = -972,
  kMsgLiveScrollEnd = -971,
  kMsgToolBarsChanged = -970,
  kMsgCaptureMouse = -964,
  kMsgReleaseMouse = -963,
  kMsgGetCapturedFrame = -962,
  kMsgChooserItemChanged = -961,
};

// Packs two signed 16-bit halves into a message parameter (high, low), sign-extended to 64 bits
// as the 32-bit word they make.
inline intptr_t PackMessageHalves(int16_t high, int16_t low) {
  return intptr_t(int32_t(uint32_t(uint16_t(high)) << 16 | uint16_t(low)));
}

class VFrame : public VObject {
 public:
  // Joins the parent (null for a window view): without bounds the frame takes the parent's size.
  VFrame(VView* parent, const VRect* bounds = nullptr);
  // Sends -999 to the parent's handler, then leaves the parent.
  ~VFrame() override;
  VFrame(const VFrame&) = delete;
  VFrame& operator=(const VFrame&) = delete;

  // ---- Place and size
  virtual void SetPosition(int32_t x, int32_t y, int32_t redraw = 0);
  virtual void SetSize(int32_t width, int32_t height, int32_t redraw = 0);
  virtual void UpdateAbsolutePosition(bool parentScrolls);
  // 0 <= x < width and 0 <= y < height.
  virtual bool ContainsLocalPoint(const VPoint& point) const;
  // In the parent's coordinates: x <= p.x < x + width, likewise y.
  virtual bool ContainsPoint(const VPoint& point) const;
  virtual int32_t GetFrameKind() const { return 0; }
  virtual bool IsView() const { return false; }

  // ---- Drawing
  // Nothing for a transparent frame; else fills (0, 0, width, height) with look colour 0 and
  // frames it with look colour 10.
  virtual void DrawSelf(VPainter& painter);
  virtual void Redraw(int32_t mode);
  virtual void RedrawRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
  virtual void RedrawThroughParents(VFrame* frame);
  virtual void RedrawRectThroughParents(const VRect& rect);

  // ---- Help text
  virtual void SetHelpTextFromPString(const uint8_t* text);
  virtual void SetHelpText(const VString& text);
  virtual void SetHelpTextFromCString(const char* text);
  virtual VStrInMem* GetHelpText() const { return fHelpText; }

  // ---- State
  virtual void SetVisible(bool visible);
  // Visible and not hidden by a parent.
  virtual bool IsShown() const { return fVisible && !fHiddenByParent; }
  virtual void SetTransparent(bool transparent) { fTransparent = transparent; }
  virtual bool IsEnabledInHierarchy() const;

  // ---- Mouse and keys
  virtual bool MouseDown(const VClic& click);
  virtual bool ControlMouseDown(const VClic& click);
  // From 6 pixels high: -972, then -988 (or -989 with shift) with delta x -48, then -971.
  virtual void MouseWheel(const VClic& click);
  // 1: not handled.
  virtual int32_t HandleKey(const VKeySwitch& key);

  // ---- Focus
  virtual void SetModified(bool modified) {}
  virtual void LoseFocus(VFrame* newFocus);
  virtual void TakeFocus();
  virtual void FocusChanged(VFrame* oldFocus, VFrame* newFocus) {}
  virtual void SetFocusListener(bool listener);
  virtual bool CanLoseFocus() { return true; }
  virtual bool CanTakeFocus() { return fVisible && fActive && !fHiddenByParent; }
  virtual bool RequestFocus();

  // Passes the message to the parent; false at a root.
  virtual bool HandleMessage(VFrame* sender, int32_t code, intptr_t parameter);
  virtual void IdleFrame(bool inBackground) {}
  virtual void ActivateChanged(bool active) {}

  // ---- Pointer and cursor
  virtual void MouseMoved(const VPoint& point, bool entered);
  virtual void SetCursorAt(const VPoint& point);
  virtual void MouseMovedInside(const VPoint& point);
  virtual void MouseLeft() {}
  virtual int32_t GetCursorAt(const VPoint& point) { return fCursorId; }
  virtual int32_t GetCursorID() const { return fCursorId; }
  virtual void SetCursorID(int32_t id) { fCursorId = id; }

  // ---- Hit testing and drops
  virtual VFrame* HitTest(const VPoint& point);
  virtual VFrame* FindDropFrame(VDragger* dragger, const VPoint& point);
  // Drop feedback while a drag passes: phase 0 entered, 1 left, 2 moved within (frame coordinates).
  virtual void ShowDropFeedback(VDragger* dragger, const VPoint& point, int32_t phase, DragDropInfo& info) {}
  virtual bool AcceptsDrop(VDragger* dragger, const VPoint& point);
  virtual void ReceiveDrop(VDragger* dragger, const VPoint& point, DragDropInfo& info) {}
  virtual bool WantsMouseTracking() const { return false; }
  virtual void TrackMouseStep(const VClic& click) {}
  virtual VFrame* FindFrameAt(const VPoint& point, bool enabledOnly);

  // ---- Window, focus manager, state passes
  virtual VWindow* GetWindow() const;
  // Sends -1996 with the state when it changes.
  virtual void SetActive(bool active);
  virtual VFocusMgr* GetFocusManager();
  virtual void MakeDefaultFocus();
  virtual VFrame* GetDefaultFocus();
  virtual VFrame* GetFocusedFrame();
  virtual void Close() { fClosing = true; }
  virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
  virtual bool IsEnabled() const { return fEnabled; }
  virtual void PropagateActivate(bool active) { ActivateChanged(active); }
  // Nothing when not shown; else the frame's look selected and DrawSelf, clipped to the frame.
  // The painter's origin stands at the frame's top-left corner.
  virtual void DrawTree(VPainter& painter);
  virtual void Idle(bool inBackground) {}
  // By the record's button and control flags: MouseDown, ControlMouseDown, MouseUp or
  // ControlMouseUp.
  virtual bool HandleClick(VClic& click);
  virtual void HandleWheel(VClic& click) { MouseWheel(click); }
  virtual VShortcut* FindShortcut(int32_t commandNumber);
  virtual VCommand* GetCommand(int32_t number);
  virtual VFrame* Clone(VView* newParent, VPainter* painter);
  virtual void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter);
  virtual bool AcceptsScrapKind(uint32_t kind) const { return false; }
  virtual int32_t GetEditStatus() const { return 0; }
  virtual bool IsModified() const { return false; }
  // Items 1 and 2 of string list 9002.
  virtual void GetStandardText1(VString& text) const;
  virtual void GetStandardText2(VString& text) const;
  virtual bool MouseUp(const VClic& click);
  virtual bool ControlMouseUp(const VClic& click);
  virtual void DrawFocus() {}
  virtual void TrackMouse(const VClic& click) { TrackMouseStep(click); }
  // The frame's absolute rectangle less what its ancestors cut off and what later siblings
  // (of it and of its ancestors) cover.
  virtual void GetVisibleRegion(VRegion& region) const;
  // The window's painter with the frame's look selected and the origin at the frame; null when
  // there is none (or it is busy). Each GetPainter is matched by a ReleasePainter.
  virtual VPainter* GetPainter();
  virtual void ReleasePainter();
  virtual WindowRef GetWindowRef() const;
  virtual void SetLook(int16_t look) { fLook = look; }
  virtual void SetParent(VView* parent);
  virtual void SetParentQuiet(VView* parent);
  // Scrolls the frame's pixels in its window port; the uncovered area, in the frame's
  // coordinates, goes to the region (the whole frame when the move is as large as the frame).
  virtual void ScrollBits(int32_t dx, int32_t dy, VRegion& region);
  virtual void GetMouseLocal(int32_t& x, int32_t& y) const;
  virtual void SetHiddenByParent(bool hidden) { fHiddenByParent = hidden; }
  virtual bool HasScrollOrigin() const { return false; }
  virtual bool IsControl() const { return false; }
  virtual bool IsWindow() const { return false; }
  virtual bool IsClosing() const { return fClosing; }
  virtual const VDragDropProperties* GetDragDropProperties() const { return nullptr; }
  virtual void SetDrawingEnabled(bool enabled) { fDrawingEnabled = enabled; }
  // Passed up the parents; the window view marks the rectangle (window content coordinates;
  // null: the whole port) valid or invalid.
  virtual void InvalidateWindowRect(WindowRef window, const Rect* rect, bool validate);

  // The scroll origin of a view that scrolls (HasScrollOrigin); (0, 0) otherwise.
  virtual int32_t GetScrollOriginX() const { return 0; }
  virtual int32_t GetScrollOriginY() const { return 0; }

  // ---- Plain operations
  VView* GetParent() const { return fParent; }
  int32_t GetX() const { return fX; }
  int32_t GetY() const { return fY; }
  int32_t GetWidth() const { return fWidth; }
  int32_t GetHeight() const { return fHeight; }
  int32_t GetAbsoluteX() const { return fAbsoluteX; }
  int32_t GetAbsoluteY() const { return fAbsoluteY; }
  bool IsVisible() const { return fVisible; }
  bool IsHiddenByParent() const { return fHiddenByParent; }
  bool IsTransparent() const { return fTransparent; }
  bool IsActive() const { return fActive; }
  bool HasFocus() const { return fHasFocus; }
  bool IsDrawingEnabled() const { return fDrawingEnabled; }
  int16_t GetLook() const { return fLook; }
  int32_t GetId() const { return fId; }
  void SetId(int32_t id) { fId = id; }
  VFrame* GetNextKeyFrame() const { return fNextKeyFrame; }
  void SetNextKeyFrame(VFrame* frame) { fNextKeyFrame = frame; }
  void SetEnabledFromParent(bool fromParent, bool ownAnswer) {
    fEnabledFromParent = fromParent, fOwnEnabledAnswer = ownAnswer;
  }

  // Absolute position plus the top-left corner of the window's content (global coordinates).
  void GetGlobalOrigin(int32_t& x, int32_t& y) const;
  // The handler of the first look up the parents that is not -2 (6 when none sets one).
  VLookHandler* GetLookHandler() const;
  // The look id in force: the first up the parents that is not below -1 (-2 when none).
  int16_t GetLookInForce() const;
  void DrawLookBox(VPainter& painter, int16_t kind, int16_t state, const VString* label, const VShape* shape,
                   int32_t flags);
  // Whether the view is the parent (direct) or any ancestor.
  bool IsInside(const VView* view, bool directOnly) const;
  bool IsAtGrowBox() const;
  // Offers the key to the frame, then along the next key frames while the answer is 1.
  int32_t DispatchKeyAlongChain(const VKeySwitch& key);
  void OffsetPointToAbsolute(VPoint& point) const;
  void GetLocalPoint(const VPoint& point, int32_t& x, int32_t& y) const;
  void SetPosAndSize(int32_t x, int32_t y, int32_t width, int32_t height, int32_t redraw);

 protected:
  // Sends the message with the address of a result cell; the cell when it was served.
  void* AskCell(int32_t code);

  VView* fParent;
  int32_t fX = 0;
  int32_t fY = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  int32_t fAbsoluteX = 0;
  int32_t fAbsoluteY = 0;
  bool fVisible = true;
  bool fDrawingEnabled = true;
  bool fHiddenByParent = false;
  bool fTransparent = false;
  bool fActive = false;
  bool fHasFocus = false;
  bool fEnabled = true;
  bool fClosing = false;
  int16_t fLook = -2;
  int32_t fId = 0;
  int32_t fCursorId = 0;
  VStrInMem* fHelpText = nullptr;
  bool fEnabledFromParent = true;
  bool fOwnEnabledAnswer = false;
  VFrame* fNextKeyFrame = nullptr;

 private:
  void EnsureHelpText();
};

}  // namespace oldmosa
