// Named selections and sets between client and server: the client's requests and the server's
// answers on the lists of the client's own process.
#include "database/sets/NamedSetRequests.h"

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "language/runtime/LanguageContexts.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "language/values/sets/NamedSets.h"
#include "platform/mosa/core/VStream.h"
#include "server/clientserver/request/RequestLayer.h"
#include "server/clientserver/session/ClientRegistry.h"

namespace {

enum : int16_t {
  kReqUseSelection = 21,
  kReqClearSelection = 22,
  kReqListSelections = 25,
  kReqRecordInSet = 26,
  kReqCountSet = 27,
  kReqCreateEmptySet = 29,
  kReqAddRecordToSet = 30,
  kReqEmptySet = 32,
  kReqClearSet = 35,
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
    case kReqUseSelection: {
      NamedRequest r(fConnection, kReqUseSelection);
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

// Request 21: the named selection becomes the client's, with its record when asked.
void AnswerUseSelection(VZkRequestReply& reply, VDBLanguageContext* context) {
  mosa::VStream& in = *reply.GetRequestStream();
  mosa::VStream& out = *reply.GetReplyStream();
  mosa::VString name;
  uint8_t load = 0;
  name.ReadFromStream(&in);
  in.GetByte(load);
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  if (load != 0 && base != nullptr) base->ReadReadOnlyTables(&in);
  if (in.GetLastError() != mosa::VE_OK) {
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
  const int64_t count = held->Count();
  int32_t position = named->GetPosition() < 1 ? 0 : named->GetPosition();
  if (count == 0 || count < position) position = -1;
  mosa::VRefPtr<dbmg::CDBZkRecord> record;
  if (load != 0 && position != -1 && held->GetTable() != nullptr) {
    const int32_t number = held->GetRecordNumberAt(int64_t(position) + 1);
    const bool readOnly = base->IsTableReadOnlyBit(named->GetTableNumber());
    dbmg::VError err = mosa::VE_OK;
    if (number >= 0)
      record = mosa::VRefPtr<dbmg::CDBZkRecord>(
          held->GetTable()->LoadRecord(number, !readOnly, base->GetEngineContext(), &err));
  }
  reply.SetReplyStatus(0);
  out.PutWord(named->GetTableNumber());
  out.PutLong(position);
  out.PutByte('s');
  out.PutLong8(count);
  for (int32_t number : held->RecordNumbers()) out.PutLong(number);
  if (record) {
    out.PutByte('r');
    out.PutLong(record->GetRecordNumber());
  }
  out.PutByte('.');
}

void AnswerNamedRequest(VZkRequestReply& reply, VDBLanguageContext* context) {
  mosa::VStream& in = *reply.GetRequestStream();
  mosa::VStream& out = *reply.GetReplyStream();
  const int16_t code = reply.GetRequestCode();
  if (code == kReqUseSelection) {
    AnswerUseSelection(reply, context);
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
  if (code == kReqRecordInSet || code == kReqCreateEmptySet || code == kReqAddRecordToSet || code == kReqEmptySet)
    in.GetWord(table);
  if (code == kReqRecordInSet || code == kReqAddRecordToSet) in.GetLong(record);
  if (code == kReqAddRecordToSet) in.GetByte(flag);
  if (in.GetLastError() != mosa::VE_OK) {
    reply.SetReplyStatus(kNamedRequestFailed);
    return;
  }
  const bool selection = code == kReqClearSelection;
  if (context == nullptr) {
    reply.SetReplyStatus(selection ? kNamedSelectionNotCleared : kNamedSetMissing);
    return;
  }
  int16_t status = 0;
  switch (code) {
    case kReqClearSelection:
      status = ClearNamedSelection(context, name);
      break;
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

}  // namespace

void InstallNamedSetRequests(ClientRegistry& registry, NamedSetContextOf contextOf) {
  for (int16_t code : {kReqUseSelection, kReqClearSelection, kReqListSelections, kReqRecordInSet, kReqCountSet, kReqCreateEmptySet,
                       kReqAddRecordToSet, kReqEmptySet, kReqClearSet, kReqListSets})
    registry.RegisterHandler(code, [contextOf](VZkRequestReply& reply, SessionTask& task) {
      AnswerNamedRequest(reply, contextOf ? contextOf(task) : nullptr);
    });
}
