// Handle streams, Base64 of handles and the conversion tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VErrorBase.h"
#include "resources/glue/Conversions.h"
#include "resources/glue/VMacHandleStream.h"

namespace {

Handle HandleOf(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}
std::string Bytes(Handle h) { return h == nullptr ? "<none>" : std::string(*h, size_t(GetHandleSize(h))); }

TEST(MacHandleStream, GrowsByHalfAndCutsOnClose) {
  mosa::StErrorContextInstaller errors(false);
  VMacHandleStream stream;
  ASSERT_EQ(stream.OpenWriting(), mosa::VE_OK);
  ASSERT_EQ(stream.PutData("0123456789", 10), mosa::VE_OK);
  EXPECT_EQ(GetHandleSize(stream.GetHandle()), 256);
  EXPECT_EQ(stream.GetSize(), 10);
  ASSERT_EQ(stream.CloseWriting(true), mosa::VE_OK);
  EXPECT_EQ(GetHandleSize(stream.GetHandle()), 10);

  VMacHandleStream big(NewHandle(256));
  ASSERT_EQ(big.OpenWriting(), mosa::VE_OK);
  std::string data(300, 'x');
  ASSERT_EQ(big.PutData(data.data(), 300), mosa::VE_OK);
  EXPECT_EQ(GetHandleSize(big.GetHandle()), 464);  // 300 + 150 + 15, rounded down to 16
  big.CloseWriting(false);
  EXPECT_EQ(GetHandleSize(big.GetHandle()), 464);
}

TEST(MacHandleStream, ReadingPastTheEndAnswersTheShortCount) {
  mosa::StErrorContextInstaller errors(false);
  VMacHandleStream stream(HandleOf("0123456789"));
  ASSERT_EQ(stream.OpenReading(), mosa::VE_OK);
  ASSERT_EQ(stream.SetPos(6), mosa::VE_OK);
  char buffer[8] = {0};
  int64_t n = 8;
  EXPECT_EQ(stream.GetData(buffer, &n), mosa::VE_MOSA_STREAM_EOF);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(errors.GetLastError(), mosa::VE_MOSA_STREAM_EOF);
  VMacHandleStream none;
  EXPECT_EQ(none.OpenReading(), mosa::VE_MOSA_STREAM_NO_HANDLE);
  Handle detached = stream.DetachHandle();
  EXPECT_EQ(Bytes(detached), "0123456789");
  EXPECT_EQ(stream.GetHandle(), nullptr);
  DisposeHandle(detached);
}

TEST(HandleBase64, EncodeAndDecode) {
  Handle empty = NewHandle(0);
  Handle encodedEmpty = EncodeHandleBase64(empty);
  EXPECT_EQ(Bytes(encodedEmpty), "");
  Handle data = HandleOf(std::string(100, 'a'));  // long enough for the codec's line breaks
  Handle encoded = EncodeHandleBase64(data);
  ASSERT_NE(encoded, nullptr);
  std::string text = Bytes(encoded);
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  Handle withBreaks = HandleOf("\t\r\n\n" + text);
  Handle decoded = DecodeHandleBase64(withBreaks);
  EXPECT_EQ(Bytes(decoded), std::string(100, 'a'));
  EXPECT_EQ(GetHandleSize(withBreaks), Size(4 + text.size()));  // the input keeps its size
  Handle nothing = DecodeHandleBase64(nullptr);
  EXPECT_EQ(Bytes(nothing), "");
  Handle bad = HandleOf("@@@@");
  EXPECT_EQ(DecodeHandleBase64(bad), nullptr);
  for (Handle h : {empty, encodedEmpty, data, encoded, withBreaks, decoded, nothing, bad}) DisposeHandle(h);
}

TEST(Conversions, Tables) {
  struct ErrorCase {
    mosa::VError error;
    int32_t number;
  };
  for (const ErrorCase& c : {ErrorCase{0, 0}, {mosa::MakeVError(mosa::kCOMPONENT_MOSA, 200), 200},
                             {mosa::MakeVError(mosa::kCOMPONENT_MOSA, 203), 214},
                             {mosa::MakeVError(mosa::kCOMPONENT_MOSA, 205), 208},
                             {mosa::MakeVError(mosa::kCOMPONENT_MOSA, 206), 218},
                             {mosa::MakeVError(mosa::kCOMPONENT_MOSA, 207), -1},
                             {mosa::MakeVError(mosa::FourCC("xmlc"), 200), -1}})
    EXPECT_EQ(MapFrameworkFileError(c.error), c.number);
  for (auto [style, face] : {std::pair<uint32_t, uint32_t>{3, 3}, {8, 64}, {16, 32}, {32, 16}, {64, 8}, {4, 4}}) {
    EXPECT_EQ(QDStyleToFontFace(style), face) << style;
    EXPECT_EQ(FontFaceToQDStyle(face), style) << face;
  }
  struct KeyCase {
    int32_t keyCode;
    const char* text;
    uint16_t value;
  };
  for (const KeyCase& c : {KeyCase{8, "", 0x3308}, {13, "", 0x240D}, {40, "", 0x7D1F}, {112, "", 0x7A10},
                           {123, "", 0x6F10}, {0, "b", 0x0B62}, {0, "B", 0x0B42}, {0, "a", 0x0061},
                           {0, " ", 0x3120}, {0, "", 0}, {0, "9", 0x1939}}) {
    mosa::VKeyEvent event;
    event.keyCode = c.keyCode;
    event.text = mosa::VString(c.text);
    EXPECT_EQ(EventToMacKey(event), c.value) << c.keyCode << " " << c.text;
  }
  EXPECT_EQ(FrameworkModifiersToMac(mosa::MODIFIER_SHIFT), 512);
  EXPECT_EQ(MacModifiersToFramework(512), uint32_t(mosa::MODIFIER_SHIFT));
  EXPECT_EQ(MaskModifiersForMenu(31), 27u);
  mosa::VKeyEvent typed;
  typed.modifiers = mosa::MODIFIER_OPTION | mosa::MODIFIER_CONTROL | mosa::MODIFIER_SHIFT;
  typed.isTextInput = true;
  EXPECT_EQ(KeyEventToMacModifiers(typed), (((8 | 16 | 2) / 2) & 7) * 512);
  for (int32_t j : {1, 2, 3, 4}) EXPECT_EQ(JustificationFromFramework(JustificationToFramework(j)), j);
  EXPECT_EQ(JustificationToFramework(9), 4);
}

TEST(Conversions, RectanglesBetweenQuickDrawAndTheFramework) {
  Rect qd{10, 20, 30, 50};  // top, left, bottom, right
  mosa::VRect r = QDRectToVRect(qd);
  EXPECT_EQ(r, (mosa::VRect{20, 10, 30, 20}));
  Rect back = VRectToQDRect(r);
  EXPECT_EQ(back.top, 10);
  EXPECT_EQ(back.right, 50);
  Rect integral = VRectToQDRect(mosa::VRect{0.4f, 0, 10.6f, 1});
  EXPECT_EQ(integral.left, 0);
  EXPECT_EQ(integral.right, 11);
  Rect huge = VRectToQDRect(mosa::VRect{3e38f, 0, 1, 1});  // no undefined conversion
  (void)huge;
}

TEST(Conversions, ASCIISearchesAndEquality) {
  mosa::VString text("xAbyab");
  EXPECT_EQ(FindCStringInVString(text, "ab", false), 2);
  EXPECT_EQ(FindCStringInVString(text, "ab", true), 5);
  EXPECT_EQ(FindVStringInVString(text, mosa::VString("zz"), false), 0);
  EXPECT_EQ(FindCStringInVString(mosa::VString("a"), "ab", false), 0);
  EXPECT_EQ(FindCStringInVString(mosa::VString("aaab"), "aab", true), 2);
  EXPECT_EQ(FindCStringInUniString(text.GetCPointer(), text.GetLength(), "YA", false), 4);
  EXPECT_TRUE(EqualVStringsASCIINoCase(mosa::VString("Hello"), mosa::VString("hELLO")));
  EXPECT_FALSE(EqualVStringsASCIINoCase(mosa::VString(""), mosa::VString("")));
  EXPECT_FALSE(EqualVStringsASCIINoCase(mosa::VString("\u00c9"), mosa::VString("\u00e9")));  // A to Z only
  EXPECT_TRUE(EqualVStringCStringASCIINoCase(mosa::VString("Abc"), "aBC"));
  EXPECT_FALSE(EqualUniStringCStringASCIINoCase(nullptr, 0, "a"));
}

}  // namespace
