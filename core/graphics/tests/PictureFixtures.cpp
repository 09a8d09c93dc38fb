// Picture fixture files.
#include "PictureFixtures.h"

#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace picturetest {

uint32_t QuadrantColour(int32_t x, int32_t y, int32_t w, int32_t h) {
  const bool right = x >= w / 2, bottom = y >= h / 2;
  if (!right && !bottom) return 0xFFFF0000u;
  if (right && !bottom) return 0xFF00FF00u;
  if (!right && bottom) return 0xFF0000FFu;
  return 0xFFFFFFFFu;
}

std::vector<uint32_t> QuadrantPixels(int32_t w, int32_t h) {
  std::vector<uint32_t> px;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px.push_back(QuadrantColour(x, y, w, h));
  return px;
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x >> 16);
  Put16(v, x & 0xFFFF);
}
static void PutLE16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
static void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
  PutLE16(v, x & 0xFFFF);
  PutLE16(v, x >> 16);
}

std::vector<uint8_t> MakePNG(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(w), image.height = uint32_t(h);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t n = 0;
  png_image_write_to_memory(&image, nullptr, &n, 0, argb.data(), 0, nullptr);
  std::vector<uint8_t> out(n);
  png_image_write_to_memory(&image, out.data(), &n, 0, argb.data(), 0, nullptr);
  out.resize(n);
  return out;
}

std::vector<uint8_t> MakeJPEG(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = JDIMENSION(w), info.image_height = JDIMENSION(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  while (info.next_scanline < info.image_height) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = argb[size_t(info.next_scanline) * size_t(w) + size_t(x)];
      row[3 * x] = uint8_t(p >> 16), row[3 * x + 1] = uint8_t(p >> 8), row[3 * x + 2] = uint8_t(p);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(mem, mem + size);
  std::free(mem);
  return out;
}

static int GifOut(GifFileType* gif, const GifByteType* buf, int n) {
  auto* v = static_cast<std::vector<uint8_t>*>(gif->UserData);
  v->insert(v->end(), buf, buf + n);
  return n;
}

std::vector<uint8_t> MakeGIF(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
  std::map<uint32_t, int> index;
  std::vector<GifColorType> colours;
  for (uint32_t p : argb)
    if (index.emplace(p & 0xFFFFFF, int(colours.size())).second)
      colours.push_back({GifByteType(p >> 16), GifByteType(p >> 8), GifByteType(p)});
  int size = 2;
  while (size < int(colours.size())) size *= 2;
  colours.resize(size_t(size), GifColorType{0, 0, 0});
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifOut, &error);
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  std::vector<GifByteType> line(static_cast<size_t>(w), 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) line[size_t(x)] = GifByteType(index[argb[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF]);
    EGifPutLine(gif, line.data(), w);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::vector<uint8_t> MakeTIFF(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
  char name[] = "/tmp/zk_fixture_XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  TIFF* tif = TIFFOpen(name, "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  std::vector<uint8_t> row(size_t(w) * 3);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = argb[size_t(y) * size_t(w) + size_t(x)];
      row[3 * x] = uint8_t(p >> 16), row[3 * x + 1] = uint8_t(p >> 8), row[3 * x + 2] = uint8_t(p);
    }
    TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
  }
  TIFFClose(tif);
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(name, "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
    std::fclose(f);
  }
  std::remove(name);
  return out;
}

std::vector<uint8_t> MakeBMP24(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
  const uint32_t rowBytes = (uint32_t(w) * 3 + 3) & ~3u;
  std::vector<uint8_t> v{'B', 'M'};
  PutLE32(v, 54 + rowBytes * uint32_t(h));
  PutLE32(v, 0);
  PutLE32(v, 54);
  PutLE32(v, 40);
  PutLE32(v, uint32_t(w));
  PutLE32(v, uint32_t(h));
  PutLE16(v, 1);
  PutLE16(v, 24);
  for (int i = 0; i < 6; ++i) PutLE32(v, 0);
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = argb[size_t(y) * size_t(w) + size_t(x)];
      v.push_back(uint8_t(p)), v.push_back(uint8_t(p >> 8)), v.push_back(uint8_t(p >> 16));
    }
    for (uint32_t pad = uint32_t(w) * 3; pad < rowBytes; ++pad) v.push_back(0);
  }
  return v;
}

std::vector<uint8_t> PackBits(const uint8_t* row, size_t n) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(int8_t(1 - int(run))));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1])) ++lit;
    out.push_back(uint8_t(lit - 1));
    out.insert(out.end(), row + i, row + i + lit);
    i += lit;
  }
  return out;
}

namespace {

void Header(std::vector<uint8_t>& v, int32_t w, int32_t h) {
  Put16(v, 0);
  Put16(v, 0), Put16(v, 0), Put16(v, uint32_t(h)), Put16(v, uint32_t(w));
  Put16(v, 0x0011), Put16(v, 0x02FF), Put16(v, 0x0C00);
  Put16(v, 0xFFFE), Put16(v, 0), Put32(v, 0x00480000), Put32(v, 0x00480000);
  Put16(v, 0), Put16(v, 0), Put16(v, uint32_t(h)), Put16(v, uint32_t(w));
  Put32(v, 0);
  Put16(v, 0x0001), Put16(v, 10);
  Put16(v, 0), Put16(v, 0), Put16(v, uint32_t(h)), Put16(v, uint32_t(w));
}

void Rects(std::vector<uint8_t>& v, int32_t w, int32_t h) {
  for (int i = 0; i < 2; ++i) Put16(v, 0), Put16(v, 0), Put16(v, uint32_t(h)), Put16(v, uint32_t(w));
  Put16(v, 0);  // srcCopy
}

void Rows(std::vector<uint8_t>& v, const std::vector<uint8_t>& rows, size_t rowLength, int32_t h, uint32_t rowBytes) {
  for (int32_t y = 0; y < h; ++y) {
    const std::vector<uint8_t> packed = PackBits(rows.data() + size_t(y) * rowLength, rowLength);
    if (rowBytes > 250) Put16(v, uint32_t(packed.size()));
    else v.push_back(uint8_t(packed.size()));
    v.insert(v.end(), packed.begin(), packed.end());
  }
}

void End(std::vector<uint8_t>& v) {
  if (v.size() & 1) v.push_back(0);
  Put16(v, 0x00FF);
  v[0] = uint8_t(v.size() >> 8), v[1] = uint8_t(v.size());
}

}  // namespace

std::vector<uint8_t> MakePackBitsPICT(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
  std::map<uint32_t, int> index;
  std::vector<uint32_t> table;
  for (uint32_t p : argb)
    if (index.emplace(p & 0xFFFFFF, int(table.size())).second) table.push_back(p & 0xFFFFFF);
  const uint32_t rowBytes = uint32_t(w + 1) & ~1u;
  std::vector<uint8_t> v;
  Header(v, w, h);
  Put16(v, 0x0098);
  Put16(v, 0x8000 | rowBytes);
  Put16(v, 0), Put16(v, 0), Put16(v, uint32_t(h)), Put16(v, uint32_t(w));
  Put16(v, 0), Put16(v, 0), Put32(v, 0), Put32(v, 0x00480000), Put32(v, 0x00480000);
  Put16(v, 0), Put16(v, 8), Put16(v, 1), Put16(v, 8), Put32(v, 0), Put32(v, 0), Put32(v, 0);
  Put32(v, 0), Put16(v, 0), Put16(v, uint32_t(table.size() - 1));
  for (size_t i = 0; i < table.size(); ++i) {
    Put16(v, uint32_t(i));
    Put16(v, ((table[i] >> 16) & 0xFF) * 257), Put16(v, ((table[i] >> 8) & 0xFF) * 257), Put16(v, (table[i] & 0xFF) * 257);
  }
  Rects(v, w, h);
  std::vector<uint8_t> rows(size_t(rowBytes) * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) rows[size_t(y) * rowBytes + size_t(x)] = uint8_t(index[argb[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF]);
  if (rowBytes < 8) {
    v.insert(v.end(), rows.begin(), rows.end());
  } else {
    Rows(v, rows, rowBytes, h, rowBytes);
  }
  End(v);
  return v;
}

std::vector<uint8_t> MakeDirectPICT(int32_t w, int32_t h, const std::vector<uint32_t>& argb, int packType) {
  const uint32_t rowBytes = uint32_t(w) * 4;
  std::vector<uint8_t> v;
  Header(v, w, h);
  Put16(v, 0x009A);
  Put32(v, 0xFF);
  Put16(v, 0x8000 | rowBytes);
  Put16(v, 0), Put16(v, 0), Put16(v, uint32_t(h)), Put16(v, uint32_t(w));
  Put16(v, 0), Put16(v, uint32_t(packType)), Put32(v, 0), Put32(v, 0x00480000), Put32(v, 0x00480000);
  Put16(v, 16), Put16(v, 32), Put16(v, 3), Put16(v, 8), Put32(v, 0), Put32(v, 0), Put32(v, 0);
  Rects(v, w, h);
  if (packType == 1) {
    for (uint32_t p : argb) Put32(v, p & 0xFFFFFF);
  } else {
    std::vector<uint8_t> planes(size_t(w) * 3 * size_t(h));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t p = argb[size_t(y) * size_t(w) + size_t(x)];
        uint8_t* row = planes.data() + size_t(y) * size_t(w) * 3;
        row[x] = uint8_t(p >> 16), row[w + x] = uint8_t(p >> 8), row[2 * w + x] = uint8_t(p);
      }
    Rows(v, planes, size_t(w) * 3, h, rowBytes);
  }
  End(v);
  return v;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string MakeTempDir() {
  char name[] = "/tmp/zk_pictures_XXXXXX";
  const char* dir = mkdtemp(name);
  return dir != nullptr ? std::string(dir) : std::string("/tmp");
}

void RemoveTree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace picturetest
