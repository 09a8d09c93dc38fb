// Errors of the SQL commands: language error 9918 (or 9921, 9922) with the SQL server's code.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"

class calcblock;
class VErrorZk_odbc;

namespace server_sql {

class SQLServerSession;

// An ODBC command error (9900 to 9922, texts from list 49) pushed on the task's errors. The ODBC
// connection that would be marked failed is not built yet.
void RaiseODBCCommandError(int32_t number);

// The error object (one reference, for the caller): description by number, text by code when
// none is given.
VErrorZk_odbc* NewSQLCommandError(int32_t number, mosa::VError code, const mosa::VString* text);
// A session given keeps the code as its last error.
void RaiseSQLCommandError(calcblock* block, int32_t number, mosa::VError code, SQLServerSession* session,
                          const mosa::VString* text);

}  // namespace server_sql
