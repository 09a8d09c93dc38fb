// Packed records.
#include "database/PackedRecords.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "database/VDBTableContext.h"
#include "language/values/dialogs/ADialZk.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VValue.h"
#include "resources/glue/VMacHandleStream.h"

namespace {

constexpr int16_t kPackedVersion = 2;
constexpr int16_t kPackedVersionSwapped = 512;
constexpr uint8_t kNoFieldType = 12;

}  // namespace

int16_t MakePackedRecord(VDBTableContext* context, Handle* out) {
  if (out != nullptr) *out = nullptr;
  if (context == nullptr || out == nullptr) return -3;
  VDBRecord* record = context->GetCurrentRecord();
  dbmg::CDBZkRecord* engine = record != nullptr ? record->GetEngineRecord() : nullptr;
  oldmosa::VDBZkTableProxy* proxy = context->GetTableProxy();
  if (engine == nullptr || proxy == nullptr) return -3;

  VMacHandleStream stream(NewHandle(0));
  if (stream.OpenWriting() != mosa::VE_OK) return -3;
  stream.PutWord(kPackedVersion);
  for (int16_t field = oldmosa::VDBZkTableProxy::GetNextFieldIndex(proxy, 0); field > 0;
       field = oldmosa::VDBZkTableProxy::GetNextFieldIndex(proxy, field)) {
    dbmg::VError err = mosa::VE_OK;
    mosa::VValue* value = engine->GetFieldValue(field, false, &err);
    if (value == nullptr || value->IsNull()) continue;
    stream.PutWord(field);
    stream.PutValue(*value, true);
  }
  stream.PutWord(0);
  mosa::VError err = stream.CloseWriting(true);
  if (err != mosa::VE_OK || stream.GetLastError() != mosa::VE_OK) return -3;
  *out = stream.DetachHandle();
  return 0;
}

int16_t LoadPackedRecord(VDBTableContext* context, Handle image, int64_t length, bool newRecord,
                         uint8_t* fieldType) {
  if (fieldType != nullptr) *fieldType = kNoFieldType;
  auto* table = dynamic_cast<VDBTableContext_dbzk*>(context);
  if (table == nullptr || table->GetTableProxy() == nullptr) return -4;

  mosa::VRefPtr<VDBRecord> record;
  if (newRecord) {
    dbmg::CDBZkTable* engineTable = table->GetEngineTable();
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkRecord> fresh(
        engineTable != nullptr ? engineTable->NewRecord(table->GetEngineContext(), &err) : nullptr);
    if (!fresh) return -4;
    record = mosa::VRefPtr<VDBRecord>(new VDBRecord_dbzk(table, fresh.Get()));
  } else {
    record = mosa::VRefPtr<VDBRecord>(table->GetCurrentRecord());
    if (record) record->Retain();
  }
  if (!record || record->GetEngineRecord() == nullptr) return -4;

  // Never read past the given length nor past the handle.
  int64_t size = image != nullptr ? std::min<int64_t>(length, GetHandleSize(image)) : 0;
  int16_t first = 0;
  if (size >= 2) std::memcpy(&first, *image, 2);
  int16_t status = 0;
  if (first == kPackedVersion || first == kPackedVersionSwapped) {
    // The whole image is read before anything is stored: a damaged one leaves the record as it was.
    std::vector<std::pair<int16_t, std::unique_ptr<mosa::VValueSingle>>> values;
    mosa::VPtrStream stream(*image, size);
    stream.SetNeedSwap(first == kPackedVersionSwapped);
    bool ended = false;
    if (stream.OpenReading() == mosa::VE_OK) {
      int16_t version = 0;
      stream.GetWord(version);
      while (stream.GetLastError() == mosa::VE_OK) {
        int16_t field = 0;
        if (stream.GetWord(field) != mosa::VE_OK) break;
        if (field == 0) {
          ended = true;
          break;
        }
        std::unique_ptr<mosa::VValue> value(stream.GetValue());
        if (!value) break;
        auto* single = dynamic_cast<mosa::VValueSingle*>(value.get());
        if (single != nullptr && IsValidFieldNumber(table->GetTableProxy(), field)) {
          value.release();
          values.emplace_back(field, std::unique_ptr<mosa::VValueSingle>(single));
        }
      }
      stream.CloseReading();
    }
    if (!ended) return -4;
    for (auto& [field, value] : values) {
      status = int16_t(record->SetFieldVValue(field, value.release(), kRecordTakeValue | 4));
      if (status != 0) {
        if (fieldType != nullptr) *fieldType = table->GetTableProxy()->GetFieldType(field);
        break;
      }
    }
  } else if (first == 1 || first == 256) {
    // The older layouts of earlier versions are not read.
    return -4;
  }
  if (status == 0) table->SetCurrentRecord(table->GetPosition(), record->GetEngineRecord());
  return status;
}
