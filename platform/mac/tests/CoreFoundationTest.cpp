// CoreFoundation stand-in: references, strings in their encodings, numbers, dictionaries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/mac/corefoundation/CoreFoundation.h"

namespace {

TEST(CoreFoundation, DictionaryRetainsKeysAndValuesAndReplacesByEqualKey) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks);
  CFStringRef key = CFStringCreateWithCString(nullptr, "k", kCFStringEncodingASCII);
  CFStringRef sameKey = CFStringCreateWithCString(nullptr, "k", kCFStringEncodingUTF8);
  int64_t v1 = 1, v2 = 5000000000;
  CFNumberRef n1 = CFNumberCreate(nullptr, kCFNumberSInt64Type, &v1);
  CFNumberRef n2 = CFNumberCreate(nullptr, kCFNumberSInt64Type, &v2);
  CFDictionarySetValue(d, key, n1);
  EXPECT_EQ(CFGetRetainCount(n1), 2);
  CFDictionarySetValue(d, sameKey, n2);  // replaces, releasing the old value
  EXPECT_EQ(CFGetRetainCount(n1), 1);
  EXPECT_EQ(CFDictionaryGetCount(d), 1);
  EXPECT_EQ(CFDictionaryGetValue(d, key), n2);
  int32_t narrow = 0;
  EXPECT_FALSE(CFNumberGetValue(n2, kCFNumberSInt32Type, &narrow));  // does not fit
  double real = 0;
  EXPECT_TRUE(CFNumberGetValue(n2, kCFNumberDoubleType, &real));
  EXPECT_EQ(real, 5e9);
  EXPECT_EQ(CFGetTypeID(n2), CFNumberGetTypeID());
  EXPECT_EQ(CFGetTypeID(key), CFStringGetTypeID());
  CFRelease(d);
  EXPECT_EQ(CFGetRetainCount(n2), 1);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  CFRelease(key);
  CFRelease(sameKey);
  CFRelease(n1);
  CFRelease(n2);
}

TEST(CoreFoundation, GetCStringNeedsRoomForTheTerminator) {
  CFStringRef s = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CFStringGetLength(s), 4);
  char buffer[16];
  EXPECT_TRUE(CFStringGetCString(s, buffer, 6, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "caf\xC3\xA9");
  EXPECT_FALSE(CFStringGetCString(s, buffer, 5, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingASCII));
  EXPECT_FALSE(CFStringGetCString(s, buffer, 9, kCFStringEncodingUnicode));
  ASSERT_TRUE(CFStringGetCString(s, buffer, 10, kCFStringEncodingUnicode));
  char16_t units[5];
  std::memcpy(units, buffer, sizeof units);
  EXPECT_EQ(std::u16string(units), u"caf\u00E9");
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC3", kCFStringEncodingUTF8), nullptr);  // bad UTF-8
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", kCFStringEncodingMacRoman), nullptr);  // not emulated
  CFRelease(s);
}

}  // namespace
