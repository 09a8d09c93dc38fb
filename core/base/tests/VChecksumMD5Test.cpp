// MD5 digests: published vectors, piecewise updates, 16-bit update lengths.
#include "core/base/streams/VChecksumMD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace oldmosa {
namespace {

std::string Hex(const uint8_t* d) {
  std::string s;
  char buf[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", d[i]);
    s += buf;
  }
  return s;
}

TEST(VChecksumMD5, PublishedVectors) {
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  VChecksumMD5 md5;
  for (const Case& c : cases) {
    uint8_t out[16];
    md5.Compute(c.text.data(), int32_t(c.text.size()), out);
    EXPECT_EQ(Hex(out), c.digest) << c.text;
    // The same bytes in uneven pieces give the same digest.
    md5.Reset();
    for (size_t at = 0; at < c.text.size(); at += 7)
      md5.Update(c.text.data() + at, int32_t(std::min<size_t>(7, c.text.size() - at)));
    md5.Final(out);
    EXPECT_EQ(Hex(out), c.digest) << c.text;
  }
}

TEST(VChecksumMD5, LengthIsTakenIn16Bits) {
  std::vector<uint8_t> big(65536 + 3, 'a');
  uint8_t empty[16], viaWrap[16], three[16], direct[16];
  VChecksumMD5 md5;
  md5.Compute(nullptr, 0, empty);
  md5.Compute(big.data(), 65536, viaWrap);  // adds nothing
  EXPECT_EQ(Hex(viaWrap), Hex(empty));
  md5.Compute(big.data(), 65536 + 3, three);  // adds 3 bytes
  md5.Compute("aaa", 3, direct);
  EXPECT_EQ(Hex(three), Hex(direct));
  md5.Compute(big.data(), 65535, direct);  // the largest single update is whole
  EXPECT_NE(Hex(direct), Hex(empty));

  // Null address and null output do nothing.
  md5.Reset();
  md5.Update(nullptr, 10);
  md5.Final(nullptr);
  md5.Reset();
  md5.Final(three);
  EXPECT_EQ(Hex(three), Hex(empty));
}

}  // namespace
}  // namespace oldmosa
