// The stream forms of a table's state that a server sends to its clients.
#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/mosa/core/VStream.h"

namespace dbmg {

namespace {

void Report(VError* err, VError e) {
  if (err) *err = e;
  if (e != VE_OK) PushDBZkError(e);
}

}  // namespace

CDBZkSelection* CDBZkBase::ReadSelectionFromStream(mosa::VStream* stream, CDBZkBaseContext*, CDBZkTable* table,
                                                   VError* err) {
  if (!stream || !table) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  int64_t count = 0;
  VError e = stream->GetLong8(count);
  if (e != VE_OK) return Report(err, e), nullptr;
  // The count is checked against the bytes left before anything is made for it.
  int64_t left = stream->GetSize() - stream->GetPos();
  if (count < 0 || left < 0 || count > left / 4) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  std::vector<int32_t> numbers;
  numbers.reserve(size_t(count));
  for (int64_t i = 0; i < count; ++i) {
    int32_t number = 0;
    if ((e = stream->GetLong(number)) != VE_OK) return Report(err, e), nullptr;
    numbers.push_back(number);
  }
  CDBZkSelection* selection = table->NewSelection(1);
  if (!selection) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  if ((e = selection->FromRecordNumbers(numbers)) != VE_OK) {
    selection->Release();
    return Report(err, e), nullptr;
  }
  Report(err, VE_OK);
  return selection;
}

CDBZkRecord* CDBZkBase::ReadRecordFromStream(mosa::VStream* stream, CDBZkBaseContext* ctx, CDBZkTable* table,
                                             VError* err) {
  if (!stream || !table) return Report(err, DBZkError(kErrBadArgument)), nullptr;
  int32_t number = 0;
  VError e = stream->GetLong(number);
  if (e != VE_OK) return Report(err, e), nullptr;
  if (number < 0) return Report(err, DBZkError(kErrRecordNotFound)), nullptr;
  return table->LoadRecord(number, true, ctx, err);
}

}  // namespace dbmg
