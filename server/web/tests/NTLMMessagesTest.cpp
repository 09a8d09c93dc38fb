#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "server/web/NTLMMessages.h"
#include "server/web/Security.h"
#include "server/web/tests/SecurityBundleSupport.h"

namespace {

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  out.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()))));
  return out;
}

std::vector<uint8_t> ChallengeMessage(const std::vector<uint8_t>& challenge, size_t size = 48) {
  std::vector<uint8_t> m = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 2, 0, 0, 0};
  m.resize(size, 0);
  for (size_t i = 0; i < challenge.size() && 24 + i < size; ++i) m[24 + i] = challenge[i];
  return m;
}

uint32_t LE(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

std::unique_ptr<NTLMSentMessage> Make(const std::string& text) {
  return std::unique_ptr<NTLMSentMessage>(MakeNTLMMessage(text.data(), text.size()));
}

std::vector<uint8_t> Authenticate(const std::vector<uint8_t>& challenge, const char16_t* user,
                                  const char16_t* password) {
  auto message = Make("NTLM " + Base64(ChallengeMessage(challenge)));
  if (!message) return {};
  message->SetUser(mosa::VString(user, std::char_traits<char16_t>::length(user)));
  message->SetPassword(mosa::VString(password, std::char_traits<char16_t>::length(password)));
  std::string text;
  message->Build(text);
  return message->GetBytes();
}

TEST(NTLMMessages, ChallengeValuesChooseTheMessage) {
  const std::string challenge = Base64(ChallengeMessage({1, 2, 3, 4, 5, 6, 7, 8}));
  const struct {
    std::string text;
    int kind;  // 0 none, 1 negotiate, 3 authenticate
  } cases[] = {
      {"NTLM", 1},
      {"ntlm ", 1},
      {"NTL", 0},
      {"Basic realm=x", 0},
      {"NTLM " + challenge, 3},
      {"NTLM" + challenge, 3},
      {"NTLM " + Base64(ChallengeMessage({1}, 20)), 0},  // 20 bytes: too short
      {"NTLM !!!!", 0},                                   // not Base64
      {"NTLM " + Base64({'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 0, 0}),
       0},  // type 3
  };
  for (const auto& c : cases) {
    auto message = Make(c.text);
    std::string text;
    if (message) message->Build(text);
    const int kind = message ? int(message->GetBytes()[8]) : 0;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

TEST(NTLMMessages, NegotiateIsTheSameThirtyTwoBytes) {
  std::string first, second;
  Make("NTLM")->Build(first);
  auto again = Make("NTLM");
  again->Build(second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(again->GetBytes().size(), 32u);
  EXPECT_EQ(LE(again->GetBytes(), 12, 4), 0x601u);
  EXPECT_EQ(first, "TlRMTVNTUAABAAAAAQYAAAAAAAAgAAAAAAAAACAAAAA=");
}

TEST(NTLMMessages, AuthenticateLayoutAndPublishedResponse) {
  ASSERT_TRUE(slitest::UseBuiltLibrary());
  const std::vector<uint8_t> challenge = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  const std::vector<uint8_t> m = Authenticate(challenge, u"u", u"Password");
  ASSERT_EQ(m.size(), 90u);
  EXPECT_EQ(LE(m, 8, 4), 3u);
  EXPECT_EQ(LE(m, 36, 2), 2u);   // user length
  EXPECT_EQ(LE(m, 40, 4), 64u);  // user offset
  EXPECT_EQ(LE(m, 20, 2), 24u);  // NT response length
  EXPECT_EQ(LE(m, 24, 4), 66u);  // NT response offset
  EXPECT_EQ(LE(m, 12, 2), 0u);   // no LM response
  EXPECT_EQ(LE(m, 56, 4), 90u);  // session key offset
  EXPECT_EQ(LE(m, 60, 4), 0x601u);
  EXPECT_EQ(m[64], 'u');
  // The NTLMv1 example of the protocol's documentation (password "Password", that challenge).
  const std::vector<uint8_t> expected = {0x67, 0xc4, 0x30, 0x11, 0xf3, 0x02, 0x98, 0xa2, 0xad, 0x35, 0xec, 0xe6,
                                         0x4f, 0x16, 0x33, 0x1c, 0x44, 0xbd, 0xbe, 0xd9, 0x27, 0x84, 0x1f, 0x94};
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 66, m.end()), expected);

  // Zero bytes in the challenge are part of it; no password, no response.
  const std::vector<uint8_t> zeros = Authenticate({0, 0, 0, 1, 0, 0, 0, 0}, u"u", u"Password");
  const std::vector<uint8_t> zeros2 = Authenticate({0, 0, 0, 2, 0, 0, 0, 0}, u"u", u"Password");
  ASSERT_EQ(zeros.size(), 90u);
  EXPECT_NE(zeros, zeros2);
  const std::vector<uint8_t> none = Authenticate(challenge, u"u", u"");
  ASSERT_EQ(none.size(), 66u);
  EXPECT_EQ(LE(none, 20, 2), 0u);
  EXPECT_EQ(LE(none, 56, 4), 66u);
}

TEST(SecurityKeys, EncryptedSizes) {
  const struct {
    int32_t key;
    int64_t length, size;
  } cases[] = {{64, 10, 75}, {64, 60, 150}, {64, 52, 75}, {64, 53, 150}, {64, 0, 75}, {256, 245, 534},
               {64, int64_t(1) << 31, -1}, {11, 5, -1}};
  for (const auto& c : cases) EXPECT_EQ(Security::GetEncryptedSize(c.key, c.length), c.size) << c.key << " " << c.length;
}

TEST(SecurityKeys, CipherListIsCheckedBeforeUse) {
  ASSERT_TRUE(slitest::UseBuiltLibrary());
  Security security;
  const std::string initial = security.GetSSLCipherList();
  EXPECT_FALSE(initial.empty());
  security.SetSSLCipherList("NO-SUCH-CIPHER");
  EXPECT_EQ(security.GetSSLCipherList(), initial);
  security.SetSSLCipherList("ECDHE-RSA-AES128-GCM-SHA256");
  EXPECT_EQ(security.GetSSLCipherList(), "ECDHE-RSA-AES128-GCM-SHA256");
  security.SetSSLCipherList(nullptr);
  EXPECT_EQ(security.GetSSLCipherList(), initial);
}

}  // namespace
