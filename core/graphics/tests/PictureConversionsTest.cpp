// Colour icons, masked pictures, picture handles and the picture file dialogs.
#include "core/graphics/PictureConversions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "core/base/files/VFile.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/nav/Navigation.h"
#include "platform/mosa/graphics/VPictureCodec.h"

namespace oldmosa {
namespace {

using namespace picturetest;

Handle ToHandle(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// The pixels of a picture's bitmap data (0xAARRGGBB).
std::vector<uint32_t> Pixels(const mosa::VPicture& picture) {
  std::vector<uint32_t> out;
  mosa::VPictureData* data = picture.RetainPictDataForDisplay();
  if (data == nullptr) return out;
  const std::vector<uint8_t> bytes = data->GetCodecBytes();
  data->Release();
  for (size_t i = 8; i + 4 <= bytes.size(); i += 4)
    out.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                  uint32_t(bytes[i + 3]) << 24);
  return out;
}

// A 'cicn' resource as stored: w x h, 4-bit indexes (x + y) % 16, a mask whose column 0 is
// clear, `colours` colour-table entries (value i, each channel i * 0x1111 + 0x0A, so its high
// byte is i * 0x11), and the given pixel type.
struct IconSpec {
  int16_t w = 8, h = 4;
  int colours = 16;
  int16_t pixelType = 0;
  int16_t pixelSize = 4;
  int16_t tableCountOverride = -2;  // the stored count - 1, when not -2
  size_t cutTo = 0;                 // the resource ends there, when not 0
};

std::vector<uint8_t> ColorIcon(const IconSpec& s) {
  const uint16_t pixRowBytes = uint16_t((s.w * s.pixelSize + 15) / 16 * 2);
  const uint16_t maskRowBytes = uint16_t((s.w + 15) / 16 * 2);
  std::vector<uint8_t> v;
  Put32(v, 0);
  Put16(v, 0x8000 | pixRowBytes);
  Put16(v, 0), Put16(v, 0), Put16(v, uint16_t(s.h)), Put16(v, uint16_t(s.w));
  Put16(v, 0), Put16(v, 0), Put32(v, 0), Put32(v, 0x00480000), Put32(v, 0x00480000);
  Put16(v, uint16_t(s.pixelType)), Put16(v, uint16_t(s.pixelSize)), Put16(v, 1), Put16(v, uint16_t(s.pixelSize));
  Put32(v, 0), Put32(v, 0), Put32(v, 0);
  for (int i = 0; i < 2; ++i) {  // mask and icon bit maps
    Put32(v, 0);
    Put16(v, maskRowBytes);
    Put16(v, 0), Put16(v, 0), Put16(v, uint16_t(s.h)), Put16(v, uint16_t(s.w));
  }
  Put32(v, 0);  // pixel data handle
  for (int16_t y = 0; y < s.h; ++y) {
    std::vector<uint8_t> row(maskRowBytes, 0xFF);
    row[0] = 0x7F;  // column 0 masked out
    v.insert(v.end(), row.begin(), row.end());
  }
  v.insert(v.end(), size_t(s.h) * maskRowBytes, 0xAA);  // one-bit icon
  Put32(v, 0), Put16(v, 0);
  Put16(v, uint16_t(s.tableCountOverride != -2 ? s.tableCountOverride : s.colours - 1));
  for (int i = 0; i < s.colours; ++i) {
    Put16(v, uint16_t(i));
    for (int c = 0; c < 3; ++c) Put16(v, uint16_t(i * 0x1111 + 0x0A));
  }
  for (int16_t y = 0; y < s.h; ++y) {
    std::vector<uint8_t> row(pixRowBytes, 0);
    for (int16_t x = 0; x < s.w && s.pixelSize == 4; ++x) {
      const uint8_t index = uint8_t((x + y) % 16);
      row[size_t(x / 2)] |= x % 2 == 0 ? uint8_t(index << 4) : index;
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  if (s.cutTo != 0) v.resize(s.cutTo);
  return v;
}

TEST(ColorIcons, IndexedIconWithMaskTakesTheTableColours) {
  for (int colours : {16, 15}) {
    SCOPED_TRACE(colours);
    IconSpec spec;
    spec.colours = colours;
    const std::vector<uint8_t> resource = ColorIcon(spec);
    Handle res = ToHandle(resource);
    Handle icon = ExpandColorIconResource(res);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(std::memcmp(*res, resource.data(), resource.size()), 0);  // untouched
    // The native record: its own blocks, base addresses inside it.
    auto* record = reinterpret_cast<CIcon*>(*icon);
    EXPECT_EQ(record->iconPMap.bounds.right, 8);
    EXPECT_EQ(record->iconPMap.pixelSize, 4);
    EXPECT_EQ((*record->iconPMap.pmTable)->ctSize, colours - 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record->iconMask.baseAddr), reinterpret_cast<uint8_t*>(record->iconMaskData));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record->iconBMap.baseAddr),
              reinterpret_cast<uint8_t*>(record->iconMaskData) + 2 * 4);
    EXPECT_EQ(GetHandleSize(record->iconData), 4 * 4);

    std::unique_ptr<mosa::VPicture> picture(NewPictureFromColorIcon(icon));
    ASSERT_EQ(picture->GetWidth(), 8);
    ASSERT_EQ(picture->GetHeight(), 4);
    const std::vector<uint32_t> px = Pixels(*picture);
    ASSERT_EQ(px.size(), 32u);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int index = (x + y) % 16;
        uint32_t expected = 0xFF000000u | uint32_t(index * 0x11) * 0x010101u;
        if (index >= colours) expected = 0xFF000000u;  // not in the table: opaque black
        if (x == 0) expected = 0;                      // masked out: transparent
        EXPECT_EQ(px[size_t(y * 8 + x)], expected) << x << "," << y;
      }
    }
    DisposeColorIconRecord(icon);
    DisposeHandle(res);
  }
}

TEST(ColorIcons, DirectPixelsStayAsTheNewBitmapHoldsThem) {
  IconSpec spec;
  spec.pixelType = 16;
  spec.pixelSize = 32;
  Handle res = ToHandle(ColorIcon(spec));
  Handle icon = ExpandColorIconResource(res);
  ASSERT_NE(icon, nullptr);
  std::unique_ptr<mosa::VPicture> picture(NewPictureFromColorIcon(icon));
  EXPECT_EQ(picture->GetWidth(), 8);
  EXPECT_EQ(picture->GetHeight(), 4);
  for (uint32_t p : Pixels(*picture)) EXPECT_EQ(p, 0u);
  DisposeColorIconRecord(icon);
  DisposeHandle(res);
}

TEST(ColorIcons, DamagedResourcesAreRefusedBeforeCopying) {
  const size_t whole = ColorIcon(IconSpec{}).size();
  struct Case {
    const char* what;
    IconSpec spec;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto edit) {
    IconSpec s;
    edit(s);
    cases.push_back({what, s});
  };
  add("no rows", [](IconSpec& s) { s.h = 0; });
  add("colour count past the end", [](IconSpec& s) { s.tableCountOverride = 200; });
  add("colour count below zero", [](IconSpec& s) { s.tableCountOverride = -5; });
  add("pixel data cut", [&](IconSpec& s) { s.cutTo = whole - 1; });
  add("colour table cut", [&](IconSpec& s) { s.cutTo = 82 + 16 + 4; });
  add("header only", [](IconSpec& s) { s.cutTo = 60; });
  for (const Case& c : cases) {
    Handle res = ToHandle(ColorIcon(c.spec));
    EXPECT_EQ(ExpandColorIconResource(res), nullptr) << c.what;
    DisposeHandle(res);
  }
  // Row bytes larger than the resource holds.
  std::vector<uint8_t> wide = ColorIcon(IconSpec{});
  wide[4] = 0xBF, wide[5] = 0xFF;
  Handle res = ToHandle(wide);
  EXPECT_EQ(ExpandColorIconResource(res), nullptr);
  DisposeHandle(res);
  EXPECT_EQ(ExpandColorIconResource(nullptr), nullptr);
  // A record too short to be one gives an empty picture.
  Handle tiny = NewHandleClear(8);
  std::unique_ptr<mosa::VPicture> empty(NewPictureFromColorIcon(tiny));
  EXPECT_TRUE(empty->IsEmpty());
  DisposeHandle(tiny);
}

TEST(MaskedPictures, TheMaskBecomesTheAlpha) {
  const int32_t w = 8, h = 4;
  const std::vector<uint32_t> px = QuadrantPixels(w, h);
  std::vector<uint32_t> maskPx(px.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) maskPx[size_t(y * w + x)] = x < w / 2 ? 0xFF000000u : 0xFFFFFFFFu;
  Handle pict = ToHandle(MakeDirectPICT(w, h, px, 1));
  Handle mask = ToHandle(MakePackBitsPICT(w, h, maskPx));
  EXPECT_EQ(NewPictureFromPICTAndMask(pict, nullptr), nullptr);
  EXPECT_EQ(NewPictureFromPICTAndMask(nullptr, mask), nullptr);
  Handle junk = ToHandle({1, 2, 3});
  EXPECT_EQ(NewPictureFromPICTAndMask(pict, junk), nullptr);
  std::unique_ptr<mosa::VPicture> picture(NewPictureFromPICTAndMask(pict, mask));
  ASSERT_NE(picture, nullptr);
  const std::vector<uint32_t> out = Pixels(*picture);
  ASSERT_EQ(out.size(), px.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t alpha = x < w / 2 ? 0xFF000000u : 0;
      EXPECT_EQ(out[size_t(y * w + x)], (px[size_t(y * w + x)] & 0xFFFFFF) | alpha) << x << "," << y;
    }
  DisposeHandle(junk);
  DisposeHandle(pict);
  DisposeHandle(mask);
}

TEST(PictureHandles, KindAndBlobBytes) {
  const std::vector<uint8_t> bytes = MakeDirectPICT(4, 4, QuadrantPixels(4, 4), 1);
  mosa::VPictureData* data = mosa::VPictureData::NewFromPICT(bytes.data(), bytes.size());
  mosa::VPicture pict(data);
  data->Release();
  const std::vector<uint32_t> px = QuadrantPixels(4, 4);
  data = mosa::VPictureData::NewBitmap(4, 4, px.data());
  mosa::VPicture bitmap(data);
  data->Release();
  EXPECT_TRUE(IsPICTPicture(&pict));
  EXPECT_FALSE(IsPICTPicture(&bitmap));
  EXPECT_FALSE(IsPICTPicture(nullptr));
  for (Handle h : {NewMacHandleFromPicture(&pict), NewMemoryHandleFromPicture(&pict)}) {
    ASSERT_NE(h, nullptr);
    mosa::VPicture back;
    EXPECT_EQ(back.LoadFromBytes(*h, GetHandleSize(h)), 0);
    EXPECT_TRUE(IsPICTPicture(&back));
    EXPECT_EQ(back.GetWidth(), 4);
    DisposeHandle(h);
  }
  EXPECT_EQ(NewMacHandleFromPicture(nullptr), nullptr);
}

class PictureDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    nav::Reset();
    dir_ = MakeTempDir();
  }
  void TearDown() override {
    EXPECT_EQ(nav::LiveDialogCount(), 0);
    nav::Reset();
    RemoveTree(dir_);
  }
  FSRef Ref(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return ref;
  }
  std::string dir_;
};

TEST_F(PictureDialogs, OpenRefusesFilesNoCodecReads) {
  const std::string text = dir_ + "/notes.txt", png = dir_ + "/a.png", fake = dir_ + "/text.png";
  ASSERT_TRUE(WriteFile(text, {'h', 'e', 'l', 'l', 'o'}));
  ASSERT_TRUE(WriteFile(fake, {'h', 'e', 'l', 'l', 'o'}));  // passes the dialog, not the codecs
  ASSERT_TRUE(WriteFile(png, MakePNG(4, 4, QuadrantPixels(4, 4))));
  for (auto [path, readable] : {std::pair{text, false}, {fake, false}, {png, true}}) {
    SCOPED_TRACE(path);
    const FSRef ref = Ref(path);
    std::vector<std::u16string> entries;
    nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
      entries = d.menuEntries();
      nav::Answer a;
      a.action = nav::Answer::kOpen;
      a.items = {ref};
      return a;
    });
    std::unique_ptr<VFile> file(ChoosePictureFileToOpen(nullptr));
    EXPECT_EQ(file != nullptr, readable);
    entries.resize(6);  // the dialog's own entries follow
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"PNG", u"JPEG", u"GIF", u"TIFF", u"BMP", u"PICT"}));
  }
  nav::SetResponder(nullptr);
  EXPECT_EQ(ChoosePictureFileToOpen(nullptr), nullptr);  // cancelled
}

TEST_F(PictureDialogs, SaveProposesTheSourceNameAndItsKind) {
  const std::vector<uint32_t> px = QuadrantPixels(4, 4);
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(4, 4, px.data());
  mosa::VPicture picture(data);
  data->Release();
  const FSRef folder = Ref(dir_);
  struct Case {
    const char* source;
    std::u16string proposed;
    const char* kind;  // null: none chosen
  } cases[] = {
      {"/photos/holiday.jpg", u"holiday.jpg", "JPEG"},
      {"scan.TIF", u"scan.TIF", "TIFF"},
      {"", u"", nullptr},
      {"/photos/notes.txt", u"notes.txt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    picture.SetSourceFileName(c.source);
    std::u16string shownName;
    std::optional<NavMenuItemSpec> selected;
    nav::SetResponder([&](nav::ScriptedDialog& d) -> std::optional<nav::Answer> {
      shownName = d.text(d.options().saveFileName);
      selected = d.selectedMenuItem();
      nav::Answer a;
      a.action = nav::Answer::kSave;
      a.folder = folder;
      a.name = u"out.pic";
      return a;
    });
    const mosa::VPictureCodec* kind = reinterpret_cast<const mosa::VPictureCodec*>(1);
    std::unique_ptr<VFile> file(ChoosePictureFileToSave(nullptr, &kind, &picture));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(shownName, c.proposed);
    if (c.kind != nullptr) {
      ASSERT_NE(kind, nullptr);
      EXPECT_EQ(kind->GetName(), c.kind);
      ASSERT_TRUE(selected.has_value());
      EXPECT_EQ(int32_t(selected->menuType), c.kind == std::string("JPEG") ? 1 : 3);  // entry - 1
    } else {
      EXPECT_EQ(kind, nullptr);
    }
  }
  nav::SetResponder(nullptr);
  const mosa::VPictureCodec* kind = nullptr;
  EXPECT_EQ(ChoosePictureFileToSave(nullptr, &kind, &picture), nullptr);  // cancelled
}

}  // namespace
}  // namespace oldmosa
