// End to end: push button, check box, left scroll arrow, whole scroll bar and disclosure box in
// the Windows, theme and printer looks, drawn through the painter into one image. The Windows
// and printer rows must match the golden image; the whole image is kept for review.
#include <cstdio>
#include <string>

#include "core/base/strings/VUniString.h"
#include "core/controls/tests/LookTestSupport.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa::looktest {
namespace {

constexpr int16_t kGoldenCell = 48, kGoldenRow = 32;
constexpr int16_t kGoldenLooks[3] = {2, 4, 7};

class LookGolden : public LookTableTest {};

TEST_F(LookGolden, PartsInThreeLooksMatchTheGoldenImage) {
  LibraryResources resources;
  ASSERT_TRUE(resources.IsOpen());
  LookWorld world(kGoldenCell * 5, kGoldenRow * 3);
  VPainter& painter = *world.painter;
  VStr<31> ok("OK"), check("Ck");
  VLookScrollBlock block{0, 100, 30, 20, 0};
  for (int32_t row = 0; row < 3; ++row) {
    painter.SetLook(kGoldenLooks[row]);
    const int32_t y = row * kGoldenRow + 4;
    painter.SetFontFromLook(2);
    painter.DrawLookBox(9, 0, 4, y, 40, 20, &ok, 0);
    painter.DrawLookBox(13, 1, kGoldenCell + 2, y, 44, 17, &check, 0);
    painter.DrawLookBox(26, 0, 2 * kGoldenCell + 4, y, 16, 16, nullptr, 0);
    painter.DrawLookBox(36, 0, 3 * kGoldenCell + 4, y, 40, 16, nullptr, reinterpret_cast<intptr_t>(&block));
    painter.DrawLookBox(45, 0, 4 * kGoldenCell + 4, y, 16, 16, nullptr, 0);
  }
  const std::string actual = std::string(ZK_TEST_BINARY_DIR) + "/looks.png";
  ASSERT_TRUE(QDSavePortPNG(world.world, actual.c_str()));
  const std::string golden = std::string(ZK_TEST_SOURCE_DIR) + "/data/looks.png";
  std::unique_ptr<gfx::Surface> expected = gfx::Surface::loadPNG(golden);
  ASSERT_NE(expected, nullptr) << "no golden image; the drawing is in " << actual;
  ASSERT_EQ(expected->width(), kGoldenCell * 5);
  ASSERT_EQ(expected->height(), kGoldenRow * 3);
  int32_t differences = 0;
  for (int32_t row : {0, 2}) {
    for (int32_t y = row * kGoldenRow; y < (row + 1) * kGoldenRow; ++y)
      for (int32_t x = 0; x < kGoldenCell * 5; ++x)
        if ((expected->pixel(x, y) & 0xFFFFFF) != world.Pixel(x, y)) ++differences;
  }
  EXPECT_EQ(differences, 0) << "compare " << actual << " with " << golden;
}

}  // namespace
}  // namespace oldmosa::looktest
