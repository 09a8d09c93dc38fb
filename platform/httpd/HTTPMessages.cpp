// Request and response objects of one request, credentials and form parts.
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "platform/httpd/HTTPServerImpl.h"
#include "platform/mosa/core/VTextConverters.h"

namespace httpd {

namespace {

int32_t MethodCode(std::string_view m) {
  static const char* const kNames[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "TRACE"};
  for (int32_t i = 0; i < 7; ++i)
    if (m == kNames[i]) return i;
  return HTTP_OTHER;
}

// Cookie names are tokens; values hold no separators that would start another attribute.
bool IsCookieText(std::string_view s) {
  return IsSafeHeaderText(s) && s.find(';') == std::string_view::npos;
}

}  // namespace

// ---- credentials ----

void AuthenticationInfos::Parse(const std::string* authorization) {
  if (authorization == nullptr) return;
  std::string_view v(*authorization);
  if (StartsWithNoCase(v, "Basic ")) {
    std::string decoded;
    std::string_view b64 = v.substr(6);
    while (!b64.empty() && b64.front() == ' ') b64.remove_prefix(1);
    while (!b64.empty() && b64.back() == ' ') b64.remove_suffix(1);
    if (!DecodeBase64(b64, decoded)) return;
    size_t colon = decoded.find(':');
    if (colon == std::string::npos) return;
    fMethod = AUTH_BASIC;
    fUser = decoded.substr(0, colon);
    fPassword = decoded.substr(colon + 1);
  } else if (StartsWithNoCase(v, "Digest ")) {
    // name=value or name="value" pairs separated by commas
    std::string_view rest = v.substr(7);
    while (!rest.empty()) {
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',')) rest.remove_prefix(1);
      size_t eq = rest.find('=');
      if (eq == std::string_view::npos) break;
      std::string key(rest.substr(0, eq));
      while (!key.empty() && key.back() == ' ') key.pop_back();
      rest.remove_prefix(eq + 1);
      std::string value;
      if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() != '"') {
          if (rest.front() == '\\' && rest.size() > 1) rest.remove_prefix(1);
          value.push_back(rest.front());
          rest.remove_prefix(1);
        }
        if (!rest.empty()) rest.remove_prefix(1);
      } else {
        size_t comma = rest.find(',');
        value = std::string(rest.substr(0, comma));
        while (!value.empty() && value.back() == ' ') value.pop_back();
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma);
      }
      fDigest.emplace_back(std::move(key), std::move(value));
    }
    for (const auto& [k, val] : fDigest)
      if (EqualsNoCase(k, "username")) fUser = val;
    fMethod = AUTH_DIGEST;
  }
}

void AuthenticationInfos::GetDigestField(const char* name, mosa::VString& out) const {
  for (const auto& [k, v] : fDigest) {
    if (EqualsNoCase(k, name)) {
      out = FromUTF8(v);
      return;
    }
  }
  out.Clear();
}

// ---- form parts ----

mosa::CharSet FormPart::GetCharSet() const {
  if (fData.charSet.empty()) return mosa::VTC_UNKNOWN;
  return mosa::VTextConverters::GetCharSetFromName(FromUTF8(fData.charSet));
}

int64_t FormPart::GetNumericValue() const {
  const std::string& s = fData.data;
  if (s.empty() || s.size() > 18) return 0;
  size_t i = (s[0] == '-') ? 1 : 0;
  if (i == s.size()) return 0;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
  }
  return s[0] == '-' ? -v : v;
}

// ---- request ----

Request::Request(HTTPParsedRequest parsed, uint32_t serverAddress)
    : fParsed(std::move(parsed)), fServerAddress(serverAddress) {
  fMethod = MethodCode(fParsed.method);
  std::string_view target(fParsed.target);
  // absolute form "http://host/path": keep the path
  if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
    size_t slash = target.find('/', target.find("//") + 2);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  if (target.empty() || target.front() != '/') fValid = false;
  size_t q = target.find('?');
  fRawPath = std::string(target.substr(0, q));
  if (q != std::string_view::npos) fRawQuery = std::string(target.substr(q + 1));
  size_t hash = fRawQuery.find('#');
  if (hash != std::string::npos) fRawQuery.resize(hash);
  if (!PercentDecode(fRawPath, fDecodedPath)) fValid = false;
  fPath = FromUTF8(fDecodedPath);
  fURLPath = FromUTF8(fRawPath);
  fQuery = FromUTF8(fRawQuery);
  fURL = FromUTF8(fParsed.target);
  fRequestLine = FromUTF8(fParsed.requestLine);
  fHeaders.fFields = fParsed.fields;
  fBodyStream = std::make_unique<mosa::VPtrStream>(fParsed.body.data(), int64_t(fParsed.body.size()));
  fAuth.Parse(fParsed.Find("Authorization"));
}

void Request::GetServerAddressString(mosa::VString& out) const { out = FromUTF8(FormatIPv4(fServerAddress)); }

bool Request::GetCookieValue(const mosa::VString& name, mosa::VString& outValue) const {
  std::string wanted = ToUTF8(name);
  for (const auto& f : fParsed.fields) {
    if (!EqualsNoCase(f.name, "Cookie")) continue;
    for (const auto& [k, v] : ParseCookieHeader(f.value)) {
      if (k == wanted) {
        outValue = FromUTF8(v);
        return true;
      }
    }
  }
  outValue.Clear();
  return false;
}

const IHTTPForm* Request::GetForm() const {
  std::call_once(fFormOnce, [this] {
    const std::string* type = fParsed.Find("Content-Type");
    if (type == nullptr) return;
    std::vector<HTTPFormPartData> parts;
    if (!ParseMultipartForm(*type, fParsed.body, parts) && parts.empty()) return;
    auto form = std::make_unique<Form>();
    for (auto& p : parts) {
      form->fParts.push_back(std::make_unique<FormPart>(std::move(p)));
      form->fPointers.push_back(form->fParts.back().get());
    }
    fForm = std::move(form);
  });
  return fForm.get();
}

// ---- response ----

Response::Response(Request* request, uint32_t clientAddress, VirtualHost* host)
    : fRequest(request), fClientAddress(clientAddress), fHost(host) {}

Response::~Response() {
  if (fSendFd >= 0) ::close(fSendFd);
}

void Response::SetFileDescriptorToSend(int fd, const std::string& path, int64_t size) {
  fBody.reset();
  fSharedBody.reset();
  if (fSendFd >= 0) ::close(fSendFd);
  fSendFd = fd;
  fFile = std::make_unique<mosa::VFile>(mosa::VFilePath(path));
  fFileSize = size;
}

void Response::ReplyWithStatusCode(int32_t code, const mosa::VString* message) {
  fStatus = code;
  if (message != nullptr) {
    std::string text = ToUTF8(*message);
    SetBody(text.data(), int64_t(text.size()));
  }
}

mosa::VPtrStream* Response::GetBody() {
  if (!fBody) {
    fBody = std::make_unique<mosa::VPtrStream>();
    std::string content;
    if (fSharedBody) {
      content = *fSharedBody;
      fSharedBody.reset();
    } else if (fSendFd >= 0) {
      content.resize(size_t(fFileSize));
      int64_t done = 0;
      while (done < fFileSize) {
        ssize_t n = ::pread(fSendFd, content.data() + done, size_t(fFileSize - done), off_t(done));
        if (n <= 0) break;
        done += n;
      }
      content.resize(size_t(done));
      ::close(fSendFd);
      fSendFd = -1;
      fFile.reset();
    } else if (fFile) {
      fFile->GetContent(content, int64_t(1) << 40);
      fFile.reset();
    }
    fBody->OpenWriting();
    if (!content.empty()) fBody->PutData(content.data(), int64_t(content.size()));
    fBody->CloseWriting();
  }
  return fBody.get();
}

mosa::VError Response::SetBody(const void* data, int64_t size) {
  fSharedBody.reset();
  fFile.reset();
  if (fSendFd >= 0) ::close(fSendFd);
  fSendFd = -1;
  fBody = std::make_unique<mosa::VPtrStream>();
  fBody->OpenWriting();
  mosa::VError err = size > 0 ? fBody->PutData(data, size) : mosa::VE_OK;
  fBody->CloseWriting();
  return err;
}

mosa::VError Response::SetFileToSend(const mosa::VFile& file) {
  int64_t mtime = 0, size = 0;
  if (!file.GetStamp(mtime, size)) return MakeHTTPError(404);
  fBody.reset();
  fSharedBody.reset();
  if (fSendFd >= 0) ::close(fSendFd);
  fSendFd = -1;
  fFile = std::make_unique<mosa::VFile>(file.GetPath());
  fFileSize = size;
  return mosa::VE_OK;
}

std::string_view Response::BodyView() const {
  if (fSharedBody) return *fSharedBody;
  if (fBody) return std::string_view(static_cast<const char*>(fBody->GetDataPtr()), size_t(fBody->GetDataSize()));
  return {};
}

mosa::VError Response::SetHeader(int32_t code, const mosa::VString& value, bool replace) {
  if (code == HEADER_SET_COOKIE) {
    std::string v = ToUTF8(value);
    if (!IsSafeHeaderText(v)) return VE_HTTP_BAD_HEADER_TEXT;
    if (replace) fCookies.clear();
    fCookies.push_back(v);
    return mosa::VE_OK;
  }
  return fHeaders.SetHeader(code, value, replace);
}

mosa::VError Response::SetHeaderByName(const mosa::VString& name, const mosa::VString& value, bool replace) {
  if (HeaderCodeOfName(ToUTF8(name)) == HEADER_SET_COOKIE) return SetHeader(HEADER_SET_COOKIE, value, replace);
  return fHeaders.SetHeaderByName(name, value, replace);
}

bool Response::HasHeaderByName(const mosa::VString& name) const {
  std::string n = ToUTF8(name);
  if (HeaderCodeOfName(n) == HEADER_SET_COOKIE) return !fCookies.empty();
  return fHeaders.Find(n) != nullptr;
}

bool Response::GetHeaderByName(const mosa::VString& name, mosa::VString& outValue) const {
  return fHeaders.GetHeaderValueByName(name, outValue);
}

mosa::VError Response::SetContentType(const mosa::VString& type, mosa::CharSet charSet) {
  std::string value = ToUTF8(type);
  if (charSet != mosa::VTC_UNKNOWN) {
    mosa::VString name;
    if (mosa::VTextConverters::GetNameFromCharSet(charSet, name)) value += "; charset=" + ToUTF8(name);
  }
  return fHeaders.Set("Content-Type", value, true);
}

void Response::GetContentType(mosa::VString& outType, mosa::CharSet& outCharSet) const {
  fHeaders.GetContentType(outType, outCharSet);
}

void Response::SetExpires(int32_t seconds) {
  fHeaders.Set("Expires", FormatHTTPDate(int64_t(::time(nullptr)) + seconds), true);
}

void Response::AllowCompression(bool allow, int64_t minSize, int64_t maxSize) {
  fCompressionAllowed = allow;
  fCompressionMin = minSize;
  fCompressionMax = maxSize;
}

bool Response::HasCookie(const mosa::VString& name) const {
  std::string prefix = ToUTF8(name) + "=";
  for (const auto& c : fCookies)
    if (c.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

mosa::VError Response::AddCookie(const mosa::VString& name, const mosa::VString& value, const mosa::VString& comment,
                                 const mosa::VString& domain, const mosa::VString& path, bool secure,
                                 bool httpOnly, int32_t maxAge) {
  std::string n = ToUTF8(name), v = ToUTF8(value), d = ToUTF8(domain), p = ToUTF8(path), c = ToUTF8(comment);
  if (!IsHeaderName(n) || !IsCookieText(v) || !IsCookieText(d) || !IsCookieText(p) || !IsCookieText(c))
    return VE_HTTP_BAD_HEADER_TEXT;
  std::string line = n + "=" + v;
  if (!d.empty()) line += "; Domain=" + d;
  line += "; Path=" + (p.empty() ? std::string("/") : p);
  if (!c.empty()) line += "; Comment=" + c;
  if (maxAge >= 0) line += "; Max-Age=" + std::to_string(maxAge);
  if (secure) line += "; Secure";
  if (httpOnly) line += "; HttpOnly";
  fCookies.push_back(line);
  return mosa::VE_OK;
}

// ---- virtual host ----

mosa::VError VirtualHost::GetFilePathFromURL(const mosa::VString& url, mosa::VString& outFullPath) const {
  std::string raw = ToUTF8(url), decoded;
  raw = raw.substr(0, raw.find('?'));
  if (!PercentDecode(raw, decoded)) return MakeHTTPError(400);
  std::string real;
  mosa::VError err = StaticPages::ResolvePath(fProject->Config(), decoded, real, nullptr);
  outFullPath = FromUTF8(err == mosa::VE_OK ? real : std::string());
  return err;
}

IHTTPStaticPagesHandler* VirtualHost::GetStaticPagesHandler() { return fPages; }

}  // namespace httpd
