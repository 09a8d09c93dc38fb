// Web messages: work posted by a request's connection thread to a web process, whose result
// is a framework error. The response travels in a shared reference with a cancel mark: once
// the connection thread stops waiting, nothing reaches the response any more.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/ipc/VMessage.h"

// The response of one request as the web process sees it.
class VWebResponseRef : public mosa::VObject, public mosa::IRefCountable {
public:
  explicit VWebResponseRef(IHTTPResponse* response) : fResponse(response) {}

  // Runs f(response) unless cancelled; f must not yield. False when cancelled.
  template <class F>
  bool With(F&& f) {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fResponse == nullptr) return false;
    f(fResponse);
    return true;
  }
  // Waits for a running With to end, then cuts the link.
  void Cancel() {
    std::lock_guard<std::mutex> lock(fMutex);
    fResponse = nullptr;
  }
  bool IsCancelled() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fResponse == nullptr;
  }

private:
  mutable std::mutex fMutex;
  IHTTPResponse* fResponse;
};

class VWebMessage : public mosa::VMessage {
public:
  explicit VWebMessage(IHTTPResponse* response);
  ~VWebMessage() override;

  mosa::VError GetError() const { return fError.load(std::memory_order_acquire); }
  void SetError(mosa::VError error) { fError.store(error, std::memory_order_release); }
  // Retained by the message; the web work writes the response through it.
  VWebResponseRef* GetResponseRef() const { return fResponse; }
  // Called by the connection thread once it stops waiting.
  void CancelResponse() { fResponse->Cancel(); }
  // A short name of the kind of work, for traces and tests.
  virtual const char* GetKindName() const = 0;

protected:
  void DoExecute() override;
  // The work, on the web process: its result is the message's error.
  virtual mosa::VError DoWebExecute() = 0;

private:
  std::atomic<mosa::VError> fError{0};
  VWebResponseRef* fResponse;
};

// The messages that run request work. Their work (methods, pictures, tag pages, replication)
// is not built yet: each answers 'HTTP' 404, or what the installed stand-in answers.
class VWebMessage_CallZkMethod : public VWebMessage {
public:
  VWebMessage_CallZkMethod(IHTTPResponse* response, const mosa::VString& method, const mosa::VString& parameter)
      : VWebMessage(response), fMethod(method), fParameter(parameter) {}
  const mosa::VString& GetMethodName() const { return fMethod; }
  const mosa::VString& GetParameter() const { return fParameter; }
  const char* GetKindName() const override { return "method"; }

protected:
  mosa::VError DoWebExecute() override;

private:
  mosa::VString fMethod, fParameter;
};

class VWebMessage_StandIn : public VWebMessage {
public:
  VWebMessage_StandIn(IHTTPResponse* response, const char* kind) : VWebMessage(response), fKind(kind) {}
  const char* GetKindName() const override { return fKind; }

protected:
  mosa::VError DoWebExecute() override;

private:
  const char* fKind;
};

class VWebMessage_SendImgField : public VWebMessage_StandIn {
public:
  explicit VWebMessage_SendImgField(IHTTPResponse* r) : VWebMessage_StandIn(r, "picture field") {}
};
class VWebMessage_SendImgVar : public VWebMessage_StandIn {
public:
  explicit VWebMessage_SendImgVar(IHTTPResponse* r) : VWebMessage_StandIn(r, "picture variable") {}
};
class VWebMessage_CallZkCGI : public VWebMessage_StandIn {
public:
  explicit VWebMessage_CallZkCGI(IHTTPResponse* r) : VWebMessage_StandIn(r, "cgi") {}
};
class VWebMessage_CallZkTagsParser : public VWebMessage_StandIn {
public:
  explicit VWebMessage_CallZkTagsParser(IHTTPResponse* r) : VWebMessage_StandIn(r, "tags") {}
};
class VWebMessage_CallCooperativeAction : public VWebMessage_StandIn {
public:
  VWebMessage_CallCooperativeAction(IHTTPResponse* r, int32_t kind) : VWebMessage_StandIn(r, "sync"), fAction(kind) {}
  int32_t GetAction() const { return fAction; }

private:
  int32_t fAction;
};

// Until the web work is built, a stand-in may run the messages (on the web process).
using WebMessageStandIn = std::function<mosa::VError(VWebMessage& message)>;
void SetWebMessageStandIn(WebMessageStandIn standIn);
