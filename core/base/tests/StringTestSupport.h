// Shared set-up of the string tests: an international layer for LCID 1033 over the
// generated tables, and readers of a string's units.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/base/strings/VString.h"
#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"

namespace oldmosa::test {

class StringTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(IntlInit(1033), nullptr); }
  IntlEnvironmentScope fScope;
};

// The string's characters: UTF-16 units, or bytes widened one to one.
inline std::u16string Units(const VString& s) {
  std::u16string out;
  StStringLocker lock(s);
  for (int32_t i = 0; i < s.GetLength(); ++i)
    out.push_back(s.IsUnicode() ? lock.Units()[i] : char16_t(lock.Bytes()[i]));
  return out;
}

inline std::string Bytes(const VString& s) {
  StStringLocker lock(s);
  return std::string(reinterpret_cast<const char*>(lock.Bytes()), size_t(s.GetLength()));
}

}  // namespace oldmosa::test
