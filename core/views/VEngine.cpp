// The engine and its host state.
#include "core/views/VEngine.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/VArrayBoolean.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/base/values/VBigLong.h"
#include "core/base/values/VScalarValues.h"
#include "core/views/VDesignResFile.h"
#include "core/views/VFrame.h"
#include "core/views/VZkEvent.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/script/TextUtilities.h"

namespace oldmosa {

VEngine* gEngine = nullptr;
VChainListPtrOf<VObject>* gDialogList = nullptr;
IHostResourceContext* gResourceContext = nullptr;

namespace {
EngineFactory gFactory = nullptr;
}

VEngine::VEngine(const PluginInitParams*, IEngineDelegate* delegate) : fDelegate(delegate) {
  gDialogList = new VChainListPtrOf<VObject>;
  if (delegate != nullptr) {
    // The lower layers' busy hook is the delegate's yield.
    VEngineBusyDelegate busy;
    busy.step = [](void* d) { static_cast<IEngineDelegate*>(d)->YieldIfDue(); };
    busy.other = [](void* d, int32_t count) { static_cast<IEngineDelegate*>(d)->Yield(count); };
    busy.data = delegate;
    SetEngineBusyDelegate(&busy);
  }
  RefreshHostState();
}

VEngine::~VEngine() {
  if (fDelegate != nullptr) SetEngineBusyDelegate(nullptr);
  // The dialogs are not the engine's: the list forgets them without deleting them.
  delete gDialogList;
  gDialogList = nullptr;
  delete fDesignResFile;
  fDesignResFile = nullptr;
  gResourceContext = nullptr;
}

void VEngine::RefreshHostState() {
  if (fDelegate != nullptr) {
    bool first = false, second = false, third = false, fourth = false, fifth = false;
    fDelegate->GetHostFlags(&first, &second, &third, &fourth, &fifth);
    fDatabaseFlag = fourth;
    fResourceContext = fDelegate->GetResourceContext();
  }
  gResourceContext = fDelegate != nullptr ? fResourceContext : nullptr;

  int16_t firstFile = -1;
  int16_t secondFile = 0;
  if (fDelegate != nullptr) {
    fDelegate->GetDesignResFileRefs(&firstFile, &secondFile);
  } else if (GetOlderHostEntry() != nullptr) {
    PluginCallBlock block;
    CallOlderHost(-347, block);
    firstFile = block.tableNumber;
    secondFile = block.fieldNumber;
  }

  delete fDesignResFile;
  fDesignResFile = new VDesignResFile(firstFile, secondFile);
}

void SetEngineFactory(EngineFactory factory) { gFactory = factory; }

VEngine* NewEngine(const PluginInitParams* initBlock, IEngineDelegate* delegate) {
  return gFactory != nullptr ? gFactory(initBlock, delegate) : new VEngine(initBlock, delegate);
}

}  // namespace oldmosa

// ---- Host services

namespace oldmosa {

namespace {

// Length-prefixed copy of at most 255 characters in the Mac set.
void ToPascal(const VString& text, uint8_t* out) {
  out[0] = 0;
  text.ToPString(out, 255, kCharSet_Mac);
}

// The newer block's UTF-16 value string (0), cut at 255 characters.
void PutValueString(PluginCallBlockEx& block, const VString& text) {
  const int32_t n = std::min<int32_t>(text.GetLength(), 255);
  for (int32_t i = 0; i < n; ++i) block.uName[i] = text.GetUniChar(i + 1);
  block.uName[n] = 0;
}

// Handle bytes when the handle holds at least `needed` bytes, else null.
const uint8_t* HandleBytes(intptr_t handle, int64_t needed) {
  auto h = reinterpret_cast<Handle>(handle);
  if (h == nullptr || *h == nullptr || needed < 0 || int64_t(GetHandleSize(h)) < needed) return nullptr;
  return reinterpret_cast<const uint8_t*>(*h);
}

template <class T>
T ReadAt(const uint8_t* bytes, int64_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// Inline arrays: element 0 then elements 1..count.
template <class Array, class T>
VValue* InlineArray(const PluginVariable& record) {
  if (record.count < 0) return nullptr;
  const uint8_t* bytes = HandleBytes(record.arrayHandle, (int64_t(record.count) + 1) * int64_t(sizeof(T)));
  if (bytes == nullptr && record.count > 0) return nullptr;
  auto* array = new Array(record.count);
  for (int32_t i = 1; i <= record.count; ++i) {
    if constexpr (std::is_same_v<T, double>) {
      array->FromReal(ReadAt<T>(bytes, int64_t(i) * sizeof(T)), i);
    } else if constexpr (std::is_same_v<T, int16_t>) {
      array->FromWord(ReadAt<T>(bytes, int64_t(i) * sizeof(T)), i);
    } else {
      array->FromLong(ReadAt<T>(bytes, int64_t(i) * sizeof(T)), i);
    }
  }
  return array;
}

// A fixed string whose capacity fits a length-prefixed element of length L.
VString* FixedStringFor(uint8_t length) {
  if (length >= 128) return new VStr<255>;
  if (length < 8) return new VStr<8>;
  if (length < 16) return new VStr<15>;
  if (length < 32) return new VStr<31>;
  if (length < 64) return new VStr<63>;
  return new VStr<127>;
}

}  // namespace

int32_t VEngine::GetCurrentProcess() {
  if (IEngineDelegate* d = GetEngineDelegate()) return d->GetCurrentProcess();
  return EngineGetCurrentProcess();
}

void VEngine::DelayProcess(int32_t ticks, int32_t process) {
  EnginePutProcessToSleep(ticks, process != 0 ? process : GetCurrentProcess());
}

void VEngine::ResumeProcess(int32_t process) {
  PluginCallBlock block;
  block.param1 = process != 0 ? process : GetCurrentProcess();
  CallOlderHost(-88, block);
}

void VEngine::Yield(int32_t count) {
  IEngineDelegate* d = GetEngineDelegate();
  if (d == nullptr) return;
  if (count <= 0) {
    d->Yield(count);
    return;
  }
  for (int32_t i = 0; i < count; ++i) d->YieldIfDue();
}

void VEngine::RunInMainProcess(void (*procedure)(void*), void* data) { EngineRunInMainProcess(procedure, data); }

void VEngine::SetWindowProcess(WindowRef window, int32_t process) {
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(window);
  block.param1 = process;
  CallOlderHost(-92, block);
}

bool VEngine::IsWindowFocusable(WindowRef window) {
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(window);
  if (!CallOlderHost(-422, block) || block.error != 0) return false;
  return block.flagA != 0;
}

void VEngine::SetWindowFocusable(WindowRef window, bool flag) {
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(window);
  block.flagA = flag ? 1 : 0;
  CallOlderHost(-418, block);
}

void VEngine::SetNextWindowLayer(int32_t layer) {
  PluginCallBlock block;
  block.param1 = layer;
  CallOlderHost(-357, block);
}

int32_t VEngine::CheckFreeStack(int32_t bytes) { return EngineCheckFreeStack(bytes); }
void VEngine::BeginSystemDialog() { EnterDialogBracket(); }
void VEngine::EndSystemDialog() { LeaveDialogBracket(); }

bool VEngine::WaitNextEvent(int16_t mask, EventRecord* event, int32_t sleepTicks) {
  PluginCallBlock block;
  block.param1 = intptr_t(int32_t(mask));
  block.param2 = sleepTicks;
  block.param3 = 0;
  block.handle = reinterpret_cast<intptr_t>(event);
  if (!CallOlderHost(361, block)) return false;
  return int16_t(block.param4) != 0;
}

bool VEngine::QueryHostMode() {
  PluginCallBlock block;
  block.param1 = -1;
  CallOlderHost(535, block);
  return PluginWord32(block.param1) == 2;
}

void VEngine::ShowWindowOnMain(WindowRef window) {
  if (window == nullptr) return;
  PluginCallBlock block;
  block.param1 = reinterpret_cast<intptr_t>(window);
  if (!CallOlderHost(-688, block)) ShowWindow(window);
}

void VEngine::HideWindowOnMain(WindowRef window) {
  if (window == nullptr) return;
  PluginCallBlock block;
  block.param1 = reinterpret_cast<intptr_t>(window);
  if (!CallOlderHost(-689, block)) HideWindow(window);
}

void VEngine::MoveWindowOnMain(WindowRef window, int32_t x, int32_t y, bool front) {
  if (window == nullptr) return;
  PluginCallBlock block;
  block.param1 = reinterpret_cast<intptr_t>(window);
  block.param2 = x;
  block.param3 = y;
  block.flagA = front ? 1 : 0;
  if (!CallOlderHost(-691, block)) MoveWindow(window, int16_t(x), int16_t(y), front);
}

void VEngine::SizeWindowOnMain(WindowRef window, int32_t width, int32_t height, bool update) {
  if (window == nullptr) return;
  PluginCallBlock block;
  block.param1 = reinterpret_cast<intptr_t>(window);
  block.param2 = width;
  block.param3 = height;
  block.flagA = update ? 1 : 0;
  if (!CallOlderHost(-692, block)) SizeWindow(window, int16_t(width), int16_t(height), update);
}

void VEngine::DragWindowOnMain(WindowRef window, Point start) {
  if (window == nullptr) return;
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(window);
  block.param1 = reinterpret_cast<intptr_t>(&start);
  block.param2 = 0;  // no limiting rectangle
  if (!CallOlderHost(-681, block)) DragWindow(window, start, nullptr);
}

void VEngine::BeginModalPopup() {
  PluginCallBlock block;
  CallOlderHost(-143, block);
}

void VEngine::EndModalPopup() {
  PluginCallBlock block;
  CallOlderHost(-144, block);
}

// ---- Events

namespace {
// The host's 16-byte event record, field by field: kind, message, time, point (v, h), modifiers.
EventRecord EventFromBytes(const uint8_t* bytes) {
  EventRecord event{};
  std::memcpy(&event.what, bytes, 2);
  std::memcpy(&event.message, bytes + 2, 4);
  std::memcpy(&event.when, bytes + 6, 4);
  std::memcpy(&event.where.v, bytes + 10, 2);
  std::memcpy(&event.where.h, bytes + 12, 2);
  std::memcpy(&event.modifiers, bytes + 14, 2);
  return event;
}
}  // namespace

void VEngine::GetCurrentEvent(VZkEvent*& event, intptr_t& hostEvent) {
  event = nullptr;
  hostEvent = 0;
  if (IEngineDelegate* d = GetEngineDelegate()) {
    intptr_t system = 0;
    uint8_t record[16] = {};
    d->GetCurrentEvent(&hostEvent, &system, record);
    if (hostEvent != 0) {
      const EventRecord r = EventFromBytes(record);
      event = new VZkEvent(reinterpret_cast<EventRef>(system), &r);
    }
    return;
  }
  PluginCallBlockEx block;
  CallNewerHost(-650, block);
  if (block.pointer1 == 0) return;
  hostEvent = block.pointer3;
  const EventRecord r = EventFromBytes(reinterpret_cast<const uint8_t*>(block.pointer1));
  event = new VZkEvent(reinterpret_cast<EventRef>(block.pointer2), &r);
}

void VEngine::GetEvent(VZkEvent*& event, int32_t number, intptr_t& hostEvent) {
  event = nullptr;
  hostEvent = 0;
  PluginCallBlockEx block;
  block.oldBlock.longValue = number;
  CallNewerHost(-678, block);
  if (block.pointer1 == 0) return;
  hostEvent = block.pointer3;
  const EventRecord r = EventFromBytes(reinterpret_cast<const uint8_t*>(block.pointer1));
  event = new VZkEvent(reinterpret_cast<EventRef>(block.pointer2), &r);
}

void VEngine::ReleaseEvent(VZkEvent* event, intptr_t hostEvent) {
  if (IEngineDelegate* d = GetEngineDelegate()) {
    d->ReleaseEvent(hostEvent);
  } else {
    PluginCallBlockEx block;
    block.pointer1 = hostEvent;
    CallNewerHost(-651, block);
  }
  if (event != nullptr) VZkEvent::Release(event);
}

void VEngine::PostEvent(const EventRecord* event, const void* extra, int32_t process) {
  if (IEngineDelegate* d = GetEngineDelegate()) {
    d->PostEvent(event, extra, process);
    return;
  }
  PluginCallBlockEx block;
  block.pointer1 = reinterpret_cast<intptr_t>(event);
  block.pointer2 = reinterpret_cast<intptr_t>(extra);
  block.oldBlock.param1 = process;
  CallNewerHost(-652, block);
}

// ---- Pasteboards: the clipboard services of the values layer.

bool VEngine::GetPublicScrap(intptr_t* pasteboard) { return EngineScrapCreate(pasteboard); }
bool VEngine::IsPasteboardDataAvailable(intptr_t pasteboard, const VString& kind) {
  return EngineScrapHasKind(pasteboard, kind);
}
int32_t VEngine::GetPasteboardDataSize(intptr_t pasteboard, const VString& kind) {
  return EngineScrapGetDataSize(pasteboard, kind);
}
Handle VEngine::GetPasteboardData(intptr_t pasteboard, const VString& kind) {
  return EngineScrapGetData(pasteboard, kind);
}
bool VEngine::SetPasteboardData(intptr_t pasteboard, const VString& kind, const void* data, int32_t size) {
  return EngineScrapPutData(pasteboard, kind, data, size);
}

bool VEngine::GetDragPasteboard(intptr_t drag, intptr_t* pasteboard) {
  PluginCallBlockEx block;
  block.pointer1 = drag;
  if (!CallNewerHost(-631, block) || block.oldBlock.error != 0) {
    if (pasteboard != nullptr) *pasteboard = 0;
    return false;
  }
  if (pasteboard != nullptr) *pasteboard = block.pointer2;
  return true;
}

bool VEngine::AcceptsDrop(intptr_t area, intptr_t dragContext) {
  PluginCallBlock block;
  block.param1 = area;
  block.param2 = dragContext;
  block.param3 = 0;
  CallOlderHost(544, block);
  return block.param3 != 0;
}

// ---- Printing

bool VEngine::OpenPrintSession(bool wait, bool* owned) {
  bool own = false;
  bool answer = false;
  PluginCallBlock block;
  if (wait) {
    CallOlderHost(-556, block);
    if (PluginWord32(block.param4) == int32_t('PJOB')) {
      own = true, answer = true;
    } else {
      const int32_t current = GetCurrentProcess();
      own = PluginWord32(block.param1) == current;
      answer = PluginWord32(block.param1) != current;
    }
  } else {
    CallOlderHost(-558, block);
    if (PluginWord32(block.param1) == 0) {
      own = false, answer = true;
    } else {
      own = PluginWord32(block.param1) == GetCurrentProcess();
      answer = false;
    }
  }
  if (owned != nullptr) *owned = own;
  return answer;
}

void VEngine::ClosePrintSession() {
  PluginCallBlock block;
  CallOlderHost(-557, block);
}

bool VEngine::GetPrintJobInfo(int32_t* first, int32_t* second, int32_t* third) {
  PluginCallBlock block;
  CallOlderHost(-608, block);
  if (PluginWord32(block.param1) == 0) return false;
  if (first != nullptr) *first = PluginWord32(block.param2);
  if (second != nullptr) *second = PluginWord32(block.param3);
  if (third != nullptr) *third = PluginWord32(block.param4);
  return true;
}

// ---- Keyboard, cursors, colours and strings

int16_t VEngine::NewKeyboardMap(Handle* map) {
  if (IEngineDelegate* d = GetEngineDelegate()) {
    if (map != nullptr) *map = d->NewKeyboardMap();
    return 0;
  }
  if (map != nullptr) *map = nullptr;
  PluginCallBlock block;
  if (!CallOlderHost(-598, block)) return 0;
  if (map != nullptr) *map = reinterpret_cast<Handle>(block.handle);
  return block.error;
}

int16_t VEngine::DisposeKeyboardMap(Handle map) {
  if (IEngineDelegate* d = GetEngineDelegate()) {
    d->DisposeKeyboardMap(map);
    return 0;
  }
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(map);
  CallOlderHost(-599, block);
  return block.error;
}

int16_t VEngine::SetKeyboardSettings(intptr_t settings) {
  PluginCallBlock block;
  block.handle = settings;
  CallOlderHost(-592, block);
  return block.error;
}

Handle VEngine::GetCursor(int16_t id) {
  IEngineDelegate* d = GetEngineDelegate();
  return d != nullptr ? d->GetCursor(id) : nullptr;
}

void VEngine::SetCursor(Handle cursor) {
  if (IEngineDelegate* d = GetEngineDelegate()) d->SetCursor(cursor);
}

bool VEngine::PickColor(uint32_t* color, const VString& prompt) {
  IEngineDelegate* d = GetEngineDelegate();
  return d != nullptr && d->PickColor(color, prompt);
}

bool VEngine::GetListString(int16_t listId, int16_t index, VString& text) {
  IEngineDelegate* d = GetEngineDelegate();
  return d != nullptr && d->GetListString(listId, index, text);
}

bool VEngine::GetXliffString(const VString& key, VString& text) {
  IEngineDelegate* d = GetEngineDelegate();
  return d != nullptr && d->GetXliffString(key, text);
}

// ---- Application settings

void VEngine::GetToolBarInfo(bool* shown, int16_t* measure) {
  PluginCallBlock block;
  CallOlderHost(-178, block);
  if (shown != nullptr) *shown = (block.param1 & 0xFF) != 0;
  if (measure != nullptr) *measure = int16_t(block.param2);
}

int16_t VEngine::GetCurrentUserId() {
  PluginCallBlock block;
  CallOlderHost(-400, block);
  return int16_t(block.param1);
}

void VEngine::GetCenturyInfo(int32_t* first, int32_t* second) { GetCenturySettings(nullptr, first, second); }

int32_t VEngine::EvalTime(const VString& text) { return ParseTimeText(nullptr, text); }

int32_t VEngine::CompressData(intptr_t method, const void* source, int32_t size, void* destination) {
  PluginCallBlock block;
  block.flagA = 1;
  block.handle = method;
  block.param1 = reinterpret_cast<intptr_t>(source);
  block.param2 = size;
  block.param3 = reinterpret_cast<intptr_t>(destination);
  block.param4 = 0;
  CallOlderHost(441, block);
  return block.longValue;
}

int32_t VEngine::ExpandData(intptr_t method, const void* source, int32_t size, void* destination,
                            int32_t destinationSize) {
  PluginCallBlock block;
  block.flagA = 0;
  block.handle = method;
  block.param1 = reinterpret_cast<intptr_t>(destination);
  block.param2 = destinationSize;
  block.param3 = reinterpret_cast<intptr_t>(source);
  block.param4 = size;
  CallOlderHost(441, block);
  return block.longValue;
}

// ---- Tables, fields and paths

int16_t VEngine::CountFields(int16_t table, bool isVirtual) {
  PluginCallBlock block;
  block.tableNumber = table;
  block.param4 = isVirtual ? 911 : 0;
  CallOlderHost(-10, block);
  return int16_t(block.param1);
}

int16_t VEngine::GetFieldType(int16_t table, int16_t field, bool isVirtual) {
  PluginCallBlock block;
  block.tableNumber = table;
  block.fieldNumber = field;
  block.param4 = isVirtual ? 911 : 0;
  if (!CallOlderHost(-12, block) || block.error != 0) return -1;
  return int16_t(block.param1);
}

void VEngine::GetTableFieldName(VString& name, int16_t table, int16_t field, bool isVirtual) {
  name.FromCString("[", kCharSet_Mac);
  PluginCallBlock block;
  block.tableNumber = table;
  block.param4 = isVirtual ? 911 : 0;
  block.handle = 0;
  if (!CallOlderHost(-11, block) || block.error != 0) {
    name.Clear();
    return;
  }
  name.AppendPString(block.name, kCharSet_Mac);
  block.fieldNumber = field;
  if (!CallOlderHost(-12, block) || block.error != 0) {
    name.Clear();
    return;
  }
  name.AppendUniChar(u']');
  name.AppendPString(block.name, kCharSet_Mac);
}

void VEngine::GetFieldName(VString& name, int16_t table, int16_t field, bool isVirtual) {
  PluginCallBlockEx block;
  block.oldBlock.tableNumber = table;
  block.oldBlock.fieldNumber = field;
  block.oldBlock.param4 = isVirtual ? 911 : 0;
  if (!CallNewerHost(-12, block) || block.oldBlock.error != 0) {
    name.Clear();
    return;
  }
  block.uName[255] = 0;
  name.FromUniCString(block.uName);
}

bool VEngine::GetVirtualFieldNumbers(int16_t* table, int16_t* field) {
  PluginCallBlock defined;
  CallOlderHost(-301, defined);
  if (defined.param1 == 0) return true;
  PluginCallBlock block;
  block.tableNumber = table != nullptr ? *table : 0;
  block.fieldNumber = field != nullptr ? *field : 0;
  CallOlderHost(-383, block);
  if (block.error != 0) return false;
  if (table != nullptr) *table = block.tableNumber;
  if (field != nullptr) *field = block.fieldNumber;
  return true;
}

void VEngine::GetStructurePath(VString& path) {
  PluginCallBlock block;
  CallOlderHost(-411, block);
  path.FromPString(block.name, kCharSet_Mac);
}

void VEngine::GetApplicationPath(VString& path) {
  PluginCallBlock block;
  CallOlderHost(-335, block);
  path.FromPString(block.name, kCharSet_Mac);
}

namespace {
// 1-based position of the last ':' that is a single-byte character of the Pascal string; 0.
int32_t LastSeparator(const uint8_t* pascal) {
  int32_t last = 0;
  for (int32_t i = 1; i <= pascal[0]; ++i) {
    if (pascal[i] == ':' &&
        CharacterByteType(reinterpret_cast<const char*>(pascal + 1), int16_t(i - 1), 0) == 0) {
      last = i;
    }
  }
  return last;
}
}  // namespace

void VEngine::GetHostFolderPath(VString& path) {
  if (gEngine != nullptr && gEngine->GetDatabaseFlag()) {
    GetApplicationPath(path);
  } else {
    GetStructurePath(path);
  }
  uint8_t pascal[256];
  ToPascal(path, pascal);
  const int32_t last = LastSeparator(pascal);
  pascal[0] = uint8_t(last);
  path.FromPString(pascal, kCharSet_Mac);
}

bool VEngine::HasFolderSeparator(const VString& text) {
  uint8_t pascal[256];
  ToPascal(text, pascal);
  return LastSeparator(pascal) != 0;
}

// ---- Variables

int16_t VEngine::ParseVariableName(uint8_t* parsed, const uint8_t* name, int16_t scopeKind) {
  const uint8_t length = name[0];
  auto copyFrom = [&](int32_t skip) {
    parsed[0] = uint8_t(length - skip);
    std::memmove(parsed + 1, name + 1 + skip, size_t(length - skip));
  };
  if (scopeKind != 10) {
    copyFrom(0);
    return scopeKind;
  }
  if (length == 0) {
    copyFrom(0);
    return 1;
  }
  if (name[1] == 0xD7) {
    copyFrom(1);
    return 2;
  }
  if (length >= 2 && name[1] == '<' && name[2] == '>') {
    copyFrom(2);
    return 2;
  }
  if (name[1] == '$') {
    copyFrom(1);
    return 0;
  }
  copyFrom(0);
  return 1;
}

namespace {
// The parsed name into the newer block's value string; the scope, or -1 when unreachable.
int16_t PrepareVariable(PluginCallBlockEx& block, const uint8_t* name, int16_t scopeKind) {
  uint8_t parsed[256];
  const int16_t scope = VEngine::ParseVariableName(parsed, name, scopeKind);
  VStr<255> text;
  text.FromPString(parsed, kCharSet_Mac);
  PutValueString(block, text);
  return scope == 1 || scope == 2 ? scope : -1;
}
}  // namespace

bool VEngine::SetVariable(const VValue& value, const uint8_t* name, int16_t scopeKind, bool flag) {
  PluginCallBlockEx block;
  const int16_t scope = PrepareVariable(block, name, scopeKind);
  if (scope < 0) return false;
  PluginVariable record;
  ValueToRecord(value, record);
  block.oldBlock.handle = reinterpret_cast<intptr_t>(&record);
  block.oldBlock.clearOldValue = flag ? 1 : 0;
  if (!CallNewerHost(scope == 1 ? -20 : -126, block)) return false;
  return block.oldBlock.error == 0;
}

bool VEngine::GetVariable(PluginVariable& record, const uint8_t* name, int16_t scopeKind) {
  PluginCallBlockEx block;
  const int16_t scope = PrepareVariable(block, name, scopeKind);
  if (scope < 0) return false;
  block.oldBlock.handle = reinterpret_cast<intptr_t>(&record);
  if (!CallNewerHost(scope == 1 ? -19 : -125, block)) return false;
  return block.oldBlock.error == 0;
}

VValue* VEngine::GetVariableValue(const uint8_t* name, int16_t scopeKind) {
  PluginVariable record;
  if (!GetVariable(record, name, scopeKind)) return nullptr;
  return RecordToValue(record, false);
}

void VEngine::ValueToRecord(const VValue& value, PluginVariable& record) {
  switch (value.GetValueKind()) {
    case kValueKind_Empty: record.kind = 5; break;
    case kValueKind_Boolean: record.kind = 6, record.boolean = value.GetBoolean(-1) ? 1 : 0; break;
    case kValueKind_Word:
    case kValueKind_Long: record.kind = 9, record.longValue = value.GetLong(-1); break;
    case kValueKind_Real: record.kind = 1, record.real = value.GetReal(-1); break;
    case kValueKind_Hour: record.kind = 11, record.longValue = value.GetHour(-1); break;
    case kValueKind_Date: {
      VDayMonthYear date;
      value.GetDate(date, -1);
      record.kind = 4;
      record.date[0] = date.day, record.date[1] = date.month, record.date[2] = date.year;
      break;
    }
    case kValueKind_String: {
      record.kind = 33;
      StringToUnistring(static_cast<const VString&>(value), record.uni);
      break;
    }
    default: break;
  }
}

VValue* VEngine::RecordToValue(PluginVariable& record, bool release) {
  VValue* result = nullptr;
  switch (record.kind) {
    case 0:
    case 24: {
      auto* s = new VStr<255>;
      s->FromPString(record.string, kCharSet_Mac);
      result = s;
      break;
    }
    case 33: {
      auto* s = new VStr<255>;
      UnistringToString(record.uni, *s);
      result = s;
      break;
    }
    case 1:
    case 28: result = new VReal(record.real); break;
    case 4: {
      VDayMonthYear date;
      date.day = record.date[0], date.month = record.date[1], date.year = record.date[2];
      result = new VDate(date);
      break;
    }
    case 5: result = new VEmpty; break;
    case 6: result = new VBoolean(record.boolean != 0); break;
    case 8: result = new VWord(record.word); break;
    case 9: result = new VLong(record.longValue); break;
    case 11: result = new VHour(record.longValue); break;
    case 14: result = InlineArray<VArrayReal, double>(record); break;
    case 15: result = InlineArray<VArrayWord, int16_t>(record); break;
    case 16: result = InlineArray<VArrayLong, int32_t>(record); break;
    case 21: {
      if (record.count < 0) break;
      const uint8_t* head = HandleBytes(record.arrayHandle, 2);
      if (head == nullptr) break;
      const int64_t size = ReadAt<int16_t>(head, 0);
      if (size < 1 && record.count > 0) break;
      const uint8_t* bytes = HandleBytes(record.arrayHandle, 2 + (int64_t(record.count) + 1) * size);
      if (bytes == nullptr) break;
      auto* array = new VArrayString(record.count);
      for (int32_t i = 1; i <= record.count; ++i) {
        const uint8_t* element = bytes + 2 + int64_t(i) * size;
        uint8_t pascal[256];
        pascal[0] = uint8_t(std::min<int64_t>(element[0], size - 1));
        std::memcpy(pascal + 1, element + 1, pascal[0]);
        VString* text = FixedStringFor(element[0]);
        text->FromPString(pascal, kCharSet_Mac);
        array->SetObjectElement(text, i);
      }
      result = array;
      break;
    }
    case 22: {
      if (record.count < 0) break;
      const uint8_t* bits = HandleBytes(record.arrayHandle, int64_t(record.count) / 8 + 1);
      if (bits == nullptr) break;
      auto* array = new VArrayBoolean(record.count);
      for (int32_t k = 1; k <= record.count; ++k) array->FromBoolean((bits[k / 8] >> (k % 8)) & 1, k);
      result = array;
      break;
    }
    case 29: {
      if (record.count < 0) break;
      result = new VArrayReal(record.count);
      break;
    }
    case 2: {
      auto* text = new VText;
      const int32_t length = std::max<int32_t>(record.textLength, 0);
      if (const uint8_t* bytes = HandleBytes(record.textHandle, length)) text->FromBlock(bytes, 0, length, kCharSet_Mac, nullptr);
      result = text;
      if (release) {
        if (record.textHandle != 0) DisposeHandle(reinterpret_cast<Handle>(record.textHandle));
        record.textHandle = 0;
        record.textLength = 0;
      }
      break;
    }
    case 17: {
      if (record.count < 0) break;
      const uint8_t* bytes = HandleBytes(record.arrayHandle, (int64_t(record.count) + 1) * 6);
      if (bytes == nullptr) break;
      auto* array = new VArrayDate(record.count);
      for (int32_t i = 1; i <= record.count; ++i) {
        VDayMonthYear date;
        date.day = ReadAt<int16_t>(bytes, int64_t(i) * 6);
        date.month = ReadAt<int16_t>(bytes, int64_t(i) * 6 + 2);
        date.year = ReadAt<int16_t>(bytes, int64_t(i) * 6 + 4);
        array->FromDate(date, i);
      }
      result = array;
      break;
    }
    case 18: {
      if (record.count < 0) break;
      const int64_t size = int64_t(sizeof(PluginTextElement));
      auto* elements = const_cast<uint8_t*>(HandleBytes(record.arrayHandle, (int64_t(record.count) + 1) * size));
      if (elements == nullptr) break;
      auto* array = new VArrayString(record.count);
      for (int32_t i = 1; i <= record.count; ++i) {
        PluginTextElement element = ReadAt<PluginTextElement>(elements, int64_t(i) * size);
        auto* text = new VText;
        const int32_t length = std::max<int32_t>(element.length, 0);
        if (const uint8_t* bytes = HandleBytes(element.handle, length)) text->FromBlock(bytes, 0, length, kCharSet_Mac, nullptr);
        array->SetObjectElement(text, i);
        if (release) {
          if (element.handle != 0) DisposeHandle(reinterpret_cast<Handle>(element.handle));
          element = PluginTextElement{};
          std::memcpy(elements + int64_t(i) * size, &element, sizeof element);
        }
      }
      result = array;
      break;
    }
    case 30: {
      if (record.count <= 0 || record.arrayHandle == 0) break;
      const uint8_t* bytes = HandleBytes(record.arrayHandle, record.count);
      if (bytes == nullptr) break;
      result = new VBlob(bytes, record.count);
      if (release) {
        DisposeHandle(reinterpret_cast<Handle>(record.arrayHandle));
        record.arrayHandle = 0;
      }
      break;
    }
    case 34: {
      if (record.count < 0) break;
      const int64_t size = int64_t(sizeof(PA_Unistring));
      auto* records = const_cast<uint8_t*>(HandleBytes(record.arrayHandle, (int64_t(record.count) + 1) * size));
      if (records == nullptr) break;
      auto* array = new VArrayString(record.count);
      for (int32_t i = 1; i <= record.count; ++i) {
        PA_Unistring uni = ReadAt<PA_Unistring>(records, int64_t(i) * size);
        auto* text = new VText;
        UnistringToString(uni, *text);
        array->SetObjectElement(text, i);
        if (release) {
          DisposeUnistring(uni);
          VStr<8> empty;
          StringToUnistring(empty, uni);
          std::memcpy(records + int64_t(i) * size, &uni, sizeof uni);
        }
      }
      result = array;
      break;
    }
    default: break;
  }
  if (auto* array = dynamic_cast<VArrayValue*>(result)) array->SetCurrentIndex(record.current);
  return result;
}

// ---- Unicode strings

void VEngine::StringToUnistring(const VString& text, PA_Unistring& record) {
  std::vector<char16_t> units(size_t(std::max<int32_t>(text.GetLength(), 0)) + 1, 0);
  for (int32_t i = 0; i < text.GetLength(); ++i) units[size_t(i)] = text.GetUniChar(i + 1);
  PluginCallBlockEx block;
  block.oldBlock.handle = reinterpret_cast<intptr_t>(units.data());
  block.oldBlock.param1 = text.GetLength();
  CallNewerHost(-612, block);
  record = block.uniString;
}

void VEngine::DisposeUnistring(PA_Unistring& record) {
  PluginCallBlockEx block;
  block.uniString = record;
  CallNewerHost(-614, block);
  record = PA_Unistring{};
}

void VEngine::UnistringToString(const PA_Unistring& record, VString& text) {
  text.Clear();
  if (record.length <= 0 || record.chars == nullptr) return;
  int32_t n = 0;
  while (n < record.length && record.chars[n] != 0) ++n;
  text.FromUniChars(record.chars, 0, n, nullptr);
}

// ---- Messages and requests

void VEngine::Alert(const VString& message) {
  uint8_t pascal[256];
  ToPascal(message, pascal);
  PluginCallBlock block;
  block.param1 = reinterpret_cast<intptr_t>(pascal);
  CallOlderHost(-249, block);
}

bool VEngine::Confirm(const VString& message) {
  PluginCallBlockEx block;
  PutValueString(block, message);
  block.oldBlock.param1 = 0;
  CallNewerHost(-250, block);
  return PluginWord32(block.oldBlock.param2) == 1;
}

bool VEngine::Request(const VString& prompt, VValue& value, const VString* accept, const VString* cancel,
                      bool prefill) {
  uint8_t question[256], answer[256] = {0}, yes[256] = {0}, no[256] = {0};
  ToPascal(prompt, question);
  if (prefill) {
    VStr<255> current;
    value.GetString(current, nullptr, -1);
    ToPascal(current, answer);
  }
  if (accept != nullptr) ToPascal(*accept, yes);
  if (cancel != nullptr) ToPascal(*cancel, no);
  PluginCallBlock block;
  block.flagA = 0;
  block.param1 = reinterpret_cast<intptr_t>(question);
  block.param2 = reinterpret_cast<intptr_t>(answer);
  block.param3 = reinterpret_cast<intptr_t>(yes);
  block.param4 = reinterpret_cast<intptr_t>(no);
  CallOlderHost(-407, block);
  if (block.flagA != 0) {
    VStr<255> text;
    text.FromPString(answer, kCharSet_Mac);
    value.FromString(text, -1);
  }
  return block.flagA != 0;
}

void VEngine::GotoArea(const uint8_t* name, int16_t scopeKind) {
  PluginCallBlock block;
  const int16_t scope = ParseVariableName(block.name, name, scopeKind);
  if (scope != 1 && scope != 2) return;
  block.param1 = scope == 2 ? 1 : 0;
  CallOlderHost(-306, block);
}

void VEngine::ShowTip(const VString& text, const VFrame& view, const Point* point) {
  int32_t left = 0, top = 0;
  view.GetGlobalOrigin(left, top);
  int16_t rect[4] = {int16_t(top), int16_t(left), int16_t(top + view.GetHeight()), int16_t(left + view.GetWidth())};
  PluginCallBlockEx block;
  StringToUnistring(text, block.uniString);
  block.oldBlock.param1 = reinterpret_cast<intptr_t>(rect);
  block.oldBlock.param2 = 0;
  block.oldBlock.param3 = point != nullptr ? point->h + left : 0;
  block.oldBlock.param4 = point != nullptr ? point->v + top : 0;
  CallNewerHost(-305, block);
  PA_Unistring record = block.uniString;
  DisposeUnistring(record);
}

}  // namespace oldmosa
