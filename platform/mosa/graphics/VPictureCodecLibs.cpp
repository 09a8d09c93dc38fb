// PNG, JPEG, GIF and TIFF through libpng, libjpeg-turbo, giflib and libtiff, all from memory.
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/mosa/graphics/VPictureCodec.h"

namespace mosa {

namespace {

bool SizeFits(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= VPictureCodec::kMaxSide && h <= VPictureCodec::kMaxSide &&
         w * h <= VPictureCodec::kMaxPixels;
}

// --- PNG ------------------------------------------------------------------------------------

class PNGCodec : public VPictureCodec {
 public:
  PNGCodec() : VPictureCodec("public.png", "PNG", 'PNGf', 'PNGf', {"png"}, true) {}
  bool CheckData(const uint8_t* b, size_t n) const override { return n >= 8 && png_sig_cmp(b, 0, 8) == 0; }
  bool Decode(const uint8_t* bytes, size_t size, VBitmapImage& out) const override {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
    if (!SizeFits(image.width, image.height)) {
      png_image_free(&image);
      return false;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on this little-endian host
    out.width = int32_t(image.width), out.height = int32_t(image.height);
    out.pixels.resize(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
      png_image_free(&image);
      return false;
    }
    return true;
  }
  bool DecodeToBigEndianARGB(const uint8_t* bytes, size_t size, const PixelAllocator& allocate) const override {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    uint8_t* pixels = SizeFits(image.width, image.height) ? allocate(int32_t(image.width), int32_t(image.height), alpha) : nullptr;
    if (pixels == nullptr) {
      png_image_free(&image);
      return false;
    }
    image.format = PNG_FORMAT_ARGB;
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
      png_image_free(&image);
      return false;
    }
    return true;
  }
  bool Encode(const VBitmapImage& img, std::vector<uint8_t>& out) const override {
    if (!SizeFits(img.width, img.height)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(img.width), image.height = uint32_t(img.height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t n = 0;
    if (!png_image_write_to_memory(&image, nullptr, &n, 0, img.pixels.data(), 0, nullptr)) return false;
    out.resize(n);
    if (!png_image_write_to_memory(&image, out.data(), &n, 0, img.pixels.data(), 0, nullptr)) return false;
    out.resize(n);
    return true;
  }
};

// --- JPEG -----------------------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegSilent(j_common_ptr, int) {}

class JPEGCodec : public VPictureCodec {
 public:
  JPEGCodec() : VPictureCodec("public.jpeg", "JPEG", 'JPEG', 'JPEG', {"jpg", "jpeg", "jpe"}, true) {}
  bool CheckData(const uint8_t* b, size_t n) const override { return n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

  bool Decode(const uint8_t* bytes, size_t size, VBitmapImage& out) const override {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegSilent;
    std::vector<uint8_t> cmyk;
    if (setjmp(err.jump)) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !SizeFits(info.image_width, info.image_height)) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    const bool isCMYK = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = isCMYK ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    out.width = int32_t(info.output_width), out.height = int32_t(info.output_height);
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0xFF000000u);
    if (isCMYK) cmyk.resize(size_t(out.width) * 4);
    while (info.output_scanline < info.output_height) {
      const size_t y = info.output_scanline;
      uint32_t* dst = out.pixels.data() + y * size_t(out.width);
      JSAMPROW row = isCMYK ? cmyk.data() : reinterpret_cast<JSAMPROW>(dst);
      jpeg_read_scanlines(&info, &row, 1);
      if (isCMYK) {
        // Adobe writes inverted CMYK.
        for (int32_t x = 0; x < out.width; ++x) {
          const uint32_t c = cmyk[4 * x], m = cmyk[4 * x + 1], yy = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
          dst[x] = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (yy * k / 255);
        }
      } else {
        for (int32_t x = 0; x < out.width; ++x) dst[x] |= 0xFF000000u;
      }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
  }

  bool Encode(const VBitmapImage& img, std::vector<uint8_t>& out) const override {
    if (!SizeFits(img.width, img.height)) return false;
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegSilent;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    if (setjmp(err.jump)) {
      jpeg_destroy_compress(&info);
      std::free(mem);
      return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &mem, &memSize);
    info.image_width = JDIMENSION(img.width), info.image_height = JDIMENSION(img.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(img.pixels.data()) +
                                                size_t(info.next_scanline) * size_t(img.width));
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&info);
    std::free(mem);
    return true;
  }
};

// --- GIF ------------------------------------------------------------------------------------

struct GifInput {
  const uint8_t* bytes;
  size_t size;
  size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* buf, int n) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const size_t take = std::min(size_t(n < 0 ? 0 : n), in->size - in->pos);
  std::memcpy(buf, in->bytes + in->pos, take);
  in->pos += take;
  return int(take);
}

int GifWrite(GifFileType* gif, const GifByteType* buf, int n) {
  static_cast<std::vector<uint8_t>*>(gif->UserData)->insert(
      static_cast<std::vector<uint8_t>*>(gif->UserData)->end(), buf, buf + n);
  return n;
}

class GIFCodec : public VPictureCodec {
 public:
  GIFCodec() : VPictureCodec("com.compuserve.gif", "GIF", 'GIFf', 'GIFf', {"gif"}, true) {}
  bool CheckData(const uint8_t* b, size_t n) const override {
    return n >= 6 && std::memcmp(b, "GIF8", 4) == 0 && (b[4] == '7' || b[4] == '9') && b[5] == 'a';
  }

  // The first image over a transparent screen.
  bool Decode(const uint8_t* bytes, size_t size, VBitmapImage& out) const override {
    GifInput in{bytes, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, GifRead, &error);
    if (gif == nullptr) return false;
    bool ok = false;
    if (SizeFits(gif->SWidth, gif->SHeight) && DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
      const SavedImage& image = gif->SavedImages[0];
      const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
      int transparent = -1;
      GraphicsControlBlock gcb;
      if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      out.width = gif->SWidth, out.height = gif->SHeight;
      out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
      const GifImageDesc& d = image.ImageDesc;
      if (map != nullptr && d.Width >= 0 && d.Height >= 0) {
        for (int y = 0; y < d.Height; ++y) {
          const int oy = d.Top + y;
          if (oy < 0 || oy >= out.height) continue;
          for (int x = 0; x < d.Width; ++x) {
            const int ox = d.Left + x;
            if (ox < 0 || ox >= out.width) continue;
            const int idx = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
            if (idx == transparent || idx >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[idx];
            out.pixels[size_t(oy) * size_t(out.width) + size_t(ox)] =
                0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
          }
        }
        ok = true;
      }
    }
    DGifCloseFile(gif, &error);
    return ok;
  }

  // Exact colours when the image has at most 255 (one index kept for transparency), else a
  // 6 x 7 x 6 cube.
  bool Encode(const VBitmapImage& img, std::vector<uint8_t>& out) const override {
    if (!SizeFits(img.width, img.height) || img.width > 65535 || img.height > 65535) return false;
    std::map<uint32_t, int> colours;
    bool exact = true, hasTransparent = false;
    for (uint32_t p : img.pixels) {
      if ((p >> 24) < 128) {
        hasTransparent = true;
        continue;
      }
      if (colours.emplace(p & 0xFFFFFF, 0).second && colours.size() > 255) {
        exact = false;
        break;
      }
    }
    std::vector<GifColorType> palette;
    if (exact) {
      for (auto& [rgb, idx] : colours) {
        idx = int(palette.size());
        palette.push_back({GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)});
      }
    } else {
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
          for (int b = 0; b < 6; ++b)
            palette.push_back({GifByteType(r * 255 / 5), GifByteType(g * 255 / 6), GifByteType(b * 255 / 5)});
    }
    const int transparent = hasTransparent ? int(palette.size()) : -1;
    if (hasTransparent) palette.push_back({0, 0, 0});
    int mapSize = 2;
    while (mapSize < int(palette.size())) mapSize *= 2;
    palette.resize(size_t(mapSize), GifColorType{0, 0, 0});
    std::vector<GifByteType> raster(img.pixels.size());
    for (size_t i = 0; i < raster.size(); ++i) {
      const uint32_t p = img.pixels[i];
      if ((p >> 24) < 128) {
        raster[i] = GifByteType(transparent);
      } else if (exact) {
        raster[i] = GifByteType(colours[p & 0xFFFFFF]);
      } else {
        const int r = int(((p >> 16) & 0xFF) * 5 + 127) / 255, g = int(((p >> 8) & 0xFF) * 6 + 127) / 255,
                  b = int((p & 0xFF) * 5 + 127) / 255;
        raster[i] = GifByteType((r * 7 + g) * 6 + b);
      }
    }
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (gif == nullptr) return false;
    ColorMapObject* map = GifMakeMapObject(mapSize, palette.data());
    bool ok = map != nullptr && EGifPutScreenDesc(gif, img.width, img.height, 8, 0, map) == GIF_OK;
    if (ok && hasTransparent) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      gcb.DelayTime = 0;
      gcb.TransparentColor = transparent;
      GifByteType ext[4];
      const size_t n = EGifGCBToExtension(&gcb, ext);
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, img.width, img.height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < img.height; ++y)
      ok = EGifPutLine(gif, raster.data() + size_t(y) * size_t(img.width), img.width) == GIF_OK;
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    return ok;
  }
};

// --- TIFF -----------------------------------------------------------------------------------

struct TiffMemory {
  const uint8_t* in = nullptr;
  std::vector<uint8_t>* out = nullptr;
  size_t size = 0;
  size_t pos = 0;
};

tsize_t TiffRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  const uint8_t* src = m->in != nullptr ? m->in : m->out->data();
  if (m->pos >= m->size || n <= 0) return 0;
  const size_t take = std::min(size_t(n), m->size - m->pos);
  std::memcpy(buf, src + m->pos, take);
  m->pos += take;
  return tsize_t(take);
}
tsize_t TiffWrite(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if (m->out == nullptr || n < 0) return -1;
  if (m->pos + size_t(n) > m->out->size()) m->out->resize(m->pos + size_t(n));
  std::memcpy(m->out->data() + m->pos, buf, size_t(n));
  m->pos += size_t(n);
  m->size = std::max(m->size, m->pos);
  return n;
}
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  int64_t base = whence == SEEK_CUR ? int64_t(m->pos) : whence == SEEK_END ? int64_t(m->size) : 0;
  const int64_t to = base + int64_t(off);
  if (to < 0) return toff_t(-1);
  m->pos = size_t(to);
  return toff_t(m->pos);
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return toff_t(static_cast<TiffMemory*>(h)->size); }
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}
void TiffQuiet(const char*, const char*, va_list) {}

class TIFFCodec : public VPictureCodec {
 public:
  TIFFCodec() : VPictureCodec("public.tiff", "TIFF", 'TIFF', 'TIFF', {"tif", "tiff"}, true) {
    TIFFSetErrorHandler(TiffQuiet);
    TIFFSetWarningHandler(TiffQuiet);
  }
  bool CheckData(const uint8_t* b, size_t n) const override {
    return n >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                      (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
  }
  bool Decode(const uint8_t* bytes, size_t size, VBitmapImage& out) const override {
    TiffMemory m;
    m.in = bytes, m.size = size;
    TIFF* tif = TIFFClientOpen("memory", "rm", &m, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
    if (tif == nullptr) return false;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    bool ok = false;
    if (SizeFits(w, h)) {
      std::vector<uint32_t> raster(size_t(w) * h);
      if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        out.width = int32_t(w), out.height = int32_t(h);
        out.pixels.resize(raster.size());
        for (size_t i = 0; i < raster.size(); ++i) {
          const uint32_t p = raster[i];
          uint32_t a = TIFFGetA(p), r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
          if (a != 0 && a != 255) {  // libtiff answers premultiplied colours
            r = std::min<uint32_t>(255, r * 255 / a), g = std::min<uint32_t>(255, g * 255 / a),
            b = std::min<uint32_t>(255, b * 255 / a);
          }
          out.pixels[i] = a << 24 | r << 16 | g << 8 | b;
        }
        ok = true;
      }
    }
    TIFFClose(tif);
    return ok;
  }
  bool Encode(const VBitmapImage& img, std::vector<uint8_t>& out) const override {
    if (!SizeFits(img.width, img.height)) return false;
    out.clear();
    TiffMemory m;
    m.out = &out;
    TIFF* tif = TIFFClientOpen("memory", "w", &m, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
    if (tif == nullptr) return false;
    const bool opaque = img.IsOpaque();
    const int samples = opaque ? 3 : 4;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (!opaque) {
      uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint8_t> row(size_t(img.width) * size_t(samples));
    bool ok = true;
    for (int32_t y = 0; ok && y < img.height; ++y) {
      for (int32_t x = 0; x < img.width; ++x) {
        const uint32_t p = img.At(x, y);
        uint8_t* q = row.data() + size_t(x) * size_t(samples);
        q[0] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[2] = uint8_t(p);
        if (samples == 4) q[3] = uint8_t(p >> 24);
      }
      ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    out.resize(m.size);
    return ok;
  }
};

}  // namespace

std::unique_ptr<VPictureCodec> NewPNGCodec() { return std::make_unique<PNGCodec>(); }
std::unique_ptr<VPictureCodec> NewJPEGCodec() { return std::make_unique<JPEGCodec>(); }
std::unique_ptr<VPictureCodec> NewGIFCodec() { return std::make_unique<GIFCodec>(); }
std::unique_ptr<VPictureCodec> NewTIFFCodec() { return std::make_unique<TIFFCodec>(); }

}  // namespace mosa
