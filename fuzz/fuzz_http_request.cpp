// The HTTP request reader fed in pieces (pipelined requests, chunked bodies), then the readers
// of what a request carries: multipart forms, cookies, escapes, credentials. A body never
// exceeds the limit and a request line or header line never exceeds 8 KiB.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/httpd/HTTPRequestReader.h"
#include "platform/httpd/HTTPServerImpl.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  const std::string multipart =
      "--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n42\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n"
      "\x01\x02\r\n--B--\r\n";
  const std::string texts[] = {
      "GET /a?x=1 HTTP/1.1\r\nHost: h\r\nCookie: ZkSID=1; b=\"2\"\r\n\r\nGET /b HTTP/1.1\r\n\r\n",
      "POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;e=1\r\nde\r\n0\r\nT: 1\r\n\r\n",
      "POST /zkaction/f HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=B\r\nContent-Length: " +
          std::to_string(multipart.size()) + "\r\n\r\n" + multipart,
      "GET /%2e%2e/x HTTP/1.1\r\nAuthorization: Basic dXNlcjpwYXNz\r\n\r\n",
      "GET / HTTP/1.1\r\nAuthorization: Digest username=\"u\", realm=\"r\", nonce=\"n\", uri=\"/\", response=\"x\"\r\n\r\n",
  };
  zkfuzz::Seeds seeds;
  int n = 0;
  for (const auto& t : texts) {
    for (uint8_t piece : {uint8_t(1), uint8_t(13), uint8_t(255)}) {
      zkfuzz::Bytes b{piece};
      b.insert(b.end(), t.begin(), t.end());
      seeds.push_back({"request-" + std::to_string(n++), b});
    }
  }
  return seeds;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void ReadParts(const HTTPParsedRequest& r) {
  std::vector<HTTPFormPartData> parts;
  if (const std::string* type = r.Find("Content-Type")) ParseMultipartForm(*type, r.body, parts);
  for (const auto& p : parts) Check(p.data.size() <= r.body.size());
  if (const std::string* cookie = r.Find("Cookie")) {
    ParseCookieHeader(*cookie);
    httpd::RequestLog::MaskCookies(*cookie);
  }
  httpd::AuthenticationInfos auth;
  auth.Parse(r.Find("Authorization"));
  std::string decoded;
  PercentDecode(r.target, decoded);
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t piece = size_t(zkfuzz::Selector(data, size)) + 1;
  HTTPReaderLimits limits;
  limits.maxBody = 4096;
  HTTPRequestReader reader(limits);
  size_t pos = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    HTTPRequestReader::State st = reader.Parse();
    if (st == HTTPRequestReader::State::Failed) {
      int32_t s = reader.GetFailStatus();
      Check(s == 400 || s == 413 || s == 431);
      break;
    }
    if (st == HTTPRequestReader::State::HeaderDone) {
      Check(reader.GetRequest().requestLine.size() <= limits.maxLine);
      continue;
    }
    if (st == HTTPRequestReader::State::Complete) {
      HTTPParsedRequest r = reader.TakeRequest();
      Check(r.body.size() <= limits.maxBody);
      for (const auto& f : r.fields) Check(f.name.size() + f.value.size() <= limits.maxLine);
      ReadParts(r);
      continue;
    }
    if (pos >= size) break;
    size_t n = std::min(piece, size - pos);
    reader.Append(reinterpret_cast<const char*>(data) + pos, n);
    pos += n;
  }
  return 0;
}
