// Sets, named selections and queries of the calling method (selectors 14, 28, 29, 74 to 76,
// 354 to 356).
#include "plugins/host/services/PluginServices.h"

#include <cstring>

#include "core/base/system/StructureServices.h"
#include "database/VDBTableContext.h"
#include "database/queries/VDBTableContextQueries.h"
#include "database/queries/VQueryLines.h"
#include "database/sets/NamedSetOperations.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/core/VString.h"

namespace {

constexpr int16_t kErrSetBadTable = 4001;

mosa::VString SetNameOfBlock(const PluginCallBlock& block) {
  return mosa::VString(reinterpret_cast<const char*>(block.name + 1), block.name[0], mosa::VTC_SystemCharSet);
}

template <int32_t kSubCode>
void ServeSetOperation(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  if (language == nullptr) {
    block.error = -1;
    return;
  }
  const mosa::VString name = SetNameOfBlock(block);
  const bool needsTable = kSubCode == 1 || kSubCode == 3;
  if (needsTable && !oldmosa::IsValidTableNumber(block.tableNumber)) {
    block.error = kErrSetBadTable;
    return;
  }
  switch (kSubCode) {
    case 1: {  // from the current selection
      VDBTableContext* table = PluginServiceTableContext(call, block.tableNumber);
      if (table == nullptr) {
        block.error = -1;
        return;
      }
      const int32_t index = table->GetSelectedRecordIndex();
      block.error = CreateNamedSetFromCollection(language, name, block.tableNumber, table->GetSelection(),
                                                 table->GetCurrentRecordNumber(), index >= 0 ? index + 1 : -1);
      return;
    }
    case 2: {  // use
      int16_t tableNumber = 0;
      int32_t position = -1;
      block.error = UseNamedSet(language, name, false, &tableNumber, &position);
      if (block.error != 0) return;
      VDBTableContext* table = PluginServiceTableContext(call, tableNumber);
      if (table == nullptr) {
        block.error = -1;
        return;
      }
      if (position > 0) table->GotoSelectedRecord(position - 1, (block.flagA != 0 ? 2 : 0) + (block.flagB != 0 ? 1 : 0));
      return;
    }
    case 3: block.error = CreateEmptyNamedSet(language, name, block.tableNumber); return;
    case 4: block.error = ClearNamedSet(language, name); return;
    default: return;
  }
}

void ServeAddToSet(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  if (!oldmosa::IsValidTableNumber(block.tableNumber)) {
    block.error = kErrSetBadTable;
    return;
  }
  VDBTableContext* table = PluginServiceTableContext(call, block.tableNumber);
  block.error = 0;
  if (table == nullptr || !table->HasCurrentRecord()) return;
  block.error = AddRecordToNamedSet(PluginServiceLanguageContext(call), SetNameOfBlock(block), block.tableNumber,
                                    table->GetCurrentRecordNumber(), 1);
}

void ServeCopyNamedSelection(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  if (!oldmosa::IsValidTableNumber(block.tableNumber)) {
    block.error = kErrSetBadTable;
    return;
  }
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  if (language == nullptr) {
    block.error = -1;
    return;
  }
  const mosa::VString name = SetNameOfBlock(block);
  block.error = block.flagA != 0 ? CopyNamedSelection(language, name, block.tableNumber)
                                 : CutNamedSelection(language, name, block.tableNumber);
}

void ServeUseNamedSelection(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  block.error = language != nullptr ? UseNamedSelection(language, SetNameOfBlock(block), false) : int16_t(-1);
}

void ServeClearNamedSelection(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  block.error = language != nullptr ? ClearNamedSelection(language, SetNameOfBlock(block)) : int16_t(-1);
}

// The typed value of a query line, by the kind of its field.
void QueryLineValue(const uint8_t* data, uint8_t kind, ValueCell& cell) {
  switch (kind) {
    case kValueString:
    case kValueText: {
      cell.SetKind(kValueString);
      const uint8_t length = std::min<uint8_t>(data[0], 80);
      cell.str.chars[0] = length;
      std::memcpy(cell.str.chars + 1, data + 1, length);
      break;
    }
    case kValueReal:
      cell.SetKind(kValueReal);
      std::memcpy(&cell.real.value, data, sizeof(double));
      break;
    case kValueDate:
      cell.SetKind(kValueDate);
      std::memcpy(&cell.date.value, data, sizeof(DateValue));
      break;
    case kValueBoolean:
      cell.SetKind(kValueBoolean);
      cell.boolean.value = data[0] != 0 ? 1 : 0;
      break;
    case kValueInteger:
      cell.SetKind(kValueInteger);
      std::memcpy(&cell.integer.value, data, sizeof(int16_t));
      break;
    case kValueLong:
    case kValueTime:
      cell.SetKind(kind);
      std::memcpy(&cell.longint.value, data, sizeof(int32_t));
      break;
    case kValueLong8:
      cell.SetKind(kValueLong8);
      std::memcpy(&cell.long8.value, data, sizeof(int64_t));
      break;
    default:
      break;
  }
}

void ServeQuery(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  if (!oldmosa::IsValidTableNumber(block.tableNumber)) {
    block.error = kErrSetBadTable;
    return;
  }
  block.error = 0;
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  auto* table = dynamic_cast<VDBTableContext_dbzk_Table*>(PluginServiceTableContext(call, block.tableNumber));
  bool ok = false;
  if (block.lineCount > 0) {
    VQueryLines lines;
    for (int32_t i = 0; i < block.lineCount; ++i) {
      const uint8_t* line = PluginCallLine(&block, i);
      int16_t field = 0;
      int16_t lineTable = 0;
      std::memcpy(&field, line + 2, sizeof field);
      std::memcpy(&lineTable, line + 4, sizeof lineTable);
      if (lineTable == 0) lineTable = block.tableNumber;
      oldmosa::VDBZkTableProxy* proxy = oldmosa::GetTableProxy(lineTable);
      ValueCell value;
      QueryLineValue(line + 8, proxy != nullptr ? proxy->GetFieldType(field) : uint8_t(kValueUndefined), value);
      lines.AddLine(lineTable, field, line[6], line[0], value);
      ClearValueCell(value);
    }
    if (table != nullptr) ok = VDBTableQueries::QueryByCriteria(table, language, lines, VQuerySettings());
  }
  // Without lines the query editor would ask; it is not built, so the query is cancelled.
  if (language != nullptr) language->SetOKVariable(ok ? 1 : 0);
}

}  // namespace

void InstallQueryServices() {
  SetPluginCallbackService(14, &ServeQuery);
  SetPluginCallbackService(28, &ServeSetOperation<1>);
  SetPluginCallbackService(29, &ServeSetOperation<2>);
  SetPluginCallbackService(75, &ServeSetOperation<3>);
  SetPluginCallbackService(76, &ServeSetOperation<4>);
  SetPluginCallbackService(74, &ServeAddToSet);
  SetPluginCallbackService(354, &ServeCopyNamedSelection);
  SetPluginCallbackService(355, &ServeUseNamedSelection);
  SetPluginCallbackService(356, &ServeClearNamedSelection);
}
