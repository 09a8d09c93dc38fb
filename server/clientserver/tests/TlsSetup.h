// Server and client security objects for loopback TLS: a fresh key pair, the client trusting
// it through a pinned-certificate file of its own folder.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "server/clientserver/tests/TestCredentials.h"
#include "server/web/Security.h"

class TlsSetup {
 public:
  TlsSetup() : creds_(MakeTestCredentials()) {
    char dir[] = "/tmp/zk-tls-XXXXXX";
    folder_ = mkdtemp(dir);
    trust_ = folder_ + "/trusted_servers.pem";
    server.SetCredentialsProvider([this](std::string& k, std::string& c) {
      k = creds_.key;
      c = creds_.cert;
      return true;
    });
    client.SetUseSystemStore(false);
    client.SetTrustedServersFile(trust_);
    client.SetLog([this](const std::string& line) { log.push_back(line); });
  }
  ~TlsSetup() {
    unlink(trust_.c_str());
    rmdir(folder_.c_str());
  }
  void Trust(mode_t mode = 0600) {
    std::ofstream(trust_) << creds_.cert;
    chmod(trust_.c_str(), mode);
  }
  Security server, client;
  std::vector<std::string> log;

 private:
  TestCredentials creds_;
  std::string folder_, trust_;
};
