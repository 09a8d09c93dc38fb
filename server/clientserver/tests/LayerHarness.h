// Two connection layers (server and client) on loopback with virtual clocks, and the helpers the
// connection tests share.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/clientserver/ConnectionLayer.h"

constexpr uint32_t kLoopback = 0x7F000001;

struct LayerPeer {
  ConnectionLayer layer;
  uint32_t clock = 1000;

  LayerPeer() {
    layer.SetClock([this] { return clock; });
    layer.SetHostLookup([](const std::string&, uint32_t&) { return false; });
    layer.SetBroadcastAddress(kLoopback);
  }
  ~LayerPeer() { Call(2); }

  CommPB Call(int32_t selector, std::function<void(CommPB&)> fill = nullptr) {
    CommPB pb;
    pb.selector = selector;
    if (fill) fill(pb);
    layer.Process(&pb);
    return pb;
  }
  int32_t SetOption(const char (&code)[5], intptr_t value) {
    return Call(11, [&](CommPB& pb) {
             pb.option = FourCC(code);
             pb.value = value;
           }).result;
  }
};

// Server and client layers; the server listens on an ephemeral loopback port.
class LayerPair {
 public:
  LayerPeer server, client;
  std::vector<CZkProc*> accepted;

  void Init(ISecurityComponent* serverSecurity = nullptr, ISecurityComponent* clientSecurity = nullptr) {
    server.Call(0, [&](CommPB& pb) { pb.security = serverSecurity; });
    client.Call(0, [&](CommPB& pb) { pb.security = clientSecurity; });
  }
  // Starts the server; false when it could not listen.
  bool Start(const std::string& name, bool secure = false, bool broadcast = false) {
    server.SetOption("port", 0);
    server.SetOption("brst", broadcast ? 1 : 0);
    std::vector<uint8_t> p(1, uint8_t(name.size()));
    p.insert(p.end(), name.begin(), name.end());
    CommPB pb = server.Call(3, [&](CommPB& b) {
      b.name = p.data();
      b.secure = secure ? 1 : 0;
    });
    port = server.layer.ListeningPort();
    return pb.result == 0 && port != 0;
  }
  NetAddress Address() const { return NetAddress::Make(kLoopback, port); }

  // One round: both layers poll, the server accepts what came in.
  void Round() {
    CommPB a;
    a.selector = 5;
    server.layer.Process(&a);
    if (a.result == 0 && a.process != nullptr) accepted.push_back(static_cast<CZkProc*>(a.process));
    server.Call(1);
    client.Call(1);
  }
  // Rounds until done() holds; false after the bound.
  bool PumpUntil(const std::function<bool()>& done, int rounds = 5000) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      Round();
      if (i > 50) poll(nullptr, 0, i > 2000 ? 2 : 0);
    }
    return done();
  }
  // Opens a client process; the block must outlive the open.
  CZkProc* Open(CommPB& pb, NetAddress& address, bool secure = false) {
    address = Address();
    pb.selector = 7;
    pb.address = &address;
    pb.secure = secure ? 1 : 0;
    client.layer.Process(&pb);
    if (pb.result != 1) return nullptr;
    if (!PumpUntil([&] { return pb.result != 1; })) return nullptr;
    return pb.result == 0 ? static_cast<CZkProc*>(pb.process) : nullptr;
  }
  // Opens a client process and waits until the server accepted it.
  std::pair<CZkProc*, CZkProc*> OpenPair(bool secure = false) {
    CommPB pb;
    NetAddress address;
    size_t before = accepted.size();
    CZkProc* c = Open(pb, address, secure);
    if (c == nullptr || !PumpUntil([&] { return accepted.size() > before; })) return {c, nullptr};
    return {c, accepted.back()};
  }

  uint16_t port = 0;
};

// Starts an operation in a block that stays where it is while the result is 1.
inline void Post(LayerPeer& side, CommPB& pb, int32_t selector, void* proc, void* buffer, int32_t length) {
  pb.selector = selector;
  pb.process = proc;
  pb.buffer = buffer;
  pb.length = length;
  side.layer.Process(&pb);
}

// Starts a transfer on a layer and pumps until it completes; the result.
inline int32_t Transfer(LayerPair& pair, LayerPeer& side, int32_t selector, CZkProc* proc, void* buffer, int32_t length) {
  CommPB pb;
  Post(side, pb, selector, proc, buffer, length);
  pair.PumpUntil([&] { return pb.result != 1; });
  return pb.result;
}
