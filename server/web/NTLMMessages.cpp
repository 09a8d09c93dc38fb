// NTLM negotiate, challenge and authenticate messages.
#include "server/web/NTLMMessages.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

#include "platform/httpd/HTTPRequestReader.h"
#include "server/web/Security.h"

namespace {

constexpr uint8_t kNTLMSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};
constexpr uint32_t kNTLMFlags = 0x601;
constexpr size_t kNTLMHeader = 64;
constexpr size_t kNTResponseSize = 24;

void PutLE16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t GetLE32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}
// A security buffer: length, the same maximum length, offset.
void PutBuffer(std::vector<uint8_t>& b, size_t at, size_t length, size_t offset) {
  PutLE16(b, at, uint32_t(length));
  PutLE16(b, at + 2, uint32_t(length));
  PutLE32(b, at + 4, uint32_t(offset));
}

std::vector<uint8_t> UTF16LE(const mosa::VString& s) {
  std::vector<uint8_t> out;
  out.reserve(size_t(s.GetLength()) * 2);
  for (char16_t c : s.View()) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
  return out;
}

// 8-bit text: each unit's low byte (the message's OEM strings are ASCII in practice).
std::vector<uint8_t> OEM(const mosa::VString& s) {
  std::vector<uint8_t> out;
  for (char16_t c : s.View()) out.push_back(c < 0x100 ? uint8_t(c) : uint8_t('?'));
  return out;
}

bool StartsWithNTLM(const char* text, size_t length) {
  if (length < 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if ((text[i] | 0x20) != "ntlm"[i]) return false;
  return true;
}

}  // namespace

std::string NTLMSentMessage::ToBase64() const {
  std::string out(4 * ((fBytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), fBytes.data(), int(fBytes.size()));
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

void NTLMClientNegociateMessage::Build(std::string& text) {
  const std::vector<uint8_t> domain = OEM(fDomain), workstation = OEM(fWorkstation);
  uint32_t flags = kNTLMFlags;
  if (!domain.empty()) flags |= 0x1000;
  if (!workstation.empty()) flags |= 0x2000;
  fBytes.assign(32, 0);
  std::memcpy(fBytes.data(), kNTLMSignature, 8);
  PutLE32(fBytes, 8, 1);
  PutLE32(fBytes, 12, flags);
  PutBuffer(fBytes, 16, domain.size(), 32 + workstation.size());
  PutBuffer(fBytes, 24, workstation.size(), 32);
  fBytes.insert(fBytes.end(), workstation.begin(), workstation.end());
  fBytes.insert(fBytes.end(), domain.begin(), domain.end());
  text = ToBase64();
}

void NTLMClientAuthenticateMessage::SetChallenge(const uint8_t challenge[8]) {
  std::memcpy(fChallenge, challenge, 8);
  fHasChallenge = true;
}

void NTLMClientAuthenticateMessage::Build(std::string& text) {
  const std::vector<uint8_t> domain = UTF16LE(fDomain), user = UTF16LE(fUser), workstation = UTF16LE(fWorkstation);
  std::vector<uint8_t> password = UTF16LE(fPassword);
  uint8_t response[kNTResponseSize] = {};
  bool hasResponse = false;
  if (!password.empty() && fHasChallenge) {
    Security* security = GetSecurity();
    hasResponse = security != nullptr &&
                  security->ComputeNTLMResponse(password.data(), password.size(), fChallenge, response);
  }
  if (!password.empty()) OPENSSL_cleanse(password.data(), password.size());
  const size_t strings = kNTLMHeader + domain.size() + user.size() + workstation.size();
  const size_t ntLength = hasResponse ? kNTResponseSize : 0;
  fBytes.assign(kNTLMHeader, 0);
  std::memcpy(fBytes.data(), kNTLMSignature, 8);
  PutLE32(fBytes, 8, 3);
  PutBuffer(fBytes, 12, 0, strings);                       // LM response
  PutBuffer(fBytes, 20, ntLength, strings);                // NT response
  PutBuffer(fBytes, 28, domain.size(), kNTLMHeader);
  PutBuffer(fBytes, 36, user.size(), kNTLMHeader + domain.size());
  PutBuffer(fBytes, 44, workstation.size(), kNTLMHeader + domain.size() + user.size());
  PutBuffer(fBytes, 52, 0, strings + ntLength);            // session key
  PutLE32(fBytes, 60, kNTLMFlags);
  fBytes.insert(fBytes.end(), domain.begin(), domain.end());
  fBytes.insert(fBytes.end(), user.begin(), user.end());
  fBytes.insert(fBytes.end(), workstation.begin(), workstation.end());
  fBytes.insert(fBytes.end(), response, response + ntLength);
  OPENSSL_cleanse(response, sizeof response);
  text = ToBase64();
}

NTLMClientChallengeMessage::NTLMClientChallengeMessage(std::string_view base64Text) {
  std::string data;
  if (!DecodeBase64(base64Text, data) || data.size() < 32) return;
  if (std::memcmp(data.data(), kNTLMSignature, 8) != 0 || GetLE32(data, 8) != 2) return;
  std::memcpy(fChallenge, data.data() + 24, 8);
  fValid = true;
}

NTLMSentMessage* MakeNTLMMessage(const char* text, size_t length) {
  if (text == nullptr || !StartsWithNTLM(text, length)) return nullptr;
  if (length == 4 || (length == 5 && text[4] == ' ')) return new NTLMClientNegociateMessage();
  const size_t from = text[4] == ' ' ? 5 : 4;
  NTLMClientChallengeMessage challenge(std::string_view(text + from, length - from));
  if (!challenge.IsValid()) return nullptr;
  auto* message = new NTLMClientAuthenticateMessage();
  message->SetChallenge(challenge.GetChallenge());
  return message;
}
