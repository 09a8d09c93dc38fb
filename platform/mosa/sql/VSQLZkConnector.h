// The SQL connector: connections to an SQL server, their results and result sets.
//
// A connection reaches the server through a transport. The in-process transport serves a local
// connection with the SQL server component of this program, which registers itself as the
// in-process server; network transports are not built yet.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValue.h"

namespace mosa {

class VStream;
class VTCPSelectIOPool;

constexpr OsType kSQLConnectorComponent = FourCC("SQCO");
constexpr int32_t kErrSQCONoServer = 1;       // no server answers at the address
constexpr int32_t kErrSQCONotBuilt = 2;       // the transport is not built yet
constexpr int32_t kErrSQCOBadColumn = 3;      // no such column
constexpr int32_t kErrSQCONoRow = 4;          // no current row (before the first, past the last)
constexpr int32_t kErrSQCOClosed = 5;         // the connection or result set is closed
constexpr VError SQLConnectorError(int32_t n) { return MakeVError(kSQLConnectorComponent, n); }

// The rows of one result, as read by a client.
class VSQLZkResultSet : public VObject {
public:
  ~VSQLZkResultSet() override = default;
  virtual int64_t GetRowCount() const = 0;
  virtual int32_t GetColumnCount() const = 0;
  virtual VString& GetColumnName(int32_t index, VString& out) const = 0;
  // The value of the column (0 first) in the current row, owned by the result set; null with an error.
  virtual const VValue* GetValue(int32_t column, VError* err) const = 0;
  // Moves to the next row; an error ends the reading (past the last row included).
  virtual VError NextRow() = 0;
  // The record numbers of the rows: a 64-bit count, then the 32-bit numbers (a table's selection
  // stream form); null when the rows are not records of one table. Owned by the result set.
  virtual VStream* GetDataStream() = 0;
  virtual void ReleaseDataStream() = 0;
  virtual VError Close() = 0;
  // The kind of result set: 0 rows of a statement.
  virtual int32_t GetResultSetKind() const = 0;
};

// A result set holding its rows in memory, filled by a transport.
class VSQLZkRowsResultSet final : public VSQLZkResultSet {
public:
  VSQLZkRowsResultSet() = default;
  ~VSQLZkRowsResultSet() override;

  void AddColumn(const VString& name) { fColumns.push_back(name); }
  // Adopts the values of one row (one per column).
  void AddRow(std::vector<std::unique_ptr<VValue>> row) { fRows.push_back(std::move(row)); }
  void SetRecordNumbers(std::vector<int32_t> recnos) { fRecnos = std::move(recnos); fHasRecnos = true; }

  int64_t GetRowCount() const override { return int64_t(fRows.size()); }
  int32_t GetColumnCount() const override { return int32_t(fColumns.size()); }
  VString& GetColumnName(int32_t index, VString& out) const override;
  const VValue* GetValue(int32_t column, VError* err) const override;
  VError NextRow() override;
  VStream* GetDataStream() override;
  void ReleaseDataStream() override;
  VError Close() override;
  int32_t GetResultSetKind() const override { return 0; }

private:
  std::vector<VString> fColumns;
  std::vector<std::vector<std::unique_ptr<VValue>>> fRows;
  std::vector<int32_t> fRecnos;
  bool fHasRecnos = false;
  size_t fRow = 0;
  bool fClosed = false;
  std::vector<uint8_t> fStreamBytes;
  std::unique_ptr<VStream> fStream;
};

// The results of one statement.
class VSQLZkResult : public IRefCountable {
public:
  void AddResultSet(std::unique_ptr<VSQLZkResultSet> set) { fSets.push_back(std::move(set)); }
  // The result set at index (0 first), owned by the result; null when there is none.
  VSQLZkResultSet* GetResultSet(int32_t index) const {
    return index >= 0 && size_t(index) < fSets.size() ? fSets[size_t(index)].get() : nullptr;
  }
  int32_t CountResultSets() const { return int32_t(fSets.size()); }

private:
  std::vector<std::unique_ptr<VSQLZkResultSet>> fSets;
};

// What the in-process transport asks of the program's SQL server.
class ISQLZkInProcessServer {
public:
  // A session on the open database with that UUID.
  virtual VError OpenConnectionSession(const VUUID::Bytes& base, const VString& user, const VString& password,
                                       int64_t* session) = 0;
  // withRecords: the result set also gets the record numbers of its rows, when they are a table's.
  virtual VError ExecuteForConnection(int64_t session, const VString& text, int32_t caseOption,
                                      const std::vector<const VValue*>* values, bool withRecords,
                                      VSQLZkRowsResultSet* out) = 0;
  virtual void CloseConnectionSession(int64_t session) = 0;
  virtual VError StartServerForConnection() = 0;
  virtual VError StopServerForConnection() = 0;

protected:
  ~ISQLZkInProcessServer() = default;
};

// One connection, in the connector's slot order.
class VSQLZkConnection {
public:
  virtual ~VSQLZkConnection() = default;
  // The result (retained for the caller), or null with the error. queryFlag: 1 only for the
  // query-by-SQL command; sessionFlag: 1 only for the session execute command; caseOption 2: none.
  virtual VSQLZkResult* ExecuteStatement(const VString& text, int32_t queryFlag, int32_t sessionFlag,
                                         int32_t caseOption, VError* err, const std::vector<const VValue*>* values,
                                         void* progress) = 0;
  // The owner frees the object afterwards.
  virtual VError Close() = 0;
  virtual VError StartServer() = 0;
  virtual VError StopServer() = 0;
  virtual void SetIdleTimeout(int64_t timeout) = 0;
  virtual bool AcceptsCaseOption() const = 0;
};

class SQLZkConnector {
public:
  SQLZkConnector() = default;
  // A connection (owned by the caller), or null with the error. local: the server runs in this
  // program (the in-process transport).
  VSQLZkConnection* Connect(const VString& host, int32_t port, bool ssl, const VString& user, const VString& password,
                            bool local, const VUUID::Bytes& database, const VUUID::Bytes& context,
                            const VUUID::Bytes& base, VTCPSelectIOPool* pool, VError* err);

  // The program's SQL server registers itself (null: none); answers the previous one.
  static ISQLZkInProcessServer* SetInProcessServer(ISQLZkInProcessServer* server);
  static ISQLZkInProcessServer* GetInProcessServer();
};

}  // namespace mosa
