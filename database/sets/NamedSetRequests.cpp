// Named selections and sets between client and server: the client's requests and the server's
// answers on the lists of the client's own process.
#include "database/sets/NamedSetRequests.h"

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "language/runtime/LanguageContexts.h"
#include "core/base/system/StructureServices.h"
#include "database/VZkDatabase.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "language/values/sets/NamedSets.h"
#include "platform/mosa/core/VStream.h"
#include "server/clientserver/request/RequestLayer.h"
#include "server/clientserver/session/ClientRegistry.h"

namespace {

enum : int16_t {
  kReqUseSelection = 21,
  kReqClearSelection = 22,
  kReqNameSelection = 23,
  kReqFindSelection = 24,
  kReqListSelections = 25,
  kReqRecordInSet = 26,
  kReqCountSet = 27,
  kReqStoreSet = 28,
  kReqCreateEmptySet = 29,
  kReqAddRecordToSet = 30,
  kReqAddSelectionToSet = 31,
  kReqEmptySet = 32,
  kReqReplaceSetBits = 33,
  kReqFindSet = 34,
  kReqClearSet = 35,
  kReqUseSet = 36,
  kReqCombineSets = 37,
  kReqCopySet = 38,
  kReqListSets = 39
};
constexpr int16_t kNamedRequestFailed = -1;

// One request on the connection's main process, released at the end of the scope.
class NamedRequest {
 public:
  NamedRequest(VZkRemoteConnection* connection, int16_t code)
      : fRequest(VZkRequest::CreateOnDatabase(connection, code)) {}
  ~NamedRequest() {
    if (fRequest != nullptr) fRequest->Release();
  }
  NamedRequest(const NamedRequest&) = delete;
  NamedRequest& operator=(const NamedRequest&) = delete;
  explicit operator bool() const { return fRequest != nullptr; }
  mosa::VStream& Out() { return *fRequest->GetRequestStream(); }
  mosa::VStream& In() { return *fRequest->GetReplyStream(); }
  // Sends and answers the status (the reply's fields follow only after 0).
  int16_t Send() {
    fRequest->Send();
    return fRequest->GetErrorCode();
  }
  int16_t ReadError() { return In().GetLastError() == mosa::VE_OK ? int16_t(0) : kNamedRequestFailed; }

 private:
  VZkRequest* fRequest;
};

// Request 26 once: the set's table on the server and whether the record is in it.
int16_t AskRecordInSet(VZkRemoteConnection* connection, const mosa::VString& name, int16_t table, int32_t record,
                       int16_t* setTable, uint8_t* flag) {
  NamedRequest r(connection, kReqRecordInSet);
  if (!r) return kNamedRequestFailed;
  name.WriteToStream(&r.Out());
  r.Out().PutWord(table);
  r.Out().PutLong(record);
  if (int16_t status = r.Send(); status != 0) return status;
  r.In().GetWord(*setTable);
  r.In().GetByte(*flag);
  return r.ReadError();
}

// The engine's stream forms: a selection or a set as its count (64-bit) and record numbers.
void WriteRecordNumbers(mosa::VStream& out, const std::vector<int32_t>& numbers) {
  out.PutLong8(int64_t(numbers.size()));
  for (int32_t n : numbers) out.PutLong(n);
}

oldmosa::VDBZkTableProxy* TableProxyOf(VDBLanguageContext* context, int16_t table) {
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  oldmosa::VZkDatabase* database = base != nullptr ? base->GetDatabase() : nullptr;
  return database != nullptr ? database->GetTableProxy(table) : nullptr;
}

dbmg::CDBZkSelection* ReadSelectionOf(mosa::VStream& in, VDBLanguageContext* context, int16_t table) {
  oldmosa::VDBZkTableProxy* proxy = TableProxyOf(context, table);
  mosa::VRefPtr<dbmg::CDBZkTable> engine(proxy != nullptr ? proxy->RetainTable() : nullptr);
  if (!engine || engine->GetOwner() == nullptr) return nullptr;
  dbmg::VError err = mosa::VE_OK;
  return engine->GetOwner()->ReadSelectionFromStream(&in, context->GetBaseContext()->GetEngineContext(),
                                                     engine.Get(), &err);
}

dbmg::CDBZkSet* ReadSetOf(mosa::VStream& in, VDBLanguageContext* context, int16_t table) {
  oldmosa::VDBZkTableProxy* proxy = TableProxyOf(context, table);
  if (proxy == nullptr) return nullptr;
  int64_t count = 0;
  in.GetLong8(count);
  // Every number takes four bytes: a count beyond what is left is refused before anything is made.
  if (in.GetLastError() != mosa::VE_OK || count < 0 || count > (in.GetSize() - in.GetPos()) / 4) return nullptr;
  mosa::VRefPtr<dbmg::CDBZkSet> set(proxy->NewSet());
  if (!set) return nullptr;
  for (int64_t i = 0; i < count; ++i) {
    int32_t number = 0;
    in.GetLong(number);
    if (in.GetLastError() != mosa::VE_OK || set->Add(number) != mosa::VE_OK) return nullptr;
  }
  return set.Forget();
}

// An operand or result kept on the server (a process name) goes by name, another by its bits.
bool KeptOnServer(const mosa::VString& name) {
  mosa::VString stored;
  return ClassifyNamedSetName(name, true, stored) == kNameScopeProcess;
}

// Request 37: the combination runs on the server; a result kept here comes back as bits.
int16_t SendCombine(VZkRemoteConnection* connection, VDBLanguageContext* context, NamedSetRequest& request) {
  std::vector<mosa::VRefPtr<VNamedSet>> local;
  for (const mosa::VString* operand : {&request.name, &request.second}) {
    if (KeptOnServer(*operand)) continue;
    mosa::VRefPtr<VNamedSet> set(FindNamedSet(context, *operand));
    if (!set || set->GetSet() == nullptr) return kNamedSetMissing;  // before anything is sent
    local.push_back(set);
  }
  NamedRequest r(connection, kReqCombineSets);
  if (!r) return kNamedRequestFailed;
  r.Out().PutWord(request.operation);
  size_t next = 0;
  for (const mosa::VString* operand : {&request.name, &request.second}) {
    if (KeptOnServer(*operand)) {
      r.Out().PutByte('n');
      operand->WriteToStream(&r.Out());
    } else {
      const mosa::VRefPtr<VNamedSet>& set = local[next++];
      r.Out().PutByte('s');
      r.Out().PutWord(set->GetTableNumber());
      WriteRecordNumbers(r.Out(), set->GetSet()->RecordNumbers());
    }
  }
  const bool resultThere = KeptOnServer(request.result);
  r.Out().PutByte(resultThere ? 'n' : 's');
  if (resultThere) request.result.WriteToStream(&r.Out());
  if (int16_t status = r.Send(); status != 0 || resultThere) return status;
  int16_t table = 0;
  r.In().GetWord(table);
  if (r.ReadError() != 0) return kNamedRequestFailed;
  mosa::VRefPtr<dbmg::CDBZkSet> bits(ReadSetOf(r.In(), context, table));
  if (!bits) return kNamedRequestFailed;
  return StoreNamedSet(context, request.result, table, bits.Get(), -1, -1);
}

}  // namespace

int16_t VNamedSetRequestSender::Send(VDBLanguageContext* context, NamedSetRequest& request) {
  switch (request.code) {
    case kReqRecordInSet: {
      // The table last learned for this name; asked again when the server's set is of another.
      VNamedSetList* list = context != nullptr ? context->GetCurrentSetList(true) : nullptr;
      int32_t known = 0;
      if (list != nullptr && !list->GetRemoteTable(request.name, &known)) known = 0;
      int16_t setTable = 0;
      uint8_t flag = 0;
      int16_t status = AskRecordInSet(fConnection, request.name, int16_t(known),
                                      CurrentRecordOfTable(context, int16_t(known)), &setTable, &flag);
      if (status == 0 && setTable != known) {
        if (list != nullptr) list->SetRemoteTable(request.name, setTable);
        status = AskRecordInSet(fConnection, request.name, setTable, CurrentRecordOfTable(context, setTable),
                                &setTable, &flag);
      }
      request.flag = status == 0 ? flag : 0;
      return status;
    }
    case kReqUseSelection:
    case kReqUseSet: {
      NamedRequest r(fConnection, request.code);
      if (!r) return kNamedRequestFailed;
      request.name.WriteToStream(&r.Out());
      r.Out().PutByte(request.flag);
      VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
      if (request.flag != 0) {
        if (base != nullptr) {
          base->WriteReadOnlyTablesIfChanged(&r.Out());
        } else {
          r.Out().PutLong(0);
        }
      }
      if (int16_t status = r.Send(); status != 0) return status;
      int16_t table = 0;
      int32_t position = 0;
      r.In().GetWord(table);
      r.In().GetLong(position);
      if (r.ReadError() != 0 || base == nullptr) return kNamedRequestFailed;
      // The table context installs the selection and, when sent, the record.
      VDBTableContext* t = base->GetTableContextByNumber(table, true);
      if (t == nullptr || t->ReadFromStream(&r.In(), request.flag != 0, position) != mosa::VE_OK)
        return kNamedRequestFailed;
      request.table = table;
      request.position = position;
      return 0;
    }
    case kReqAddSelectionToSet: {
      NamedRequest r(fConnection, kReqAddSelectionToSet);
      if (!r) return kNamedRequestFailed;
      request.name.WriteToStream(&r.Out());
      r.Out().PutWord(request.table);
      r.Out().PutLong(request.first);
      r.Out().PutLong(request.last);
      r.Out().PutByte(request.selection != nullptr ? 1 : 0);
      if (request.selection != nullptr) WriteRecordNumbers(r.Out(), request.selection->RecordNumbers());
      return r.Send();
    }
    case kReqReplaceSetBits: {
      NamedRequest r(fConnection, kReqReplaceSetBits);
      if (!r) return kNamedRequestFailed;
      request.name.WriteToStream(&r.Out());
      WriteRecordNumbers(r.Out(), request.set != nullptr ? request.set->RecordNumbers() : std::vector<int32_t>{});
      return r.Send();
    }
    case kReqCombineSets:
      return SendCombine(fConnection, context, request);
    case kReqNameSelection: {
      NamedRequest r(fConnection, kReqNameSelection);
      if (!r) return kNamedRequestFailed;
      request.name.WriteToStream(&r.Out());
      r.Out().PutByte(request.flag);
      r.Out().PutWord(request.table);
      r.Out().PutLong(request.position);
      if (request.selection != nullptr) {
        r.Out().PutByte('s');
        WriteRecordNumbers(r.Out(), request.selection->RecordNumbers());
      }
      r.Out().PutByte('f');
      r.Out().PutLong(0);  // the engine keeps no context data of its own for the server
      r.Out().PutByte('.');
      return r.Send();
    }
    case kReqFindSelection:
    case kReqFindSet: {
      NamedRequest r(fConnection, request.code);
      if (!r) return kNamedRequestFailed;
      request.name.WriteToStream(&r.Out());
      if (int16_t status = r.Send(); status != 0) return status;
      int16_t table = 0;
      int32_t record = -1, position = 0;
      uint8_t cut = 0;
      uint32_t stamp = 0;
      r.In().GetWord(table);
      if (request.code == kReqFindSet) r.In().GetLong(record);
      r.In().GetLong(position);
      if (request.code == kReqFindSelection) r.In().GetByte(cut);
      r.In().Get(stamp);
      if (r.ReadError() != 0) return kNamedRequestFailed;
      oldmosa::VDBZkTableProxy* proxy = TableProxyOf(context, table);
      if (proxy == nullptr) return 0;  // a table this client does not know: nothing is made
      if (request.code == kReqFindSelection) {
        dbmg::CDBZkSelection* selection = ReadSelectionOf(r.In(), context, table);
        if (selection == nullptr) return kNamedRequestFailed;
        request.foundSelection = new VNamedSelection(proxy, request.name, selection, position, false);
        request.foundSelection->SetStamp(stamp);
      } else {
        dbmg::CDBZkSet* set = ReadSetOf(r.In(), context, table);
        if (set == nullptr) return kNamedRequestFailed;
        request.foundSet = new VNamedSet(proxy, request.name, set, record, position);
        request.foundSet->SetStamp(stamp);
      }
      return 0;
    }
    case kReqStoreSet: {
      NamedRequest r(fConnection, kReqStoreSet);
      if (!r) return kNamedRequestFailed;
      request.name.WriteToStream(&r.Out());
      r.Out().PutWord(request.table);
      r.Out().PutLong(request.record);
      r.Out().PutLong(request.position);
      if (request.set == nullptr && request.selection != nullptr) {
        r.Out().PutByte(1);
        WriteRecordNumbers(r.Out(), request.selection->RecordNumbers());
      } else {
        r.Out().PutByte(0);
        WriteRecordNumbers(r.Out(), request.set != nullptr ? request.set->RecordNumbers() : std::vector<int32_t>{});
      }
      return r.Send();
    }
    case kReqCopySet: {
      NamedRequest r(fConnection, kReqCopySet);
      if (!r) return kNamedRequestFailed;
      request.name.WriteToStream(&r.Out());
      request.second.WriteToStream(&r.Out());
      return r.Send();
    }
    case kReqClearSelection:
    case kReqCountSet:
    case kReqCreateEmptySet:
    case kReqAddRecordToSet:
    case kReqEmptySet:
    case kReqClearSet:
      break;
    default:
      return kNamedRemoteNotBuilt;
  }
  NamedRequest r(fConnection, request.code);
  if (!r) return kNamedRequestFailed;
  request.name.WriteToStream(&r.Out());
  if (request.code == kReqCreateEmptySet || request.code == kReqAddRecordToSet || request.code == kReqEmptySet)
    r.Out().PutWord(request.table);
  if (request.code == kReqAddRecordToSet) {
    r.Out().PutLong(request.record);
    r.Out().PutByte(request.flag);
  }
  const int16_t status = r.Send();
  if (status != 0 || request.code != kReqCountSet) return status;
  r.In().GetLong(request.count);
  return r.ReadError();
}

int16_t ListRemoteNames(VZkRemoteConnection* connection, bool sets, uint32_t* counter,
                        std::vector<mosa::VString>* names) {
  *counter = 0;
  names->clear();
  NamedRequest r(connection, sets ? kReqListSets : kReqListSelections);
  if (!r) return kNamedRequestFailed;
  if (int16_t status = r.Send(); status != 0) return status;
  r.In().Get(*counter);
  // Names until the empty one; each read name took bytes, so the loop ends with the reply.
  for (;;) {
    mosa::VString name;
    name.ReadFromStream(&r.In());
    if (r.ReadError() != 0) return kNamedRequestFailed;
    if (name.GetLength() == 0) break;
    names->push_back(name);
  }
  return 0;
}

// ---- Server

namespace {

void ReplyNames(mosa::VStream& out, int32_t counter, const std::vector<mosa::VString>& names) {
  out.Put(uint32_t(counter));
  for (const mosa::VString& name : names) name.WriteToStream(&out);
  mosa::VString().WriteToStream(&out);
}

// The record-and-selection reply: table, position, "s" and the selection, "r" and the record
// when one was loaded, ".".
void WriteRecordAndSelection(mosa::VStream& out, int16_t table, int32_t position,
                             const dbmg::CDBZkSelection& selection, const dbmg::CDBZkRecord* record) {
  out.PutWord(table);
  out.PutLong(position);
  out.PutByte('s');
  WriteRecordNumbers(out, selection.RecordNumbers());
  if (record != nullptr) {
    out.PutByte('r');
    out.PutLong(record->GetRecordNumber());
  }
  out.PutByte('.');
}

// The fields of requests 21 and 36: the name, the load flag and, with it, the table-access
// block (kept in the process's base context). False on a reading error.
bool ReadUseFields(mosa::VStream& in, VDBBaseContext* base, mosa::VString& name, uint8_t& load) {
  name.ReadFromStream(&in);
  in.GetByte(load);
  if (load != 0 && base != nullptr) base->ReadReadOnlyTables(&in);
  return in.GetLastError() == mosa::VE_OK;
}

// Replies the selection at the position with, when asked and there is one, the record there
// (loaded read-only when the table's bit of the table-access block is set).
void ReplyRecordAndSelection(VZkRequestReply& reply, VDBBaseContext* base, int16_t table, int32_t position,
                             const dbmg::CDBZkSelection& selection, bool load) {
  mosa::VRefPtr<dbmg::CDBZkRecord> record;
  if (load && position != -1 && selection.GetTable() != nullptr) {
    const int32_t number = selection.GetRecordNumberAt(int64_t(position) + 1);
    dbmg::VError err = mosa::VE_OK;
    if (number >= 0)
      record = mosa::VRefPtr<dbmg::CDBZkRecord>(selection.GetTable()->LoadRecord(
          number, !base->IsTableReadOnlyBit(table), base->GetEngineContext(), &err));
  }
  reply.SetReplyStatus(0);
  WriteRecordAndSelection(*reply.GetReplyStream(), table, position, selection, record.Get());
}

// Request 21: the named selection becomes the client's, with its record when asked.
void AnswerUseSelection(VZkRequestReply& reply, VDBLanguageContext* context) {
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  mosa::VString name;
  uint8_t load = 0;
  if (!ReadUseFields(*reply.GetRequestStream(), base, name, load)) {
    reply.SetReplyStatus(kNamedRequestFailed);
    return;
  }
  mosa::VRefPtr<VNamedSelection> named(context != nullptr ? FindNamedSelection(context, name) : nullptr);
  if (!named || base == nullptr) {
    reply.SetReplyStatus(kNamedSelectionMissing);
    return;
  }
  dbmg::CDBZkSelection* selection = nullptr;
  if (named->IsCut()) {
    selection = named->TakeSelection();
    ClearNamedSelection(context, name);
  } else if (named->GetSelection() != nullptr) {
    selection = named->GetSelection()->Clone();
  }
  mosa::VRefPtr<dbmg::CDBZkSelection> held(selection);
  if (!held) {
    reply.SetReplyStatus(kNamedEngineFailed);
    return;
  }
  int32_t position = named->GetPosition() < 1 ? 0 : named->GetPosition();
  if (held->Count() == 0 || held->Count() < position) position = -1;
  ReplyRecordAndSelection(reply, base, named->GetTableNumber(), position, *held, load != 0);
}

// Request 36: the set's records become the client's selection, at the set's record.
void AnswerUseSet(VZkRequestReply& reply, VDBLanguageContext* context) {
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  mosa::VString name;
  uint8_t load = 0;
  if (!ReadUseFields(*reply.GetRequestStream(), base, name, load)) {
    reply.SetReplyStatus(kNamedRequestFailed);
    return;
  }
  mosa::VRefPtr<VNamedSet> set(context != nullptr ? FindNamedSet(context, name) : nullptr);
  if (!set || base == nullptr) {
    reply.SetReplyStatus(kNamedSetMissing);
    return;
  }
  mosa::VRefPtr<dbmg::CDBZkSelection> selection(set->GetSet() != nullptr ? set->GetSet()->ToSelection() : nullptr);
  if (!selection) {
    reply.SetReplyStatus(kNamedEngineFailed);
    return;
  }
  int32_t at = NamedSetPositionIn(*set, *selection);
  if (load != 0 && at == -1 && selection->Count() > 0) at = 0;
  ReplyRecordAndSelection(reply, base, set->GetTableNumber(), at, *selection, load != 0);
}

// Request 37: the operands by name (kept here) or by bits, the result by name or back as bits.
void AnswerCombine(VZkRequestReply& reply, VDBLanguageContext* context) {
  mosa::VStream& in = *reply.GetRequestStream();
  mosa::VStream& out = *reply.GetReplyStream();
  int16_t operation = 0;
  in.GetWord(operation);
  mosa::VRefPtr<VNamedSet> operands[2];
  for (mosa::VRefPtr<VNamedSet>& operand : operands) {
    uint8_t tag = 0;
    in.GetByte(tag);
    if (tag == 'n') {
      mosa::VString name;
      name.ReadFromStream(&in);
      if (context != nullptr) operand = mosa::VRefPtr<VNamedSet>(FindNamedSet(context, name));
    } else {
      int16_t table = 0;
      in.GetWord(table);
      dbmg::CDBZkSet* bits = context != nullptr ? ReadSetOf(in, context, table) : nullptr;
      if (bits != nullptr) operand = mosa::VRefPtr<VNamedSet>(new VNamedSet(TableProxyOf(context, table), mosa::VString(), bits, -1, -1));
    }
  }
  uint8_t tag = 0;
  mosa::VString result;
  in.GetByte(tag);
  const bool named = tag == 'n';
  if (named) result.ReadFromStream(&in);
  if (in.GetLastError() != mosa::VE_OK) {
    reply.SetReplyStatus(kNamedRequestFailed);
    return;
  }
  if (!operands[0] || !operands[1]) {
    reply.SetReplyStatus(kNamedSetMissing);
    return;
  }
  if (operands[0]->GetTableNumber() != operands[1]->GetTableNumber()) {
    reply.SetReplyStatus(kNamedSetOtherTable);
    return;
  }
  dbmg::CDBZkSet* a = operands[0]->GetSet();
  dbmg::CDBZkSet* b = operands[1]->GetSet();
  mosa::VRefPtr<dbmg::CDBZkSet> done(a != nullptr && b != nullptr ? a->Clone() : nullptr);
  if (!done) {
    reply.SetReplyStatus(kNamedEngineFailed);
    return;
  }
  if (operation == kCombineIntersection)
    done->Intersect(*b);
  else if (operation == kCombineUnion)
    done->Union(*b);
  else
    done->Minus(*b);
  done->Compact();
  const int16_t table = operands[0]->GetTableNumber();
  if (named) {
    reply.SetReplyStatus(StoreNamedSet(context, result, table, done.Get(), operands[0]->GetRecord(), -1));
    return;
  }
  reply.SetReplyStatus(0);
  out.PutWord(table);
  WriteRecordNumbers(out, done->RecordNumbers());
}

}  // namespace

void AnswerNamedSetRequest(VZkRequestReply& reply, VDBLanguageContext* context) {
  mosa::VStream& in = *reply.GetRequestStream();
  mosa::VStream& out = *reply.GetReplyStream();
  const int16_t code = reply.GetRequestCode();
  if (code == kReqUseSelection || code == kReqUseSet || code == kReqCombineSets) {
    if (code == kReqUseSelection) AnswerUseSelection(reply, context);
    if (code == kReqUseSet) AnswerUseSet(reply, context);
    if (code == kReqCombineSets) AnswerCombine(reply, context);
    return;
  }
  if (code == kReqListSelections) {
    VNamedSelectionList* list = context != nullptr ? context->GetCurrentNamedSelectionList(false) : nullptr;
    ReplyNames(out, list != nullptr ? list->GetChangeCounter() : 0,
               list != nullptr ? list->GetNames() : std::vector<mosa::VString>{});
    return;
  }
  if (code == kReqListSets) {
    VNamedSetList* list = context != nullptr ? context->GetCurrentSetList(false) : nullptr;
    ReplyNames(out, list != nullptr ? list->GetChangeCounter() : 0,
               list != nullptr ? list->GetNames() : std::vector<mosa::VString>{});
    return;
  }
  mosa::VString name;
  int16_t table = 0;
  int32_t record = 0;
  uint8_t flag = 0;
  name.ReadFromStream(&in);
  if (code == kReqNameSelection) in.GetByte(flag);  // the mode
  if (code == kReqRecordInSet || code == kReqCreateEmptySet || code == kReqAddRecordToSet || code == kReqEmptySet ||
      code == kReqNameSelection || code == kReqStoreSet || code == kReqAddSelectionToSet)
    in.GetWord(table);
  if (code == kReqRecordInSet || code == kReqAddRecordToSet || code == kReqStoreSet) in.GetLong(record);
  if (code == kReqAddRecordToSet) in.GetByte(flag);
  if (in.GetLastError() != mosa::VE_OK) {
    reply.SetReplyStatus(kNamedRequestFailed);
    return;
  }
  const bool selection = code == kReqClearSelection || code == kReqFindSelection || code == kReqNameSelection;
  if (context == nullptr) {
    reply.SetReplyStatus(code == kReqClearSelection ? kNamedSelectionNotCleared
                         : selection                ? kNamedSelectionMissing
                                                    : kNamedSetMissing);
    return;
  }
  int16_t status = 0;
  switch (code) {
    case kReqClearSelection:
      status = ClearNamedSelection(context, name);
      break;
    case kReqNameSelection: {
      int32_t position = 0;
      uint8_t tag = 0;
      in.GetLong(position);
      in.GetByte(tag);
      mosa::VRefPtr<dbmg::CDBZkSelection> received;
      if (tag == 's') {
        received = mosa::VRefPtr<dbmg::CDBZkSelection>(ReadSelectionOf(in, context, table));
        in.GetByte(tag);
      }
      if (tag == 'f') {
        int32_t size = 0;
        in.GetLong(size);
        if (size > 0 && size <= in.GetSize() - in.GetPos()) in.SetPosByOffset(size);
        in.GetByte(tag);
      }
      oldmosa::VDBZkTableProxy* proxy = TableProxyOf(context, table);
      if (proxy == nullptr) break;  // a table the server does not know: nothing is stored
      if (!received) {
        mosa::VRefPtr<dbmg::CDBZkTable> engine(proxy->RetainTable());
        if (engine) received = mosa::VRefPtr<dbmg::CDBZkSelection>(engine->NewSelection(3));
      } else if ((flag & 1) != 0) {
        received = mosa::VRefPtr<dbmg::CDBZkSelection>(received->Clone());
      }
      status = received ? NameSelection(context, name, table, received.Get(), position, (flag & 2) != 0)
                        : kNamedEngineFailed;
      break;
    }
    case kReqFindSelection: {
      mosa::VRefPtr<VNamedSelection> named(FindNamedSelection(context, name));
      if (!named) {
        status = kNamedSelectionMissing;
      } else if (named->GetSelection() == nullptr) {
        status = kNamedEngineFailed;
      } else {
        out.PutWord(named->GetTableNumber());
        out.PutLong(named->GetPosition());
        out.PutByte(named->IsCut() ? 1 : 0);
        out.Put(named->GetStamp());
        WriteRecordNumbers(out, named->GetSelection()->RecordNumbers());
      }
      break;
    }
    case kReqStoreSet: {
      int32_t position = -1;
      uint8_t form = 0;
      in.GetLong(position);
      in.GetByte(form);
      mosa::VRefPtr<dbmg::CDBZkSet> set;
      if (in.GetLastError() == mosa::VE_OK && form == 0) {
        set = mosa::VRefPtr<dbmg::CDBZkSet>(ReadSetOf(in, context, table));
      } else if (in.GetLastError() == mosa::VE_OK && form == 1) {
        mosa::VRefPtr<dbmg::CDBZkSelection> from(ReadSelectionOf(in, context, table));
        oldmosa::VDBZkTableProxy* proxy = TableProxyOf(context, table);
        if (from && proxy != nullptr) {
          set = mosa::VRefPtr<dbmg::CDBZkSet>(proxy->NewSet());
          for (int32_t number : from->RecordNumbers())
            if (set) set->Add(number);
        }
      }
      status = set ? StoreNamedSet(context, name, table, set.Get(), record, position) : kNamedEngineFailed;
      break;
    }
    case kReqFindSet: {
      mosa::VRefPtr<VNamedSet> set(FindNamedSet(context, name));
      if (!set) {
        status = kNamedSetMissing;
        break;
      }
      out.PutWord(set->GetTableNumber());
      out.PutLong(set->GetRecord());
      out.PutLong(set->GetPosition());
      out.Put(set->GetStamp());
      WriteRecordNumbers(out, set->GetSet() != nullptr ? set->GetSet()->RecordNumbers() : std::vector<int32_t>{});
      break;
    }
    case kReqCopySet: {
      mosa::VString target;
      target.ReadFromStream(&in);
      status = in.GetLastError() == mosa::VE_OK ? CopyNamedSet(context, name, target) : kNamedRequestFailed;
      break;
    }
    case kReqAddSelectionToSet: {
      int32_t first = 0, last = 0;
      uint8_t withSelection = 0;
      in.GetLong(first);
      in.GetLong(last);
      in.GetByte(withSelection);
      mosa::VRefPtr<dbmg::CDBZkSelection> received;
      if (withSelection == 1) received = mosa::VRefPtr<dbmg::CDBZkSelection>(ReadSelectionOf(in, context, table));
      mosa::VRefPtr<VNamedSet> set(FindNamedSet(context, name));
      if (!set) {
        status = kNamedSetMissing;
      } else if (set->GetTableNumber() != table) {
        status = kNamedSetOtherTable;
      } else if (withSelection != 1 || received) {
        status = AddSelectionToNamedSet(context, name, table, received.Get(), first, last);
      }
      break;
    }
    case kReqReplaceSetBits: {
      mosa::VRefPtr<VNamedSet> set(FindNamedSet(context, name));
      if (!set) {
        status = kNamedSetMissing;
        break;
      }
      mosa::VRefPtr<dbmg::CDBZkSet> bits(ReadSetOf(in, context, set->GetTableNumber()));
      dbmg::CDBZkSet* copy = bits ? bits->Clone() : nullptr;
      if (copy == nullptr) {
        status = kNamedEngineFailed;
        break;
      }
      set->ReplaceSet(copy);
      set->Touch();
      break;
    }
    case kReqRecordInSet: {
      mosa::VRefPtr<VNamedSet> set(FindNamedSet(context, name));
      if (!set) {
        status = kNamedSetMissing;
        break;
      }
      const bool in = record >= 0 && table == set->GetTableNumber() && set->GetSet() != nullptr &&
                      set->GetSet()->Contains(record);
      out.PutWord(set->GetTableNumber());
      out.PutByte(in ? 1 : 0);
      break;
    }
    case kReqCountSet: {
      int32_t count = 0;
      status = CountRecordsInNamedSet(context, name, &count);
      if (status == 0) out.PutLong(count);
      break;
    }
    case kReqCreateEmptySet:
      status = CreateEmptyNamedSet(context, name, table);
      break;
    case kReqAddRecordToSet:
      status = AddRecordToNamedSet(context, name, table, record, flag);
      break;
    case kReqEmptySet:
      status = EmptyNamedSet(context, name, table);
      break;
    case kReqClearSet:
      status = ClearNamedSet(context, name);
      break;
    default:
      break;
  }
  reply.SetReplyStatus(status);
}

void InstallNamedSetRequests(ClientRegistry& registry, NamedSetContextOf contextOf) {
  for (int16_t code : {kReqUseSelection, kReqClearSelection, kReqNameSelection, kReqFindSelection, kReqStoreSet,
                       kReqFindSet, kReqCopySet, kReqAddSelectionToSet, kReqReplaceSetBits, kReqUseSet,
                       kReqCombineSets, kReqListSelections, kReqRecordInSet, kReqCountSet, kReqCreateEmptySet,
                       kReqAddRecordToSet, kReqEmptySet, kReqClearSet, kReqListSets})
    registry.RegisterHandler(code, [contextOf](VZkRequestReply& reply, SessionTask& task) {
      AnswerNamedSetRequest(reply, contextOf ? contextOf(task) : nullptr);
    });
}
