// Picture import and export through the framework's codec factory.
#include "core/graphics/QuickTimeComponents.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/base/files/VFile.h"
#include "core/base/strings/StringConversion.h"
#include "core/base/values/VImageData.h"
#include "core/graphics/QuickTimeVersion.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPictureCodec.h"

namespace oldmosa {

namespace {

int32_t gVersion = 0;

void SetText(VText& out, const std::string& ascii) {
  std::u16string units(ascii.begin(), ascii.end());
  if (units.size() > 255) units.resize(255);
  out.FromUniChars(units.data(), 0, int32_t(units.size()), nullptr);
}

uint32_t ExtensionCode(const mosa::VPictureCodec& codec) {
  std::string e = codec.GetExtensions().empty() ? std::string() : codec.GetExtensions().front();
  e.resize(4, ' ');
  return uint32_t(uint8_t(e[0])) << 24 | uint32_t(uint8_t(e[1])) << 16 | uint32_t(uint8_t(e[2])) << 8 | uint8_t(e[3]);
}

constexpr uint32_t kCreatorOgle = 'ogle';

// A new handle of the bytes; null when it cannot be made.
Handle NewHandleOf(const uint8_t* bytes, size_t size) {
  if (size > size_t(kMacMaxBlockSize)) return nullptr;
  Handle h = ::NewHandle(Size(size));
  if (h != nullptr && size != 0) std::memcpy(*h, bytes, size);
  return h;
}

}  // namespace

void InitQuickTimeVersion() { gVersion = QuickTimeVersion(); }
int32_t GetQuickTimeVersion() { return gVersion; }

VQT_IEComponentInfo::VQT_IEComponentInfo(uint32_t type, uint32_t subType, const VString& name, const VString& info,
                                         uint32_t fileType, uint32_t creator, uint32_t extension)
    : fComponentType(type),
      fComponentSubType(subType),
      fName(name),
      fInfo(info),
      fFileType(fileType),
      fFileCreator(creator),
      fExtension(extension) {}

VQT_IEComponentInfo::~VQT_IEComponentInfo() = default;

std::vector<VQT_IEComponentInfo*>* ListGraphicsComponents(uint32_t type) {
  auto* list = new std::vector<VQT_IEComponentInfo*>;
  const int32_t version = GetQuickTimeVersion();
  if (version < kQuickTime3) return list;
  const auto& factory = mosa::VPictureCodecFactory::Get();
  const bool qt4 = version >= kQuickTime4;
  // 3.x: the export list of the PICT importer, whatever the type asked.
  const auto codecs = qt4 && type == kGraphicsImporterType ? factory.BuildGetFileFilter() : factory.BuildPutFileFilter();
  if (qt4 && type != kGraphicsImporterType && type != kGraphicsExporterType) return list;
  for (const mosa::VPictureCodec* c : codecs) {
    VText name, info;
    SetText(name, c->GetName());
    if (qt4) SetText(info, c->GetName() + " picture " + (type == kGraphicsExporterType ? "exporter" : "importer"));
    list->push_back(new VQT_IEComponentInfo(qt4 ? type : kGraphicsImporterType, c->GetSubType(), name, info,
                                            c->GetMacType(), kCreatorOgle, ExtensionCode(*c)));
  }
  return list;
}

Handle ExportPictureToHandle(PicHandle picture, uint32_t subType) {
  if (picture == nullptr || *picture == nullptr || GetQuickTimeVersion() < kQuickTime4) return nullptr;
  const mosa::VPictureCodec* codec = mosa::VPictureCodecFactory::Get().FindBySubType(subType);
  if (codec == nullptr || !codec->CanWrite()) return nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(*picture);
  const size_t size = size_t(GetHandleSize(reinterpret_cast<Handle>(picture)));
  try {
    std::vector<uint8_t> out;
    if (subType == 'PICT' && mosa::FindPICTStart(bytes, size) == 0) {
      // The picture's own bytes after an empty file header.
      out.assign(512, 0);
      out.insert(out.end(), bytes, bytes + size);
      return NewHandleOf(out.data(), out.size());
    }
    mosa::VBitmapImage image;
    if (!mosa::BitmapFromPICT(bytes, size, image)) return nullptr;
    if (!codec->Encode(image, out)) return nullptr;
    return NewHandleOf(out.data(), out.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::string PosixPathOf(VFile* file) {
  std::string path;
  if (file == nullptr) return path;
  VText posix;
  if (!file->GetPOSIXPath(posix)) return path;
  const std::vector<char16_t> units = UnitsOf(posix);
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      path += char(c);
    } else if (c < 0x800) {
      path += char(0xC0 | c >> 6), path += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      path += char(0xE0 | c >> 12), path += char(0x80 | ((c >> 6) & 0x3F)), path += char(0x80 | (c & 0x3F));
    } else {
      path += char(0xF0 | c >> 18), path += char(0x80 | ((c >> 12) & 0x3F)), path += char(0x80 | ((c >> 6) & 0x3F)),
          path += char(0x80 | (c & 0x3F));
    }
  }
  return path;
}

PicHandle ImportPictureFromBytes(const uint8_t* bytes, size_t size, int32_t* outError) {
  int32_t error = kPictErr_NotImported;
  PicHandle result = nullptr;
  try {
    const auto& factory = mosa::VPictureCodecFactory::Get();
    const mosa::VPictureCodec* codec = factory.FindByData(bytes, size);
    const int64_t pictAt = mosa::FindPICTStart(bytes, size);
    if (codec != nullptr && pictAt >= 0 && codec == factory.FindBySubType('PICT')) {
      result = reinterpret_cast<PicHandle>(NewHandleOf(bytes + pictAt, size - size_t(pictAt)));
      if (result == nullptr) error = kPictErr_Memory;
    } else if (codec != nullptr) {
      // Straight into the picture's pixels when the codec can, else through a bitmap.
      Handle made = nullptr;
      bool allocated = false, memoryShort = false;
      const bool direct = codec->DecodeToBigEndianARGB(bytes, size, [&](int32_t w, int32_t h, bool alpha) -> uint8_t* {
        uint8_t* pixels = nullptr;
        allocated = true;
        made = mosa::NewDirectPICTHandle(w, h, alpha, &pixels);
        memoryShort = made == nullptr && w <= 4095 && MemError() == memFullErr;
        return pixels;
      });
      if (direct) {
        result = reinterpret_cast<PicHandle>(made);
      } else if (made != nullptr) {
        DisposeHandle(made);
      }
      if (allocated) {
        if (memoryShort) error = kPictErr_Memory;
        if (outError != nullptr) *outError = result != nullptr ? 0 : error;
        return result;
      }
      mosa::VBitmapImage image;
      if (codec->Decode(bytes, size, image)) {
        const std::vector<uint8_t> pict = mosa::NewPICTFromBitmap(image);
        if (!pict.empty()) {
          result = reinterpret_cast<PicHandle>(NewHandleOf(pict.data(), pict.size()));
          if (result == nullptr) error = kPictErr_Memory;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    error = kPictErr_Memory;
    result = nullptr;
  }
  if (outError != nullptr) *outError = result != nullptr ? 0 : error;
  return result;
}

PicHandle ImportPictureFromFile(VFile* file, int32_t* outError, int32_t* outComponent) {
  if (outComponent != nullptr) *outComponent = 0;
  if (outError != nullptr) *outError = kPictErr_NotImported;
  const std::string path = PosixPathOf(file);
  if (path.empty()) return nullptr;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (f == nullptr || std::fseek(f.get(), 0, SEEK_END) != 0) return nullptr;
  const long length = std::ftell(f.get());
  if (length <= 0 || length > long(kMacMaxBlockSize) || std::fseek(f.get(), 0, SEEK_SET) != 0) return nullptr;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(length));
  } catch (const std::bad_alloc&) {
    if (outError != nullptr) *outError = kPictErr_Memory;
    return nullptr;
  }
  if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return nullptr;
  return ImportPictureFromBytes(bytes.data(), bytes.size(), outError);
}

PicHandle NewEmptyPicture() {
  // Size, frame 0, 0, 0, 0, the version opcodes, the extended header and the end.
  static const uint8_t kEmpty[] = {0x00, 0x2A, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x11, 0x02, 0xFF,
                                   0x0C, 0x00, 0xFF, 0xFE, 0, 0, 0x00, 0x48, 0, 0, 0x00, 0x48, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF};
  return reinterpret_cast<PicHandle>(NewHandleOf(kEmpty, sizeof kEmpty));
}

int16_t CompressPictureData(VImageData* source, VImageData* destination, const VQTCompressionSettings& settings) {
  if (source == nullptr || destination == nullptr || source->GetDataKind() != kPictKind_Handle ||
      destination->GetDataKind() != kPictKind_Handle || source->GetHandle() == nullptr)
    return -50;
  uint32_t subType = 0;
  switch (settings.codecType) {
    case 'jpeg': subType = 'JPEG'; break;
    case 'png ': subType = 'PNGf'; break;
    case 'tiff': subType = 'TIFF'; break;
    case 'gif ': subType = 'GIFf'; break;
    case 'raw ': subType = 'PICT'; break;
    default: return -8961;  // noCodecErr
  }
  const mosa::VPictureCodec* codec = mosa::VPictureCodecFactory::Get().FindBySubType(subType);
  if (codec == nullptr) return -8961;
  Handle src = source->GetHandle();
  try {
    mosa::VBitmapImage image, back;
    std::vector<uint8_t> encoded;
    if (!mosa::BitmapFromPICT(reinterpret_cast<const uint8_t*>(*src), size_t(GetHandleSize(src)), image)) return -50;
    // The picture keeps what the codec keeps of it.
    if (!codec->Encode(image, encoded) || !codec->Decode(encoded.data(), encoded.size(), back)) return -8961;
    const std::vector<uint8_t> pict = mosa::NewPICTFromBitmap(back);
    Handle h = pict.empty() ? nullptr : NewHandleOf(pict.data(), pict.size());
    if (h == nullptr) return -108;
    destination->SetHandle(h, true);
  } catch (const std::bad_alloc&) {
    return -108;
  }
  return 0;
}

}  // namespace oldmosa
