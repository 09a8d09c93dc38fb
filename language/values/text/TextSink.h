// A text built from parts as framework text or as Mac bytes: the display and source-text
// writers append each part once and read the form they were asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/base/text-conversion/PStringText.h"
#include "platform/mosa/core/VString.h"

class TextSink {
 public:
  explicit TextSink(bool framework) : fFramework(framework) {}
  bool Framework() const { return fFramework; }
  void Bytes(const std::string& bytes) {
    if (fFramework)
      fText.AppendString(
          oldmosa::MacBytesToVString(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())));
    else
      fBytes += bytes;
  }
  void PString(const uint8_t* pstring) { Bytes(oldmosa::PStringBytes(pstring)); }
  void Text(const mosa::VString& text) {
    if (fFramework) fText.AppendString(text);
    else fBytes += oldmosa::VStringToMacBytes(text, 32000);
  }
  bool Empty() const { return fFramework ? fText.GetLength() == 0 : fBytes.empty(); }

  mosa::VString fText;
  std::string fBytes;

 private:
  bool fFramework;
};

// Bytes as a length-prefixed string of at most size - 1 (and 255) bytes.
inline void CutToPString(const std::string& bytes, uint8_t* out, int32_t size) {
  if (out == nullptr || size <= 0) return;
  int32_t n = std::min<int32_t>({int32_t(bytes.size()), size - 1, 255});
  out[0] = uint8_t(n);
  if (n > 0) std::memcpy(out + 1, bytes.data(), size_t(n));
}
