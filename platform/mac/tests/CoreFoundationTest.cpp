// CoreFoundation stand-in: references, strings in their encodings, numbers, dictionaries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unicode/uloc.h>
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

std::string StringAt(CFArrayRef array, CFIndex i) {
  char buffer[64] = {0};
  CFStringGetCString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i)), buffer, sizeof buffer,
                     kCFStringEncodingUTF8);
  return buffer;
}

TEST(CoreFoundation, BundleLocalizationsAreTheLprojFoldersAndTheUsersLanguageIsPreferred) {
  namespace fs = std::filesystem;
  fs::path package = fs::path(testing::TempDir()) / "cfbundle_test" / "App.app";
  fs::remove_all(package.parent_path());
  fs::path resources = package / "Contents" / "Resources";
  for (const char* folder : {"fr-CA.lproj", "en.lproj", "Images"}) fs::create_directories(resources / folder);
  std::ofstream(resources / "stray.lproj") << "a file, not a folder";

  EXPECT_EQ(CFBundleGetMainBundle(), nullptr);
  EXPECT_EQ(CFBundleCopyBundleLocalizations(nullptr), nullptr);
  CFBundleStandInSetMainBundlePath(package.c_str());
  CFBundleRef bundle = CFBundleGetMainBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(std::string(CFBundleStandInGetPath(bundle)), package.string());
  CFArrayRef names = CFBundleCopyBundleLocalizations(bundle);
  ASSERT_EQ(CFArrayGetCount(names), 2);
  EXPECT_EQ(StringAt(names, 0), "en");
  EXPECT_EQ(StringAt(names, 1), "fr-CA");

  std::string saved = uloc_getDefault();
  struct Case {
    const char* locale;
    const char* preferred;
  };
  for (const Case& c : {Case{"fr_CA", "fr-CA"}, Case{"de_DE", "en"}, Case{"en_US", "en"}}) {
    UErrorCode error = U_ZERO_ERROR;
    uloc_setDefault(c.locale, &error);
    CFArrayRef preferred = CFBundleCopyPreferredLocalizationsFromArray(names);
    ASSERT_NE(preferred, nullptr);
    EXPECT_EQ(StringAt(preferred, 0), c.preferred) << c.locale;
    CFRelease(preferred);
  }
  UErrorCode error = U_ZERO_ERROR;
  uloc_setDefault(saved.c_str(), &error);
  CFRelease(names);
  CFMutableArrayRef empty = CFArrayCreateMutable(nullptr, 0, nullptr);
  EXPECT_EQ(CFBundleCopyPreferredLocalizationsFromArray(empty), nullptr);
  CFRelease(empty);
  CFBundleStandInSetMainBundlePath(nullptr);
  EXPECT_EQ(CFBundleGetMainBundle(), nullptr);
  EXPECT_EQ(CFBundleStandInCreateWithPath((package / "missing").c_str()), nullptr);
  fs::remove_all(package.parent_path());
}

}  // namespace
