// Field values of a table's current record, read and written in the older API's form
// (selectors 17 and 18).
#include "plugins/host/services/PluginServices.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/system/StructureServices.h"
#include "database/VDBTableContext.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VString.h"

namespace {

constexpr int16_t kErrFieldBadTable = 4001;
constexpr int16_t kErrFieldBadField = 4003;
constexpr int16_t kErrFieldNoRecord = 4004;
constexpr int32_t kFieldTextLimit = 32000;
constexpr size_t kFieldStringLimit = 80;

// The text, picture or BLOB handle handed out by the last field read; the host's.
Handle sLastFieldHandle = nullptr;

void DisposeLastFieldHandle() {
  if (sLastFieldHandle != nullptr) DisposeHandle(sLastFieldHandle);
  sLastFieldHandle = nullptr;
}

std::string FieldMacBytes(const mosa::VString& text) {
  std::string bytes;
  text.ToBlock(bytes, mosa::VTC_SystemCharSet);
  return bytes;
}

Handle FieldHandleFromBytes(const void* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (h != nullptr && size != 0) std::memcpy(*h, data, size);
  return h;
}

// The table context and field of the block, or the error.
int16_t FindBlockField(PluginCallbackCall& call, const PluginCallBlock& block, VDBTableContext** out) {
  oldmosa::VDBZkTableProxy* proxy = nullptr;
  int16_t table = block.tableNumber;
  if (table != 0) {
    if (!oldmosa::IsValidTableNumber(table)) return kErrFieldBadTable;
    proxy = oldmosa::GetTableProxy(table);
  } else {
    // A table reference: only a proxy of the open database is taken.
    const auto* given = reinterpret_cast<const oldmosa::VDBZkTableProxy*>(block.handle);
    for (int16_t n = oldmosa::GetFirstTableNumber(); n != 0 && proxy == nullptr; n = oldmosa::GetNextTableNumber(n))
      if (given != nullptr && oldmosa::GetTableProxy(n) == given) {
        proxy = oldmosa::GetTableProxy(n);
        table = n;
      }
  }
  if (proxy == nullptr) return kErrFieldBadTable;
  if (!oldmosa::IsValidFieldOf(proxy, block.fieldNumber)) return kErrFieldBadField;
  VDBTableContext* context = PluginServiceTableContext(call, table);
  if (context == nullptr || !context->HasCurrentRecord() || context->GetCurrentRecord() == nullptr)
    return kErrFieldNoRecord;
  *out = context;
  return 0;
}

void ReadFieldIntoBlock(VDBTableContext& table, PluginCallBlock& block) {
  DisposeLastFieldHandle();
  VDBRecord& record = *table.GetCurrentRecord();
  const int16_t field = block.fieldNumber;
  const uint8_t kind = table.GetFieldType(field, nullptr);
  block.param1 = kind;
  ValueCell cell;
  bool handleKind = false;
  switch (kind) {
    case kValueString:
    case kValueFixedString: {
      mosa::VString text;
      record.GetFieldString(field, false, text);
      const std::string bytes = FieldMacBytes(text);
      const size_t n = std::min(bytes.size(), kFieldStringLimit);
      block.string[0] = uint8_t(n);
      std::memcpy(block.string + 1, bytes.data(), n);
      break;
    }
    case kValueText: {
      handleKind = true;
      mosa::VString text;
      record.GetFieldString(field, false, text);
      const std::string bytes = FieldMacBytes(text);
      sLastFieldHandle = FieldHandleFromBytes(bytes.data(), bytes.size());
      break;
    }
    case kValueBlob:
      handleKind = true;
      if (table.ReadField(field, cell) == kRecordOK && cell.Kind() == kValueBlob && cell.blob.handle != nullptr)
        sLastFieldHandle = FieldHandleFromBytes(*cell.blob.handle, size_t(GetHandleSize(cell.blob.handle)));
      else
        sLastFieldHandle = NewHandle(0);
      break;
    case kValueOldPicture:
    case kValuePicture:
      // Native picture handles are not made here: no handle.
      handleKind = true;
      break;
    case kValueReal:
      if (table.ReadField(field, cell) == kRecordOK && cell.Kind() == kValueReal) block.real.native = cell.real.value;
      break;
    case kValueDate:
      if (table.ReadField(field, cell) == kRecordOK && cell.Kind() == kValueDate) {
        block.dateDay = cell.date.value.day;
        block.dateMonth = cell.date.value.month;
        block.dateYear = cell.date.value.year;
      }
      break;
    case kValueBoolean:
      if (table.ReadField(field, cell) == kRecordOK && cell.Kind() == kValueBoolean)
        block.shortValue = cell.boolean.value != 0 ? 1 : 0;
      break;
    case kValueInteger:
      if (table.ReadField(field, cell) == kRecordOK && cell.Kind() == kValueInteger) block.shortValue = cell.integer.value;
      break;
    case kValueLong:
    case kValueTime:
      if (table.ReadField(field, cell) == kRecordOK && (cell.Kind() == kValueLong || cell.Kind() == kValueTime))
        block.longValue = cell.longint.value;
      break;
    default:
      break;
  }
  ClearValueCell(cell);
  if (handleKind) {
    block.textHandle = reinterpret_cast<intptr_t>(sLastFieldHandle);
    const Size size = sLastFieldHandle != nullptr ? GetHandleSize(sLastFieldHandle) : 0;
    block.textLength = int16_t(size > kFieldTextLimit ? -1 : size);
  }
}

int16_t WriteFieldFromBlock(VDBTableContext& table, PluginCallBlock& block) {
  VDBRecord& record = *table.GetCurrentRecord();
  const int16_t field = block.fieldNumber;
  const uint8_t kind = table.GetFieldType(field, nullptr);
  block.param1 = kind;
  ValueCell cell;
  switch (kind) {
    case kValueString:
    case kValueFixedString:
      record.SetFieldString(field, mosa::VString(reinterpret_cast<const char*>(block.string + 1), block.string[0],
                                                 mosa::VTC_SystemCharSet));
      return 0;
    case kValueText: {
      Handle h = reinterpret_cast<Handle>(block.textHandle);
      if (h != nullptr && GetHandleSize(h) > kFieldTextLimit) SetHandleSize(h, kFieldTextLimit);
      const Size size = h != nullptr ? GetHandleSize(h) : 0;
      record.SetFieldString(field, mosa::VString(h != nullptr ? *h : "", int32_t(size), mosa::VTC_SystemCharSet));
      return 0;
    }
    case kValueBlob: {
      Handle h = reinterpret_cast<Handle>(block.textHandle);
      record.SetBlobData(field, h != nullptr ? *h : nullptr, h != nullptr ? GetHandleSize(h) : 0);
      if (h != nullptr) {
        if (h == sLastFieldHandle) sLastFieldHandle = nullptr;  // never disposed of twice
        DisposeHandle(h);
      }
      return 0;
    }
    case kValueReal:
      cell.SetKind(kValueReal);
      cell.real.value = block.real.native;
      break;
    case kValueDate:
      cell.SetKind(kValueDate);
      cell.date.value = DateValue{block.dateDay, block.dateMonth, block.dateYear};
      break;
    case kValueBoolean:
      cell.SetKind(kValueBoolean);
      cell.boolean.value = block.shortValue != 0 ? 1 : 0;
      break;
    case kValueInteger:
      cell.SetKind(kValueInteger);
      cell.integer.value = block.shortValue;
      break;
    case kValueLong:
    case kValueTime:
      cell.SetKind(kind);
      cell.longint.value = block.longValue;
      break;
    default:  // pictures are not taken from native handles here; other kinds cannot be written
      return -1;
  }
  table.WriteField(field, cell, kRecordTakeValue);
  return 0;
}

void ServeFieldValue(PluginCallbackCall& call, bool write) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  VDBTableContext* table = nullptr;
  if (const int16_t error = FindBlockField(call, block, &table); error != 0) {
    block.error = error;
    return;
  }
  if (write)
    block.error = WriteFieldFromBlock(*table, block);
  else
    ReadFieldIntoBlock(*table, block);
}

void ServeFieldRead(PluginCallbackCall& call) { ServeFieldValue(call, false); }
void ServeFieldWrite(PluginCallbackCall& call) { ServeFieldValue(call, true); }

}  // namespace

Handle PluginLastFieldHandle() { return sLastFieldHandle; }

void InstallFieldValueServices() {
  SetPluginCallbackService(17, &ServeFieldRead);
  SetPluginCallbackService(18, &ServeFieldWrite);
  SetPluginCallbackGuarded(17, true);
  SetPluginCallbackGuarded(18, true);
}
