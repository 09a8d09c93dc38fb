// Launch Services stand-in: extensions, file types, type identifiers and conformance.
#include "platform/mac/files/LaunchServices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileManagerTypes, ExtensionIndex) {
  const std::pair<std::u16string, UniCharCount> cases[] = {
      {u"a.tar.gz", 6}, {u"notes.TXT", 6}, {u"noext", kLSInvalidExtensionIndex},
      {u".profile", kLSInvalidExtensionIndex}, {u"name.", kLSInvalidExtensionIndex}, {u"", kLSInvalidExtensionIndex},
  };
  for (const auto& [name, index] : cases) {
    UniCharCount got = 0;
    EXPECT_EQ(LSGetExtensionInfo(name.size(), reinterpret_cast<const UniChar*>(name.data()), &got), noErr);
    EXPECT_EQ(got, index);
  }
  EXPECT_EQ(LSGetExtensionInfo(1, nullptr, nullptr), paramErr);
}

TEST(FileManagerTypes, TableLookupsBothWays) {
  EXPECT_EQ(MacFileTypeForExtension("txt"), MacFourCC("TEXT"));
  EXPECT_EQ(MacFileTypeForExtension(".TXT"), MacFourCC("TEXT"));
  EXPECT_EQ(MacFileTypeForExtension("Jpeg"), MacFourCC("JPEG"));
  EXPECT_EQ(MacFileTypeForExtension("tx"), 0u);
  EXPECT_EQ(MacFileTypeForExtension("txtx"), 0u);
  EXPECT_EQ(MacFileTypeForExtension(""), 0u);
  EXPECT_EQ(MacExtensionForFileType(MacFourCC("TEXT")), "txt");
  EXPECT_EQ(MacExtensionForFileType(MacFourCC("????")), "");
  EXPECT_EQ(MacTypeIdentifierForExtension("png"), "public.png");
  EXPECT_EQ(MacTypeIdentifierForFileType(MacFourCC("PDF ")), "com.adobe.pdf");
  EXPECT_EQ(MacTypeIdentifierForExtension("unknown"), "");
}

TEST(FileManagerTypes, Conformance) {
  EXPECT_TRUE(MacTypeConformsTo("public.png", "public.png"));
  EXPECT_TRUE(MacTypeConformsTo("public.png", "public.image"));
  EXPECT_TRUE(MacTypeConformsTo("public.png", "public.item"));
  EXPECT_TRUE(MacTypeConformsTo("public.comma-separated-values-text", "public.text"));
  EXPECT_FALSE(MacTypeConformsTo("public.png", "public.text"));
  EXPECT_FALSE(MacTypeConformsTo("public.image", "public.png"));
  EXPECT_FALSE(MacTypeConformsTo("com.example.unknown", "public.data"));
}

}  // namespace
