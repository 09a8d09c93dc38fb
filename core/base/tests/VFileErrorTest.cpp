// System error mapping and the file error stack.
#include "core/base/files/VFileError.h"

#include <gtest/gtest.h>

#include <string>

namespace oldmosa {
namespace {

std::string Narrow(const VFileErrorText& t) {
  char text[256];
  t.ToCString(text, sizeof text, kCharSet_Mac, nullptr);
  return text;
}

VFileErrorText Text(const char16_t* units) {
  VFileErrorText t;
  t.FromUniCString(units);
  return t;
}

TEST(ReportSystemError, MapsEveryCodeAndRecordsIt) {
  struct Case {
    int32_t code;
    VError expected;
  } cases[] = {{0, 0},        {-39, 200},  {-34, 203}, {-43, 208}, {-1401, 208}, {-45, 204},
               {-46, 204},    {-5000, 204}, {-54, 202}, {-108, 100}, {-128, 218},  {-36, -1},
               {-49, -1},     {1, -1},     {0x10000 - 39, 200}};  // taken as 16-bit
  VFileErrorStack stack;
  int32_t pushed = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(ReportSystemError(c.code, &stack), c.expected) << c.code;
    EXPECT_EQ(ReportSystemError(c.code, nullptr), c.expected) << c.code;
    if (c.code == 0) {
      EXPECT_EQ(stack.Count(), pushed) << "no record for success";
      continue;
    }
    ASSERT_EQ(stack.Count(), ++pushed);
    VFileError* record = stack.Get(pushed);
    ASSERT_NE(record, nullptr);
    int16_t code16 = int16_t(c.code);
    EXPECT_EQ(record->GetSystemError(), code16);
    EXPECT_EQ(record->GetError(), int32_t(c.expected));
    VFileErrorText message, text;
    record->GetMessage(message);
    record->GetText(text);
    EXPECT_EQ(Narrow(message), "OSErr = " + std::to_string(code16));
    EXPECT_EQ(text.GetLength(), 0);
  }
  EXPECT_EQ(stack.Get(0), nullptr);
  EXPECT_EQ(stack.Get(pushed + 1), nullptr);
}

TEST(VFileErrorStack, KeepsOrderAndCopies) {
  VFileErrorStack stack;
  VFileError first;
  first.SetSystemError(-43);
  first.SetError(208);
  first.SetMessage(Text(u"one"));
  stack.PushCopy(first);
  first.SetMessage(Text(u"changed"));
  ReportSystemError(-36, &stack);
  ASSERT_EQ(stack.Count(), 2);
  VFileErrorText m;
  stack.Get(1)->GetMessage(m);
  EXPECT_EQ(Narrow(m), "one");
  EXPECT_EQ(stack.Get(1)->GetError(), 208);
  EXPECT_EQ(stack.Get(2)->GetSystemError(), -36);
  stack.Clear();
  EXPECT_EQ(stack.Count(), 0);
}

}  // namespace
}  // namespace oldmosa
