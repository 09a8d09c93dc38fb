// The live object of one object definition of a loaded form: its geometry, visibility, update
// batching, installation, filters and references. Control and other object classes derive from
// it; every operation here has the neutral behaviour of an object that draws nothing.
#pragma once

#include <cstdint>

#include "forms/runtime/FormDefinition.h"
#include "language/values/PointerRecord.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"
#include "core/base/system/VZkColor.h"
#include "platform/mosa/graphics/VGraphicTypes.h"

class VFormContext;
class VFormDurations;
class VFormObjectRef;
class VDataSource;
class saisierec;
namespace mosa {
class VIntlMgr;
class VGraphicContext;
}
namespace oldmosa {
class GCVI_Handler;
class VZkDatabase;
class VPainter;
}

class VFormObject : public mosa::VObject {
 public:
  VFormObject(VFormContext* context, FormObjectDefinition* definition, int32_t page);
  ~VFormObject() override;
  VFormObject(const VFormObject&) = delete;
  VFormObject& operator=(const VFormObject&) = delete;

  FormObjectDefinition* GetDefinition() const { return fDefinition; }
  VFormContext* GetContext() const { return fContext; }
  int32_t GetPage() const { return fPage; }
  uint8_t GetKind() const { return fDefinition != nullptr ? fDefinition->kind : 0; }
  void GetName(mosa::VString& out) const;
  saisierec* GetSaisierec() const;
  oldmosa::VZkDatabase* GetDatabase() const;
  int32_t GetProcessNumber() const;

  // ---- Run-time state
  int32_t GetHorizontalSizing() const { return fHorizontalSizing; }
  int32_t GetVerticalSizing() const { return fVerticalSizing; }
  bool IsEnabled() const { return fEnabled; }
  void SetEnabled(bool enabled);
  int32_t GetHotPart() const { return fHotPart; }
  int32_t GetDialect() const { return fDialect; }
  bool HasFocusRing() const { return !fHideFocusRing; }
  const mosa::VString& GetTitle() const { return fTitle; }
  const mosa::VString& GetTitleReference() const { return fTitleReference; }
  const mosa::VUUID& GetUUID() const { return fUUID; }
  bool MatchesUUID(const mosa::VUUID& uuid) const;
  VDataSource* GetDataSource() const { return fDataSource; }
  // Retains the new source, releases the old.
  void SetDataSource(VDataSource* source);
  const mosa::VString& GetShortcutText() const { return fShortcutText; }
  int32_t GetShortcutKeyCode() const { return fShortcutKeyCode; }
  int16_t GetShortcutModifiers() const { return fShortcutModifiers; }
  bool NeedsUpdate() const { return fNeedsUpdate; }
  const Rect& GetPendingUpdate() const { return fPendingUpdate; }
  uint32_t GetClassFlags() const { return fClassFlags; }
  void SetClassFlags(uint32_t flags) { fClassFlags = flags; }

  // ---- Rectangles (form coordinates; window coordinates through the context)
  Rect GetDefinedRect() const;
  Rect GetWindowRect(int32_t row) const;
  // The painted rectangle: a thin line grows by its pen size in its direction.
  virtual Rect GetObjectRect(bool withFocusRing) const;
  virtual bool ContainsPoint(Point point, int32_t row) const;
  virtual int32_t GetVerticalScrollBarWidth() const { return 0; }
  virtual int32_t GetHorizontalScrollBarHeight() const { return 0; }
  Rect GetClipRect() const;
  // Moves the object; true.
  bool SetRect(const Rect& r, bool redraw);
  void CheckWindowRect();
  virtual void WindowRectChanged(const Rect& oldRect, const Rect& newRect) {}

  // ---- List-form areas (false outside a list-form context)
  bool IsInDetail(bool partial) const;
  bool IsAboveDetail(bool partial) const;
  bool IsInBreakArea(bool partial) const;
  bool IsBelowDetail(bool partial, bool pastFooter) const;

  // ---- Visibility
  virtual bool IsHidden(int32_t part = -1) const;
  void SetHidden(bool hidden, int32_t part = -1);
  bool IsVisibleInContext(bool includingHidden) const;
  bool IsOnCurrentPage() const;
  bool IsShownNow() const;
  bool IsInstalled() const { return fInstalled; }
  void DoInstall(bool flag);
  void DoUninstall(bool flag);
  virtual void Install(bool flag) {}
  virtual void Uninstall(bool flag) {}
  virtual void DoSetHidden(bool hidden, int32_t part) {}
  virtual void DoSetEnabled(bool enabled, int32_t part) {}
  virtual void UpdateUninstalled() {}

  // ---- Drawing
  // The definition's handler; the default one when it names none and for static pictures.
  oldmosa::GCVI_Handler* GetDrawingHandler() const;
  // Border styles: the space the border takes on every side, and the rectangle grown by it.
  static int32_t GetBorderAllowance(int32_t borderStyle);
  void InsetForBorder(Rect& r) const;
  // Two stored colours as drawn: RGB colours as they are; with an indexed one, both through the
  // handler (the given one, else the object's).
  void ResolveColors(const oldmosa::VZkColor& fore, const oldmosa::VZkColor& back, mosa::VColor& foreOut,
                     mosa::VColor& backOut, oldmosa::GCVI_Handler* handler) const;
  // The context's text and line colours become the fore colour, its fill colour the back colour.
  void ApplyStoredColors(mosa::VGraphicContext* gc, const oldmosa::VZkColor& fore, const oldmosa::VZkColor& back,
                         oldmosa::GCVI_Handler* handler) const;
  // A colour of a highlighted list row: white becomes the highlight colour, any other colour
  // takes 150/255 of it.
  static void BlendRowHighlight(const mosa::VColor& highlight, mosa::VColor& color);
  // 0 plain, 1 through a painter, 2 through a graphic context.
  virtual int32_t GetDrawingModel() const { return 2; }
  // The base draws nothing unless the controls layer gave a drawer for plain objects.
  virtual void DrawOnContext(mosa::VGraphicContext* gc, int32_t flag);
  using ContextDrawer = void (*)(VFormObject* object, mosa::VGraphicContext* gc, int32_t flag);
  static void SetContextDrawer(ContextDrawer drawer);
  virtual void DrawOnPainter(oldmosa::VPainter* painter, int32_t flag) {}
  // Adds the window rectangle when a hosted view covers the object.
  void AddRectToRgn(RgnHandle rgn) const;
  void SetHostsView(bool on) { fHostsView = on; }
  bool HostsView() const { return fHostsView; }
  // Made on first use; the object keeps one reference.
  VFormDurations* RetainDurations();

  // ---- Update batching
  void Invalidate(bool includingHidden, bool wholeFrame);
  void InvalidatePart(const Rect& relative, bool includingHidden);
  void InvalidateLayout(bool includingHidden);
  void AccumulateUpdateRect(const Rect& r, bool includingHidden);
  virtual void UpdateDisplay();
  virtual bool UpdateFromData(bool force) { return false; }

  // ---- Classification and filters
  virtual bool IsValueDisplayKind() const { return true; }
  virtual bool IsEntryKind() const { return true; }
  bool IsFilledKind() const;
  bool MatchesFilter(int32_t filter) const;
  bool IsSplitter(bool* vertical) const;

  // ---- References and focus
  virtual bool MatchesReference(const VFormObjectRef* reference) const;
  bool NameMatches(const mosa::VString& pattern) const;
  // The data source's pointer record of what the object shows; false when it shows nothing.
  virtual bool GetPointerRecord(PointerRecord& out, int32_t part, int32_t, int32_t) const;
  virtual bool IsFocusableKind() const;
  virtual bool CanTakeFocus(int32_t reason, void* source) const { return true; }
  // Whether the object may take the focus for a reason (2: the keyboard).
  bool CanFocus(int32_t reason, int32_t row, void* data) const;
  bool IsFocusable(int32_t row) const;
  virtual bool GetEventMask(uint32_t& low, uint32_t& high) const {
    low = high = 0;
    return false;
  }
  virtual void PrepareContent(bool tableReadOnly) {}
  virtual bool IsPluginArea() const { return false; }
  virtual bool IsSubform() const { return false; }
  // The inner context of a subform object; null for other objects.
  virtual VFormContext* GetInnerContext() const { return nullptr; }

 private:
  bool AreaTest(int32_t which, bool partial, bool pastFooter) const;

  FormObjectDefinition* fDefinition;
  mosa::VString fTitle;
  Rect fPendingUpdate{0, 0, 0, 0};
  int32_t fDialect = -2;
  VFormContext* fContext;
  int32_t fPage;
  bool fNeedsUpdate = false;
  bool fHot = false;
  int32_t fHotPart = -1;
  bool fHostsView = false;
  bool fInstalled = false;
  Rect fLastWindowRect{0, 0, 0, 0};
  int32_t fValueStamp = -1;
  uint32_t fClassFlags = 0;
  mosa::VString fTitleReference;
  VDataSource* fDataSource = nullptr;
  bool fEnabled = true;
  mosa::VUUID fUUID;
  int32_t fHorizontalSizing = 0;
  int32_t fVerticalSizing = 0;
  bool fHideFocusRing = false;
  mosa::VString fShortcutText;
  int32_t fShortcutKeyCode = 0;
  int16_t fShortcutModifiers = 0;
  VFormDurations* fDurations = nullptr;
};
