// The virtual structure: its tables, field lists, titles and the field iteration.
#include "core/base/system/VirtualStructure.h"

#include "core/base/system/StructureServices.h"

#include <new>

namespace oldmosa {

void VVirtualTable::SetFields(VectorOfStVirtualField fields) {
  fFields = std::move(fields);
  fHasFieldList = true;
}

int16_t VVirtualTable::GetRealField(int32_t n) const {
  return n >= 1 && n <= CountFields() ? fFields[size_t(n - 1)].realField : 0;
}

void VVirtualTable::GetFieldName(int16_t realField, mosa::VString& name) const {
  if (!fHasFieldList) {
    VDBZkTableProxy::GetFieldName(fProxy, realField, name);
    return;
  }
  for (const StVirtualField& field : fFields) {
    if (field.realField == realField) {
      name = field.name;
      return;
    }
  }
  name.Clear();
}

void VVirtualTable::GetShownName(mosa::VString& out) const {
  if (!fName.IsEmpty()) {
    out = fName;
  } else if (fProxy != nullptr) {
    fProxy->GetName(out);
  } else {
    out.Clear();
  }
}

VVirtualStructure::~VVirtualStructure() {
  for (VVirtualTable* table : fTables) {
    if (table != nullptr) table->Release();
  }
}

void VVirtualStructure::AppendTable(VVirtualTable* table) { fTables.push_back(table); }

VVirtualTable* VVirtualStructure::GetTable(int32_t n) const {
  return n >= 1 && n <= CountTables() ? fTables[size_t(n - 1)] : nullptr;
}

VVirtualTable* VVirtualStructure::FindTableOfProxy(const VDBZkTableProxy* proxy) const {
  if (!IsActive() || proxy == nullptr) return nullptr;
  for (VVirtualTable* table : fTables) {
    if (table != nullptr && table->GetProxy() == proxy) return table;
  }
  return nullptr;
}

VVirtualTable* VVirtualStructure::FindAnyTableOfProxy(const VDBZkTableProxy* proxy) const {
  if (proxy == nullptr) return nullptr;
  for (VVirtualTable* table : fTables) {
    if (table != nullptr && table->GetProxy() == proxy) return table;
  }
  return nullptr;
}

bool VVirtualStructure::SetVirtualTables(const std::vector<TableTitle>& entries) {
  std::vector<VVirtualTable*> made;
  try {
    made.reserve(entries.size());
    for (const TableTitle& entry : entries) {
      VVirtualTable* old = FindAnyTableOfProxy(entry.table);
      made.push_back(old != nullptr ? new VVirtualTable(*old, entry.name) : new VVirtualTable(entry.table, entry.name));
    }
  } catch (const std::bad_alloc&) {
    for (VVirtualTable* table : made) table->Release();
    return false;
  }
  fTables.swap(made);
  for (VVirtualTable* table : made) {
    if (table != nullptr) table->Release();
  }
  fActive = 1;
  return true;
}

bool VVirtualStructure::SetVirtualFields(VDBZkTableProxy* table, const VectorOfStVirtualField& fields) {
  try {
    for (VVirtualTable*& entry : fTables) {
      if (entry != nullptr && entry->GetProxy() == table) {
        VVirtualTable* replacement = new VVirtualTable(table, entry->GetName(), fields);
        entry->Release();
        entry = replacement;
        return true;
      }
    }
    fTables.reserve(fTables.size() + 1);
    fTables.push_back(new VVirtualTable(table, mosa::VString(), fields));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace oldmosa
