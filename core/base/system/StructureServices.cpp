// Stand-in table proxies and the installable provider of the databases' tables.
#include "core/base/system/StructureServices.h"

#include <algorithm>

#include "core/base/text-conversion/PStringText.h"

namespace oldmosa {

namespace {
IStructureProvider gDefaultProvider;
IStructureProvider* gProvider = &gDefaultProvider;
}  // namespace

void VDBZkTableProxy::AppendField(const mosa::VString& name, VDBZkTableProxy* subtable) {
  fSlots.push_back(FieldSlot{true, name, subtable});
}

void VDBZkTableProxy::AppendDeletedField() { fSlots.push_back(FieldSlot{}); }

bool VDBZkTableProxy::IsFieldDefined(int32_t f) const {
  return f >= 1 && f <= CountFieldSlots() && fSlots[size_t(f - 1)].defined;
}

VDBZkTableProxy* VDBZkTableProxy::GetSubtableProxy(const VDBZkTableProxy* proxy, int16_t n) {
  if (proxy == nullptr || !proxy->IsFieldDefined(n)) return nullptr;
  return proxy->fSlots[size_t(n - 1)].subtable;
}

void VDBZkTableProxy::GetFieldName(const VDBZkTableProxy* proxy, int16_t n, mosa::VString& name) {
  if (proxy == nullptr || !proxy->IsFieldDefined(n)) {
    name.Clear();
    return;
  }
  name = proxy->fSlots[size_t(n - 1)].name;
}

void VDBZkTableProxy::GetFieldNamePString(const VDBZkTableProxy* proxy, int16_t n, uint8_t* buffer,
                                          int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  mosa::VString name;
  GetFieldName(proxy, n, name);
  VStringToPString(name, buffer, std::min<int32_t>(size - 1, 255));
}

void VDBZkTableProxy::GetNamePString(uint8_t* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return;
  VStringToPString(fName, buffer, std::min<int32_t>(size - 1, 255));
}

bool IsValidTableNumber(int16_t n) { return n >= 1 && GetTableProxy(n) != nullptr; }

void SetStructureProvider(IStructureProvider* provider) {
  gProvider = provider != nullptr ? provider : &gDefaultProvider;
}

IStructureProvider* GetStructureProvider() { return gProvider; }

VDBZkTableProxy* GetTableProxy(int16_t n) {
  VZkDatabase* database = gProvider->GetCurrentDatabase();
  return database != nullptr ? gProvider->GetTableProxy(database, n) : nullptr;
}

int16_t GetFirstTableNumber() {
  VZkDatabase* database = gProvider->GetCurrentDatabase();
  return database != nullptr ? gProvider->GetFirstTableNumber(database) : 0;
}

int16_t GetNextTableNumber(int16_t n) {
  VZkDatabase* database = gProvider->GetCurrentDatabase();
  return database != nullptr ? gProvider->GetNextTableNumber(database, n) : 0;
}

}  // namespace oldmosa
