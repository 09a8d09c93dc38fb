// The request reader over Boost.Beast's request parser (no Asio I/O: bytes come from our
// own poll loop), and the small readers of header values: multipart forms, cookies, escapes.
#include "platform/httpd/HTTPRequestReader.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <cctype>
#include <optional>

namespace http = boost::beast::http;

struct HTTPRequestReader::Parser {
  http::request_parser<http::string_body> p;
};

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

const std::string* HTTPParsedRequest::Find(std::string_view name) const {
  for (const auto& f : fields)
    if (EqualsNoCase(f.name, name)) return &f.value;
  return nullptr;
}

HTTPRequestReader::HTTPRequestReader(const HTTPReaderLimits& limits) : fLimits(limits) { StartRequest(); }

HTTPRequestReader::~HTTPRequestReader() = default;

void HTTPRequestReader::StartRequest() {
  fParser = std::make_unique<Parser>();
  fParser->p.eager(false);
  fParser->p.header_limit(uint32_t(fLimits.maxHeaderBlock));
  fParser->p.body_limit(fLimits.maxBody);
  fHeaderDone = false;
  fLineLength = 0;
  fLinesSeen = 0;
  fHeaderEndSeen = false;
  fScanned = 0;
  fRequest = HTTPParsedRequest();
}

void HTTPRequestReader::Append(const char* data, size_t size) {
  if (fStart > 0 && fStart == fBuffer.size()) {
    fBuffer.clear();
    fStart = 0;
  } else if (fStart > 64 * 1024) {
    fBuffer.erase(0, fStart);
    fStart = 0;
  }
  fBuffer.append(data, size);
}

HTTPRequestReader::State HTTPRequestReader::Fail(int32_t status) {
  fFailStatus = status;
  return State::Failed;
}

// Checks the lines of the unread header bytes not seen yet, up to the empty line that ends
// the header block (the body may follow in the same bytes); CR is not counted.
bool HTTPRequestReader::LinesWithinLimit(size_t from) {
  if (fHeaderEndSeen) return true;
  for (size_t i = std::max(from, fStart + fScanned); i < fBuffer.size(); ++i) {
    char c = fBuffer[i];
    if (c == '\r') continue;
    if (c == '\n') {
      if (fLineLength == 0 && fLinesSeen > 0) {
        fHeaderEndSeen = true;
        break;
      }
      fLineLength = 0;
      ++fLinesSeen;
    } else if (++fLineLength > fLimits.maxLine) {
      return false;
    }
  }
  fScanned = fBuffer.size() - fStart;
  return true;
}

HTTPRequestReader::State HTTPRequestReader::Parse() {
  if (fFailStatus != 0) return State::Failed;
  auto& p = fParser->p;
  boost::beast::error_code ec;
  if (!fHeaderDone) {
    if (!LinesWithinLimit(fStart)) return Fail(431);
    size_t used = p.put(boost::asio::const_buffer(fBuffer.data() + fStart, fBuffer.size() - fStart), ec);
    fStart += used;
    fScanned = used <= fScanned ? fScanned - used : 0;
    if (ec == http::error::need_more) {
      if (Buffered() > fLimits.maxHeaderBlock) return Fail(431);
      return State::NeedMore;
    }
    if (ec == http::error::header_limit) return Fail(431);
    if (ec == http::error::body_limit) return Fail(413);
    if (ec) return Fail(400);
    if (!p.is_header_done()) return State::NeedMore;
    fHeaderDone = true;
    const auto& msg = p.get();
    fRequest.method = std::string(msg.method_string());
    fRequest.target = std::string(msg.target());
    fRequest.versionMajor = int32_t(msg.version() / 10);
    fRequest.versionMinor = int32_t(msg.version() % 10);
    fRequest.requestLine = fRequest.method + " " + fRequest.target + " HTTP/" +
                           std::to_string(fRequest.versionMajor) + "." + std::to_string(fRequest.versionMinor);
    if (fRequest.requestLine.size() > fLimits.maxLine) return Fail(431);
    for (const auto& f : msg) {
      if (f.name_string().size() + f.value().size() + 2 > fLimits.maxLine) return Fail(431);
      fRequest.fields.push_back({std::string(f.name_string()), std::string(f.value())});
    }
    fRequest.keepAlive = p.keep_alive();
    fRequest.chunked = p.chunked();
    if (auto len = p.content_length()) {
      fRequest.hasContentLength = true;
      fRequest.contentLength = *len;
      if (*len > fLimits.maxBody) return Fail(413);
    }
    if (const std::string* e = fRequest.Find("Expect")) fRequest.expectContinue = EqualsNoCase(*e, "100-continue");
    p.eager(true);
    return State::HeaderDone;
  }
  if (!p.is_done()) {
    size_t used = p.put(boost::asio::const_buffer(fBuffer.data() + fStart, fBuffer.size() - fStart), ec);
    fStart += used;
    if (ec == http::error::need_more) return State::NeedMore;
    if (ec == http::error::body_limit) return Fail(413);
    if (ec) return Fail(400);
    if (!p.is_done()) return State::NeedMore;
  }
  return State::Complete;
}

HTTPParsedRequest HTTPRequestReader::TakeRequest() {
  HTTPParsedRequest r = std::move(fRequest);
  r.body = std::move(fParser->p.get().body());
  StartRequest();
  return r;
}

// ---- header values ----

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads "token" or a quoted string at the front of s (moved past it).
std::string ReadValue(std::string_view& s) {
  std::string out;
  if (!s.empty() && s.front() == '"') {
    s.remove_prefix(1);
    while (!s.empty() && s.front() != '"') {
      if (s.front() == '\\' && s.size() > 1) s.remove_prefix(1);
      out.push_back(s.front());
      s.remove_prefix(1);
    }
    if (!s.empty()) s.remove_prefix(1);
  } else {
    size_t end = s.find(';');
    out = std::string(Trim(s.substr(0, end)));
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
  }
  return out;
}

}  // namespace

bool GetHeaderParameter(std::string_view value, std::string_view name, std::string& outValue) {
  size_t semi = value.find(';');
  if (semi == std::string_view::npos) return false;
  std::string_view rest = value.substr(semi + 1);
  while (!rest.empty()) {
    rest = Trim(rest);
    size_t eq = rest.find('=');
    size_t sc = rest.find(';');
    if (eq == std::string_view::npos || (sc != std::string_view::npos && sc < eq)) {
      if (sc == std::string_view::npos) return false;
      rest.remove_prefix(sc + 1);
      continue;
    }
    std::string_view key = Trim(rest.substr(0, eq));
    rest.remove_prefix(eq + 1);
    rest = Trim(rest);
    std::string v = ReadValue(rest);
    if (EqualsNoCase(key, name)) {
      outValue = std::move(v);
      return true;
    }
    size_t next = rest.find(';');
    if (next == std::string_view::npos) return false;
    rest.remove_prefix(next + 1);
  }
  return false;
}

bool ParseMultipartForm(std::string_view contentType, std::string_view body,
                        std::vector<HTTPFormPartData>& outParts) {
  if (!StartsWithNoCase(Trim(contentType), "multipart/form-data")) return false;
  std::string boundary;
  if (!GetHeaderParameter(contentType, "boundary", boundary) || boundary.empty() || boundary.size() > 200)
    return false;
  const std::string delimiter = "--" + boundary;
  size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return false;
  pos += delimiter.size();
  const std::string next = "\r\n" + delimiter;
  for (;;) {
    std::string_view rest = body.substr(pos);
    if (rest.substr(0, 2) == "--") return true;  // closing delimiter
    if (rest.substr(0, 2) != "\r\n") return false;
    rest.remove_prefix(2);
    size_t headerEnd = rest.find("\r\n\r\n");
    size_t partEnd = rest.find(next);
    if (partEnd == std::string_view::npos) return false;
    HTTPFormPartData part;
    size_t dataStart = 0;
    if (rest.substr(0, 2) == "\r\n") {
      dataStart = 2;  // no header lines
    } else {
      if (headerEnd == std::string_view::npos || headerEnd > partEnd) return false;
      std::string_view headers = rest.substr(0, headerEnd);
      dataStart = headerEnd + 4;
      while (!headers.empty()) {
        size_t eol = headers.find("\r\n");
        std::string_view line = headers.substr(0, eol);
        headers.remove_prefix(eol == std::string_view::npos ? headers.size() : eol + 2);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = Trim(line.substr(0, colon));
        std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Disposition")) {
          GetHeaderParameter(value, "name", part.name);
          GetHeaderParameter(value, "filename", part.fileName);
        } else if (EqualsNoCase(name, "Content-Type")) {
          part.contentType = std::string(Trim(value.substr(0, value.find(';'))));
          GetHeaderParameter(value, "charset", part.charSet);
        }
      }
    }
    part.data = std::string(rest.substr(dataStart, partEnd - dataStart));
    outParts.push_back(std::move(part));
    pos += 2 + partEnd + next.size();
  }
}

std::vector<std::pair<std::string, std::string>> ParseCookieHeader(std::string_view value) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!value.empty()) {
    size_t end = value.find(';');
    std::string_view item = Trim(value.substr(0, end));
    value.remove_prefix(end == std::string_view::npos ? value.size() : end + 1);
    size_t eq = item.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string_view v = Trim(item.substr(eq + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    out.emplace_back(std::string(Trim(item.substr(0, eq))), std::string(v));
  }
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool PercentDecode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 2 >= in.size()) return false;
    int hi = HexValue(in[i + 1]);
    int lo = HexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(char(hi * 16 + lo));
    i += 2;
  }
  return true;
}

bool DecodeBase64(std::string_view in, std::string& out) {
  out.clear();
  uint32_t acc = 0;
  int bits = 0;
  size_t pad = 0;
  for (char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') { ++pad; continue; }
    else return false;
    if (pad > 0) return false;  // data after padding
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xFF));
    }
  }
  return pad <= 2;
}
