// The engine's objects: manager, bases, contexts, catalogue, records, selections and sets.
//
// Every object is reference counted; New/Load/Select/Retain results belong to the caller, getters
// answer objects they do not retain. Failures are 'dbmg' errors, in an out-argument or returned, and
// operations answering null or false also leave the error in GetLastDBZkError().
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkCatalogue.h"
#include "platform/dbmg/core/DBZkIntlManager.h"
#include "platform/dbmg/core/DBZkRowStore.h"
#include "platform/dbmg/core/DBZkTypes.h"
#include "platform/mosa/core/VValueBag.h"

namespace mosa { class VStream; class VBagLoader; }

namespace dbmg {

class CDBZkBase;
class CDBZkBaseContext;
class CDBZkField;
class CDBZkIndex;
class CDBZkRecord;
class CDBZkRelation;
class CDBZkSelection;
class CDBZkSequence;
class CDBZkSet;
class CDBZkTable;
class CDBZkUser;
class CDBZkQuery;
class CDBZkQueryOptions;
class CDBZkQueryResult;
class CDBZkSortCriteria;
class DBZkTriggerManager;
class DBZkCollectionManager;
class DBZkLanguageExpression;
class DBZkArrayOfValues;
class CDBZkJournalReader;
struct DBZkRelatedRecord;
struct DBZkRowShape;

// The component's type and group under the component manager; CDBZkManager::New makes it.
constexpr mosa::OsType kDBZkComponentType = mosa::FourCC("dbmg");
constexpr mosa::OsType kDBZkComponentGroup = mosa::FourCC("BBBB");

// Version of the engine and of its files; callers compare the high 32 bits.
constexpr uint64_t kDBZkEngineVersion = (uint64_t(1) << 32) | 1;

// OpenBase options.
constexpr int32_t kOpenComponent = 98;
constexpr int32_t kOpenReadOnly = 96;

// Progress indicator of the program; answers false to cancel.
class DBZkProgress {
public:
  virtual ~DBZkProgress() = default;
  virtual bool Progress(int64_t done, int64_t total) = 0;
};

// How a writer waits while its base is held for a backup. Without a hook (null) a fiber, or the
// main task, yields to the fiber scheduler and a thread sleeps. Also called between the chunks of
// a journal integration.
using DBZkWaitHook = void (*)();
void SetDBZkWaitHook(DBZkWaitHook hook);

class CDBZkUser : public mosa::IRefCountable {
public:
  explicit CDBZkUser(const DBZkUUID& id, bool local) : fID(id), fLocal(local) {}
  const DBZkUUID& GetID() const { return fID; }
  bool IsLocal() const { return fLocal; }
private:
  DBZkUUID fID;
  bool fLocal;
};

// What a context carries for others: the program's language context and the information bag shown to
// a context that meets one of its locks.
class CDBZkContextExtraData {
public:
  ~CDBZkContextExtraData();
  void* GetLanguageContext() const { return fLanguageContext; }
  void SetLanguageContext(void* lc) { fLanguageContext = lc; }
  // The current information bag, retained for the caller, or null.
  mosa::VValueBag* RetainInfoBag() const;
  // Keeps the bag (retained); null clears it.
  void SetInfoBag(mosa::VValueBag* bag);

private:
  void* fLanguageContext = nullptr;
  mutable std::mutex fMutex;
  mosa::VValueBag* fInfoBag = nullptr;
};

class CDBZkManager : public mosa::IRefCountable {
public:
  static CDBZkManager* New();

  VError InitEngine(int32_t flags);
  uint64_t GetEngineVersion() const { return kDBZkEngineVersion; }

  // Opens a structure file. options kOpenReadOnly, or writable false, opens it read-only.
  // Errors: 1024 missing or not a structure file, 1011 in use, 1014 not writable.
  CDBZkBase* OpenBase(const std::string& path, int32_t options, VError* err, bool writable);
  // Creates a structure file (refused when the file exists) holding the "Resources" table.
  CDBZkBase* CreateBase(const std::string& path, int32_t flags, CDBZkIntlManager* intl, VError* err,
                        const DBZkUUID* uuid = nullptr);
  // Reads the file-info bag (retained for the caller, null when none), the file's engine version and identity (UUID) of a
  // structure or data file without opening it for use; 1015 when it is not readable as one.
  VError ReadFileInfo(const std::string& path, mosa::VValueBag** info, uint64_t* version, DBZkUUID* identity);

  CDBZkUser* NewUser(const DBZkUUID* clientUUID);
  CDBZkBaseContext* NewBaseContext(CDBZkBase* base, CDBZkUser* user);

  // Name checks: 0, 1095/1022 invalid, 1227/1053 already used (except by the object being renamed).
  VError CheckTableName(const std::u16string& name, CDBZkBase* base, CDBZkTable* renamed) const;
  VError CheckFieldName(const std::u16string& name, CDBZkTable* table, CDBZkField* renamed) const;

  VError FlushCache(bool wait);

  // Creators of the program's call-back objects read from streams (queries moved between client
  // and server). One registry for the program; a later registration replaces the earlier one.
  using LanguageExpressionCreator = DBZkLanguageExpression* (*)(mosa::VStream* stream);
  using ArrayOfValuesCreator = DBZkArrayOfValues* (*)(mosa::VStream* stream, VError* err);
  void RegisterLanguageExpressionCreator(LanguageExpressionCreator creator);
  void RegisterArrayOfValuesCreator(mosa::OsType kind, ArrayOfValuesCreator creator);
  // The object read by the registered creator (owned by the caller), or null: no creator (1091),
  // or the creator failed.
  DBZkLanguageExpression* ReadLanguageExpression(mosa::VStream* stream, VError* err);
  DBZkArrayOfValues* ReadArrayOfValues(mosa::OsType kind, mosa::VStream* stream, VError* err);

  // The least cache the engine works with, in bytes.
  uint64_t GetMinimumCacheSize() const { return 4ull * 1024 * 1024; }
  // The cache the engine works with now, in bytes: each open store's page cache.
  int64_t GetCurrentCacheSize() const { return kDBZkStoreCacheBytes; }

  // Settings of the program's one cache, shared by every manager object: the least size a
  // flush frees, and two option words the engine keeps for its callers.
  int64_t GetMinimumSizeToFree() const;
  void SetMinimumSizeToFree(int64_t bytes);
  int32_t GetManagerOption() const;
  // `previous` receives the option before the change.
  void SetManagerOption(int32_t value, int32_t* previous);
  int32_t GetManagerOption2() const;
  void SetManagerOption2(int32_t value);
  // The cache log: "<folder>/<name>.txt", begun with the header bag as XML, one line per flush
  // while it runs. A running log is stopped first; 1009 when the file cannot be made.
  VError StartCacheLog(const std::string& folder, const std::string& name, const mosa::VValueBag* header);
  void StopCacheLog();
  bool IsCacheLogRunning() const;
  // The path of the running log (empty when stopped).
  std::string GetCacheLogPath() const;

private:
  CDBZkManager() = default;
};

// Shared by a base and the objects it hands out; lives as long as any of them.
struct DBZkBaseCore;

class CDBZkBase : public mosa::IRefCountable {
public:
  ~CDBZkBase() override;

  bool IsStructureBase() const;
  VError CloseBase(bool wait);
  VError Flush(bool wait);
  bool IsRemote() const { return false; }
  // Rises with every change of the catalogue (tables, fields, relations, names, extra properties).
  uint32_t GetStructureStamp() const;
  // A remote base asks its server whether the structure changed; a local one answers 0.
  int32_t CheckRemoteStructure() { return 0; }
  // The context stopped using the engine for a while. The engine keeps no per-context cache to
  // drop, so it only counts the notices.
  void NotifyContextIdle(CDBZkBaseContext* ctx);
  int64_t CountIdleNotifications() const;

  // The base holding "Resources" in the structure file (retained).
  CDBZkBase* RetainStructureBase();
  const DBZkUUID& GetUUID() const;        // structure UUID
  DBZkUUID GetDataUUID() const;            // null UUID without data

  // Extra properties of the structure and of the data file (kept as the bag's stream form).
  std::vector<uint8_t> GetExtraPropertiesData() const;
  VError SetExtraPropertiesData(const std::vector<uint8_t>& bag);
  mosa::VValueBag* RetainExtraProperties() const { return BagFromBytes(GetExtraPropertiesData()); }
  VError SetExtraProperties(const mosa::VValueBag* bag) { return SetExtraPropertiesData(BagToBytes(bag)); }
  std::vector<uint8_t> GetDataExtraPropertiesData() const;
  VError SetDataExtraPropertiesData(const std::vector<uint8_t>& bag);
  mosa::VValueBag* RetainDataExtraProperties() const { return BagFromBytes(GetDataExtraPropertiesData()); }
  VError SetDataExtraProperties(const mosa::VValueBag* bag) { return SetDataExtraPropertiesData(BagToBytes(bag)); }

  // The data file of this structure. OpenData refuses a data file of another structure (1146).
  VError CreateData(const std::string& path, int32_t mode);
  VError OpenData(const std::string& path, bool writable);
  bool HasData() const;
  bool IsDataWritable() const;

  int32_t CountTables() const;
  CDBZkTable* RetainNthTable(int32_t n, VError* err = nullptr);
  CDBZkTable* RetainTableByName(const std::u16string& name);
  CDBZkTable* CreateTable(const std::u16string& name, VError* err);
  CDBZkRelation* CreateRelation(const std::u16string& name, CDBZkField* source, CDBZkField* dest, VError* err);
  // Adds the tables, fields, indexes and relations of a structure definition bag (root "base", as
  // read from "StructureDefinition.xml") to a structure without data file: all of them, or none
  // when one is refused (1001 unknown type, bad id or reference; 1095/1227, 1022/1053 names; 1091
  // with a data file open). The loader and context are not used.
  VError CreateElementsFromBag(const mosa::VValueBag& definition, mosa::VBagLoader* loader, void* context);
  int32_t CountRelations() const;
  CDBZkRelation* RetainNthRelation(int32_t n);

  CDBZkIntlManager* GetIntlManager() const;
  VError SetIntlManager(CDBZkIntlManager* intl);

  CDBZkBaseContext* NewContext(CDBZkUser* user);

  // The program's trigger manager (not owned); answers the previous one.
  DBZkTriggerManager* SetTriggerManager(DBZkTriggerManager* manager);
  CDBZkQueryOptions* NewQueryOptions();
  // Records of dest related to the selection's records through relations (a path of them);
  // 1091 when the tables are not related.
  CDBZkSelection* RelateSelectionToTable(CDBZkSelection* sel, CDBZkTable* dest, CDBZkBaseContext* ctx, VError* err);
  // Records related through the relation starting or ending at the field of the selection's table.
  CDBZkSelection* RelateSelectionByField(CDBZkSelection* sel, CDBZkField* field, CDBZkBaseContext* ctx, VError* err);
  // The stream forms of a table's state sent to a client. A selection: its count (64-bit) and
  // that many record numbers (32-bit); a record: its record number (32-bit), loaded here.
  // Null with the error set when the stream ends early or holds a number that is not a record.
  CDBZkSelection* ReadSelectionFromStream(mosa::VStream* stream, CDBZkBaseContext* ctx, CDBZkTable* table,
                                          VError* err);
  CDBZkRecord* ReadRecordFromStream(mosa::VStream* stream, CDBZkBaseContext* ctx, CDBZkTable* table, VError* err);

  // Backup. A held base keeps still: writers wait (through the wait hook) until it is released,
  // readers go on; the write-ahead log is folded into the data file at the hold. Holds nest.
  VError HoldForBackup();
  VError ReleaseHold();
  bool IsHeld() const;
  // A copy of the data file into a new file (mode 0600), through the base's own connection.
  VError CopyDataTo(const std::string& path, DBZkProgress* progress);
  // The descriptors this process has open on the data file, its side files and the journal.
  std::vector<std::pair<std::string, int>> GetOpenDescriptors() const;
  // The folder of the data's external files ("ExternalData" beside the data file).
  std::string GetExternalDataFolder() const;
  // Operation marks: the data's last journaled operation, and the one of the last backup.
  uint64_t GetLastOperationMark() const;
  uint64_t GetBackupOperationMark() const;
  VError SetBackupOperationMark(uint64_t mark);

  // Journal. The path of the current journal (the one last opened when none is open); its link
  // identifier (the data file's UUID unless another was given at its creation).
  std::string GetJournalPath() const;
  bool IsJournalOpen() const;
  DBZkUUID GetJournalLink() const;
  // Continues the journal at path, or creates it (mode 0600, the next sequence number in the
  // data's "journal_file" element). 1179 another data's journal, 1178 it holds operations the data
  // lacks (integrate first), 1177 unreadable or behind the data.
  VError OpenJournal(const std::string& path, const DBZkUUID* link = nullptr);
  // forget: the data file no longer names a journal.
  VError CloseJournal(bool forget);
  // Empty path: no journal from now on; else the journal at path.
  VError SetJournalFile(const std::string& path, const DBZkUUID* link = nullptr);
  // Replays the committed changes of the reader's journal numbered above the data's last operation,
  // up to upTo (0: all), without triggers nor journaling; 1179 for another data's journal. When
  // upTo stops before the journal's end and cutPath names the journal's file, the file is cut there.
  VError IntegrateJournal(CDBZkJournalReader* reader, uint64_t upTo, DBZkProgress* progress,
                          const std::string& cutPath = std::string());

  DBZkBaseCore* Core() const { return fCore.get(); }
  // Engine internals: a base over a core, and the structure base it hands out.
  static CDBZkBase* MakeBase(std::shared_ptr<DBZkBaseCore> core);
  void SetStructureBase(CDBZkBase* adopted) { fStructureBase = adopted; }
  void AddCatalogueObjects(int32_t table);  // objects for a table's fields and indexes

private:
  friend class CDBZkManager;
  explicit CDBZkBase(std::shared_ptr<DBZkBaseCore> core) : fCore(std::move(core)) {}
  std::shared_ptr<DBZkBaseCore> fCore;
  CDBZkBase* fStructureBase = nullptr;
};

class CDBZkBaseContext : public mosa::IRefCountable {
public:
  ~CDBZkBaseContext() override;  // cancels what is left open and frees its locks

  CDBZkBase* GetOwnerBase() const { return fBase; }
  CDBZkUser* GetUser() const { return fUser; }
  bool IsRemoteContext() const { return false; }
  CDBZkContextExtraData* GetExtraData() { return &fExtra; }
  int64_t GetID() const { return fID; }

  VError StartTransaction();
  VError CancelTransaction();
  VError ValidateTransaction();
  int32_t GetTransactionLevel() const { return fLevel; }
  // Automatic relations of the context: manyToOne 1 for the many-to-one ones, 0 for one-to-many.
  void SetAutomaticRelations(int32_t manyToOne, bool on) { (manyToOne ? fAutoOne : fAutoMany) = on; }
  bool GetAutomaticRelations(int32_t manyToOne) const { return manyToOne ? fAutoOne : fAutoMany; }
  // Per-relation states of the context, one side and many side: kRelationStateAutomatic,
  // kRelationStateManual or kRelationStateDefault (the relation's own setting; the state of a
  // relation never set). Another state is refused (1001).
  uint8_t GetRelationOneState(const CDBZkRelation* relation) const;
  VError SetRelationOneState(const CDBZkRelation* relation, uint8_t state);
  uint8_t GetRelationManyState(const CDBZkRelation* relation) const;
  VError SetRelationManyState(const CDBZkRelation* relation, uint8_t state);

  // Stores the structure file's information bag.
  VError WriteFileInfo(const mosa::VValueBag* info);

private:
  friend class CDBZkBase;
  friend struct DBZkBaseCore;
  CDBZkBaseContext(CDBZkBase* base, CDBZkUser* user);
  VError EndTransaction(bool cancel);
  CDBZkBase* fBase;
  CDBZkUser* fUser;
  int64_t fID;
  int32_t fLevel = 0;
  bool fAutoOne = false;
  bool fAutoMany = false;
  std::map<int32_t, uint8_t> fOneStates, fManyStates;  // by relation number
  CDBZkContextExtraData fExtra;
};

class CDBZkField : public mosa::IRefCountable {
public:
  CDBZkTable* GetOwner() const { return fTable; }
  int32_t GetFieldNumber() const { return fNumber; }
  std::u16string GetName() const;
  DBZkValueKind GetValueKind() const;
  // The kind the field was defined with, before the kind it reports (a BLOB field reports 18).
  DBZkValueKind GetRealKind() const;
  int32_t GetWidth() const;
  bool IsUnique() const;
  bool IsMandatory() const;
  bool IsIndexed() const;
  DBZkUUID GetUUID() const;
  std::vector<uint8_t> GetExtraPropertiesData() const;
  VError SetExtraPropertiesData(const std::vector<uint8_t>& bag);
  mosa::VValueBag* RetainExtraProperties() const { return BagFromBytes(GetExtraPropertiesData()); }
  VError SetExtraProperties(const mosa::VValueBag* bag) { return SetExtraPropertiesData(BagToBytes(bag)); }
  VError SetName(const std::u16string& name);
  // The stamp of the field's last definition change (0: none since the base was opened).
  int32_t GetDefinitionStamp() const;
  // The index on this field alone, when there is one (retained), else null.
  CDBZkIndex* RetainIndex(int32_t kind, CDBZkBaseContext* ctx);
  // Relations at this field, in catalogue order: which 0 those ending at it (the field is their
  // one side), 1 those starting from it. The list is replaced.
  VError GetRelations(std::vector<mosa::VRefPtr<CDBZkRelation>>& list, int32_t which, CDBZkBaseContext* ctx) const;

private:
  friend class CDBZkTable;
  friend class CDBZkBase;
  CDBZkField(CDBZkTable* t, int32_t n) : fTable(t), fNumber(n) {}
  CDBZkTable* fTable;
  int32_t fNumber;
};

class CDBZkIndex : public mosa::IRefCountable {
public:
  int32_t GetIndexNumber() const { return fNumber; }
  CDBZkTable* GetTable() const { return fTable; }
  std::vector<int32_t> GetFields() const;
  bool IsUnique() const;
  bool IsValid() const { return true; }
  // First record number whose key equals the values (text through the collation, '@' wildcard in
  // text keys), optionally only among the selection's records; -1 when none.
  int32_t FindKey(const std::vector<const mosa::VValue*>& key, VError* err, CDBZkBaseContext* ctx,
                  CDBZkSelection* within);
  // Records in the index's order (its fields ascending, stable), the options' source selection and
  // record limit applied.
  CDBZkQueryResult* QueryByKey(CDBZkQueryOptions* options, int32_t, int32_t flag, CDBZkBaseContext* ctx, VError* err);

private:
  friend class CDBZkTable;
  friend class CDBZkBase;
  CDBZkIndex(CDBZkTable* t, int32_t n) : fTable(t), fNumber(n) {}
  CDBZkTable* fTable;
  int32_t fNumber;
};

// States of a relation's side in a context.
constexpr uint8_t kRelationStateAutomatic = 1;
constexpr uint8_t kRelationStateManual = 2;
constexpr uint8_t kRelationStateDefault = 3;

// Flags of a relation's definition: its one side, its many side load automatically
// (the definition's "auto_load_Nto1" and "auto_load_1toN").
constexpr uint32_t kRelationAutoLoadOne = 1;
constexpr uint32_t kRelationAutoLoadMany = 2;

class CDBZkRelation : public mosa::IRefCountable {
public:
  int32_t GetRelationNumber() const { return fNumber; }
  // The relation's own setting (the context is not consulted).
  bool IsAutoLoadOne(CDBZkBaseContext* ctx) const;
  bool IsAutoLoadMany(CDBZkBaseContext* ctx) const;
  VError SetAutoLoad(bool one, bool many);
  // The one records whose destination field equals the many record's source field (value, when
  // given, instead): the options' source selection and record limit applied; the first record is
  // loaded locked when the options are writable. flag is kept for the engine (no use yet).
  VError LoadOneSelection(CDBZkRecord* many, CDBZkQueryOptions* options, CDBZkQueryResult** result,
                          CDBZkBaseContext* ctx, const mosa::VValue* value, int32_t flag);
  // The one records matching the many record's source field value (selection retained for the
  // caller; null with a null value). flag 0: the stored value exactly; 1: as a query compares
  // (text through the collation, '@' wildcards).
  VError FindRelatedOne(CDBZkRecord* many, CDBZkSelection** selection, CDBZkBaseContext* ctx, int32_t flag,
                        int32_t reserved);
  std::u16string GetName() const;
  CDBZkField* RetainSource() const;
  CDBZkField* RetainDestination() const;
  std::vector<uint8_t> GetExtraPropertiesData() const;
  VError SetExtraPropertiesData(const std::vector<uint8_t>& bag);
  mosa::VValueBag* RetainExtraProperties() const { return BagFromBytes(GetExtraPropertiesData()); }
  VError SetExtraProperties(const mosa::VValueBag* bag) { return SetExtraPropertiesData(BagToBytes(bag)); }
  DBZkUUID GetUUID() const;

private:
  friend class CDBZkBase;
  CDBZkRelation(CDBZkBase* b, int32_t n) : fBase(b), fNumber(n) {}
  CDBZkBase* fBase;
  int32_t fNumber;
};

class CDBZkSequence : public mosa::IRefCountable {
public:
  // Answers the next value and advances; kept in the data file.
  int64_t GetNextValue(CDBZkBaseContext* ctx, VError* err);
  VError SetNextValue(CDBZkBaseContext* ctx, int64_t value);

private:
  friend class CDBZkTable;
  explicit CDBZkSequence(CDBZkTable* t);
  ~CDBZkSequence() override;
  CDBZkTable* fTable;
  CDBZkBase* fBase;
};

// Lock states answered by GetLockInfo.
constexpr int32_t kLockNone = 0;
constexpr int32_t kLockByOther = 1;
constexpr int32_t kLockBySelf = 2;

class CDBZkTable : public mosa::IRefCountable {
public:
  CDBZkBase* GetOwner() const { return fBase; }
  int32_t GetTableNumber() const { return fNumber; }
  std::u16string GetName() const;
  VError SetName(const std::u16string& name);
  DBZkUUID GetUUID() const;
  std::vector<uint8_t> GetExtraPropertiesData() const;
  VError SetExtraPropertiesData(const std::vector<uint8_t>& bag);
  mosa::VValueBag* RetainExtraProperties() const { return BagFromBytes(GetExtraPropertiesData()); }
  VError SetExtraProperties(const mosa::VValueBag* bag) { return SetExtraPropertiesData(BagToBytes(bag)); }
  // The stamp of the last change of the table's definition or of one of its fields (0: none since
  // the base was opened).
  int32_t GetDefinitionStamp() const;
  int64_t GetTableOption(int32_t option) const;
  void SetTableOption(int32_t option, int64_t value);

  int32_t CountFields() const;
  CDBZkField* RetainField(int32_t n, VError* err = nullptr);
  CDBZkField* RetainFieldByName(const std::u16string& name);
  CDBZkField* AddField(const std::u16string& name, DBZkValueKind kind, int32_t width, uint32_t flags, VError* err);
  CDBZkIndex* CreateIndexOnOneField(CDBZkField* f, int32_t kind, bool unique, const std::u16string& name, VError* err);
  CDBZkIndex* CreateIndexOnMultipleFields(const std::vector<CDBZkField*>& fields, int32_t kind, bool unique,
                                          const std::u16string& name, VError* err);
  CDBZkSequence* RetainSequence(VError* err);
  // The column standing for the record number (field number 0), owned by the table.
  CDBZkField* GetRecordNumberColumn();
  // Relations starting from a field of this table (to the "one" table), and those ending at one of
  // its fields (from "many" tables), in catalogue order.
  std::vector<mosa::VRefPtr<CDBZkRelation>> GetManyToOneRelations() const;
  std::vector<mosa::VRefPtr<CDBZkRelation>> GetOneToManyRelations() const;
  // The same into list (replaced); withoutSubtables 1 leaves out the links of subtables (source
  // field of kind VK_SUBTABLE_KEY), 0 gives every relation.
  VError GetManyToOneRelations(std::vector<mosa::VRefPtr<CDBZkRelation>>& list, int32_t withoutSubtables,
                               CDBZkBaseContext* ctx) const;
  VError GetOneToManyRelations(std::vector<mosa::VRefPtr<CDBZkRelation>>& list, int32_t withoutSubtables,
                               CDBZkBaseContext* ctx) const;

  int64_t CountRecords(CDBZkBaseContext* ctx, VError* err = nullptr);
  // A record locked by another context loads read-only (lock asked) without error; 1066 when absent.
  CDBZkRecord* LoadRecord(int32_t recno, bool lock, CDBZkBaseContext* ctx, VError* err);
  CDBZkRecord* NewRecord(CDBZkBaseContext* ctx, VError* err);
  // 1121 when another context holds the record, 1066 when it does not exist.
  VError DeleteRecord(int32_t recno, CDBZkBaseContext* ctx);
  CDBZkSelection* SelectAllRecords(CDBZkBaseContext* ctx, VError* err);
  CDBZkSelection* NewSelection(int32_t kind);
  CDBZkSet* NewSet();
  // One past the highest record number given so far (the size of a set of every record).
  int32_t GetRecordNumberLimit() const;
  // state: kLockNone, kLockByOther or kLockBySelf; bag: the holder's information bag (retained) or null.
  VError GetLockInfo(int32_t recno, CDBZkBaseContext* ctx, int32_t* state, mosa::VValueBag** bag);
  // Deletes every record; 1121 when a record is locked by another context (nothing deleted then).
  VError Truncate(CDBZkBaseContext* ctx, DBZkProgress* progress);

  CDBZkQuery* NewQuery();
  CDBZkSortCriteria* NewSortCriteria();
  // Records matching the query (ascending), within filter when given.
  CDBZkSelection* SelectByQuery(CDBZkQuery* query, CDBZkBaseContext* ctx, CDBZkSelection* filter,
                                DBZkProgress* progress, VError* err);
  CDBZkQueryResult* ExecuteQuery(CDBZkQuery* query, CDBZkBaseContext* ctx, CDBZkQueryOptions* options,
                                 DBZkProgress* progress, VError* err);
  // A result made by the caller: the objects given are retained; the count is the selection's
  // (else the set's).
  CDBZkQueryResult* NewQueryResult(CDBZkSelection* selection, CDBZkSet* set, CDBZkSet* locked, CDBZkRecord* first);
  // Related records of a record: flags[t - 1] for table t is 1 load locked, 0 read-only, 255 skip (tables
  // past the end load locked). RelateOne follows many-to-one relations breadth-first; RelateMany gives
  // the selections of the records pointing at it.
  VError RelateOne(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                   std::vector<DBZkRelatedRecord>* out);
  VError RelateMany(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                    std::vector<DBZkRelatedRecord>* out);
  VError RelateOneAndMany(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                          std::vector<DBZkRelatedRecord>* out);
  // RelateMany through the relations ending at field only (null: all of them). fieldFlag,
  // onlyAutomatic and loadSelections are kept for the engine: every relation is followed and
  // every selection given.
  VError RelateMany(CDBZkRecord* record, CDBZkBaseContext* ctx, const std::vector<uint8_t>& flags,
                    std::vector<DBZkRelatedRecord>* out, CDBZkField* field, int32_t fieldFlag, bool onlyAutomatic,
                    bool loadSelections);

private:
  friend class CDBZkBase;
  friend struct DBZkBaseCore;
  friend class CDBZkSelection;
  CDBZkTable(CDBZkBase* b, int32_t n) : fBase(b), fNumber(n) {}
  // LoadRecord with the base's mutex held.
  CDBZkRecord* LoadRecordLocked(int32_t recno, bool lock, CDBZkBaseContext* ctx, VError* err);
  CDBZkBase* fBase;
  int32_t fNumber;
  std::map<int32_t, int64_t> fOptions;
  mosa::VRefPtr<CDBZkField> fRecordNumberColumn;
};

class CDBZkRecord : public mosa::IRefCountable {
public:
  ~CDBZkRecord() override;  // frees its lock when it is the last holder

  int32_t GetRecordNumber() const { return fRecno; }
  int32_t GetTableNumber() const { return fTableNumber; }
  CDBZkTable* GetTable() const { return fTable; }
  bool IsNew() const { return fNew; }
  bool IsReadOnly() const { return fReadOnly; }
  bool IsModified() const;
  bool IsFieldModified(int32_t field) const;
  int16_t GetFieldStamp(int32_t field) const;
  void TouchField(int32_t field);

  // The field's framework value, owned by the record and changed in place; forUpdate marks the field
  // changed (refused on a read-only record). 1091 for a kind the framework has no value class for.
  mosa::VValue* GetFieldValue(int32_t field, bool forUpdate, VError* err = nullptr) {
    size_t i = size_t(field) - 1;  // 0 and negative numbers fall outside
    if (!forUpdate && i < fValues.size() && fValues[i]) {
      if (err) *err = VE_OK;
      return fValues[i];
    }
    return MakeFieldValue(field, forUpdate, err);
  }
  // Writes a new record or the changed fields. 1120 read-only, 1115 duplicate key, 1153 null in a
  // mandatory field or refused write, 1066 the record was deleted meanwhile.
  bool Save(VError* err = nullptr);
  CDBZkRecord* Clone() const;

  // A copy kept on the record stack while another record is current: same values, changed flags,
  // stamps and read-only state. It holds the record's lock too, so the record stays locked meanwhile.
  CDBZkRecord* CopyForStack() const;
  // Gives this record's values, flags, stamps and lock to dest, a record of the same table; this
  // record keeps its values but becomes read-only without a lock. 1001 for another table or self.
  VError HandOverTo(CDBZkRecord* dest);
  // The copy is taken off the stack; it keeps its values and lock.
  void LeaveStack() { fOnStack = false; }
  bool IsOnStack() const { return fOnStack; }

protected:
  // A record of a walk is kept by its base for the next one (not in sanitizer builds).
  void DoOnRefCountZero() const override;

private:
  void Reuse(CDBZkTable* t, CDBZkBaseContext* ctx);
  mosa::VValue* MakeFieldValue(int32_t field, bool forUpdate, VError* err);
  // Gives the cells and values back to the pools (c->mutex held when the record has a row shape).
  void DropValues(DBZkBaseCore* c);
  // Fields of the record: its cells, or, for a row read straight into values, its values.
  size_t FieldCount() const { return fCells.empty() ? fValues.size() : fCells.size(); }
  // Cells for every field of the table (null where no value stands for them yet): a record read as
  // values gets cells, and one loaded before fields were added gets cells for them.
  void EnsureCells(const DBZkTableDef& t);
  VError SyncValues(const DBZkTableDef& t);  // values handed out into the cells
  VError CurrentCells(std::vector<DBZkCell>* out) const;  // the cells with the values written in

private:
  friend class CDBZkTable;
  friend struct DBZkBaseCore;
  CDBZkRecord(CDBZkTable* t, CDBZkBaseContext* ctx);
  CDBZkTable* fTable;
  CDBZkBaseContext* fContext;
  int32_t fTableNumber;
  int32_t fRecno = -3;
  bool fNew = true;
  bool fReadOnly = false;
  bool fHoldsLock = false;
  bool fOnStack = false;
  // Either cells for every field, values made from them on first access and written back at save;
  // or no cells and a value for every field (rows read ahead), cells made when written.
  std::vector<DBZkCell> fCells;
  std::vector<mosa::VValue*> fValues;
  const DBZkRowShape* fShape = nullptr;  // of fValues when read straight into values
  std::vector<uint8_t> fModified;
  std::vector<int16_t> fStamps;
};

class CDBZkSelection : public mosa::IRefCountable {
public:
  ~CDBZkSelection() override;
  CDBZkTable* GetTable() const { return fTable; }
  int64_t Count() const { return int64_t(fRecords.size()); }
  // Positions are 1-based; -1 outside.
  int32_t GetRecordNumberAt(int64_t pos) const;
  int64_t FindRecord(int32_t recno) const;  // position or -1
  uint32_t GetStamp() const { return fStamp; }
  void SetToSingleRecord(int32_t recno);
  VError AddRecord(int32_t recno, bool atEnd, CDBZkBaseContext* ctx);
  VError RemoveAt(int64_t pos);
  void Reduce(int64_t count);
  CDBZkSet* ToSet() const;
  // The records at positions first..last (clamped to the selection) as a set.
  CDBZkSet* RangeToSet(int64_t first, int64_t last) const;
  // A copy with the same records in the same order.
  CDBZkSelection* Clone() const;
  void RemoveRecordsInSet(const CDBZkSet& set);
  VError FromRecordNumbers(const std::vector<int32_t>& recnos);
  const std::vector<int32_t>& RecordNumbers() const { return fRecords; }
  // Stable sort by fields (text by the base's collation, nulls first ascending).
  VError Sort(const std::vector<std::pair<int32_t, bool>>& fieldsAscending, CDBZkBaseContext* ctx,
              DBZkProgress* progress);
  // Deletes the records; those not deleted (locked, gone) go into notDeleted when given.
  VError DeleteRecords(CDBZkBaseContext* ctx, CDBZkSet* notDeleted, DBZkProgress* progress);
  CDBZkRecord* LoadRecordAt(int64_t pos, bool lock, CDBZkBaseContext* ctx, VError* err);
  // Field values (or record numbers, for columns without field) of positions first..last (last < 0:
  // to the end) into the collection's columns, rows from 1.
  VError ToArrays(DBZkCollectionManager* coll, CDBZkBaseContext* ctx, int64_t first, int64_t last,
                  DBZkProgress* progress);
  // Rows of the collection into the records at the same positions, new records past the end (added
  // to the selection). Records another context holds are left and put in locked (when given).
  VError FromArrays(DBZkCollectionManager* coll, CDBZkBaseContext* ctx, int32_t, int32_t, CDBZkSet* locked,
                    DBZkProgress* progress);

private:
  friend class CDBZkTable;
  friend class CDBZkSet;
  explicit CDBZkSelection(CDBZkTable* t);
  void Touch() { ++fStamp; }
  CDBZkTable* fTable;
  CDBZkBase* fBase;
  std::vector<int32_t> fRecords;
  uint32_t fStamp = 1;
  uint64_t fSerial;  // tells the walks of selections apart
};

class CDBZkSet : public mosa::IRefCountable {
public:
  ~CDBZkSet() override;
  CDBZkTable* GetTable() const { return fTable; }
  int64_t Count() const;
  bool Contains(int32_t recno) const;
  VError Add(int32_t recno);
  void Remove(int32_t recno);
  void Clear() { fBits.clear(); }
  void Union(const CDBZkSet& o);
  void Intersect(const CDBZkSet& o);
  void Minus(const CDBZkSet& o);
  // Ascending record numbers.
  CDBZkSelection* ToSelection() const;
  std::vector<int32_t> RecordNumbers() const;
  // A copy with the same bits and size.
  CDBZkSet* Clone() const;
  // The record numbers the set spans: 0..size-1. Without a size given, up to its highest bit.
  int32_t GetSize() const;
  // Bits at size and above are dropped.
  void SetSize(int32_t size);
  // The size of the table's record numbers so far.
  void ResizeToTable();
  // Every bit below the size flipped.
  void Complement();
  // Housekeeping after changes: storage past the last record in the set is given back.
  void Compact();

private:
  friend class CDBZkTable;
  friend class CDBZkSelection;
  explicit CDBZkSet(CDBZkTable* t);
  CDBZkTable* fTable;
  CDBZkBase* fBase;
  std::vector<uint64_t> fBits;
  int32_t fSize = -1;  // -1: none given
};

}  // namespace dbmg
