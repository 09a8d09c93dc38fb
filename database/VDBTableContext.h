// Table contexts: a process's view of one table (its selection, position, current record,
// read-only state, record stacks), the null table context of a table that has no engine table,
// and the records they hold.
//
// Not built yet: queries, sorts and array transfers of tables keep the neutral bodies of
// the interface; the table's sort and query lines are not kept here yet.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/VCurrentForm.h"
#include "database/queries/VSortLines.h"
#include "language/runtime/DataSources.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"

namespace dbmg {
class CDBZkBaseContext;
class CDBZkRecordLoader;
class CDBZkRelation;
struct DBZkRelatedRecord;
class CDBZkRecord;
class CDBZkSelection;
class CDBZkSet;
class CDBZkSubtableValue;
class CDBZkTable;
}  // namespace dbmg
namespace mosa {
class VStream;
class VValue;
class VValueSingle;
class VString;
}  // namespace mosa
namespace oldmosa {
class VDBZkTableProxy;
class VZkDatabase;
}
class VDataSource_array;
class VDBBaseContext;
class VDBLanguageContext;
class VDBTableContext;
class VDBTableContext_dbzk_SubTable;
class VFormContext;
class VUserSet;

// Status codes of the record operations.
constexpr int32_t kRecordOK = 0;
constexpr int32_t kRecordNoField = -1;
constexpr int32_t kRecordWrongKind = -2;
constexpr int32_t kRecordBlobRefused = -3;
constexpr int32_t kRecordNoValue = -4;
constexpr int32_t kRecordNoValueGiven = -5;
constexpr int32_t kRecordNullRecord = -6;
constexpr int32_t kRecordOutOfRange = -7;

// Flag of the set operations: the record takes the caller's value over whatever happens.
constexpr int32_t kRecordTakeValue = 2;

// The current record of a table context.
class VDBRecord : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VDBRecord(VDBTableContext* context) : fContext(context) {}
  VDBTableContext* GetTableContext() const { return fContext; }

  virtual VDBRecord* Clone() = 0;
  virtual int32_t GetRecordNumber() const = 0;
  virtual bool IsFieldModified(int16_t field) const = 0;
  virtual void TouchField(int16_t field) = 0;
  virtual bool IsModified() const = 0;
  virtual bool IsFieldTouched(int16_t field) const = 0;
  virtual void SetFieldTouched(int16_t field, bool touched) = 0;
  virtual void ClearTouchedFields() = 0;
  virtual bool IsNew() const = 0;
  virtual bool IsMarkedNew() const = 0;
  virtual void ClearNewMark() = 0;
  virtual void SetNewMark() = 0;
  virtual bool IsFieldEmpty(int16_t field) = 0;
  virtual int16_t GetFieldStamp(int16_t field) const = 0;
  // The cell is filled (the caller owns what it holds).
  virtual int32_t GetFieldValue(int16_t field, bool forUpdate, ValueCell& cell) = 0;
  virtual int32_t SetFieldValue(int16_t field, ValueCell& cell, int32_t flags) = 0;
  // Stores a framework value; bit 2 of flags deletes it afterwards whatever happens.
  virtual int32_t SetFieldVValue(int16_t field, mosa::VValueSingle* value, int32_t flags) = 0;
  // The field's framework value; owned tells whether the caller must delete it.
  virtual int32_t GetFieldVValue(int16_t field, bool forUpdate, mosa::VValueSingle** value, bool* owned) = 0;
  virtual int32_t GetFieldString(int16_t field, bool forUpdate, mosa::VString& out);
  virtual int32_t SetFieldString(int16_t field, const mosa::VString& text);
  // index is 1-based.
  virtual int32_t GetFieldElement(int16_t field, int32_t index, ValueCell& cell, bool unicode) = 0;
  virtual int32_t SetFieldElement(int16_t field, int32_t index, const ValueCell& cell, bool unicode) = 0;
  // UTF-16 code units with unicode, else characters of the 8-bit character set.
  virtual int32_t GetTextLength(int16_t field, int32_t* length, bool unicode) = 0;
  virtual int32_t GetBlobSize(int16_t field, int64_t* size) = 0;
  virtual int32_t SetBlobSize(int16_t field, int64_t size, bool fill, uint8_t fillByte) = 0;
  virtual int32_t SetBlobData(int16_t field, const void* data, int64_t length) = 0;
  virtual bool CanStoreNewRecord() = 0;
  virtual dbmg::CDBZkRecord* GetEngineRecord() const = 0;

 protected:
  bool IsValidField(int16_t field) const;
  // The field's language type (and width), 5 when it has none.
  uint8_t FieldType(int16_t field, int32_t* width) const;
  VDBTableContext* fContext;
};

// A record of the engine.
class VDBRecord_dbzk : public VDBRecord {
 public:
  // record is retained.
  VDBRecord_dbzk(VDBTableContext* context, dbmg::CDBZkRecord* record);
  ~VDBRecord_dbzk() override;

  VDBRecord* Clone() override;
  int32_t GetRecordNumber() const override;
  bool IsFieldModified(int16_t field) const override;
  void TouchField(int16_t field) override;
  bool IsModified() const override;
  bool IsFieldTouched(int16_t field) const override { return fTouched.count(field) != 0; }
  void SetFieldTouched(int16_t field, bool touched) override;
  void ClearTouchedFields() override { fTouched.clear(); }
  bool IsNew() const override;
  bool IsMarkedNew() const override { return fNewMark; }
  void ClearNewMark() override { fNewMark = false; }
  void SetNewMark() override { fNewMark = true; }
  bool IsFieldEmpty(int16_t field) override;
  int16_t GetFieldStamp(int16_t field) const override;
  int32_t GetFieldValue(int16_t field, bool forUpdate, ValueCell& cell) override;
  int32_t SetFieldValue(int16_t field, ValueCell& cell, int32_t flags) override;
  int32_t SetFieldVValue(int16_t field, mosa::VValueSingle* value, int32_t flags) override;
  int32_t GetFieldVValue(int16_t field, bool forUpdate, mosa::VValueSingle** value, bool* owned) override;
  int32_t GetFieldString(int16_t field, bool forUpdate, mosa::VString& out) override;
  int32_t SetFieldString(int16_t field, const mosa::VString& text) override;
  int32_t GetFieldElement(int16_t field, int32_t index, ValueCell& cell, bool unicode) override;
  int32_t SetFieldElement(int16_t field, int32_t index, const ValueCell& cell, bool unicode) override;
  int32_t GetTextLength(int16_t field, int32_t* length, bool unicode) override;
  int32_t GetBlobSize(int16_t field, int64_t* size) override;
  int32_t SetBlobSize(int16_t field, int64_t size, bool fill, uint8_t fillByte) override;
  int32_t SetBlobData(int16_t field, const void* data, int64_t length) override;
  bool CanStoreNewRecord() override;
  dbmg::CDBZkRecord* GetEngineRecord() const override { return fRecord; }

 private:
  // The engine's value of the field (owned by the engine record): 0, -1 or -4.
  int32_t FieldValue(int16_t field, bool forUpdate, mosa::VValueSingle** out);
  void MarkWritten(int16_t field);
  dbmg::CDBZkRecord* fRecord;  // retained
  bool fNewMark;
  std::set<int16_t> fTouched;
};

// The record of a context without current record: every field holds its empty value.
class VDBRecord_null : public VDBRecord {
 public:
  using VDBRecord::VDBRecord;
  VDBRecord* Clone() override;
  int32_t GetRecordNumber() const override { return -1; }
  bool IsFieldModified(int16_t) const override { return false; }
  void TouchField(int16_t) override {}
  bool IsModified() const override { return false; }
  bool IsFieldTouched(int16_t) const override { return false; }
  void SetFieldTouched(int16_t, bool) override {}
  void ClearTouchedFields() override {}
  bool IsNew() const override { return false; }
  bool IsMarkedNew() const override { return false; }
  void ClearNewMark() override {}
  void SetNewMark() override {}
  bool IsFieldEmpty(int16_t) override { return false; }
  int16_t GetFieldStamp(int16_t) const override { return 0; }
  int32_t GetFieldValue(int16_t field, bool forUpdate, ValueCell& cell) override;
  int32_t SetFieldValue(int16_t field, ValueCell& cell, int32_t flags) override;
  int32_t SetFieldVValue(int16_t field, mosa::VValueSingle* value, int32_t flags) override;
  int32_t GetFieldVValue(int16_t field, bool forUpdate, mosa::VValueSingle** value, bool* owned) override;
  int32_t GetFieldElement(int16_t field, int32_t index, ValueCell& cell, bool unicode) override;
  int32_t SetFieldElement(int16_t, int32_t, const ValueCell&, bool) override { return kRecordNullRecord; }
  int32_t GetTextLength(int16_t field, int32_t* length, bool unicode) override;
  int32_t GetBlobSize(int16_t field, int64_t* size) override;
  int32_t SetBlobSize(int16_t, int64_t, bool, uint8_t) override { return kRecordNullRecord; }
  int32_t SetBlobData(int16_t, const void*, int64_t) override { return kRecordNullRecord; }
  bool CanStoreNewRecord() override { return false; }
  dbmg::CDBZkRecord* GetEngineRecord() const override { return nullptr; }
};

// Record loading flags.
constexpr int32_t kLoadRelatedMany = 1;
constexpr int32_t kLoadRelatedOne = 2;
constexpr int32_t kLoadReadOnly = 4;
constexpr int32_t kLoadSpareRecord = 8;
constexpr int32_t kLoadPositionOnly = 16;
constexpr int32_t kLoadSilent = 32;
constexpr int32_t kLoadNotFoundError = 64;

// GetLockInfo's answer without current record.
constexpr int32_t kLockInfoNoRecord = 6;

// One array of an array transfer: the array, and the table and field whose values it receives or gives.
struct VArrayBinding {
  VDataSource_array* array = nullptr;
  oldmosa::VDBZkTableProxy* proxy = nullptr;
  int32_t field = 0;
};
using VArrayBindingList = std::vector<VArrayBinding>;

// The access groups of a table that the record operations check.
enum class TableAccess : int32_t { kRead = 0, kModify = 1, kAdd = 2, kDelete = 3 };
// Answers the table's access group of that kind (0: everyone). Installed by the layer that keeps the
// structure's per-table groups; none installed: every group is 0.
using TableAccessGroupProvider = int16_t (*)(int16_t table, TableAccess access);
void SetTableAccessGroupProvider(TableAccessGroupProvider provider);
// Whether the current user belongs to the table's access group of that kind.
bool MayAccessTable(int16_t table, TableAccess access);

// One table of one process. The base class answers neutrally; the engine classes override.
class VDBTableContext : public mosa::VObject, public mosa::IRefCountable, public IFieldSourceRecord {
 public:
  VDBTableContext(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy);
  ~VDBTableContext() override;
  VDBTableContext(const VDBTableContext&) = delete;
  VDBTableContext& operator=(const VDBTableContext&) = delete;

  oldmosa::VDBZkTableProxy* GetTableProxy() const { return fProxy; }
  // The proxy's table number (the root table's for a subtable context).
  int16_t GetTableNumber() override { return fTableNumber; }
  int16_t GetTableNumber() const { return fTableNumber; }
  virtual bool IsSubtableContext() const { return false; }
  virtual bool IsNullContext() const { return false; }

  // ---- The interface
  virtual VDBBaseContext* GetBaseContext() const { return fBase; }
  // A context for the subtable proxy held by field of this table; null when it cannot be made.
  virtual VDBTableContext* NewSubTableContext(oldmosa::VDBZkTableProxy* proxy, int16_t field);
  virtual int32_t CountRecordsInTable() { return 0; }
  virtual int32_t CountRecordsInSelection() { return 0; }
  virtual int32_t GetSelectionStamp() { return 0; }
  virtual void SelectAllRecords(int32_t flags) {}
  virtual void ReduceSelection(int32_t count) {}
  virtual int32_t GetSequenceNumber() { return 0; }
  // 0-based; -1 none; the count after the last record.
  virtual int32_t GetSelectedRecordIndex() { return 0; }
  int32_t GetCurrentRecordNumber() const { return fCurrent != nullptr ? fCurrent->GetRecordNumber() : -1; }
  virtual uint16_t GetRecordStamp() const { return 0; }
  int32_t GetFieldStamp(int16_t field) override { return 0; }
  virtual bool IsRecordModified(bool includeRelated) { return false; }
  virtual void WillModifyField(bool) {}
  virtual bool IsRecordLocked() { return false; }
  virtual bool GotoSelectedRecord(int32_t index, int32_t flags) { return false; }
  virtual bool GotoRecord(int32_t record, int32_t flags) { return false; }
  virtual bool SaveRecord(int32_t flags) { return false; }
  virtual bool CreateRecord(int32_t flags) { return false; }
  virtual bool IsAfterLastRecord();
  virtual bool GotoAfterLastRecord() { return false; }
  virtual bool UnloadRecord(bool keepPosition) { return false; }
  virtual bool DeleteRecordAtIndex(int32_t index, int32_t mode) { return false; }
  virtual bool DeleteCurrentRecord(int32_t mode);
  virtual bool DeleteSelection(VDBLanguageContext* language) { return false; }
  virtual bool TruncateTable() { return false; }
  virtual bool DeleteRecordByNumber(int32_t record) { return false; }
  virtual bool DeleteRecordsOfSet(VDBLanguageContext* language, const mosa::VString& set, int32_t* count);
  virtual bool CreateLinkedRecord() { return false; }
  virtual bool AddRecordToSelection(int32_t record) { return false; }
  virtual bool OneRecordSelect() { return false; }
  virtual bool IsSubTable() { return false; }
  // The read-only flag of the table, or the process-wide one.
  virtual bool IsReadOnly() const;
  // Tells the base context when the state changes.
  virtual void SetReadOnly(bool readOnly);
  virtual int32_t FindRecordIndex(int32_t record) { return 0; }
  virtual int32_t GetRecordNumberAt(int32_t index) { return 0; }
  bool CanStoreNewRecord() { return fCurrent != nullptr && fCurrent->CanStoreNewRecord(); }
  virtual bool RecordExists(int32_t record) { return false; }
  virtual void ClearRecordCopies() {}
  virtual bool PushRecordCopy() { return false; }
  virtual bool PopRecordCopy() { return false; }
  virtual bool PushCurrentRecord() { return false; }
  virtual bool PopCurrentRecord() { return false; }
  virtual bool SwapPushedRecord() { return false; }
  virtual bool DropPushedRecord() { return false; }
  virtual bool ApplyRecordAction() { return false; }
  virtual dbmg::CDBZkTable* GetEngineTable() const { return nullptr; }
  virtual dbmg::CDBZkBaseContext* GetEngineContext() const { return nullptr; }
  virtual dbmg::CDBZkSelection* GetSelection() const { return nullptr; }
  virtual void SetSelection(dbmg::CDBZkSelection* selection) {}
  // The table's state sent by a server; the framework's error 'mosa' 2 outside the remote kind.
  virtual mosa::VError ReadFromStream(mosa::VStream* stream, bool load, int32_t index);
  // The record of a loader at the 0-based index; 'mosa' 2 where not supported.
  virtual mosa::VError LoadFromRecordLoader(dbmg::CDBZkRecordLoader* loader, int32_t index);
  // ---- Automatic relations (the base class: no relations). States are the language's: 1 structure
  // default, 2 manual, 3 automatic; a state 0 leaves that side unchanged.
  virtual bool IsAutoOneRelation(int16_t field) { return false; }
  virtual bool IsAutoManyRelation(int16_t field) { return false; }
  virtual int32_t GetOneRelationState(int16_t field) { return 0; }
  virtual int32_t GetManyRelationState(int16_t field) { return 0; }
  virtual bool SetRelationStates(int16_t field, int32_t one, int32_t many) { return false; }
  virtual void SetAllRelationStates(int32_t one, int32_t many) {}
  // The field is the destination of a relation whose many side loads automatically.
  virtual bool HasAutoManyRelation(int16_t field) { return false; }
  // Loads the related records of the current record.
  virtual bool RelateRecords(bool one, bool many, bool flag) { return false; }
  virtual void RelateAllMany() {}
  virtual void RelateManyOfField(int16_t field, int32_t flag) {}
  virtual void RelateOneOfField(int16_t field, const mosa::VValue* value) {}
  // The context of the one side of the relation starting at field, and the one field's number.
  virtual VDBTableContext* GetRelatedOneContext(int16_t field, int16_t* oneField);
  // Record entry: finds and loads the one record of the value typed in field.
  virtual bool RelateOneByValue(bool relateMany, int16_t field, int32_t engineFlag, int16_t chooserField,
                                bool recurse, VFormContext* form) {
    return true;
  }
  virtual void BeginRelationGuard() {}
  virtual void EndRelationGuard() {}
  // Guarded contexts are left alone by the relation walks; the base class answers true.
  virtual bool IsRelationGuarded() const { return true; }
  // Table contexts reachable through many-to-one (one tables) or one-to-many relations.
  virtual void CollectOneTables(std::vector<VDBTableContext*>& out) { out.clear(); }
  virtual void CollectManyTables(std::vector<VDBTableContext*>& out) { out.clear(); }
  virtual bool QueryByFormula(VDBLanguageContext* language, const void* code, int32_t count, void* parameters,
                              void* settings) {
    return false;
  }
  // The first record whose field equals value; record out -1 when none.
  virtual bool FindInField(int16_t field, const ValueCell& value, bool inSelection, ValueCell* valueOut,
                           int32_t* record);
  // Runs the code on every record of the selection.
  virtual bool ApplyToSelection(VDBLanguageContext* language, TokenizedCode code) { return false; }
  virtual bool SortSelection(const VSortLines& lines) { return false; }
  virtual bool ComputeColumn(int16_t field, int32_t kind, dbmg::CDBZkSelection* selection, ValueCell& result);
  // Values of the records first..last (0-based; last -1: to the end) into the arrays.
  virtual bool SelectionToArrays(const VArrayBindingList& arrays, int32_t first, int32_t last);
  // Records created or updated from the arrays (a, b: the engine's two flags).
  virtual void ArraysToSelection(VDBLanguageContext* language, const VArrayBindingList& arrays, int32_t a,
                                 int32_t b) {}
  virtual int32_t GetLockInfo(int32_t* process, int32_t* user, mosa::VString* userName, mosa::VString* hostName,
                              mosa::VString* processName);
  // Drops the records held (the base context releases the context afterwards).
  virtual void ReleaseDependencies();

  // ---- Written on the interface
  bool HasCurrentRecord() const { return GetCurrentRecordNumber() != -1; }
  bool IsCurrentRecordNew() const { return fCurrent != nullptr && fCurrent->IsNew(); }
  bool GotoFirstRecord(int32_t flags);
  bool GotoNextRecord(int32_t flags);
  bool GotoPreviousRecord(int32_t flags);
  bool GotoLastRecord(int32_t flags);
  bool HasNextRecord() { return GetSelectedRecordIndex() + 1 < CountRecordsInSelection(); }
  bool HasPreviousRecord() { return GetSelectedRecordIndex() > 0; }
  bool HasRecords() { return CountRecordsInSelection() > 0; }
  bool IsBeforeFirstRecord() { return CountRecordsInSelection() == 0 || GetSelectedRecordIndex() == -1; }
  bool ComputeColumnOnSelection(int16_t field, int32_t kind, ValueCell& result) {
    return ComputeColumn(field, kind, GetSelection(), result);
  }

  // Current record (not retained for the caller); never null while the context is alive.
  VDBRecord* GetCurrentRecord() const { return fCurrent; }
  // The records the user highlighted in lists (not retained); made on request when asked to
  // create, never for a subtable.
  VUserSet* GetUserSet(bool create);
  // The user set's records become the current selection (no record loaded); false without
  // user set or when the engine could not make the selection.
  bool UseUserSet();
  // Where queries by formula run: 0 as the database preference says, 1 here, 2 on the server.
  uint8_t GetQueryPlacement() const { return fQueryPlacement; }
  // Values above 2 are refused.
  bool SetQueryPlacement(uint8_t placement);
  bool ShouldQueryByFormulaOnServer() const;
  bool IsRemoteDatabase() const;
  // The table's current input and output forms, the defaults of its form list at first.
  VCurrentForm& GetInputForm() { return fInputForm; }
  VCurrentForm& GetOutputForm() { return fOutputForm; }
  VDBRecord* GetNullRecord() const { return fNullRecord; }
  void MakeNullRecordCurrent() { SetCurrentRecordObject(fNullRecord); }
  // Retains the new record, releases the old (no stamp, no notice).
  void SetCurrentRecordObject(VDBRecord* record);
  int32_t CountStackedRecords() const { return int32_t(fStackDepth); }
  // The table's current sort lines.
  VSortLines& GetSortLines() { return fSortLines; }

  // ---- The field source's record
  int32_t ReadField(int16_t field, ValueCell& out) override;
  int32_t WriteField(int16_t field, ValueCell& cell, int32_t mode) override;
  uint8_t GetFieldType(int16_t field, int16_t* alphaLength) override;

 protected:
  VDBBaseContext* fBase;
  oldmosa::VDBZkTableProxy* fProxy;
  int16_t fTableNumber = 0;
  bool fReadOnly = false;
  VDBRecord* fCurrent = nullptr;     // retained
  VDBRecord* fNullRecord = nullptr;  // retained
  size_t fStackDepth = 0;
  VUserSet* fUserSet = nullptr;  // retained
  VCurrentForm fInputForm;
  VCurrentForm fOutputForm;
  uint8_t fQueryPlacement = 0;
  VSortLines fSortLines;
};

// The context of a table whose engine table is missing: every record operation finds nothing.
class VDBTableContext_void : public VDBTableContext {
 public:
  using VDBTableContext::VDBTableContext;
  bool IsNullContext() const override { return true; }
  VDBTableContext* NewSubTableContext(oldmosa::VDBZkTableProxy*, int16_t) override { return nullptr; }
  int32_t GetSequenceNumber() override { return -1; }
  int32_t GetSelectedRecordIndex() override { return -1; }
  bool GotoSelectedRecord(int32_t index, int32_t) override { return index == -1; }
  bool GotoRecord(int32_t record, int32_t) override { return record == -1; }
  bool SaveRecord(int32_t) override { return true; }
  bool CreateRecord(int32_t) override { return true; }
  bool UnloadRecord(bool) override { return true; }
  bool DeleteRecordAtIndex(int32_t, int32_t) override { return true; }
  bool DeleteSelection(VDBLanguageContext*) override { return true; }
  bool OneRecordSelect() override { return true; }
  bool IsSubTable() override;
  bool IsReadOnly() const override { return false; }
  void SetReadOnly(bool) override {}
  int32_t FindRecordIndex(int32_t) override { return -1; }
  int32_t GetRecordNumberAt(int32_t) override { return -1; }
  bool PushCurrentRecord() override { return true; }
  bool PopCurrentRecord() override { return true; }
  bool SwapPushedRecord() override { return true; }
  bool DropPushedRecord() override { return true; }
  bool ApplyRecordAction() override { return true; }
  bool SetRelationStates(int16_t, int32_t, int32_t) override { return true; }
  bool IsRelationGuarded() const override { return false; }
  bool QueryByFormula(VDBLanguageContext*, const void*, int32_t, void*, void*) override { return true; }
  bool ApplyToSelection(VDBLanguageContext*, TokenizedCode) override { return true; }
  bool SelectionToArrays(const VArrayBindingList&, int32_t, int32_t) override { return true; }
  bool FindInField(int16_t, const ValueCell&, bool, ValueCell* valueOut, int32_t* record) override;
  bool SortSelection(const VSortLines&) override { return true; }
  bool ComputeColumn(int16_t, int32_t, dbmg::CDBZkSelection*, ValueCell& result) override;
  int32_t GetLockInfo(int32_t* process, int32_t*, mosa::VString*, mosa::VString*, mosa::VString*) override {
    if (process != nullptr) *process = 0;
    return 0;
  }
};

// The engine contexts: the current record over the engine, its position and the record stacks.
class VDBTableContext_dbzk : public VDBTableContext {
 public:
  VDBTableContext_dbzk(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy);
  ~VDBTableContext_dbzk() override;

  dbmg::CDBZkTable* GetEngineTable() const override { return fTable; }
  dbmg::CDBZkBaseContext* GetEngineContext() const override;
  int32_t GetSelectedRecordIndex() override { return fPosition != 0 ? int32_t(fPosition - 1) : -1; }
  uint16_t GetRecordStamp() const override { return fRecordStamp; }
  int32_t GetFieldStamp(int16_t field) override;
  bool IsRecordModified(bool includeRelated) override;
  bool IsRecordLocked() override;
  bool UnloadRecord(bool keepPosition) override;
  void ClearRecordCopies() override;
  bool PushRecordCopy() override;
  bool PopRecordCopy() override;
  bool PushCurrentRecord() override;
  bool PopCurrentRecord() override;
  bool SwapPushedRecord() override;
  bool DropPushedRecord() override;
  bool ApplyRecordAction() override { return true; }
  void ReleaseDependencies() override;
  // Places the engine record (null: none) at the position.
  virtual void SetCurrentRecord(int64_t position, dbmg::CDBZkRecord* record);

  // ---- Automatic relations (VDBTableContextRelations.cpp)
  bool IsAutoOneRelation(int16_t field) override;
  bool IsAutoManyRelation(int16_t field) override;
  int32_t GetOneRelationState(int16_t field) override;
  int32_t GetManyRelationState(int16_t field) override;
  bool SetRelationStates(int16_t field, int32_t one, int32_t many) override;
  void SetAllRelationStates(int32_t one, int32_t many) override;
  bool HasAutoManyRelation(int16_t field) override;
  VDBTableContext* GetRelatedOneContext(int16_t field, int16_t* oneField) override;
  bool IsRelationGuarded() const override;
  void CollectOneTables(std::vector<VDBTableContext*>& out) override;
  void CollectManyTables(std::vector<VDBTableContext*>& out) override;
  // The relation's side as the context and the process decide.
  bool IsAutoOneByContext(dbmg::CDBZkRelation* relation) const;
  bool IsAutoManyByContext(dbmg::CDBZkRelation* relation) const;
  // The context of the relation's destination (else source) table, made when missing; oneField
  // (when given) receives the field's number. Null without relation.
  static VDBTableContext* GetRelatedTableContext(VDBBaseContext* base, dbmg::CDBZkRelation* relation,
                                                 bool destination, int16_t* field);
  virtual dbmg::CDBZkSelection* DetachSelection() { return nullptr; }
  int64_t GetPosition() const { return fPosition; }

 protected:
  struct SavedRecord {
    VDBRecord* record;  // retained
    int64_t position;
    uint16_t stamp;
  };
  dbmg::CDBZkTable* fTable = nullptr;  // retained
  uint16_t fRecordStamp = 0;
  int64_t fPosition = 0;
  std::vector<dbmg::CDBZkRecord*> fCopies;  // retained
  std::vector<SavedRecord> fSaved;
};

// A top-level table over the engine: its selection.
class VDBTableContext_dbzk_Table : public VDBTableContext_dbzk {
 public:
  VDBTableContext_dbzk_Table(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy);
  ~VDBTableContext_dbzk_Table() override;

  VDBTableContext* NewSubTableContext(oldmosa::VDBZkTableProxy* proxy, int16_t field) override;
  int32_t CountRecordsInTable() override;
  int32_t CountRecordsInSelection() override;
  int32_t GetSelectionStamp() override;
  void SelectAllRecords(int32_t flags) override;
  void ReduceSelection(int32_t count) override;
  int32_t GetSequenceNumber() override;
  int32_t GetSelectedRecordIndex() override;
  bool GotoSelectedRecord(int32_t index, int32_t flags) override;
  bool GotoRecord(int32_t record, int32_t flags) override;
  bool SaveRecord(int32_t flags) override;
  bool CreateRecord(int32_t flags) override;
  bool GotoAfterLastRecord() override;
  bool DeleteRecordAtIndex(int32_t index, int32_t mode) override;
  bool DeleteSelection(VDBLanguageContext* language) override;
  bool TruncateTable() override;
  bool DeleteRecordByNumber(int32_t record) override;
  bool DeleteRecordsOfSet(VDBLanguageContext* language, const mosa::VString& set, int32_t* count) override;
  bool CreateLinkedRecord() override;
  bool AddRecordToSelection(int32_t record) override;
  bool OneRecordSelect() override;
  int32_t FindRecordIndex(int32_t record) override;
  int32_t GetRecordNumberAt(int32_t index) override;
  bool RecordExists(int32_t record) override;
  dbmg::CDBZkSelection* GetSelection() const override { return fSelection; }
  void SetSelection(dbmg::CDBZkSelection* selection) override;
  dbmg::CDBZkSelection* DetachSelection() override;
  bool RelateRecords(bool one, bool many, bool flag) override;
  void RelateAllMany() override;
  void RelateManyOfField(int16_t field, int32_t flag) override;
  void RelateOneOfField(int16_t field, const mosa::VValue* value) override;
  bool RelateOneByValue(bool relateMany, int16_t field, int32_t engineFlag, int16_t chooserField, bool recurse,
                        VFormContext* form) override;
  void BeginRelationGuard() override;
  void EndRelationGuard() override;
  // Saves the current records of the one tables reached through many-to-one relations, each
  // table once; false at the first failed save.
  bool SaveRelatedOneRecords();
  int32_t GetLockInfo(int32_t* process, int32_t* user, mosa::VString* userName, mosa::VString* hostName,
                      mosa::VString* processName) override;
  void ReleaseDependencies() override;
  mosa::VError LoadFromRecordLoader(dbmg::CDBZkRecordLoader* loader, int32_t index) override;
  bool ApplyToSelection(VDBLanguageContext* language, TokenizedCode code) override;

  // Hands each entry's selection and record to the table context of its table (made when missing);
  // contexts under a relation guard are left alone. The list keeps its references.
  static void ApplyRelatedRecordList(VDBBaseContext* base, const std::vector<dbmg::DBZkRelatedRecord>& list);
  // What the process tells other processes that meet its locks: writes the information bag of the
  // engine context (with onlyIfMissing, only when it has none). Nothing without the three.
  struct ProcessInformation {
    int32_t processNumber = 0;
    mosa::VString* processName = nullptr;
    int32_t userId = 0;          // the program's current user
    int32_t versionNumber = 0;   // the program's version
  };
  static void StampContextInformation(dbmg::CDBZkBaseContext* context, oldmosa::VZkDatabase* database,
                                      const ProcessInformation* process, bool onlyIfMissing);
  // The language error of an engine save error: -9998, -9987, -9999, or 0.
  static int16_t LanguageCodeOfSaveError(mosa::VError err);

  // The loader behind every move: the given engine record or the one of the record number (-1:
  // none) placed at the position.
  bool LoadRecordAt(dbmg::CDBZkRecord* record, int64_t number, int64_t position, int32_t flags);
  void SetCurrentRecord(int64_t position, dbmg::CDBZkRecord* record) override;
  // Writes the engine record; the engine's save errors become the language's.
  bool SaveEngineRecord(dbmg::CDBZkRecord* record);
  // Stores the set (null: an empty one) as the set "LockedSet" of the process (the language
  // context given, else the one of the table's engine context).
  void MakeLockedSet(VDBLanguageContext* language, dbmg::CDBZkSet* set);

 protected:
  dbmg::CDBZkRecord* TakeSpareRecord();
  bool MakeSingleRecordSelection(int32_t record);
  void EmptySelection();
  dbmg::CDBZkSelection* fSelection = nullptr;  // retained
  dbmg::CDBZkRecord* fSpare = nullptr;         // retained
  std::vector<VDBTableContext_dbzk_SubTable*> fSubTables;  // retained
  uint32_t fEngineSelectionStamp = 0;
  int32_t fSelectionStamp = 0;

 public:
  // ---- Queries, sorts and computations over the engine (queries/VDBTableContextQueries.cpp)
  // code: the formula's tokenised code; parameters: count + 1 value cells; settings: a
  // VQuerySettings (null: into the current selection, no limit).
  bool QueryByFormula(VDBLanguageContext* language, const void* code, int32_t count, void* parameters,
                      void* settings) override;
  bool FindInField(int16_t field, const ValueCell& value, bool inSelection, ValueCell* valueOut,
                   int32_t* record) override;
  bool SortSelection(const VSortLines& lines) override;
  bool ComputeColumn(int16_t field, int32_t kind, dbmg::CDBZkSelection* selection, ValueCell& result) override;
  // first..last 0-based (last -1: to the end).
  bool SelectionToArrays(const VArrayBindingList& arrays, int32_t first, int32_t last) override;
  void ArraysToSelection(VDBLanguageContext* language, const VArrayBindingList& arrays, int32_t a,
                         int32_t b) override;
};

// A table of a local engine base.
class VDBTableContext_dbzk_Table_local : public VDBTableContext_dbzk_Table {
 public:
  using VDBTableContext_dbzk_Table::VDBTableContext_dbzk_Table;
};

// A table of a client's base: the server sends its state as a stream.
class VDBTableContext_dbzk_Table_remote : public VDBTableContext_dbzk_Table {
 public:
  using VDBTableContext_dbzk_Table::VDBTableContext_dbzk_Table;
  // 's' and the selection, then 'r' and the record; any other tag ends the state. With load, the
  // record read is loaded at index (0-based; -1: no position) or, without one, the record unloaded.
  mosa::VError ReadFromStream(mosa::VStream* stream, bool load, int32_t index) override;
};

// The sub-records of the parent's current record, held by a subtable field.
class VDBTableContext_dbzk_SubTable : public VDBTableContext_dbzk {
 public:
  VDBTableContext_dbzk_SubTable(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy,
                                VDBTableContext_dbzk_Table* parent, int16_t field);
  bool IsSubtableContext() const override { return true; }
  bool IsSubTable() override { return true; }
  VDBTableContext_dbzk_Table* GetParentContext() const { return fParent; }
  int16_t GetSubtableField() const { return fField; }

  int32_t CountRecordsInTable() override;
  int32_t CountRecordsInSelection() override;
  int32_t GetSelectionStamp() override;
  void SelectAllRecords(int32_t flags) override;
  // index: a 0-based sub-record index (not a record number).
  bool GotoRecord(int32_t index, int32_t flags) override;
  bool GotoSelectedRecord(int32_t index, int32_t flags) override;
  bool IsAfterLastRecord() override;
  bool GotoAfterLastRecord() override { return UnloadRecord(false); }
  bool DeleteRecordAtIndex(int32_t index, int32_t mode) override;
  bool DeleteCurrentRecord(int32_t mode) override;
  bool CreateLinkedRecord() override;
  bool IsRelationGuarded() const override { return false; }
  // Only plain queries are run; a named set as destination, a limit or a query within the
  // selection (settings given) answer false.
  bool QueryByFormula(VDBLanguageContext* language, const void* code, int32_t count, void* parameters,
                      void* settings) override;
  // Runs the code on each sub-record of the sub-selection; nothing is saved (the sub-records go
  // with the parent record) and no locked set is made.
  bool ApplyToSelection(VDBLanguageContext* language, TokenizedCode code) override;
  // Field lines only: a formula line answers false.
  bool SortSelection(const VSortLines& lines) override;
  bool ComputeColumn(int16_t field, int32_t kind, dbmg::CDBZkSelection* selection, ValueCell& result) override;
  // Every binding must name this subtable; the arrays are emptied. Filling them needs the arrays'
  // append operation, which does not exist yet: a range holding sub-records answers false.
  bool SelectionToArrays(const VArrayBindingList& arrays, int32_t first, int32_t last) override;
  // After a change of the parent's current record: position 1 when there are sub-records, nothing loaded.
  void Refresh();
  // The parent's current record is gone.
  void DetachParent() {
    fParent = nullptr;
    DropSubTableValue();
  }
  ~VDBTableContext_dbzk_SubTable() override { DropSubTableValue(); }
  void ReleaseDependencies() override;

 private:
  // The subtable value of the parent's current record (retained), or null. The value (and with it
  // the sub-selection) is kept while the parent holds the same record.
  dbmg::CDBZkSubtableValue* RetainSubTableValue() const;
  void DropSubTableValue() const;
  VDBTableContext_dbzk_Table* fParent;  // owns this context
  int16_t fField;
  uint16_t fSelectionStamp = 0;
  mutable dbmg::CDBZkSubtableValue* fValue = nullptr;  // retained
  mutable dbmg::CDBZkRecord* fValueParent = nullptr;   // retained: the parent record of fValue
};
