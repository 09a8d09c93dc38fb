// Tables of the application database: proxies of the catalogue's tables, their entries in the
// structure description, the project and table form lists, the forms and trigger of tables
// missing from the catalogue rescued into the project, and the recent tables.
#include <algorithm>
#include <cstring>

#include "app/database/VZkDatabase_application.h"
#include "core/base/text-conversion/PStringText.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

int32_t EntryOffset(int16_t table, int32_t offset) {
  return oldmosa::kStructureDescriptionSize + oldmosa::kStructureTableEntrySize * (table - 1) + offset;
}

// The first of name, name_1, name_2... that taken() refuses, as at most 31 Mac characters.
template <class Taken>
mosa::VString FirstFreeName(const mosa::VString& base, Taken taken) {
  for (int32_t suffix = 0; suffix < 100000; ++suffix) {
    mosa::VString candidate = base;
    if (suffix > 0) candidate.AppendString(mosa::VString(("_" + std::to_string(suffix)).c_str()));
    uint8_t p[32];
    oldmosa::VStringToPString(candidate, p, 31);
    mosa::VString cut = oldmosa::PStringToVString(p);
    if (!taken(cut)) return cut;
  }
  return base;
}

}  // namespace

// ---- Description entries

int16_t VZkDatabase_application_impl::DescriptionTableCount() const {
  Handle d = fStructureDescription;
  if (d == nullptr || GetHandleSize(d) < oldmosa::kDescriptionTableCount + 2) return 0;
  int16_t count;
  std::memcpy(&count, *d + oldmosa::kDescriptionTableCount, 2);
  // Entries the handle does not hold do not count.
  int64_t room = (int64_t(GetHandleSize(d)) - oldmosa::kStructureDescriptionSize) / oldmosa::kStructureTableEntrySize;
  return int16_t(std::max<int64_t>(0, std::min<int64_t>(count, room)));
}

int32_t VZkDatabase_application_impl::EntryLong(int16_t table, int32_t offset) const {
  if (table < 1 || table > DescriptionTableCount()) return 0;
  int32_t v;
  std::memcpy(&v, *fStructureDescription + EntryOffset(table, offset), 4);
  return v;
}

bool VZkDatabase_application_impl::SetEntryLong(int16_t table, int32_t offset, int32_t value) {
  if (table < 1 || table > DescriptionTableCount()) return false;
  std::memcpy(*fStructureDescription + EntryOffset(table, offset), &value, 4);
  return true;
}

// ---- Open steps

bool VZkDatabase_application_impl::InitTableProxies() {
  if (fEngineBase == nullptr || !BuildTableProxies()) return false;
  if (fStructureDescription == nullptr) return false;
  int16_t count = CountTableSlots();
  // Grows the description when it names fewer tables than the catalogue.
  int16_t recorded = DescriptionTableCount();
  if (recorded < count && !FitDescriptionToTables(count)) return false;
  RescueOrphans();
  fCatalogueStamp = fEngineBase->GetStructureStamp();
  std::memcpy(*fStructureDescription + oldmosa::kDescriptionTableCount, &count, 2);
  SaveStructureDescription();
  return true;
}

void VZkDatabase_application_impl::RescueOrphans() {
  int16_t entries = DescriptionTableCount();
  for (int16_t n = 1; n <= entries; ++n) {
    if (GetTableProxy(n) != nullptr) continue;
    int32_t formList = EntryLong(n, oldmosa::kTableEntryFormList);
    int32_t trigger = EntryLong(n, kTableEntryTrigger);
    if (formList != 0) fOrphanFormLists.push_back(formList);
    if (trigger != 0) fOrphanTriggers.push_back(trigger);
    if (formList != 0 || trigger != 0) {
      SetEntryLong(n, oldmosa::kTableEntryFormList, 0);
      SetEntryLong(n, kTableEntryTrigger, 0);
    }
  }
}

bool VZkDatabase_application_impl::InitMethodList() {
  oldmosa::VMethodList* list = oldmosa::OpenMethodList(this, 0);
  if (list == nullptr) return false;
  for (int32_t id : fOrphanTriggers) {
    mosa::VString name = FirstFreeName(mosa::VString(kOrphanTrigger),
                                       [&](const mosa::VString& n) { return list->FindIndexByName(n) != 0; });
    list->AddMethod(name, id);
  }
  fOrphanTriggers.clear();
  SetMethodList(list);
  return true;
}

bool VZkDatabase_application_impl::InitFormLists() {
  if (fStructureDescription == nullptr || GetHandleSize(fStructureDescription) < oldmosa::kDescriptionFormList + 4)
    return false;
  bool changed = false;
  int32_t projectID;
  std::memcpy(&projectID, *fStructureDescription + oldmosa::kDescriptionFormList, 4);
  VFormList* project = projectID != 0 ? VFormList::Open(this, nullptr, projectID) : nullptr;
  if (project == nullptr && projectID == 0) {
    project = VFormList::Create(this, nullptr);
    if (project != nullptr) {
      int32_t id = project->GetResourceID();
      std::memcpy(*fStructureDescription + oldmosa::kDescriptionFormList, &id, 4);
      changed = true;
    }
  }
  if (project == nullptr) return false;
  SetFormList(project);

  // Forms of tables missing from the catalogue go to the project under new names.
  for (int32_t orphanID : fOrphanFormLists) {
    VFormList* orphan = VFormList::Open(this, nullptr, orphanID);
    if (orphan == nullptr) continue;
    for (int32_t i = 1; i <= orphan->Count(); ++i) {
      mosa::VRefPtr<VFormInfo> form(orphan->GetFormAt(i));
      if (!form) continue;
      uint8_t entry[kFormListEntrySize];
      std::memcpy(entry, form->GetEntry(), kFormListEntrySize);
      mosa::VString name;
      form->GetName(name);
      mosa::VString base(kOrphanPrefix);
      base.AppendString(name);
      mosa::VString unique = FirstFreeName(base, [&](const mosa::VString& n) {
        mosa::VRefPtr<VFormInfo> found(project->FindFormByName(n));
        return bool(found);
      });
      oldmosa::VStringToPString(unique, entry + kFormEntryName, 31);
      project->AppendForm(entry);
    }
    delete orphan;
    if (CPseudoResManager* manager = GetPseudoResManager()) manager->RemoveResource(kFormListType, orphanID);
  }
  fOrphanFormLists.clear();

  for (int16_t n = 1; n <= CountTableSlots(); ++n) {
    oldmosa::VDBZkTableProxy* proxy = GetTableProxy(n);
    if (proxy == nullptr) continue;
    int32_t id = EntryLong(n, oldmosa::kTableEntryFormList);
    VFormList* list = id != 0 ? VFormList::Open(this, proxy, id) : nullptr;
    if (list == nullptr) {
      if (id != 0) return false;
      list = VFormList::Create(this, proxy);
      if (list == nullptr) return false;
      SetEntryLong(n, oldmosa::kTableEntryFormList, list->GetResourceID());
      changed = true;
    }
    proxy->SetFormList(list);
  }
  if (changed) SaveStructureDescription();
  return true;
}

// ---- Catalogue changes

void VZkDatabase_application_impl::GetTableStamps(std::vector<int32_t>& out) {
  out.clear();
  for (int16_t n = 1; n <= CountTableSlots(); ++n) {
    oldmosa::VDBZkTableProxy* proxy = GetTableProxy(n);
    out.push_back(proxy != nullptr ? proxy->GetStamp() : 0);
  }
}

void VZkDatabase_application_impl::SynchronizeTables(bool force, bool* changed) {
  if (changed != nullptr) *changed = false;
  if (fEngineBase == nullptr) return;
  uint32_t stamp = fEngineBase->GetStructureStamp();
  if (changed != nullptr) *changed = stamp != fCatalogueStamp;
  if (stamp == fCatalogueStamp && !force) return;
  LoadStructureDescription();
  if (ReloadStructureIfChanged(force)) IncrementStructureStamp();
  fCatalogueStamp = stamp;
}

VFormInfo* VZkDatabase_application_impl::FindFormInfo(int32_t formID) {
  if (VFormInfo* info = FindProjectFormByID(formID)) return info;
  for (int16_t n = 1; n <= CountTableSlots(); ++n) {
    oldmosa::VDBZkTableProxy* proxy = GetTableProxy(n);
    VFormList* list = proxy != nullptr ? proxy->GetFormList() : nullptr;
    if (list == nullptr) continue;
    if (VFormInfo* info = list->FindFormByID(formID)) return info;
  }
  return nullptr;
}

// ---- Recent tables

void VZkDatabase_application_impl::PushRecentTable(int32_t n) {
  auto it = std::find(fRecentTables.begin(), fRecentTables.end(), n);
  if (it != fRecentTables.end()) fRecentTables.erase(it);
  else if (fRecentTables.size() >= kRecentTablesMax) fRecentTables.pop_back();
  fRecentTables.push_front(n);
}

void VZkDatabase_application_impl::RemoveRecentTable(int32_t n) {
  if (n == 0) return;
  auto it = std::find(fRecentTables.begin(), fRecentTables.end(), n);
  if (it == fRecentTables.end()) return;
  fRecentTables.erase(it);
  for (int32_t& t : fRecentTables) {
    if (t > n) --t;
  }
}

int32_t VZkDatabase_application_impl::GetRecentTable(int32_t n) {
  if (n < 1) n = 1;
  if (size_t(n) > fRecentTables.size()) return 0;
  return *std::next(fRecentTables.begin(), n - 1);
}

void VZkDatabase_application_impl::SaveRecentTables() {
  CPseudoResContainer* main = GetMainContainer();
  if (fRecentTables.empty() || main == nullptr) return;
  int32_t id = -GetCurrentUserNumber();
  int32_t count = int32_t(fRecentTables.size());
  std::vector<int32_t> numbers(fRecentTables.begin(), fRecentTables.end());
  main->AddResourceData(&count, 4, kRecentTablesCountType, id, nullptr, nullptr, 0);
  main->AddResourceData(numbers.data(), int32_t(numbers.size() * 4), kRecentTablesListType, id, nullptr, nullptr, 0);
}

void VZkDatabase_application_impl::LoadRecentTables() {
  CPseudoResContainer* main = GetMainContainer();
  fRecentTables.clear();
  if (main == nullptr) return;
  int32_t id = -GetCurrentUserNumber();
  mosa::VBlobWithPtr blob;
  bool swap = false;
  if (main->ReadResourceData(kRecentTablesListType, id, 1, blob, &swap) != 0) return;
  std::vector<uint8_t> data(size_t(blob.GetSize()));
  if (!data.empty()) blob.GetData(data.data(), blob.GetSize());
  for (size_t i = 0; i + 4 <= data.size() && fRecentTables.size() < kRecentTablesMax; i += 4) {
    int32_t v;
    std::memcpy(&v, data.data() + i, 4);
    if (swap) v = int32_t(__builtin_bswap32(uint32_t(v)));
    fRecentTables.push_back(v);
  }
}
