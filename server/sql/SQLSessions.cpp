#include "server/sql/SQLSessions.h"

#include <map>

#include "database/VZkDatabase.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/text/TokenText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/ipc/VTask.h"
#include "platform/mosa/sql/VSQLZkConnector.h"
#include "server/sql/SQLAddresses.h"

namespace server_sql {

BeginEndSQLSession::BeginEndSQLSession(int32_t low, int32_t high)
    : sessionId(int64_t((uint64_t(uint32_t(high)) << 32) | uint32_t(low))) {}

BeginEndSQLSession::~BeginEndSQLSession() { delete connection; }

SQLParameterEntry::~SQLParameterEntry() {
  delete value;
  delete array;
}

SQLServerSession::SQLServerSession(VDBLanguageContext* owner) : fOwner(owner) {}

SQLServerSession::~SQLServerSession() { ResetStatement(); }

void SQLServerSession::ResetStatement() {
  intoTable = -1;
  bulk = false;
  position = -1;
  rowCount = -1;
  columnCount = 0;
  arrayRowCount = -1;
  columnTable = -1;
  lastError = 0;
  intoVariables.clear();
  parameterEntries.clear();
  DropItemCode();
}

void SQLServerSession::DropItemCode() {
  for (TokenizedCode code : fItemCode)
    if (code != nullptr) DisposeHandle(code);
  fItemCode.clear();
  fItemParsed.clear();
}

TokenizedCode SQLServerSession::GetItemCode(size_t i, const mosa::VString& text, VDBLanguageContext* context) {
  if (fItemCode.size() <= i) {
    fItemCode.resize(i + 1, nullptr);
    fItemParsed.resize(i + 1, false);
  }
  if (!fItemParsed[i]) {
    fItemParsed[i] = true;
    oldmosa::VZkDatabase* db = nullptr;
    if (context != nullptr && context->GetRoot() != nullptr) db = context->GetRoot()->GetDatabase();
    fItemCode[i] = text.GetLength() > 0 ? ParseFormulaText(nullptr, text, db, false, false) : nullptr;
  }
  return fItemCode[i];
}

// ---- Per-task slots

namespace {

struct SQLTaskSlots {
  void* server = nullptr;
  BeginEndSQLSession* block = nullptr;
  void* query = nullptr;
};

std::map<const void*, SQLTaskSlots>& TaskSlots() {
  static std::map<const void*, SQLTaskSlots> slots;
  return slots;
}

const void* CurrentTaskKey() { return mosa::VTask::GetCurrent(); }

dbmg::CDBZkSQLServer* gComponent = nullptr;

LocalSQLAccount NoLocalAccount() { return {}; }
LocalSQLAccountReader gAccountReader = &NoLocalAccount;

}  // namespace

void* GetSQLTaskSlot(SQLTaskSlot slot) {
  auto it = TaskSlots().find(CurrentTaskKey());
  if (it == TaskSlots().end()) return nullptr;
  switch (slot) {
    case SQLTaskSlot::kServerSession: return it->second.server;
    case SQLTaskSlot::kBlockSession: return it->second.block;
    case SQLTaskSlot::kQuerySession: return it->second.query;
  }
  return nullptr;
}

void SetSQLTaskSlot(SQLTaskSlot slot, void* value) {
  SQLTaskSlots& s = TaskSlots()[CurrentTaskKey()];
  switch (slot) {
    case SQLTaskSlot::kServerSession: s.server = value; break;
    case SQLTaskSlot::kBlockSession: s.block = static_cast<BeginEndSQLSession*>(value); break;
    case SQLTaskSlot::kQuerySession: s.query = value; break;
  }
  if (s.server == nullptr && s.block == nullptr && s.query == nullptr) TaskSlots().erase(CurrentTaskKey());
}

void ForgetSQLTaskSlots(const void* task) {
  auto it = TaskSlots().find(task);
  if (it == TaskSlots().end()) return;
  if (it->second.block != nullptr) it->second.block->Release();
  TaskSlots().erase(it);
}

void SetSQLServerComponent(dbmg::CDBZkSQLServer* component) { gComponent = component; }
dbmg::CDBZkSQLServer* GetSQLServerComponent() { return gComponent; }

void SetLocalSQLAccountReader(LocalSQLAccountReader reader) {
  gAccountReader = reader != nullptr ? reader : &NoLocalAccount;
}

mosa::VSQLZkConnection* OpenLocalSQLConnection(const CommandCallBlock& call, mosa::VError* error) {
  auto* session = static_cast<BeginEndSQLSession*>(GetSQLTaskSlot(SQLTaskSlot::kBlockSession));
  if (session == nullptr) {
    session = new BeginEndSQLSession(int32_t(kImplicitSessionMarker), -1);
    SetSQLTaskSlot(SQLTaskSlot::kBlockSession, session);
  }
  *error = 0;
  if (session->connection == nullptr) {
    LocalSQLAccount account = gAccountReader();
    mosa::VError err = 0;
    mosa::VSQLZkConnection* c = ConnectSQLServer(call, mosa::VString(kLocalSQLAddress), account.user,
                                                 account.password, &err);
    if (err == 0 && c != nullptr) {
      session->connection = c;
    } else {
      delete c;
      *error = err;
    }
  }
  return session->connection;
}

}  // namespace server_sql
