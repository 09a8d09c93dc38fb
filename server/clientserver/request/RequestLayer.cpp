// Requests and replies.
#include "server/clientserver/request/RequestLayer.h"

#include <cstring>

#include "platform/mosa/core/VValueBag.h"

namespace {

void PutHeader(uint8_t* out, int16_t code, int32_t length, bool swap) {
  if (swap) {
    code = mosa::VStream::Swapped(code);
    length = mosa::VStream::Swapped(length);
  }
  std::memcpy(out, &code, 2);
  std::memcpy(out + 2, &length, 4);
}

void GetHeader(const uint8_t* in, int16_t& code, int32_t& length, bool swap) {
  std::memcpy(&code, in, 2);
  std::memcpy(&length, in + 2, 4);
  if (swap) {
    code = mosa::VStream::Swapped(code);
    length = mosa::VStream::Swapped(length);
  }
}

// Header then body: with a body the header goes as a short message so both leave together.
int32_t SendFramed(CommCalls& comm, CZkProc* process, int16_t code, const void* data, int32_t length, bool swap) {
  uint8_t header[6];
  PutHeader(header, code, length, swap);
  if (length <= 0) return comm.CommSendMessage(process, header, 6);
  int32_t r = comm.CommPlaceShortMessage(process, header, 6);
  if (r != 0) return r;
  return comm.CommSendMessage(process, data, length);
}

// A process the server closed (its session ended) fails the request as a lost connection: the
// layer's "no process" or "not idle" for it becomes the connection failure.
int32_t AsConnectionFailure(CZkProc* process, int32_t r) {
  if ((r == kCommNoProcess || r == kCommNotIdle) && process != nullptr &&
      (process->State() == kProcClosedByPeer || process->State() == kProcAbandoned))
    return kCommStreamFailed;
  return r;
}

// Errors raised while a dropped reply is read stay out of the task's context.
struct StErrorDrop {
  mosa::StErrorContextInstaller errors{false};
};

}  // namespace

VZkRequest* VZkRequest::CreateOnDatabase(VZkRemoteConnection* conn, int16_t code) {
  if (conn == nullptr || conn->locked) return nullptr;
  VZkRequest* r = NewRequestForProcess(conn, conn->comm, conn->mainProcess, code, conn->swap);
  conn->locked = true;
  r->lock_ = true;
  return r;
}

VZkRequest* VZkRequest::NewRequestForProcess(VZkRemoteConnection* conn, CommCalls* comm, CZkProc* process,
                                             int16_t code, bool swap) {
  auto* r = new VZkRequest;
  r->conn_ = conn;
  r->comm_ = comm != nullptr ? comm : (conn != nullptr && conn->comm != nullptr ? conn->comm : &CommCalls::Default());
  r->process_ = process;
  r->code_ = code;
  r->swap_ = swap;
  r->request_.SetNeedSwap(swap);
  r->reply_.SetNeedSwap(swap);
  r->request_.OpenWriting();
  return r;
}

VZkRequest::~VZkRequest() {
  if (reply_.IsReading()) reply_.CloseReading();
  if (reply_.IsWriting()) reply_.CloseWriting();
  if (request_.IsWriting()) request_.CloseWriting();
  if (lock_ && conn_ != nullptr) conn_->locked = false;
}

mosa::VError VZkRequest::Send() {
  sent_ = true;
  mosa::VError err = request_.CloseWriting();
  int32_t layer = 0;
  mosa::VError replyError = 0;
  if (err == 0) {
    const int64_t size = request_.GetDataSize();
    if (size > INT32_MAX) {
      err = mosa::VE_MOSA_MEMORY_FULL;
    } else {
      layer = SendFramed(*comm_, process_, code_, request_.GetDataPtr(), int32_t(size), swap_);
      if (layer == 0 && comm_->TakeStaleReply(process_)) {
        // The reply to the request the reconnection cut comes first: it is dropped.
        mosa::VPtrStream old;
        mosa::VError ignored = 0;
        StErrorDrop drop;
        layer = ReadReply(old, ignored);
      }
      if (layer == 0) {
        layer = ReadReply(reply_, replyError);
        if (layer == kCommReconnected) comm_->MarkStaleReply(process_);
      }
      if (layer == 0) err = replyError;
      layer = AsConnectionFailure(process_, layer);
    }
  }
  if (layer != 0) {
    if (conn_ != nullptr) conn_->broken = true;
    err = replyError != 0 ? replyError : ZkError(int16_t(layer));
    if (conn_ != nullptr && conn_->onNetworkFailure) conn_->onNetworkFailure(err);
  }
  error_ = err;
  return err;
}

int16_t SendRawRequestData(VZkRequest& request, const void* data, int32_t length) {
  if (length < 0 || (length > 0 && data == nullptr)) return kCommStreamFailed;
  if (length == 0) return 0;
  int32_t r = AsConnectionFailure(request.process_, request.comm_->CommSendMessage(request.process_, data, length));
  if (r != 0 && request.conn_ != nullptr) request.conn_->broken = true;
  return int16_t(r);
}

mosa::VError VZkRequest::ReadNextReply(mosa::VStream* stream) {
  if (!sent_) return mosa::_ThrowError(mosa::VE_MOSA_INVALID_PARAMETER);
  if (request_.IsWriting()) request_.CloseWriting();
  if (reply_.IsReading()) reply_.CloseReading();
  auto* into = dynamic_cast<mosa::VPtrStream*>(stream);
  mosa::VPtrStream own;
  own.SetNeedSwap(swap_);
  mosa::VError replyError = 0;
  int32_t layer = AsConnectionFailure(process_, ReadReply(into != nullptr ? *into : own, replyError));
  if (into == nullptr && layer == 0 && own.GetDataSize() > 0 && stream != nullptr)
    stream->PutData(own.GetDataPtr(), own.GetDataSize());
  if (layer != 0) {
    if (conn_ != nullptr) conn_->broken = true;
    return replyError != 0 ? replyError : ZkError(int16_t(layer));
  }
  return replyError;
}

int32_t VZkRequest::ReadReply(mosa::VPtrStream& stream, mosa::VError& replyError) {
  replyError = 0;
  int16_t status = 0;
  int32_t length = 0;
  for (;;) {
    uint8_t header[6];
    int32_t r = comm_->CommReceiveMessage(process_, header, 6);
    if (r != 0) return r;
    GetHeader(header, status, length, swap_);
    if (length < 0) return kCommLengthMismatch;
    if (status != kStatusServerMessage) break;
    std::vector<uint8_t> box;
    try {
      box.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      return kCommStreamFailed;
    }
    if (length > 0 && (r = comm_->CommReceiveMessage(process_, box.data(), length)) != 0) return r;
    if (conn_ != nullptr && conn_->onServerMessage) conn_->onServerMessage(box);
  }
  if (length > 0) {
    if (stream.IsReading()) stream.CloseReading();
    stream.OpenWriting();
    if (stream.SetSize(length) != 0) {
      stream.CloseWriting(false);
      replyError = ZkError(-108);
      // The body still has to leave the process, or the next reply would start inside it.
      std::vector<uint8_t> sink(30000);
      int32_t left = length;
      while (left > 0) {
        int32_t n = left < 30000 ? left : 30000;
        int32_t r = comm_->CommReceiveMessage(process_, sink.data(), n);
        if (r != 0) return r;
        left -= n;
      }
      return 0;
    }
    int32_t r = comm_->CommReceiveMessage(process_, const_cast<void*>(stream.GetDataPtr()), length);
    if (r != 0) {
      stream.SetSize(0);
      stream.CloseWriting(false);
      return r;
    }
    stream.CloseWriting(false);
    stream.SetPos(0);
    stream.OpenReading();
  }
  if (status == 0) return 0;
  if (status == kStatusError || status == kStatusErrorStack) {
    int64_t code = 0;
    if (length >= 8 && stream.GetLong8(code) == 0 && code != 0)
      replyError = code;
    else
      replyError = ZkError(status);
    if (status == kStatusErrorStack && stream.IsReading()) {
      mosa::VValueBag bag;
      if (bag.ReadFromStream(&stream) == 0) PushErrorStack(bag);
    }
    return 0;
  }
  replyError = ZkError(status);
  return 0;
}

int16_t VZkRequest::GetErrorCode() {
  mosa::VError e = error_;
  if (e == 0) e = sent_ ? reply_.GetLastError() : request_.GetLastError();
  if (e == 0) return 0;
  if (mosa::ComponentFromVError(e) == kComponentZk) return int16_t(mosa::NumberFromVError(e) & 0xFFFF);
  if (e == mosa::VE_MOSA_MEMORY_FULL) return -108;
  return -1;
}

bool ServerVersionAtLeast(uint32_t server, const uint32_t* versions) {
  if (server == 0) return false;
  for (const uint32_t* v = versions; v != nullptr && *v != 0; ++v) {
    if (((*v >> 8) & 0xFF) != ((server >> 8) & 0xFF)) continue;
    if ((server & 0xFFFF) != (*v & 0xFFFF)) return (server & 0xFFFF) > (*v & 0xFFFF);
    return (server >> 16) >= (*v >> 16);
  }
  return true;
}

VZkRequestReply::VZkRequestReply(ClientRegistry* registry, CZkProc* process, int32_t clientId, VZkServerUser* user,
                                 int16_t code, const void* body, int32_t length)
    : code_(code), process_(process), clientId_(clientId), registry_(registry), user_(user),
      body_(static_cast<const uint8_t*>(body)), length_(length) {
  request_.SetDataPtr(body, body != nullptr ? length : 0);
  request_.OpenReading();
  reply_.OpenWriting();
}

VZkRequestReply::~VZkRequestReply() {
  if (request_.IsReading()) request_.CloseReading();
  if (reply_.IsWriting()) reply_.CloseWriting();
}

int32_t SendReplyMessage(CommCalls& comm, CZkProc* process, int16_t status, const void* data, int32_t length) {
  return SendFramed(comm, process, status, data, length, false);
}

mosa::VError FinishReply(CommCalls& comm, VZkRequestReply& reply) {
  reply.replied = true;
  auto* in = reply.GetRequestStream();
  auto* out = static_cast<mosa::VPtrStream*>(reply.GetReplyStream());
  if (in->IsReading()) in->CloseReading();
  mosa::VError closing = out->IsWriting() ? out->CloseWriting() : 0;
  int32_t r;
  if (closing != 0) {
    int64_t code = closing;
    r = SendReplyMessage(comm, reply.GetProcess(), kStatusError, &code, 8);
  } else {
    r = SendReplyMessage(comm, reply.GetProcess(), reply.GetReplyStatus(), out->GetDataPtr(), int32_t(out->GetDataSize()));
  }
  return r != 0 ? ZkError(int16_t(r)) : 0;
}

mosa::VError FinishReplyThenSend(CommCalls& comm, VZkRequestReply& reply, int16_t status, const void* data,
                                 int32_t length) {
  mosa::VError e = FinishReply(comm, reply);
  if (e != 0) return e;
  int32_t r = SendReplyMessage(comm, reply.GetProcess(), status, data, length);
  return r != 0 ? ZkError(int16_t(r)) : 0;
}

void SaveErrorStack(const mosa::VErrorContext& context, mosa::VValueBag& bag) {
  for (mosa::VErrorBase* e : context.GetErrorStack()) {
    auto* one = new mosa::VValueBag;
    one->SetLong8("code", e->GetError());
    one->SetLong("native", e->GetNativeError());
    bag.AddElement("error", one);
    one->Release();
  }
}

void PushErrorStack(const mosa::VValueBag& bag) {
  const mosa::VBagArray* list = bag.GetElements("error");
  for (int32_t i = 1; list != nullptr && i <= list->GetCount(); ++i) {
    int64_t code = 0;
    int32_t native = 0;
    list->GetNth(i)->GetLong8("code", code);
    list->GetNth(i)->GetLong("native", native);
    if (code != 0) mosa::_ThrowError(code, native);
  }
}

mosa::VError ReplyWithError(CommCalls& comm, VZkRequestReply& reply, mosa::VError error) {
  reply.replied = true;
  auto* in = reply.GetRequestStream();
  auto* out = reply.GetReplyStream();
  if (in->IsReading()) in->CloseReading();
  if (out->IsWriting()) out->CloseWriting();
  mosa::VErrorTaskContext* task = mosa::VErrorTaskContext::GetCurrent();
  if (error == 0 && task != nullptr) error = task->GetLastContext()->GetLastError();
  int32_t r;
  if (error == 0) {
    r = SendReplyMessage(comm, reply.GetProcess(), 0, nullptr, 0);
  } else {
    mosa::VPtrStream s;
    s.OpenWriting();
    s.PutLong8(error);
    if (task != nullptr) {
      mosa::VValueBag bag;
      SaveErrorStack(*task->GetLastContext(), bag);
      bag.WriteToStream(&s);
    }
    s.CloseWriting();
    r = SendReplyMessage(comm, reply.GetProcess(), kStatusErrorStack, s.GetDataPtr(), int32_t(s.GetDataSize()));
  }
  return r != 0 ? ZkError(int16_t(r)) : 0;
}
