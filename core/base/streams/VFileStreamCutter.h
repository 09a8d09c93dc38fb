// Stream that spreads its data over a numbered set of part files of bounded size.
//
// Every part starts with a 12-byte header: magic 'VFSC' (4), set identifier (4, the same
// in every part of a set), part number from 1 (4), all written with PutLong in the
// writer's byte order; the stream's data follows. A part holds at most the maximum part
// size, header included. Part 1 keeps its own name while it is the only part; every other
// part, and part 1 once there is a second, is named base name + ".part%03d" + extension
// in the folder of the first file ("archive.dat" gives "archive.part001.dat", ...).
#pragma once

#include <cstdint>
#include <string>

#include "core/base/streams/VStream.h"

namespace oldmosa {

class VFile;
class VFileStream;

constexpr uint32_t kFileCutterMagic = 0x56465343;  // 'VFSC'
constexpr int32_t kFileCutterHeaderSize = 12;

// Replaces the built-in part naming: (base path, base name, extension, out, part number,
// first-part form). Called with part number 0 once when reading starts.
using VPartNameBuilder = void (*)(const VString& basePath, const VString& baseName, const VString& extension,
                                  VString& out, int32_t part, bool firstPartForm);

class VFileStreamCutter : public VStream {
 public:
  // The first file stays the caller's; a maximum of 0 means 0x80000000.
  VFileStreamCutter(VFile* firstFile, uint32_t maxPartSize);
  ~VFileStreamCutter() override;

  VError OpenReading() override;
  VError OpenWriting() override;
  VError CloseReading() override;
  // Closes the part with trimming whatever the flag.
  VError CloseWriting(bool trim) override;
  VError DoPutData(const void* address, int32_t count) override;
  VError DoGetData(void* address, int32_t& count) override;
  int32_t GetSize() override { return int32_t(kErrNotImplemented); }
  int32_t GetPos() override { return int32_t(kErrNotImplemented); }
  VError SetSize(int32_t) override { return kErrNotImplemented; }
  VError SetPos(int32_t) override { return kErrNotImplemented; }
  VError SetPosByOffset(int32_t) override { return kErrNotImplemented; }
  int32_t FindByte(uint8_t) override { return 0; }
  int32_t FindWord(uint16_t) override { return 0; }
  int32_t FindLong(uint32_t) override { return 0; }

  // Name of the current part; the first-part form of part 1 is the bare name
  // base name + ".part001" + extension.
  virtual VError MakePartName(VString& out, bool firstPartForm);

  void SetNameBuilder(VPartNameBuilder builder) { fNameBuilder = builder; }
  void SetCreator(uint32_t creator) { fCreator = creator; }
  void SetType(uint32_t type) { fType = type; }
  // When set, a missing part fails with 208 instead of being looked for.
  void SetNoDialog(bool noDialog) { fNoDialog = noDialog; }
  void GetFullPath(VString& out) const;
  int32_t GetSetIdentifier() const { return fSetId; }
  int32_t GetPartNumber() const { return fPart; }

 private:
  enum { kClosed = 0, kReading = 1, kWriting = 2 };

  std::u16string PartName(bool firstPartForm);
  // Drops the current part's file object when it is the stream's, and the inner stream.
  void ReleasePart();
  VError StartNextWritePart();
  VError StartNextReadPart();
  VError RenameFirstFile();
  VError ReadHeader();
  void CopyInnerError();

  VFile* fFile;
  bool fOwnsFile = false;
  uint32_t fType = 0;
  uint32_t fCreator = 0;
  std::u16string fLastClosedPath;
  int32_t fLastCloseDirection = 0;
  int32_t fSavedPosition = 0;
  VFileStream* fInner = nullptr;
  std::u16string fBasePath;
  std::u16string fBaseName;
  std::u16string fExtension;
  int32_t fSetId = 0;
  int32_t fPart = 1;
  uint32_t fMaxPartSize;
  uint32_t fBytesInPart = 0;
  int32_t fState = kClosed;
  std::u16string fFullPath;
  VPartNameBuilder fNameBuilder = nullptr;
  bool fNoDialog = false;
};

// Looks for a part file that is not where the set expects it: the open dialog, accepting any
// type, proposing `proposedName` and carrying the code 'VSCT'. Answers a new file owned by the
// caller, or null when none is chosen.
VFile* LocateMissingPart(const VString& proposedName);

}  // namespace oldmosa
