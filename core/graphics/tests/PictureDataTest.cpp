// Picture data values (frame size, stored forms, hexadecimal text, errors), the image parsers,
// the PICT opcode walker and the component-size fix-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VPtrStream.h"
#include "core/base/values/VImageData.h"
#include "core/graphics/FixPICTBeforeDrawing.h"
#include "core/graphics/VImageParser.h"
#include "core/graphics/VPictureShape.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPictureCodec.h"

namespace oldmosa {
namespace {

using namespace picturetest;

Handle DataTestToHandle(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

std::vector<uint8_t> BytesOf(Handle h) {
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

// A picture of the frame (top, left, bottom, right) holding only the end opcode.
std::vector<uint8_t> Framed(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  std::vector<uint8_t> v;
  Put16(v, 16);
  Put16(v, uint16_t(top)), Put16(v, uint16_t(left)), Put16(v, uint16_t(bottom)), Put16(v, uint16_t(right));
  Put16(v, 0x0011), Put16(v, 0x02FF), Put16(v, 0x00FF);
  return v;
}

TEST(PictureData, FrameSizeAndOwnership) {
  VPictData data(DataTestToHandle(Framed(10, 20, 110, 220)), true);
  EXPECT_EQ(data.GetWidth(), 200);
  EXPECT_EQ(data.GetHeight(), 100);
  int32_t w = 0, h = 0;
  data.GetSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  EXPECT_EQ(data.GetDataKind(), kPictKind_Handle);
  EXPECT_TRUE(data.HasData());

  VPictData none;
  EXPECT_EQ(none.GetWidth(), 0);
  EXPECT_EQ(none.GetHeight(), 0);
  EXPECT_FALSE(none.HasData());

  // A handle not owned outlives the data; an owned one goes with it.
  Handle kept = DataTestToHandle(Framed(0, 0, 5, 5));
  {
    VPictData borrowed;
    borrowed.SetHandle(kept, false);
    EXPECT_FALSE(borrowed.OwnsHandle());
  }
  EXPECT_EQ(GetHandleSize(kept), 16);
  // Detaching hands the handle over.
  {
    VPictData owner(kept, true);
    EXPECT_EQ(owner.DetachHandle(), kept);
    EXPECT_FALSE(owner.HasData());
  }
  EXPECT_EQ(GetHandleSize(kept), 16);
  // Copies: bytes, and another data of kind 1.
  VPictData copy(*reinterpret_cast<const uint8_t* const*>(kept), 16);
  EXPECT_EQ(BytesOf(copy.GetHandle()), Framed(0, 0, 5, 5));
  VPictData fromOther(static_cast<const VImageData&>(copy));
  EXPECT_NE(fromOther.GetHandle(), copy.GetHandle());
  EXPECT_EQ(BytesOf(fromOther.GetHandle()), Framed(0, 0, 5, 5));
  DisposeHandle(kept);
}

TEST(PictureData, StoredFormsReadBackAsAnOwningHandle) {
  const std::vector<uint8_t> bytes = Framed(0, 0, 30, 40);
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "plain");
    VPictData data(DataTestToHandle(bytes), true);
    VHandleStream out;
    ASSERT_EQ(out.OpenWriting(), 0);
    ASSERT_EQ(data.WriteToStream(&out, typed ? kValueStreamTag : 0), 0);
    out.CloseWriting(true);
    std::vector<uint8_t> expected;
    auto le32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) expected.push_back(uint8_t(v >> (8 * i)));
    };
    if (typed) le32(10), le32(1);
    le32(uint32_t(bytes.size()));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    const std::vector<uint8_t> written = BytesOf(out.GetHandle());
    ASSERT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + long(expected.size())), expected);

    VPtrStream in(written.data(), int32_t(expected.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    int32_t kind = 1;
    if (typed) {
      EXPECT_EQ(in.ReadLong(), 10);
      kind = in.ReadLong();
    }
    std::unique_ptr<VImageData> back(NewImageDataOfKind(kind));
    ASSERT_NE(back, nullptr);
    // A borrowed handle is forgotten, not written over.
    Handle borrowed = DataTestToHandle({1, 2, 3});
    back->SetHandle(borrowed, false);
    EXPECT_EQ(back->ReadFromStream(&in, 0), 0);
    EXPECT_NE(back->GetHandle(), borrowed);
    EXPECT_TRUE(static_cast<VPictData*>(back.get())->OwnsHandle());
    EXPECT_EQ(BytesOf(back->GetHandle()), bytes);
    EXPECT_EQ(BytesOf(borrowed), (std::vector<uint8_t>{1, 2, 3}));
    DisposeHandle(borrowed);
  }
  // No data: size 0. A size past the stream's end is refused before anything is made.
  VPictData none;
  VHandleStream out;
  out.OpenWriting();
  none.WriteToStream(&out, 0);
  out.CloseWriting(true);
  EXPECT_EQ(BytesOf(out.GetHandle()), (std::vector<uint8_t>{0, 0, 0, 0}));
  const uint8_t huge[] = {0xF0, 0xFF, 0xFF, 0x7F, 1, 2};
  VPtrStream in(huge, sizeof huge);
  in.OpenReading();
  VPictData reader;
  EXPECT_EQ(reader.ReadFromStream(&in, 0), kErrEndOfData);
  EXPECT_FALSE(reader.HasData());
}

TEST(PictureData, FrameworkPicturesStoreTheirPICTWithKind109) {
  const std::vector<uint8_t> bytes = MakeDirectPICT(6, 3, QuadrantPixels(6, 3), 1);
  mosa::VPictureData* data = mosa::VPictureData::NewFromPICT(bytes.data(), bytes.size());
  ASSERT_NE(data, nullptr);
  MOSA_VPictureData wrapped(new mosa::VPicture(data));
  data->Release();
  EXPECT_EQ(wrapped.GetDataKind(), kPictKind_Framework);
  EXPECT_EQ(wrapped.GetWidth(), 6);
  EXPECT_EQ(wrapped.GetHeight(), 3);
  VHandleStream out;
  ASSERT_EQ(out.OpenWriting(), 0);
  ASSERT_EQ(wrapped.WriteToStream(&out, kValueStreamTag), 0);
  out.CloseWriting(true);
  const std::vector<uint8_t> written = BytesOf(out.GetHandle());
  VPtrStream in(written.data(), int32_t(written.size()));
  in.OpenReading();
  EXPECT_EQ(in.ReadLong(), 10);
  const int32_t kind = in.ReadLong();
  EXPECT_EQ(kind, kPictKind_Framework);
  EXPECT_EQ(in.ReadLong(), int32_t(bytes.size()));
  in.SetPos(8);
  std::unique_ptr<VImageData> back(NewImageDataOfKind(kind));
  ASSERT_EQ(back->ReadFromStream(&in, 0), 0);
  const mosa::VPicture* picture = static_cast<MOSA_VPictureData*>(back.get())->GetPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetData(), bytes);
  EXPECT_EQ(NewImageDataOfKind(7), nullptr);
}

TEST(PictureData, HexadecimalText) {
  struct Case {
    const char* text;
    char terminator;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"0A\n1b}", '}', {0x0A, 0x1B}},
      {"0A\r\n1b}rest", '}', {0x0A, 0x1B}},
      {"ff00", '}', {0xFF, 0x00}},      // the stream's end stops it
      {"ff0", '}', {0xFF}},             // a last half byte is dropped
      {"}", '}', {}},
      {"g1", '}', {uint8_t(-1 * 16 + 1)}},  // not a digit: -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VPtrStream in(c.text, int32_t(std::strlen(c.text)));
    in.OpenReading();
    VPictData data(DataTestToHandle({9, 9}), true);
    EXPECT_EQ(data.ReadHexData(&in, c.terminator), 0);
    ASSERT_NE(data.GetHandle(), nullptr);
    EXPECT_TRUE(data.OwnsHandle());
    EXPECT_EQ(BytesOf(data.GetHandle()), c.expected);
  }
}

TEST(PictureData, FirstAndLastErrors) {
  VPictData data;
  EXPECT_FALSE(data.SetError(0, 0));
  EXPECT_EQ(data.GetFirstError().number, 0);
  EXPECT_TRUE(data.SetError(100, 0));
  EXPECT_TRUE(data.SetError(600, 0));
  EXPECT_FALSE(data.SetError(0, 0));
  EXPECT_EQ(data.GetFirstError().number, 100);
  EXPECT_EQ(data.GetLastError().number, 600);
}

TEST(ImageParsers, OnlyThePICTParserOpens) {
  const std::vector<uint8_t> pict = Framed(0, 0, 1, 1);
  for (int32_t id : {1, 105}) {
    VPtrStream stream(pict.data(), int32_t(pict.size()));
    std::unique_ptr<VImageParser> parser(NewImageParser(id, &stream, false));
    auto* p = dynamic_cast<VPictParser*>(parser.get());
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->GetPictLength(), -1);
    EXPECT_EQ(p->Open(), 0);
    EXPECT_EQ(p->GetPictLength(), int32_t(pict.size()));
    EXPECT_EQ(p->Open(), kErrAlreadyOpen);
    EXPECT_EQ(p->MakePictureData(), nullptr);
    p->Close();
    EXPECT_EQ(p->GetPictLength(), -1);
  }
  for (int32_t id : {2, 3, 4, 5, 100, 101, 102, 103, 104, 106}) {
    VPtrStream stream(pict.data(), int32_t(pict.size()));
    std::unique_ptr<VImageParser> parser(NewImageParser(id, &stream, true));
    ASSERT_NE(parser, nullptr) << id;
    EXPECT_EQ(dynamic_cast<VPictParser*>(parser.get()), nullptr);
    EXPECT_EQ(parser->Open(), -2) << id;
    EXPECT_EQ(parser->MakePictureData(), nullptr);
    EXPECT_EQ(parser->GetFirstQuery(), 0);
  }
  for (int32_t id : {0, 6, 7, 99, 107}) EXPECT_EQ(NewImageParser(id, nullptr, false), nullptr) << id;
  EXPECT_NE(dynamic_cast<VWmfParser*>(std::unique_ptr<VImageParser>(NewImageParser(3, nullptr, false)).get()), nullptr);
  EXPECT_EQ(ParserIdForFileType('PICT'), 1);
  EXPECT_EQ(ParserIdForFileType('QTIM'), 105);
  EXPECT_EQ(ParserIdForFileType('TEXT'), 0);
}

int32_t Find(const std::vector<uint8_t>& bytes, uint16_t opcode, bool header) {
  VPtrStream stream(bytes.data(), int32_t(bytes.size()));
  VPictParser parser(&stream, header);
  if (parser.Open() != 0) return -99;
  const int32_t at = FindPICTOpcode(&parser, opcode);
  parser.Close();
  return at;
}

TEST(PICTWalker, FindsOpcodesWithAndWithoutTheFileHeader) {
  const std::vector<uint32_t> px = QuadrantPixels(12, 6);
  // Header opcodes from 10: version (4), extended header (26), clip region (12), then the image at 52.
  const std::vector<uint8_t> direct = MakeDirectPICT(12, 6, px, 1);
  const std::vector<uint8_t> packed = MakePackBitsPICT(12, 6, px);
  std::vector<uint8_t> filed(512, 0xEE);
  filed.insert(filed.end(), direct.begin(), direct.end());
  EXPECT_EQ(Find(direct, 0x009A, false), 52);
  EXPECT_EQ(Find(filed, 0x009A, true), 564);
  EXPECT_EQ(Find(direct, 0x0C00, false), 14);
  EXPECT_EQ(Find(filed, 0x0C00, true), 526);
  EXPECT_EQ(Find(packed, 0x0098, false), 52);
  EXPECT_EQ(Find(direct, 0x0098, false), -1);
  EXPECT_EQ(Find(packed, 0x009A, false), -1);
  // The walk reaches the end over every image's data.
  EXPECT_EQ(Find(direct, 0x00FF, false), int32_t(direct.size()) - 2);
  EXPECT_EQ(Find(MakeDirectPICT(12, 6, px, 4), 0x00FF, false), int32_t(MakeDirectPICT(12, 6, px, 4).size()) - 2);
  EXPECT_EQ(Find(MakePackBitsPICT(300, 3, QuadrantPixels(300, 3)), 0x00FF, false),
            int32_t(MakePackBitsPICT(300, 3, QuadrantPixels(300, 3)).size()) - 2);
  // A closed parser answers -1.
  VPtrStream stream(direct.data(), int32_t(direct.size()));
  VPictParser closed(&stream, false);
  EXPECT_EQ(FindPICTOpcode(&closed, 0x009A), -1);
}

uint16_t ComponentSizeAt(Handle h, size_t opcodeAt) {
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return uint16_t(p[opcodeAt + 38] << 8 | p[opcodeAt + 39]);
}

TEST(PICTWalker, ClampLowersComponentSizesAbove8) {
  const std::vector<uint32_t> px = QuadrantPixels(8, 4);
  std::vector<uint8_t> deep = MakeDirectPICT(8, 4, px, 1);
  deep[52 + 39] = 16;
  Handle h = DataTestToHandle(deep);
  HLock(h);
  const SInt8 before = HGetState(h);
  EXPECT_TRUE(ClampPICTComponentSize(h));
  EXPECT_EQ(HGetState(h), before);
  EXPECT_EQ(ComponentSizeAt(h, 52), 8);
  EXPECT_FALSE(ClampPICTComponentSize(h));  // all 8 now
  DisposeHandle(h);

  // A handle that ends inside the component size: c + 38 < size holds, c + 40 <= size does not.
  std::vector<uint8_t> cut(deep.begin(), deep.begin() + 52 + 39);
  Handle c = DataTestToHandle(cut);
  EXPECT_FALSE(ClampPICTComponentSize(c));
  EXPECT_EQ(BytesOf(c), cut);
  DisposeHandle(c);
  EXPECT_FALSE(ClampPICTComponentSize(nullptr));
}

TEST(PICTWalker, FixBeforeDrawingPassesTwoClipRegions) {
  const std::vector<uint32_t> px = QuadrantPixels(8, 4);
  std::vector<uint8_t> pict = MakeDirectPICT(8, 4, px, 1);
  pict[52 + 39] = 16;
  // A second clip region right after the first.
  const std::vector<uint8_t> clip{0x00, 0x01, 0x00, 0x0A, 0, 0, 0, 0, 0, 4, 0, 8};
  pict.insert(pict.begin() + 52, clip.begin(), clip.end());
  Handle h = DataTestToHandle(pict);
  FixPICTBeforeDrawing(h);
  EXPECT_EQ(ComponentSizeAt(h, 64), 8);
  DisposeHandle(h);
}

TEST(PICTWalker, TruncatedPicturesAreNeverReadPastTheirEnd) {
  const std::vector<uint32_t> px = QuadrantPixels(10, 5);
  std::vector<uint8_t> deep4 = MakeDirectPICT(10, 5, px, 4);
  deep4[52 + 39] = 16;
  for (const std::vector<uint8_t>& whole :
       {MakeDirectPICT(10, 5, px, 1), deep4, MakePackBitsPICT(10, 5, px), MakePackBitsPICT(260, 2, QuadrantPixels(260, 2))}) {
    for (size_t n = 0; n < whole.size(); ++n) {
      // Exactly n bytes: the sanitizer reports any read past them.
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
      Handle h = DataTestToHandle(cut);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*h);
      VPtrStream stream(bytes, int32_t(n));
      VPictParser parser(&stream, false);
      ASSERT_EQ(parser.Open(), 0);
      FindPICTOpcode(&parser, 0x00FF);
      parser.Close();
      ClampPICTComponentSize(h);
      FixPICTBeforeDrawing(h);
      mosa::VBitmapImage image;
      mosa::BitmapFromPICT(bytes, n, image);
      DisposeHandle(h);
    }
  }
}

}  // namespace
}  // namespace oldmosa

namespace oldmosa {
namespace {

TEST(PictureShape, TakesTheDataSize) {
  VPicture shape(new VPictData(DataTestToHandle(Framed(10, 20, 110, 220)), true));
  EXPECT_EQ(shape.GetWidth(), 200);
  EXPECT_EQ(shape.GetHeight(), 100);
  EXPECT_EQ(shape.GetDisplayMode(), 1);
  EXPECT_EQ(shape.GetTransferMode(), 0);
  VPicture none(nullptr);
  EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
}  // namespace oldmosa
