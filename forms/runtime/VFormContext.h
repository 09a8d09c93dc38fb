// The run-time state of one displayed form: its loaded definition and live objects page by page,
// the current page, where its content lies in the window, the drawing resources shared by the
// objects of a window, and its links to the database, the language and the table context.
// The record-entry, list-form and printing contexts derive from it; a subform object holds an
// enclosed context whose root is found by climbing through the subform objects.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/system/VZkColor.h"
#include "forms/runtime/FormDefinition.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/graphics/VGraphicContext.h"
#include "platform/mosa/core/VString.h"

class VFormObject;
class VFormInfo;
class VCurrentForm;
class VDBLanguageContext;
class VDBTableContext;
class VDataSource;
class taskuser;
class saisierec;
struct GrafPort;
namespace mosa {
class VValueSingle;
}
namespace oldmosa {
class GCVI_Handler;
class VZkDatabase;
class VDBZkTableProxy;
class VPainter;
}  // namespace oldmosa

// The form method: database, name, method id and the definition's event mask.
class VScriptRef : public mosa::VObject {
 public:
  VScriptRef(oldmosa::VZkDatabase* database, const mosa::VString& name, int32_t methodID, uint32_t maskLow,
             uint32_t maskHigh)
      : fDatabase(database), fName(name), fMethodID(methodID), fMask{maskLow, maskHigh} {}
  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }
  const mosa::VString& GetName() const { return fName; }
  int32_t GetMethodID() const { return fMethodID; }
  bool HandlesEvent(int32_t event) const {
    return event >= 0 && event < 64 && (fMask[event / 32] & (1u << (event % 32))) != 0;
  }

 private:
  oldmosa::VZkDatabase* fDatabase;
  mosa::VString fName;
  int32_t fMethodID;
  uint32_t fMask[2];
  int32_t fReserved = 0;
};

class VFormContext : public mosa::VObject {
 public:
  // Root context of a table form (table null: a project form).
  VFormContext(oldmosa::VZkDatabase* database, VDBLanguageContext* language, oldmosa::VDBZkTableProxy* table,
               bool isList);
  // Context enclosed in a subform object.
  VFormContext(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* table, VFormObject* subform, bool isList);
  // Internal form: no table, no enclosing object.
  VFormContext(oldmosa::VZkDatabase* database, VDBLanguageContext* language);
  ~VFormContext() override;
  VFormContext(const VFormContext&) = delete;
  VFormContext& operator=(const VFormContext&) = delete;

  // ---- Overridable operations
  virtual saisierec* GetSaisierec();
  virtual void* GetDialogContext() { return nullptr; }
  virtual void InvalidateAll();
  virtual void InvalidateRect(const Rect& r);
  // A region given as its rectangles.
  virtual void InvalidateRects(const std::vector<Rect>& rects);
  virtual bool UpdateNow();
  virtual bool IsRowInEntry() { return false; }
  virtual bool IsCurrentRowInEntry() { return false; }
  virtual bool FindObjectAt(Point point, bool activeOnly, VFormObject** object, int32_t* row);
  virtual Rect GetContentRect(bool forWidth, bool forHeight);
  virtual bool PrepareScroll(bool vertical) { return true; }
  virtual int32_t GetHorizontalLineStep() { return 10; }
  virtual int32_t GetVerticalLineStep() { return 10; }
  int32_t GetContentWidth();
  int32_t GetContentHeight();
  virtual bool IsBusy();
  virtual Rect FormToWindowRect(const Rect& r, int32_t row);
  virtual bool IsAlternateDrawingWanted() { return false; }
  virtual bool IsPrinting() { return false; }
  virtual void AdjustMarkers(int16_t* markers);
  virtual bool RefreshLayout(int32_t dh, int32_t dv, bool updateNow);
  virtual oldmosa::VPainter* NewPainter();
  // List-form contexts answer their four markers (footer, header, detail, break).
  virtual bool GetListMarkers(int16_t* markers) const { return false; }
  // List-form contexts that draw their detail rows themselves.
  virtual bool DrawsDetailRows() const { return false; }

  // ---- Drawing
  // The window's update region (QuickDraw path, on the current port).
  virtual void DrawUpdateRegion(RgnHandle region);
  // The graphic-context path; objects that do not draw with graphic contexts show as boxes.
  virtual void DrawRegion(RgnHandle region, mosa::VGraphicContext* gc);
  void DrawObjects(RgnHandle region, int32_t flag, int32_t filter);
  void DrawObjectsInRect(const Rect& r, int32_t flag, int32_t filter);
  void DrawObjectsQuartz(RgnHandle region, mosa::VGraphicContext* gc, int32_t flag, int32_t filter);
  RgnHandle ComputeObjectRgn();
  void DrawPortVisibleRegion(const Rect* r);
  void SetHighlightMode(bool on);
  bool IsHighlightMode() const { return fHighlightDepth > 0; }
  void DrawHighlights(mosa::VGraphicContext* gc, const Rect& r);
  const oldmosa::VZkColor& GetBackColor() const { return fBackColor; }
  void SetBackColor(const oldmosa::VZkColor& color) { fBackColor = color; }
  void SetSelfErasing(bool on) { fSelfErasing = on; }
  // The widget drawing handler of the form; null: the default.
  void SetWidgetHandler(oldmosa::GCVI_Handler* handler) { fWidgetHandler = handler; }
  oldmosa::GCVI_Handler* GetWidgetHandler() const;
  // The record-entry context's profiling switch and time stamp.
  void SetProfiling(bool on, uint32_t stamp) { fProfiling = on, fProfileStamp = stamp; }

  // ---- Debugger watch items
  virtual int32_t GetWatchIcon() const { return 501; }
  virtual int32_t GetWatchCount() const { return 5; }
  virtual void GetWatchInfo(int32_t index, mosa::VString& out) const;
  // A new value for items 1 to 4; null (nothing written) otherwise.
  virtual mosa::VValueSingle* GetWatchValue(int32_t index);

  // ---- Loading
  bool LoadForm(VFormInfo* info, const mosa::VString* userFormName, bool withInherited, bool withFormMethod,
                bool objectsFlag);
  bool LoadCurrentForm(const VCurrentForm& current, bool withInherited, bool withFormMethod, bool objectsFlag);
  bool ReloadDefinition();
  // A definition already built (the form editor's documents); the context owns it.
  bool LoadDefinition(FormObjectDefinition* definition);
  void CreateObject(FormObjectDefinition* definition, int32_t page, VDataSource* source, bool objectsFlag);
  void SetCurrentPage(int32_t page);

  // ---- Geometry
  Rect GetClippedContentRect(bool clipByOwner);
  void SetContentOrigin(int16_t left, int16_t top);
  void SetContentWidth(int16_t width) { fContentWidth = width; }
  void SetContentHeight(int16_t height) { fContentHeight = height; }
  void InvalidateFormSize() { ++fLayoutStamp; }

  // ---- Shared drawing resources (held by the root context)
  mosa::VGraphicContext* RetainGraphicContext(GrafPort* port);
  void ReleaseGraphicContext(mosa::VGraphicContext* gc);
  oldmosa::VPainter* RetainPainter();
  void ReleasePainter();
  int32_t GetPainterUses() const { return fPainterUses; }
  int32_t GetGraphicContextUses() const { return fGraphicContextUses; }
  VFormContext* GetRootContext();

  // ---- Accessors
  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }
  VDBLanguageContext* GetLanguageContext() const { return fLanguageContext; }
  oldmosa::VDBZkTableProxy* GetTableProxy() const { return fTableProxy; }
  VDBTableContext* GetTableContext() const { return fTableContext; }
  int16_t GetTableNumber() const;
  int32_t GetProcessNumber() const;
  VFormObject* GetSubformObject() const { return fSubformObject; }
  VFormContext* GetOwnerContext() const;
  FormObjectDefinition* GetDefinition() const { return fDefinition; }
  FormObjectDefinition* GetPageObjects() const { return fPageObjects; }
  int32_t GetCurrentPage() const { return fCurrentPage; }
  int32_t GetPageCount() const;
  int16_t GetFormID() const { return fFormID; }
  VFormInfo* GetFormInfo() const { return fFormInfo; }
  VScriptRef* GetFormMethod() const { return fFormMethod; }
  uint32_t GetSerial() const { return fSerial; }
  bool IsList() const { return fIsList; }
  bool HasDefinition() const { return fDefinition != nullptr; }
  bool HasScrollOption() const;
  bool IsTableReadOnly() const;
  bool IsReadOnly();
  const int16_t* GetListLayout() const { return fListLayout; }
  void SetEventsSuspended(bool on) { fEventsSuspended = on; }
  bool AreEventsSuspended() const { return fEventsSuspended; }
  int32_t GetScrollH() const { return fScrollH; }
  int32_t GetScrollV() const { return fScrollV; }

 private:
  void Init();
  void CreateAllObjects(FormObjectDefinition* definition, bool objectsFlag);
  void DisposeDefinition();

  VFormObject* fSubformObject = nullptr;
  mosa::VGraphicContext* fGraphicContext = nullptr;
  int32_t fGraphicContextUses = 0;
  oldmosa::VPainter* fPainter = nullptr;
  int32_t fPainterUses = 0;
  oldmosa::VDBZkTableProxy* fTableProxy = nullptr;
  oldmosa::VZkDatabase* fDatabase = nullptr;
  VDBLanguageContext* fLanguageContext = nullptr;
  VDBTableContext* fTableContext = nullptr;
  FormObjectDefinition* fDefinition = nullptr;
  int16_t fFormID = 0;
  VScriptRef* fFormMethod = nullptr;
  int32_t fCurrentPage = 0;
  FormObjectDefinition* fPageObjects = nullptr;
  taskuser* fProcess = nullptr;
  bool fSelfErasing = false;
  bool fIsList = false;
  int16_t fListWord1 = 0;
  int16_t fListWord2 = 0;
  int16_t fListLayout[23] = {};
  VFormInfo* fFormInfo = nullptr;
  int32_t fScrollH = 0;
  int32_t fScrollV = 0;
  int16_t fContentWidth = 32767;
  int16_t fContentHeight = 32767;
  int16_t fContentLeft = 0;
  int16_t fContentTop = 0;
  int32_t fFormWidth = 0;
  int32_t fFormHeight = 0;
  int32_t fSizeStamp = 0;
  int32_t fLayoutStamp = -1;
  int32_t fAlwaysActive = 0;
  int32_t fRefreshDepth = 0;
  mosa::VString fFormName;
  int32_t fUserFormID = 0;
  bool fKeepValues = false;
  bool fEventsSuspended = false;
  int32_t fHighlightDepth = 0;
  int32_t fTimerInterval = 0;
  uint32_t fLastTimerTick = 0;
  uint32_t fSerial = 0;
  RgnHandle fObjectRgn = nullptr;
  oldmosa::VZkColor fBackColor{-2};
  oldmosa::GCVI_Handler* fWidgetHandler = nullptr;
  bool fProfiling = false;
  uint32_t fProfileStamp = 0;
};
