// Internal dialogs made from forms: the base and the shared helpers.
#include "language/values/dialogs/ADialZk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/StructureServices.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/system/ToolboxServices.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/mac/memory/MacMemory.h"

ADialZk::ADialZk(const char* formName)
    : fContext(oldmosa::GetDialogContextRuntime().NewDialogContext(nullptr)),
      fFormName(formName != nullptr ? formName : "") {}

ADialZk::~ADialZk() {
  if (fContext != nullptr) oldmosa::GetDialogContextRuntime().DisposeDialogContext(fContext);
  fContext = nullptr;
}

bool ADialZk::OpenModal(const char* formName) {
  Rect bounds{};
  GetWindowRect(bounds);
  return OpenWindow(formName, bounds, 1, fWindowKind, 0);
}

bool ADialZk::OpenModeless(const char* formName) {
  Rect bounds{};
  GetWindowRect(bounds);
  if (!OpenWindow(formName, bounds, 0, fWindowKind, 1)) return false;
  fModeless = true;
  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  if (WindowRef window = runtime.GetDialogWindow(fContext); window != nullptr) {
    SetWRefCon(window, reinterpret_cast<SRefCon>(this));
    SetWindowKind(window, kDialogWindowKind);
  }
  runtime.RegisterDialogContext(fContext, [this](const EventRecord& event) { return HandleModelessEvent(event); });
  return true;
}

bool ADialZk::OpenWindow(const char* formName, const Rect& bounds, int16_t modal, int16_t windowKind,
                         int16_t modeless) {
  if (fContext == nullptr || formName == nullptr) return false;
  if (modal == 1) oldmosa::GetToolboxHost().SetNextWindowLevel(4);
  BeforeOpen();
  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  if (!runtime.OpenDialogWindow(fContext, formName, bounds, modal, windowKind, modeless != 0 ? 4 : 0)) return false;
  runtime.BeginDialogUpdate(fContext);
  AfterOpen();
  runtime.EndDialogUpdate(fContext);
  return true;
}

oldmosa::DialogFormEventFilter ADialZk::FormEventFilter() {
  return [this](void* formObject, void* data, int32_t eventCode, int32_t flag) {
    HandleFormEvent(formObject, data, eventCode, flag);
    return 0;
  };
}

int32_t ADialZk::RunModal() {
  if (fContext == nullptr) return 0;
  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  uint8_t hitName[256] = {0};
  fHitName = hitName;
  int32_t result = 0;
  bool done = false;
  bool cancelled = false;
  while (!done) {
    fCloseFlag = 0;
    hitName[0] = 0;
    int16_t wasCancelled = 0;
    runtime.SetDialogCancelMark(fContext, false);
    bool ended = runtime.RunModalDialogStep(fContext, hitName, &wasCancelled, FormEventFilter());
    hitName[0] = std::min<uint8_t>(hitName[0], 31);
    if (ended) {
      cancelled = wasCancelled != 0;
      done = true;
      result = ObjectHit(runtime.GetDialogCurrentPage(fContext), hitName, cancelled, done);
      DialogEnded(cancelled);
    } else if (fCloseFlag == 0 && hitName[0] != 0) {
      done = false;
      runtime.BeginDialogUpdate(fContext);
      result = ObjectHit(runtime.GetDialogCurrentPage(fContext), hitName, false, done);
      runtime.EndDialogUpdate(fContext);
    }
    if (oldmosa::GetToolboxHost().IsCurrentProcessAborting()) {
      result = 0;
      break;
    }
  }
  fHitName = nullptr;
  return cancelled ? 0 : result;
}

int32_t ADialZk::HandleFormEvent(void*, void*, int32_t eventCode, int32_t) {
  if (eventCode == kCloseEvent) fCloseFlag = 1;
  if (eventCode == kMenuEvent) {
    int32_t choice = fContext != nullptr ? oldmosa::GetDialogContextRuntime().GetDialogLastMenuChoice(fContext) : 0;
    if (choice != 0)
      MenuChoice(int16_t(choice >> 16), int16_t(choice & 0xFFFF), 0);
    else
      MenuChoice(fLastMenu, fLastItem, 0);
  }
  return 1;
}

int32_t ADialZk::Run() {
  if (!OpenModal(fFormName.c_str())) return 0;
  return RunModal();
}

bool ADialZk::IsHit(const char* name) const {
  if (fHitName == nullptr || name == nullptr) return false;
  size_t length = std::strlen(name);
  return length == fHitName[0] && std::memcmp(fHitName + 1, name, length) == 0;
}

void ADialZk::RouteModelessMenuChoice(int16_t menu, int16_t item, uint16_t modifiers) {
  if ((menu == 259 || menu == 262) && item >= 1 && item <= 8) {
    if (fContext != nullptr) oldmosa::GetDialogContextRuntime().SendDialogFormEvent(fContext, kEditCommandEvent);
    return;
  }
  MenuChoice(menu, item, modifiers);
}

bool ADialZk::HandleModelessEvent(const EventRecord& event) {
  if (fContext == nullptr) return true;
  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  WindowRef window = nullptr;
  if (event.what == mouseDown && FindWindow(event.where, &window) == inMenuBar) {
    int32_t choice = oldmosa::MenuSelectForEvent(&event);
    if (choice != 0) RouteModelessMenuChoice(int16_t(choice >> 16), int16_t(choice & 0xFFFF), event.modifiers);
    return true;
  }
  uint8_t hitName[256] = {0};
  bool hit = false;
  runtime.HandleDialogEvent(fContext, event, hitName, &hit, FormEventFilter());
  if (hit) {
    hitName[0] = std::min<uint8_t>(hitName[0], 31);
    fHitName = hitName;
    bool done = runtime.GetDialogCloseMark(fContext);
    runtime.BeginDialogUpdate(fContext);
    ObjectHit(runtime.GetDialogCurrentPage(fContext), hitName, runtime.GetDialogCancelMark(fContext), done);
    runtime.EndDialogUpdate(fContext);
    fHitName = nullptr;
    runtime.SetDialogCloseMark(fContext, done);
  }
  if (runtime.GetDialogCloseMark(fContext)) delete this;  // closes the dialog and its window
  return true;
}

ADialZk* ADialZk::FromWindow(WindowRef window) {
  if (window == nullptr || GetWindowKind(window) != kDialogWindowKind) return nullptr;
  return reinterpret_cast<ADialZk*>(GetWRefCon(window));
}

void ADialZk::SetVariableEnabled(const char* name, bool enabled) {
  if (fContext != nullptr) oldmosa::GetDialogContextRuntime().SetDialogVariableEnabled(fContext, name, enabled);
}

void ADialZk::SetControlEnabled(const char* name, bool enabled) {
  if (fContext == nullptr) return;
  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  bool current = false;
  if (runtime.GetDialogObjectEnabled(fContext, name, &current) && current != enabled)
    runtime.SetDialogObjectEnabled(fContext, name, enabled);
}

void ADialZk::SetObjectHidden(const char* name, bool hidden) {
  if (fContext != nullptr) oldmosa::GetDialogContextRuntime().SetDialogObjectVisible(fContext, name, !hidden);
}

// ---- Standard sizes

bool FindStandardSizeName(const uint8_t* data, int32_t size, int16_t width, int16_t height, std::string& name) {
  // 'SCD#': a 16-bit count, then per paper size its width, height (16-bit) and a 32-byte
  // Pascal name; numbers in native order (the resource layer swaps them on loading).
  constexpr int32_t kEntry = 4 + 32;
  if (data == nullptr || size < 2) return false;
  auto word = [&](int32_t at) {
    int16_t v;
    std::memcpy(&v, data + at, 2);
    return v;
  };
  const int32_t count = word(0);
  for (int32_t i = 0, at = 2; i < count; ++i, at += kEntry) {
    if (at + kEntry > size) return false;
    const int16_t w = word(at);
    const int16_t h = word(at + 2);
    if (std::abs(w - width) <= 5 && std::abs(h - height) <= 5) {
      const int32_t length = std::min<int32_t>(data[at + 4], 31);
      name.assign(reinterpret_cast<const char*>(data + at + 5), size_t(length));
      return true;
    }
  }
  return false;
}

void GetStandardSizeName(int16_t width, int16_t height, char* dest, int32_t size) {
  if (dest == nullptr || size <= 0) return;
  std::string name;
  bool found = false;
  if (Handle h = oldmosa::GetResourceKeepError('SCD#', 852); h != nullptr && *h != nullptr) {
    std::string mac;
    found = FindStandardSizeName(reinterpret_cast<const uint8_t*>(*h), int32_t(GetHandleSize(h)), width, height, mac);
    if (found) name = oldmosa::MacBytesToVString(reinterpret_cast<const uint8_t*>(mac.data()), int32_t(mac.size())).ToUTF8();
  }
  if (!found) {
    mosa::VString text;
    oldmosa::GetLocalizedSTRString(852, 29, text);
    name = text.ToUTF8();
  }
  size_t n = std::min(name.size(), size_t(size - 1));
  std::memcpy(dest, name.data(), n);
  dest[n] = 0;
}

// ---- Relations

int16_t FindRelationField(IRelationStructure& structure, int16_t table, int16_t target, bool manual,
                          std::vector<int16_t>& visited) {
  if (std::find(visited.begin(), visited.end(), table) == visited.end()) visited.push_back(table);
  int16_t count = structure.CountFields(table);
  for (int16_t field = 1; field <= count; ++field) {
    int16_t related = structure.GetRelatedTable(table, field);
    if (related == 0) continue;
    if (manual && !structure.MayFollowManual(table, field)) continue;
    if (related == target) return field;
    if (std::find(visited.begin(), visited.end(), related) != visited.end()) continue;
    if (FindRelationField(structure, related, target, manual, visited) != -1) return field;
  }
  return -1;
}

bool IsValidFieldNumber(const oldmosa::VDBZkTableProxy* proxy, int32_t field) {
  return proxy != nullptr && field >= 1 && field <= proxy->CountFieldSlots() && proxy->IsFieldDefined(field);
}

bool HitTestMask(Point point, const DialogMask& mask, Point origin) {
  if (mask.bits == nullptr || mask.rowBytes <= 0) return false;
  int32_t left = int32_t(mask.bounds.left) + origin.h;
  int32_t top = int32_t(mask.bounds.top) + origin.v;
  int32_t width = int32_t(mask.bounds.right) - mask.bounds.left;
  int32_t height = int32_t(mask.bounds.bottom) - mask.bounds.top;
  int32_t x = int32_t(point.h) - left;
  int32_t y = int32_t(point.v) - top;
  if (x < 0 || y < 0 || x >= width || y >= height || x >= int32_t(mask.rowBytes) * 8) return false;
  return (mask.bits[size_t(y) * size_t(mask.rowBytes) + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
}
