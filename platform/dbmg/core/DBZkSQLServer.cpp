// The SQL server component: options and the listening socket (its sessions: DBZkSQLSession.cpp).
#include "platform/dbmg/core/DBZkSQLServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace dbmg {

CDBZkSQLServer::~CDBZkSQLServer() {
  StopSQLServer(false, false);
  if (mosa::SQLZkConnector::GetInProcessServer() == this) mosa::SQLZkConnector::SetInProcessServer(nullptr);
}

VError CDBZkSQLServer::StartSQLServer(const std::string& resourcesFolder, const DBZkSQLSettings& settings, int32_t) {
  std::lock_guard<std::mutex> g(fMutex);
  if (fSocket >= 0) return VE_OK;
  if (settings.port < 0 || settings.port > 65535 || settings.ipAddress < -1 || settings.ipAddress > 0xFFFFFFFFll) {
    return SQLServerError(kErrSQLBadSettings);
  }
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return SQLServerError(kErrSQLCannotListen);
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(settings.port));
  a.sin_addr.s_addr = htonl(settings.ipAddress < 0 ? INADDR_LOOPBACK : uint32_t(settings.ipAddress));
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 16) != 0) {
    ::close(s);
    return SQLServerError(kErrSQLCannotListen);
  }
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  fSocket = s;
  fPort = ntohs(a.sin_port);
  fFolder = resourcesFolder;
  fSettings = settings;
  return VE_OK;
}

bool CDBZkSQLServer::IsSQLServerRunning() const {
  std::lock_guard<std::mutex> g(fMutex);
  return fSocket >= 0;
}

VError CDBZkSQLServer::StopSQLServer(bool, bool) {
  std::lock_guard<std::mutex> g(fMutex);
  if (fSocket >= 0) ::close(fSocket);
  fSocket = -1;
  fPort = 0;
  return VE_OK;
}

int32_t CDBZkSQLServer::GetListeningPort() const {
  std::lock_guard<std::mutex> g(fMutex);
  return fPort;
}

}  // namespace dbmg
