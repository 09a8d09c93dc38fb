// The request reader and the readers of header values, without sockets.
#include <gtest/gtest.h>

#include "platform/httpd/HTTPRequestReader.h"

namespace {

using State = HTTPRequestReader::State;

// Feeds the text in pieces of the given size; collects complete requests until it fails or
// runs out of bytes.
struct FeedResult {
  std::vector<HTTPParsedRequest> requests;
  int32_t failStatus = 0;
};

FeedResult FeedAll(const std::string& text, size_t piece, HTTPReaderLimits limits = {}) {
  FeedResult out;
  HTTPRequestReader reader(limits);
  size_t pos = 0;
  for (int guard = 0; guard < 1000000; ++guard) {
    State st = reader.Parse();
    if (st == State::Complete) {
      out.requests.push_back(reader.TakeRequest());
      continue;
    }
    if (st == State::Failed) {
      out.failStatus = reader.GetFailStatus();
      return out;
    }
    if (st == State::HeaderDone) continue;
    if (pos >= text.size()) return out;
    size_t n = std::min(piece, text.size() - pos);
    reader.Append(text.data() + pos, n);
    pos += n;
  }
  return out;
}

TEST(HTTPRequestReader, PipelinedRequestsReadAlikeWhateverThePieces) {
  const std::string text =
      "GET /a?x=1 HTTP/1.1\r\nHost: h\r\nCookie: a=1; b=2\r\n\r\n"
      "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello"
      "POST /c HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n";
  for (size_t piece : {size_t(1), size_t(7), text.size()}) {
    SCOPED_TRACE(piece);
    FeedResult r = FeedAll(text, piece);
    EXPECT_EQ(r.failStatus, 0);
    ASSERT_EQ(r.requests.size(), 3u);
    EXPECT_EQ(r.requests[0].method, "GET");
    EXPECT_EQ(r.requests[0].target, "/a?x=1");
    EXPECT_EQ(r.requests[0].requestLine, "GET /a?x=1 HTTP/1.1");
    ASSERT_NE(r.requests[0].Find("cookie"), nullptr);
    EXPECT_TRUE(r.requests[0].keepAlive);
    EXPECT_EQ(r.requests[1].body, "hello");
    EXPECT_EQ(r.requests[2].body, "abcde");
    EXPECT_TRUE(r.requests[2].chunked);
  }
}

TEST(HTTPRequestReader, LimitsAndDamagedLengths) {
  HTTPReaderLimits small;
  small.maxBody = 10;
  struct Case {
    const char* what;
    std::string text;
    int32_t status;
  } cases[] = {
      {"header line over 8 KiB", "GET / HTTP/1.1\r\nX-Long: " + std::string(9 * 1024, 'a') + "\r\n\r\n", 431},
      {"request line over 8 KiB", "GET /" + std::string(9 * 1024, 'a') + " HTTP/1.1\r\n\r\n", 431},
      {"header block over 64 KiB",
       [] {
         std::string s = "GET / HTTP/1.1\r\n";
         for (int i = 0; i < 20; ++i) s += "X-H" + std::to_string(i) + ": " + std::string(4000, 'b') + "\r\n";
         return s + "\r\n";
       }(),
       431},
      {"length one over the maximum", "POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", 413},
      {"chunks over the maximum", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n6\r\nabcdef\r\n0\r\n\r\n", 413},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"overflowing length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
      {"two different lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"damaged chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"no version", "GET /\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FeedAll(c.text, 1024, small).failStatus, c.status);
  }
}

TEST(HTTPRequestReader, ALongBodyLineIsNoHeaderLine) {
  std::string body(20 * 1024, 'x');
  std::string text = "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body +
                     "GET /next HTTP/1.1\r\n\r\n";
  FeedResult r = FeedAll(text, text.size());
  EXPECT_EQ(r.failStatus, 0);
  ASSERT_EQ(r.requests.size(), 2u);
  EXPECT_EQ(r.requests[0].body, body);
  EXPECT_EQ(r.requests[1].target, "/next");
}

TEST(HTTPRequestReader, RefusesAnOversizedBodyBeforeItArrives) {
  HTTPReaderLimits limits;
  limits.maxBody = 100;
  HTTPRequestReader reader(limits);
  std::string head = "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n";
  reader.Append(head.data(), head.size());
  EXPECT_EQ(reader.Parse(), State::Failed);
  EXPECT_EQ(reader.GetFailStatus(), 413);
}

TEST(HTTPMultipart, PartsWithNamesFilesAndExactBytes) {
  std::string bin("\x00\x01\r\n--notb\xff", 10);
  std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n42\r\n"
                     "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n"
                     "Content-Type: application/octet-stream\r\n\r\n" + bin + "\r\n--XyZ--\r\n";
  std::vector<HTTPFormPartData> parts;
  ASSERT_TRUE(ParseMultipartForm("multipart/form-data; boundary=XyZ", body, parts));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "n");
  EXPECT_EQ(parts[0].data, "42");
  EXPECT_EQ(parts[0].fileName, "");
  EXPECT_EQ(parts[1].name, "f");
  EXPECT_EQ(parts[1].fileName, "x.bin");
  EXPECT_EQ(parts[1].contentType, "application/octet-stream");
  EXPECT_EQ(parts[1].data, bin);

  struct Damaged {
    const char* type;
    std::string body;
  } damaged[] = {
      {"multipart/form-data", body},                                     // no boundary
      {"text/plain; boundary=XyZ", body},                                // not a form
      {"multipart/form-data; boundary=XyZ", "--XyZ\r\nContent-Disposition: form-data; name=a\r\n\r\nunterminated"},
      {"multipart/form-data; boundary=XyZ", "no delimiter at all"},
  };
  for (const auto& d : damaged) {
    std::vector<HTTPFormPartData> p;
    EXPECT_FALSE(ParseMultipartForm(d.type, d.body, p)) << d.type;
  }
}

TEST(HTTPHeaderValues, CookiesEscapesAndBase64) {
  auto cookies = ParseCookieHeader(" ZkSID=abc; theme=\"dark\" ;broken; =x; last=");
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_EQ(cookies[0], (std::pair<std::string, std::string>("ZkSID", "abc")));
  EXPECT_EQ(cookies[1].second, "dark");
  EXPECT_EQ(cookies[2], (std::pair<std::string, std::string>("last", "")));

  std::string out;
  EXPECT_TRUE(PercentDecode("/a%20b/%2e%2E", out));
  EXPECT_EQ(out, "/a b/..");
  EXPECT_FALSE(PercentDecode("/a%2", out));
  EXPECT_FALSE(PercentDecode("/a%zz", out));

  EXPECT_TRUE(DecodeBase64("dXNlcjpwYXNz", out));
  EXPECT_EQ(out, "user:pass");
  EXPECT_FALSE(DecodeBase64("dXN!", out));
  EXPECT_FALSE(DecodeBase64("dX==Nl", out));

  std::string v;
  EXPECT_TRUE(GetHeaderParameter("text/html; charset=\"utf-8\"", "CharSet", v));
  EXPECT_EQ(v, "utf-8");
  EXPECT_FALSE(GetHeaderParameter("text/html", "charset", v));
}

}  // namespace
