// The server's side of the remote clients' pseudo-resource requests (codes 1 to 12, but 4 and
// 7): each is answered from the served store the request names, number 1 the structure's store
// and number 2 its alternate store.
#pragma once

#include <cstdint>

class CPseudoResContainer;
class CPseudoResDBZk;
class ClientRegistry;
class VZkRequestReply;

// Store numbers the server answers to request 11.
constexpr int16_t kServedBaseStore = 1;
constexpr int16_t kServedAlternateStore = 2;

class VPseudoResRequests {
 public:
  // The structure's store (not owned; null: the program manager's base container when it is a
  // database store); its alternate is opened on the first request for it.
  explicit VPseudoResRequests(CPseudoResDBZk* store) : fStore(store) {}
  // Installs the handlers in the dispatch table.
  void RegisterHandlers(ClientRegistry& registry);
  // Answers one request (any code of the set).
  void Handle(VZkRequestReply& reply);

 private:
  CPseudoResDBZk* BaseStore();
  CPseudoResDBZk* StoreOf(int16_t number);
  CPseudoResDBZk* fStore;
};
