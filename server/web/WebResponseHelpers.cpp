#include "server/web/WebResponseHelpers.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/httpd/HTTPInterfaces.h"

namespace {

std::atomic<uint32_t> gVersionWord{0};
std::atomic<TranslationTableSource> gTableSource{nullptr};
std::atomic<LeadByteTest> gLeadByte{nullptr};

bool IsDoubleByteSet(int32_t charSet) { return charSet == 1000 || charSet == 1002 || charSet == 1003; }

void AppendPercent(std::string& out, uint8_t byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

bool NeedsURLEncoding(uint8_t b, bool encodeColon) {
  switch (b) {
    case ' ': case '"': case '%': case '&': case '<': case '=': case '>': case 127:
      return true;
    case ':':
      return encodeColon;
    default:
      return b >= 128;
  }
}

}  // namespace

WebVersionParts SplitVersionWord(uint32_t word) {
  return {uint8_t((word >> 8) & 0xFF), uint8_t((word >> 4) & 0xF), uint8_t(word & 0xF)};
}

mosa::VString MakeServerIdentification(uint32_t versionWord) {
  const WebVersionParts v = SplitVersionWord(versionWord);
  char text[48];
  std::snprintf(text, sizeof text, "Zk_v%X/%X.%X.%X", unsigned(v.major), unsigned(v.major), unsigned(v.minor),
                unsigned(v.revision));
  return mosa::VString(text);
}

void SetProgramVersionWord(uint32_t versionWord) { gVersionWord = versionWord; }

void MakeServerHeader(mosa::VString& out, bool valueOnly) {
  const mosa::VString identification = MakeServerIdentification(gVersionWord);
  if (valueOnly) {
    out = identification;
  } else {
    out = mosa::VString("Server: ");
    out.AppendString(identification);
  }
}

void SetTranslationTableSource(TranslationTableSource source) { gTableSource = source; }
void SetLeadByteTest(LeadByteTest test) { gLeadByte = test; }

std::string EncodeBytes(const void* bytes, size_t length, int32_t mode, int32_t charSet, bool encodeColon) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  const TranslationTableSource source = gTableSource;
  const uint8_t* table = (charSet == kWebCharSetLatin1 && source != nullptr) ? source(0) : nullptr;
  const LeadByteTest lead = IsDoubleByteSet(charSet) ? gLeadByte.load() : nullptr;
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = in[i];
    if (lead != nullptr && lead(b) && i + 1 < length) {
      const uint8_t trail = in[++i];
      if (mode == kEncodeURL) {
        AppendPercent(out, b);
        AppendPercent(out, trail);
      } else {
        out += char(b);
        out += char(trail);
      }
      continue;
    }
    if (table != nullptr) b = table[b];
    if (mode == kEncodeURL && NeedsURLEncoding(b, encodeColon))
      AppendPercent(out, b);
    else
      out += char(b);
  }
  return out;
}

std::string URLEncodeBytes(const std::string& bytes, int32_t charSet, bool encodeColon) {
  return EncodeBytes(bytes.data(), bytes.size(), kEncodeURL, charSet, encodeColon);
}

std::string CharSetMapBytes(const std::string& bytes, int32_t charSet) {
  return EncodeBytes(bytes.data(), bytes.size(), kEncodeCharSetMap, charSet, false);
}

std::string MacToISOBytes(const std::string& bytes, int32_t charSet) {
  const TranslationTableSource source = gTableSource;
  const uint8_t* table = (charSet == kWebCharSetLatin1 && source != nullptr) ? source(1) : nullptr;
  if (table == nullptr) return bytes;
  std::string out(bytes);
  for (char& c : out) c = char(table[uint8_t(c)]);
  return out;
}

std::string CopyByteRange(const std::string& bytes, int64_t first, int64_t last) {
  if (first < 0) first = 0;
  if (last >= int64_t(bytes.size())) last = int64_t(bytes.size()) - 1;
  if (last < first) return {};
  return bytes.substr(size_t(first), size_t(last - first + 1));
}

int64_t FindBytes(const void* data, size_t length, const void* pattern, size_t patternLength) {
  if (patternLength > length) return -1;
  const auto* d = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i + patternLength <= length; ++i)
    if (std::memcmp(d + i, pattern, patternLength) == 0) return int64_t(i);
  return -1;
}

void IPv4ToString(uint32_t address, mosa::VString& out) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  out = mosa::VString(text);
}

int32_t SplitAtChar(mosa::VString& text, char separator, mosa::VString& head) {
  if (text.GetUniChar(1) == u'[') return 0;
  const int32_t pos = text.FindUniChar(mosa::UniChar(uint8_t(separator)));
  if (pos <= 0) {
    head.AppendString(text);
    text.Clear();
    return 0;
  }
  mosa::VString before;
  text.GetSubString(1, pos - 1, before);
  head.AppendString(before);
  text.Remove(1, pos);
  return 0;
}

void SendWebErrorPage(IHTTPResponse* response, const std::string& xmlText) {
  if (response == nullptr || xmlText.empty()) return;
  response->SetStatusCode(500);
  response->SetContentType(mosa::VString("text/xml"), mosa::VTC_UTF_8);
  response->SetHeader(38, mosa::VString("no-cache"), true);
  response->SetContentLength(int64_t(xmlText.size()));
  response->SetBody(xmlText.data(), int64_t(xmlText.size()));
}

std::string LowerWebASCII(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}
