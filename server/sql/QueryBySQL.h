// Statements run on the SQL server component once per row of their bound data, and the
// query-by-SQL command (942).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"
#include "server/sql/SQLBindings.h"

struct CommandCallBlock;
namespace dbmg {
class CDBZkSQLServer;
}

namespace server_sql {

// Runs statement number of the component session once per row: per element of the bound
// arrays, per record of the bound column table, or once. values receives the values of the last
// row run (owned by the caller; empty when none ran).
mosa::VError ExecuteSQLStatementRows(const CommandCallBlock& call, dbmg::CDBZkSQLServer* component, int64_t session,
                                     int32_t statement, SQLServerSession* binding,
                                     const std::vector<mosa::VString>& items, int32_t inputTable, int64_t* rowCount,
                                     int64_t* columnCount, SQLValueList& values, mosa::VString* errorText,
                                     void* listBoxValues, int32_t flag);

// Command 942: table (optional), search condition.
void QueryBySQL(CommandCallBlock& call, int32_t selector);

// Installs the SQL commands built so far and the component they use (null: none).
void InstallSQLCommands(dbmg::CDBZkSQLServer* component);

// Called after each row's yield point (tests count them); null: none.
using SQLRowYieldHook = void (*)(int64_t row);
void SetSQLRowYieldHook(SQLRowYieldHook hook);

}  // namespace server_sql
