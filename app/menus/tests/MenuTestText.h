// Menu texts of the tests as plain ASCII.
#pragma once

#include <string>

#include "platform/mosa/core/VString.h"

inline std::string MenuTestAscii(const mosa::VString& s) {
  std::string out;
  for (int32_t i = 1; i <= s.GetLength(); ++i) out += char(s.GetUniChar(i));
  return out;
}
