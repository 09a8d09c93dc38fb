// Folder archives: files with their Mac type, creator, data fork and resource fork packed
// into one archive (a file or a set of part files) and unpacked below a destination folder.
//
// Layout, every integer 32-bit in the writer's byte order (a reader that sees the magic
// byte-reversed reads everything after it reversed):
//   part files of a VFileStreamCutter, holding in order
//   header, through a VCompressStream (method 0, digests):
//     'SFFV', version 2, compressed flag (1 byte), redundancy, interlacing, entry count,
//     per entry: name (length, character set, UTF-16 units and a zero unit), creator, type,
//     data fork size, resource fork size (0: none)
//   entries, through [VCompressStream] on [VRedundancyStream] on [VInterlacingStream]:
//     per entry 'File' and the data fork; when it has one, 'File' and the resource fork.
// Names are relative: "./" stands for the destination and '/' separates folders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/files/VFileError.h"
#include "core/base/memory/VObject.h"
#include "core/base/streams/VFileStreamCutter.h"
#include "core/base/strings/VUniString.h"

namespace oldmosa {

class VFile;

constexpr uint32_t kFolderArchiveMagic = 0x56464653;  // 'SFFV'
constexpr uint32_t kFolderEntryMarker = 0x46696C65;   // 'File'
constexpr int32_t kFolderArchiveVersion = 2;

// Progress: phase 0 at the start, 1 after each block, 2 at the end (done and total are 0
// then); setting *cancel asks the operation to stop.
using VArchiveProgress = void (*)(void* userData, int32_t phase, uint64_t done, uint64_t total, uint8_t* cancel);

// The caller's progress call-back with the bytes done and expected.
struct VArchiveProgressState {
  VArchiveProgress callback = nullptr;
  void* userData = nullptr;
  uint64_t done = 0;
  uint64_t total = 0;
  // Reports the phase (phase 1 with the counts); true when the caller cancels.
  bool Report(int32_t phase) const;
};

class VFileFolderStream : public VObject {
 public:
  VFileFolderStream();
  ~VFileFolderStream() override;
  VFileFolderStream(const VFileFolderStream&) = delete;
  VFileFolderStream& operator=(const VFileFolderStream&) = delete;

  VError SetProgressCallback(VArchiveProgress callback, void* userData);
  // 0: entries stored; 1: compressed with method 1; 2: compressed with method 0.
  VError SetCompression(int32_t mode, bool withDigests);
  // Makes the archive's folder exist: 100 when it cannot.
  VError SetArchiveFile(const VString& path);
  VError SetBaseFolder(const VString& path);
  // Every file below the folder, ".DS_Store" files left out.
  VError AddFolder(const VString& folderPath);
  VError AddFile(const VString& path);
  VError Write();

  void SetRedundancy(int32_t groupBlocks) { fRedundancy = groupBlocks; }
  void SetInterlacing(int32_t step) { fInterlacing = step; }
  void SetPartSize(int32_t size) { fPartSize = size; }
  void SetPartNameBuilder(VPartNameBuilder builder) { fPartNameBuilder = builder; }
  // Full path of the archive's first file after Write.
  void GetArchivePath(VString& out) const;
  VFileErrorStack& GetErrors() { return fErrors; }

  // The recorded name of a full name, as Write computes it.
  std::u16string EntryName(const std::u16string& name) const;

 private:
  VError CopyFork(VFile* file, bool resourceFork, uint32_t size, VStream* chain, uint8_t* block);

  uint32_t fPartCreator = 0;
  uint32_t fPartType = 0;
  int32_t fVersion = kFolderArchiveVersion;
  int32_t fCompressionMode = 2;
  bool fWithDigests = true;
  int32_t fRedundancy = 0;
  int32_t fInterlacing = 0;
  int32_t fPartSize = 0;
  VFile* fArchiveFile = nullptr;
  std::u16string fBaseFolder;
  std::vector<std::u16string> fPaths;
  std::vector<std::u16string> fNames;
  std::vector<std::u16string> fRoots;
  std::vector<VFile*> fDataFiles;
  std::vector<VFile*> fResourceFiles;
  std::vector<uint32_t> fDataSizes;
  std::vector<uint32_t> fResourceSizes;
  VArchiveProgressState fProgress;
  std::u16string fArchivePath;
  VFileErrorStack fErrors;
  VPartNameBuilder fPartNameBuilder = nullptr;
};

class VFileFolderUnStream : public VObject {
 public:
  // When failOnMissingPart is set, a missing part file ends reading with 208.
  explicit VFileFolderUnStream(bool failOnMissingPart);
  ~VFileFolderUnStream() override;
  VFileFolderUnStream(const VFileFolderUnStream&) = delete;
  VFileFolderUnStream& operator=(const VFileFolderUnStream&) = delete;

  VError SetProgressCallback(VArchiveProgress callback, void* userData);
  VError SetArchiveFile(const VString& path, bool mustExist);
  // Appends ':' to the caller's path when it has none, and makes the folder exist.
  VError SetDestinationFolder(VString& path);
  VError Expand();
  // Reads and checks every entry of the header; writes nothing.
  VError ReadHeader();
  VError ExtractAll();

  void SetWriteResourceForks(bool write) { fWriteResourceForks = write; }
  void SetPartNameBuilder(VPartNameBuilder builder) { fPartNameBuilder = builder; }
  VFileErrorStack& GetErrors() { return fErrors; }
  int32_t GetEntryCount() const { return fEntryCount; }
  // Colon paths of the entries below the destination (after ReadHeader).
  const std::vector<std::u16string>& GetPaths() const { return fPaths; }

  // Largest redundancy group and interlacing step a reader accepts from a header.
  static constexpr int32_t kMaxLayerParameter = 1024;

 private:
  // Checks a recorded name; on success `components` holds the folders and the file name.
  static bool SplitEntryName(const std::u16string& name, std::vector<std::u16string>& components,
                             std::u16string* tag);
  // True when no existing item on the way from the destination to the entry is a link.
  bool StaysInDestination(const std::vector<std::u16string>& components) const;
  VError RefuseName(const std::u16string& name);
  VError ReadName(VStream* stream, std::u16string& name);
  // Reads size bytes of the chain, handing each block to the sink (none: skipped).
  VError CopyOut(VStream* chain, const std::function<bool(const uint8_t*, int32_t)>& sink, uint32_t size,
                 uint8_t* block);
  VError RefusePath(const std::u16string& path, VError err, int error);
  void DestroyCutter();

  int32_t fVersion = kFolderArchiveVersion;
  VFile* fArchiveFile = nullptr;
  bool fOwnsArchiveFile = false;
  std::u16string fDestination;
  std::vector<uint32_t> fCreators;
  std::vector<uint32_t> fTypes;
  std::vector<uint32_t> fDataSizes;
  std::vector<uint32_t> fResourceSizes;
  std::vector<std::u16string> fNamesAsRead;
  std::vector<std::u16string> fTaggedNames;
  std::vector<std::u16string> fPaths;
  std::vector<std::vector<std::u16string>> fComponents;
  int32_t fEntryCount = 0;
  bool fCompressed = false;
  int32_t fRedundancy = 0;
  int32_t fInterlacing = 0;
  VFileStreamCutter* fCutter = nullptr;
  VArchiveProgressState fProgress;
  bool fWriteResourceForks = true;
  VFileErrorStack fErrors;
  VPartNameBuilder fPartNameBuilder = nullptr;
  bool fFailOnMissingPart;
};

}  // namespace oldmosa
