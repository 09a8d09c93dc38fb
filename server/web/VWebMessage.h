// Web messages: work posted by a request's connection thread to a web process, whose result
// is a framework error. The response travels in a shared reference with a cancel mark: once
// the connection thread stops waiting, nothing reaches the response any more.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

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

class VSecurityToken_Zk;
class ITagsLanguage;

// What the web messages need of the language and the database, called in the web process.
class IWebLanguage {
public:
  virtual ~IWebLanguage() = default;
  // The process has a language context of the current database.
  virtual bool HasLanguageContext() = 0;
  virtual bool HasDatabaseMethod(int16_t number) = 0;
  // The project method may be called from the web (it exists and has the web attribute).
  virtual bool IsWebMethod(const mosa::VString& name) = 0;
  // Runs the project method with $1 = parameter; false when the call failed.
  virtual bool RunProjectMethod(const mosa::VString& name, const mosa::VString& parameter) = 0;
  // Runs the database method with $1..$6 as text. verdict: null for a method without result,
  // else $0 (true on entry) read back. False when the run reported an error.
  virtual bool RunDatabaseMethod(int16_t number, const mosa::VString (&parameters)[6], bool* verdict) = 0;
  // The project method "compiler_web" when the database has one.
  virtual void RunCompilerWeb() {}
  // The process's current web response (null clears it).
  virtual void SetWebResponse(VWebResponseRef*) {}
  // The token becomes the process's user; null clears the user.
  virtual void LoginToken(VSecurityToken_Zk*) {}
  // Form fields: OK, and a process variable named by the part (false when the name is no
  // variable). text: the part decoded; bytes: its raw bytes.
  virtual void SetOK(bool) {}
  virtual bool AssignFormVariable(const mosa::VString& name, const mosa::VString& text, const std::string& blobText) {
    return false;
  }
  // The language of page tags in this process (borrowed), or null: pages go out unchanged.
  virtual ITagsLanguage* GetTagsLanguage() { return nullptr; }
  // The bytes and MIME type of a picture variable (process or interprocess); false when none.
  virtual bool ReadPictureVariable(const mosa::VString& name, bool interprocess, std::string& bytes,
                                   mosa::VString& mimeType) {
    return false;
  }
  // The same of a record's picture field, when the process's user may read the table; false
  // when the table, the field (a picture field) or the record is missing.
  virtual bool ReadPictureField(int16_t table, int16_t field, int32_t record, std::string& bytes,
                                mosa::VString& mimeType) {
    return false;
  }
};

// The language of the web processes (borrowed); null: nothing runs and requests answer 404.
void SetWebLanguage(IWebLanguage* language);
IWebLanguage* GetWebLanguage();

// The messages that run request work in a web process.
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

class VWebMessage_CallZkCGI : public VWebMessage {
public:
  explicit VWebMessage_CallZkCGI(IHTTPResponse* r) : VWebMessage(r) {}
  const char* GetKindName() const override { return "cgi"; }

protected:
  mosa::VError DoWebExecute() override;
};

class VWebMessage_CallZkDBMethod : public VWebMessage {
public:
  VWebMessage_CallZkDBMethod(IHTTPResponse* r, int16_t number) : VWebMessage(r), fNumber(number) {}
  const char* GetKindName() const override { return "database method"; }

protected:
  mosa::VError DoWebExecute() override;

private:
  int16_t fNumber;
};

class VWebMessage_SendImgVar : public VWebMessage {
public:
  explicit VWebMessage_SendImgVar(IHTTPResponse* r) : VWebMessage(r) {}
  const char* GetKindName() const override { return "picture variable"; }

protected:
  mosa::VError DoWebExecute() override;
};

// A record's picture ("/zkimgfield/table.field.record-..."); any check that fails answers 0 with
// an empty reply.
class VWebMessage_SendImgField : public VWebMessage {
public:
  explicit VWebMessage_SendImgField(IHTTPResponse* r) : VWebMessage(r) {}
  const char* GetKindName() const override { return "picture field"; }

protected:
  mosa::VError DoWebExecute() override;
};

// A tag page: authentication, then its tags are expanded.
class VWebMessage_CallZkTagsParser : public VWebMessage {
public:
  explicit VWebMessage_CallZkTagsParser(IHTTPResponse* r) : VWebMessage(r) {}
  const char* GetKindName() const override { return "tags"; }

protected:
  mosa::VError DoWebExecute() override;
};

// A replication request: authentication, then the request (not built yet: 500).
class VWebMessage_CallCooperativeAction : public VWebMessage {
public:
  VWebMessage_CallCooperativeAction(IHTTPResponse* r, int32_t kind) : VWebMessage(r), fAction(kind) {}
  int32_t GetAction() const { return fAction; }
  const char* GetKindName() const override { return "sync"; }

protected:
  mosa::VError DoWebExecute() override;

private:
  int32_t fAction;
};

// Database methods of the web.
constexpr int16_t kDatabaseMethodOnWebConnection = 6;
constexpr int16_t kDatabaseMethodOnWebAuthentication = 8;

// Runs database method 6 or 8 for the request (in the web process): 0, or 'HTTP' 401 or 500.
mosa::VError RunWebDatabaseMethod(IWebLanguage* language, VWebResponseRef* response, int16_t number);

// The authentication of a method called by a URL while the request is answered: as for the
// request, with the URL as $1 and the digest condition read from the settings' password kind.
mosa::VError AuthenticateURLMethodCall(IWebLanguage* language, VWebResponseRef* response, const mosa::VString& url);

// Form fields of the request's multipart form into process variables (automatic variables on).
void AssignFormVariables(IWebLanguage* language, VWebResponseRef* response);

// The variable a picture URL names ("/zkimg/.name/..." process, "/zkimg/-name/..." interprocess);
// false when there is no name.
bool ParsePictureVariableURL(const mosa::VString& url, mosa::VString& name, bool& interprocess);

// The numbers of a picture field URL: "/zkimgfield/" + table "." field "." record "-" ...; a part
// that is missing or runs backwards reads as 0.
void ParsePictureFieldURL(const mosa::VString& url, int16_t& table, int16_t& field, int32_t& record);

namespace mosa {
class VPicture;
}
// What the web sends of a picture: a stored JPEG, PNG or GIF drawn without transformation as its
// own bytes; else the picture encoded by the codec of that extension (empty: JPEG). False for an
// empty picture or one that cannot be encoded.
bool EncodePictureForWeb(const mosa::VPicture& picture, const std::string& format, std::string& bytes,
                         mosa::VString& mimeType);

// Sends picture bytes: last-modified now, expiry 0 unless set, the MIME type, length and body.
void SendPictureBytes(VWebResponseRef* response, const std::string& bytes, const mosa::VString& mimeType);

// The parameter text of a database method: the request line, the headers and a text body.
mosa::VString WebRequestText(IHTTPRequest* request, mosa::CharSet webCharSet);

// Runs the database's authentication method for the request in its session: 0, or the
// session's error, or 'HTTP' 401 (the method's verdict).
mosa::VError AuthenticateRequest(IHTTPResponse* response);

// Expands the tags of the page the static pages handler put in the response: 0 or an error.
mosa::VError ProcessPageTags(IWebLanguage* language, VWebResponseRef* response);
