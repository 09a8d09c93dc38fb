// MD5 digests through OpenSSL's EVP interface.
#include "core/base/streams/VChecksumMD5.h"

#include <openssl/evp.h>

#include <cstring>

namespace oldmosa {

namespace {
EVP_MD_CTX* Ctx(void* context) { return static_cast<EVP_MD_CTX*>(context); }
}  // namespace

VChecksumMD5::VChecksumMD5() : fContext(EVP_MD_CTX_new()) { Reset(); }

VChecksumMD5::~VChecksumMD5() { EVP_MD_CTX_free(Ctx(fContext)); }

void VChecksumMD5::Reset() {
  fStarted = fContext != nullptr && EVP_DigestInit_ex(Ctx(fContext), EVP_md5(), nullptr) == 1;
}

void VChecksumMD5::Update(const void* address, int32_t length) {
  uint16_t count = uint16_t(uint32_t(length));
  if (address == nullptr || count == 0 || !fStarted) return;
  if (EVP_DigestUpdate(Ctx(fContext), address, count) != 1) fStarted = false;
}

void VChecksumMD5::Final(uint8_t* output) {
  if (output == nullptr) return;
  unsigned int size = 0;
  // A context OpenSSL refused gives an all-zero digest.
  if (!fStarted || EVP_DigestFinal_ex(Ctx(fContext), output, &size) != 1 || size != kDigestSize)
    std::memset(output, 0, kDigestSize);
  fStarted = false;
}

void VChecksumMD5::Compute(const void* address, int32_t length, uint8_t* output) {
  Reset();
  Update(address, length);
  Final(output);
}

}  // namespace oldmosa
