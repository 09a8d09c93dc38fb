// The SQL connector: in-memory result sets and the in-process transport.
#include "platform/mosa/sql/VSQLZkConnector.h"

#include "platform/mosa/core/VPtrStream.h"

namespace mosa {
namespace {

std::mutex gInProcessMutex;
ISQLZkInProcessServer* gInProcessServer = nullptr;

// A connection served by the program's own SQL server.
class VSQLZkInProcessConnection final : public VSQLZkConnection {
public:
  VSQLZkInProcessConnection(ISQLZkInProcessServer* server, int64_t session) : fServer(server), fSession(session) {}
  ~VSQLZkInProcessConnection() override { Close(); }

  VSQLZkResult* ExecuteStatement(const VString& text, int32_t queryFlag, int32_t, int32_t caseOption, VError* err,
                                 const std::vector<const VValue*>* values, void*) override {
    if (!fServer) {
      if (err) *err = SQLConnectorError(kErrSQCOClosed);
      return nullptr;
    }
    auto set = std::make_unique<VSQLZkRowsResultSet>();
    VError e = fServer->ExecuteForConnection(fSession, text, caseOption, values, queryFlag == 1, set.get());
    if (err) *err = e;
    if (e != VE_OK) return nullptr;
    auto* result = new VSQLZkResult();
    result->AddResultSet(std::move(set));
    return result;
  }
  VError Close() override {
    if (fServer) fServer->CloseConnectionSession(fSession);
    fServer = nullptr;
    return VE_OK;
  }
  VError StartServer() override {
    return fServer ? fServer->StartServerForConnection() : SQLConnectorError(kErrSQCOClosed);
  }
  VError StopServer() override {
    return fServer ? fServer->StopServerForConnection() : SQLConnectorError(kErrSQCOClosed);
  }
  void SetIdleTimeout(int64_t timeout) override { fIdleTimeout = timeout; }
  bool AcceptsCaseOption() const override { return true; }

private:
  ISQLZkInProcessServer* fServer;
  int64_t fSession;
  int64_t fIdleTimeout = 0;  // an in-process connection never idles out
};

}  // namespace

VSQLZkRowsResultSet::~VSQLZkRowsResultSet() = default;

VString& VSQLZkRowsResultSet::GetColumnName(int32_t index, VString& out) const {
  out = index >= 0 && size_t(index) < fColumns.size() ? fColumns[size_t(index)] : VString();
  return out;
}

const VValue* VSQLZkRowsResultSet::GetValue(int32_t column, VError* err) const {
  VError e = VE_OK;
  const VValue* v = nullptr;
  if (fClosed) e = SQLConnectorError(kErrSQCOClosed);
  else if (fRow >= fRows.size()) e = SQLConnectorError(kErrSQCONoRow);
  else if (column < 0 || size_t(column) >= fColumns.size() || size_t(column) >= fRows[fRow].size())
    e = SQLConnectorError(kErrSQCOBadColumn);
  else v = fRows[fRow][size_t(column)].get();
  if (err) *err = e;
  return v;
}

VError VSQLZkRowsResultSet::NextRow() {
  if (fClosed) return SQLConnectorError(kErrSQCOClosed);
  if (fRow >= fRows.size()) return SQLConnectorError(kErrSQCONoRow);
  ++fRow;
  return fRow < fRows.size() ? VE_OK : SQLConnectorError(kErrSQCONoRow);
}

VStream* VSQLZkRowsResultSet::GetDataStream() {
  if (!fHasRecnos || fClosed) return nullptr;
  ReleaseDataStream();
  VPtrStream writer;
  writer.OpenWriting();
  writer.Put(int64_t(fRecnos.size()));
  for (int32_t n : fRecnos) writer.Put(n);
  writer.CloseWriting();
  const auto* p = static_cast<const uint8_t*>(writer.GetDataPtr());
  fStreamBytes.assign(p, p + writer.GetDataSize());
  fStream = std::make_unique<VPtrStream>(fStreamBytes.data(), int64_t(fStreamBytes.size()));
  fStream->OpenReading();
  return fStream.get();
}

void VSQLZkRowsResultSet::ReleaseDataStream() {
  if (fStream && fStream->IsReading()) fStream->CloseReading();
  fStream.reset();
  fStreamBytes.clear();
}

VError VSQLZkRowsResultSet::Close() {
  ReleaseDataStream();
  fRows.clear();
  fClosed = true;
  return VE_OK;
}

VSQLZkConnection* SQLZkConnector::Connect(const VString&, int32_t, bool, const VString& user, const VString& password,
                                          bool local, const VUUID::Bytes&, const VUUID::Bytes&,
                                          const VUUID::Bytes& base, VTCPSelectIOPool*, VError* err) {
  if (!local) {
    // Connections over the network are not built yet.
    if (err) *err = SQLConnectorError(kErrSQCONotBuilt);
    return nullptr;
  }
  ISQLZkInProcessServer* server = GetInProcessServer();
  if (!server) {
    if (err) *err = SQLConnectorError(kErrSQCONoServer);
    return nullptr;
  }
  int64_t session = 0;
  VError e = server->OpenConnectionSession(base, user, password, &session);
  if (err) *err = e;
  if (e != VE_OK) return nullptr;
  return new VSQLZkInProcessConnection(server, session);
}

ISQLZkInProcessServer* SQLZkConnector::SetInProcessServer(ISQLZkInProcessServer* server) {
  std::lock_guard<std::mutex> g(gInProcessMutex);
  ISQLZkInProcessServer* previous = gInProcessServer;
  gInProcessServer = server;
  return previous;
}

ISQLZkInProcessServer* SQLZkConnector::GetInProcessServer() {
  std::lock_guard<std::mutex> g(gInProcessMutex);
  return gInProcessServer;
}

}  // namespace mosa
