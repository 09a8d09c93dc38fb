// Table contexts: the neutral interface, the null context and the contexts over the engine.
#include "database/VDBTableContext.h"

#include <algorithm>

#include <unistd.h>
#include <pwd.h>

#include "core/base/system/Alerts.h"
#include "core/base/system/StructureServices.h"
#include "core/base/system/ToolboxServices.h"
#include "database/VDBBaseContext.h"
#include "database/queries/ArraySelectionSettings.h"
#include "database/VFormList.h"
#include "database/VZkDatabase.h"
#include "database/sets/NamedSetOperations.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/Accessors.h"
#include "platform/dbmg/core/DBZkCallbacks.h"
#include "platform/mosa/core/VStream.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/app/VPreferences.h"
#include "platform/mosa/core/VBoolean.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkSubtable.h"
#include <cmath>
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

constexpr mosa::OsType kEngineComponent = mosa::FourCC("dbmg");
constexpr int32_t kEngineDuplicateKey = 1115;
constexpr int32_t kEngineReadOnly = 1120;
constexpr int32_t kEngineRefusedWrite = 1153;
constexpr int32_t kEngineNotFound = 1066;
constexpr int16_t kNotFoundItem = 22;
constexpr int32_t kNotFoundCode = -10503;
const mosa::VString kLockedSetName("LockedSet");

bool IsEngineError(mosa::VError err, int32_t code) { return err == mosa::MakeVError(kEngineComponent, code); }

constexpr mosa::OsType kFrameworkComponent = mosa::FourCC("mosa");
constexpr int16_t kDeleteRefusedItem = 65;
constexpr int32_t kAccessRefusedCode = -9991;

TableAccessGroupProvider gAccessGroups = nullptr;

// The operating system's name of the logged-in user.
mosa::VString LoginUserName() {
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
    return mosa::VString(entry->pw_name);
  }
  return mosa::VString();
}

mosa::VString HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return mosa::VString();
  return mosa::VString(name);
}

}  // namespace

void SetTableAccessGroupProvider(TableAccessGroupProvider provider) { gAccessGroups = provider; }

bool MayAccessTable(int16_t table, TableAccess access) {
  int16_t group = gAccessGroups != nullptr ? gAccessGroups(table, access) : 0;
  return oldmosa::IsUserInGroup(group, nullptr);
}

// ---------------------------------------------------------------------------------------------
// VDBTableContext: neutral bodies and what is written once on top of them.

VDBTableContext::VDBTableContext(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy) : fBase(base), fProxy(proxy) {
  fTableNumber = fProxy != nullptr ? fProxy->GetRootTableNumber() : 0;
  fNullRecord = new VDBRecord_null(this);
  fNullRecord->Retain();
  fCurrent = fNullRecord;  // one reference each
  if (fProxy != nullptr && !fProxy->IsSubtableView()) fUserSet = new VUserSet(fProxy);
  // The default forms: the table's own list, the project forms without a table.
  oldmosa::VZkDatabase* database = fBase != nullptr ? fBase->GetDatabase() : nullptr;
  VFormList* forms = fProxy != nullptr ? fProxy->GetFormList() : database != nullptr ? database->GetFormList() : nullptr;
  fInputForm.SetTable(database, fProxy);
  fOutputForm.SetTable(database, fProxy);
  if (forms != nullptr) {
    fInputForm.SetForm(forms->GetDefaultInputForm(), nullptr);
    fOutputForm.SetForm(forms->GetDefaultOutputForm(), nullptr);
  }
}

VDBTableContext::~VDBTableContext() {
  VDBTableContext::ReleaseDependencies();
  if (fNullRecord != nullptr) fNullRecord->Release();
}

VUserSet* VDBTableContext::GetUserSet(bool create) {
  if (fUserSet == nullptr && create && fProxy != nullptr && !fProxy->IsSubtableView()) fUserSet = new VUserSet(fProxy);
  return fUserSet;
}

bool VDBTableContext::UseUserSet() {
  if (fUserSet == nullptr || fUserSet->GetSet() == nullptr) return false;
  dbmg::CDBZkSelection* selection = fUserSet->GetSet()->ToSelection();
  if (selection == nullptr) return false;
  SetSelection(selection);
  selection->Release();
  return true;
}

bool VDBTableContext::SetQueryPlacement(uint8_t placement) {
  if (placement > 2) return false;
  fQueryPlacement = placement;
  return true;
}

bool VDBTableContext::ShouldQueryByFormulaOnServer() const {
  if (fQueryPlacement != 0) return fQueryPlacement == 2;
  oldmosa::VZkDatabase* database = fBase != nullptr ? fBase->GetDatabase() : nullptr;
  mosa::VPreferences* settings = database != nullptr ? database->GetDatabaseSettings() : nullptr;
  if (settings == nullptr) return true;
  mosa::StBagKeyWithDefault<bool, mosa::VBoolean> key("query_by_formula_on_server", "com.zk/server/misc", true);
  return settings->GetValue(key);
}

bool VDBTableContext::IsRemoteDatabase() const {
  oldmosa::VZkDatabase* database = fBase != nullptr ? fBase->GetDatabase() : nullptr;
  return database != nullptr && database->IsRemoteDatabase();
}

mosa::VError VDBTableContext::ReadFromStream(mosa::VStream*, bool, int32_t) {
  return mosa::MakeVError(kFrameworkComponent, 2);
}

mosa::VError VDBTableContext::LoadFromRecordLoader(dbmg::CDBZkRecordLoader*, int32_t) {
  return mosa::MakeVError(kFrameworkComponent, 2);
}

bool VDBTableContext::SelectionToArrays(const VArrayBindingList& arrays, int32_t, int32_t) {
  for (const VArrayBinding& binding : arrays) {
    if (binding.array == nullptr) continue;
    int16_t width = 0;
    uint8_t kind = binding.array->GetArrayKind(&width);
    binding.array->Resize(0, kind, width, false);
  }
  return true;
}

bool VDBTableContext::IsReadOnly() const { return fReadOnly; }

void VDBTableContext::SetReadOnly(bool readOnly) {
  if (readOnly == fReadOnly) return;
  fReadOnly = readOnly;
  if (fBase != nullptr) fBase->NoteReadOnlyChange();
}


VDBTableContext* VDBTableContext::NewSubTableContext(oldmosa::VDBZkTableProxy*, int16_t) { return nullptr; }

void VDBTableContext::ReleaseDependencies() {
  if (fCurrent != nullptr) fCurrent->Release();
  fCurrent = nullptr;
  if (fUserSet != nullptr) fUserSet->Release();
  fUserSet = nullptr;
}

void VDBTableContext::SetCurrentRecordObject(VDBRecord* record) {
  if (record == fCurrent) return;
  if (record != nullptr) record->Retain();
  if (fCurrent != nullptr) fCurrent->Release();
  fCurrent = record;
}

bool VDBTableContext::IsAfterLastRecord() {
  int32_t count = CountRecordsInSelection();
  return count == 0 || GetSelectedRecordIndex() >= count;
}

bool VDBTableContext::GotoFirstRecord(int32_t flags) {
  if (CountRecordsInSelection() <= 0) return UnloadRecord(false);
  return GotoSelectedRecord(0, flags);
}

bool VDBTableContext::GotoLastRecord(int32_t flags) {
  int32_t count = CountRecordsInSelection();
  if (count <= 0) return UnloadRecord(false);
  return GotoSelectedRecord(count - 1, flags);
}

bool VDBTableContext::GotoPreviousRecord(int32_t flags) {
  int32_t index = GetSelectedRecordIndex();
  if (index <= 0) return UnloadRecord(false);
  return GotoSelectedRecord(index - 1, flags);
}

bool VDBTableContext::GotoNextRecord(int32_t flags) {
  int32_t index = GetSelectedRecordIndex();
  int32_t count = CountRecordsInSelection();
  if (index + 1 < count) return GotoSelectedRecord(index + 1, flags);
  if (index + 1 == count) return GotoAfterLastRecord();
  if (index == count) return true;
  return UnloadRecord(false);
}

bool VDBTableContext::DeleteCurrentRecord(int32_t mode) {
  int32_t index = GetSelectedRecordIndex();
  int32_t number = GetCurrentRecordNumber();
  if (number == -1) return index == -1 ? true : DeleteRecordAtIndex(index, mode);
  if (GetRecordNumberAt(index) == number) {
    bool done = DeleteRecordAtIndex(index, mode);
    UnloadRecord(mode == 0);
    return done;
  }
  bool done = DeleteRecordByNumber(number);
  UnloadRecord(false);
  if (done && mode == 2) ReduceSelection(0);
  return done;
}

bool VDBTableContext::DeleteRecordsOfSet(VDBLanguageContext*, const mosa::VString&, int32_t* count) {
  if (count != nullptr) *count = 0;
  return false;
}

bool VDBTableContext::FindInField(int16_t, const ValueCell&, bool, ValueCell*, int32_t* record) {
  if (record != nullptr) *record = -1;
  return false;
}

bool VDBTableContext::ComputeColumn(int16_t field, int32_t kind, dbmg::CDBZkSelection*, ValueCell& result) {
  constexpr int32_t kCount = 8;
  if (kind == kCount) {
    ClearValueCell(result);
    InitValueCell(kValueLong, 0, result);
    return true;
  }
  uint8_t type = fProxy != nullptr ? fProxy->GetFieldType(field) : uint8_t(kValueUndefined);
  if (IsNumericValueKind(type)) {
    if (kind >= 1 && kind <= 5) {
      ClearValueCell(result);
      InitValueCell(kValueReal, 0, result);
    }
    return true;
  }
  ClearValueCell(result);
  if (type == kValueTime) {
    InitValueCell(kValueTime, 0, result);
    return true;
  }
  result.MarkUndefined();
  return false;
}

int32_t VDBTableContext::GetLockInfo(int32_t* process, int32_t* user, mosa::VString*, mosa::VString*,
                                     mosa::VString*) {
  return 0;
}

int32_t VDBTableContext::ReadField(int16_t field, ValueCell& out) {
  if (fCurrent == nullptr) return kRecordNoValue;
  return fCurrent->GetFieldValue(field, false, out);
}

int32_t VDBTableContext::WriteField(int16_t field, ValueCell& cell, int32_t mode) {
  if (fCurrent == nullptr) {
    if ((mode & kRecordTakeValue) != 0) ClearValueCell(cell);
    return kRecordNoValue;
  }
  return fCurrent->SetFieldValue(field, cell, mode);
}

uint8_t VDBTableContext::GetFieldType(int16_t field, int16_t* alphaLength) {
  int32_t width = 0;
  uint8_t type = fProxy != nullptr && field >= 1 ? fProxy->GetFieldType(field, &width) : uint8_t(kValueUndefined);
  if (alphaLength != nullptr) *alphaLength = int16_t(width);
  return type;
}

// ---------------------------------------------------------------------------------------------
// The null table context.

bool VDBTableContext_void::IsSubTable() { return fProxy != nullptr && fProxy->GetRootTableNumber() != 0 && IsSubtableContext(); }

bool VDBTableContext_void::FindInField(int16_t, const ValueCell&, bool, ValueCell* valueOut, int32_t* record) {
  if (valueOut != nullptr) {
    ClearValueCell(*valueOut);
    InitValueCell(kValueLong, 0, *valueOut);
  }
  if (record != nullptr) *record = -1;
  return true;
}

bool VDBTableContext_void::ComputeColumn(int16_t, int32_t, dbmg::CDBZkSelection*, ValueCell& result) {
  ClearValueCell(result);
  result.MarkUndefined();
  return false;
}

// ---------------------------------------------------------------------------------------------
// VDBTableContext_dbzk: the current engine record, its position and the record stacks.

VDBTableContext_dbzk::VDBTableContext_dbzk(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy)
    : VDBTableContext(base, proxy), fTable(proxy != nullptr ? proxy->RetainTable() : nullptr) {}

VDBTableContext_dbzk::~VDBTableContext_dbzk() {
  VDBTableContext_dbzk::ReleaseDependencies();
  if (fTable != nullptr) fTable->Release();
}

dbmg::CDBZkBaseContext* VDBTableContext_dbzk::GetEngineContext() const {
  return fBase != nullptr ? fBase->GetEngineContext() : nullptr;
}

void VDBTableContext_dbzk::ReleaseDependencies() {
  ClearRecordCopies();
  for (SavedRecord& saved : fSaved) {
    if (saved.record != nullptr) saved.record->Release();
  }
  fSaved.clear();
  fStackDepth = 0;
  VDBTableContext::ReleaseDependencies();
}

int32_t VDBTableContext_dbzk::GetFieldStamp(int16_t field) {
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  int32_t stamp = int32_t(uint32_t(fRecordStamp) << 16);
  if (record == nullptr) return fRecordStamp;
  return stamp ^ int32_t(uint16_t(record->GetFieldStamp(field)));
}

bool VDBTableContext_dbzk::IsRecordModified(bool) {
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  return record != nullptr && record->IsModified() && !record->IsReadOnly();
}

bool VDBTableContext_dbzk::IsRecordLocked() {
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  return record == nullptr || record->IsReadOnly();
}

void VDBTableContext_dbzk::SetCurrentRecord(int64_t position, dbmg::CDBZkRecord* record) {
  fPosition = position;
  if (fCurrent != nullptr && fCurrent->GetEngineRecord() == record) return;
  if (record != nullptr) {
    VDBRecord* made = new VDBRecord_dbzk(this, record);
    SetCurrentRecordObject(made);
    made->Release();
  } else {
    SetCurrentRecordObject(fNullRecord);
  }
  ++fRecordStamp;
}

bool VDBTableContext_dbzk::UnloadRecord(bool keepPosition) {
  SetCurrentRecord(keepPosition ? fPosition : 0, nullptr);
  return true;
}

void VDBTableContext_dbzk::ClearRecordCopies() {
  for (dbmg::CDBZkRecord* copy : fCopies) {
    copy->LeaveStack();
    copy->Release();
  }
  fCopies.clear();
}

bool VDBTableContext_dbzk::PushRecordCopy() {
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  if (record == nullptr) return false;
  dbmg::CDBZkRecord* copy = record->CopyForStack();
  if (copy == nullptr) return false;
  fCopies.push_back(copy);
  return true;
}

bool VDBTableContext_dbzk::PopRecordCopy() {
  if (fCopies.empty()) return false;
  dbmg::CDBZkRecord* copy = fCopies.back();
  fCopies.pop_back();
  copy->LeaveStack();
  bool done = false;
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  if (record != nullptr && record->GetRecordNumber() == copy->GetRecordNumber()) {
    done = copy->HandOverTo(record) == mosa::VE_OK;
  }
  if (!done) {
    SetCurrentRecord(fPosition, copy);
    done = true;
  }
  copy->Release();
  return done;
}

bool VDBTableContext_dbzk::PushCurrentRecord() {
  if (fCurrent != nullptr) fCurrent->Retain();
  fSaved.push_back(SavedRecord{fCurrent, fPosition, fRecordStamp});
  fStackDepth = fSaved.size();
  SetCurrentRecordObject(fNullRecord);
  ++fRecordStamp;
  return true;
}

bool VDBTableContext_dbzk::PopCurrentRecord() {
  if (fSaved.empty()) return false;
  SavedRecord top = fSaved.back();
  fSaved.pop_back();
  fStackDepth = fSaved.size();
  SetCurrentRecordObject(top.record != nullptr ? top.record : fNullRecord);
  if (top.record != nullptr) top.record->Release();
  fPosition = top.position;
  fRecordStamp = top.stamp;
  return true;
}

bool VDBTableContext_dbzk::SwapPushedRecord() {
  if (fSaved.empty()) return false;
  SavedRecord& top = fSaved.back();
  VDBRecord* current = fCurrent;  // the stack takes over its reference
  fCurrent = top.record != nullptr ? top.record : fNullRecord;
  if (top.record == nullptr) fNullRecord->Retain();
  top.record = current;
  std::swap(top.position, fPosition);
  std::swap(top.stamp, fRecordStamp);
  return true;
}

bool VDBTableContext_dbzk::DropPushedRecord() {
  if (fSaved.empty()) return false;
  if (fSaved.back().record != nullptr) fSaved.back().record->Release();
  fSaved.pop_back();
  fStackDepth = fSaved.size();
  return true;
}

// ---------------------------------------------------------------------------------------------
// VDBTableContext_dbzk_Table: the selection.

VDBTableContext_dbzk_Table::VDBTableContext_dbzk_Table(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy)
    : VDBTableContext_dbzk(base, proxy) {}

VDBTableContext_dbzk_Table::~VDBTableContext_dbzk_Table() { VDBTableContext_dbzk_Table::ReleaseDependencies(); }

void VDBTableContext_dbzk_Table::ReleaseDependencies() {
  for (VDBTableContext_dbzk_SubTable* sub : fSubTables) {
    sub->DetachParent();
    sub->Release();
  }
  fSubTables.clear();
  if (fSelection != nullptr) fSelection->Release();
  fSelection = nullptr;
  if (fSpare != nullptr) fSpare->Release();
  fSpare = nullptr;
  VDBTableContext_dbzk::ReleaseDependencies();
}

VDBTableContext* VDBTableContext_dbzk_Table::NewSubTableContext(oldmosa::VDBZkTableProxy* proxy, int16_t field) {
  if (proxy == nullptr || field < 1) return nullptr;
  mosa::VRefPtr<dbmg::CDBZkTable> table(proxy->RetainTable());
  if (!table) return nullptr;
  auto* context = new VDBTableContext_dbzk_SubTable(fBase, proxy, this, field);
  context->Retain();
  fSubTables.push_back(context);
  context->Refresh();
  return context;
}

void VDBTableContext_dbzk_Table::SetCurrentRecord(int64_t position, dbmg::CDBZkRecord* record) {
  VDBTableContext_dbzk::SetCurrentRecord(position, record);
  for (VDBTableContext_dbzk_SubTable* sub : fSubTables) sub->Refresh();
}

int32_t VDBTableContext_dbzk_Table::CountRecordsInTable() {
  if (fTable == nullptr) return 0;
  return int32_t(std::min<int64_t>(fTable->CountRecords(GetEngineContext()), INT32_MAX));
}

int32_t VDBTableContext_dbzk_Table::CountRecordsInSelection() {
  return fSelection != nullptr ? int32_t(std::min<int64_t>(fSelection->Count(), INT32_MAX)) : 0;
}

int32_t VDBTableContext_dbzk_Table::GetSelectionStamp() {
  if (fSelection != nullptr && fSelection->GetStamp() != fEngineSelectionStamp) {
    fEngineSelectionStamp = fSelection->GetStamp();
    ++fSelectionStamp;
  }
  return fSelectionStamp;
}

void VDBTableContext_dbzk_Table::SetSelection(dbmg::CDBZkSelection* selection) {
  if (selection == fSelection) return;
  if (selection != nullptr) selection->Retain();
  if (fSelection != nullptr) fSelection->Release();
  fSelection = selection;
  ++fSelectionStamp;
}

dbmg::CDBZkSelection* VDBTableContext_dbzk_Table::DetachSelection() {
  dbmg::CDBZkSelection* selection = fSelection;
  fSelection = nullptr;
  ++fSelectionStamp;
  return selection;
}

void VDBTableContext_dbzk_Table::EmptySelection() {
  if (fSelection == nullptr) return;
  fSelection->Reduce(0);
  ++fSelectionStamp;
}

void VDBTableContext_dbzk_Table::SelectAllRecords(int32_t flags) {
  if (fTable == nullptr) return;
  dbmg::VError err = mosa::VE_OK;
  dbmg::CDBZkSelection* all = fTable->SelectAllRecords(GetEngineContext(), &err);
  if (all != nullptr) {
    SetSelection(all);
    all->Release();
  } else if (err != mosa::VE_OK) {
    mosa::_ThrowError(err);
  }
  if (fSelection != nullptr && fSelection->Count() > 0) {
    GotoSelectedRecord(0, flags);
  } else {
    UnloadRecord(false);
  }
}

void VDBTableContext_dbzk_Table::ReduceSelection(int32_t count) {
  if (fSelection == nullptr) return;
  fSelection->Reduce(count > 0 ? count : 0);
  ++fSelectionStamp;
}

int32_t VDBTableContext_dbzk_Table::GetSelectedRecordIndex() {
  if (fSelection == nullptr) return -1;
  int64_t count = fSelection->Count();
  return fPosition >= 1 && fPosition <= count + 1 ? int32_t(fPosition - 1) : -1;
}

int32_t VDBTableContext_dbzk_Table::GetRecordNumberAt(int32_t index) {
  if (fSelection == nullptr || index < 0 || index >= fSelection->Count()) return -1;
  return fSelection->GetRecordNumberAt(int64_t(index) + 1);
}

int32_t VDBTableContext_dbzk_Table::FindRecordIndex(int32_t record) {
  if (fSelection == nullptr) return -1;
  int64_t position = fSelection->FindRecord(record);
  return position < 1 ? -1 : int32_t(position - 1);
}

bool VDBTableContext_dbzk_Table::RecordExists(int32_t record) {
  if (record == -1 || record == -3 || fTable == nullptr) return false;
  dbmg::VError err = mosa::VE_OK;
  dbmg::CDBZkRecord* loaded = fTable->LoadRecord(record, false, GetEngineContext(), &err);
  if (loaded == nullptr) return false;
  loaded->Release();
  return true;
}

dbmg::CDBZkRecord* VDBTableContext_dbzk_Table::TakeSpareRecord() {
  if (fSpare != nullptr) {
    dbmg::CDBZkRecord* spare = fSpare;
    fSpare = nullptr;
    return spare;
  }
  if (fTable == nullptr) return nullptr;
  dbmg::VError err = mosa::VE_OK;
  return fTable->NewRecord(GetEngineContext(), &err);
}

int32_t VDBTableContext_dbzk_Table::GetSequenceNumber() {
  // The engine gives new records their number when they are saved: none is known before.
  return -1;
}

bool VDBTableContext_dbzk_Table::LoadRecordAt(dbmg::CDBZkRecord* given, int64_t number, int64_t position,
                                              int32_t flags) {
  const bool relate = (flags & (kLoadRelatedOne | kLoadRelatedMany)) != 0;
  if ((flags & kLoadPositionOnly) != 0) {
    SetCurrentRecord(position, nullptr);
    RelateRecords((flags & kLoadRelatedOne) != 0, (flags & kLoadRelatedMany) != 0, true);
    return true;
  }
  const bool readOnly = (flags & kLoadReadOnly) != 0 || IsReadOnly();
  dbmg::CDBZkRecord* current = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  if (current != nullptr && current->GetRecordNumber() == number && !current->IsReadOnly() && !readOnly) {
    fPosition = position;
    if (relate) RelateRecords((flags & kLoadRelatedOne) != 0, (flags & kLoadRelatedMany) != 0, true);
    return true;
  }
  MakeNullRecordCurrent();

  dbmg::CDBZkRecord* record = nullptr;
  mosa::VError engineError = mosa::VE_OK;
  if (number != -1) {
    if (given != nullptr) {
      record = given;
      record->Retain();
    } else if (fTable != nullptr && number >= INT32_MIN && number <= INT32_MAX) {
      record = fTable->LoadRecord(int32_t(number), !readOnly, GetEngineContext(), &engineError);
      if (record != nullptr) engineError = mosa::VE_OK;
      if (engineError != mosa::VE_OK && (flags & kLoadSilent) == 0) mosa::_ThrowError(engineError);
    }
  }
  bool loaded = record != nullptr;
  if (!loaded && (flags & kLoadSpareRecord) != 0) record = TakeSpareRecord();
  SetCurrentRecord(position, record);
  if (!loaded) {
    const bool quiet = (flags & kLoadSilent) != 0 || (engineError == mosa::VE_OK && (flags & kLoadNotFoundError) == 0);
    if (!quiet) {
      VDBBaseContext::RaiseDatabaseError(nullptr, kNotFoundItem, kNotFoundCode, fTableNumber, int32_t(number));
    }
  }
  if (record != nullptr) {
    if (relate) RelateRecords((flags & kLoadRelatedOne) != 0, (flags & kLoadRelatedMany) != 0, true);
    record->Release();
  }
  return loaded;
}

bool VDBTableContext_dbzk_Table::GotoSelectedRecord(int32_t index, int32_t flags) {
  if (index == -1) return LoadRecordAt(nullptr, -1, 0, flags);
  if (index < -1 || index >= CountRecordsInSelection()) return false;
  int64_t position = int64_t(index) + 1;
  int64_t number = -1;
  if ((flags & kLoadPositionOnly) == 0 && fSelection != nullptr) number = fSelection->GetRecordNumberAt(position);
  return LoadRecordAt(nullptr, number, position, flags);
}

bool VDBTableContext_dbzk_Table::GotoRecord(int32_t record, int32_t flags) {
  return LoadRecordAt(nullptr, record, fPosition, flags);
}

bool VDBTableContext_dbzk_Table::GotoAfterLastRecord() {
  int32_t count = CountRecordsInSelection();
  SetCurrentRecord(count <= 0 ? 0 : int64_t(count) + 1, nullptr);
  return true;
}

bool VDBTableContext_dbzk_Table::CreateRecord(int32_t flags) {
  dbmg::CDBZkRecord* record = TakeSpareRecord();
  SetCurrentRecord(fPosition, record);
  RelateRecords((flags & kLoadRelatedOne) != 0, (flags & kLoadRelatedMany) != 0, true);
  if (record != nullptr) record->Release();
  return true;
}

int16_t VDBTableContext_dbzk_Table::LanguageCodeOfSaveError(mosa::VError err) {
  if (IsEngineError(err, kEngineDuplicateKey)) return -9998;
  if (IsEngineError(err, kEngineReadOnly)) return -9987;
  if (IsEngineError(err, kEngineRefusedWrite)) return -9999;
  return 0;
}

bool VDBTableContext_dbzk_Table::SaveEngineRecord(dbmg::CDBZkRecord* record) {
  if (record == nullptr) return false;
  if (!record->IsModified() || record->IsReadOnly()) return true;
  dbmg::VError err = mosa::VE_OK;
  bool saved = record->Save(&err);
  if (err != mosa::VE_OK) {
    mosa::_ThrowError(err);
    if (int16_t code = LanguageCodeOfSaveError(err); code != 0) {
      mosa::VRefPtr<VErrorZk_generic> error(new VErrorZk_generic(code, mosa::VString(), mosa::VString(), mosa::VString()));
      mosa::_PushRetainedError(error.Get());
    }
  }
  return saved;
}

bool VDBTableContext_dbzk_Table::SaveRecord(int32_t flags) {
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  if (record == nullptr) return true;
  bool wasNew = record->IsNew();
  bool saved = SaveEngineRecord(record);
  if ((flags & 1) != 0 && wasNew) OneRecordSelect();
  if ((flags & 2) != 0 && saved) return SaveRelatedOneRecords();
  return saved;
}

bool VDBTableContext_dbzk_Table::MakeSingleRecordSelection(int32_t number) {
  if (fSelection != nullptr) {
    fSelection->SetToSingleRecord(number);
    ++fSelectionStamp;
    return true;
  }
  if (fTable == nullptr) return false;
  dbmg::CDBZkSelection* selection = fTable->NewSelection(4);
  if (selection == nullptr) return false;
  selection->AddRecord(number, true, GetEngineContext());
  SetSelection(selection);
  selection->Release();
  return true;
}

bool VDBTableContext_dbzk_Table::OneRecordSelect() {
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  if (record == nullptr || record->IsNew()) {
    EmptySelection();
    fPosition = 0;
    return true;
  }
  MakeSingleRecordSelection(record->GetRecordNumber());
  fPosition = 1;
  return true;
}

bool VDBTableContext_dbzk_Table::AddRecordToSelection(int32_t number) {
  if (fSelection != nullptr) {
    fSelection->AddRecord(number, true, GetEngineContext());
    ++fSelectionStamp;
  } else {
    MakeSingleRecordSelection(number);
  }
  if (fSelection != nullptr && number == GetCurrentRecordNumber()) fPosition = fSelection->Count();
  return true;
}

bool VDBTableContext_dbzk_Table::DeleteRecordByNumber(int32_t number) {
  if (IsReadOnly() || fTable == nullptr) return false;
  dbmg::VError err = fTable->DeleteRecord(number, GetEngineContext());
  if (err != mosa::VE_OK) mosa::_ThrowError(err);
  return err == mosa::VE_OK;
}

bool VDBTableContext_dbzk_Table::DeleteRecordAtIndex(int32_t index, int32_t mode) {
  if (IsReadOnly() || fTable == nullptr || index < 0 || index >= CountRecordsInSelection()) return false;
  int32_t number = fSelection->GetRecordNumberAt(int64_t(index) + 1);
  dbmg::VError err = fTable->DeleteRecord(number, GetEngineContext());
  if (err != mosa::VE_OK) {
    if (!IsEngineError(err, kEngineNotFound)) mosa::_ThrowError(err);
    return false;
  }
  if (mode == 1) {
    fSelection->RemoveAt(int64_t(index) + 1);
    ++fSelectionStamp;
  } else if (mode == 2) {
    EmptySelection();
  }
  return true;
}

void VDBTableContext_dbzk_Table::MakeLockedSet(VDBLanguageContext* language, dbmg::CDBZkSet* set) {
  if (VDBLanguageContext* process = ProcessLanguageContextOf(this, language))
    StoreNamedSet(process, kLockedSetName, fTableNumber, set, -1, -1);
}

bool VDBTableContext_dbzk_Table::DeleteSelection(VDBLanguageContext* language) {
  UnloadRecord(false);
  if (fSelection == nullptr) return true;
  dbmg::CDBZkSet* notDeleted = nullptr;
  if (IsReadOnly()) {
    notDeleted = fSelection->ToSet();
  } else {
    notDeleted = fTable->NewSet();
    // Records gone or held by others are expected: they end in the locked set.
    dbmg::VError err = fSelection->DeleteRecords(GetEngineContext(), notDeleted, nullptr);
    if (err != mosa::VE_OK && !IsEngineError(err, kEngineNotFound) && !IsEngineError(err, 1121) &&
        !IsEngineError(err, 1093)) {
      mosa::_ThrowError(err);
    }
  }
  MakeLockedSet(language, notDeleted);
  if (notDeleted != nullptr) notDeleted->Release();
  EmptySelection();
  return true;
}

bool VDBTableContext_dbzk_Table::DeleteRecordsOfSet(VDBLanguageContext* language, const mosa::VString& name,
                                                    int32_t* count) {
  if (count != nullptr) *count = 0;
  if (!MayAccessTable(fTableNumber, TableAccess::kDelete)) {
    VDBBaseContext::RaiseDatabaseError(language, kDeleteRefusedItem, kAccessRefusedCode, fTableNumber, -1);
    return false;
  }
  UnloadRecord(false);
  if (fBase == nullptr || fTable == nullptr) return false;
  VDBLanguageContext* process = ProcessLanguageContextOf(this, language);
  VNamedSet* named = process != nullptr ? FindNamedSet(process, name) : nullptr;
  if (named == nullptr || named->GetTableNumber() != fTableNumber || named->GetSet() == nullptr) {
    if (named != nullptr) named->Release();
    return true;
  }
  // The set keeps no records while they are deleted.
  dbmg::CDBZkSet* taken = named->TakeSet();
  named->ReplaceSet(fTable->NewSet());
  bool done = false;
  dbmg::CDBZkSelection* toDelete = taken->ToSelection();
  dbmg::CDBZkSet* notDeleted = fTable->NewSet();
  if (toDelete != nullptr && notDeleted != nullptr) {
    dbmg::VError err = toDelete->DeleteRecords(GetEngineContext(), notDeleted, nullptr);
    const bool filtered = err == mosa::VE_OK || IsEngineError(err, kEngineNotFound) ||
                          IsEngineError(err, 1121) || IsEngineError(err, 1093);
    if (!filtered) mosa::_ThrowError(err);
    // The set keeps the records that were not deleted: the taken set minus those deleted.
    dbmg::CDBZkSet* deleted = toDelete->ToSet();
    deleted->Minus(*notDeleted);
    if (count != nullptr) *count = int32_t(deleted->Count());
    if (fSelection != nullptr) {
      fSelection->RemoveRecordsInSet(*deleted);
      ++fSelectionStamp;
    }
    taken->Minus(*deleted);
    deleted->Release();
    done = notDeleted->Count() == 0 && filtered;
  }
  named->ReplaceSet(taken);
  named->Touch();
  named->Release();
  if (toDelete != nullptr) toDelete->Release();
  if (notDeleted != nullptr) notDeleted->Release();
  return done;
}

bool VDBTableContext_dbzk_Table::CreateLinkedRecord() {
  if (!MayAccessTable(fTableNumber, TableAccess::kAdd)) {
    oldmosa::AlertLocalized(nullptr, 160, 2);
    return false;
  }
  bool created = CreateRecord(kLoadRelatedOne);
  if (!created) return false;
  CopyValuesFromRelatedOnes(this);
  dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
  if (record == nullptr || !SaveEngineRecord(record)) {
    UnloadRecord(false);
    return false;
  }
  AddRecordToSelection(GetCurrentRecordNumber());
  return created;
}

mosa::VError VDBTableContext_dbzk_Table::LoadFromRecordLoader(dbmg::CDBZkRecordLoader* loader, int32_t index) {
  if (loader == nullptr) return mosa::MakeVError(kFrameworkComponent, 3);
  dbmg::CDBZkRecord* record = nullptr;
  dbmg::RelatedRecordList related;
  mosa::VError err = loader->Load(index, &record, &related);
  if (err == mosa::VE_OK) {
    SetCurrentRecord(int64_t(index) + 1, record);
    ApplyRelatedRecordList(fBase, related);
  }
  if (record != nullptr) record->Release();
  for (dbmg::DBZkRelatedRecord& entry : related) {
    if (entry.record != nullptr) entry.record->Release();
    if (entry.selection != nullptr) entry.selection->Release();
  }
  return err;
}

void VDBTableContext_dbzk_Table::ApplyRelatedRecordList(VDBBaseContext* base,
                                                        const std::vector<dbmg::DBZkRelatedRecord>& list) {
  if (base == nullptr) return;
  for (const dbmg::DBZkRelatedRecord& entry : list) {
    if (entry.table < INT16_MIN || entry.table > INT16_MAX) continue;
    auto* context = dynamic_cast<VDBTableContext_dbzk_Table*>(base->GetTableContextByNumber(int16_t(entry.table), true));
    if (context == nullptr || context->IsRelationGuarded()) continue;
    context->SetSelection(entry.selection);
    VDBRecord* current = context->GetCurrentRecord();
    dbmg::CDBZkRecord* held = current != nullptr ? current->GetEngineRecord() : nullptr;
    if (entry.record != nullptr && held != nullptr && entry.record->GetRecordNumber() == held->GetRecordNumber() &&
        entry.record->IsReadOnly() && !held->IsReadOnly()) {
      context->fPosition = 1;  // the writable record is kept
      continue;
    }
    context->SetCurrentRecord(entry.record != nullptr ? 1 : 0, entry.record);
  }
}

void VDBTableContext_dbzk_Table::StampContextInformation(dbmg::CDBZkBaseContext* context,
                                                         oldmosa::VZkDatabase* database,
                                                         const ProcessInformation* process, bool onlyIfMissing) {
  if (context == nullptr || database == nullptr || process == nullptr) return;
  dbmg::CDBZkContextExtraData* extra = context->GetExtraData();
  mosa::VRefPtr<mosa::VValueBag> current(extra->RetainInfoBag());
  if (onlyIfMissing && current) return;
  mosa::VRefPtr<mosa::VValueBag> bag(current && !onlyIfMissing ? current->Clone() : new mosa::VValueBag());
  // An attribute equal to its key's default is not stored.
  auto setLong = [&](const char* key, int32_t value) {
    if (value != 0) bag->SetLong(key, value);
  };
  setLong("task_id", process->processNumber);
  bag->SetString("user_name", LoginUserName());
  setLong("userzk_id", process->userId);
  bag->SetString("host_name", HostName());
  bag->SetString("task_name", process->processName != nullptr ? *process->processName : mosa::VString());
  if (context->IsRemoteContext()) bag->SetBool("is_remote_context", true);
  // The client's identifier is the one the engine user was made with.
  if (dbmg::CDBZkUser* user = context->GetUser()) bag->SetUUID("client_uid", mosa::VUUID(user->GetID()));
  setLong("client_version", process->versionNumber);
  extra->SetInfoBag(bag.Get());
}

bool VDBTableContext_dbzk_Table::ApplyToSelection(VDBLanguageContext* language, TokenizedCode code) {
  if (language == nullptr || fTable == nullptr) return false;
  dbmg::CDBZkSet* locked = fTable->NewSet();
  const int32_t stamp = GetSelectionStamp();
  const int32_t count = CountRecordsInSelection();
  bool done = true;
  for (int32_t i = 0; i < count && done; ++i) {
    GotoSelectedRecord(i, kLoadRelatedOne);
    const int32_t number = GetCurrentRecordNumber();
    if (IsRecordLocked() && number >= 0 && locked != nullptr) locked->Add(number);
    if (language->ExecuteCode(code, fProxy, fTableNumber, nullptr, 3, nullptr, 0, nullptr) != 0 ||
        GetSelectionStamp() != stamp) {
      done = false;
      break;
    }
    if (GetCurrentRecordNumber() == number) done = SaveRecord(kLoadRelatedOne);
  }
  UnloadRecord(true);
  MakeLockedSet(language, locked);
  if (locked != nullptr) locked->Release();
  return done;
}

mosa::VError VDBTableContext_dbzk_Table_remote::ReadFromStream(mosa::VStream* stream, bool load, int32_t index) {
  if (stream == nullptr) return mosa::MakeVError(kFrameworkComponent, 3);
  dbmg::CDBZkBase* base = fTable != nullptr ? fTable->GetOwner() : nullptr;
  dbmg::CDBZkSelection* selection = nullptr;
  dbmg::CDBZkRecord* record = nullptr;
  dbmg::VError engineError = mosa::VE_OK;
  uint8_t tag = 0;
  stream->GetByte(tag);
  if (tag == 's' && base != nullptr && stream->GetLastError() == mosa::VE_OK) {
    selection = base->ReadSelectionFromStream(stream, GetEngineContext(), fTable, &engineError);
    tag = 0;
    if (engineError == mosa::VE_OK) stream->GetByte(tag);
  }
  if (tag == 'r' && base != nullptr && engineError == mosa::VE_OK && stream->GetLastError() == mosa::VE_OK) {
    record = base->ReadRecordFromStream(stream, GetEngineContext(), fTable, &engineError);
    uint8_t end = 0;
    if (engineError == mosa::VE_OK) stream->GetByte(end);  // the end byte is not checked
  }
  const mosa::VError streamError = stream->GetLastError();
  if (streamError == mosa::VE_OK && engineError == mosa::VE_OK) {
    // The selection read, or none, replaces the current one.
    SetSelection(selection);
    if (load) {
      if (record != nullptr) {
        LoadRecordAt(record, record->GetRecordNumber(), index == -1 ? 0 : int64_t(index) + 1, 0);
      } else {
        UnloadRecord(false);
      }
    }
  }
  if (selection != nullptr) selection->Release();
  if (record != nullptr) record->Release();
  return streamError != mosa::VE_OK ? streamError : engineError;
}

bool VDBTableContext_dbzk_Table::TruncateTable() {
  UnloadRecord(false);
  bool done = false;
  dbmg::CDBZkBaseContext* ctx = GetEngineContext();
  if (!IsReadOnly() && fTable != nullptr && ctx != nullptr && ctx->GetTransactionLevel() == 0) {
    dbmg::VError err = fTable->Truncate(ctx, nullptr);
    done = err == mosa::VE_OK;
  }
  EmptySelection();
  return done;
}

int32_t VDBTableContext_dbzk_Table::GetLockInfo(int32_t* process, int32_t* user, mosa::VString* userName,
                                                mosa::VString* hostName, mosa::VString* processName) {
  int32_t number = GetCurrentRecordNumber();
  if (number == -1 || fTable == nullptr) {
    if (process != nullptr) *process = 0;
    if (user != nullptr) *user = 0;
    return kLockInfoNoRecord;
  }
  int32_t state = 0;
  mosa::VValueBag* bag = nullptr;
  fTable->GetLockInfo(number, GetEngineContext(), &state, &bag);
  if (state != 0 && bag != nullptr) {
    if (process != nullptr && !bag->GetLong("task_id", *process)) *process = 0;
    if (user != nullptr && !bag->GetLong("userzk_id", *user)) *user = 0;
    if (userName != nullptr) bag->GetString("user_name", *userName);
    if (hostName != nullptr) bag->GetString("host_name", *hostName);
    if (processName != nullptr) bag->GetString("task_name", *processName);
  }
  if (bag != nullptr) bag->Release();
  return state;
}

// ---------------------------------------------------------------------------------------------
// VDBTableContext_dbzk_SubTable: the sub-records of the parent's current record.

VDBTableContext_dbzk_SubTable::VDBTableContext_dbzk_SubTable(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy,
                                                             VDBTableContext_dbzk_Table* parent, int16_t field)
    : VDBTableContext_dbzk(base, proxy), fParent(parent), fField(field) {}

dbmg::CDBZkSubtableValue* VDBTableContext_dbzk_SubTable::RetainSubTableValue() const {
  VDBRecord* current = fParent != nullptr ? fParent->GetCurrentRecord() : nullptr;
  dbmg::CDBZkRecord* record = current != nullptr ? current->GetEngineRecord() : nullptr;
  if (record == nullptr || record->IsNew()) {
    DropSubTableValue();
    return nullptr;
  }
  if (fValue == nullptr || fValueParent != record) {
    DropSubTableValue();
    dbmg::VError err = mosa::VE_OK;
    fValue = dbmg::CDBZkSubtableValue::New(record, fField, GetEngineContext(), &err);
    if (fValue == nullptr) return nullptr;
    fValueParent = record;
    fValueParent->Retain();
  }
  fValue->Retain();
  return fValue;
}

void VDBTableContext_dbzk_SubTable::DropSubTableValue() const {
  if (fValue != nullptr) fValue->Release();
  if (fValueParent != nullptr) fValueParent->Release();
  fValue = nullptr;
  fValueParent = nullptr;
}

void VDBTableContext_dbzk_SubTable::ReleaseDependencies() {
  DropSubTableValue();
  VDBTableContext_dbzk::ReleaseDependencies();
}

void VDBTableContext_dbzk_SubTable::Refresh() {
  DropSubTableValue();
  ++fSelectionStamp;
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  SetCurrentRecord(value && value->Count(GetEngineContext(), true) > 0 ? 1 : 0, nullptr);
}

int32_t VDBTableContext_dbzk_SubTable::CountRecordsInTable() {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  return value ? int32_t(std::min<int64_t>(value->Count(GetEngineContext(), false), INT32_MAX)) : 0;
}

int32_t VDBTableContext_dbzk_SubTable::CountRecordsInSelection() {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  return value ? int32_t(std::min<int64_t>(value->Count(GetEngineContext(), true), INT32_MAX)) : 0;
}

int32_t VDBTableContext_dbzk_SubTable::GetSelectionStamp() {
  uint32_t parent = fParent != nullptr ? fParent->GetRecordStamp() : 0;
  return int32_t((parent << 16) | fSelectionStamp);
}

void VDBTableContext_dbzk_SubTable::SelectAllRecords(int32_t flags) {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  if (!value) return;
  ++fSelectionStamp;
  value->SelectAll(GetEngineContext());
  GotoFirstRecord(flags);
}

bool VDBTableContext_dbzk_SubTable::GotoRecord(int32_t index, int32_t flags) {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  if (!value) return false;
  if ((flags & kLoadPositionOnly) != 0) return UnloadRecord(true);
  // The index counts among every linked sub-record: the sub-selection is widened for the fetch
  // and put back.
  dbmg::VError err = mosa::VE_OK;
  std::vector<int32_t> kept = value->GetSubSelection();
  value->SelectAll(GetEngineContext());
  mosa::VRefPtr<dbmg::CDBZkRecord> record(
      index >= 0 ? value->GetSubRecord(int64_t(index) + 1, !IsReadOnly(), GetEngineContext(), &err) : nullptr);
  value->SetSubSelection(kept, GetEngineContext());
  if (!record) {
    if (err != mosa::VE_OK) mosa::_ThrowError(err);
    return false;
  }
  SetCurrentRecord(fPosition, record.Get());
  return true;
}

bool VDBTableContext_dbzk_SubTable::GotoSelectedRecord(int32_t index, int32_t flags) {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  if (!value) return false;
  int64_t position = 0;
  if (index != -1) {
    if (index < 0 || index >= value->Count(GetEngineContext(), true)) return false;
    position = int64_t(index) + 1;
  }
  if ((flags & kLoadPositionOnly) != 0 || index == -1) {
    SetCurrentRecord(position, nullptr);
    return true;
  }
  dbmg::VError err = mosa::VE_OK;
  int32_t number = position <= int64_t(value->GetSubSelection().size()) ? value->GetSubSelection()[size_t(position - 1)] : -1;
  if (number != -1 && number == GetCurrentRecordNumber()) {
    fPosition = position;
    return true;
  }
  mosa::VRefPtr<dbmg::CDBZkRecord> record(value->GetSubRecord(position, !IsReadOnly(), GetEngineContext(), &err));
  if (!record) {
    if (err != mosa::VE_OK) mosa::_ThrowError(err);
    return false;
  }
  SetCurrentRecord(position, record.Get());
  return true;
}

bool VDBTableContext_dbzk_SubTable::IsAfterLastRecord() {
  return CountRecordsInSelection() == 0 || fPosition == 0;
}

bool VDBTableContext_dbzk_SubTable::DeleteRecordAtIndex(int32_t index, int32_t mode) {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  if (!value || index < 0) return false;
  if (GetSelectedRecordIndex() == index) SetCurrentRecord(fPosition, nullptr);  // the lock is given up first
  dbmg::VError err = value->DeleteSubRecord(int64_t(index) + 1, GetEngineContext());
  if (err != mosa::VE_OK) {
    mosa::_ThrowError(err);
    return false;
  }
  if (mode == 2) {
    value->SetSubSelection({}, GetEngineContext());
    ++fSelectionStamp;
  }
  return true;
}

bool VDBTableContext_dbzk_SubTable::DeleteCurrentRecord(int32_t mode) {
  int32_t index = GetSelectedRecordIndex();
  if (index < 0) return true;
  return DeleteRecordAtIndex(index, mode);
}

bool VDBTableContext_dbzk_SubTable::CreateLinkedRecord() {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  if (!value) return false;
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkRecord> record(value->AddSubRecord(GetEngineContext(), &err));
  if (!record) {
    if (err != mosa::VE_OK) mosa::_ThrowError(err);
    return false;
  }
  SetCurrentRecord(value->Count(GetEngineContext(), true), record.Get());
  ++fSelectionStamp;
  return true;
}

bool VDBTableContext_dbzk_SubTable::QueryByFormula(VDBLanguageContext* language, const void* code, int32_t count,
                                                   void* parameters, void* settings) {
  // Only a plain query runs: settings (a named set or selection as destination, a limit, a search
  // within the selection) answer false without searching.
  if (settings != nullptr || language == nullptr) return false;
  std::vector<int32_t> found;
  {
    mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
    if (!value) return false;
    const int64_t all = value->Count(GetEngineContext(), false);
    for (int64_t i = 0; i < all && i < INT32_MAX; ++i) {
      GotoRecord(int32_t(i), 0);
      ValueCell result;
      result.MarkUndefined();
      int16_t err = language->ExecuteCode(static_cast<TokenizedCode>(const_cast<void*>(code)), fProxy, fTableNumber,
                                          nullptr, 0, &result, count, static_cast<ValueCell*>(parameters));
      const bool match = err == 0 && result.head.kind == kValueBoolean && result.boolean.value != 0;
      ClearValueCell(result);
      if (err != 0) return false;
      if (match) found.push_back(GetCurrentRecordNumber());  // the engine keeps sub-selections by record number
    }
  }
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  if (!value) return true;
  ++fSelectionStamp;
  if (value->SetSubSelection(found, GetEngineContext()) != mosa::VE_OK) return false;
  GotoFirstRecord(0);
  return true;
}

bool VDBTableContext_dbzk_SubTable::ApplyToSelection(VDBLanguageContext* language, TokenizedCode code) {
  if (language == nullptr) return false;
  bool done = true;
  const int32_t count = CountRecordsInSelection();
  for (int32_t i = 0; i < count && done; ++i) {
    GotoSelectedRecord(i, 0);
    done = language->ExecuteCode(code, fProxy, fTableNumber, nullptr, 3, nullptr, 0, nullptr) == 0;
    // The engine keeps sub-records as records of their own: a changed one is written here, or
    // the change would be lost with the next sub-record.
    dbmg::CDBZkRecord* record = fCurrent != nullptr ? fCurrent->GetEngineRecord() : nullptr;
    if (done && record != nullptr && record->IsModified() && !record->IsReadOnly()) {
      dbmg::VError err = mosa::VE_OK;
      if (!record->Save(&err)) {
        if (err != mosa::VE_OK) mosa::_ThrowError(err);
        done = false;
      }
    }
  }
  GotoFirstRecord(0);
  return done;
}

bool VDBTableContext_dbzk_SubTable::SortSelection(const VSortLines& lines) {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  if (!value || lines.CountLines() == 0 || lines.HasFormulaLine()) return false;
  std::vector<std::pair<int32_t, bool>> criteria;
  for (int32_t n = 1; n <= lines.CountLines(); ++n) {
    int16_t field = 0;
    bool ascending = true;
    lines.GetLine(n, nullptr, &field, nullptr, &ascending, nullptr);
    criteria.emplace_back(field, ascending);
  }
  ++fSelectionStamp;
  return value->Sort(criteria, GetEngineContext()) == mosa::VE_OK;
}

bool VDBTableContext_dbzk_SubTable::ComputeColumn(int16_t field, int32_t kind, dbmg::CDBZkSelection*,
                                                  ValueCell& result) {
  ClearValueCell(result);
  result.MarkUndefined();
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  int64_t n = value ? value->Count(GetEngineContext(), true) : 0;
  if (kind == 8) {
    InitValueCell(kValueLong, 0, result);
    result.longint.value = int32_t(std::min<int64_t>(n, INT32_MAX));
    return true;
  }
  if (fProxy == nullptr || !IsNumericValueKind(fProxy->GetFieldType(field))) return false;
  double sum = 0, squares = 0, maximum = 0, minimum = 0;
  for (int64_t position = 1; position <= n; ++position) {
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkRecord> record(value->GetSubRecord(position, false, GetEngineContext(), &err));
    if (!record) {
      if (err != mosa::VE_OK) mosa::_ThrowError(err);
      return false;
    }
    auto* v = dynamic_cast<mosa::VValueSingle*>(record->GetFieldValue(field, false, &err));
    double x = v != nullptr ? v->GetReal() : 0;
    sum += x;
    squares += x * x;
    if (position == 1 || x > maximum) maximum = x;
    if (position == 1 || x < minimum) minimum = x;
  }
  double answer = 0;
  const double count = double(n);
  switch (kind) {
    case 1: answer = sum; break;
    case 2: answer = n > 0 ? sum / count : 0; break;
    case 3: answer = maximum; break;
    case 4: answer = minimum; break;
    case 5: answer = squares; break;
    case 6:
    case 7: {
      // With fewer than two values there is no spread.
      double variance = n > 1 ? (count * squares - sum * sum) / ((count - 1) * count) : 0;
      answer = kind == 7 ? variance : std::sqrt(std::max(variance, 0.0));
      break;
    }
    default:
      return false;
  }
  InitValueCell(kValueReal, 0, result);
  result.real.value = answer;
  return true;
}

bool VDBTableContext_dbzk_SubTable::SelectionToArrays(const VArrayBindingList& arrays, int32_t first, int32_t last) {
  mosa::VRefPtr<dbmg::CDBZkSubtableValue> value(RetainSubTableValue());
  const int64_t n = value ? value->Count(GetEngineContext(), true) : 0;
  const int64_t start = int64_t(first) + 1;
  int64_t end = n;
  if (last >= 0) end = std::min<int64_t>(int64_t(last) + 1, n);
  const bool empty = first < 0 || start > n || end < start;
  for (const VArrayBinding& binding : arrays) {
    if (binding.proxy != fProxy || binding.array == nullptr) return false;
    int32_t width = 0;
    uint8_t kind = fProxy != nullptr ? fProxy->GetFieldType(int16_t(binding.field), &width) : uint8_t(kValueUndefined);
    if (binding.array->Resize(0, kind, width, false) != kRecordOK) return false;
  }
  return empty;
}

