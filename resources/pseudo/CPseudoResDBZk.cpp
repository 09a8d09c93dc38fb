// The database store of pseudo-resources: opening, bookkeeping, key lookup, the handle cache
// and the answers to the container interface.
#include "resources/pseudo/CPseudoResDBZk.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/Alerts.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkPredicate.h"
#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VValueBag.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/pseudo/LongCollections.h"

using dbmg::CDBZkRecord;
using dbmg::CDBZkSelection;
template <class T>
using Ref = mosa::VRefPtr<T>;

namespace {

enum Field : int32_t { kType = 1, kID = 2, kData = 3, kLittleEndian = 4, kStamp = 5, kName = 7, kTime = 9 };
constexpr uint32_t kPICT = 0x50494354;
constexpr uint32_t kMEPI = 0x4D455049;
constexpr uint32_t kUnknownType = 0x3F3F3F3F;  // '????'
const char* const kStampKey = "resman_stamp";
const char* const kMarkerKey = "resman_marker";
constexpr int32_t kOpenWritable = 0x20;  // engine open flags
constexpr int32_t kOpenFlag = 2;

ResourceChangeNotifier gNotifier = nullptr;
PseudoResSaveErrorHandler gSaveErrorHandler = nullptr;

// Stored order of a type in memory: little-endian but for pictures.
bool LittleEndianType(uint32_t type) { return type != kPICT && type != kMEPI; }

mosa::VValueSingle* Single(CDBZkRecord* r, int32_t field, bool forUpdate) {
  return dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(field, forUpdate));
}
int32_t GetLong(CDBZkRecord* r, int32_t field) {
  mosa::VValueSingle* v = Single(r, field, false);
  return v != nullptr && !v->IsNull() ? v->GetLong() : 0;
}
void SetLong(CDBZkRecord* r, int32_t field, int32_t value) {
  if (mosa::VValueSingle* v = Single(r, field, true)) v->FromLong(value);
}
mosa::VBlob* Blob(CDBZkRecord* r, bool forUpdate) { return dynamic_cast<mosa::VBlob*>(r->GetFieldValue(kData, forUpdate)); }
bool SetBlob(CDBZkRecord* r, const void* data, int32_t length) {
  mosa::VBlob* b = Blob(r, true);
  if (b == nullptr) return false;
  b->SetNull(false);
  if (b->SetSize(0) != mosa::VE_OK) return false;
  return length <= 0 || b->PutData(data, length, 0) == mosa::VE_OK;
}
std::vector<uint8_t> GetBlobBytes(CDBZkRecord* r) {
  std::vector<uint8_t> bytes;
  mosa::VBlob* b = Blob(r, false);
  if (b == nullptr || b->IsNull()) return bytes;
  bytes.resize(size_t(b->GetSize()));
  if (!bytes.empty()) b->GetData(bytes.data(), int64_t(bytes.size()), 0);
  return bytes;
}

}  // namespace

void SetResourceChangeNotifier(ResourceChangeNotifier notifier) { gNotifier = notifier; }

void SetPseudoResSaveErrorHandler(PseudoResSaveErrorHandler handler) { gSaveErrorHandler = handler; }

void SendResourceChangeNotice(uint32_t type, int32_t id, int16_t kind) {
  if (gNotifier != nullptr) gNotifier(type, id, kind);
}

// Holds the store's section for a scope. The outermost holder hands a failed save of cache
// mode to the error handler once the section is released.
class CPseudoResDBZk::Locker {
 public:
  explicit Locker(CPseudoResDBZk& s) : fStore(s) {
    fStore.fLock.Lock();
    ++fStore.fLockDepth;
  }
  ~Locker() {
    const bool handle = --fStore.fLockDepth == 0 && fStore.fSaveFailed;
    if (handle) fStore.fSaveFailed = false;
    fStore.fLock.Unlock();
    if (handle && gSaveErrorHandler != nullptr) gSaveErrorHandler();
  }
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

 private:
  CPseudoResDBZk& fStore;
};

CPseudoResDBZk::CPseudoResDBZk(mosa::VFile* file, bool readOnly, CPseudoResManager* manager,
                               dbmg::CDBZkBase* structure, bool cacheMode)
    : CPseudoResContainer(file, readOnly, manager), fStructure(structure), fCacheMode(cacheMode) {
  if (fStructure != nullptr) fStructure->Retain();
}

CPseudoResDBZk::~CPseudoResDBZk() {
  for (auto& [key, e] : fCache)
    if (e.handle != nullptr) oldmosa::DisposeHandleKeepError(e.handle);
  delete fTypeList;
  delete fIDList;
  if (fContext != nullptr) fContext->Release();
  if (fKeyIndex != nullptr) fKeyIndex->Release();
  if (fTable != nullptr) fTable->Release();
  if (fStructure != nullptr) fStructure->Release();
  if (fOwnBase != nullptr) {
    fOwnBase->CloseBase(true);
    fOwnBase->Release();
  }
}

// ---- Opening, bookkeeping, closing

int16_t CPseudoResDBZk::OpenOwnBase(bool create, bool openFlag) {
  if (fStructure != nullptr) return 0;
  if (fFile == nullptr) return kPseudoResFailed;
  const std::string path = fFile->GetPath().GetPosixPath();
  Ref<dbmg::CDBZkManager> engine(dbmg::CDBZkManager::New());
  if (!engine) return kPseudoResFailed;
  dbmg::VError err = mosa::VE_OK;
  dbmg::CDBZkBase* base = nullptr;
  if (create) {
    base = engine->CreateBase(path, openFlag ? kOpenFlag : 0, nullptr, &err);
  } else {
    if (!fFile->Exists()) return kPseudoResFailed;
    const bool writable = !IsReadOnly();
    base = engine->OpenBase(path, (writable ? kOpenWritable : 0) | (openFlag ? kOpenFlag : 0), &err, writable);
  }
  if (base == nullptr) return kPseudoResFailed;
  fStructure = base->RetainStructureBase();
  if (fStructure == nullptr) {
    base->CloseBase(true);
    base->Release();
    return kPseudoResFailed;
  }
  fOwnBase = base;
  return 0;
}

bool CPseudoResDBZk::AttachTable(bool createIndexes) {
  if (fStructure == nullptr) return false;
  if (fTable == nullptr) fTable = fStructure->RetainTableByName(u"Resources");
  if (fTable == nullptr) return false;
  if (createIndexes && fKeyIndex == nullptr) {
    dbmg::VError err = mosa::VE_OK;
    Ref<dbmg::CDBZkField> type(fTable->RetainField(kType)), id(fTable->RetainField(kID));
    Ref<dbmg::CDBZkField> stamp(fTable->RetainField(kStamp));
    if (type && id && stamp) {
      Ref<dbmg::CDBZkIndex> byType(fTable->CreateIndexOnOneField(type.Get(), 1, false, u"TYPE only", &err));
      Ref<dbmg::CDBZkIndex> byStamp(fTable->CreateIndexOnOneField(stamp.Get(), 1, false, u"stamp", &err));
      fKeyIndex = fTable->CreateIndexOnMultipleFields({type.Get(), id.Get()}, 1, false, u"TYPE and ID", &err);
      if (fKeyIndex != nullptr && !fKeyIndex->IsValid()) {
        fKeyIndex->Release();
        fKeyIndex = nullptr;
      }
    }
  }
  if (fContext == nullptr) fContext = fStructure->NewContext(nullptr);
  return fContext != nullptr;
}

int16_t CPseudoResDBZk::Open(bool push, bool createIndexes, bool openFlag) {
  if (fStructure == nullptr && OpenOwnBase(false, openFlag) != 0) return kPseudoResFailed;
  if (!AttachTable(createIndexes)) return kPseudoResFailed;
  const bool writable = !IsReadOnly();
  // The stamp counter: saved at close, else the largest stamp of the table.
  bool counterFound = false;
  if (mosa::VValueBag* bag = fStructure->RetainExtraProperties()) {
    int32_t saved = 0;
    if (bag->GetLong(kStampKey, saved)) {
      counterFound = true;
      fStampCounter = saved;
      if (writable && !fCacheMode) {
        bag->RemoveAttribute(kStampKey);
        fStructure->SetExtraProperties(bag);
      }
    }
    bag->Release();
  }
  if (!counterFound) {
    fStampCounter = 0;
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkSelection> all(fTable->SelectAllRecords(fContext, &err));
    for (int64_t i = 1; all && i <= all->Count(); ++i) {
      Ref<CDBZkRecord> r(all->LoadRecordAt(i, false, fContext, &err));
      if (r) fStampCounter = std::max(fStampCounter, GetLong(r.Get(), kStamp));
    }
  }
  if (!fCacheMode) {
    if (writable) LoadDeletionLog(counterFound);
    AppendOpenHistory(writable);
  }
  if (push && fManager != nullptr) fManager->PushContainer(this);
  return 0;
}

void CPseudoResDBZk::LoadDeletionLog(bool counterFound) {
  fOldestCovered = fStampCounter;
  fDeletionLog.clear();
  const int32_t recno = FindRecord(0, 0);
  if (recno < 0) return;
  if (counterFound) {
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkRecord> r(fTable->LoadRecord(recno, false, fContext, &err));
    if (r) {
      mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, false);
      const bool native = flag == nullptr || flag->GetBoolean();
      const std::vector<uint8_t> bytes = GetBlobBytes(r.Get());
      if (bytes.size() % 12 == 0) {
        // Native order is the host's (little-endian); the other order reads big-endian.
        zk::BoundedReader in(bytes);
        while (in.Has(12)) {
          int32_t v[3];
          for (int32_t& x : v) x = int32_t(native ? in.LE32() : in.BE32());
          fDeletionLog.push_back({v[0], v[1], v[2]});
        }
        while (fDeletionLog.size() > kLogMax) fDeletionLog.pop_front();
        fOldestCovered = GetLong(r.Get(), kStamp);
      }
    }
  }
  fTable->DeleteRecord(recno, fContext);
}

void CPseudoResDBZk::AppendOpenHistory(bool writable) {
  fOpenHistory.clear();
  const int32_t recno = FindRecord(1, 1);
  dbmg::VError err = mosa::VE_OK;
  Ref<CDBZkRecord> r;
  if (recno >= 0) r = Ref<CDBZkRecord>(fTable->LoadRecord(recno, writable, fContext, &err));
  if (r) {
    mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, false);
    const bool native = flag == nullptr || flag->GetBoolean();
    std::vector<uint8_t> bytes = GetBlobBytes(r.Get());
    if (bytes.size() % 8 != 0) bytes.clear();  // damaged: the history starts afresh
    zk::BoundedReader in(bytes);
    while (in.Has(8)) fOpenHistory.push_back(int64_t(native ? in.LE64() : in.BE64()));
  }
  if (!writable) return;
  if (!r) {
    r = Ref<CDBZkRecord>(fTable->NewRecord(fContext, &err));
    if (!r) return;
    SetLong(r.Get(), kType, 1);
    SetLong(r.Get(), kID, 1);
  }
  while (fOpenHistory.size() >= kHistoryMax) fOpenHistory.erase(fOpenHistory.begin());
  fOpenHistory.push_back(mosa::VTime::Now().GetStamp());
  SetBlob(r.Get(), fOpenHistory.data(), int32_t(fOpenHistory.size() * 8));
  if (mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, true)) flag->FromBoolean(true);
  r->Save(&err);
}

void CPseudoResDBZk::SaveBookkeeping(bool save) {
  if (!IsOpen() || IsReadOnly()) return;
  Locker lock(*this);
  if (save) {
    mosa::VValueBag* bag = fStructure->RetainExtraProperties();
    if (bag == nullptr) bag = new mosa::VValueBag();
    bag->SetLong(kStampKey, fStampCounter);
    fStructure->SetExtraProperties(bag);
    bag->Release();
  }
  if (fCacheMode) return;
  dbmg::VError err = mosa::VE_OK;
  const int32_t recno = FindRecord(0, 0);
  Ref<CDBZkRecord> r;
  if (recno >= 0) r = Ref<CDBZkRecord>(fTable->LoadRecord(recno, true, fContext, &err));
  if (!r) {
    r = Ref<CDBZkRecord>(fTable->NewRecord(fContext, &err));
    if (!r) return;
    SetLong(r.Get(), kType, 0);
    SetLong(r.Get(), kID, 0);
  }
  std::vector<int32_t> flat;
  for (const LogEntry& e : fDeletionLog) flat.insert(flat.end(), {e.type, e.id, e.stamp});
  SetBlob(r.Get(), flat.data(), int32_t(flat.size() * 4));
  SetLong(r.Get(), kStamp, fOldestCovered);
  if (mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, true)) flag->FromBoolean(true);
  if (!r->Save(&err) && !r->IsNew()) fTable->DeleteRecord(r->GetRecordNumber(), fContext);
}

void CPseudoResDBZk::Close(bool save) {
  SaveBookkeeping(save);
  CPseudoResContainer::Close(save);
}

std::vector<int64_t> CPseudoResDBZk::GetOpenHistory() {
  Locker lock(*this);
  return fOpenHistory;
}

std::vector<CPseudoResDBZk::LogEntry> CPseudoResDBZk::GetDeletionLog() {
  Locker lock(*this);
  return std::vector<LogEntry>(fDeletionLog.begin(), fDeletionLog.end());
}

int32_t CPseudoResDBZk::GetOldestCovered() {
  Locker lock(*this);
  return fOldestCovered;
}

void CPseudoResDBZk::LogRemoval(int32_t type, int32_t id, int32_t stamp) {
  if (fCacheMode) return;
  if (fDeletionLog.size() >= kLogMax) {
    fOldestCovered = fDeletionLog.front().stamp;
    fDeletionLog.pop_front();
  }
  fDeletionLog.push_back({type, id, stamp});
}

void CPseudoResDBZk::Notify(uint32_t type, int32_t id, int16_t kind) {
  if (gNotifier != nullptr) gNotifier(type, id, kind);
}

void CPseudoResDBZk::DropLists() {
  delete fTypeList;
  fTypeList = nullptr;
  delete fIDList;
  fIDList = nullptr;
}

int16_t CPseudoResDBZk::ReadStoredRecord(uint32_t type, int32_t id, std::vector<uint8_t>& data, bool& hasData,
                                         bool& littleEndian, uint32_t& stamp, VResourceInfo& info) {
  Locker lock(*this);
  Ref<CDBZkRecord> r(LoadRecord(type, id, false));
  if (!r) return kPseudoResMissing;
  mosa::VBlob* blob = Blob(r.Get(), false);
  hasData = blob != nullptr && !blob->IsNull();
  data = GetBlobBytes(r.Get());
  mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, false);
  littleEndian = flag != nullptr && flag->GetBoolean();
  stamp = uint32_t(GetLong(r.Get(), kStamp));
  info.Name().SetNull(true);
  if (mosa::VValueSingle* name = Single(r.Get(), kName, false); name != nullptr && !name->IsNull()) name->GetString(info.Name());
  info.Time().SetNull(true);
  if (mosa::VValueSingle* time = Single(r.Get(), kTime, false); time != nullptr && !time->IsNull()) info.Time().FromValue(*time);
  return 0;
}

void CPseudoResDBZk::AfterImport(int32_t highestStamp) {
  Locker lock(*this);
  DropLists();
  for (auto& [key, e] : fCache) e.valid = false;
  fStampCounter = std::max(fStampCounter, highestStamp);
  if (fCacheMode) return;
  if (!IsReadOnly() && FindRecord(0, 0) >= 0) LoadDeletionLog(true);
  AppendOpenHistory(false);
}

// ---- Records

CDBZkSelection* CPseudoResDBZk::SelectType(uint32_t type, bool sortById) {
  if (fTable == nullptr || fContext == nullptr) return nullptr;
  Ref<dbmg::CDBZkQuery> q(fTable->NewQuery());
  if (!q) return nullptr;
  mosa::VLong t{int32_t(type)};
  q->AddCriterionByNumber(1, kType, dbmg::kCompEqual, &t, 0);
  dbmg::VError err = mosa::VE_OK;
  CDBZkSelection* sel = fTable->SelectByQuery(q.Get(), fContext, nullptr, nullptr, &err);
  if (sel != nullptr && sortById) sel->Sort({{kID, true}}, fContext, nullptr);
  return sel;
}

int32_t CPseudoResDBZk::FindRecord(uint32_t type, int32_t id) {
  if (fTable == nullptr || fContext == nullptr) return -1;
  if (fKeyIndex != nullptr) {
    mosa::VLong t{int32_t(type)}, i{id};
    dbmg::VError err = mosa::VE_OK;
    return fKeyIndex->FindKey({&t, &i}, &err, fContext, nullptr);
  }
  Ref<dbmg::CDBZkQuery> q(fTable->NewQuery());
  if (!q) return -1;
  mosa::VLong t{int32_t(type)}, i{id};
  q->AddCriterionByNumber(1, kType, dbmg::kCompEqual, &t, 0);
  q->AddConjunction(dbmg::kConjAnd);
  q->AddCriterionByNumber(1, kID, dbmg::kCompEqual, &i, 0);
  dbmg::VError err = mosa::VE_OK;
  Ref<CDBZkSelection> sel(fTable->SelectByQuery(q.Get(), fContext, nullptr, nullptr, &err));
  if (!sel || sel->Count() < 1) return -1;
  return sel->GetRecordNumberAt(1);
}

CDBZkRecord* CPseudoResDBZk::LoadRecord(uint32_t type, int32_t id, bool forWriting) {
  const int32_t recno = FindRecord(type, id);
  if (recno < 0) return nullptr;
  dbmg::VError err = mosa::VE_OK;
  return fTable->LoadRecord(recno, forWriting, fContext, &err);
}

int16_t CPseudoResDBZk::ReadIntoCache(uint32_t type, int32_t id, CDBZkRecord* r) {
  mosa::VBlob* blob = Blob(r, false);
  if (blob == nullptr) return kPseudoResFailed;
  if (blob->IsNull()) return kPseudoResEmpty;
  Handle h = NewHandle(Size(blob->GetSize()));
  if (h == nullptr) return kPseudoResMemory;
  if (blob->GetSize() > 0) blob->GetData(*h, blob->GetSize(), 0);
  mosa::VValueSingle* flag = Single(r, kLittleEndian, false);
  const bool stored = flag != nullptr && flag->GetBoolean();
  if (stored != LittleEndianType(type)) SwapResourceIn(this, true, type, int32_t(GetHandleSize(h)), *h);
  auto it = fCache.find(Key(int32_t(type), id));
  if (it == fCache.end()) {
    fCache[Key(int32_t(type), id)] = CResEntry{h, false, false, true};
    return 0;
  }
  CResEntry& e = it->second;
  const Size size = GetHandleSize(h);
  SetHandleSize(e.handle, size);
  if (MemError() != noErr) {
    DisposeHandle(h);
    return kPseudoResMemory;
  }
  if (size > 0) std::memcpy(*e.handle, *h, size_t(size));
  e.valid = true;
  DisposeHandle(h);
  return 0;
}

bool CPseudoResDBZk::SaveRecord(CDBZkRecord* record) {
  dbmg::VError err = mosa::VE_OK;
  if (record->Save(&err)) return true;
  WriteRefused();
  return false;
}

int16_t CPseudoResDBZk::WriteRefused() {
  if (fCacheMode) fSaveFailed = true;
  return kPseudoResFailed;
}

int16_t CPseudoResDBZk::PutRecordLocked(uint32_t type, int32_t id, int32_t dataMode, const void* data, int32_t length,
                                        const VResourceInfo* info, int32_t stamp) {
  if (type == 0 || fTable == nullptr || fContext == nullptr) return kPseudoResFailed;
  dbmg::VError err = mosa::VE_OK;
  Ref<CDBZkRecord> r(LoadRecord(type, id, true));
  if (!r) {
    r = Ref<CDBZkRecord>(fTable->NewRecord(fContext, &err));
    if (!r) return kPseudoResFailed;
    SetLong(r.Get(), kType, int32_t(type));
    SetLong(r.Get(), kID, id);
  }
  if (dataMode == 0) {
    if (!SetBlob(r.Get(), data, length)) return WriteRefused();
  } else if (dataMode == 1) {
    if (mosa::VBlob* b = Blob(r.Get(), true)) b->SetNull(true);
  }
  SetLong(r.Get(), kStamp, stamp);
  if (mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, true)) flag->FromBoolean(LittleEndianType(type));
  if (mosa::VValueSingle* name = Single(r.Get(), kName, true)) {
    if (info == nullptr || info->GetName().IsNull()) {
      name->SetNull(true);
    } else {
      name->FromString(info->GetName());
    }
  }
  if (mosa::VValueSingle* time = Single(r.Get(), kTime, true)) {
    if (info != nullptr) {
      time->FromValue(info->GetTime());
    } else {
      time->FromValue(mosa::VTime::Now());
    }
  }
  return SaveRecord(r.Get()) ? int16_t(0) : int16_t(kPseudoResFailed);
}

void CPseudoResDBZk::UpdateCachedCopy(uint32_t type, int32_t id, const void* data, int32_t length) {
  auto it = fCache.find(Key(int32_t(type), id));
  if (it == fCache.end()) return;
  CResEntry& e = it->second;
  if (e.released) {
    oldmosa::DisposeHandleKeepError(e.handle);
    fCache.erase(it);
    return;
  }
  SetHandleSize(e.handle, Size(std::max(length, 0)));
  if (MemError() != noErr) {
    e.valid = false;
    return;
  }
  if (length > 0) std::memcpy(*e.handle, data, size_t(length));
  e.valid = true;
}

void CPseudoResDBZk::TakeHandle(uint32_t type, int32_t id, Handle handle) {
  CResEntry& e = fCache[Key(int32_t(type), id)];
  if (e.handle != nullptr && e.handle != handle) oldmosa::DisposeHandleKeepError(e.handle);
  e.handle = handle;
  e.valid = true;
}

int16_t CPseudoResDBZk::WriteResourceRecord(const void* data, int32_t length, Handle handle, uint32_t type,
                                            int32_t id, const VResourceInfo* info, uint32_t* stamp, uint8_t) {
  if (IsReadOnly()) {
    if (stamp != nullptr) *stamp = 0;
    return kPseudoResReadOnly;
  }
  Locker lock(*this);
  if (fIDList != nullptr && fIDListType == type) {
    delete fIDList;
    fIDList = nullptr;
  }
  const int32_t next = ++fStampCounter;
  if (stamp != nullptr) *stamp = uint32_t(next);
  const int16_t err = PutRecordLocked(type, id, 0, data, length, info, next);
  if (err != 0) return err;
  if (handle != nullptr) {
    TakeHandle(type, id, handle);
  } else {
    UpdateCachedCopy(type, id, data, length);
  }
  return 0;
}

// ---- The interface

int16_t CPseudoResDBZk::AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id,
                                        const VResourceInfo* info, uint32_t* stamp, uint8_t flags) {
  VResourceInfo fallback(true);
  const int16_t err = WriteResourceRecord(data, length, nullptr, type, id, info != nullptr ? info : &fallback, stamp,
                                          flags);
  if (err == 0) Notify(type, id, kResourceAddedNotice);
  return err;
}

int16_t CPseudoResDBZk::AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info,
                                    uint8_t flags) {
  if (handle == nullptr) return kPseudoResFailed;
  VResourceInfo fallback(true);
  HLock(handle);
  const int16_t err = WriteResourceRecord(*handle, int32_t(GetHandleSize(handle)), handle, type, id,
                                          info != nullptr ? info : &fallback, nullptr, flags);
  HUnlock(handle);
  if (err == 0) Notify(type, id, kResourceAddedNotice);
  return err;
}

int32_t CPseudoResDBZk::GetNamedResourceID(uint32_t type, const mosa::VString& name) {
  Locker lock(*this);
  Ref<CDBZkSelection> sel(SelectType(type, false));
  int32_t found = 0, matches = 0;
  for (int64_t i = 1; sel && i <= sel->Count(); ++i) {
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkRecord> r(sel->LoadRecordAt(i, false, fContext, &err));
    mosa::VValueSingle* n = r ? Single(r.Get(), kName, false) : nullptr;
    if (n == nullptr || n->IsNull()) continue;
    mosa::VString s;
    n->GetString(s);
    if (s.ToUTF8() == name.ToUTF8()) {
      ++matches;
      found = GetLong(r.Get(), kID);
    }
  }
  return matches == 1 ? found : 0;
}

int16_t CPseudoResDBZk::GetResourceName(uint32_t type, int32_t id, mosa::VString& name) {
  Locker lock(*this);
  Ref<CDBZkRecord> r(LoadRecord(type, id, false));
  name.Clear();
  if (!r) return kPseudoResMissing;
  mosa::VValueSingle* n = Single(r.Get(), kName, false);
  if (n != nullptr && !n->IsNull()) n->GetString(name);
  return 0;
}

int16_t CPseudoResDBZk::SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) {
  if (IsReadOnly()) return kPseudoResReadOnly;
  int16_t result = kPseudoResFailed;
  {
    Locker lock(*this);
    Ref<CDBZkRecord> r(LoadRecord(type, id, true));
    if (!r) return kPseudoResMissing;
    if (mosa::VValueSingle* n = Single(r.Get(), kName, true)) n->FromString(name);
    SetLong(r.Get(), kStamp, ++fStampCounter);
    result = SaveRecord(r.Get()) ? 0 : kPseudoResFailed;
  }
  if (result == 0) Notify(type, id, kResourceRenamedNotice);
  return result;
}

std::vector<int32_t>* CPseudoResDBZk::GetResourceIDs(uint32_t type) {
  Locker lock(*this);
  Ref<CDBZkSelection> sel(SelectType(type, false));
  if (!sel) return nullptr;
  auto* ids = new std::vector<int32_t>();
  for (int64_t i = 1; i <= sel->Count(); ++i) {
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkRecord> r(sel->LoadRecordAt(i, false, fContext, &err));
    if (r) ids->push_back(GetLong(r.Get(), kID));
  }
  return ids;
}

std::vector<uint32_t>* CPseudoResDBZk::GetResourceTypes() {
  Locker lock(*this);
  if (fTable == nullptr || fContext == nullptr) return nullptr;
  dbmg::VError err = mosa::VE_OK;
  Ref<CDBZkSelection> all(fTable->SelectAllRecords(fContext, &err));
  if (!all) return nullptr;
  auto* types = new std::vector<uint32_t>();
  for (int64_t i = 1; i <= all->Count(); ++i) {
    Ref<CDBZkRecord> r(all->LoadRecordAt(i, false, fContext, &err));
    if (!r) continue;
    const uint32_t t = uint32_t(GetLong(r.Get(), kType));
    if (std::find(types->begin(), types->end(), t) == types->end()) types->push_back(t);
  }
  return types;
}

int16_t CPseudoResDBZk::AppendIDs(CDBZkSelection* selection, std::vector<int32_t>& ids) {
  if (selection == nullptr) return kPseudoResFailed;
  VCollection_sLONG* column = new VCollection_sLONG(fTable, kID);
  const dbmg::VError err = selection->ToArrays(column, fContext, 1, -1, nullptr);
  if (err == mosa::VE_OK) ids.insert(ids.end(), column->GetValues().begin(), column->GetValues().end());
  column->Release();
  return err == mosa::VE_OK ? int16_t(0) : int16_t(kPseudoResFailed);
}

int16_t CPseudoResDBZk::FillResourceIDs(uint32_t type, std::vector<int32_t>& ids) {
  Locker lock(*this);
  Ref<CDBZkSelection> sel(SelectType(type, false));
  return sel ? AppendIDs(sel.Get(), ids) : int16_t(kPseudoResFailed);
}

int16_t CPseudoResDBZk::GetChangedResourceIDs(uint32_t type, uint32_t stamp, std::vector<int32_t>& ids) {
  if (stamp == 0) return FillResourceIDs(type, ids);
  Locker lock(*this);
  if (fTable == nullptr || fContext == nullptr) return 0;
  Ref<dbmg::CDBZkQuery> q(fTable->NewQuery());
  mosa::VLong t{int32_t(type)}, one{1}, s{int32_t(stamp)};
  q->AddCriterionByNumber(1, kType, dbmg::kCompEqual, &t, 0);
  q->AddConjunction(dbmg::kConjAnd);
  q->AddCriterionByNumber(1, kType, dbmg::kCompNotEqual, &one, 0);
  q->AddConjunction(dbmg::kConjAnd);
  q->AddCriterionByNumber(1, kStamp, dbmg::kCompGreater, &s, 0);
  dbmg::VError err = mosa::VE_OK;
  Ref<CDBZkSelection> sel(fTable->SelectByQuery(q.Get(), fContext, nullptr, nullptr, &err));
  if (sel) AppendIDs(sel.Get(), ids);
  return 0;
}

int16_t CPseudoResDBZk::RemoveResourcesOfType(uint32_t type) {
  if (IsReadOnly()) return kPseudoResReadOnly;
  int16_t result = 0;
  {
    Locker lock(*this);
    DropLists();
    Ref<CDBZkSelection> sel(SelectType(type, false));
    if (!sel) return kPseudoResMissing;
    if (sel->DeleteRecords(fContext, nullptr, nullptr) == mosa::VE_OK) {
      LogRemoval(0, int32_t(type), ++fStampCounter);
    } else {
      result = kPseudoResFailed;
    }
    for (auto it = fCache.begin(); it != fCache.end();) {
      if (it->first.first == int32_t(type)) {
        oldmosa::DisposeHandleKeepError(it->second.handle);
        it = fCache.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (result == 0) Notify(type, 0, kResourceTypeRemovedNotice);
  return result;
}

int16_t CPseudoResDBZk::WriteResourceData(uint32_t type, int32_t id, const void* data, int32_t length,
                                          uint32_t* stamp) {
  if (IsReadOnly()) return kPseudoResReadOnly;
  int16_t result = kPseudoResFailed;
  {
    Locker lock(*this);
    Ref<CDBZkRecord> r(LoadRecord(type, id, true));
    if (!r) return kPseudoResMissing;
    if (!SetBlob(r.Get(), data, length)) return WriteRefused();
    if (mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, true)) flag->FromBoolean(LittleEndianType(type));
    if (mosa::VValueSingle* time = Single(r.Get(), kTime, true)) time->FromValue(mosa::VTime::Now());
    const int32_t next = ++fStampCounter;
    SetLong(r.Get(), kStamp, next);
    if (SaveRecord(r.Get())) {
      UpdateCachedCopy(type, id, data, length);
      if (stamp != nullptr) *stamp = uint32_t(next);
      result = 0;
    }
  }
  if (result == 0) Notify(type, id, kResourceWrittenNotice);
  return result;
}

int16_t CPseudoResDBZk::SetResourcePurgeable(uint32_t type, int32_t id, bool purgeable) {
  Locker lock(*this);
  auto it = fCache.find(Key(int32_t(type), id));
  if (it == fCache.end()) return kPseudoResMissing;
  it->second.released = purgeable;
  return 0;
}

int32_t CPseudoResDBZk::GetResourceSize(uint32_t type, int32_t id) {
  int16_t err = 0;
  Handle h = GetResource(type, id, &err);
  return h != nullptr ? int32_t(GetHandleSize(h)) : 0;
}

uint32_t CPseudoResDBZk::GetIndType(int16_t index) {
  Locker lock(*this);  // recursive for the task: the list is made under it
  if (fTypeList == nullptr) fTypeList = GetResourceTypes();
  if (fTypeList == nullptr || index < 1 || size_t(index) > fTypeList->size()) return kUnknownType;
  return (*fTypeList)[size_t(index) - 1];
}

Handle CPseudoResDBZk::GetResource(uint32_t type, int32_t id, int16_t* error) {
  int16_t local = 0;
  int16_t* err = error != nullptr ? error : &local;
  Locker lock(*this);
  auto it = fCache.find(Key(int32_t(type), id));
  if (it != fCache.end() && it->second.valid) {
    *err = 0;
    return it->second.handle;
  }
  Ref<CDBZkRecord> r(LoadRecord(type, id, false));
  if (!r) {
    *err = kPseudoResMissing;
    return nullptr;
  }
  *err = ReadIntoCache(type, id, r.Get());
  if (*err != 0) return nullptr;
  return fCache[Key(int32_t(type), id)].handle;
}

Handle CPseudoResDBZk::GetIndResource(uint32_t type, int32_t index) {
  Locker lock(*this);  // recursive for the task: the list is made under it
  if (fIDList == nullptr || fIDListType != type) {
    delete fIDList;
    fIDList = GetResourceIDs(type);
    fIDListType = type;
  }
  if (fIDList == nullptr || index < 1 || size_t(index) > fIDList->size()) return nullptr;
  return GetResource(type, (*fIDList)[size_t(index) - 1], nullptr);
}

int16_t CPseudoResDBZk::ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) {
  if (IsReadOnly()) return kPseudoResReadOnly;
  Locker lock(*this);
  auto it = fCache.find(Key(int32_t(type), id));
  if (it == fCache.end() || !it->second.valid) {
    Ref<CDBZkRecord> r(LoadRecord(type, id, false));
    if (!r) return kPseudoResMissing;
    mosa::VBlob* blob = Blob(r.Get(), false);
    if (blob == nullptr) return kPseudoResMissing;
    if (blob->IsNull()) return kPseudoResEmpty;
    mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, false);
    if ((flag != nullptr && flag->GetBoolean()) == LittleEndianType(type)) {
      if (functor != nullptr) functor->Apply(this, type, id, *blob);
      return 0;
    }
    const int16_t err = ReadIntoCache(type, id, r.Get());
    if (err != 0) return err;
    it = fCache.find(Key(int32_t(type), id));
  }
  Handle h = it->second.handle;
  mosa::VBlobWithPtr over(*h, GetHandleSize(h), false);
  if (functor != nullptr) functor->Apply(this, type, id, over);
  return 0;
}

int16_t CPseudoResDBZk::RemoveResource(uint32_t type, int32_t id) {
  if (IsReadOnly()) return kPseudoResReadOnly;
  int16_t result = 0;
  {
    Locker lock(*this);
    DropLists();
    const int32_t recno = FindRecord(type, id);
    if (recno < 0) return kPseudoResMissing;
    if (fTable->DeleteRecord(recno, fContext) == mosa::VE_OK) {
      LogRemoval(int32_t(type), id, ++fStampCounter);
    } else {
      result = kPseudoResFailed;
    }
    auto it = fCache.find(Key(int32_t(type), id));
    if (it != fCache.end()) {
      oldmosa::DisposeHandleKeepError(it->second.handle);
      fCache.erase(it);
    }
  }
  if (result == 0) Notify(type, id, kResourceRemovedNotice);
  return result;
}

int16_t CPseudoResDBZk::CountTypes() {
  std::unique_ptr<std::vector<uint32_t>> types(GetResourceTypes());
  return types ? int16_t(std::min<size_t>(types->size(), 0x7FFF)) : int16_t(0);
}

Handle CPseudoResDBZk::GetLoadedResource(uint32_t type, int32_t id) {
  Locker lock(*this);
  auto it = fCache.find(Key(int32_t(type), id));
  return it == fCache.end() ? nullptr : it->second.handle;
}

bool CPseudoResDBZk::GetResInfo(Handle handle, int32_t* id, uint32_t* type) {
  Locker lock(*this);
  for (auto& [key, e] : fCache) {
    if (e.handle == handle) {
      if (type != nullptr) *type = uint32_t(key.first);
      if (id != nullptr) *id = key.second;
      return true;
    }
  }
  return false;
}

bool CPseudoResDBZk::LoadResource(Handle handle) {
  int32_t id = 0;
  uint32_t type = 0;
  if (!GetResInfo(handle, &id, &type)) return false;
  Locker lock(*this);
  Ref<CDBZkRecord> r(LoadRecord(type, id, false));
  if (!r) return false;
  const std::vector<uint8_t> bytes = GetBlobBytes(r.Get());  // as stored: never swapped
  SetHandleSize(handle, Size(bytes.size()));
  if (MemError() != noErr) return false;
  if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
  return true;
}

int16_t CPseudoResDBZk::WriteResource(Handle handle) {
  if (IsReadOnly()) return kPseudoResReadOnly;
  int32_t id = 0;
  uint32_t type = 0;
  if (!GetResInfo(handle, &id, &type)) return kPseudoResMissing;
  int16_t result = kPseudoResFailed;
  {
    Locker lock(*this);
    Ref<CDBZkRecord> r(LoadRecord(type, id, true));
    if (!r) return kPseudoResFailed;
    HLock(handle);
    const bool set = SetBlob(r.Get(), *handle, int32_t(GetHandleSize(handle)));
    HUnlock(handle);
    if (!set) return kPseudoResFailed;
    if (mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, true)) flag->FromBoolean(LittleEndianType(type));
    SetLong(r.Get(), kStamp, ++fStampCounter);
    if (mosa::VValueSingle* time = Single(r.Get(), kTime, true)) time->FromValue(mosa::VTime::Now());
    if (SaveRecord(r.Get())) {
      TakeHandle(type, id, handle);
      result = 0;
    }
  }
  if (result == 0) Notify(type, id, kResourceWrittenNotice);
  return result;
}

bool CPseudoResDBZk::HasResource(uint32_t type, int32_t id) {
  Locker lock(*this);
  return FindRecord(type, id) >= 0;
}

bool CPseudoResDBZk::OwnsHandle(Handle handle) {
  Locker lock(*this);
  for (auto& [key, e] : fCache)
    if (e.handle == handle) return true;
  return false;
}

int16_t CPseudoResDBZk::GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) {
  Locker lock(*this);
  if (stamp != nullptr) *stamp = 0;
  Ref<CDBZkRecord> r(LoadRecord(type, id, false));
  if (!r) return kPseudoResMissing;
  if (stamp != nullptr) *stamp = uint32_t(GetLong(r.Get(), kStamp));
  return 0;
}

bool CPseudoResDBZk::GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) {
  Locker lock(*this);
  Ref<CDBZkRecord> r(LoadRecord(type, id, false));
  if (!r) return false;
  if (mosa::VValueSingle* t = Single(r.Get(), kTime, false)) time.FromValue(*t);
  return true;
}

int32_t CPseudoResDBZk::CountResources(uint32_t type) {
  Locker lock(*this);
  Ref<CDBZkSelection> sel(SelectType(type, false));
  return sel ? int32_t(sel->Count()) : 0;
}

int32_t CPseudoResDBZk::CountAllResources() {
  Locker lock(*this);
  if (fTable == nullptr || fContext == nullptr) return 0;
  return int32_t(fTable->CountRecords(fContext));
}

int16_t CPseudoResDBZk::UniqueID(uint32_t type, int16_t* error) {
  Locker lock(*this);
  Ref<CDBZkSelection> sel(SelectType(type, true));
  if (!sel) {
    if (error != nullptr) *error = kPseudoResNoID;
    return 0;
  }
  const int64_t n = sel->Count();
  int64_t answer = n + 1;
  auto idAt = [&](int64_t i, bool* loaded) {
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkRecord> r(sel->LoadRecordAt(i, false, fContext, &err));
    *loaded = bool(r);
    return r ? GetLong(r.Get(), kID) : 0;
  };
  int64_t i = 1;
  bool loaded = false;
  while (i <= n && idAt(i, &loaded) <= 0) ++i;  // ids of 0 and below are passed over
  int32_t candidate = 1;
  for (; i <= n; ++i, ++candidate) {
    const int32_t id = idAt(i, &loaded);
    if (loaded && id != candidate) {
      answer = candidate;
      break;
    }
  }
  const int16_t id16 = int16_t(answer);
  if (error != nullptr) *error = id16 == 0 ? int16_t(kPseudoResNoID) : int16_t(0);
  return id16;
}

int32_t CPseudoResDBZk::ReserveUniqueID(uint32_t type, int16_t* error) {
  Locker lock(*this);
  std::set<int32_t>& reserved = fReservedIDs[type];
  int32_t candidate = 1;
  Ref<CDBZkSelection> sel(SelectType(type, true));
  for (int64_t i = 1; sel && i <= sel->Count(); ++i) {
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkRecord> r(sel->LoadRecordAt(i, false, fContext, &err));
    if (!r) continue;
    const int32_t id = GetLong(r.Get(), kID);
    reserved.insert(id);
    if (id == candidate) {
      candidate = id + 1;
    } else if (id > candidate) {
      if (reserved.count(candidate) == 0) break;
      candidate = id + 1;
    }
  }
  while (reserved.count(candidate) != 0) ++candidate;
  reserved.insert(candidate);
  if (error != nullptr) *error = candidate == 0 ? int16_t(kPseudoResNoID) : int16_t(0);
  return candidate;
}

int32_t CPseudoResDBZk::UniqueIDForTwoTypes(uint32_t typeA, uint32_t typeB, int16_t* error) {
  Locker lock(*this);
  int32_t candidate = 1;
  if (fTable != nullptr && fContext != nullptr) {
    Ref<dbmg::CDBZkQuery> q(fTable->NewQuery());
    mosa::VLong a{int32_t(typeA)}, b{int32_t(typeB)};
    q->AddCriterionByNumber(1, kType, dbmg::kCompEqual, &a, 0);
    q->AddConjunction(dbmg::kConjOr);
    q->AddCriterionByNumber(1, kType, dbmg::kCompEqual, &b, 0);
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkSelection> sel(fTable->SelectByQuery(q.Get(), fContext, nullptr, nullptr, &err));
    if (sel) sel->Sort({{kID, true}}, fContext, nullptr);
    for (int64_t i = 1; sel && i <= sel->Count(); ++i) {
      Ref<CDBZkRecord> r(sel->LoadRecordAt(i, false, fContext, &err));
      if (!r) continue;
      const int32_t id = GetLong(r.Get(), kID);
      if (id == candidate) {
        ++candidate;
      } else if (id > candidate) {
        break;
      }
    }
  }
  if (error != nullptr) *error = candidate == 0 ? int16_t(kPseudoResNoID) : int16_t(0);
  return candidate;
}

bool CPseudoResDBZk::RemoveAllResources() {
  if (IsReadOnly() || !IsOpen()) return false;
  Locker lock(*this);
  dbmg::VError err = mosa::VE_OK;
  Ref<CDBZkSelection> all(fTable->SelectAllRecords(fContext, &err));
  return all && all->DeleteRecords(fContext, nullptr, nullptr) == mosa::VE_OK;
}

bool CPseudoResDBZk::HandleOperation(Handle handle, int16_t mode) {
  Locker lock(*this);
  auto it = fCache.begin();
  for (; it != fCache.end(); ++it)
    if (it->second.handle == handle) break;
  if (it == fCache.end()) return false;
  switch (mode) {
    case 1: HLock(handle); return true;
    case 2: HUnlock(handle); return true;
    case 3: it->second.released = true; return true;
    case 4: it->second.released = false; return true;
    case 5: fCache.erase(it); return true;
    case 6: return WriteResource(handle) == 0;  // the section is recursive for the task
    default: return true;
  }
}

// ---- Names, lists, raw reading and memory

Handle CPseudoResDBZk::GetResourceNameList(uint32_t type) {
  Locker lock(*this);
  Ref<CDBZkSelection> sel(SelectType(type, false));
  if (!sel) return nullptr;
  std::vector<std::string> names;
  for (int64_t i = 1; i <= sel->Count(); ++i) {
    dbmg::VError err = mosa::VE_OK;
    Ref<CDBZkRecord> r(sel->LoadRecordAt(i, false, fContext, &err));
    if (!r) return nullptr;
    mosa::VValueSingle* n = Single(r.Get(), kName, false);
    if (n == nullptr || n->IsNull()) continue;
    mosa::VString name;
    n->GetString(name);
    if (name.IsEmpty()) continue;
    names.push_back(oldmosa::VStringToMacBytes(name, 31));
  }
  Handle list = NewHandleClear(Size(names.size() * 32));
  if (list == nullptr) return nullptr;
  for (size_t i = 0; i < names.size(); ++i) {
    uint8_t* at = reinterpret_cast<uint8_t*>(*list) + i * 32;
    at[0] = uint8_t(std::min<size_t>(names[i].size(), 31));
    std::memcpy(at + 1, names[i].data(), at[0]);
  }
  return list;
}

int16_t CPseudoResDBZk::ReadResourceData(uint32_t type, int32_t id, uint32_t, mosa::VBlob& blob, bool* needsSwap) {
  Locker lock(*this);
  auto memoryOrFailure = [](mosa::VError e) {
    return e == mosa::VE_MOSA_MEMORY_FULL ? int16_t(kPseudoResMemory) : int16_t(kPseudoResFailed);
  };
  auto it = fCache.find(Key(int32_t(type), id));
  if (it != fCache.end() && it->second.valid) {
    Handle h = it->second.handle;
    const Size size = GetHandleSize(h);
    if (needsSwap != nullptr) *needsSwap = false;
    blob.SetNull(false);
    if (mosa::VError e = blob.SetSize(size); e != mosa::VE_OK) return memoryOrFailure(e);
    if (size > 0)
      if (mosa::VError e = blob.PutData(*h, size, 0); e != mosa::VE_OK) return memoryOrFailure(e);
    return 0;
  }
  Ref<CDBZkRecord> r(LoadRecord(type, id, false));
  if (!r) return kPseudoResMissing;
  mosa::VValueSingle* flag = Single(r.Get(), kLittleEndian, false);
  if (needsSwap != nullptr) *needsSwap = (flag != nullptr && flag->GetBoolean()) != LittleEndianType(type);
  mosa::VBlob* stored = Blob(r.Get(), false);
  if (stored == nullptr) return kPseudoResFailed;
  if (stored->IsNull()) return kPseudoResEmpty;
  const int64_t size = stored->GetSize();
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return kPseudoResMemory;
  }
  if (size > 0)
    if (mosa::VError e = stored->GetData(bytes.data(), size, 0); e != mosa::VE_OK) return memoryOrFailure(e);
  blob.SetNull(false);
  if (mosa::VError e = blob.SetSize(size); e != mosa::VE_OK) return memoryOrFailure(e);
  if (size > 0)
    if (mosa::VError e = blob.PutData(bytes.data(), size, 0); e != mosa::VE_OK) return memoryOrFailure(e);
  return 0;
}

Handle CPseudoResDBZk::GetResourceList() {
  const int32_t count = CountAllResources();
  Handle list = NewHandleClear(Size(std::max(count, 0)) * 20);
  if (list == nullptr) return nullptr;
  std::unique_ptr<std::vector<uint32_t>> types(GetResourceTypes());
  size_t at = 0;
  for (size_t t = 0; types && t < types->size(); ++t) {
    std::unique_ptr<std::vector<int32_t>> ids(GetResourceIDs((*types)[t]));
    for (size_t i = 0; ids && i < ids->size() && at < size_t(count); ++i, ++at) {
      const uint32_t entry[2] = {(*types)[t], uint32_t((*ids)[i])};
      std::memcpy(*list + at * 20, entry, sizeof entry);  // size, position and stamp stay 0
    }
  }
  return list;
}

int32_t CPseudoResDBZk::ReleaseMemory(int32_t bytes, int32_t) {
  Locker lock(*this);
  int32_t freed = 0;
  bool again = true;
  while (again && freed < bytes) {
    again = false;
    for (auto it = fCache.begin(); it != fCache.end(); ++it) {
      if (!it->second.released) continue;
      const Size size = it->second.handle != nullptr ? GetHandleSize(it->second.handle) : 0;
      if (it->second.handle != nullptr) oldmosa::DisposeHandleKeepError(it->second.handle);
      fCache.erase(it);
      freed = int32_t(std::min<int64_t>(int64_t(freed) + size, INT32_MAX));
      again = true;
      break;  // the walk starts again from the first entry
    }
  }
  return freed;
}

// ---- The alternate store

CPseudoResContainer* CPseudoResDBZk::GetAlternateContainer(uint32_t kind, uint32_t signature) {
  if (fAlternate != nullptr) return fAlternate;
  if (fFile == nullptr) return nullptr;
  mosa::VFilePath path = fFile->GetPath();
  const mosa::VString name = path.GetNameWithoutExtension();
  path.ToParent().ToSubFile(mosa::VString((name.ToUTF8() + ".ZkA").c_str()));
  auto* file = new mosa::VFile(path);
  auto* alternate = new CPseudoCustResDbZk(file, IsReadOnly(), kind, signature, fManager);
  file->Release();  // the alternate keeps its own reference
  alternate->SetKind(kPseudoResAlternateKind);
  if (alternate->GetFile()->Exists() && alternate->Open(false, false, false) != 0) {
    delete alternate;
    uint8_t message[256];
    oldmosa::SetPString(message, std::string("#TBD:Your alternate file is damaged."), 255);
    oldmosa::AlertWithPString(message, nullptr);
    return nullptr;
  }
  fAlternate = alternate;
  return fAlternate;
}

bool CPseudoResDBZk::CreateStoreFile(uint32_t, uint32_t, bool createIndexes, bool openFlag) {
  if (IsOpen()) return true;
  if (IsReadOnly() || fFile == nullptr) return false;
  if (fStructure == nullptr && OpenOwnBase(true, openFlag) != 0) return false;
  if (!AttachTable(createIndexes)) return false;
  fStampCounter = 0;
  return true;
}

// ---- What the remote container uses

int16_t CPseudoResDBZk::PutRecord(uint32_t type, int32_t id, int32_t dataMode, const void* data, int32_t length,
                                  const VResourceInfo* info, int32_t stamp) {
  Locker lock(*this);
  return PutRecordLocked(type, id, dataMode, data, length, info, stamp);
}

void CPseudoResDBZk::MarkNotValid(uint32_t type, int32_t id) {
  auto it = fCache.find(Key(int32_t(type), id));
  if (it != fCache.end()) it->second.valid = false;
}

void CPseudoResDBZk::DropCached(uint32_t type, int32_t id, bool dispose) {
  auto it = fCache.find(Key(int32_t(type), id));
  if (it == fCache.end()) return;
  if (!dispose) {
    it->second.valid = false;
    return;
  }
  if (it->second.handle != nullptr) oldmosa::DisposeHandleKeepError(it->second.handle);
  fCache.erase(it);
}

int16_t CPseudoResDBZk::PutRecordWithoutData(uint32_t type, int32_t id, const VResourceInfo* info, int32_t stamp) {
  Locker lock(*this);
  const int16_t err = PutRecordLocked(type, id, 1, nullptr, 0, info, stamp);
  MarkNotValid(type, id);
  return err;
}

int16_t CPseudoResDBZk::PutRecordData(const void* data, int32_t length, uint32_t type, int32_t id,
                                      const VResourceInfo* info, int32_t stamp) {
  Locker lock(*this);
  const int16_t err = PutRecordLocked(type, id, 0, data, length, info, stamp);
  if (err == 0) UpdateCachedCopy(type, id, data, length);
  return err;
}

int16_t CPseudoResDBZk::PutRecordHandle(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info,
                                        int32_t stamp) {
  if (handle == nullptr) return kPseudoResFailed;
  Locker lock(*this);
  HLock(handle);
  const int16_t err = PutRecordLocked(type, id, 0, *handle, int32_t(GetHandleSize(handle)), info, stamp);
  HUnlock(handle);
  if (err == 0) TakeHandle(type, id, handle);
  return err;
}

int16_t CPseudoResDBZk::StoreRecordData(const void* data, int32_t length, uint32_t type, int32_t id, int32_t stamp,
                                        const mosa::VTime& time, const mosa::VString& name) {
  Locker lock(*this);
  Ref<CDBZkRecord> r(LoadRecord(type, id, true));
  if (!r) return kPseudoResMissing;
  if (!SetBlob(r.Get(), data, length)) return WriteRefused();
  SetLong(r.Get(), kStamp, stamp);
  if (mosa::VValueSingle* t = Single(r.Get(), kTime, true)) t->FromValue(time);
  if (mosa::VValueSingle* n = Single(r.Get(), kName, true)) {
    if (name.IsNull()) {
      n->SetNull(true);
    } else {
      n->FromString(name);
    }
  }
  if (!SaveRecord(r.Get())) return kPseudoResFailed;
  UpdateCachedCopy(type, id, data, length);
  return 0;
}

int16_t CPseudoResDBZk::ClearRecordData(uint32_t type, int32_t id, const mosa::VTime& time, int32_t stamp) {
  Locker lock(*this);
  MarkNotValid(type, id);
  Ref<CDBZkRecord> r(LoadRecord(type, id, true));
  if (!r) return kPseudoResMissing;
  if (mosa::VBlob* b = Blob(r.Get(), true)) b->SetNull(true);
  SetLong(r.Get(), kStamp, stamp);
  if (mosa::VValueSingle* t = Single(r.Get(), kTime, true)) t->FromValue(time);
  return SaveRecord(r.Get()) ? int16_t(0) : int16_t(kPseudoResFailed);
}

int16_t CPseudoResDBZk::SetNameAndStamp(uint32_t type, int32_t id, const mosa::VString& name, int32_t stamp) {
  Locker lock(*this);
  Ref<CDBZkRecord> r(LoadRecord(type, id, true));
  if (!r) return kPseudoResMissing;
  if (mosa::VValueSingle* n = Single(r.Get(), kName, true)) {
    if (name.IsNull()) {
      n->SetNull(true);
    } else {
      n->FromString(name);
    }
  }
  SetLong(r.Get(), kStamp, stamp);
  return SaveRecord(r.Get()) ? int16_t(0) : int16_t(kPseudoResFailed);
}

int16_t CPseudoResDBZk::DropRecord(uint32_t type, int32_t id, bool dispose) {
  Locker lock(*this);
  DropLists();
  DropCached(type, id, dispose);
  const int32_t recno = FindRecord(type, id);
  if (recno < 0) return kPseudoResMissing;
  return fTable->DeleteRecord(recno, fContext) == mosa::VE_OK ? int16_t(0) : int16_t(kPseudoResFailed);
}

int16_t CPseudoResDBZk::DropTypeRecords(uint32_t type, bool dispose) {
  Locker lock(*this);
  DropLists();
  for (auto it = fCache.begin(); it != fCache.end();) {
    if (it->first.first != int32_t(type)) {
      ++it;
    } else if (dispose) {
      if (it->second.handle != nullptr) oldmosa::DisposeHandleKeepError(it->second.handle);
      it = fCache.erase(it);
    } else {
      (it++)->second.valid = false;
    }
  }
  Ref<CDBZkSelection> sel(SelectType(type, false));
  if (!sel) return kPseudoResFailed;
  return sel->DeleteRecords(fContext, nullptr, nullptr) == mosa::VE_OK ? int16_t(0) : int16_t(kPseudoResFailed);
}

void CPseudoResDBZk::SetMarker(uint64_t marker) {
  Locker lock(*this);
  if (fStructure == nullptr) return;
  mosa::VValueBag* bag = fStructure->RetainExtraProperties();
  if (bag == nullptr) bag = new mosa::VValueBag();
  bag->SetLong8(kMarkerKey, int64_t(marker));
  fStructure->SetExtraProperties(bag);
  bag->Release();
}

uint64_t CPseudoResDBZk::GetMarker() {
  Locker lock(*this);
  if (fStructure == nullptr) return 0;
  int64_t marker = 0;
  if (mosa::VValueBag* bag = fStructure->RetainExtraProperties()) {
    if (!bag->GetLong8(kMarkerKey, marker)) marker = 0;
    bag->Release();
  }
  return uint64_t(marker);
}

void CPseudoResDBZk::SetStampCounter(uint32_t stamp) {
  Locker lock(*this);
  fStampCounter = int32_t(stamp);
}

bool CPseudoResDBZk::SwapStoredData(uint32_t type, void* data, int32_t length, bool littleEndian) {
  if (littleEndian == LittleEndianType(type)) return false;
  return SwapResourceIn(this, true, type, length, data);
}

// ---- CPseudoCustResDbZk

CPseudoCustResDbZk::CPseudoCustResDbZk(mosa::VFile* file, bool readOnly, uint32_t, uint32_t signature,
                                       CPseudoResManager* manager)
    : CPseudoResDBZk(file, readOnly, manager, nullptr, false), fSignature(signature) {}

int16_t CPseudoCustResDbZk::Open(bool push, bool createIndexes, bool openFlag) {
  const int16_t err = CPseudoResDBZk::Open(push, createIndexes, openFlag);
  if (err == 0 || IsReadOnly()) return err;
  // Only a missing file is made anew: a file that exists but cannot be opened is damaged.
  if (GetFile() == nullptr || GetFile()->Exists()) return err;
  return CreateStoreFile(GetKind(), fSignature, createIndexes, openFlag) ? int16_t(0) : err;
}

bool CPseudoCustResDbZk::OpenIfNeeded() {
  if (!IsOpen()) Open(false, false, false);
  return IsOpen();
}

int16_t CPseudoCustResDbZk::GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) {
  return IsOpen() ? CPseudoResDBZk::GetResourceStamp(type, id, stamp) : int16_t(kPseudoResFailed);
}
int16_t CPseudoCustResDbZk::GetResourceName(uint32_t type, int32_t id, mosa::VString& name) {
  return IsOpen() ? CPseudoResDBZk::GetResourceName(type, id, name) : int16_t(kPseudoResFailed);
}
int16_t CPseudoCustResDbZk::SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) {
  return IsOpen() ? CPseudoResDBZk::SetResourceName(type, id, name) : int16_t(kPseudoResFailed);
}
int16_t CPseudoCustResDbZk::FillResourceIDs(uint32_t type, std::vector<int32_t>& ids) {
  return IsOpen() ? CPseudoResDBZk::FillResourceIDs(type, ids) : int16_t(kPseudoResFailed);
}
int16_t CPseudoCustResDbZk::ReadResourceData(uint32_t type, int32_t id, uint32_t flags, mosa::VBlob& blob,
                                             bool* needsSwap) {
  return IsOpen() ? CPseudoResDBZk::ReadResourceData(type, id, flags, blob, needsSwap) : int16_t(kPseudoResFailed);
}
int16_t CPseudoCustResDbZk::ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) {
  return IsOpen() ? CPseudoResDBZk::ApplyToResource(type, id, functor) : int16_t(kPseudoResFailed);
}
int16_t CPseudoCustResDbZk::RemoveResource(uint32_t type, int32_t id) {
  return IsOpen() ? CPseudoResDBZk::RemoveResource(type, id) : int16_t(0);
}
uint32_t CPseudoCustResDbZk::GetIndType(int16_t index) {
  return IsOpen() ? CPseudoResDBZk::GetIndType(index) : kUnknownType;
}
Handle CPseudoCustResDbZk::GetResource(uint32_t type, int32_t id, int16_t* error) {
  if (IsOpen()) return CPseudoResDBZk::GetResource(type, id, error);
  if (error != nullptr) *error = kPseudoResMissing;
  return nullptr;
}
int16_t CPseudoCustResDbZk::UniqueID(uint32_t type, int16_t* error) {
  if (IsOpen()) return CPseudoResDBZk::UniqueID(type, error);
  if (error != nullptr) *error = kPseudoResNoID;
  return 1;
}
int32_t CPseudoCustResDbZk::ReserveUniqueID(uint32_t type, int16_t* error) {
  if (IsOpen()) return CPseudoResDBZk::ReserveUniqueID(type, error);
  if (error != nullptr) *error = kPseudoResNoID;
  return 1;
}
int16_t CPseudoCustResDbZk::GetIndResourceAttributes(uint32_t type, int32_t index, int32_t* id) {
  if (IsOpen()) return CPseudoResDBZk::GetIndResourceAttributes(type, index, id);
  if (id != nullptr) *id = 0;
  return 0;
}
int32_t CPseudoCustResDbZk::GetNamedResourceID(uint32_t type, const mosa::VString& name) {
  return IsOpen() ? CPseudoResDBZk::GetNamedResourceID(type, name) : 0;
}
Handle CPseudoCustResDbZk::GetResourceNameList(uint32_t type) {
  return IsOpen() ? CPseudoResDBZk::GetResourceNameList(type) : nullptr;
}
std::vector<int32_t>* CPseudoCustResDbZk::GetResourceIDs(uint32_t type) {
  return IsOpen() ? CPseudoResDBZk::GetResourceIDs(type) : nullptr;
}
std::vector<uint32_t>* CPseudoCustResDbZk::GetResourceTypes() {
  return IsOpen() ? CPseudoResDBZk::GetResourceTypes() : nullptr;
}
int32_t CPseudoCustResDbZk::GetResourceSize(uint32_t type, int32_t id) {
  return IsOpen() ? CPseudoResDBZk::GetResourceSize(type, id) : 0;
}
Handle CPseudoCustResDbZk::GetIndResource(uint32_t type, int32_t index) {
  return IsOpen() ? CPseudoResDBZk::GetIndResource(type, index) : nullptr;
}
int16_t CPseudoCustResDbZk::CountTypes() { return IsOpen() ? CPseudoResDBZk::CountTypes() : int16_t(0); }
Handle CPseudoCustResDbZk::GetLoadedResource(uint32_t type, int32_t id) {
  return IsOpen() ? CPseudoResDBZk::GetLoadedResource(type, id) : nullptr;
}
bool CPseudoCustResDbZk::GetResInfo(Handle handle, int32_t* id, uint32_t* type) {
  return IsOpen() && CPseudoResDBZk::GetResInfo(handle, id, type);
}
bool CPseudoCustResDbZk::LoadResource(Handle handle) { return IsOpen() && CPseudoResDBZk::LoadResource(handle); }
Handle CPseudoCustResDbZk::GetResourceList() { return IsOpen() ? CPseudoResDBZk::GetResourceList() : nullptr; }
bool CPseudoCustResDbZk::HasResource(uint32_t type, int32_t id) {
  return IsOpen() && CPseudoResDBZk::HasResource(type, id);
}
bool CPseudoCustResDbZk::GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) {
  return IsOpen() && CPseudoResDBZk::GetResourceModificationTime(type, id, time);
}
int32_t CPseudoCustResDbZk::CountResources(uint32_t type) {
  return IsOpen() ? CPseudoResDBZk::CountResources(type) : 0;
}
int32_t CPseudoCustResDbZk::CountAllResources() { return IsOpen() ? CPseudoResDBZk::CountAllResources() : 0; }

int16_t CPseudoCustResDbZk::AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id,
                                            const VResourceInfo* info, uint32_t* stamp, uint8_t flags) {
  if (!OpenIfNeeded()) return kPseudoResFailed;
  return CPseudoResDBZk::AddResourceData(data, length, type, id, info, stamp, flags);
}
int16_t CPseudoCustResDbZk::AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info,
                                        uint8_t flags) {
  if (!OpenIfNeeded()) return kPseudoResFailed;
  return CPseudoResDBZk::AddResource(handle, type, id, info, flags);
}
int16_t CPseudoCustResDbZk::WriteResource(Handle handle) {
  if (!OpenIfNeeded()) return kPseudoResFailed;
  return CPseudoResDBZk::WriteResource(handle);
}
int16_t CPseudoCustResDbZk::WriteResourceData(uint32_t type, int32_t id, const void* data, int32_t length,
                                              uint32_t* stamp) {
  if (!OpenIfNeeded()) return kPseudoResFailed;
  return CPseudoResDBZk::WriteResourceData(type, id, data, length, stamp);
}
int16_t CPseudoCustResDbZk::WriteResourceRecord(const void* data, int32_t length, Handle handle, uint32_t type,
                                                int32_t id, const VResourceInfo* info, uint32_t* stamp,
                                                uint8_t flags) {
  if (!OpenIfNeeded()) return kPseudoResFailed;
  return CPseudoResDBZk::WriteResourceRecord(data, length, handle, type, id, info, stamp, flags);
}
