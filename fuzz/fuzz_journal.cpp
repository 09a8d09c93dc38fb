// Journals of the storage engine (CDBZkJournalReader): the header, frames with their lengths and
// CRCs, operations decoded from the payloads. Whatever reads must give back every operation it
// counted, numbered one after the other, each encoding back to a payload that decodes the same.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/dbmg/core/DBZkJournal.h"
#include "platform/mosa/core/VValueBag.h"

using namespace dbmg;

namespace {

zkfuzz::Bytes JournalOf(const std::vector<DBZkJournalOperation>& ops, uint64_t before) {
  DBZkJournalHeader h;
  h.link = NewDBZkUUID();
  h.sequence = 3;
  h.before = before;
  zkfuzz::Bytes out = EncodeJournalHeader(h);
  for (const auto& op : ops) {
    const auto payload = EncodeJournalOperation(op);
    PutLE32(out, uint32_t(payload.size()));
    PutLE32(out, Crc32c(payload.data(), payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  mosa::VRefPtr<mosa::VValueBag> bag(new mosa::VValueBag());
  bag->SetString("user_name", mosa::VString("Designer"));
  std::vector<DBZkJournalOperation> ops;
  uint64_t n = 40;
  for (uint8_t kind : {kJournalCreate, kJournalModify, kJournalDelete, kJournalTruncate, kJournalCommit,
                       kJournalCancel, kJournalSequence}) {
    DBZkJournalOperation op;
    op.number = ++n;
    op.kind = kind;
    op.time = 1700000000000 + int64_t(n);
    op.context = 7;
    op.level = kind >= kJournalCommit ? 1 : int32_t(n % 2);
    op.table = NewDBZkUUID();
    op.tableNumber = 2;
    op.recno = int32_t(n);
    op.userBag = BagToBytes(bag.Get());
    if (kind <= kJournalModify) op.image = {1, 0, 0, 0, 1, 0, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0};
    if (kind == kJournalSequence) op.image = {9, 0, 0, 0, 0, 0, 0, 0};
    ops.push_back(op);
  }
  zkfuzz::Seeds seeds;
  seeds.push_back({"journal", JournalOf(ops, 40)});
  seeds.push_back({"empty", JournalOf({}, 0)});
  zkfuzz::Bytes torn = JournalOf(ops, 40);
  torn.resize(torn.size() - 5);
  seeds.push_back({"torn", torn});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mosa::VRefPtr<CDBZkJournalReader> r(new CDBZkJournalReader());
  if (r->OpenBytes(data, size) != VE_OK) return 0;
  if (r->ValidSize() > size) __builtin_trap();
  uint64_t expected = r->GetHeader().before;
  for (int64_t i = 1; i <= r->CountOperations(); ++i) {
    DBZkJournalOperation op;
    if (r->GetOperation(i, &op) != VE_OK || op.number != ++expected) __builtin_trap();
    const auto payload = EncodeJournalOperation(op);
    DBZkJournalOperation back;
    if (!DecodeJournalOperation(payload.data(), payload.size(), &back) || back.number != op.number ||
        back.image != op.image || back.userBag != op.userBag) {
      __builtin_trap();
    }
    mosa::VRefPtr<mosa::VValueBag> bag(r->RetainOperationBag(i));
    if (!bag) __builtin_trap();
  }
  if (r->LastOperation() != expected) __builtin_trap();
  return 0;
}
