// Picture data values, the picture container, picture arrays, and pictures on the clipboard
// and in a drag.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/resources/VDragScrap.h"
#include "core/base/resources/VScrap.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/VArrayString.h"
#include "core/base/values/VImageData.h"
#include "core/base/values/VScalarValues.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

Handle MakePict(const std::string& bytes) {
  return GetMemoryMgr()->NewHandleFromData(bytes.data(), int32_t(bytes.size()));
}
std::string Bytes(Handle h) {
  if (h == nullptr) return "<null>";
  return std::string(*h, size_t(GetMemoryMgr()->GetHandleSize(h)));
}

// A framework picture of the tests: a PICT of the given frame holding only the end opcode.
mosa::VPicture* NewPictPicture(int16_t width, int16_t height) {
  const uint8_t bytes[] = {0, 16, 0, 0, 0, 0, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                           uint8_t(width), 0x00, 0x11, 0x02, 0xFF, 0x00, 0xFF};
  mosa::VPictureData* data = mosa::VPictureData::NewFromPICT(bytes, sizeof(bytes));
  auto* picture = new mosa::VPicture(data);
  data->Release();
  return picture;
}
std::string PictBytes(int16_t width, int16_t height) {
  std::unique_ptr<mosa::VPicture> p(NewPictPicture(width, height));
  Handle h = reinterpret_cast<Handle>(p->GetPicHandle());
  return std::string(*h, size_t(GetHandleSize(h)));
}

// A picture data of another kind (converted to PICT when put on a scrap).
class OtherPictData : public VPictData {
 public:
  int32_t GetDataKind() const override { return 2; }
  Handle NewPICTHandle() const override { return MakePict("converted"); }
};

TEST(PictureValues, KindsCopiesAndOwnership) {
  {
    VPictData pict(MakePict("PICTBYTES"));
    EXPECT_EQ(pict.GetValueKind(), kValueKind_ImageData);
    EXPECT_EQ(pict.GetDataKind(), kPictKind_Handle);
    EXPECT_FALSE(pict.IsConvertible());
    EXPECT_EQ(pict.CompareTo(pict), kValuesNotComparable);
    std::unique_ptr<VValue> copy(pict.Clone());
    auto* p = dynamic_cast<VPictData*>(copy.get());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->GetHandle(), pict.GetHandle());  // its own bytes
    EXPECT_EQ(Bytes(p->GetHandle()), "PICTBYTES");
    Handle h = pict.NewPICTHandle();
    EXPECT_EQ(Bytes(h), "PICTBYTES");
    GetMemoryMgr()->DisposeHandle(h);
    pict.Clear();
    EXPECT_EQ(pict.GetHandle(), nullptr);
    EXPECT_EQ(pict.NewPICTHandle(), nullptr);
    EXPECT_FALSE(pict.IsNull(-1));

    MOSA_VPictureData wrapped(NewPictPicture(30, 20));
    EXPECT_EQ(wrapped.GetDataKind(), kPictKind_Framework);
    EXPECT_EQ(wrapped.GetValueKind(), kValueKind_ImageData);
    h = wrapped.NewPICTHandle();
    EXPECT_EQ(Bytes(h), PictBytes(30, 20));
    EXPECT_NE(h, reinterpret_cast<Handle>(wrapped.GetPicture()->GetPicHandle()));
    GetMemoryMgr()->DisposeHandle(h);
    std::unique_ptr<VValue> wcopy(wrapped.Clone());
    const mosa::VPicture* copied = static_cast<MOSA_VPictureData*>(wcopy.get())->GetPicture();
    ASSERT_NE(copied, wrapped.GetPicture());
    EXPECT_EQ(copied->GetPicHandle(), wrapped.GetPicture()->GetPicHandle());  // shared data
    MOSA_VPictureData empty(nullptr);
    EXPECT_EQ(empty.NewPICTHandle(), nullptr);
    EXPECT_EQ(empty.GetHostPicture(), 0);
    std::unique_ptr<VValue> ecopy(empty.Clone());
    EXPECT_EQ(static_cast<MOSA_VPictureData*>(ecopy.get())->GetPicture(), nullptr);
  }
}

TEST(PictureValues, ArrayHoldsCopies) {
  VPictData pict(MakePict("abc"));
  VArrayImage images(2);
  images.AssignValue(pict, 1);
  images.SetImage(new MOSA_VPictureData(NewPictPicture(2, 2)), 2);
  std::unique_ptr<VValue> arrayCopy(images.Clone());
  auto* a = static_cast<VArrayImage*>(arrayCopy.get());
  EXPECT_EQ(Bytes(static_cast<VPictData*>(a->GetImage(1))->GetHandle()), "abc");
  EXPECT_NE(a->GetImage(1), images.GetImage(1));
  EXPECT_NE(static_cast<MOSA_VPictureData*>(a->GetImage(2))->GetPicture(),
            static_cast<MOSA_VPictureData*>(images.GetImage(2))->GetPicture());
  arrayCopy.reset();
}

// The host side of the clipboard: data by kind and one host picture.
std::map<std::u16string, std::string> sBoard;
intptr_t sHostPicture = 0;
int sBoardToken = 0;

int16_t PictureHost(int16_t selector, PluginCallBlockEx* block) {
  if (selector < 0) selector = int16_t(-selector);
  if (selector == 664) {
    block->pointer1 = reinterpret_cast<intptr_t>(&sBoardToken);
    return 0;
  }
  std::u16string kind(block->uName);
  switch (selector) {
    case 621:
      block->oldBlock.param2 = sBoard.count(kind) != 0;
      break;
    case 624: {
      const auto* bytes = reinterpret_cast<const char*>(block->oldBlock.handle);
      sBoard[kind].assign(bytes, bytes + block->oldBlock.param2);
      break;
    }
    case 646:
      sHostPicture = block->picture;
      break;
    case 638:
      block->picture = sHostPicture;
      break;
    default:
      block->oldBlock.error = -1;
  }
  return 0;
}

class PictureScrap : public ::testing::Test {
 protected:
  void SetUp() override {
    sBoard.clear();
    sHostPicture = 0;
    SetHostEntries(nullptr, PictureHost);
  }
  void TearDown() override {
    SetHostEntries(nullptr, nullptr);
    SetHostPictureAdopter(nullptr);
  }
};

TEST_F(PictureScrap, ClipboardPicturesByKind) {
  VClipScrap clip;
  VPictData pict(MakePict("PICTDATA"));
  EXPECT_TRUE(clip.PutPicture(pict));
  EXPECT_EQ(sBoard[u"PICT"], "PICTDATA");
  OtherPictData other;
  EXPECT_TRUE(clip.PutPicture(other));
  EXPECT_EQ(sBoard[u"PICT"], "converted");
  VPictData none;
  EXPECT_FALSE(clip.PutPicture(none));

  MOSA_VPictureData wrapped(NewPictPicture(8, 8));
  EXPECT_TRUE(clip.PutPicture(wrapped));
  EXPECT_EQ(sHostPicture, wrapped.GetHostPicture());
  EXPECT_EQ(sBoard[u"PICT"], "converted");  // not stored as PICT
  MOSA_VPictureData empty(nullptr);
  EXPECT_FALSE(clip.PutPicture(empty));

  // Without an adopter the host picture is not taken.
  EXPECT_EQ(clip.GetScrapPicture(), nullptr);
  SetHostPictureAdopter([](intptr_t host) -> mosa::VPicture* {
    return new mosa::VPicture(*reinterpret_cast<const mosa::VPicture*>(host));
  });
  std::unique_ptr<VPictData> back(clip.GetScrapPicture());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetDataKind(), kPictKind_Framework);
  EXPECT_EQ(static_cast<MOSA_VPictureData*>(back.get())->GetPicture()->GetPicHandle(),
            wrapped.GetPicture()->GetPicHandle());
  sHostPicture = 0;
  EXPECT_EQ(clip.GetScrapPicture(), nullptr);
}

TEST_F(PictureScrap, BaseScrapRefusesFrameworkPictures) {
  // The drag holder keeps the base rule: a framework picture is not put.
  VDragScrap drag;
  MOSA_VPictureData wrapped(NewPictPicture(4, 4));
  EXPECT_FALSE(drag.PutPicture(wrapped));
  EXPECT_EQ(drag.CountAvailableKinds(), 0);
}

TEST(DragScrap, DataByKindTextAndPictures) {
  VDragScrap drag;
  EXPECT_EQ(drag.CountAvailableKinds(), 0);
  EXPECT_EQ(drag.GetScrapPicture(), nullptr);
  VStr<255> text;
  text.FromUniCString(u"drag me");
  ASSERT_TRUE(drag.PutText(text));
  EXPECT_EQ(drag.CountAvailableKinds(), 2);
  EXPECT_EQ(drag.GetKind(1), kScrapKindUnicodeText);
  EXPECT_EQ(drag.GetKind(2), kScrapKindText);
  EXPECT_EQ(drag.GetKind(3), 0u);
  std::unique_ptr<VString> back(drag.NewTextFromScrap());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->CompareTo(text, true), 0);

  VPictData pict(MakePict("P1"));
  ASSERT_TRUE(drag.PutPicture(pict));
  VPictData pict2(MakePict("P22"));
  ASSERT_TRUE(drag.PutPicture(pict2));  // replaces
  EXPECT_EQ(drag.CountAvailableKinds(), 3);
  EXPECT_EQ(drag.GetDataSize(kScrapKindPicture), 3);
  std::unique_ptr<VPictData> got(drag.GetScrapPicture());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(Bytes(got->GetHandle()), "P22");

  EXPECT_FALSE(drag.PutData(0x41424344, nullptr, 4));
  EXPECT_FALSE(drag.PutData(0x41424344, "x", -1));
  EXPECT_TRUE(drag.PutData(0x41424344, nullptr, 0));
  EXPECT_TRUE(drag.HasKind(0x41424344));
  Handle h = drag.GetData(0x41424344);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetMemoryMgr()->GetHandleSize(h), 0);
  GetMemoryMgr()->DisposeHandle(h);
  EXPECT_EQ(drag.GetData(0x5A5A5A5A), nullptr);
  drag.Empty();
  EXPECT_EQ(drag.CountAvailableKinds(), 0);
}

}  // namespace
}  // namespace oldmosa
