// Inner classes of the HTTP server component: header lists, request and response objects,
// static pages and the page cache, the log, projects and the server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/httpd/HTTPRequestReader.h"
#include "platform/mosa/core/VRegexMatcher.h"

namespace httpd {

// Header names of the component's codes; null for an unknown code.
const char* HeaderNameOfCode(int32_t code);
// The code of a header name (case ignored); -1 when it has none.
int32_t HeaderCodeOfName(std::string_view name);
// True when the text holds no CR, LF or NUL (header and cookie text on the wire).
bool IsSafeHeaderText(std::string_view text);
// A header name: a token of visible ASCII without separators.
bool IsHeaderName(std::string_view name);
// The reason phrase of a status ("Not Found").
const char* ReasonPhrase(int32_t status);
// RFC 822 date of seconds since 1970 (UTC); the current second's text is kept per thread.
std::string FormatHTTPDate(int64_t unixSeconds);
std::string CurrentHTTPDate();
// Seconds since 1970 of an RFC 822 / RFC 850 / asctime date; nullopt when damaged.
std::optional<int64_t> ParseHTTPDate(std::string_view text);
std::string FormatIPv4(uint32_t address);
// A UTF-8 copy of a framework string and back.
std::string ToUTF8(const mosa::VString& s);
mosa::VString FromUTF8(std::string_view s);

class HeaderList : public IHTTPHeader {
public:
  bool GetHeaderValue(int32_t code, mosa::VString& outValue) const override;
  bool GetHeaderValueByName(const mosa::VString& name, mosa::VString& outValue) const override;
  bool GetContentType(mosa::VString& outType, mosa::CharSet& outCharSet) const override;
  void ToString(mosa::VString& outText) const override;
  bool HasHeader(int32_t code) const override;
  mosa::VError SetHeader(int32_t code, const mosa::VString& value, bool replace) override;
  mosa::VError SetHeaderByName(const mosa::VString& name, const mosa::VString& value, bool replace) override;
  void RemoveHeader(int32_t code) override;

  const std::string* Find(std::string_view name) const;
  // Checked: VE_HTTP_BAD_HEADER_TEXT for a bad name or value.
  mosa::VError Set(std::string_view name, std::string_view value, bool replace);
  void Remove(std::string_view name);
  std::vector<HTTPHeaderField> fFields;
};

// Project settings as one value (copied for each connection).
struct ProjectConfig {
  uint32_t address = 0;
  int32_t port = 80;
  bool allowSSL = false;
  int32_t sslPort = 443;
  std::string baseFolder;  // POSIX folder paths end with "/"
  std::string webFolder;
  std::string indexPage = "index.html";
  mosa::CharSet defaultCharSet = mosa::VTC_UTF_8;
  int32_t startMode = 0;
  bool keepAlive = true;
  int32_t keepAliveTimeout = 15;
  int32_t keepAliveMaxRequests = 100;
  bool compression = true;
  int32_t compressionLevel = 1;
  int64_t compressionThreshold = 1024;
  int64_t compressionMaxSize = 52428800;
  int64_t maxRequestSize = 2147483647;
  std::string logFolder;
  std::string logFileName = "HTTPDLog.txt";
  int32_t logFormat = 0;
  std::vector<int32_t> logTokens;
  std::string logBackupFolderName = "Logs Archive";
  int32_t logBackupMode = 0;
  int32_t logBackupSizeKB = 1024;
  int32_t logBackupPeriod = 0;
  int32_t logBackupHour = 0;
  std::vector<std::pair<int32_t, int32_t>> logBackupDays;
  std::string projectName;
  int32_t passwordKind = 0;
  int32_t headerTimeoutMs = 10000;
  int32_t bodyIdleTimeoutMs = 10000;
  int32_t maxConnectionThreads = 64;

  // The web folder: the one set, else "WebFolder" of the base folder.
  std::string WebFolder() const;
};

class Server;
class Project;

// The page cache: files of the web folder up to the object size, by real path.
class CacheManager : public IWebCacheManager {
public:
  void SetEnabled(bool enabled) override;
  bool GetEnabled() const override;
  void SetCacheMaxSize(int64_t bytes) override;
  void SetCachedObjectMaxSize(int64_t bytes) override;
  void Clear() override;
  void GetStatisticsXML(mosa::VString& outXML, const mosa::VString& contentTypeFilter, int32_t,
                        int32_t) const override;
  void GetStatistics(std::vector<mosa::VString>& outNames, std::vector<int64_t>& outValues,
                     int64_t& outTotal) const override;

  struct Entry {
    std::shared_ptr<const std::string> content;
    std::string url;
    std::string contentType;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    int64_t hits = 0;
    uint64_t lastUse = 0;
  };
  // The content of the file when cached and unchanged (same time and size).
  std::shared_ptr<const std::string> Lookup(const std::string& realPath, int64_t mtimeNs, int64_t size);
  void Store(const std::string& realPath, const std::string& url, const std::string& contentType,
             int64_t mtimeNs, std::shared_ptr<const std::string> content);
  int64_t GetCachedObjectMaxSize() const;

private:
  mutable std::mutex fMutex;
  bool fEnabled = true;
  int64_t fMaxSize = 5 * 1024 * 1024;
  int64_t fObjectMaxSize = 512 * 1024;
  int64_t fTotal = 0;
  uint64_t fClock = 0;
  std::map<std::string, Entry> fEntries;
};

// One line per request in the log file of the project's settings (mode 0600).
class RequestLog {
public:
  struct Record {
    int64_t unixMs = 0;
    uint32_t clientAddress = 0;
    uint32_t serverAddress = 0;
    std::string method, target, path, query, requestLine, userName, host, referer, agent, cookie;
    int32_t status = 0;
    int64_t bytesSent = 0;
    int64_t bytesReceived = 0;
    int64_t timeTakenMs = 0;
    uint64_t connectionId = 0;
  };
  void Write(const ProjectConfig& config, const Record& record);
  void Close();
  // The text of a Cookie header with every value masked.
  static std::string MaskCookies(std::string_view cookieHeader);
  static std::string FormatLine(int32_t format, const std::vector<int32_t>& tokens, const Record& r);
  static std::string HeaderLines(int32_t format, const std::vector<int32_t>& tokens);

private:
  void BackUp(const ProjectConfig& config, const std::string& path);

  std::mutex fMutex;
  int fFile = -1;
  std::string fPath;
  int32_t fFormat = 0;
  std::vector<int32_t> fTokens;
};

class Response;

class AuthenticationInfos : public IAuthenticationInfos {
public:
  void Parse(const std::string* authorization);
  int32_t GetAuthenticationMethod() const override { return fMethod; }
  void GetUserName(mosa::VString& out) const override { out = FromUTF8(fUser); }
  void GetPassword(mosa::VString& out) const override { out = FromUTF8(fPassword); }
  void GetDigestField(const char* name, mosa::VString& out) const override;
  const std::string& UserName() const { return fUser; }

private:
  int32_t fMethod = AUTH_NONE;
  std::string fUser;
  std::string fPassword;
  std::vector<std::pair<std::string, std::string>> fDigest;
};

class FormPart : public IHTTPFormPart {
public:
  explicit FormPart(HTTPFormPartData d) : fData(std::move(d)) {}
  void GetName(mosa::VString& out) const override { out = FromUTF8(fData.name); }
  void GetFileName(mosa::VString& out) const override { out = FromUTF8(fData.fileName); }
  void GetContentType(mosa::VString& out) const override { out = FromUTF8(fData.contentType); }
  mosa::CharSet GetCharSet() const override;
  int64_t GetNumericValue() const override;
  const void* GetData() const override { return fData.data.data(); }
  int64_t GetSize() const override { return int64_t(fData.data.size()); }

private:
  HTTPFormPartData fData;
};

class Form : public IHTTPForm {
public:
  const std::vector<const IHTTPFormPart*>& GetParts() const override { return fPointers; }
  std::vector<std::unique_ptr<FormPart>> fParts;
  std::vector<const IHTTPFormPart*> fPointers;
};

class Request : public IHTTPRequest {
public:
  Request(HTTPParsedRequest parsed, uint32_t serverAddress);
  bool IsValid() const { return fValid; }
  const mosa::VString& GetPath() const override { return fPath; }
  const mosa::VString& GetURLPath() const override { return fURLPath; }
  const mosa::VString& GetURLQuery() const override { return fQuery; }
  const mosa::VString& GetRequestURL() const override { return fURL; }
  const mosa::VString& GetRequestLine() const override { return fRequestLine; }
  int32_t GetRequestMethod() const override { return fMethod; }
  void GetServerAddressString(mosa::VString& out) const override;
  IHTTPHeader* GetHeaders() const override { return const_cast<HeaderList*>(&fHeaders); }
  mosa::VPtrStream* GetBody() const override { return fBodyStream.get(); }
  const IAuthenticationInfos* GetAuthenticationInfos() const override { return &fAuth; }
  bool GetCookieValue(const mosa::VString& name, mosa::VString& outValue) const override;
  const IHTTPForm* GetForm() const override;

  const HTTPParsedRequest& Parsed() const { return fParsed; }
  const std::string& DecodedPath() const { return fDecodedPath; }
  const std::string& RawPath() const { return fRawPath; }
  const std::string& RawQuery() const { return fRawQuery; }
  const AuthenticationInfos& Auth() const { return fAuth; }

private:
  HTTPParsedRequest fParsed;
  uint32_t fServerAddress;
  bool fValid = true;
  std::string fDecodedPath, fRawPath, fRawQuery;
  mosa::VString fPath, fURLPath, fQuery, fURL, fRequestLine;
  int32_t fMethod = HTTP_OTHER;
  HeaderList fHeaders;
  std::unique_ptr<mosa::VPtrStream> fBodyStream;
  AuthenticationInfos fAuth;
  mutable std::once_flag fFormOnce;
  mutable std::unique_ptr<Form> fForm;
};

class StaticPages;

class VirtualHost : public IHTTPVirtualHost, public IHTTPProjectView {
public:
  VirtualHost(Project* project, StaticPages* pages) : fProject(project), fPages(pages) {}
  mosa::VError GetFilePathFromURL(const mosa::VString& url, mosa::VString& outFullPath) const override;
  IHTTPProjectView* GetProject() const override { return const_cast<VirtualHost*>(this); }
  IHTTPStaticPagesHandler* GetStaticPagesHandler() override;

private:
  Project* fProject;
  StaticPages* fPages;
};

class Response : public IHTTPResponse {
public:
  Response(Request* request, uint32_t clientAddress, VirtualHost* host);
  ~Response() override;
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;

  IHTTPRequest* GetRequest() const override { return fRequest; }
  IHTTPHeader* GetRequestHeader() const override { return fRequest->GetHeaders(); }
  const mosa::VString& GetURL() const override { return fRequest->GetRequestURL(); }
  const mosa::VString& GetRawURL() const override { return fRequest->GetRequestURL(); }
  int32_t GetRequestMethod() const override { return fRequest->GetRequestMethod(); }
  int32_t GetStatusCode() const override { return fStatus; }
  void SetStatusCode(int32_t code) override { fStatus = code; }
  void ReplyWithStatusCode(int32_t code, const mosa::VString* message) override;
  mosa::VPtrStream* GetBody() override;
  mosa::VError SetBody(const void* data, int64_t size) override;
  mosa::VError SetFileToSend(const mosa::VFile& file) override;
  const mosa::VFile* GetFileToSend() const override { return fFile.get(); }
  mosa::VError SetHeader(int32_t code, const mosa::VString& value, bool replace) override;
  bool HasHeader(int32_t code) const override { return fHeaders.HasHeader(code); }
  mosa::VError SetHeaderByName(const mosa::VString& name, const mosa::VString& value, bool replace) override;
  bool HasHeaderByName(const mosa::VString& name) const override;
  bool GetHeaderByName(const mosa::VString& name, mosa::VString& outValue) const override;
  IHTTPHeader* GetHeaders() override { return &fHeaders; }
  void SetContentLength(int64_t length) override { fContentLength = length; }
  mosa::VError SetContentType(const mosa::VString& type, mosa::CharSet charSet) override;
  void GetContentType(mosa::VString& outType, mosa::CharSet& outCharSet) const override;
  void SetExpires(int32_t seconds) override;
  void SetCacheable(bool cacheable) override { fCacheable = cacheable; }
  void AllowCompression(bool allow, int64_t minSize, int64_t maxSize) override;
  bool HasCookie(const mosa::VString& name) const override;
  mosa::VError AddCookie(const mosa::VString& name, const mosa::VString& value, const mosa::VString& comment,
                         const mosa::VString& domain, const mosa::VString& path, bool secure,
                         bool httpOnly, int32_t maxAge) override;
  uint32_t GetClientIPAddress() const override { return fClientAddress; }
  IHTTPVirtualHost* GetVirtualHost() const override { return fHost; }
  void SetServerStoppedFlag(bool stopped) override { fServerStopped = stopped; }
  bool GetServerStoppedFlag() const override { return fServerStopped; }

  // Inner state used when the reply is sent.
  Request* fRequest;
  uint32_t fClientAddress;
  VirtualHost* fHost;
  int32_t fStatus = 0;
  HeaderList fHeaders;
  std::vector<std::string> fCookies;  // Set-Cookie values
  std::unique_ptr<mosa::VPtrStream> fBody;
  std::shared_ptr<const std::string> fSharedBody;  // a cached page, not copied
  std::unique_ptr<mosa::VFile> fFile;
  int64_t fFileSize = -1;
  int fSendFd = -1;  // an open file of the web folder to send (owned)
  int64_t fContentLength = -1;
  bool fCacheable = true;
  bool fCompressionAllowed = true;
  int64_t fCompressionMin = -1;
  int64_t fCompressionMax = -1;
  bool fServerStopped = false;

  // The body bytes (memory or cached page); empty view for a file.
  std::string_view BodyView() const;
  // Sends the open file fd (owned from now on) of the given size as the body.
  void SetFileDescriptorToSend(int fd, const std::string& path, int64_t size);
};

// Serves the files of the web folder.
class StaticPages : public IHTTPStaticPagesHandler {
public:
  StaticPages(Project* project, CacheManager* cache) : fProject(project), fCache(cache) {}
  mosa::VError ServeRequest(IHTTPResponse* response) override;
  // The real path of the file that a decoded URL path names, confined to the web folder;
  // an 'HTTP' 403 or 404 when refused or missing.
  static mosa::VError ResolvePath(const ProjectConfig& config, const std::string& decodedPath,
                                  std::string& outRealPath, int* outFd);

private:
  Project* fProject;
  CacheManager* fCache;
};

// Content type of a file name by its extension.
std::string ContentTypeOfName(std::string_view name);

class ProjectSettings : public IHTTPServerProjectSettings {
public:
  explicit ProjectSettings(Project* project) : fProject(project) {}
  void SetListeningAddress(uint32_t address) override;
  void SetListeningPort(int32_t port) override;
  int32_t GetListeningPort() const override;
  void SetAllowSSL(bool allow) override;
  void SetSSLListeningPort(int32_t port) override;
  void SetBaseFolder(const mosa::VFilePath& folder) override;
  void SetWebFolder(const mosa::VFilePath& folder) override;
  mosa::VFilePath GetWebFolderPath() const override;
  void SetIndexPageName(const mosa::VString& name) override;
  mosa::VString GetIndexPageName() const override;
  void SetDefaultCharSet(mosa::CharSet charSet) override;
  void SetStartMode(int32_t mode) override;
  void SetKeepAlive(bool keepAlive) override;
  void SetKeepAliveTimeout(int32_t seconds) override;
  void SetKeepAliveMaxRequests(int32_t count) override;
  void SetCompressionEnabled(bool enabled) override;
  void SetCompressionLevel(int32_t level) override;
  void SetCompressionThreshold(int64_t bytes) override;
  void SetCompressionMaxSize(int64_t bytes) override;
  void SetMaxRequestSize(int64_t bytes) override;
  void SetLogFolder(const mosa::VFilePath& folder) override;
  void SetLogFileName(const mosa::VString& name) override;
  void SetLogFormat(int32_t format, const std::vector<int32_t>& tokens) override;
  void SetLogBackupFolderName(const mosa::VString& name) override;
  void SetLogBackupMode(int32_t mode) override;
  void SetLogBackupSize(int32_t kilobytes) override;
  void SetLogBackupPeriod(int32_t every) override;
  void SetLogBackupHour(int32_t hour) override;
  void SetLogBackupDays(const std::vector<std::pair<int32_t, int32_t>>& dayToHour) override;
  void SetProjectName(const mosa::VString& name) override;
  void SetPasswordKind(int32_t kind) override;
  void SetHeaderTimeout(int32_t milliseconds) override;
  void SetBodyIdleTimeout(int32_t milliseconds) override;
  void SetMaxConnectionThreads(int32_t count) override;

private:
  Project* fProject;
};

class Project : public IHTTPServerProject {
public:
  Project(Server* server, const std::string& baseFolder);
  ~Project() override;

  void PrepareStart() override {}
  void SetStartOption(int32_t option) override { fStartOption = option; }
  IHTTPServerProjectSettings* GetSettings() override { return &fSettings; }
  mosa::VError AddHTTPRequestHandler(IHTTPRequestHandler* handler) override;
  mosa::VError RemoveHTTPRequestHandler(IHTTPRequestHandler* handler) override;
  void SetErrorProcessingHandler(IErrorProcessingHandler* handler) override;
  void SetAuthenticationManager(IAuthenticationManager* manager) override;
  void SetListeningSocket(int descriptor) override;
  void SetSSLListeningSocket(int descriptor) override;
  void SetSSLConnectionHook(SSLConnectionHook hook) override;
  int32_t GetSSLBoundPort() const override { return fSSLBoundPort.load(); }
  mosa::VError StartProcessing() override;
  bool IsProcessing() const override { return fProcessing.load(); }
  mosa::VError StopProcessing() override;
  int64_t GetHitsCount() const override { return fHits.load(); }
  mosa::VTime GetStartingTime() const override;
  mosa::VSignal& GetStartedSignal() override { return fStartedSignal; }
  mosa::VSignal& GetStoppedSignal() override { return fStoppedSignal; }

  // Settings under the lock.
  template <class F>
  void EditConfig(F f) {
    std::lock_guard<std::mutex> lock(fConfigMutex);
    f(fConfig);
  }
  ProjectConfig Config() const {
    std::lock_guard<std::mutex> lock(fConfigMutex);
    return fConfig;
  }
  int32_t BoundPort() const { return fBoundPort.load(); }
  Server* GetServer() const { return fServer; }
  CacheManager* GetCache() const;

private:
  struct Handler {
    IHTTPRequestHandler* handler;
    std::vector<mosa::VRefPtr<mosa::VRegexMatcher>> patterns;
  };
  struct Connection {
    int fd;
    uint32_t client;
  };

  void ListenLoop();
  void WorkerLoop();
  void ServeConnection(int fd, uint32_t client, uint64_t connectionId);
  // Runs one request; false when the connection must close afterwards.
  bool RunRequest(int fd, uint32_t client, uint64_t connectionId, HTTPParsedRequest parsed,
                  const ProjectConfig& config, int64_t startMs, int64_t bytesReceived);
  mosa::VError Dispatch(Response& response, const ProjectConfig& config);
  mosa::VError ReportError(mosa::VError error, Response& response);
  void CloseListeners();

  Server* fServer;
  ProjectSettings fSettings;
  mutable std::mutex fConfigMutex;
  ProjectConfig fConfig;
  int32_t fStartOption = 0;

  std::mutex fHandlersMutex;
  std::vector<Handler> fHandlers;
  IErrorProcessingHandler* fErrorHandler = nullptr;
  IAuthenticationManager* fAuthManager = nullptr;

  std::vector<int> fHandedSockets;
  int fHandedSSLSocket = -1;
  SSLConnectionHook fSSLHook;
  std::vector<int> fListeners;
  int fSSLListener = -1;  // one of fListeners, or -1
  std::atomic<int32_t> fSSLBoundPort{0};
  int fWakePipe[2] = {-1, -1};
  std::thread fListener;
  std::atomic<bool> fProcessing{false};
  std::atomic<bool> fStopping{false};
  std::atomic<int32_t> fBoundPort{0};
  std::atomic<int64_t> fHits{0};
  std::atomic<uint64_t> fConnectionIds{0};
  int64_t fStartingMs = 0;
  std::mutex fStartMutex;

  std::mutex fPoolMutex;
  std::condition_variable fPoolCv;
  std::vector<Connection> fPending;
  std::vector<std::thread> fWorkers;
  int32_t fIdleWorkers = 0;
  std::set<int> fActive;

  StaticPages fStaticPages;
  VirtualHost fVirtualHost;
  RequestLog fLog;
  mosa::VSignal fStartedSignal;
  mosa::VSignal fStoppedSignal;
};

class Server : public IHTTPServer {
public:
  Server();
  IHTTPServerProject* NewProject(const mosa::VFilePath& baseFolder) override;
  mosa::VError RegisterProject(IHTTPServerProject* project) override;
  mosa::VError UnregisterProject(IHTTPServerProject* project) override;
  IWebCacheManager* GetCacheManager() override { return &fCache; }
  void SetServerNameAndVersion(const mosa::VString& name, const mosa::VString& version, int32_t) override;
  void FormatDate(const mosa::VTime* time, mosa::VString& out, bool local, int32_t) const override;
  void MakeIPv4String(uint32_t address, mosa::VString& out) const override;
  void MakeServerString(mosa::VString& out, bool withOS, bool withComponent) const override;
  bool IsTagsContentType(const mosa::VString& contentType) const override;
  bool BuildAuthenticationChallenge(int32_t mode, const mosa::VString& realm, const mosa::VString& url,
                                    mosa::VString& outValue) override;

  std::string ServerString() const;
  CacheManager* Cache() { return &fCache; }

private:
  mutable std::mutex fMutex;
  std::string fName = "Zk";
  std::string fVersion = "1";
  std::vector<IHTTPServerProject*> fProjects;
  CacheManager fCache;
};

}  // namespace httpd
