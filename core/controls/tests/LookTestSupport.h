// Test helpers of the look handlers: a 32-bit world with a painter over it, fixed text metrics,
// the look table made for the length of a test, and the class library's resource file open so
// that the named bitmaps are found.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/controls/VLookHandler.h"
#include "core/controls/VThemeLookHandlers.h"
#include "core/graphics/VPainter.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextEngine.h"
#include "platform/mac/controls/Appearance.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/resources/ResourceManager.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa::looktest {

// Opens <package Resources>/ClassLibrary.rsrc into the resource chain meanwhile.
class LibraryResources {
 public:
  LibraryResources() : fSaved(CurResFile()) {
    const std::string path = std::string(ZK_APP_RESOURCES_DIR) + "/ClassLibrary.rsrc";
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return;
    if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &fRefNum) != noErr) fRefNum = -1;
  }
  ~LibraryResources() {
    if (fRefNum != -1) CloseResFile(fRefNum);
    if (fSaved != fRefNum) UseResFile(fSaved);
  }
  LibraryResources(const LibraryResources&) = delete;
  LibraryResources& operator=(const LibraryResources&) = delete;
  bool IsOpen() const { return fRefNum != -1; }

 private:
  ResFileRefNum fRefNum = -1;
  ResFileRefNum fSaved;
};

// A white world of the size, fixed text metrics, and a painter over it.
struct LookWorld {
  LookWorld(int16_t width, int16_t height) {
    Rect r{0, 0, height, width};
    if (NewGWorld(&world, 32, &r, nullptr, nullptr, 0) != noErr) return;
    canvas = GetPortCanvas(world);
    canvas->engine = &gfx::fixedMetricsTextEngine();
    painter = std::make_unique<VPainter>(world);
  }
  ~LookWorld() {
    painter.reset();
    if (world != nullptr) DisposeGWorld(world);
  }
  LookWorld(const LookWorld&) = delete;
  LookWorld& operator=(const LookWorld&) = delete;
  // 0xRRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) const {
    canvas->surface().flushCairo();
    return canvas->surface().pixel(x, y) & 0xFFFFFF;
  }
  GWorldPtr world = nullptr;
  gfx::Canvas* canvas = nullptr;
  std::unique_ptr<VPainter> painter;
};

// 0x00BBGGRR as the pixel 0xRRGGBB.
inline uint32_t AsPixel(uint32_t packed) {
  return (packed & 0xFF) << 16 | (packed & 0xFF00) | (packed >> 16 & 0xFF);
}

// The look table made for the test with the appearance settings given; put back afterwards.
class LookTableTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeTable(mac::AppearanceSettings{}); }
  void TearDown() override {
    DestroyLookHandlers();
    mac::SetAppearanceSettings(mac::AppearanceSettings{});
  }
  void MakeTable(const mac::AppearanceSettings& settings) {
    DestroyLookHandlers();
    mac::SetAppearanceSettings(settings);
    VCopLookHandler::ForgetAccentColors();
    CreateLookHandlers();
  }
  VLookHandler& Entry(int32_t n) { return *gLookHandlers->handlers[n]; }
};

}  // namespace oldmosa::looktest
