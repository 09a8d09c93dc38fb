// Shared set-up of the value tests: the international layer over the generated tables and
// the value services installed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

namespace values_test {

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
    InstallValueCellServices();
  }
  void TearDown() override { MacMemorySetFailAfter(-1); }
  oldmosa::test::IntlEnvironmentScope fScope;
};

// Makes a Japanese (two-byte) manager current.
inline bool UseTwoByteScript() {
  oldmosa::IntlDeinit();
  oldmosa::VIntlMgr* mgr = oldmosa::IntlInit(1041);
  return mgr != nullptr && mgr->fConverterData != nullptr && mgr->fConverterData->IsDoubleByte();
}

inline Handle HandleOf(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

inline std::string BytesOf(Handle h) {
  if (h == nullptr) return {};
  return std::string(*h, size_t(GetHandleSize(h)));
}

}  // namespace values_test
