// The services of the international layer as the core classes call them.
#include <gtest/gtest.h>

#include "core/text/intl/IntlServices.h"
#include "core/text/tests/IntlTestSupport.h"

namespace oldmosa {
namespace {

using test::IntlEnvironmentScope;

TEST(IntlServices, WorkBeforeAndAfterSetUp) {
  IntlEnvironmentScope scope;
  // No manager yet: comparison still folds ASCII case, conversions keep ASCII.
  EXPECT_EQ(IntlCompareUniStrings(nullptr, u"abc", 3, u"ABC", 3, false), 0);
  EXPECT_EQ(IntlCompareChars(nullptr, u'a', u'B', true), 1);
  EXPECT_FALSE(IsCodePageDoubleByte(-2));
  EXPECT_EQ(SetCurrentIntlManager(1033), 0);
  const char16_t text[] = u"ab\u00E9";
  const char16_t* src = text;
  uint8_t out[4] = {};
  uint8_t* dst = out;
  EXPECT_TRUE(UnicodeToAnsiCString(nullptr, src, dst, out + 4));
  EXPECT_EQ(std::string(out, dst), "ab?");

  IntlInit(1041);
  EXPECT_TRUE(IsCodePageDoubleByte(-2));
  // Only a manager the root already keeps can become current.
  EXPECT_EQ(SetCurrentIntlManager(1036), 0);
  EXPECT_FALSE(IsCodePageDoubleByte(1036));  // makes the manager
  EXPECT_EQ(SetCurrentIntlManager(1036), 1);
  EXPECT_EQ(GetCurrentIntlMgr()->GetLcid(), 1036);
  EXPECT_EQ(SetCurrentIntlManager(1036), 1);  // again: the reference count stays balanced
  EXPECT_EQ(GetCurrentIntlMgr()->GetRefCount(), 2);  // the map's and the current one's
  src = text;
  dst = out;
  EXPECT_TRUE(UnicodeToAnsiCString(nullptr, src, dst, out + 4));
  EXPECT_EQ(std::string(out, dst), "ab\xE9");
  // The Windows/Mac byte mode follows the new current manager.
  const uint8_t win[] = {0x80};
  const uint8_t* w = win;
  uint8_t mac[1];
  uint8_t* m = mac;
  EXPECT_TRUE(AnsiToMacBytes(w, m, mac + 1, 1));
  EXPECT_EQ(mac[0], 0xDB);
  char16_t units[] = u"stra\u00DFe";
  EXPECT_TRUE(ToUpperUnits(nullptr, units, 6, false));
  EXPECT_EQ(std::u16string(units), u"STRA\u00DFE");
  EXPECT_TRUE(ToLowerUnits(nullptr, units, 6, false));
  EXPECT_EQ(std::u16string(units), u"stra\u00DFe");
}

}  // namespace
}  // namespace oldmosa
