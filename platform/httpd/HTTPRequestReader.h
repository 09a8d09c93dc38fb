// Reads HTTP/1.1 requests from the bytes of a connection, one after the other (pipelined
// requests stay buffered for the next one). Limits: each line of the header block, the
// header block as a whole, and the body (Content-Length, or chunks counted as they come).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct HTTPHeaderField {
  std::string name;
  std::string value;
};

struct HTTPParsedRequest {
  std::string method;
  std::string target;          // as received
  std::string requestLine;     // method, target and version
  int32_t versionMajor = 1;
  int32_t versionMinor = 1;
  std::vector<HTTPHeaderField> fields;
  std::string body;
  bool keepAlive = false;
  bool chunked = false;
  bool expectContinue = false;
  uint64_t contentLength = 0;  // announced length (0 when none)
  bool hasContentLength = false;

  // The first field of that name (ASCII case ignored), or null.
  const std::string* Find(std::string_view name) const;
};

struct HTTPReaderLimits {
  size_t maxLine = 8 * 1024;
  size_t maxHeaderBlock = 64 * 1024;
  uint64_t maxBody = uint64_t(2147483647);
};

class HTTPRequestReader {
public:
  enum class State {
    NeedMore,   // give more bytes (Append) and call Parse again
    HeaderDone, // the header block is read and within the limits; Parse again reads the body
    Complete,   // TakeRequest
    Failed      // GetFailStatus: 400, 413 or 431
  };

  explicit HTTPRequestReader(const HTTPReaderLimits& limits);
  ~HTTPRequestReader();

  void Append(const char* data, size_t size);
  State Parse();
  int32_t GetFailStatus() const { return fFailStatus; }
  // The header of the request under way (valid from HeaderDone on).
  const HTTPParsedRequest& GetRequest() const { return fRequest; }
  // The complete request; the reader then starts on the next one.
  HTTPParsedRequest TakeRequest();
  // Bytes received and not yet read.
  size_t Buffered() const { return fBuffer.size() - fStart; }
  bool IsHeaderDone() const { return fHeaderDone; }
  void SetMaxBody(uint64_t bytes) { fLimits.maxBody = bytes; }

private:
  struct Parser;
  State Fail(int32_t status);
  void StartRequest();
  bool LinesWithinLimit(size_t from);

  HTTPReaderLimits fLimits;
  std::unique_ptr<Parser> fParser;
  std::string fBuffer;
  size_t fStart = 0;        // first unread byte of fBuffer
  size_t fLineLength = 0;   // length of the header line under way
  size_t fScanned = 0;      // bytes of the header block already checked for long lines
  size_t fLinesSeen = 0;
  bool fHeaderEndSeen = false;
  bool fHeaderDone = false;
  int32_t fFailStatus = 0;
  HTTPParsedRequest fRequest;
};

// "multipart/form-data" parts of a body.
struct HTTPFormPartData {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string charSet;
  std::string data;
};

// Splits a body of the given Content-Type value into its parts; false when the type is not
// multipart/form-data with a boundary or the body is damaged (the parts read stay).
bool ParseMultipartForm(std::string_view contentType, std::string_view body,
                        std::vector<HTTPFormPartData>& outParts);

// The value of a parameter of a header value ("boundary", "charset", "name" ...), quotes removed.
bool GetHeaderParameter(std::string_view headerValue, std::string_view name, std::string& outValue);

// Cookies of a Cookie header value, in order.
std::vector<std::pair<std::string, std::string>> ParseCookieHeader(std::string_view value);

// Percent-decodes a URL path; false for a damaged escape.
bool PercentDecode(std::string_view in, std::string& out);

// Base64 text to bytes; false when damaged.
bool DecodeBase64(std::string_view in, std::string& out);

// ASCII case-insensitive comparisons.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
