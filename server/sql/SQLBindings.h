// Language values bound to SQL statements: the statement's parameter items (expression texts, or
// empty for a placeholder that takes the next parameter entry) checked against each other, and
// the values of one execution row computed. Values only ever travel as bound values.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValue.h"

struct CommandCallBlock;

namespace server_sql {

class SQLServerSession;

constexpr int32_t kErrSQLInvalidState = 1002;
constexpr int32_t kErrSQLValueUnreadable = 1413;
constexpr int32_t kErrSQLBindMismatch = 1414;
constexpr int32_t kErrSQLNoParameterEntry = 1415;
constexpr int32_t kErrSQLNotAVariable = 1429;
constexpr int32_t kErrSQLNoSuchVariable = 1430;
constexpr int32_t kErrSQLPointerToNothing = 1432;

using SQLValueList = std::vector<mosa::VValue*>;

// Checks the items; records the array row count and the column table in the session. With an
// error text, the missing variable's or pointer's message is appended to it.
mosa::VError ValidateSQLBindings(const CommandCallBlock& call, int32_t statementKind,
                                 const std::vector<mosa::VString>& items, SQLServerSession& session, int32_t table,
                                 mosa::VString* errorText, bool output);

// The values of row (0 first), one per item, appended to values. On failure the values made so
// far stay in the list for the caller to delete.
mosa::VError ComputeSQLInputValues(const CommandCallBlock& call, const std::vector<mosa::VString>& items,
                                   SQLServerSession& session, SQLValueList& values, int64_t row, bool output);

// Deletes every value of the list and empties it.
void DeleteValueList(SQLValueList& values);

}  // namespace server_sql
