// NTLM challenge values of a server's reply: "NTLM" and a Base64 challenge message read into the
// authenticate message.
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "server/web/NTLMMessages.h"

namespace {

std::string ChallengeText(const zkfuzz::Bytes& message) {
  std::string out(4 * ((message.size() + 2) / 3) + 1, '\0');
  out.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), message.data(), int(message.size()))));
  return "NTLM " + out;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Bytes challenge = zkfuzz::ToBytes(std::string("NTLMSSP\0", 8));
  challenge.resize(48, 0);
  challenge[8] = 2;
  for (int i = 0; i < 8; ++i) challenge[24 + size_t(i)] = uint8_t(i * 37);
  zkfuzz::Bytes shortOne(challenge.begin(), challenge.begin() + 20);
  return {{"challenge", zkfuzz::ToBytes(ChallengeText(challenge))},
          {"short", zkfuzz::ToBytes(ChallengeText(shortOne))},
          {"bare", zkfuzz::ToBytes(std::string("NTLM"))},
          {"glued", zkfuzz::ToBytes("NTLM" + ChallengeText(challenge).substr(5))}};
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<NTLMSentMessage> message(MakeNTLMMessage(reinterpret_cast<const char*>(data), size));
  if (message) {
    message->SetUser(mosa::VString(u"u", 1));
    message->SetPassword(mosa::VString(u"p", 1));
    std::string text;
    message->Build(text);
  }
  return 0;
}
