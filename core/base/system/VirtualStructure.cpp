// Stand-in virtual structure: its tables, field lists and names.
#include "core/base/system/VirtualStructure.h"

#include "core/base/system/StructureServices.h"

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

}  // namespace oldmosa
