// Request dispatch by URL prefix.
#include "server/web/VZkURLHTTPRequestHandler.h"

#include <string>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VValueBag.h"
#include "server/web/VWebMessage.h"
#include "server/web/VWebServer.h"
#include "server/web/VZkWebSessionManager.h"
#include "server/web/WebResponseHelpers.h"

const char* const kWebBlankPage = "<html><head><title></title></head><body></body></html>";

namespace {

// Case of A to Z only.
bool BeginsWith(const std::string& lowerPath, const char* prefix) { return lowerPath.rfind(prefix, 0) == 0; }

void SetUTF8Body(IHTTPResponse* response, const std::string& bytes, const char* contentType) {
  response->SetBody(bytes.data(), int64_t(bytes.size()));
  response->SetExpires(0);
  response->SetHeader(HEADER_CACHE_CONTROL, mosa::VString("no-cache"), true);
  response->SetContentType(mosa::VString(contentType), mosa::VTC_UTF_8);
  response->SetContentLength(int64_t(bytes.size()));
}

// Not cacheable, and expiring now unless an expiry is set (redirects left alone).
void MarkNotCacheable(IHTTPResponse* response) {
  const int32_t status = response->GetStatusCode();
  if (status >= 300 && status <= 399) return;
  response->SetCacheable(false);
  if (!response->HasHeader(HEADER_EXPIRES)) response->SetExpires(0);
}

bool HasWebConnectionMethods() {
  IWebServerHost* host = GetWebServer().GetHost();
  return host != nullptr && (host->HasDatabaseMethod(8) || host->HasDatabaseMethod(6));
}

}  // namespace

mosa::VError ExecuteMessageInSession(VWebMessage* message, VZkWebSession* session) {
  if (message == nullptr || session == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  return session->ExecuteMessage(message);
}

VZkURLHTTPRequestHandler::VZkURLHTTPRequestHandler(IHTTPServer* component) : fComponent(component) {}

mosa::VError VZkURLHTTPRequestHandler::GetPatterns(std::vector<mosa::VString>* patterns) const {
  if (patterns == nullptr) return VE_HTTP_NULL_ARGUMENT;
  patterns->clear();
  patterns->emplace_back("(?i)^/zk(webtest|blank|stats|htmlstats|cacheclear)$");
  patterns->emplace_back("(?i)^/zk(action|sync|sqlauth|cgi|script|langcmd|img(field|))/.*");
  patterns->emplace_back("(?i).*.shtm(|l)$");
  return mosa::VE_OK;
}

template <class MakeMessage>
mosa::VError VZkURLHTTPRequestHandler::RunInSession(IHTTPResponse* response, MakeMessage make) {
  VZkWebSessionManager& manager = GetWebSessionManager();
  mosa::VError error = mosa::VE_OK;
  VZkWebSession* session = manager.RetainSessionForRequest(response, error);
  if (error != mosa::VE_OK || session == nullptr) {
    if (session != nullptr) manager.ReleaseSession(session);
    return error;
  }
  VWebMessage* message = make();
  error = ExecuteMessageInSession(message, session);
  message->Release();
  manager.ReleaseSession(session);
  return error;
}

mosa::VError VZkURLHTTPRequestHandler::HandleRequest(IHTTPResponse* response) {
  if (response == nullptr || fComponent == nullptr || response->GetRequest() == nullptr)
    return mosa::VE_MOSA_INVALID_PARAMETER;
  std::string path = response->GetRequest()->GetPath().ToUTF8();
  if (!path.empty() && path.back() == '/') path += GetWebServer().GetSettings().GetIndexPageName().ToUTF8();
  const std::string lower = LowerWebASCII(path);

  if (BeginsWith(lower, "/zkaction/")) return CallMethod(response);
  if (lower == "/zkwebtest") return ServeWebTest(response);
  if (lower == "/zkblank") return ServeBlank(response);
  if (BeginsWith(lower, "/zksync/") && GetWebServer().GetSettings().GetAllowSyncURLs()) return ServeSync(response);
  if (BeginsWith(lower, "/zksqlauth/")) {
    VZkWebSessionManager& manager = GetWebSessionManager();
    manager.ReleaseProcess(manager.RetainProcess(-1, mosa::VString()));
    return MakeHTTPError(503);
  }
  if (lower == "/zkstats" || lower == "/zkhtmlstats" || lower == "/zkcacheclear") return ServeStatistics(response, lower);
  if (BeginsWith(lower, "/zklangcmd/")) return VLangHTTPRequestHandler().HandleRequest(response);
  if (BeginsWith(lower, "/zkimgfield/"))
    return RunInSession(response, [response] { return new VWebMessage_SendImgField(response); });
  if (BeginsWith(lower, "/zkimg"))
    return RunInSession(response, [response] { return new VWebMessage_SendImgVar(response); });
  if (BeginsWith(lower, "/zkcgi/")) {
    if (!HasWebConnectionMethods()) return MakeHTTPError(404);
    response->GetRequest()->GetForm();
    const mosa::VError error =
        RunInSession(response, [response] { return new VWebMessage_CallZkCGI(response); });
    MarkNotCacheable(response);
    return error;
  }
  if (lower.find(".shtm") != std::string::npos) return ServeTagPage(response);
  return MakeHTTPError(404);
}

mosa::VError VZkURLHTTPRequestHandler::CallMethod(IHTTPResponse* response) {
  IHTTPRequest* request = response->GetRequest();
  const std::string url = request->GetURLPath().ToUTF8();
  constexpr size_t kPrefix = 10;  // "/zkaction/"
  std::string method, parameter;
  if (url.size() > kPrefix) {
    const std::string rest = url.substr(kPrefix);
    const size_t slash = rest.find('/');
    method = rest.substr(0, slash);
    if (slash != std::string::npos) parameter = rest.substr(slash);
  }
  const std::string query = request->GetURLQuery().ToUTF8();
  if (!query.empty()) parameter += "?" + query;
  if (method.empty() || method.find('@') != std::string::npos) return MakeHTTPError(404);
  const mosa::VString methodName(method.c_str()), methodParameter(parameter.c_str());
  request->GetForm();
  const mosa::VError error = RunInSession(
      response, [&] { return new VWebMessage_CallZkMethod(response, methodName, methodParameter); });
  MarkNotCacheable(response);
  return error;
}

mosa::VError VZkURLHTTPRequestHandler::ServeWebTest(IHTTPResponse* response) {
  mosa::VString date, server, agent, address;
  fComponent->FormatDate(nullptr, date, false, 300);
  fComponent->MakeServerString(server, false, true);
  if (IHTTPHeader* header = response->GetRequestHeader()) header->GetHeaderValue(HEADER_USER_AGENT, agent);
  fComponent->MakeIPv4String(response->GetClientIPAddress(), address);
  const std::string text = "Date: " + date.ToUTF8() + "\nServer: " + server.ToUTF8() +
                           "\nUser-Agent: " + agent.ToUTF8() + " @ " + address.ToUTF8();
  SetUTF8Body(response, text, "text/plain");
  return mosa::VE_OK;
}

mosa::VError VZkURLHTTPRequestHandler::ServeBlank(IHTTPResponse* response) {
  SetUTF8Body(response, kWebBlankPage, "text/html");
  return mosa::VE_OK;
}

mosa::VError VZkURLHTTPRequestHandler::ServeStatistics(IHTTPResponse*, const std::string&) {
  if (fComponent->GetCacheManager() == nullptr) return MakeHTTPError(500);
  // The statistics pages are transformed with XSLT, which is not built yet.
  return MakeHTTPError(500);
}

mosa::VError VZkURLHTTPRequestHandler::ServeSync(IHTTPResponse* response) {
  VZkWebSessionManager& manager = GetWebSessionManager();
  VZkWebProcess* process = manager.RetainProcess(-1, mosa::VString());
  if (process == nullptr) return MakeHTTPError(503);
  auto* message = new VWebMessage_CallCooperativeAction(response, 1);
  const mosa::VError error = process->ExecuteMessage(message);
  message->Release();
  manager.ReleaseProcess(process);
  return error;
}

mosa::VError VZkURLHTTPRequestHandler::ServeTagPage(IHTTPResponse* response) {
  IHTTPVirtualHost* host = response->GetVirtualHost();
  IHTTPProjectView* project = host != nullptr ? host->GetProject() : nullptr;
  IHTTPStaticPagesHandler* pages = project != nullptr ? project->GetStaticPagesHandler() : nullptr;
  if (pages == nullptr) return mosa::_ThrowError(MakeHTTPError(500));
  mosa::VError error = pages->ServeRequest(response);
  response->SetCacheable(false);
  if (IHTTPHeader* headers = response->GetHeaders()) {
    mosa::VString now;
    mosa::VTime::Now().GetRfc822String(now);
    if (!headers->HasHeader(HEADER_EXPIRES)) headers->SetHeader(HEADER_EXPIRES, now, true);
    headers->SetHeader(HEADER_LAST_MODIFIED, now, true);
  }
  if (error == mosa::VE_OK)
    error = RunInSession(response, [response] { return new VWebMessage_CallZkTagsParser(response); });
  return error;
}

mosa::VError VLangHTTPRequestHandler::HandleRequest(IHTTPResponse* response) {
  const mosa::VString url = response->GetURL();
  const std::string text = url.ToUTF8();
  bool isGetTime = false;
  if (text.size() >= 10 && LowerWebASCII(text.substr(0, 10)) == "/zklangcmd") {
    isGetTime = mosa::VString(text.substr(10).c_str()).EqualToString(mosa::VString("/GetTime"), false);
  }
  if (!isGetTime) {
    response->ReplyWithStatusCode(404, nullptr);
    return mosa::VE_OK;
  }
  mosa::VValueBag bag;
  const mosa::VTime now = mosa::VTime::Now();
  bag.SetTime("result", now);
  bag.SetLong("gmt_offset", now.GetLocalOffsetSeconds());
  mosa::VString json;
  bag.GetJSONString(json);
  response->ReplyWithStatusCode(200, nullptr);
  SetUTF8Body(response, json.ToUTF8(), "application/json");
  return mosa::VE_OK;
}

mosa::VError VZkErrorProcessingHandler::ProcessError(mosa::VError error, IHTTPRequest*, IHTTPResponse* response) {
  if (!IsHTTPError(error)) return error;
  const int32_t code = mosa::NumberFromVError(error);
  if ((code != 404 && code != 405) || !HasWebConnectionMethods() || response == nullptr) return error;
  VZkWebSessionManager& manager = GetWebSessionManager();
  mosa::VError sessionError = mosa::VE_OK;
  VZkWebSession* session = manager.RetainSessionForRequest(response, sessionError);
  if (code == 405 && response->GetHeaders() != nullptr) {
    response->GetHeaders()->RemoveHeader(HEADER_ALLOW);
    response->GetHeaders()->RemoveHeader(HEADER_CONTENT_LENGTH);
  }
  if (sessionError != mosa::VE_OK || session == nullptr) {
    if (session != nullptr) manager.ReleaseSession(session);
    return sessionError;
  }
  auto* message = new VWebMessage_CallZkCGI(response);
  mosa::VError result = ExecuteMessageInSession(message, session);
  message->Release();
  if (result != mosa::VE_OK) {
    if (response->GetStatusCode() == 0)
      response->SetStatusCode(IsHTTPError(result) ? mosa::NumberFromVError(result) : 500);
  } else {
    const int32_t status = response->GetStatusCode();
    if (status >= 300 && status <= 399) {
      result = MakeHTTPError(status);
    } else if (code == 405) {
      response->SetStatusCode(200);
    } else if (status == 0) {
      mosa::VPtrStream* body = response->GetBody();
      const bool hasBody = (body != nullptr && body->GetDataSize() > 0) || response->GetFileToSend() != nullptr;
      response->SetStatusCode(hasBody ? 200 : 404);
    }
  }
  manager.ReleaseSession(session);
  return result;
}
