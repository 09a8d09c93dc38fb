// The engine component: opens and creates structure files, reads file info, users, name checks.
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/dbmg/sqlite/DBZkSqliteStore.h"

namespace dbmg {

namespace {

VError Fail(VError* err, VError e) {
  if (err) *err = e;
  PushDBZkError(e);
  return e;
}

std::vector<uint8_t> IntlBytes(const CDBZkIntlManager* intl) {
  std::vector<uint8_t> b;
  b.push_back(intl->GetCollationOptions());
  b.push_back(uint8_t(intl->GetWildcard()));
  b.push_back(uint8_t(intl->GetWildcard() >> 8));
  const std::string& d = intl->GetDialect();
  b.insert(b.end(), d.begin(), d.end());
  return b;
}

CDBZkIntlManager* IntlFromBytes(const std::vector<uint8_t>& b) {
  if (b.size() < 3) return CDBZkIntlManager::New("root");
  char16_t wild = char16_t(b[1] | (b[2] << 8));
  return CDBZkIntlManager::New(std::string(b.begin() + 3, b.end()), b[0], wild ? wild : u'@');
}

// Builds the user base and its structure base over an open structure store.
CDBZkBase* MakeBases(std::shared_ptr<DBZkRowStore> store, const std::string& path, CDBZkIntlManager* intl,
                     VError* err);

}  // namespace

CDBZkManager* CDBZkManager::New() { return new CDBZkManager(); }

VError CDBZkManager::InitEngine(int32_t) { return VE_OK; }

namespace {

struct CreatorRegistry {
  std::mutex mutex;
  CDBZkManager::LanguageExpressionCreator expression = nullptr;
  std::map<mosa::OsType, CDBZkManager::ArrayOfValuesCreator> arrays;
};

CreatorRegistry& Creators() {
  static CreatorRegistry registry;
  return registry;
}

}  // namespace

void CDBZkManager::RegisterLanguageExpressionCreator(LanguageExpressionCreator creator) {
  std::lock_guard<std::mutex> lock(Creators().mutex);
  Creators().expression = creator;
}

void CDBZkManager::RegisterArrayOfValuesCreator(mosa::OsType kind, ArrayOfValuesCreator creator) {
  std::lock_guard<std::mutex> lock(Creators().mutex);
  if (creator == nullptr)
    Creators().arrays.erase(kind);
  else
    Creators().arrays[kind] = creator;
}

DBZkLanguageExpression* CDBZkManager::ReadLanguageExpression(mosa::VStream* stream, VError* err) {
  LanguageExpressionCreator creator;
  {
    std::lock_guard<std::mutex> lock(Creators().mutex);
    creator = Creators().expression;
  }
  if (creator == nullptr || stream == nullptr) {
    if (err) *err = DBZkError(kErrNotSupported);
    return nullptr;
  }
  DBZkLanguageExpression* e = creator(stream);
  if (err) *err = e != nullptr ? VE_OK : DBZkError(kErrDataDamaged);
  return e;
}

DBZkArrayOfValues* CDBZkManager::ReadArrayOfValues(mosa::OsType kind, mosa::VStream* stream, VError* err) {
  ArrayOfValuesCreator creator = nullptr;
  {
    std::lock_guard<std::mutex> lock(Creators().mutex);
    auto it = Creators().arrays.find(kind);
    if (it != Creators().arrays.end()) creator = it->second;
  }
  if (creator == nullptr || stream == nullptr) {
    if (err) *err = DBZkError(kErrNotSupported);
    return nullptr;
  }
  VError e = VE_OK;
  DBZkArrayOfValues* a = creator(stream, &e);
  if (a == nullptr && e == VE_OK) e = DBZkError(kErrDataDamaged);
  if (err) *err = a != nullptr ? VE_OK : e;
  return a;
}

CDBZkBase* CDBZkManager::CreateBase(const std::string& path, int32_t, CDBZkIntlManager* intl, VError* err,
                                    const DBZkUUID* uuid) {
  VError e = VE_OK;
  std::shared_ptr<DBZkRowStore> store(DBZkSqliteStore::Open(path, true, true, &e).release());
  if (!store) {
    Fail(err, e);
    return nullptr;
  }
  CDBZkIntlManager* useIntl = intl ? intl : CDBZkIntlManager::New("root");
  if (intl) intl->Retain();
  DBZkUUID id = (uuid && !IsNullUUID(*uuid)) ? *uuid : NewDBZkUUID();
  {
    DBZkStoreTxn tx(store.get());
    e = tx.Error();
    if (e == VE_OK) e = store->SetMeta(kMetaFormat, BytesOf(kFormatStructure));
    if (e == VE_OK) e = store->SetMeta(kMetaUUID, UUIDBytes(id));
    if (e == VE_OK) e = store->SetMeta(kMetaVersion, VersionBytes(kDBZkEngineVersion));
    if (e == VE_OK) e = store->SetMeta(kMetaIntl, IntlBytes(useIntl));
    if (e == VE_OK) e = store->WriteCatalogue("zk", DBZkCatalogue());
    DBZkCatalogue res = MakeResourcesCatalogue();
    if (e == VE_OK) e = store->WriteCatalogue("s", res);
    if (e == VE_OK) e = store->PrepareSpace("s");
    if (e == VE_OK) e = store->ApplyTable("s", res.tables[0], {});
    if (e == VE_OK) e = tx.Commit();
  }
  if (e != VE_OK) {
    useIntl->Release();
    Fail(err, e);
    return nullptr;
  }
  CDBZkBase* base = MakeBases(store, path, useIntl, err);
  useIntl->Release();
  return base;
}

CDBZkBase* CDBZkManager::OpenBase(const std::string& path, int32_t options, VError* err, bool writable) {
  if (options == kOpenReadOnly) writable = false;
  VError e = VE_OK;
  // Read-only until the checks pass: a refused file is left as it was.
  std::unique_ptr<DBZkSqliteStore> sqlite = DBZkSqliteStore::Open(path, false, writable, &e);
  DBZkSqliteStore* checked = sqlite.get();
  std::shared_ptr<DBZkRowStore> store(sqlite.release());
  if (!store) {
    Fail(err, e);
    return nullptr;
  }
  std::vector<uint8_t> b;
  bool found = false;
  if (store->GetMeta(kMetaFormat, &b, &found) != VE_OK || !found || StringOf(b) != kFormatStructure) {
    Fail(err, DBZkError(kErrCannotOpenFile));
    return nullptr;
  }
  uint64_t version = 0;
  if (store->GetMeta(kMetaVersion, &b, &found) != VE_OK || !found || !VersionFromBytes(b, &version) ||
      (version >> 32) > (kDBZkEngineVersion >> 32)) {
    Fail(err, DBZkError(kErrCannotOpenFile));
    return nullptr;
  }
  if (writable && (e = checked->BecomeWritable()) != VE_OK) {
    Fail(err, e);
    return nullptr;
  }
  store->GetMeta(kMetaIntl, &b, &found);
  CDBZkIntlManager* intl = IntlFromBytes(found ? b : std::vector<uint8_t>());
  CDBZkBase* base = MakeBases(store, path, intl, err);
  intl->Release();
  return base;
}

namespace {

CDBZkBase* MakeBases(std::shared_ptr<DBZkRowStore> store, const std::string& path, CDBZkIntlManager* intl,
                     VError* err);

}  // namespace

VError CDBZkManager::ReadFileInfo(const std::string& path, mosa::VValueBag** info, uint64_t* version,
                                  DBZkUUID* identity) {
  if (info) *info = nullptr;
  const VError unreadable = DBZkError(kErrFileInfoUnreadable);
  VError e = VE_OK;
  auto store = DBZkSqliteStore::Open(path, false, false, &e, true);
  if (!store) return unreadable;
  std::vector<uint8_t> b;
  bool found = false;
  if (store->GetMeta(kMetaFormat, &b, &found) != VE_OK || !found) return unreadable;
  std::string format = StringOf(b);
  if (format != kFormatStructure && format != kFormatData) return unreadable;
  uint64_t v = 0;
  if (store->GetMeta(kMetaVersion, &b, &found) != VE_OK || !found || !VersionFromBytes(b, &v)) return unreadable;
  DBZkUUID id{};
  if (store->GetMeta(kMetaUUID, &b, &found) != VE_OK || !found || !UUIDFromBytes(b, &id)) return unreadable;
  if (store->GetMeta(kMetaFileInfo, &b, &found) != VE_OK) return unreadable;
  VError bagErr = VE_OK;
  mosa::VValueBag* bag = BagFromBytes(b, &bagErr);
  if (bagErr != VE_OK) return unreadable;
  if (info) *info = bag;
  else if (bag) bag->Release();
  if (version) *version = v;
  if (identity) *identity = id;
  return VE_OK;
}

CDBZkUser* CDBZkManager::NewUser(const DBZkUUID* clientUUID) {
  if (clientUUID) return new CDBZkUser(*clientUUID, false);
  return new CDBZkUser(DBZkUUID{}, true);
}

CDBZkBaseContext* CDBZkManager::NewBaseContext(CDBZkBase* base, CDBZkUser* user) {
  return base ? base->NewContext(user) : nullptr;
}

namespace {

// Names: 1 to 31 characters, no leading digit, no leading or trailing space, none of the characters
// the language and the query syntax give a meaning.
bool IsValidName(const std::u16string& name) {
  if (name.empty() || name.size() > 31) return false;
  if (name.front() == u' ' || name.back() == u' ') return false;
  if (name.front() >= u'0' && name.front() <= u'9') return false;
  static const std::u16string kForbidden = u":;,'\"()[]{}<>=+-*/\\|&^%#$@!?~`.";
  for (char16_t c : name) {
    if (c < 0x20 || c == 0x7F || kForbidden.find(c) != std::u16string::npos) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
  }
  return true;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
  icu::UnicodeString ua(a.data(), int32_t(a.size()));
  icu::UnicodeString ub(b.data(), int32_t(b.size()));
  return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

}  // namespace

VError CDBZkManager::CheckTableName(const std::u16string& name, CDBZkBase* base, CDBZkTable* renamed) const {
  if (!IsValidName(name)) return DBZkError(kErrTableNameInvalid);
  if (base) {
    std::lock_guard<std::recursive_mutex> g(base->Core()->mutex);
    for (const auto& t : base->Core()->cat.tables) {
      if (renamed && renamed->GetTableNumber() == t.number) continue;
      if (SameName(t.name, name)) return DBZkError(kErrTableNameDuplicate);
    }
  }
  return VE_OK;
}

VError CDBZkManager::CheckFieldName(const std::u16string& name, CDBZkTable* table, CDBZkField* renamed) const {
  if (!IsValidName(name)) return DBZkError(kErrFieldNameInvalid);
  if (table) {
    DBZkBaseCore* core = table->GetOwner()->Core();
    std::lock_guard<std::recursive_mutex> g(core->mutex);
    const DBZkTableDef* t = core->cat.Table(table->GetTableNumber());
    if (t) {
      for (const auto& f : t->fields) {
        if (renamed && renamed->GetFieldNumber() == f.number) continue;
        if (SameName(f.name, name)) return DBZkError(kErrFieldNameDuplicate);
      }
    }
  }
  return VE_OK;
}

namespace {

CDBZkBase* MakeBases(std::shared_ptr<DBZkRowStore> store, const std::string& path, CDBZkIntlManager* intl,
                     VError* err) {
  std::vector<uint8_t> b;
  bool found = false;
  DBZkUUID id{};
  if (store->GetMeta(kMetaUUID, &b, &found) != VE_OK || !found || !UUIDFromBytes(b, &id)) {
    Fail(err, DBZkError(kErrCannotOpenFile));
    return nullptr;
  }
  store->SetIntlManager(intl);

  auto core = std::make_shared<DBZkBaseCore>();
  core->catStore = store;
  core->catNs = "zk";
  core->structurePath = path;
  core->uuid = id;
  core->intl = intl;
  intl->Retain();

  auto score = std::make_shared<DBZkBaseCore>();
  score->structureBase = true;
  score->catStore = store;
  score->catNs = "s";
  score->dataStore = store;
  score->dataNs = "s";
  score->structurePath = path;
  score->dataPath = path;
  score->uuid = id;
  score->dataUUID = id;
  score->intl = intl;
  intl->Retain();

  VError e = store->ReadCatalogue("zk", &core->cat);
  if (e == VE_OK) e = store->ReadCatalogue("s", &score->cat);
  core->saved = core->cat;
  score->saved = score->cat;
  if (e == VE_OK) e = score->ApplyCatalogueToData();
  if (e == VE_OK) e = score->LoadNextRecordNumbers();
  if (e == VE_OK) e = score->RecoverUndo();
  if (e != VE_OK) {
    Fail(err, e == DBZkError(kErrCannotOpenFile) ? e : DBZkError(kErrDataDamaged));
    return nullptr;
  }
  CDBZkBase* base = CDBZkBase::MakeBase(core);
  CDBZkBase* sbase = CDBZkBase::MakeBase(score);
  base->SetStructureBase(sbase);
  if (err) *err = VE_OK;
  return base;
}

}  // namespace

}  // namespace dbmg
