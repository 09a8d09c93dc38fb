// Records and selections of the calling process's table contexts (selectors 1 to 8, 15, 16,
// 40 to 44, 51, 73, 96).
#include "plugins/host/services/PluginServices.h"

#include "core/base/system/StructureServices.h"
#include "database/VDBTableContext.h"
#include "language/runtime/LanguageContexts.h"

namespace {

constexpr int16_t kErrRecordBadTable = 4001;
constexpr int16_t kErrRecordOutOfRange = 4002;

int32_t RecordRelationMode(const PluginCallBlock& block) {
  return (block.flagA != 0 ? 2 : 0) + (block.flagB != 0 ? 1 : 0);
}

void RunRecordOperation(int32_t subCode, PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  if (!oldmosa::IsValidTableNumber(block.tableNumber)) {
    block.error = kErrRecordBadTable;
    return;
  }
  VDBTableContext* table = PluginServiceTableContext(call, block.tableNumber);
  if (table == nullptr) {
    block.error = kErrRecordBadTable;
    return;
  }
  int16_t error = 0;
  const int32_t relations = RecordRelationMode(block);
  switch (subCode) {
    case 0: table->CreateRecord(relations); break;
    case 1: table->SaveRecord(1); break;
    case 2: table->GotoFirstRecord(relations); break;
    case 3: table->GotoNextRecord(relations); break;
    case 4: table->GotoPreviousRecord(relations); break;
    case 5:
      if (block.recordNumber < 0 || block.recordNumber >= table->CountRecordsInSelection())
        error = kErrRecordOutOfRange;
      else
        table->GotoSelectedRecord(block.recordNumber, relations);
      break;
    case 6: block.param1 = table->CountRecordsInSelection(); break;
    case 7: table->DeleteSelection(PluginServiceLanguageContext(call)); break;
    case 8: block.param1 = table->IsBeforeFirstRecord() ? 1 : 0; break;
    case 9: block.param1 = table->IsAfterLastRecord() ? 1 : 0; break;
    case 11: block.param1 = table->HasCurrentRecord() && table->IsRecordLocked() ? 1 : 0; break;
    case 12: table->SetReadOnly(block.param1 == 1); break;
    case 13:
      if (const int32_t index = table->GetSelectedRecordIndex(); index >= 0) table->GotoSelectedRecord(index, 0);
      break;
    case 14:
      if (table->HasCurrentRecord()) table->RelateRecords(true, false, false);
      break;
    case 15:
      if (table->HasCurrentRecord()) table->RelateRecords(false, true, false);
      break;
    case 16: block.param1 = table->HasCurrentRecord() ? table->GetSelectedRecordIndex() : -1; break;
    case 17: block.recordNumber = table->GetCurrentRecordNumber(); break;
    case 19:
      if (block.recordNumber < 0)
        error = kErrRecordOutOfRange;
      else
        table->GotoRecord(block.recordNumber, relations);
      break;
    default:  // 10, 18 and above 19 do nothing
      break;
  }
  block.error = error;
}

template <int32_t kSubCode>
void ServeRecordOperation(PluginCallbackCall& call) {
  RunRecordOperation(kSubCode, call);
}

}  // namespace

void InstallRecordServices() {
  SetPluginCallbackService(1, &ServeRecordOperation<0>);
  SetPluginCallbackService(2, &ServeRecordOperation<1>);
  SetPluginCallbackService(8, &ServeRecordOperation<2>);
  SetPluginCallbackService(3, &ServeRecordOperation<3>);
  SetPluginCallbackService(4, &ServeRecordOperation<4>);
  SetPluginCallbackService(5, &ServeRecordOperation<5>);
  SetPluginCallbackService(6, &ServeRecordOperation<6>);
  SetPluginCallbackService(7, &ServeRecordOperation<7>);
  SetPluginCallbackService(15, &ServeRecordOperation<8>);
  SetPluginCallbackService(16, &ServeRecordOperation<9>);
  SetPluginCallbackService(40, &ServeRecordOperation<11>);
  SetPluginCallbackService(41, &ServeRecordOperation<12>);
  SetPluginCallbackService(42, &ServeRecordOperation<13>);
  SetPluginCallbackService(43, &ServeRecordOperation<14>);
  SetPluginCallbackService(44, &ServeRecordOperation<15>);
  SetPluginCallbackService(51, &ServeRecordOperation<16>);
  SetPluginCallbackService(73, &ServeRecordOperation<17>);
  SetPluginCallbackService(96, &ServeRecordOperation<19>);
}
