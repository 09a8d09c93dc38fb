// Named selections and sets of a client's process kept on the server, over the request layer:
// the client's sender and the server's handlers, requests 21 to 39. Selections and sets travel
// as their count (64-bit) and record numbers (32-bit), a record as its number.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "database/sets/NamedSetOperations.h"

struct VZkRemoteConnection;
class ClientRegistry;
struct SessionTask;

// Sends the requests of the client's remote names on the connection.
class VNamedSetRequestSender : public INamedSetSender {
 public:
  explicit VNamedSetRequestSender(VZkRemoteConnection* connection) : fConnection(connection) {}
  int16_t Send(VDBLanguageContext* context, NamedSetRequest& request) override;

 private:
  VZkRemoteConnection* fConnection;
};

// Requests 25 (sets false) and 39 (sets true): the change counter of the process's list on the
// server and its names in list order.
int16_t ListRemoteNames(VZkRemoteConnection* connection, bool sets, uint32_t* counter,
                        std::vector<mosa::VString>* names);

class VZkRequestReply;

// The server's answer to one request of 21 to 39 on the lists of that language context (null:
// the process has none).
void AnswerNamedSetRequest(VZkRequestReply& reply, VDBLanguageContext* context);

// The language context of the requesting client's process on the server (null: it has none).
using NamedSetContextOf = std::function<VDBLanguageContext*(SessionTask&)>;
void InstallNamedSetRequests(ClientRegistry& registry, NamedSetContextOf contextOf);
