// The picture import and export components: the export formats, exporting a picture into a
// handle, importing any readable picture file, compressing a picture. The components are the
// codec factory of the framework (mosa::VPictureCodecFactory); an imported bitmap becomes a
// version 2 picture holding one DirectBitsRect.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

class VFile;
class VImageData;

constexpr uint32_t kGraphicsExporterType = 'grex';
constexpr uint32_t kGraphicsImporterType = 'grip';
constexpr int32_t kQuickTime4 = 0x04000000;
constexpr int32_t kQuickTime3 = 0x03000000;

// Reads and keeps the version (QuickTimeVersion); GetQuickTimeVersion answers it.
void InitQuickTimeVersion();
int32_t GetQuickTimeVersion();

// One import or export format.
class VQT_IEComponentInfo : public VObject {
 public:
  VQT_IEComponentInfo(uint32_t type, uint32_t subType, const VString& name, const VString& info, uint32_t fileType,
                      uint32_t creator, uint32_t extension);
  ~VQT_IEComponentInfo() override;

  uint32_t fComponentType;
  uint32_t fComponentSubType;
  VText fName;  // at most 255 characters
  VText fInfo;
  uint32_t fFileType;
  uint32_t fFileCreator;
  uint32_t fExtension;  // blank padded, 'jpg '
};

// A new list owned by the caller (entries and list): with QuickTime 4.0 or later one entry per
// component of that type; with 3.x the formats of the PICT importer's export list (type 'grip',
// creator 'ogle'); else empty.
std::vector<VQT_IEComponentInfo*>* ListGraphicsComponents(uint32_t type);
// A new handle with the picture encoded by the exporter of that subtype ('PICT' keeps the
// picture's own bytes after a 512-byte file header); null for no picture, QuickTime older than
// 4.0, no such exporter or a failed export.
Handle ExportPictureToHandle(PicHandle picture, uint32_t subType);
// The file as a new picture handle, or null. The error pair, when asked for, is (0, 0) on
// success, (100, 0) when memory ran out, else (600, 0).
PicHandle ImportPictureFromFile(VFile* file, int32_t* outError = nullptr, int32_t* outComponent = nullptr);
// The same from the bytes of a picture file.
PicHandle ImportPictureFromBytes(const uint8_t* bytes, size_t size, int32_t* outError = nullptr);
inline PicHandle NativePictureHandle(PicHandle handle) { return handle; }
// A new empty picture (frame 0, 0, 0, 0), owned by the caller.
PicHandle NewEmptyPicture();

struct VQTCompressionSettings {
  uint32_t codecType = 'jpeg';
  int32_t quality = 0x200;  // codecNormalQuality; 0 (lowest) to 0x400 (lossless)
};
// Compresses the source data's picture into the destination data's picture with the settings'
// codec; 0 on success, else a negative Mac error (-50 for missing data, -108 for memory, -8961
// for an unknown codec).
int16_t CompressPictureData(VImageData* source, VImageData* destination, const VQTCompressionSettings& settings);

// UTF-8 of a POSIX path of the file; empty when it has none.
std::string PosixPathOf(VFile* file);

}  // namespace oldmosa
