// Picture import and export through the picture components: fixture files of every kind, the
// error pair, round trips, a failing exporter, the component lists and the QuickTime version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "core/base/files/VFile.h"
#include "core/base/values/VImageData.h"
#include "core/graphics/QuickTimeComponents.h"
#include "core/graphics/QuickTimeVersion.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPictureCodec.h"

namespace oldmosa {
namespace {

using namespace picturetest;

class PictureImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    SetQuickTimeVersionSource(nullptr);
    InitQuickTimeVersion();
  }
  void TearDown() override {
    SetQuickTimeVersionSource(nullptr);
    InitQuickTimeVersion();
    RemoveTree(dir_);
  }
  std::unique_ptr<VFile> File(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t type = 0) {
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    return std::make_unique<VFile>(ref, type, 0);
  }
  static mosa::VBitmapImage Play(PicHandle pict) {
    mosa::VBitmapImage image;
    EXPECT_TRUE(mosa::BitmapFromPICT(reinterpret_cast<const uint8_t*>(*pict),
                                     size_t(GetHandleSize(reinterpret_cast<Handle>(pict))), image));
    return image;
  }
  std::string dir_;
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

TEST_F(PictureImportTest, FixtureFilesOfEveryKindImportToTheirSizeAndPixels) {
  const int32_t w = 24, h = 16;
  const std::vector<uint32_t> px = QuadrantPixels(w, h);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int tolerance;
    bool keepsPICT;  // the picture is the file's own PICT
  };
  std::vector<uint8_t> withHeader(512, 0);
  const std::vector<uint8_t> direct1 = MakeDirectPICT(w, h, px, 1);
  withHeader.insert(withHeader.end(), direct1.begin(), direct1.end());
  const std::vector<Case> cases = {
      {"a.png", MakePNG(w, h, px), 0, false},
      {"a.jpg", MakeJPEG(w, h, px), 24, false},
      {"a.gif", MakeGIF(w, h, px), 0, false},
      {"a.tif", MakeTIFF(w, h, px), 0, false},
      {"a.bmp", MakeBMP24(w, h, px), 0, false},
      {"packbits.pict", MakePackBitsPICT(w, h, px), 0, true},
      {"direct1.pict", direct1, 0, true},
      {"direct4.pict", MakeDirectPICT(w, h, px, 4), 0, true},
      {"header.pict", withHeader, 0, true},
      {"wide-packbits.pict", MakePackBitsPICT(300, 4, QuadrantPixels(300, 4)), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = File(c.name, c.bytes);
    int32_t error = -1, component = -1;
    PicHandle pict = ImportPictureFromFile(file.get(), &error, &component);
    ASSERT_NE(pict, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(component, 0);
    const bool wide = std::string(c.name).rfind("wide", 0) == 0;
    const int32_t ew = wide ? 300 : w, eh = wide ? 4 : h;
    Rect frame;
    QDGetPictureBounds(pict, &frame);
    EXPECT_EQ(frame.right - frame.left, ew);
    EXPECT_EQ(frame.bottom - frame.top, eh);
    if (c.keepsPICT) {
      const size_t skip = c.bytes.size() - size_t(GetHandleSize(reinterpret_cast<Handle>(pict)));
      EXPECT_EQ(0, std::memcmp(*pict, c.bytes.data() + skip, c.bytes.size() - skip));
    }
    const mosa::VBitmapImage image = Play(pict);
    ASSERT_EQ(image.width, ew);
    ASSERT_EQ(image.height, eh);
    // A pixel inside each quadrant, away from the edges a lossy codec blurs.
    for (auto [x, y] : {std::pair{2, 2}, {ew - 3, 2}, {2, eh - 1}, {ew - 3, eh - 1}}) {
      EXPECT_TRUE(Near(image.At(x, y), QuadrantColour(x, y, ew, eh), c.tolerance))
          << x << "," << y << " " << std::hex << image.At(x, y);
    }
    if (c.tolerance == 0) {
      for (int32_t y = 0; y < eh; ++y)
        for (int32_t x = 0; x < ew; ++x) ASSERT_EQ(image.At(x, y), QuadrantColour(x, y, ew, eh)) << x << "," << y;
    }
    DisposeHandle(reinterpret_cast<Handle>(pict));
  }
}

TEST_F(PictureImportTest, FilesThatAreNotPicturesGive600AndNoPicture) {
  const std::vector<uint8_t> png = MakePNG(8, 8, QuadrantPixels(8, 8));
  std::vector<uint8_t> cutPNG(png.begin(), png.begin() + long(png.size() / 2));
  std::vector<uint8_t> version1{0, 20, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0xFF};  // not read here
  const std::string text = "just some words\n";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"notes.txt", std::vector<uint8_t>(text.begin(), text.end())},
      {"cut.png", cutPNG},
      {"version1.pict", version1},
      {"nothing.png", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = File(c.name, c.bytes, 'TEXT');
    int32_t error = 0, component = -1;
    PicHandle pict = ImportPictureFromFile(file.get(), &error, &component);
    EXPECT_EQ(pict, nullptr);
    EXPECT_EQ(error, 600);
    EXPECT_EQ(component, 0);
    // Picture data records the error and holds nothing.
    VPictData data;
    data.SetFromFile(file.get());
    EXPECT_FALSE(data.HasData());
    EXPECT_EQ(data.GetFirstError().number, 600);
    EXPECT_EQ(data.GetLastError().number, 600);
  }
  // A missing file too.
  FSRef ref{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir_.c_str()), &ref, nullptr), noErr);
  VFile missing(ref, 0, 0);
  int32_t error = 0;
  EXPECT_EQ(ImportPictureFromFile(&missing, &error), nullptr);
  EXPECT_EQ(error, 600);
}

TEST_F(PictureImportTest, PictureDataReadsAFileThroughTheComponents) {
  auto file = File("b.png", MakePNG(30, 20, QuadrantPixels(30, 20)));
  VPictData data;
  data.SetFromFile(file.get());
  ASSERT_TRUE(data.HasData());
  EXPECT_TRUE(data.OwnsHandle());
  EXPECT_EQ(data.GetWidth(), 30);
  EXPECT_EQ(data.GetHeight(), 20);
  EXPECT_EQ(data.GetFirstError().number, 0);
}

TEST_F(PictureImportTest, ExportThenImportRoundTrips) {
  const int32_t w = 20, h = 12;
  const std::vector<uint32_t> px = QuadrantPixels(w, h);
  const std::vector<uint8_t> source = MakePackBitsPICT(w, h, px);
  Handle pict = NewHandle(Size(source.size()));
  std::memcpy(*pict, source.data(), source.size());
  struct Case {
    uint32_t subType;
    int tolerance;
  } cases[] = {{'PICT', 0}, {'PNGf', 0}, {'TIFF', 0}, {'BMPf', 0}, {'GIFf', 0}, {'JPEG', 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subType);
    Handle out = ExportPictureToHandle(reinterpret_cast<PicHandle>(pict), c.subType);
    ASSERT_NE(out, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*out);
    const size_t size = size_t(GetHandleSize(out));
    const mosa::VPictureCodec* codec = mosa::VPictureCodecFactory::Get().FindByData(bytes, size);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->GetSubType(), c.subType);
    int32_t error = -1;
    PicHandle back = ImportPictureFromBytes(bytes, size, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    if (c.subType == 'PICT') {
      // The very same picture.
      ASSERT_EQ(size_t(GetHandleSize(reinterpret_cast<Handle>(back))), source.size());
      EXPECT_EQ(0, std::memcmp(*back, source.data(), source.size()));
    }
    const mosa::VBitmapImage image = Play(back);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // A lossy codec blurs the edges between the quadrants.
        const bool edge = std::abs(x - w / 2) < 3 || std::abs(y - h / 2) < 3;
        if (c.tolerance == 0 || !edge)
          ASSERT_TRUE(Near(image.At(x, y), px[size_t(y) * size_t(w) + size_t(x)], c.tolerance)) << x << "," << y;
      }
    }
    DisposeHandle(reinterpret_cast<Handle>(back));
    DisposeHandle(out);
  }
  // Unknown exporters and missing pictures give null.
  EXPECT_EQ(ExportPictureToHandle(reinterpret_cast<PicHandle>(pict), 'XXXX'), nullptr);
  EXPECT_EQ(ExportPictureToHandle(nullptr, 'PNGf'), nullptr);
  DisposeHandle(pict);
}

// An exporter that fails in the middle of its work.
class FailingCodec : public mosa::VPictureCodec {
 public:
  FailingCodec() : VPictureCodec("test.failing", "Failing", 'FAIL', 'FAIL', {"fail"}, true) {}
  bool CheckData(const uint8_t*, size_t) const override { return false; }
  bool Decode(const uint8_t*, size_t, mosa::VBitmapImage&) const override { return false; }
  bool Encode(const mosa::VBitmapImage& image, std::vector<uint8_t>& out) const override {
    out.assign(100, 0xAB);  // some output written, then the failure
    ++calls;
    return false;
  }
  mutable int calls = 0;
};

TEST_F(PictureImportTest, AnExporterFailingMidExportGivesNull) {
  auto& factory = mosa::VPictureCodecFactory::Get();
  auto* failing = static_cast<const FailingCodec*>(factory.Register(std::make_unique<FailingCodec>()));
  const std::vector<uint8_t> source = MakeDirectPICT(4, 4, QuadrantPixels(4, 4), 1);
  Handle pict = NewHandle(Size(source.size()));
  std::memcpy(*pict, source.data(), source.size());
  EXPECT_EQ(ExportPictureToHandle(reinterpret_cast<PicHandle>(pict), 'FAIL'), nullptr);
  EXPECT_EQ(failing->calls, 1);
  factory.Unregister(failing);
  // Below QuickTime 4.0 nothing is exported.
  SetQuickTimeVersionSource([] { return int32_t(0x03508000); });
  InitQuickTimeVersion();
  EXPECT_EQ(ExportPictureToHandle(reinterpret_cast<PicHandle>(pict), 'PNGf'), nullptr);
  DisposeHandle(pict);
}

TEST_F(PictureImportTest, ComponentListsFollowTheQuickTimeVersion) {
  EXPECT_GE(GetQuickTimeVersion(), kQuickTime4);
  auto names = [](std::vector<VQT_IEComponentInfo*>* list) {
    std::vector<uint32_t> out;
    for (VQT_IEComponentInfo* info : *list) {
      out.push_back(info->fComponentSubType);
      delete info;
    }
    delete list;
    return out;
  };
  const std::vector<uint32_t> writers = {'PNGf', 'JPEG', 'GIFf', 'TIFF', 'BMPf', 'PICT'};
  std::unique_ptr<std::vector<VQT_IEComponentInfo*>> exporters(ListGraphicsComponents(kGraphicsExporterType));
  ASSERT_EQ(exporters->size(), writers.size());
  VQT_IEComponentInfo* jpeg = (*exporters)[1];
  EXPECT_EQ(jpeg->fComponentType, kGraphicsExporterType);
  EXPECT_EQ(jpeg->fExtension, uint32_t('jpg '));
  EXPECT_EQ(jpeg->fFileType, uint32_t('JPEG'));
  EXPECT_EQ(jpeg->fName.GetLength(), 4);
  EXPECT_EQ(names(exporters.release()), writers);

  // QuickTime 3.x: the PICT importer's export list, typed 'grip' with creator 'ogle'.
  SetQuickTimeVersionSource([] { return int32_t(0x03508000); });
  InitQuickTimeVersion();
  std::unique_ptr<std::vector<VQT_IEComponentInfo*>> old(ListGraphicsComponents(kGraphicsExporterType));
  ASSERT_EQ(old->size(), writers.size());
  for (VQT_IEComponentInfo* info : *old) {
    EXPECT_EQ(info->fComponentType, kGraphicsImporterType);
    EXPECT_EQ(info->fFileCreator, uint32_t('ogle'));
    EXPECT_EQ(info->fInfo.GetLength(), 0);
  }
  EXPECT_EQ(names(old.release()), writers);

  // Earlier: nothing.
  SetQuickTimeVersionSource([] { return int32_t(0x02000000); });
  InitQuickTimeVersion();
  EXPECT_TRUE(names(ListGraphicsComponents(kGraphicsExporterType)).empty());
}

TEST_F(PictureImportTest, CompressingKeepsWhatTheCodecKeeps) {
  const std::vector<uint8_t> source = MakeDirectPICT(16, 16, QuadrantPixels(16, 16), 4);
  VPictData from(source.data(), int32_t(source.size()));
  VPictData to(NewEmptyPicture(), true);
  EXPECT_EQ(to.GetWidth(), 0);
  VQTCompressionSettings settings;
  EXPECT_EQ(CompressPictureData(&from, &to, settings), 0);
  EXPECT_EQ(to.GetWidth(), 16);
  EXPECT_EQ(to.GetHeight(), 16);
  settings.codecType = 'none';
  EXPECT_EQ(CompressPictureData(&from, &to, settings), -8961);
  VPictData empty;
  settings.codecType = 'jpeg';
  EXPECT_EQ(CompressPictureData(&empty, &to, settings), -50);
}

}  // namespace
}  // namespace oldmosa
