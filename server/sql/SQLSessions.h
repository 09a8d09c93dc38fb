// SQL sessions of a process: the block session (engine session id or marker, connection to the
// local SQL server), the SQL server session record with its statement state, and the per-task
// slots that hold them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValue.h"

class VDBLanguageContext;
struct CommandCallBlock;
namespace dbmg {
class CDBZkSQLServer;
}
namespace mosa {
class VSQLZkConnection;
class VSQLZkResultSet;
}  // namespace mosa

namespace server_sql {

constexpr mosa::OsType kSQLComponent = mosa::FourCC("SQLS");
constexpr mosa::VError SQLError(int32_t n) { return mosa::MakeVError(kSQLComponent, n); }

// Session id markers of block sessions.
constexpr int64_t kImplicitSessionMarker = -200;
constexpr int64_t kNamedSourceSessionMarker = -100;

class BeginEndSQLSession : public mosa::IRefCountable {
 public:
  BeginEndSQLSession(int32_t low, int32_t high);
  ~BeginEndSQLSession() override;

  int64_t sessionId;
  mosa::VError pendingError = 0;
  mosa::VString dataSourceName;
  mosa::VSQLZkConnection* connection = nullptr;          // owned
  mosa::VSQLZkConnection* borrowedConnection = nullptr;  // not owned
};

// One value given to the set-parameter command: a value, an array variable or a column.
struct SQLParameterEntry {
  SQLParameterEntry() = default;
  SQLParameterEntry(const SQLParameterEntry&) = delete;
  SQLParameterEntry& operator=(const SQLParameterEntry&) = delete;
  ~SQLParameterEntry();
  mosa::VValue* value = nullptr;   // owned
  PointerRecord* array = nullptr;  // owned
  int32_t table = -1;
  int32_t field = -1;
};

class SQLServerSession {
 public:
  explicit SQLServerSession(VDBLanguageContext* owner);
  ~SQLServerSession();
  SQLServerSession(const SQLServerSession&) = delete;
  SQLServerSession& operator=(const SQLServerSession&) = delete;

  void ResetStatement();
  VDBLanguageContext* GetLanguageContext() const { return fOwner; }
  bool HasColumnTable() const { return columnTable != -1; }
  bool HasArrayRows() const {
    return arrayRowCount >= 0 || (!parameterEntries.empty() && parameterEntries.front()->array != nullptr);
  }
  bool HasIntoVariables() const { return !intoVariables.empty() && !bulk; }
  bool HasBulkIntoVariables() const { return !intoVariables.empty() && bulk; }

  // The parsed code of item i of the current statement's items (parsed on first use, kept until
  // the statement is reset); null for an empty item or text that does not parse.
  TokenizedCode GetItemCode(size_t i, const mosa::VString& text, VDBLanguageContext* context);

  int64_t sessionId = -1;
  mosa::VString dataSourceName;
  bool remote = false, blocks = false, attached = false;
  int16_t intoTable = -1;
  std::vector<std::unique_ptr<PointerRecord>> intoVariables;
  bool bulk = false;
  int64_t arrayRowCount = -1;
  int64_t position = -1;
  int64_t rowCount = -1;
  int64_t columnCount = 0;
  int32_t columnTable = -1;
  std::vector<std::unique_ptr<SQLParameterEntry>> parameterEntries;
  mosa::VError lastError = 0;

 private:
  void DropItemCode();
  VDBLanguageContext* fOwner;
  std::vector<TokenizedCode> fItemCode;
  std::vector<bool> fItemParsed;
};

// Per-task slots of the current task.
enum class SQLTaskSlot { kServerSession, kBlockSession, kQuerySession };
void* GetSQLTaskSlot(SQLTaskSlot slot);
void SetSQLTaskSlot(SQLTaskSlot slot, void* value);
// The task ended: its block session is released, the other slots forgotten.
void ForgetSQLTaskSlots(const void* task);

// The program's SQL server component (null: none). Installed at start-up.
void SetSQLServerComponent(dbmg::CDBZkSQLServer* component);
dbmg::CDBZkSQLServer* GetSQLServerComponent();

// The local SQL account: user name and password read from the SQL settings.
struct LocalSQLAccount {
  mosa::VString user;
  mosa::VString password;
};
using LocalSQLAccountReader = LocalSQLAccount (*)();
void SetLocalSQLAccountReader(LocalSQLAccountReader reader);

// The process's connection to the local SQL server (owned by its block session), or null with
// the error.
mosa::VSQLZkConnection* OpenLocalSQLConnection(const CommandCallBlock& call, mosa::VError* error);

}  // namespace server_sql
