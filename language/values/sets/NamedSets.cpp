// Named selections and named sets: objects, lists and name scopes.
#include "language/values/sets/NamedSets.h"

#include <atomic>

#include "core/base/system/StructureServices.h"
#include "language/values/text/LanguageTerms.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VValue.h"

namespace {

std::atomic<uint32_t> gSelectionsMade{0};
std::atomic<uint32_t> gSetsMade{0};

constexpr char16_t kLozenge = 0x25CA;
const mosa::VString& UserSetName() {
  static const mosa::VString sName("UserSet");
  return sName;
}

uint8_t Classify(const mosa::VString& name, bool remote, bool sets, mosa::VString& stored) {
  stored.Clear();
  if (name.IsNull() || name.GetLength() == 0) return kNameScopeProcess;
  const std::u16string_view v = name.View();
  if (v[0] == u'$' && remote) {
    stored = mosa::VString(v.substr(1));
    return kNameScopeClient;
  }
  if (v.size() >= 2 && v[0] == u'<' && v[1] == u'>') {
    stored = mosa::VString(v.substr(2));
    return kNameScopeInterprocess;
  }
  if (v[0] == kLozenge) {
    stored = mosa::VString(v.substr(1));
    return kNameScopeInterprocess;
  }
  if (sets && name.EqualToString(UserSetName(), false)) {
    stored = UserSetName();
    return kNameScopeClient;
  }
  stored = name;
  return kNameScopeProcess;
}

void DisplayName(uint8_t scope, const mosa::VString& stored, bool sets, mosa::VString& out) {
  if (scope == kNameScopeInterprocess) {
    out = InterprocessPrefix();
    out.AppendString(stored);
  } else if (scope == kNameScopeClient && !(sets && stored.EqualToString(UserSetName(), false))) {
    out = mosa::VString("$");
    out.AppendString(stored);
  } else {
    out = stored;
  }
}

template <class T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

uint8_t ClassifyNamedSelectionName(const mosa::VString& name, bool remote, mosa::VString& stored) {
  return Classify(name, remote, false, stored);
}

uint8_t ClassifyNamedSetName(const mosa::VString& name, bool remote, mosa::VString& stored) {
  return Classify(name, remote, true, stored);
}

void NamedSelectionDisplayName(uint8_t scope, const mosa::VString& stored, mosa::VString& out) {
  DisplayName(scope, stored, false, out);
}

void NamedSetDisplayName(uint8_t scope, const mosa::VString& stored, mosa::VString& out) {
  DisplayName(scope, stored, true, out);
}

// ---- VNamedSelection

VNamedSelection::VNamedSelection(oldmosa::VDBZkTableProxy* table, const mosa::VString& name,
                                 dbmg::CDBZkSelection* selection, int32_t position, bool cut)
    : fTable(table),
      fName(name),
      fSelection(selection),
      fPosition(position),
      fStamp((gSelectionsMade.fetch_add(1) + 1) << 16),
      fCut(cut ? 1 : 0) {}

VNamedSelection::~VNamedSelection() { ReleaseAndClear(fSelection); }

int16_t VNamedSelection::GetTableNumber() const { return fTable != nullptr ? fTable->GetTableNumber() : 0; }

dbmg::CDBZkSelection* VNamedSelection::TakeSelection() {
  dbmg::CDBZkSelection* s = fSelection;
  fSelection = nullptr;
  return s;
}

int32_t VNamedSelection::CountRecords() const { return fSelection != nullptr ? int32_t(fSelection->Count()) : 0; }

int32_t VNamedSelection::GetRecordNumberAt(int32_t position) const {
  if (fSelection == nullptr || position < 0 || position >= fSelection->Count()) return -1;
  return fSelection->GetRecordNumberAt(int64_t(position) + 1);
}

// ---- VNamedSet

VNamedSet::VNamedSet(oldmosa::VDBZkTableProxy* table, const mosa::VString& name, dbmg::CDBZkSet* set,
                     int32_t record, int32_t position)
    : fTable(table),
      fName(name),
      fSet(set),
      fRecord(record),
      fPosition(position),
      fStamp((gSetsMade.fetch_add(1) + 1) << 16) {}

VNamedSet::~VNamedSet() { ReleaseAndClear(fSet); }

int16_t VNamedSet::GetTableNumber() const { return fTable != nullptr ? fTable->GetTableNumber() : 0; }

void VNamedSet::ReplaceSet(dbmg::CDBZkSet* set) {
  if (set == fSet) return;
  ReleaseAndClear(fSet);
  fSet = set;
}

dbmg::CDBZkSet* VNamedSet::TakeSet() {
  dbmg::CDBZkSet* s = fSet;
  fSet = nullptr;
  return s;
}

// ---- VUserSet

VUserSet::VUserSet(oldmosa::VDBZkTableProxy* table)
    : VNamedSet(table, UserSetName(), table != nullptr ? table->NewSet() : nullptr, -1, -1) {}

void VUserSet::AddRecord(int32_t record) {
  if (fSet != nullptr) fSet->Add(record);
  Touch();
}

void VUserSet::RemoveRecord(int32_t record) {
  if (fSet != nullptr) fSet->Remove(record);
  Touch();
}

void VUserSet::Clear() {
  if (fSet != nullptr) fSet->Clear();
  Touch();
}

bool VUserSet::ReplaceBits(const dbmg::CDBZkSet& other) {
  dbmg::CDBZkSet* copy = other.Clone();
  if (copy == nullptr) return false;
  ReplaceSet(copy);
  Touch();
  return true;
}

int32_t VUserSet::Count() const { return fSet != nullptr ? int32_t(fSet->Count()) : 0; }

bool VUserSet::Contains(int32_t record) const { return fSet != nullptr && fSet->Contains(record); }

void VUserSet::FillFromSelection(const dbmg::CDBZkSelection* selection) {
  dbmg::CDBZkSet* set = selection != nullptr ? selection->ToSet() : fTable != nullptr ? fTable->NewSet() : nullptr;
  if (set == nullptr) return;
  ReplaceSet(set);
  Touch();
}

void VUserSet::Reset() {
  dbmg::CDBZkSet* set = fTable != nullptr ? fTable->NewSet() : nullptr;
  if (set != nullptr)
    ReplaceSet(set);
  else if (fSet != nullptr)
    fSet->Clear();
  Touch();
}

dbmg::CDBZkSet* VUserSet::SwapForEmpty() {
  dbmg::CDBZkSet* old = TakeSet();
  fSet = fTable != nullptr ? fTable->NewSet() : nullptr;
  Touch();
  return old;
}

// ---- Lists

bool VNameOrder::operator()(const mosa::VString& a, const mosa::VString& b) const {
  return a.CompareToString(b, false) == mosa::CR_SMALLER;
}

VNamedSelectionList::~VNamedSelectionList() {
  for (auto& [name, selection] : fEntries) selection->Release();
}

void VNamedSelectionList::Store(const mosa::VString& name, VNamedSelection* selection) {
  if (selection == nullptr) return;
  VNamedSelection* old = nullptr;
  {
    std::lock_guard<std::mutex> g(fMutex);
    auto it = fEntries.find(name);
    if (it != fEntries.end() && it->second == selection) return;
    selection->Retain();
    if (it != fEntries.end()) {
      old = it->second;
      it->second = selection;
    } else {
      fEntries.emplace(name, selection);
    }
    ++fCounter;
  }
  if (old != nullptr) old->Release();  // outside the lock: it may free engine objects
}

VNamedSelection* VNamedSelectionList::Find(const mosa::VString& name) const {
  std::lock_guard<std::mutex> g(fMutex);
  auto it = fEntries.find(name);
  if (it == fEntries.end()) return nullptr;
  it->second->Retain();
  return it->second;
}

bool VNamedSelectionList::Remove(const mosa::VString& name) {
  VNamedSelection* old = nullptr;
  {
    std::lock_guard<std::mutex> g(fMutex);
    auto it = fEntries.find(name);
    if (it == fEntries.end()) return false;
    old = it->second;
    fEntries.erase(it);
    ++fCounter;
  }
  old->Release();
  return true;
}

int32_t VNamedSelectionList::GetChangeCounter() const {
  std::lock_guard<std::mutex> g(fMutex);
  return fCounter;
}

std::vector<mosa::VString> VNamedSelectionList::GetNames() const {
  std::lock_guard<std::mutex> g(fMutex);
  std::vector<mosa::VString> names;
  for (const auto& [name, selection] : fEntries) names.push_back(name);
  return names;
}

VNamedSetList::~VNamedSetList() {
  for (auto& [name, set] : fEntries) set->Release();
}

void VNamedSetList::Store(const mosa::VString& name, VNamedSet* set) {
  if (set == nullptr) return;
  VNamedSet* old = nullptr;
  {
    std::lock_guard<std::mutex> g(fMutex);
    ++fCounter;
    auto it = fEntries.find(name);
    if (it != fEntries.end() && it->second == set) return;
    set->Retain();
    if (it != fEntries.end()) {
      old = it->second;
      it->second = set;
    } else {
      fEntries.emplace(name, set);
    }
  }
  if (old != nullptr) old->Release();
}

VNamedSet* VNamedSetList::Find(const mosa::VString& name) const {
  std::lock_guard<std::mutex> g(fMutex);
  auto it = fEntries.find(name);
  if (it == fEntries.end()) return nullptr;
  it->second->Retain();
  return it->second;
}

bool VNamedSetList::Remove(const mosa::VString& name) {
  VNamedSet* old = nullptr;
  {
    std::lock_guard<std::mutex> g(fMutex);
    ++fCounter;
    auto it = fEntries.find(name);
    if (it == fEntries.end()) return false;
    old = it->second;
    fEntries.erase(it);
  }
  old->Release();
  return true;
}

int32_t VNamedSetList::GetChangeCounter() const {
  std::lock_guard<std::mutex> g(fMutex);
  return fCounter;
}

std::vector<mosa::VString> VNamedSetList::GetNames() const {
  std::lock_guard<std::mutex> g(fMutex);
  std::vector<mosa::VString> names;
  for (const auto& [name, set] : fEntries) names.push_back(name);
  return names;
}

void VNamedSetList::SetRemoteTable(const mosa::VString& name, int32_t table) {
  std::lock_guard<std::mutex> g(fMutex);
  fRemoteTables[name] = table;
}

bool VNamedSetList::GetRemoteTable(const mosa::VString& name, int32_t* table) const {
  std::lock_guard<std::mutex> g(fMutex);
  auto it = fRemoteTables.find(name);
  if (it == fRemoteTables.end()) return false;
  if (table != nullptr) *table = it->second;
  return true;
}

void VNamedSetList::ForgetRemoteTable(const mosa::VString& name) {
  std::lock_guard<std::mutex> g(fMutex);
  fRemoteTables.erase(name);
}
