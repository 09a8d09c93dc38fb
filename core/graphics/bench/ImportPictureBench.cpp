// Importing a 4000 x 3000 PNG file as a picture, against libpng reading the same file alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/files/VFile.h"
#include "core/graphics/QuickTimeComponents.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Written once per run: gradients with some noise, so that it compresses as photographs do.
const std::string& PngPath() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "zk_bench_4000x3000.png").string();
    std::vector<uint32_t> px(size_t(kWidth) * kHeight);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245 + 12345;
        const uint32_t noise = (seed >> 16) & 0x0F;
        px[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | ((x * 255 / kWidth + noise) & 0xFF) << 16 |
                                             ((y * 255 / kHeight) & 0xFF) << 8 | ((x + y) & 0xFF);
      }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth, image.height = kHeight;
    image.format = PNG_FORMAT_BGRA;
    png_image_write_to_file(&image, p.c_str(), 0, px.data(), 0, nullptr);
    return p;
  }();
  return path;
}

void BM_ImportPictureFromFile(benchmark::State& state) {
  FSRef ref{};
  FSPathMakeRef(reinterpret_cast<const UInt8*>(PngPath().c_str()), &ref, nullptr);
  oldmosa::VFile file(ref, 0, 0);
  for (auto _ : state) {
    int32_t error = 0;
    PicHandle pict = oldmosa::ImportPictureFromFile(&file, &error);
    if (pict == nullptr) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(*pict);
    DisposeHandle(reinterpret_cast<Handle>(pict));
  }
}
BENCHMARK(BM_ImportPictureFromFile)->Unit(benchmark::kMillisecond);

// The peer: libpng's own reader into 32-bit pixels.
void BM_LibpngAlone(benchmark::State& state) {
  const std::string& path = PngPath();
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
      state.SkipWithError("libpng failed");
      break;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);

}  // namespace
