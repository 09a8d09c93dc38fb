// Structure iterators and the walking rules of table proxies and the virtual structure.
#include "core/base/system/StructureIterators.h"

#include <cstdint>

namespace oldmosa {

// ---- Walking rules

int16_t VDBZkTableProxy::GetNextFieldIndex(const VDBZkTableProxy* proxy, int16_t n) {
  if (proxy == nullptr || n < -1) return 0;
  const int32_t count = proxy->CountFieldSlots();
  for (int32_t f = n + 1; f <= count && f <= INT16_MAX; ++f) {
    if (f == 0) continue;
    if (proxy->IsFieldDefined(f)) return int16_t(f);
  }
  return 0;
}

VDBZkTableProxy* VVirtualStructure::GetTableProxy(int16_t n) const {
  if (!IsActive()) return ::oldmosa::GetTableProxy(n);
  VVirtualTable* table = GetTable(n);
  return table != nullptr ? table->GetProxy() : nullptr;
}

int16_t VVirtualStructure::GetFirstTable() const {
  if (!IsActive()) return GetFirstTableNumber();
  return CountTables() > 0 ? 1 : 0;
}

int16_t VVirtualStructure::GetNextTable(int16_t n) const {
  if (!IsActive()) return GetNextTableNumber(n);
  return n >= 0 && n < CountTables() && n < INT16_MAX ? int16_t(n + 1) : 0;
}

int16_t VVirtualTable::GetNextField(int16_t n) const {
  if (!fHasFieldList) return VDBZkTableProxy::GetNextFieldIndex(fProxy, n);
  return n >= 0 && n < CountFields() && n < INT16_MAX ? int16_t(n + 1) : 0;
}

// ---- Real structure

VTableIterator::VTableIterator(VZkDatabase* database) {
  IStructureProvider* provider = GetStructureProvider();
  fDatabase = database != nullptr ? database : provider->GetCurrentDatabase();
  fCurrent = fDatabase != nullptr ? provider->GetFirstTableNumber(fDatabase) : 0;
}

VTableIterator& VTableIterator::Next() {
  fCurrent = fDatabase != nullptr && fCurrent != 0 ? GetStructureProvider()->GetNextTableNumber(fDatabase, fCurrent)
                                                   : 0;
  return *this;
}

VFieldIterator::VFieldIterator(VDBZkTableProxy* proxy)
    : fProxy(proxy), fCurrent(proxy != nullptr ? VDBZkTableProxy::GetNextFieldIndex(proxy, 0) : 0) {}

VDBZkTableProxy* GetSubtableProxyOfField(int16_t table, int16_t field) {
  return VDBZkTableProxy::GetSubtableProxy(GetTableProxy(table), field);
}

void GetFieldNameOfTable(int16_t table, int16_t field, uint8_t* buffer, int32_t size) {
  VDBZkTableProxy::GetFieldNamePString(GetTableProxy(table), field, buffer, size);
}

// ---- Virtual structure

VVirtualTableIterator::VVirtualTableIterator(VVirtualStructure* structure) {
  if (structure != nullptr && structure->IsActive()) {
    fStructure = structure;
    fCurrent = structure->GetFirstTable();
  } else {
    fCurrent = GetFirstTableNumber();
  }
  fProxy = ProxyOf(fCurrent);
}

VDBZkTableProxy* VVirtualTableIterator::ProxyOf(int16_t n) const {
  if (n == 0) return nullptr;
  return fStructure != nullptr ? fStructure->GetTableProxy(n) : GetTableProxy(n);
}

VVirtualTableIterator& VVirtualTableIterator::Next() {
  fCurrent = fStructure != nullptr ? fStructure->GetNextTable(fCurrent) : GetNextTableNumber(fCurrent);
  fProxy = ProxyOf(fCurrent);
  return *this;
}

bool IsSubtableOfStructure(const VDBZkTableProxy* proxy) {
  if (proxy == nullptr) return false;
  if (proxy->IsSubtableView()) return true;
  for (int16_t t = GetFirstTableNumber(); t != 0; t = GetNextTableNumber(t)) {
    const VDBZkTableProxy* table = GetTableProxy(t);
    for (int16_t f = VDBZkTableProxy::GetNextFieldIndex(table, 0); f != 0;
         f = VDBZkTableProxy::GetNextFieldIndex(table, f)) {
      if (VDBZkTableProxy::GetSubtableProxy(table, f) == proxy) return true;
    }
  }
  return false;
}

VVirtualFieldIterator::VVirtualFieldIterator(VDBZkTableProxy* proxy, VVirtualStructure* structure)
    : fProxy(proxy) {
  if (structure != nullptr) fVirtualTable = structure->FindTableOfProxy(proxy);
  if (fVirtualTable != nullptr) {
    fVirtualTable->Retain();
  } else if (structure != nullptr && structure->IsDefined() && proxy != nullptr && !IsSubtableOfStructure(proxy)) {
    return;  // once titles are set, a table without title shows no fields
  }
  Next();
}

VVirtualFieldIterator::~VVirtualFieldIterator() {
  if (fVirtualTable != nullptr) fVirtualTable->Release();
}

VVirtualFieldIterator& VVirtualFieldIterator::Next() {
  if (fVirtualTable != nullptr) {
    fCurrent = fVirtualTable->GetNextField(fCurrent);
    if (fCurrent == 0) fRealField = 0;
    else fRealField = fVirtualTable->HasFieldList() ? fVirtualTable->GetRealField(fCurrent) : fCurrent;
  } else {
    fCurrent = fRealField = VDBZkTableProxy::GetNextFieldIndex(fProxy, fCurrent);
  }
  return *this;
}

void VVirtualFieldIterator::GetFieldName(mosa::VString& name) const {
  if (fVirtualTable != nullptr) fVirtualTable->GetFieldName(fRealField, name);
  else VDBZkTableProxy::GetFieldName(fProxy, fRealField, name);
}

}  // namespace oldmosa
