// Client and server call sets over two loopback layers, server tasks on fibers; the client's
// waits run the server's turn. Every wait is bounded: past the bound the client layer shuts
// down, so the wait ends with a failure.
#pragma once

#include <poll.h>

#include "server/clientserver/request/CommCalls.h"
#include "server/clientserver/request/RequestLayer.h"
#include "server/clientserver/session/SessionHost.h"
#include "server/clientserver/tests/LayerHarness.h"

struct RequestNet {
  LayerPair pair;
  CommCalls server{pair.server.layer};
  CommCalls client{pair.client.layer};
  FiberSessionHost host;
  std::function<void()> serverIdle;  // besides polling: the accept turn
  std::vector<std::string> messages;
  long rounds = 0;
  bool gaveUp = false;

  explicit RequestNet(ISecurityComponent* serverSecurity = nullptr, ISecurityComponent* clientSecurity = nullptr,
                      bool secure = false) {
    server.CommInitialize(serverSecurity);
    client.CommInitialize(clientSecurity);
    server.SetMessageSink([this](const std::string& m) { messages.push_back(m); });
    client.SetMessageSink([this](const std::string& m) { messages.push_back(m); });
    started = pair.Start("Requests", secure);
    server.SetYield([this] { host.Yield(); });
    client.SetYield([this] { Turn(); });
    host.SetIdle([this] {
      server.CommIdle(nullptr);
      if (serverIdle) serverIdle();
    });
  }
  ~RequestNet() { host.StopAll(); }

  void Turn() {
    host.RunTurn();
    client.CommIdle(nullptr);
    if (++rounds > 400000 && !gaveUp) {
      gaveUp = true;
      ADD_FAILURE() << "a wait did not end";
      CommPB pb;
      pb.selector = 2;
      pair.client.layer.Process(&pb);
    }
    if (rounds % 64 == 0) poll(nullptr, 0, 1);
  }
  // Runs turns until done() holds (bounded).
  bool RunUntil(const std::function<bool()>& done, int turns = 20000) {
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      Turn();
    }
    return done();
  }
  CZkProc* OpenProcess(bool secure = false) {
    CZkProc* p = nullptr;
    CZkConn* c = nullptr;
    int32_t r = client.CommOpenProcess(pair.Address(), p, c, secure, false);
    return r == 0 ? p : nullptr;
  }

  bool started = false;
};
