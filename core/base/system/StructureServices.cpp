// Table and field proxies over the storage engine's catalogue, and the installable provider of
// the databases' tables.
#include "core/base/system/StructureServices.h"

#include <algorithm>

#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

namespace {
IStructureProvider gDefaultProvider;
IStructureProvider* gProvider = &gDefaultProvider;
FormListDeleter gFormListDeleter = nullptr;

mosa::VString NameOf(const std::u16string& s) { return mosa::VString(s); }
std::u16string U16(const mosa::VString& s) { return std::u16string(s.View()); }

bool BagBool(const mosa::VValueBag* bag, const char* key, bool def) {
  bool v = def;
  if (bag != nullptr && !bag->GetBool(key, v)) v = def;
  return v;
}

void ToPString(const mosa::VString& s, uint8_t* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  VStringToPString(s, buffer, std::min<int32_t>(size - 1, 255));
}

// The relation from a subtable's link field to the parent's subtable field.
dbmg::CDBZkTable* RetainSubtableOf(dbmg::CDBZkField* field) {
  if (field == nullptr || field->GetValueKind() != mosa::VK_SUBTABLE) return nullptr;
  dbmg::CDBZkTable* owner = field->GetOwner();
  for (const auto& r : owner->GetOneToManyRelations()) {
    mosa::VRefPtr<dbmg::CDBZkField> dest(r->RetainDestination());
    if (!dest || dest.Get() != field) continue;
    mosa::VRefPtr<dbmg::CDBZkField> source(r->RetainSource());
    if (!source || source->GetValueKind() != mosa::VK_SUBTABLE_KEY) continue;
    dbmg::CDBZkTable* t = source->GetOwner();
    if (t != nullptr) t->Retain();
    return t;
  }
  return nullptr;
}
}  // namespace

// ---- Type map

uint8_t LanguageTypeOfEngineKind(int32_t kind, int32_t realKind, int32_t limitingLength, int32_t* alphaLength,
                                 bool valueKind) {
  if (alphaLength != nullptr) *alphaLength = 0;
  switch (kind) {
    case 1: return kFieldBoolean;
    case 2: case 4: case 16: return kFieldLongInteger;
    case 3: return kFieldInteger;
    case 5: return kFieldInteger64;
    case 6: return kFieldReal;
    case 7: return valueKind ? kFieldReal : kFieldNumeric;
    case 8: return kFieldDate;
    case 9: return kFieldTime;
    case 10:
    case 14: {
      if (valueKind) return kFieldUnicodeText;
      if (kind == 10 && realKind == 13) return kFieldAlpha;  // a UUID kept as a string
      if (limitingLength >= 1 && limitingLength <= 255) {
        if (alphaLength != nullptr) *alphaLength = limitingLength;
        return kFieldAlpha;
      }
      return kFieldText;
    }
    case 12: return valueKind ? kFieldPictureValue : kFieldPicture;
    case 15: return kFieldSubtable;
    case 18: return kFieldBlob;
    default: return kFieldUndefined;
  }
}

uint8_t GetLanguageTypeOfEngineField(const dbmg::CDBZkField* field, int32_t* alphaLength, bool valueKind) {
  if (field == nullptr) {
    if (alphaLength != nullptr) *alphaLength = 0;
    return kFieldUndefined;
  }
  return LanguageTypeOfEngineKind(int32_t(field->GetValueKind()), int32_t(field->GetRealKind()), field->GetWidth(),
                                  alphaLength, valueKind);
}

void SetFormListDeleter(FormListDeleter deleter) { gFormListDeleter = deleter; }

// ---- Construction

VDBZkTableProxy::VDBZkTableProxy(dbmg::CDBZkTable* table) : fTable(table) {
  if (fTable == nullptr) return;
  fTable->Retain();
  fTableNumber = int16_t(fTable->GetTableNumber());
  fStamp = fTable->GetDefinitionStamp();
  RefreshTableAttributes();
  int32_t count = fTable->CountFields();
  fFields.resize(size_t(std::max(count, 0)));
  for (int32_t i = 1; i <= count; ++i) {
    dbmg::CDBZkField* f = fTable->RetainField(i);
    FillEntry(fFields[size_t(i - 1)], f);
    if (f != nullptr) f->Release();
  }
}

VDBZkTableProxy::VDBZkTableProxy(VDBZkTableProxy* parent, VDBZkTableProxy* top)
    : fParent(parent), fTwin(top) {
  if (top == nullptr) return;
  fFormList = top->fFormList;
  fTable = top->fTable;
  if (fTable != nullptr) fTable->Retain();
  fFields.reserve(top->fFields.size());
  for (const TableFieldEntry& e : top->fFields) {
    TableFieldEntry copy = e;
    copy.ownsView = false;
    if (copy.field != nullptr) copy.field->Retain();
    fFields.push_back(copy);
  }
}

VDBZkTableProxy::~VDBZkTableProxy() {
  if (fTable != nullptr) fTable->Release();
  for (TableFieldEntry& e : fFields) {
    if (e.ownsView) delete e.view;
    if (e.field != nullptr) e.field->Release();
  }
  if (fParent == nullptr && fFormList != nullptr && gFormListDeleter != nullptr) gFormListDeleter(fFormList);
  for (VDBZkTableProxy* v : fRetired) delete v;
}

void VDBZkTableProxy::FillEntry(TableFieldEntry& e, dbmg::CDBZkField* field) {
  if (field != nullptr) field->Retain();
  if (e.field != nullptr) e.field->Release();
  e.field = field;
  e.kind = GetLanguageTypeOfEngineField(field, nullptr, false);
  e.stamp = field != nullptr ? field->GetDefinitionStamp() : 0;
  e.defined = field != nullptr;
}

void VDBZkTableProxy::EmptyEntry(TableFieldEntry& e) {
  if (e.field != nullptr) e.field->Release();
  e.field = nullptr;
  e.kind = kFieldUndefined;
  e.stamp = 0;
  e.defined = false;
}

bool VDBZkTableProxy::RetireView(TableFieldEntry& e) {
  if (e.view == nullptr) return true;
  if (!e.view->DetachSubtableView(this)) return false;
  if (e.ownsView && std::find(fRetired.begin(), fRetired.end(), e.view) == fRetired.end()) fRetired.push_back(e.view);
  e.view = nullptr;
  e.ownsView = false;
  return true;
}

// ---- Table

void VDBZkTableProxy::SetName(const mosa::VString& name) {
  if (fTable != nullptr) {
    fTable->SetName(U16(name));
    return;
  }
  fName = name;
}

void VDBZkTableProxy::GetName(mosa::VString& name) const {
  if (fTable != nullptr) {
    name = NameOf(fTable->GetName());
    return;
  }
  name = fName;
}

void VDBZkTableProxy::GetNamePString(uint8_t* buffer, int32_t size) const {
  mosa::VString name;
  GetName(name);
  ToPString(name, buffer, size);
}

mosa::VError VDBZkTableProxy::SetName(const mosa::VString& name, VZkDatabase*, dbmg::CDBZkBaseContext*) {
  // The engine renames without a context of its own; the database and context are not needed.
  if (fTable == nullptr) return mosa::VE_MOSA_UNKNOWN_ERROR;
  return fTable->SetName(U16(name));
}

int16_t VDBZkTableProxy::GetRootTableNumber() const {
  const VDBZkTableProxy* p = this;
  while (p->fParent != nullptr) p = p->fParent;
  return p->fTableNumber;
}

VZkDatabase* VDBZkTableProxy::GetDatabase() const { return gProvider->GetCurrentDatabase(); }

dbmg::CDBZkTable* VDBZkTableProxy::RetainTable() const {
  if (fTable != nullptr) fTable->Retain();
  return fTable;
}

dbmg::CDBZkSet* VDBZkTableProxy::NewSet() const { return fTable != nullptr ? fTable->NewSet() : nullptr; }

bool VDBZkTableProxy::HasTableUUID(const mosa::VUUID::Bytes& uuid) const {
  return fTable != nullptr && fTable->GetUUID() == uuid;
}

VDBZkTableProxy* VDBZkTableProxy::GetParentTableProxy(int16_t* fieldNumber) const {
  if (fieldNumber != nullptr) *fieldNumber = fParent != nullptr ? fParent->GetSubtableFieldNumber(this) : 0;
  return fParent;
}

int16_t VDBZkTableProxy::GetSubtableFieldNumber(const VDBZkTableProxy* child) const {
  if (child == nullptr) return 0;
  for (size_t i = 0; i < fFields.size(); ++i) {
    if (fFields[i].view == child) return int16_t(i + 1);
  }
  return 0;
}

void VDBZkTableProxy::GetBracketedName(mosa::VString& out) const {
  mosa::VString name;
  if (fParent != nullptr) {
    fParent->GetName(name);
    mosa::VString field;
    GetFieldName(fParent, fParent->GetSubtableFieldNumber(this), field);
    out = mosa::VString("[");
    out.AppendString(name).AppendCString("]").AppendString(field);
    return;
  }
  GetName(name);
  out = mosa::VString("[");
  out.AppendString(name).AppendCString("]");
}

void VDBZkTableProxy::GetBracketedNamePString(uint8_t* buffer, int32_t size) const {
  mosa::VString s;
  GetBracketedName(s);
  ToPString(s, buffer, size);
}

bool VDBZkTableProxy::HasTrigger(uint8_t event) const {
  return event >= 1 && event <= 4 && fTriggers[event - 1];
}

void VDBZkTableProxy::SetFormList(VFormList* list) {
  if (list == fFormList) return;
  if (fParent == nullptr && fFormList != nullptr && gFormListDeleter != nullptr) gFormListDeleter(fFormList);
  fFormList = list;
  if (fTwin != nullptr && fParent == nullptr) fTwin->fFormList = list;
}

// ---- Fields

void VDBZkTableProxy::AppendField(const mosa::VString& name, VDBZkTableProxy* subtable) {
  TableFieldEntry e;
  e.kind = subtable != nullptr ? kFieldSubtable : kFieldAlpha;
  e.defined = true;
  e.name = name;
  e.view = subtable;
  fFields.push_back(e);
}

void VDBZkTableProxy::AppendDeletedField() { fFields.push_back(TableFieldEntry{}); }

bool VDBZkTableProxy::IsFieldDefined(int32_t f) const {
  return f >= 1 && f <= CountFieldSlots() && fFields[size_t(f - 1)].defined;
}

// GetNextFieldIndex lives with the structure iterators.

VDBZkTableProxy* VDBZkTableProxy::GetSubtableProxy(const VDBZkTableProxy* proxy, int16_t n) {
  if (proxy == nullptr || !proxy->IsFieldDefined(n)) return nullptr;
  return proxy->fFields[size_t(n - 1)].view;
}

void VDBZkTableProxy::GetFieldName(const VDBZkTableProxy* proxy, int16_t n, mosa::VString& name) {
  if (proxy == nullptr || !proxy->IsFieldDefined(n)) {
    name.Clear();
    return;
  }
  const TableFieldEntry& e = proxy->fFields[size_t(n - 1)];
  if (e.field != nullptr) name = NameOf(e.field->GetName());
  else name = e.name;
}

void VDBZkTableProxy::GetFieldNamePString(const VDBZkTableProxy* proxy, int16_t n, uint8_t* buffer,
                                          int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  mosa::VString name;
  GetFieldName(proxy, n, name);
  ToPString(name, buffer, size);
}

dbmg::CDBZkField* VDBZkTableProxy::RetainField(int16_t n) const {
  if (n < 1 || n > CountFieldSlots()) return nullptr;
  dbmg::CDBZkField* f = fFields[size_t(n - 1)].field;
  if (f != nullptr) f->Retain();
  return f;
}

int16_t VDBZkTableProxy::FindFieldByName(const mosa::VString& name) const {
  for (int32_t f = CountFieldSlots(); f >= 1; --f) {
    if (!IsFieldDefined(f)) continue;
    mosa::VString fieldName;
    GetFieldName(this, int16_t(f), fieldName);
    if (EqualToSameKind_Like(fieldName, name)) return int16_t(f);
  }
  return 0;
}

void VDBZkTableProxy::GetFieldReference(int16_t n, mosa::VString& out) const {
  GetBracketedName(out);
  if (n == 0) return;
  if (fParent != nullptr) out.AppendCString("'");
  mosa::VString name;
  GetFieldName(this, n, name);
  out.AppendString(name);
}

void VDBZkTableProxy::GetFieldReferencePString(int16_t n, uint8_t* buffer, int32_t size) const {
  mosa::VString s;
  GetFieldReference(n, s);
  ToPString(s, buffer, size);
}

mosa::VError VDBZkTableProxy::SetFieldName(int16_t n, const mosa::VString& name, VZkDatabase*,
                                           dbmg::CDBZkBaseContext*) {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  if (!f) return mosa::VE_MOSA_UNKNOWN_ERROR;
  return f->SetName(U16(name));
}

bool VDBZkTableProxy::IsSubtableField(int16_t n) const {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  return f && f->GetValueKind() == mosa::VK_SUBTABLE;
}

VDBZkTableProxy* VDBZkTableProxy::GetSubtableProxy(int16_t n) {
  if (n == 0) return this;
  if (n < 1 || n > CountFieldSlots() || fFields[size_t(n - 1)].kind != kFieldSubtable) return nullptr;
  return fFields[size_t(n - 1)].view;
}

uint8_t VDBZkTableProxy::GetFieldKind(int16_t n) const {
  return n >= 1 && n <= CountFieldSlots() ? fFields[size_t(n - 1)].kind : kFieldUndefined;
}

uint8_t VDBZkTableProxy::GetFieldType(int16_t n, int32_t* alphaLength, bool valueKind) const {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  return GetLanguageTypeOfEngineField(f.Get(), alphaLength, valueKind);
}

bool VDBZkTableProxy::IsFieldIndexed(int16_t n) const {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  return f && f->IsIndexed();
}

void VDBZkTableProxy::GetFieldStamps(std::vector<int32_t>& out) const {
  out.clear();
  for (const TableFieldEntry& e : fFields) out.push_back(e.stamp);
}

// ---- Life cycle

VDBZkTableProxy* VDBZkTableProxy::MakeSubtableView(VDBZkTableProxy* parent) {
  if (fParent != nullptr || fTwin != nullptr) return nullptr;
  auto* view = new VDBZkTableProxy(parent, this);
  fTwin = view;
  return view;
}

bool VDBZkTableProxy::ResolveSubtables(VZkDatabase* database) {
  for (TableFieldEntry& e : fFields) {
    if (e.kind != kFieldSubtable) continue;
    if (e.view != nullptr || e.field == nullptr || database == nullptr) return false;
    mosa::VRefPtr<dbmg::CDBZkTable> sub(RetainSubtableOf(e.field));
    if (!sub || sub->GetTableNumber() == 0) return false;
    VDBZkTableProxy* top = gProvider->GetTableProxy(database, int16_t(sub->GetTableNumber()));
    VDBZkTableProxy* view = top != nullptr ? top->MakeSubtableView(this) : nullptr;
    if (view == nullptr) return false;
    e.view = view;
    e.ownsView = true;
  }
  return true;
}

void VDBZkTableProxy::UpdateField(dbmg::CDBZkField* field, int32_t* counter) {
  if (field == nullptr) return;
  int32_t p = field->GetFieldNumber();
  if (p < 1) return;
  if (size_t(p) > fFields.size()) {
    fFields.resize(size_t(p));
    FillEntry(fFields[size_t(p - 1)], field);
  } else {
    TableFieldEntry& e = fFields[size_t(p - 1)];
    uint8_t oldKind = e.kind;
    FillEntry(e, field);
    if (e.kind != kFieldSubtable && e.view != nullptr) RetireView(e);
    if (e.kind != oldKind && counter != nullptr) ++*counter;
  }
  if (fParent == nullptr && fTwin != nullptr) fTwin->UpdateField(field, nullptr);
}

void VDBZkTableProxy::RemoveField(const mosa::VUUID::Bytes& uuid) {
  for (TableFieldEntry& e : fFields) {
    if (e.field == nullptr || e.field->GetUUID() != uuid) continue;
    if (!RetireView(e)) return;
    EmptyEntry(e);
    return;
  }
}

bool VDBZkTableProxy::RemoveTable(const mosa::VUUID::Bytes& uuid) {
  if (fTable == nullptr || fTable->GetUUID() != uuid) return true;
  for (TableFieldEntry& e : fFields) {
    if (e.field == nullptr) continue;
    if (RetireView(e)) EmptyEntry(e);
  }
  fVisible = false;
  fTrashed = true;
  fTable->Release();
  fTable = nullptr;
  return true;
}

bool VDBZkTableProxy::DetachSubtableView(VDBZkTableProxy* parent) {
  if (fParent != parent) return false;
  if (fTwin != nullptr && fTwin->fParent == nullptr && fTwin->fTwin == this) fTwin->fTwin = nullptr;
  if (fTable != nullptr) {
    for (TableFieldEntry& e : fFields) EmptyEntry(e);
    fVisible = false;
    fTrashed = true;
    fTable->Release();
    fTable = nullptr;
  }
  return true;
}

void VDBZkTableProxy::Synchronize(bool force, bool* changed, int32_t* counter) {
  if (changed != nullptr) *changed = false;
  if (fTable == nullptr) return;
  int32_t stamp = fTable->GetDefinitionStamp();
  bool differs = stamp != fStamp;
  if (changed != nullptr) *changed = differs;
  if (!differs && !force) return;
  RefreshTableAttributes();
  int32_t count = std::max<int32_t>(int32_t(fFields.size()), fTable->CountFields());
  for (int32_t i = 1; i <= count; ++i) {
    mosa::VRefPtr<dbmg::CDBZkField> f(i <= fTable->CountFields() ? fTable->RetainField(i) : nullptr);
    int32_t newStamp = f ? f->GetDefinitionStamp() : 0;
    TableFieldEntry* old = size_t(i) <= fFields.size() ? &fFields[size_t(i - 1)] : nullptr;
    if (old != nullptr && old->field != nullptr) {
      mosa::VUUID::Bytes oldUUID = old->field->GetUUID();
      if (f && f->GetUUID() == oldUUID) {
        if (newStamp != old->stamp || force) UpdateField(f.Get(), counter);
      } else if (f) {
        RemoveField(oldUUID);
        UpdateField(f.Get(), nullptr);
        if (counter != nullptr) ++*counter;
      } else {
        RemoveField(oldUUID);
        if (counter != nullptr) ++*counter;
      }
    } else if (f) {
      UpdateField(f.Get(), nullptr);
    }
  }
  fStamp = stamp;
}

void VDBZkTableProxy::RefreshTableAttributes() {
  if (fParent != nullptr || fTable == nullptr) return;
  mosa::VRefPtr<mosa::VValueBag> bag(fTable->RetainExtraProperties());
  fTriggers[0] = BagBool(bag.Get(), "trigger_insert", false);
  fTriggers[1] = BagBool(bag.Get(), "trigger_update", false);
  fTriggers[2] = BagBool(bag.Get(), "trigger_delete", false);
  fTriggers[3] = BagBool(bag.Get(), "trigger_load", false);
  fVisible = BagBool(bag.Get(), "visible", true);
  fTrashed = BagBool(bag.Get(), "trashed", false);
}

bool VDBZkTableProxy::SetTrashed(bool trashed, dbmg::CDBZkBaseContext*) {
  if (fTable == nullptr) return false;
  mosa::VRefPtr<mosa::VValueBag> bag(fTable->RetainExtraProperties());
  if (!bag) bag = mosa::VRefPtr<mosa::VValueBag>(new mosa::VValueBag());
  if (trashed) bag->SetBool("trashed", true);
  else bag->RemoveAttribute("trashed");
  if (fTable->SetExtraProperties(bag.Get()) != mosa::VE_OK) return false;
  fTrashed = trashed;
  return true;
}

// ---- Provider and current-database services

bool IsValidTableNumber(int16_t n) { return n >= 1 && GetTableProxy(n) != nullptr; }

void SetStructureProvider(IStructureProvider* provider) {
  gProvider = provider != nullptr ? provider : &gDefaultProvider;
}

IStructureProvider* GetStructureProvider() { return gProvider; }

VDBZkTableProxy* GetTableProxy(int16_t n) { return GetTableProxyOf(gProvider->GetCurrentDatabase(), n); }
int16_t GetFirstTableNumber() {
  VZkDatabase* database = gProvider->GetCurrentDatabase();
  return database != nullptr ? gProvider->GetFirstTableNumber(database) : 0;
}
int16_t GetNextTableNumber(int16_t n) { return GetNextTableNumberOf(gProvider->GetCurrentDatabase(), n); }
int16_t CountTables() { return CountTablesOf(gProvider->GetCurrentDatabase()); }

int16_t CountTablesOf(VZkDatabase* database) {
  return database != nullptr ? gProvider->CountTables(database) : 0;
}

int16_t GetNextTableNumberOf(VZkDatabase* database, int16_t n) {
  return database != nullptr ? gProvider->GetNextTableNumber(database, n) : 0;
}

VDBZkTableProxy* GetTableProxyOf(VZkDatabase* database, int16_t n) {
  return database != nullptr ? gProvider->GetTableProxy(database, n) : nullptr;
}

int16_t FindTableByName(const mosa::VString& name) {
  VZkDatabase* database = gProvider->GetCurrentDatabase();
  if (database == nullptr) return 0;
  for (int16_t t = gProvider->GetFirstTableNumber(database); t != 0; t = GetNextTableNumberOf(database, t)) {
    VDBZkTableProxy* proxy = GetTableProxyOf(database, t);
    if (proxy == nullptr) continue;
    mosa::VString tableName;
    proxy->GetName(tableName);
    if (EqualToSameKind_Like(tableName, name)) return t;
  }
  return 0;
}

}  // namespace oldmosa

namespace oldmosa {

bool EqualToSameKind_Like(const mosa::VString& name, const mosa::VString& pattern) {
  return name.EqualToString_Like(pattern, false);
}

int16_t FindTableByPString(const uint8_t* name) {
  return name != nullptr ? FindTableByName(PStringToVString(name)) : 0;
}

bool TableStubQuery() { return false; }

void VDBZkTableProxy::GetNameClassic(VValue& out) const {
  mosa::VString name;
  GetName(name);
  SetClassicValueFromVString(out, name);
}

void VDBZkTableProxy::GetFieldNameClassic(int16_t n, VValue& out) const {
  mosa::VString name;
  GetFieldName(this, n, name);
  SetClassicValueFromVString(out, name);
}

void VDBZkTableProxy::GetFieldReferenceClassic(int16_t n, VValue& out) const {
  uint8_t buffer[256];
  GetFieldReferencePString(n, buffer, sizeof(buffer));
  SetClassicValueFromVString(out, PStringToVString(buffer));
}

}  // namespace oldmosa
