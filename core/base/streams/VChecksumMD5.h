// MD5 digest object (RFC 1321) over OpenSSL; lengths of one update are taken in 16 bits.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VChecksumMD5 : public VObject {
 public:
  static constexpr int32_t kDigestSize = 16;

  VChecksumMD5();
  VChecksumMD5(const VChecksumMD5&) = delete;
  VChecksumMD5& operator=(const VChecksumMD5&) = delete;
  ~VChecksumMD5() override;

  // Starts a new digest.
  void Reset();
  // Adds `length` bytes taken as an unsigned 16-bit count (65536 adds nothing); nothing
  // for a null address.
  void Update(const void* address, int32_t length);
  // Writes the 16 digest bytes; nothing when `output` is null. Reset before reusing.
  void Final(uint8_t* output);
  // Reset, Update, Final.
  void Compute(const void* address, int32_t length, uint8_t* output);

 private:
  void* fContext = nullptr;  // EVP_MD_CTX; null when OpenSSL could not make one
  bool fStarted = false;
};

}  // namespace oldmosa
