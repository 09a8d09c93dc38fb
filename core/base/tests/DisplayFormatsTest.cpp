// Numeric patterns, text masks, format references and format selectors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/DisplayFormats.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/text-conversion/TextConversionSettings.h"

namespace oldmosa {
namespace {

std::string Utf8(const mosa::VString& s) {
  std::string out;
  s.ToBlock(out, mosa::VTC_UTF_8);
  return out;
}

std::string Apply(const char* number, const char* format, const double* value = nullptr) {
  mosa::VString n(number);
  ApplyNumericFormat(nullptr, n, mosa::VString(format), value);
  return Utf8(n);
}

class DisplayFormatsTest : public ::testing::Test {
protected:
  test::ScopedResourceFile fApplicationFile;  // the time words of list 149
  void SetUp() override { ResetTextConversionSettings(); }
  void TearDown() override {
    ResetTextConversionSettings();
    SetDisplayFormatServices(nullptr);
  }
};

TEST_F(DisplayFormatsTest, NumericPatterns) {
  struct Case { const char* number; const char* format; const char* result; } cases[] = {
      {"1234.5", "###,##0.00", "1,234.50"}, {"0.5", "###,##0.00", "0.50"}, {"12345678", "###,##0.00", "<<<<<<<<<<"},
      {"1234.567", "###,##0.00", "1,234.56"},  // never rounds
      {"-12", "###;(###)", "(12)"}, {"12", "###;(###)", "12"}, {"0", "###;(###);Zero", "Zero"},
      {"0", "###;(###);", ""}, {"-5", "###;(###);Zero", "(5)"}, {"0", "###", ""}, {"0", "##0", "0"},
      {"10", "###", "10"}, {"100", "#####", "100"}, {"-123", "#,##0", "-123"}, {"-123", "##,##0", "-123"},
      {"-12.5", "###.##", "-12.5"}, {"12", "###.##", "12"}, {"12", "###.00", "12.00"},
      {"1e-25", "###,##0.00", "0.00"}, {"1e+25", "###,##0.00", "1e+25"}, {"12.5", ".##", ".5"},
      {"10", "#.##", "<<<<"}, {"42", "Total: ###", "Total: 42"}, {"5", "***0", "***5"}, {"-5.25", "***0.00", "**-5.25"},
      {"5", "^^^0", "   5"}, {"5.5", "0.^^", "5.5 "}, {"5", "0.^^", "5.  "}, {"1234.5", "", "1234.5"},
      {"1234.5", "\x03", "1234.5"},  // a legacy selector is no pattern
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.number, c.format), c.result) << c.number << " with " << c.format;
}

TEST_F(DisplayFormatsTest, SpecialFormats) {
  double v255 = 255, v3600 = 3600, big = 1e19, nan = NAN;
  EXPECT_EQ(Apply("", "&$1234", &v255), "$00FF");
  EXPECT_EQ(Apply("", "&$1", &v255), "$FF");
  EXPECT_EQ(Apply("", "&x", &v255), "0x00000000000000FF");
  EXPECT_EQ(Apply("", "&$12", &big), "$AC7230489E80000");  // 2^63 and above lose 2^63
  EXPECT_EQ(Apply("", "&$12", &nan), "$00");
  EXPECT_EQ(Apply("", "&/2", &v3600), "01:00");
  EXPECT_EQ(Apply("255", "&$12"), "$FF");  // the value read from the text
  EXPECT_EQ(Apply("1234.5", "&"), "");
  EXPECT_EQ(Apply("1234.5", "&3"), " 1.23e+3");
  EXPECT_EQ(Apply("1234.5", "&0"), " 1.23e+3");
  EXPECT_EQ(Apply("1234.5", "&xml"), "1234.5");
}

TEST_F(DisplayFormatsTest, OtherCharactersAndSeparator) {
  GetTextConversionSettings().fDecimalSeparator = u",";
  GetTextConversionSettings().fPlaceholderSkip = u'@';
  EXPECT_EQ(Apply("1234,5", "@@@.@@0,00"), "1.234,50");
}

TEST_F(DisplayFormatsTest, TextMasks) {
  struct Case { const char* text; const char* mask; const char* result; } cases[] = {
      {"12345", "(###) ###-####", "(1-2345"}, {"5551234567", "(###) ###-####", "(555) 123-4567"},
      {"", "(###)", ""}, {"abc", "", "abc"}, {"ab", "**-**", "**-ab"},
  };
  for (const Case& c : cases) {
    mosa::VString t(c.text);
    FillTextMask(t, mosa::VString(c.mask));
    EXPECT_EQ(Utf8(t), c.result) << c.text << " with " << c.mask;
  }
  uint8_t text[kShortPStringSize], mask[kShortPStringSize];
  SetPString(text, std::string("12345"), 80);
  SetPString(mask, std::string("|Phone"), 80);
  ApplyTextFormatPString(text, mask);  // no stored formats: the mask is empty
  EXPECT_EQ(PStringBytes(text), "12345");
}

class FakeServices : public IDisplayFormatServices {
public:
  VDBLanguageContext* GetCurrentLanguageContext() override { return context; }
  bool HasStoredFormats() override { return true; }
  bool FindStoredFormat(const mosa::VString& name, mosa::VString& pattern) override {
    if (name.View() == u"Money") pattern.FromCString("###,##0.00");
    else if (name.View() == u"Phone") pattern.FromCString("(###) ###-####");
    else return false;
    return true;
  }
  void ResolveLocalizedReference(VDBLanguageContext*, mosa::VString& text) override {
    if (text.View() == u":74,2") text.FromCString("#0.0");
  }
  VDBLanguageContext* context = reinterpret_cast<VDBLanguageContext*>(this);
};

TEST_F(DisplayFormatsTest, ReferencesResolveThroughServices) {
  FakeServices services;
  VDBLanguageContext* ctx = services.context;
  SetDisplayFormatServices(&services);
  mosa::VString n("1234.5");
  ApplyNumericFormat(ctx, n, mosa::VString("|Money"), nullptr);
  EXPECT_EQ(Utf8(n), "1,234.50");
  n.FromCString("1234.5");
  ApplyNumericFormat(nullptr, n, mosa::VString("|Money"), nullptr);  // without a context: unformatted
  EXPECT_EQ(Utf8(n), "1234.5");

  struct Case { const char* format; int32_t kind; bool regional; const char* result; } cases[] = {
      {"|Money", 5, false, "###,##0.00"}, {"|Nothing", 5, false, ""}, {":74,2", 5, false, "#0.0"},
      {"|Money", 1, true, "###;##0:00"}, {"|Money", 2, true, "###,##0.00"}, {":74,", 5, false, ":74,"},
  };
  for (const Case& c : cases) {
    GetTextConversionSettings().fRegionalSettings = c.regional;
    GetTextConversionSettings().fDecimalSeparator = c.regional ? u":" : u".";
    GetTextConversionSettings().fThousandsSeparator = c.regional ? u";" : u",";
    mosa::VString f(c.format);
    ResolveFormatText(ctx, f, c.kind);
    EXPECT_EQ(Utf8(f), c.result) << c.format << " kind " << c.kind;
  }
  ResetTextConversionSettings();
  uint8_t text[kShortPStringSize], mask[kShortPStringSize];
  SetPString(text, std::string("5551234567"), 80);
  SetPString(mask, std::string("|Phone"), 80);
  ApplyTextFormatPString(text, mask);
  EXPECT_EQ(PStringBytes(text), "(555) 123-4567");
  uint8_t number[kLongPStringSize], fmt[kShortPStringSize];
  SetPString(number, std::string("-7"), 255);
  SetPString(fmt, std::string("|Money"), 80);
  FormatNumberPString(number, fmt);
  EXPECT_EQ(PStringBytes(number), "-7.00");
  EXPECT_EQ(GetDisplayFormatCopy(mosa::VString("|Money")).View(), u"|Money");
  EXPECT_EQ(GetFormatListID(), 74);
  GetTextConversionSettings().fRegionalSettings = true;
  EXPECT_EQ(GetFormatListID(), 82);
}

TEST_F(DisplayFormatsTest, SelectorsNormalise) {
  struct Case { uint8_t code; uint8_t mode, index; } table[] = {
      {0, 4, 0}, {8, 4, 8}, {9, 11, 1}, {13, 11, 5}, {14, 11, 8}, {15, 11, 7}, {16, 3, 0}, {31, 3, 15},
  };
  for (const Case& c : table) {
    uint8_t sel[3] = {c.code, 9, 9};
    VFormatDescriptor d{1, sel, 0};
    EXPECT_TRUE(NormalizeFormatSelector(&d, 0)) << int(c.code);
    EXPECT_EQ(d.kind, 4);
    EXPECT_EQ(d.mode, c.mode) << int(c.code);
    EXPECT_EQ(sel[0], 0);
    EXPECT_EQ(sel[1], 0);
    EXPECT_EQ(sel[2], c.index) << int(c.code);
  }
  uint8_t sel[3] = {0, 0, 6};
  VFormatDescriptor d{4, sel, 4};
  EXPECT_TRUE(NormalizeFormatSelector(&d, 11));
  EXPECT_EQ(d.mode, 11);
  EXPECT_EQ(sel[2], 8);
  uint8_t other[3] = {32, 0, 0};
  VFormatDescriptor legacy{1, other, 4};
  EXPECT_FALSE(NormalizeFormatSelector(&legacy, 4));
  EXPECT_FALSE(NormalizeFormatSelector(nullptr, 4));
}

}  // namespace
}  // namespace oldmosa
