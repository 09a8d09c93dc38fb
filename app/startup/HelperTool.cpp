// Low-numbered ports bound in the process itself.
#include "app/startup/HelperTool.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kCapNetBindService = 10;

// The effective capability set of this process (CapEff of /proc/self/status).
bool HasBindCapability() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    const unsigned long long mask = strtoull(line.c_str() + 7, nullptr, 16);
    return (mask >> kCapNetBindService) & 1ull;
  }
  return false;
}

int32_t UnprivilegedPortStart() {
  std::ifstream file("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  long value = 1024;
  if (!(file >> value) || value < 0 || value > 65536) return 1024;
  return int32_t(value);
}

}  // namespace

void InitHelperToolAuthorization() {}
void ReleaseHelperToolAuthorization() {}

bool MayBindLowPorts(bool root, bool hasBindCapability, int32_t unprivilegedPortStart) {
  return root || hasBindCapability || unprivilegedPortStart < 1024;
}

bool IsHelperToolReady() {
  int32_t version = 0;
  return GetHelperToolVersion(version) && version > 2;
}

bool InstallHelperTool() { return false; }

bool GetHelperToolVersion(int32_t& version) {
  version = 0;
  if (!MayBindLowPorts(geteuid() == 0, HasBindCapability(), UnprivilegedPortStart())) return false;
  version = 3;
  return true;
}

bool BindLowNumberedPort(uint32_t address, uint16_t port, int& descriptor) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(address);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || listen(fd, SOMAXCONN) != 0) {
    close(fd);
    return false;
  }
  descriptor = fd;
  return true;
}
