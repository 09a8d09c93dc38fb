// The engine's side of a remote client's requests.
#include "platform/dbmg/remote/DBZkRemoteRequests.h"

#include <memory>

#include "platform/dbmg/core/DBZkQuery.h"
#include "platform/mosa/core/VStream.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {

namespace {

constexpr VError kRemoteBadArgument = DBZkError(kErrBadArgument);
constexpr VError kRemoteUnserved = DBZkError(1091);

int64_t RemoteBytesLeft(mosa::VStream& in) { return in.GetSize() - in.GetPos(); }

VError PutName(mosa::VStream& out, const std::u16string& name) { return mosa::VString(name).WriteToStream(&out); }

VError PutSelection(mosa::VStream& out, CDBZkSelection* selection) {
  const std::vector<int32_t>& numbers = selection->RecordNumbers();
  out.PutLong8(int64_t(numbers.size()));
  for (int32_t n : numbers) out.PutLong(n);
  return out.GetLastError();
}

// The table a request names, or null with the error.
CDBZkTable* RemoteTable(CDBZkBase* base, mosa::VStream& in, VError& err) {
  int32_t number = 0;
  if ((err = in.GetLong(number)) != VE_OK) return nullptr;
  if (number < 1 || number > base->CountTables()) {
    err = kRemoteBadArgument;
    return nullptr;
  }
  return base->RetainNthTable(number, &err);
}

// A count of items that each take at least minBytes of what is left.
VError RemoteCount(mosa::VStream& in, int64_t minBytes, int16_t& count) {
  VError err = in.GetWord(count);
  if (err != VE_OK) return err;
  if (count < 0 || count > kRemoteMaxItems || count > RemoteBytesLeft(in) / minBytes) return kRemoteBadArgument;
  return VE_OK;
}

VError Catalogue(CDBZkBase* base, mosa::VStream& out) {
  const int32_t tables = base->CountTables();
  out.PutLong(tables);
  for (int32_t t = 1; t <= tables; ++t) {
    VError err = VE_OK;
    mosa::VRefPtr<CDBZkTable> table(base->RetainNthTable(t, &err));
    if (!table) return err != VE_OK ? err : kRemoteBadArgument;
    out.PutLong(t);
    PutName(out, table->GetName());
    const int32_t fields = table->CountFields();
    out.PutLong(fields);
    for (int32_t f = 1; f <= fields; ++f) {
      mosa::VRefPtr<CDBZkField> field(table->RetainField(f, &err));
      if (!field) return err != VE_OK ? err : kRemoteBadArgument;
      out.PutLong(f);
      PutName(out, field->GetName());
      out.PutWord(int16_t(field->GetValueKind()));
      out.PutLong(field->GetWidth());
    }
  }
  return out.GetLastError();
}

VError Query(CDBZkBase* base, mosa::VStream& in, mosa::VStream& out, CDBZkBaseContext* ctx) {
  VError err = VE_OK;
  mosa::VRefPtr<CDBZkTable> table(RemoteTable(base, in, err));
  if (!table) return err;
  int16_t count = 0;
  if ((err = RemoteCount(in, 14, count)) != VE_OK) return err;
  mosa::VRefPtr<CDBZkQuery> query(table->NewQuery());
  for (int16_t i = 0; i < count; ++i) {
    int32_t conjunction = 0, fieldNumber = 0, comparator = 0;
    in.GetLong(conjunction);
    in.GetLong(fieldNumber);
    if ((err = in.GetLong(comparator)) != VE_OK) return err;
    std::unique_ptr<mosa::VValue> value(in.GetValue());
    if (!value) return in.GetLastError() != VE_OK ? in.GetLastError() : kRemoteBadArgument;
    if (fieldNumber < 1 || fieldNumber > table->CountFields()) return kRemoteBadArgument;
    mosa::VRefPtr<CDBZkField> field(table->RetainField(fieldNumber, &err));
    if (!field) return err != VE_OK ? err : kRemoteBadArgument;
    if (i > 0 && (err = query->AddConjunction(conjunction)) != VE_OK) return err;
    if ((err = query->AddFieldCriterion(field.Get(), comparator, value.get())) != VE_OK) return err;
  }
  mosa::VRefPtr<CDBZkSelection> selection(count == 0 ? table->SelectAllRecords(ctx, &err)
                                                      : table->SelectByQuery(query.Get(), ctx, nullptr, nullptr, &err));
  if (!selection) return err != VE_OK ? err : kRemoteBadArgument;
  return PutSelection(out, selection.Get());
}

VError LoadRecord(CDBZkBase* base, mosa::VStream& in, mosa::VStream& out, CDBZkBaseContext* ctx) {
  VError err = VE_OK;
  mosa::VRefPtr<CDBZkTable> table(RemoteTable(base, in, err));
  if (!table) return err;
  int32_t number = 0;
  uint8_t lock = 0;
  in.GetLong(number);
  if ((err = in.GetByte(lock)) != VE_OK) return err;
  if (number < 0) return DBZkError(kErrRecordNotFound);
  mosa::VRefPtr<CDBZkRecord> record(table->LoadRecord(number, lock != 0, ctx, &err));
  if (!record) return err != VE_OK ? err : DBZkError(kErrRecordNotFound);
  out.PutLong(record->GetRecordNumber());
  out.PutByte(record->IsReadOnly() ? 1 : 0);
  const int32_t fields = table->CountFields();
  out.PutLong(fields);
  for (int32_t f = 1; f <= fields; ++f) {
    mosa::VValue* value = record->GetFieldValue(f, false, &err);
    if (value == nullptr) return err != VE_OK ? err : kRemoteBadArgument;
    out.PutValue(*value);
  }
  return out.GetLastError();
}

VError SaveRecord(CDBZkBase* base, mosa::VStream& in, mosa::VStream& out, CDBZkBaseContext* ctx) {
  VError err = VE_OK;
  mosa::VRefPtr<CDBZkTable> table(RemoteTable(base, in, err));
  if (!table) return err;
  int32_t number = 0;
  int16_t count = 0;
  if ((err = in.GetLong(number)) != VE_OK || (err = RemoteCount(in, 6, count)) != VE_OK) return err;
  mosa::VRefPtr<CDBZkRecord> record(number == -1 ? table->NewRecord(ctx, &err)
                                                 : (number < 0 ? nullptr : table->LoadRecord(number, true, ctx, &err)));
  if (!record) return err != VE_OK ? err : DBZkError(kErrRecordNotFound);
  // A record another context holds loads read-only: nothing is written.
  if (record->IsReadOnly()) return DBZkError(kErrRecordNotFound);
  for (int16_t i = 0; i < count; ++i) {
    int32_t field = 0;
    if ((err = in.GetLong(field)) != VE_OK) return err;
    std::unique_ptr<mosa::VValue> value(in.GetValue());
    if (!value) return in.GetLastError() != VE_OK ? in.GetLastError() : kRemoteBadArgument;
    if (field < 1 || field > table->CountFields()) return kRemoteBadArgument;
    mosa::VValue* target = record->GetFieldValue(field, true, &err);
    if (target == nullptr) return err != VE_OK ? err : kRemoteBadArgument;
    static_cast<mosa::VValueSingle*>(target)->FromValue(*static_cast<mosa::VValueSingle*>(value.get()));
  }
  if (!record->Save(&err)) return err != VE_OK ? err : kRemoteBadArgument;
  out.PutLong(record->GetRecordNumber());
  return out.GetLastError();
}

}  // namespace

bool IsRemoteCatalogueCall(int16_t code) { return code == kRemoteCatalogue || code == kRemoteStructureStamp; }

bool IsUnservedRemoteCode(int16_t code) { return code < kRemoteCatalogue || code > kRemoteSaveRecord ||
                                                  (code > kRemoteStructureStamp && code < kRemoteQuery); }

VError StorageEngineRequestEntry(CDBZkBase* base, int16_t code, mosa::VStream& in, mosa::VStream& out,
                                 CDBZkBaseContext* ctx) {
  if (base == nullptr || ctx == nullptr) return kRemoteBadArgument;
  VError err = VE_OK;
  switch (code) {
    case kRemoteCatalogue:
      return Catalogue(base, out);
    case kRemoteStructureStamp:
      out.PutLong(int32_t(base->GetStructureStamp()));
      return out.GetLastError();
    case kRemoteQuery:
      return Query(base, in, out, ctx);
    case kRemoteAllRecords: {
      mosa::VRefPtr<CDBZkTable> table(RemoteTable(base, in, err));
      if (!table) return err;
      mosa::VRefPtr<CDBZkSelection> selection(table->SelectAllRecords(ctx, &err));
      if (!selection) return err;
      return PutSelection(out, selection.Get());
    }
    case kRemoteCountRecords: {
      mosa::VRefPtr<CDBZkTable> table(RemoteTable(base, in, err));
      if (!table) return err;
      const int64_t n = table->CountRecords(ctx, &err);
      if (err != VE_OK) return err;
      out.PutLong8(n);
      return out.GetLastError();
    }
    case kRemoteLoadRecord:
      return LoadRecord(base, in, out, ctx);
    case kRemoteSaveRecord:
      return SaveRecord(base, in, out, ctx);
    default:
      return kRemoteUnserved;
  }
}

DBZkRemoteContexts::~DBZkRemoteContexts() {
  for (auto& [id, ctx] : fContexts) ctx->Release();
}

CDBZkBaseContext* DBZkRemoteContexts::Get(const DBZkUUID& id) {
  auto it = fContexts.find(id);
  if (it != fContexts.end()) return it->second;
  CDBZkBaseContext* ctx = fBase != nullptr ? fBase->NewContext(nullptr) : nullptr;
  if (ctx != nullptr) fContexts.emplace(id, ctx);
  return ctx;
}

void DBZkRemoteContexts::Forget(const DBZkUUID& id) {
  auto it = fContexts.find(id);
  if (it == fContexts.end()) return;
  it->second->Release();
  fContexts.erase(it);
}

}  // namespace dbmg
