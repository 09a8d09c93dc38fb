// Header codes and names, header lists, dates and small texts of the HTTP server component.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/httpd/HTTPServerImpl.h"
#include "platform/mosa/core/VTextConverters.h"

namespace httpd {

namespace {

const char* const kHeaderNames[HEADER_CODE_COUNT] = {
    "Accept", "Accept-Charset", "Accept-Encoding", "Accept-Language", "Authorization",
    "Connection", "Content-Range", "Content-Type", "Cookie", "Expect",
    "From", "Host", "If-Match", "If-Modified-Since", "If-None-Match",
    "If-Range", "If-Unmodified-Since", "Keep-Alive", "Max-Forwards", "Range",
    "User-Agent", "Referer", "Transfer-Encoding", "Allow", "Accept-Ranges",
    "Age", "Content-Encoding", "Content-Language", "Content-Disposition", "Date",
    "ETag", "Server", "Set-Cookie", "Vary", "Content-Length",
    "Expires", "Last-Modified", "Location", "Cache-Control", "Pragma",
    "Content-MD5", "Retry-After", "Proxy-Authenticate", "Proxy-Authorization", "X-Status",
    "WWW-Authenticate"};

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

const char* HeaderNameOfCode(int32_t code) {
  return (code >= 0 && code < HEADER_CODE_COUNT) ? kHeaderNames[code] : nullptr;
}

int32_t HeaderCodeOfName(std::string_view name) {
  for (int32_t i = 0; i < HEADER_CODE_COUNT; ++i)
    if (EqualsNoCase(name, kHeaderNames[i])) return i;
  return -1;
}

bool IsSafeHeaderText(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr) return false;
  return true;
}

const char* ReasonPhrase(int32_t status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return status < 300 ? "OK" : status < 400 ? "Redirect" : status < 500 ? "Client Error" : "Server Error";
  }
}

std::string FormatHTTPDate(int64_t unixSeconds) {
  time_t t = time_t(unixSeconds);
  struct tm tm;
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string CurrentHTTPDate() {
  thread_local int64_t lastSecond = -1;
  thread_local std::string lastText;
  int64_t now = int64_t(::time(nullptr));
  if (now != lastSecond) {
    lastSecond = now;
    lastText = FormatHTTPDate(now);
  }
  return lastText;
}

std::optional<int64_t> ParseHTTPDate(std::string_view text) {
  std::string s(text.substr(0, 64));
  char month[4] = {0};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  bool ok = false;
  size_t comma = s.find(',');
  if (comma != std::string::npos) {
    const char* rest = s.c_str() + comma + 1;
    // "Sun, 06 Nov 1994 08:49:37 GMT" or "Sunday, 06-Nov-94 08:49:37 GMT"
    ok = std::sscanf(rest, " %2d %3s %4d %2d:%2d:%2d", &day, month, &year, &hour, &minute, &second) == 6 ||
         std::sscanf(rest, " %2d-%3s-%4d %2d:%2d:%2d", &day, month, &year, &hour, &minute, &second) == 6;
    if (ok && year < 100) year += year < 70 ? 2000 : 1900;
  } else {
    char wday[4] = {0};
    ok = std::sscanf(s.c_str(), "%3s %3s %2d %2d:%2d:%2d %4d", wday, month, &day, &hour, &minute, &second,
                     &year) == 7;
  }
  if (!ok) return std::nullopt;
  int mon = -1;
  for (int i = 0; i < 12; ++i)
    if (std::strcmp(month, kMonths[i]) == 0) mon = i;
  if (mon < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970 || year > 9999)
    return std::nullopt;
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = mon;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return int64_t(timegm(&tm));
}

std::string FormatIPv4(uint32_t a) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
  return buf;
}

std::string ToUTF8(const mosa::VString& s) { return s.ToUTF8(); }

mosa::VString FromUTF8(std::string_view s) {
  mosa::VString out;
  out.FromUTF8(s);
  return out;
}

// ---- header lists ----

const std::string* HeaderList::Find(std::string_view name) const {
  for (const auto& f : fFields)
    if (EqualsNoCase(f.name, name)) return &f.value;
  return nullptr;
}

mosa::VError HeaderList::Set(std::string_view name, std::string_view value, bool replace) {
  if (!IsHeaderName(name) || !IsSafeHeaderText(value)) return VE_HTTP_BAD_HEADER_TEXT;
  if (replace) Remove(name);
  fFields.push_back({std::string(name), std::string(value)});
  return mosa::VE_OK;
}

void HeaderList::Remove(std::string_view name) {
  std::erase_if(fFields, [name](const HTTPHeaderField& f) { return EqualsNoCase(f.name, name); });
}

bool HeaderList::GetHeaderValue(int32_t code, mosa::VString& outValue) const {
  const char* name = HeaderNameOfCode(code);
  const std::string* v = name ? Find(name) : nullptr;
  outValue = FromUTF8(v ? *v : std::string());
  return v != nullptr;
}

bool HeaderList::GetHeaderValueByName(const mosa::VString& name, mosa::VString& outValue) const {
  const std::string* v = Find(ToUTF8(name));
  outValue = FromUTF8(v ? *v : std::string());
  return v != nullptr;
}

bool HeaderList::GetContentType(mosa::VString& outType, mosa::CharSet& outCharSet) const {
  const std::string* v = Find("Content-Type");
  outCharSet = mosa::VTC_UNKNOWN;
  if (v == nullptr) {
    outType.Clear();
    return false;
  }
  std::string_view sv(*v);
  std::string_view type = sv.substr(0, sv.find(';'));
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  outType = FromUTF8(type);
  std::string charset;
  if (GetHeaderParameter(sv, "charset", charset))
    outCharSet = mosa::VTextConverters::GetCharSetFromName(FromUTF8(charset));
  return true;
}

void HeaderList::ToString(mosa::VString& outText) const {
  std::string text;
  for (const auto& f : fFields) text += f.name + ": " + f.value + "\r\n";
  outText = FromUTF8(text);
}

bool HeaderList::HasHeader(int32_t code) const {
  const char* name = HeaderNameOfCode(code);
  return name != nullptr && Find(name) != nullptr;
}

mosa::VError HeaderList::SetHeader(int32_t code, const mosa::VString& value, bool replace) {
  const char* name = HeaderNameOfCode(code);
  if (name == nullptr) return VE_HTTP_NULL_ARGUMENT;
  return Set(name, ToUTF8(value), replace);
}

mosa::VError HeaderList::SetHeaderByName(const mosa::VString& name, const mosa::VString& value, bool replace) {
  return Set(ToUTF8(name), ToUTF8(value), replace);
}

void HeaderList::RemoveHeader(int32_t code) {
  if (const char* name = HeaderNameOfCode(code)) Remove(name);
}

}  // namespace httpd
