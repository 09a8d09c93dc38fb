// Internal dialogs made from forms of the internal dialog database: the common base that opens
// the form, runs the modal loop and routes hits, menu choices and form events, and the helpers
// the dialogs share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/system/ZkDialog.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"

class ADialZk : public mosa::VObject {
 public:
  // Form events the base handles.
  static constexpr int32_t kCloseEvent = 17;
  static constexpr int32_t kMenuEvent = 18;
  // The standard editing commands sent to the form of a modeless dialog.
  static constexpr int32_t kEditCommandEvent = 36;
  // The kind code of a modeless dialog's window: 'DLZk' in the window's 16-bit kind field.
  static constexpr int16_t kDialogWindowKind = int16_t(uint16_t(0x444C5A6B & 0xFFFF));

  explicit ADialZk(const char* formName);
  // Disposes of the dialog context (closes the form and its window).
  ~ADialZk() override;

  virtual bool OpenModal(const char* formName);
  virtual bool OpenModeless(const char* formName);
  virtual bool OpenWindow(const char* formName, const Rect& bounds, int16_t modal, int16_t windowKind,
                          int16_t modeless);
  // The last result of ObjectHit, 0 when cancelled or without a dialog.
  virtual int32_t RunModal();
  // Event 17 sets the close flag, event 18 passes the context's last menu choice to MenuChoice.
  virtual int32_t HandleFormEvent(void* formObject, void* data, int32_t eventCode, int32_t flag);
  virtual void BeforeOpen() {}
  virtual void AfterOpen() {}
  virtual void DialogEnded(bool cancelled) {}
  virtual int32_t ObjectHit(int32_t page, const uint8_t* objectName, bool cancelled, bool& done) { return 0; }
  virtual void MenuChoice(int16_t menu, int16_t item, uint16_t modifiers) {}
  virtual void GetWindowRect(Rect& bounds) { bounds = Rect{0, 0, 0, 0}; }

  // OpenModal with the form name, then RunModal; 0 when it did not open.
  int32_t Run();
  // Whether the object being handled has that name (false outside event handling).
  bool IsHit(const char* name) const;
  bool IsHitPlus() const { return IsHit("+++"); }

  // A menu choice in a modeless dialog: menus 259 and 262, items 1 to 8, go to the form as
  // event 36; anything else to MenuChoice.
  void RouteModelessMenuChoice(int16_t menu, int16_t item, uint16_t modifiers);
  // The event procedure of a modeless dialog's window: a mouse-down in the menu bar is a menu
  // choice; any other event runs through the form, and an object hit reaches ObjectHit. Once
  // the form's close mark is set the dialog is destroyed. Always true (handled).
  bool HandleModelessEvent(const EventRecord& event);
  // The dialog of a modeless dialog's window (its reference value), null for other windows.
  static ADialZk* FromWindow(WindowRef window);

  // Enables or disables a dialog variable.
  void SetVariableEnabled(const char* name, bool enabled);
  // Changes a named object's enabled state when the form has it and its state differs.
  void SetControlEnabled(const char* name, bool enabled);
  // Shows or hides the form objects of that name.
  void SetObjectHidden(const char* name, bool hidden);

  oldmosa::VDialogContext* GetDialogContext() const { return fContext; }
  bool IsModeless() const { return fModeless; }
  // The last menu choice the form reported (for event 18).
  void SetLastMenuChoice(int16_t menu, int16_t item) {
    fLastMenu = menu;
    fLastItem = item;
  }

 protected:
  oldmosa::VDialogContext* fContext;
  int16_t fWindowKind = 5;
  const uint8_t* fHitName = nullptr;
  std::string fFormName;
  uint8_t fCloseFlag = 0;
  bool fModeless = false;
  // The filter that hands the form's events to HandleFormEvent and never filters.
  oldmosa::DialogFormEventFilter FormEventFilter();
  int16_t fLastMenu = 0;
  int16_t fLastItem = 0;
};

// The name of the first standard size within 5 of both dimensions, from 'SCD#' data as loaded:
// a count (i16), then per entry width and height (i16) and a length-prefixed name.
// False when none matches or the data ends early.
bool FindStandardSizeName(const uint8_t* data, int32_t size, int16_t width, int16_t height, std::string& name);
// From 'SCD#' resource 852; item 29 of list 852 when none matches. dest receives at most size-1
// bytes and a terminating zero (UTF-8).
void GetStandardSizeName(int16_t width, int16_t height, char* dest, int32_t size);

namespace oldmosa {
class VDBZkTableProxy;
}
// True when the proxy exists and field n (from 1 to the field count) is defined.
bool IsValidFieldNumber(const oldmosa::VDBZkTableProxy* proxy, int32_t field);

// A one-bit-per-pixel mask over a rectangle; rows of rowBytes bytes, bit 7 the leftmost pixel.
struct DialogMask {
  Rect bounds{};
  int16_t rowBytes = 0;
  const uint8_t* bits = nullptr;
};
// Whether the point falls inside the mask's rectangle moved to the origin and on a set bit.
bool HitTestMask(Point point, const DialogMask& mask, Point origin);

// The relations of the database's tables as FindRelationField walks them.
class IRelationStructure {
 public:
  virtual ~IRelationStructure() = default;
  virtual int16_t CountFields(int16_t table) = 0;
  // The table a field's many-to-one relation leads to, 0 when none.
  virtual int16_t GetRelatedTable(int16_t table, int16_t field) = 0;
  // Whether the process's table context lets the manual relation of the field be followed.
  virtual bool MayFollowManual(int16_t table, int16_t field) { return true; }
};
// The first field of the table whose relation leads to the target, directly or through other
// tables (depth first, each table visited once); -1 when none. visited collects the tables seen.
int16_t FindRelationField(IRelationStructure& structure, int16_t table, int16_t target, bool manual,
                          std::vector<int16_t>& visited);
