#include "server/sql/SQLErrors.h"

#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageErrors.h"
#include "server/sql/SQLSessions.h"

namespace server_sql {

void RaiseODBCCommandError(int32_t number) {
  constexpr int32_t kODBCErrorList = 49;
  mosa::VString text;
  if (number > 9899) oldmosa::GetLocalizedSTRString(kODBCErrorList, int16_t(number - 9899), text);
  auto* error = new VErrorZk_generic(int16_t(number), mosa::VString("Zk ODBC command: internal error"), text, text);
  PushLanguageError(error);
  error->Release();
}

VErrorZk_odbc* NewSQLCommandError(int32_t number, mosa::VError code, const mosa::VString* text) {
  const char* description = number == 9921 || number == 9922 ? "Generic ODBC error"
                            : number == 9918                 ? "Generic SQL error"
                                                             : "SQL error description is not available";
  mosa::VString chosen;
  if (text != nullptr) {
    chosen = *text;
  } else if (code == SQLError(1402)) {
    chosen = mosa::VString("Already logged in");
  } else if (code == SQLError(1403)) {
    chosen = mosa::VString("Session does not exist");
  } else {
    chosen = mosa::VString("DBZk SQL error description is not available");
  }
  return new VErrorZk_odbc(code, number, mosa::VString(description), chosen);
}

void RaiseSQLCommandError(calcblock* block, int32_t number, mosa::VError code, SQLServerSession* session,
                          const mosa::VString* text) {
  if (session != nullptr) session->lastError = code;
  ThrowLanguageError(block, NewSQLCommandError(number, code, text), false);
}

}  // namespace server_sql
