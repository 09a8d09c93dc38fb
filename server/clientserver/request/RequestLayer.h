// Requests and replies over a process of the connection layer: a 16-bit code and a body go
// out, a 16-bit status and a reply body come back. Client side VZkRequest, server side
// VZkRequestReply and the reply operations of the session code.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "server/clientserver/request/CommCalls.h"

constexpr mosa::OsType kComponentZk = mosa::FourCC("ZkRT");
constexpr mosa::VError ZkError(int32_t code) { return mosa::MakeVError(kComponentZk, code); }

// Reply statuses with a meaning of their own.
enum : int16_t {
  kStatusServerMessage = 32765,
  kStatusCode = -9976,
  kStatusError = -10004,
  kStatusErrorStack = -10005
};

// What a request needs of the remote database that owns the connection.
struct VZkRemoteConnection {
  CommCalls* comm = nullptr;
  CZkProc* mainProcess = nullptr;
  bool swap = false;             // the server's byte order differs
  uint32_t serverVersion = 0;    // 0: unknown
  bool broken = false;
  bool locked = false;           // a request holds the main process
  // A server message box that arrived while a request waited (its serialised bytes).
  std::function<void(const std::vector<uint8_t>&)> onServerMessage;
  // The network-failure signal (error code).
  std::function<void(mosa::VError)> onNetworkFailure;
};

class VZkRequest : public mosa::VObject, public mosa::IRefCountable {
 public:
  // On the connection's main process, holding its lock until destruction; null when another
  // request holds it (requests follow one another there).
  static VZkRequest* CreateOnDatabase(VZkRemoteConnection* conn, int16_t code);
  // On a given process, without lock; conn may be null (no swap then).
  static VZkRequest* NewRequestForProcess(VZkRemoteConnection* conn, CommCalls* comm, CZkProc* process, int16_t code,
                                          bool swap);
  ~VZkRequest() override;

  mosa::VStream* GetRequestStream() { return &request_; }
  mosa::VStream* GetReplyStream() { return &reply_; }
  // Sends the request and reads its reply; the error (0 on success).
  mosa::VError Send();
  // One more reply for a request already sent, into the given stream.
  mosa::VError ReadNextReply(mosa::VStream* stream);
  int16_t GetErrorCode();
  mosa::VError GetError() const { return error_; }
  bool NeedsSwap() const { return swap_; }
  int16_t GetRequestCode() const { return code_; }

 private:
  VZkRequest() = default;
  // Reads one reply into the stream; the layer's result (0 when the exchange went through).
  int32_t ReadReply(mosa::VPtrStream& stream, mosa::VError& replyError);
  friend int16_t SendRawRequestData(VZkRequest& request, const void* data, int32_t length);

  mosa::VPtrStream request_;
  mosa::VPtrStream reply_;
  mosa::VError error_ = 0;
  CommCalls* comm_ = nullptr;
  CZkProc* process_ = nullptr;
  VZkRemoteConnection* conn_ = nullptr;
  int16_t code_ = 0;
  bool swap_ = false;
  bool sent_ = false;
  bool lock_ = false;
};

// Raw bytes on the request's process after its first reply (upload chunks); 0 or the layer's
// 16-bit error.
int16_t SendRawRequestData(VZkRequest& request, const void* data, int32_t length);

// Whether the server's version is at least the entry of the list (zero-terminated) whose major
// version is the server's; 1 when none is, 0 when the server's version is unknown.
bool ServerVersionAtLeast(uint32_t serverVersion, const uint32_t* versions);

class ClientRegistry;
class VZkServerUser;

// The server's view of one request: the received body and the reply being built.
class VZkRequestReply : public mosa::VObject {
 public:
  VZkRequestReply(ClientRegistry* registry, CZkProc* process, int32_t clientId, VZkServerUser* user, int16_t code,
                  const void* body, int32_t length);
  ~VZkRequestReply() override;
  mosa::VStream* GetRequestStream() { return &request_; }
  mosa::VStream* GetReplyStream() { return &reply_; }
  void SetReplyStatus(int16_t status) { status_ = status; }
  int16_t GetReplyStatus() const { return status_; }
  int16_t GetRequestCode() const { return code_; }
  CZkProc* GetProcess() const { return process_; }
  int32_t GetClientId() const { return clientId_; }
  ClientRegistry* GetRegistry() const { return registry_; }
  VZkServerUser* GetServerUser() const { return user_; }
  const uint8_t* Body() const { return body_; }
  int32_t BodyLength() const { return length_; }
  // Set once the handler sent (part of) the reply itself.
  bool replied = false;

 private:
  int16_t code_;
  CZkProc* process_;
  int32_t clientId_;
  mosa::VConstPtrStream request_;
  mosa::VPtrStream reply_;
  ClientRegistry* registry_;
  VZkServerUser* user_;
  int16_t status_ = 0;
  const uint8_t* body_;
  int32_t length_;
};

// Server-side reply operations. Send failures come back as 'ZkRT' errors of the layer's result.
int32_t SendReplyMessage(CommCalls& comm, CZkProc* process, int16_t status, const void* data, int32_t length);
mosa::VError FinishReply(CommCalls& comm, VZkRequestReply& reply);
mosa::VError FinishReplyThenSend(CommCalls& comm, VZkRequestReply& reply, int16_t status, const void* data, int32_t length);
// Status -10005 with the error and the running task's error stack (0: the task's last error;
// none at all: status 0 without body).
mosa::VError ReplyWithError(CommCalls& comm, VZkRequestReply& reply, mosa::VError error);

// The error stack as it travels: a bag with one element "error" per error.
void SaveErrorStack(const mosa::VErrorContext& context, mosa::VValueBag& bag);
void PushErrorStack(const mosa::VValueBag& bag);
