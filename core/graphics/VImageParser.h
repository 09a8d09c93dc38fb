// Image parsers chosen by file type, and the walker over PICT opcodes with the component-size
// fix-up. Only the PICT parser works: it opens a stream (read big-endian) for the walker. The
// other formats are imported through the picture components; their parsers answer -2.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "core/base/streams/StreamErrors.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VStream;
class VImageData;

class VImageParser : public VObject {
 public:
  // The stream is not owned. With `fileHeader` the stream is a picture file: 512 bytes of
  // header come before the picture.
  VImageParser(VStream* stream, bool fileHeader) : fStream(stream), fFileHeader(fileHeader) {}
  ~VImageParser() override;

  virtual int32_t GetFirstQuery() { return 0; }
  // No parser makes picture data (files are imported through the picture components).
  virtual VImageData* MakePictureData() { return nullptr; }
  virtual int32_t GetSecondQuery() { return 0; }
  // -2: the format is not supported.
  virtual VError Open() { return kErrNotImplemented; }
  virtual void Close() {}

  VStream* GetStream() const { return fStream; }
  bool HasFileHeader() const { return fFileHeader; }

 protected:
  VStream* fStream;
  bool fFileHeader;
};

class VPictParser : public VImageParser {
 public:
  using VImageParser::VImageParser;
  // 202 when already open; else the stream's error on opening. The stream then reads big-endian.
  VError Open() override;
  void Close() override;
  bool IsOpen() const { return fPictLength >= 0; }
  // The stream's size at opening; -1 while closed.
  int32_t GetPictLength() const { return fPictLength; }

 private:
  int32_t fPictLength = -1;
};

#define ZK_PLACEHOLDER_PARSER(Name) \
  class Name : public VImageParser { \
   public: \
    using VImageParser::VImageParser; \
  };
ZK_PLACEHOLDER_PARSER(VEmfParser)
ZK_PLACEHOLDER_PARSER(VWmfParser)
ZK_PLACEHOLDER_PARSER(VDxfParser)
ZK_PLACEHOLDER_PARSER(VEpsfParser)
ZK_PLACEHOLDER_PARSER(VBmpParser)
ZK_PLACEHOLDER_PARSER(VGifParser)
ZK_PLACEHOLDER_PARSER(VPcxParser)
ZK_PLACEHOLDER_PARSER(VJpegParser)
ZK_PLACEHOLDER_PARSER(VTiffParser)
ZK_PLACEHOLDER_PARSER(VPixelParser)
#undef ZK_PLACEHOLDER_PARSER

// Parser ids: 1 and 105 PICT, 2 EMF, 3 WMF, 4 DXF, 5 EPSF, 100 BMP, 101 GIF, 102 PCX, 103 JPEG,
// 104 TIFF, 106 raw pixels; null for any other id. Owned by the caller.
VImageParser* NewImageParser(int32_t parserId, VStream* stream, bool fileHeader);
// The parser id for a Mac file type ('PICT' 1 ... 'QTIM' 105); 0 for other types.
int32_t ParserIdForFileType(uint32_t macType);

// Walks the opcodes of the open parser's picture from the stream's position (from the first
// opcode when the position is 0) and answers the offset of the last opcode word equal to
// `opcode`, or -1. The walk ends at the end of the data, at a length that runs past it, or at an
// opcode whose length is not known. Reads only.
int32_t FindPICTOpcode(VPictParser* parser, uint16_t opcode);

// Lowers to 8 the component size of every DirectBitsRect and DirectBitsRgn whose pixel map lies
// inside the picture; answers whether a value changed. The handle's state is restored.
bool ClampPICTComponentSize(Handle picture);

}  // namespace oldmosa
