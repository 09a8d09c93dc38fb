// The HTTP server component 'HTTP': the objects it gives the program (server, projects and
// their settings, the page cache, per-request objects) and the interfaces the program
// implements for it (request handlers, error processing, authentication).
// All objects are reference counted; per-request objects live for one request.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/ipc/VSignal.h"

// Component type and group of the HTTP server.
constexpr mosa::OsType kHTTPServerComponentType = mosa::FourCC("HTTP");
constexpr mosa::OsType kHTTPServerComponentGroup = mosa::FourCC("BBBB");
constexpr mosa::OsType kCOMPONENT_HTTP = mosa::FourCC("HTTP");

// An HTTP status (or another number of the component) as a framework error.
constexpr mosa::VError MakeHTTPError(int32_t status) { return mosa::MakeVError(kCOMPONENT_HTTP, status); }
constexpr bool IsHTTPError(mosa::VError e) { return mosa::ComponentFromVError(e) == kCOMPONENT_HTTP; }
constexpr mosa::VError VE_HTTP_BAD_HEADER_TEXT = mosa::MakeVError(kCOMPONENT_HTTP, 1003);  // CR, LF or NUL
constexpr mosa::VError VE_HTTP_NULL_ARGUMENT = mosa::MakeVError(kCOMPONENT_HTTP, 1004);
constexpr mosa::VError VE_HTTP_CANNOT_LISTEN = mosa::MakeVError(kCOMPONENT_HTTP, 1010);

// Header codes of the component (names in HTTPHeaderCodes.cpp).
enum HTTPHeaderCode : int32_t {
  HEADER_ACCEPT = 0,
  HEADER_ACCEPT_CHARSET = 1,
  HEADER_ACCEPT_ENCODING = 2,
  HEADER_ACCEPT_LANGUAGE = 3,
  HEADER_AUTHORIZATION = 4,
  HEADER_CONNECTION = 5,
  HEADER_CONTENT_RANGE = 6,
  HEADER_CONTENT_TYPE = 7,
  HEADER_COOKIE = 8,
  HEADER_EXPECT = 9,
  HEADER_FROM = 10,
  HEADER_HOST = 11,
  HEADER_IF_MATCH = 12,
  HEADER_IF_MODIFIED_SINCE = 13,
  HEADER_IF_NONE_MATCH = 14,
  HEADER_IF_RANGE = 15,
  HEADER_IF_UNMODIFIED_SINCE = 16,
  HEADER_KEEP_ALIVE = 17,
  HEADER_MAX_FORWARDS = 18,
  HEADER_RANGE = 19,
  HEADER_USER_AGENT = 20,
  HEADER_REFERER = 21,
  HEADER_TRANSFER_ENCODING = 22,
  HEADER_ALLOW = 23,
  HEADER_ACCEPT_RANGES = 24,
  HEADER_AGE = 25,
  HEADER_CONTENT_ENCODING = 26,
  HEADER_CONTENT_LANGUAGE = 27,
  HEADER_CONTENT_DISPOSITION = 28,
  HEADER_DATE = 29,
  HEADER_ETAG = 30,
  HEADER_SERVER = 31,
  HEADER_SET_COOKIE = 32,
  HEADER_VARY = 33,
  HEADER_CONTENT_LENGTH = 34,
  HEADER_EXPIRES = 35,
  HEADER_LAST_MODIFIED = 36,
  HEADER_LOCATION = 37,
  HEADER_CACHE_CONTROL = 38,
  HEADER_PRAGMA = 39,
  HEADER_CONTENT_MD5 = 40,
  HEADER_RETRY_AFTER = 41,
  HEADER_PROXY_AUTHENTICATE = 42,
  HEADER_PROXY_AUTHORIZATION = 43,
  HEADER_X_STATUS = 44,
  HEADER_WWW_AUTHENTICATE = 45,
  HEADER_CODE_COUNT = 46
};

// Request methods (GetRequestMethod).
enum HTTPRequestMethod : int32_t {
  HTTP_GET = 0,
  HTTP_HEAD = 1,
  HTTP_POST = 2,
  HTTP_PUT = 3,
  HTTP_DELETE = 4,
  HTTP_OPTIONS = 5,
  HTTP_TRACE = 6,
  HTTP_OTHER = 7
};

// Kinds of credentials a request carries (GetAuthenticationMethod).
enum HTTPAuthenticationMethod : int32_t { AUTH_NONE = 0, AUTH_BASIC = 1, AUTH_DIGEST = 2 };

// Challenge modes of BuildAuthenticationChallenge: Basic, Digest, or both.
enum HTTPChallengeMode : int32_t { CHALLENGE_BASIC = 1, CHALLENGE_DIGEST = 2, CHALLENGE_BASIC_AND_DIGEST = 4 };

class IHTTPResponse;

// A header collection (of a request or of a response). Setters refuse names and values
// holding CR, LF or NUL (VE_HTTP_BAD_HEADER_TEXT) and change nothing then.
class IHTTPHeader : public mosa::IRefCountable {
public:
  virtual bool GetHeaderValue(int32_t code, mosa::VString& outValue) const = 0;
  virtual bool GetHeaderValueByName(const mosa::VString& name, mosa::VString& outValue) const = 0;
  // Content type without its parameters, and the character set of its "charset" (0 when none).
  virtual bool GetContentType(mosa::VString& outType, mosa::CharSet& outCharSet) const = 0;
  // Every line "Name: value" followed by CR LF.
  virtual void ToString(mosa::VString& outText) const = 0;
  virtual bool HasHeader(int32_t code) const = 0;
  virtual mosa::VError SetHeader(int32_t code, const mosa::VString& value, bool replace) = 0;
  virtual mosa::VError SetHeaderByName(const mosa::VString& name, const mosa::VString& value, bool replace) = 0;
  virtual void RemoveHeader(int32_t code) = 0;
};

// The credentials of a request.
class IAuthenticationInfos {
public:
  virtual ~IAuthenticationInfos() = default;
  virtual int32_t GetAuthenticationMethod() const = 0;
  virtual void GetUserName(mosa::VString& out) const = 0;
  // The password of Basic credentials; empty for Digest (the response digest is no password).
  virtual void GetPassword(mosa::VString& out) const = 0;
  // A Digest field by name ("realm", "nonce", "uri", "response", "qop", "nc", "cnonce").
  virtual void GetDigestField(const char* name, mosa::VString& out) const = 0;
};

// One part of a multipart form.
class IHTTPFormPart {
public:
  virtual ~IHTTPFormPart() = default;
  virtual void GetName(mosa::VString& out) const = 0;
  virtual void GetFileName(mosa::VString& out) const = 0;
  virtual void GetContentType(mosa::VString& out) const = 0;
  virtual mosa::CharSet GetCharSet() const = 0;
  // The part's bytes read as a decimal number (0 when they are not one).
  virtual int64_t GetNumericValue() const = 0;
  virtual const void* GetData() const = 0;
  virtual int64_t GetSize() const = 0;
};

class IHTTPForm {
public:
  virtual ~IHTTPForm() = default;
  virtual const std::vector<const IHTTPFormPart*>& GetParts() const = 0;
};

class IHTTPRequest {
public:
  virtual ~IHTTPRequest() = default;
  // The decoded path, the URL without its query, the query (no "?"), the URL as received.
  virtual const mosa::VString& GetPath() const = 0;
  virtual const mosa::VString& GetURLPath() const = 0;
  virtual const mosa::VString& GetURLQuery() const = 0;
  virtual const mosa::VString& GetRequestURL() const = 0;
  virtual const mosa::VString& GetRequestLine() const = 0;
  virtual int32_t GetRequestMethod() const = 0;
  virtual void GetServerAddressString(mosa::VString& out) const = 0;
  virtual IHTTPHeader* GetHeaders() const = 0;
  // The body as read (the stream reads the request's buffer; it is not owned by the caller).
  virtual mosa::VPtrStream* GetBody() const = 0;
  virtual const IAuthenticationInfos* GetAuthenticationInfos() const = 0;
  // The value of a cookie of the request; false (empty value) when absent.
  virtual bool GetCookieValue(const mosa::VString& name, mosa::VString& outValue) const = 0;
  // The multipart form of the body, read on first call; null when the body is none.
  virtual const IHTTPForm* GetForm() const = 0;
};

// Serves the web folder's files; handlers ask it to serve a URL like a static page.
class IHTTPStaticPagesHandler {
public:
  virtual ~IHTTPStaticPagesHandler() = default;
  virtual mosa::VError ServeRequest(IHTTPResponse* response) = 0;
};

class IHTTPProjectView {
public:
  virtual ~IHTTPProjectView() = default;
  virtual IHTTPStaticPagesHandler* GetStaticPagesHandler() = 0;
};

class IHTTPVirtualHost {
public:
  virtual ~IHTTPVirtualHost() = default;
  // The file of the web folder that the URL names; an 'HTTP' 403 or 404 when it is refused.
  virtual mosa::VError GetFilePathFromURL(const mosa::VString& url, mosa::VString& outFullPath) const = 0;
  virtual IHTTPProjectView* GetProject() const = 0;
};

class IHTTPResponse {
public:
  virtual ~IHTTPResponse() = default;
  virtual IHTTPRequest* GetRequest() const = 0;
  virtual IHTTPHeader* GetRequestHeader() const = 0;
  virtual const mosa::VString& GetURL() const = 0;
  virtual const mosa::VString& GetRawURL() const = 0;
  virtual int32_t GetRequestMethod() const = 0;

  virtual int32_t GetStatusCode() const = 0;
  virtual void SetStatusCode(int32_t code) = 0;
  // Sets the status and, when no body is set, a small page for it (message or the reason).
  virtual void ReplyWithStatusCode(int32_t code, const mosa::VString* message) = 0;

  // The body written so far (the caller may write into it).
  virtual mosa::VPtrStream* GetBody() = 0;
  virtual mosa::VError SetBody(const void* data, int64_t size) = 0;
  virtual mosa::VError SetFileToSend(const mosa::VFile& file) = 0;
  virtual const mosa::VFile* GetFileToSend() const = 0;

  virtual mosa::VError SetHeader(int32_t code, const mosa::VString& value, bool replace) = 0;
  virtual bool HasHeader(int32_t code) const = 0;
  virtual mosa::VError SetHeaderByName(const mosa::VString& name, const mosa::VString& value, bool replace) = 0;
  virtual bool HasHeaderByName(const mosa::VString& name) const = 0;
  virtual bool GetHeaderByName(const mosa::VString& name, mosa::VString& outValue) const = 0;
  virtual IHTTPHeader* GetHeaders() = 0;

  virtual void SetContentLength(int64_t length) = 0;
  virtual mosa::VError SetContentType(const mosa::VString& type, mosa::CharSet charSet) = 0;
  virtual void GetContentType(mosa::VString& outType, mosa::CharSet& outCharSet) const = 0;
  // Sets the expiry date to now plus the seconds.
  virtual void SetExpires(int32_t seconds) = 0;
  virtual void SetCacheable(bool cacheable) = 0;
  // Allows compressing the body; min and max bound its size (-1: the project's values).
  virtual void AllowCompression(bool allow, int64_t minSize, int64_t maxSize) = 0;

  // Cookies: a name or value holding CR, LF, NUL or ';' is refused.
  virtual bool HasCookie(const mosa::VString& name) const = 0;
  virtual mosa::VError AddCookie(const mosa::VString& name, const mosa::VString& value,
                                 const mosa::VString& comment, const mosa::VString& domain,
                                 const mosa::VString& path, bool secure, bool httpOnly,
                                 int32_t maxAge) = 0;

  virtual uint32_t GetClientIPAddress() const = 0;
  virtual IHTTPVirtualHost* GetVirtualHost() const = 0;
  // Set when the server stopped while the request ran.
  virtual void SetServerStoppedFlag(bool stopped) = 0;
  virtual bool GetServerStoppedFlag() const = 0;
};

// Implemented by the program.
class IHTTPRequestHandler : public mosa::IRefCountable {
public:
  virtual mosa::VError GetPatterns(std::vector<mosa::VString>* patterns) const = 0;
  virtual mosa::VError HandleRequest(IHTTPResponse* response) = 0;
  virtual bool GetEnable() const { return true; }
  virtual void SetEnable(bool) {}
  virtual bool GetExtraFlag() const { return false; }
};

class IErrorProcessingHandler : public mosa::IRefCountable {
public:
  // The error the component then reports (0: the request is answered).
  virtual mosa::VError ProcessError(mosa::VError error, IHTTPRequest* request, IHTTPResponse* response) = 0;
};

class IAuthenticationManager : public mosa::IRefCountable {
public:
  // 0 lets the request go on; an 'HTTP' 401 asks for credentials.
  virtual mosa::VError CheckAuthentication(IHTTPResponse* response) = 0;
  virtual mosa::VError AddAuthenticationChallenge(IHTTPResponse* response) = 0;
  virtual mosa::VError GetReserved() { return 0; }
};

// The page cache of the component.
class IWebCacheManager : public mosa::IRefCountable {
public:
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool GetEnabled() const = 0;
  virtual void SetCacheMaxSize(int64_t bytes) = 0;
  virtual void SetCachedObjectMaxSize(int64_t bytes) = 0;
  virtual void Clear() = 0;
  // Statistics as XML; pages whose content type begins with the filter (all when empty).
  // The last two arguments are kept for the callers and not used.
  virtual void GetStatisticsXML(mosa::VString& outXML, const mosa::VString& contentTypeFilter,
                                int32_t reserved1, int32_t reserved2) const = 0;
  // One name and hit count per cached page; the total of cached bytes.
  virtual void GetStatistics(std::vector<mosa::VString>& outNames, std::vector<int64_t>& outValues,
                             int64_t& outTotal) const = 0;
};

// Settings of a project, read when it starts (log settings and the maximum request size
// also while it runs).
class IHTTPServerProjectSettings : public mosa::IRefCountable {
public:
  virtual void SetListeningAddress(uint32_t address) = 0;
  // 0 lets the system choose a port; GetListeningPort then answers the port bound.
  virtual void SetListeningPort(int32_t port) = 0;
  virtual int32_t GetListeningPort() const = 0;
  virtual void SetAllowSSL(bool allow) = 0;
  virtual void SetSSLListeningPort(int32_t port) = 0;
  virtual void SetBaseFolder(const mosa::VFilePath& folder) = 0;
  virtual void SetWebFolder(const mosa::VFilePath& folder) = 0;
  virtual mosa::VFilePath GetWebFolderPath() const = 0;
  virtual void SetIndexPageName(const mosa::VString& name) = 0;
  virtual mosa::VString GetIndexPageName() const = 0;
  virtual void SetDefaultCharSet(mosa::CharSet charSet) = 0;
  virtual void SetStartMode(int32_t mode) = 0;
  virtual void SetKeepAlive(bool keepAlive) = 0;
  virtual void SetKeepAliveTimeout(int32_t seconds) = 0;
  virtual void SetKeepAliveMaxRequests(int32_t count) = 0;
  virtual void SetCompressionEnabled(bool enabled) = 0;
  // Level -1 (zlib's default) or 1 to 9.
  virtual void SetCompressionLevel(int32_t level) = 0;
  virtual void SetCompressionThreshold(int64_t bytes) = 0;
  virtual void SetCompressionMaxSize(int64_t bytes) = 0;
  virtual void SetMaxRequestSize(int64_t bytes) = 0;
  virtual void SetLogFolder(const mosa::VFilePath& folder) = 0;
  virtual void SetLogFileName(const mosa::VString& name) = 0;
  // Format 0 (no log), 1 to 4; the tokens name the fields of formats 3 and 4.
  virtual void SetLogFormat(int32_t format, const std::vector<int32_t>& tokens) = 0;
  virtual void SetLogBackupFolderName(const mosa::VString& name) = 0;
  virtual void SetLogBackupMode(int32_t mode) = 0;
  virtual void SetLogBackupSize(int32_t kilobytes) = 0;
  virtual void SetLogBackupPeriod(int32_t every) = 0;
  virtual void SetLogBackupHour(int32_t hour) = 0;
  virtual void SetLogBackupDays(const std::vector<std::pair<int32_t, int32_t>>& dayToHour) = 0;
  virtual void SetProjectName(const mosa::VString& name) = 0;
  virtual void SetPasswordKind(int32_t kind) = 0;
  // Deadline of a request's header block, idle time between body reads (milliseconds).
  virtual void SetHeaderTimeout(int32_t milliseconds) = 0;
  virtual void SetBodyIdleTimeout(int32_t milliseconds) = 0;
  // Connection threads at most; a connection beyond them is answered 503.
  virtual void SetMaxConnectionThreads(int32_t count) = 0;
};

class IHTTPServerProject : public mosa::IRefCountable {
public:
  virtual void PrepareStart() = 0;
  virtual void SetStartOption(int32_t option) = 0;
  virtual IHTTPServerProjectSettings* GetSettings() = 0;
  virtual mosa::VError AddHTTPRequestHandler(IHTTPRequestHandler* handler) = 0;
  virtual mosa::VError RemoveHTTPRequestHandler(IHTTPRequestHandler* handler) = 0;
  virtual void SetErrorProcessingHandler(IErrorProcessingHandler* handler) = 0;
  virtual void SetAuthenticationManager(IAuthenticationManager* manager) = 0;
  // A socket already bound and listening, served in place of binding the port.
  virtual void SetListeningSocket(int descriptor) = 0;
  virtual void SetSSLListeningSocket(int descriptor) = 0;
  // TLS: takes a socket accepted on the SSL port and answers the descriptor served in its place
  // (bytes in clear), or -1 to drop it. The SSL port listens only when SSL is allowed and a hook
  // is set.
  using SSLConnectionHook = std::function<int(int descriptor)>;
  virtual void SetSSLConnectionHook(SSLConnectionHook hook) = 0;
  // The SSL port actually bound (0 when none listens).
  virtual int32_t GetSSLBoundPort() const = 0;
  virtual mosa::VError StartProcessing() = 0;
  virtual bool IsProcessing() const = 0;
  virtual mosa::VError StopProcessing() = 0;
  virtual int64_t GetHitsCount() const = 0;
  virtual mosa::VTime GetStartingTime() const = 0;
  virtual mosa::VSignal& GetStartedSignal() = 0;
  virtual mosa::VSignal& GetStoppedSignal() = 0;
};

class IHTTPServer : public mosa::IRefCountable {
public:
  // A project serving the web folder below the base folder (retained for the caller).
  virtual IHTTPServerProject* NewProject(const mosa::VFilePath& baseFolder) = 0;
  virtual mosa::VError RegisterProject(IHTTPServerProject* project) = 0;
  virtual mosa::VError UnregisterProject(IHTTPServerProject* project) = 0;
  virtual IWebCacheManager* GetCacheManager() = 0;
  virtual void SetServerNameAndVersion(const mosa::VString& name, const mosa::VString& version,
                                       int32_t reserved) = 0;
  // RFC 822 date text of the time (now when null); the last arguments are kept for callers.
  virtual void FormatDate(const mosa::VTime* time, mosa::VString& out, bool local, int32_t reserved) const = 0;
  // "a.b.c.d" of an address whose first byte is in the high bits.
  virtual void MakeIPv4String(uint32_t address, mosa::VString& out) const = 0;
  // "name/version" of the server.
  virtual void MakeServerString(mosa::VString& out, bool withOS, bool withComponent) const = 0;
  virtual bool IsTagsContentType(const mosa::VString& contentType) const = 0;
  // The value of a challenge header for the realm; false for an unknown mode.
  virtual bool BuildAuthenticationChallenge(int32_t mode, const mosa::VString& realm,
                                            const mosa::VString& url, mosa::VString& outValue) = 0;
};

// The component (one per process), retained for the caller.
mosa::IRefCountable* CreateHTTPServerComponent();
// Registers the component's creator under type 'HTTP' with the component manager.
mosa::VError RegisterHTTPServerComponent();
