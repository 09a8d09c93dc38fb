// Folder archive writer and reader; the reader checks every name before it writes anything.
#include "core/base/streams/VFileFolderStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "core/base/files/VFile.h"
#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VFolder.h"
#include "core/base/memory/VMemoryMgr.h"
#include "core/base/streams/VCompressStream.h"
#include "core/base/streams/VInterlacingStream.h"
#include "core/base/streams/VRedundancyStream.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/files/ColonPath.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/files/OpenBeneath.h"

namespace oldmosa {

namespace {

constexpr uint32_t kSwappedArchiveMagic = 0x53464656;
constexpr uint32_t kSwappedEntryMarker = 0x656C6946;
constexpr int32_t kWriteBlock = 65536;
constexpr int32_t kReadBlock = 32768;
// Longest recorded name, in UTF-16 units: longer ones cannot name a file here anyway.
constexpr int32_t kMaxNameUnits = 4096;
constexpr size_t kMaxComponentBytes = 255;
constexpr int16_t kBadNameSystemError = -37;  // bdNamErr

VText TextOf(const std::u16string& units) {
  VText t;
  SetPathUnits(t, units);
  return t;
}

void ReplaceAll(std::u16string& s, char16_t from, char16_t to) { std::replace(s.begin(), s.end(), from, to); }

void PushLastRecord(VFileErrorStack& from, VFileErrorStack& to) {
  if (VFileError* last = from.Get(from.Count())) to.PushCopy(*last);
}

// The filter streams of the entries, from the cutter up.
struct EntryChain {
  std::unique_ptr<VInterlacingStream> interlacing;
  std::unique_ptr<VRedundancyStream> redundancy;
  std::unique_ptr<VCompressStream> compress;
  VStream* top = nullptr;

  // From the top down: a layer may still reach the one below it while it goes.
  void Destroy() {
    compress.reset();
    redundancy.reset();
    interlacing.reset();
    top = nullptr;
  }

  VError Build(VStream* cutter, int32_t interlacingStep, int32_t redundancyBlocks, bool compressed, int32_t method,
               bool digests) {
    top = cutter;
    if (interlacingStep != 0) {
      interlacing.reset(new VInterlacingStream(top, interlacingStep));
      if (!interlacing) return kErrMemory;
      top = interlacing.get();
    }
    if (redundancyBlocks != 0) {
      redundancy.reset(new VRedundancyStream(top, redundancyBlocks));
      if (!redundancy) return kErrMemory;
      top = redundancy.get();
    }
    if (compressed) {
      compress.reset(new VCompressStream(top, method, digests));
      if (!compress) return kErrMemory;
      top = compress.get();
    }
    return 0;
  }
};

// Reads a 32-bit entry marker; a byte-reversed one turns the stream to reversed reading.
VError ReadMarker(VStream* stream) {
  uint32_t marker = uint32_t(stream->ReadLong());
  if (stream->GetError() != 0) return stream->GetError();
  if (marker == kSwappedEntryMarker) {
    stream->SetByteOrders(-2, -3);
    return 0;
  }
  return marker == kFolderEntryMarker ? 0 : kErrBadData;
}

struct ScopedBlock {
  explicit ScopedBlock(int32_t size) : block(reinterpret_cast<uint8_t*>(GetMemoryMgr()->NewPtr(size))) {}
  ~ScopedBlock() {
    if (block != nullptr) GetMemoryMgr()->DisposePtr(reinterpret_cast<Ptr>(block));
  }
  uint8_t* block;
};

}  // namespace

// ---- Writer

VFileFolderStream::VFileFolderStream() = default;

VFileFolderStream::~VFileFolderStream() {
  delete fArchiveFile;
  for (VFile* file : fDataFiles) {
    if (file == nullptr) continue;
    if (file->GetState() > kPathClosed) file->DetachFork();
    delete file;
  }
}

bool VArchiveProgressState::Report(int32_t phase) const {
  if (callback == nullptr) return false;
  uint8_t cancel = 0;
  callback(userData, phase, phase == 1 ? done : 0, phase == 1 ? total : 0, &cancel);
  return cancel != 0;
}

VError VFileFolderStream::SetProgressCallback(VArchiveProgress callback, void* userData) {
  fProgress.callback = callback;
  fProgress.userData = userData;
  return 0;
}

VError VFileFolderStream::SetCompression(int32_t mode, bool withDigests) {
  fCompressionMode = mode;
  fWithDigests = withDigests;
  return 0;
}

VError VFileFolderStream::SetArchiveFile(const VString& path) {
  delete fArchiveFile;
  fArchiveFile = nullptr;
  std::u16string p = PathUnits(path);
  size_t colon = p.rfind(u':');
  if (colon != std::u16string::npos) {
    VFolder* folder = MakeFolderPath(TextOf(p.substr(0, colon)));
    if (folder == nullptr) return kErrMemory;
    delete folder;
  }
  fArchiveFile = new VFile(path, 0, 0);
  return fArchiveFile != nullptr ? 0 : kErrMemory;
}

VError VFileFolderStream::SetBaseFolder(const VString& path) {
  fBaseFolder = PathUnits(path);
  if (!fBaseFolder.empty() && fBaseFolder.back() != u':') fBaseFolder += u':';
  return 0;
}

VError VFileFolderStream::AddFolder(const VString& folderPath) {
  VFolder folder(folderPath);
  std::vector<VText> paths, names;
  ListFiles(folder, 62, true, paths, names);
  std::u16string root = PathUnits(folderPath);
  if (root.empty() || root.back() != u':') root += u':';
  fRoots.push_back(root);
  for (size_t i = 0; i < paths.size(); ++i) {
    std::u16string p = PathUnits(paths[i]);
    if (p.find(u".DS_Store") != std::u16string::npos) continue;
    fPaths.push_back(p);
    fNames.push_back(PathUnits(names[i]));
  }
  return 0;
}

VError VFileFolderStream::AddFile(const VString& path) {
  std::unique_ptr<VFile> file(new VFile(path, 0, 0));
  if (!file) return kErrMemory;
  if (!file->Exists()) return kErrNothing;
  fPaths.push_back(PathUnits(path));
  fNames.push_back(PathUnits(path));
  return 0;
}

void VFileFolderStream::GetArchivePath(VString& out) const { SetPathUnits(out, fArchivePath); }

std::u16string VFileFolderStream::EntryName(const std::u16string& full) const {
  std::u16string name = full;
  size_t at = fBaseFolder.empty() ? std::u16string::npos : name.find(fBaseFolder);
  if (at != std::u16string::npos) {
    name.replace(at, fBaseFolder.size(), u"./");
  } else {
    bool rooted = false;
    for (auto root = fRoots.rbegin(); root != fRoots.rend(); ++root) {
      size_t rootAt = name.find(*root);
      if (rootAt == std::u16string::npos) continue;
      rooted = true;
      // The root's own folder name with its ':', searched from where the root starts.
      size_t previous = root->size() >= 2 ? root->rfind(u':', root->size() - 2) : std::u16string::npos;
      std::u16string own = previous == std::u16string::npos ? *root : root->substr(previous + 1);
      size_t ownAt = name.find(own, rootAt);
      if (ownAt != std::u16string::npos && ownAt >= 2) name = u"./" + name.substr(ownAt);
      break;
    }
    if (!rooted) {
      size_t colon = name.rfind(u':');
      if (colon != std::u16string::npos) name = u"./" + name.substr(colon + 1);
    }
  }
  ReplaceAll(name, u':', u'/');
  return name;
}

VError VFileFolderStream::CopyFork(VFile* file, bool resourceFork, uint32_t size, VStream* chain, uint8_t* block) {
  if (!file->Exists()) return kErrNothing;
  VError err = file->Open(1, resourceFork);
  if (err != 0) {
    PushLastRecord(file->GetErrors(), fErrors);
    return err;
  }
  err = chain->PutLong(int32_t(kFolderEntryMarker));
  // Exactly the recorded size: a file that grew is cut there, one that shrank fails.
  uint32_t remaining = size;
  while (err == 0 && remaining > 0) {
    int32_t n = int32_t(std::min<uint32_t>(remaining, uint32_t(kWriteBlock)));
    VError readErr = file->Read(block, n);
    if (readErr != 0 && readErr != kErrEndOfData) {
      err = readErr;
      break;
    }
    if (n <= 0) {
      err = kErrArchiveCopy;
      break;
    }
    err = chain->PutData(block, n);
    if (err != 0) break;
    remaining -= uint32_t(n);
    fProgress.done += uint32_t(n);
    if (fProgress.Report(1)) err = kErrRefused;
  }
  VError closeErr = file->Close(true);
  if (err == 0) err = closeErr;
  if (file->GetErrors().Count() > 0) PushLastRecord(file->GetErrors(), fErrors);
  return err;
}

VError VFileFolderStream::Write() {
  fProgress.Report(0);
  if (fArchiveFile == nullptr) return kErrNothing;
  std::unique_ptr<VFileStreamCutter> cutter(new VFileStreamCutter(fArchiveFile, uint32_t(fPartSize)));
  if (!cutter) return kErrMemory;
  cutter->SetCreator(fPartCreator);
  cutter->SetType(fPartType);
  cutter->SetNameBuilder(fPartNameBuilder);
  std::unique_ptr<VCompressStream> header(new VCompressStream(cutter.get(), 0, true));
  if (!header) return kErrMemory;
  VError err = header->OpenWriting();
  if (err != 0) {
    PushLastRecord(cutter->GetErrorStack(), fErrors);
    return err;
  }
  header->PutLong(int32_t(kFolderArchiveMagic));
  header->PutLong(fVersion);
  header->PutByte(fCompressionMode != 0 ? 1 : 0);
  header->PutLong(fRedundancy);
  header->PutLong(fInterlacing);
  header->PutLong(int32_t(fPaths.size()));
  size_t first = fDataFiles.size();
  for (size_t k = 0; k < fPaths.size() && err == 0; ++k) {
    VFile* file = new VFile(TextOf(fPaths[k]), 0, 0);
    if (file == nullptr) {
      err = kErrMemory;
      break;
    }
    if (!file->Exists()) {
      delete file;
      err = kErrNothing;
      break;
    }
    fDataFiles.push_back(file);
    uint32_t dataSize = file->GetSize(0);
    uint32_t resourceSize = file->GetSize(1);
    if (dataSize == 0xFFFFFFFFu || resourceSize == 0xFFFFFFFFu) {
      PushLastRecord(file->GetErrors(), fErrors);
      err = kErrArchiveCopy;
      break;
    }
    fDataSizes.push_back(dataSize);
    fResourceSizes.push_back(resourceSize);
    fResourceFiles.push_back(resourceSize != 0 ? file : nullptr);
    TextOf(EntryName(fNames[k])).WriteToStream(header.get(), 0);
    header->PutLong(int32_t(file->GetCreator()));
    header->PutLong(int32_t(file->GetType()));
    header->PutLong(int32_t(dataSize));
    header->PutLong(int32_t(resourceSize));
    fProgress.total += uint64_t(dataSize) + resourceSize;
    err = header->GetError();
  }
  VError closeErr = header->CloseWriting(true);
  if (err == 0) err = closeErr;
  header.reset();

  if (err == 0) {
    ScopedBlock block(kWriteBlock);
    EntryChain chain;
    err = block.block == nullptr ? kErrMemory
                                 : chain.Build(cutter.get(), fInterlacing, fRedundancy, fCompressionMode != 0,
                                               fCompressionMode == 1 ? 1 : 0, fWithDigests);
    if (err == 0) err = chain.top->OpenWriting();
    if (err == 0) {
      for (size_t k = first; k < fDataFiles.size() && err == 0; ++k) {
        err = CopyFork(fDataFiles[k], false, fDataSizes[k], chain.top, block.block);
        // A cancel ends the copy at once: the resource fork is not copied after it.
        if (err == 0 && fResourceFiles[k] != nullptr)
          err = CopyFork(fResourceFiles[k], true, fResourceSizes[k], chain.top, block.block);
      }
      closeErr = chain.top->CloseWriting(true);
      if (err == 0) err = closeErr;
    }
  }
  if (err != 0) PushLastRecord(cutter->GetErrorStack(), fErrors);
  VText path;
  cutter->GetFullPath(path);
  fArchivePath = PathUnits(path);
  if (fProgress.Report(2) && err == 0) err = kErrRefused;
  return err;
}

// ---- Reader

VFileFolderUnStream::VFileFolderUnStream(bool failOnMissingPart) : fFailOnMissingPart(failOnMissingPart) {}

VFileFolderUnStream::~VFileFolderUnStream() {
  DestroyCutter();
  if (fOwnsArchiveFile) delete fArchiveFile;
}

void VFileFolderUnStream::DestroyCutter() {
  delete fCutter;
  fCutter = nullptr;
}

VError VFileFolderUnStream::SetProgressCallback(VArchiveProgress callback, void* userData) {
  fProgress.callback = callback;
  fProgress.userData = userData;
  return 0;
}

VError VFileFolderUnStream::SetArchiveFile(const VString& path, bool mustExist) {
  DestroyCutter();
  if (fOwnsArchiveFile) delete fArchiveFile;
  fArchiveFile = new VFile(path, 0, 0);
  fOwnsArchiveFile = fArchiveFile != nullptr;
  if (fArchiveFile == nullptr) return kErrMemory;
  if (mustExist && !fArchiveFile->Exists()) return kErrNothing;
  return 0;
}

VError VFileFolderUnStream::SetDestinationFolder(VString& path) {
  std::u16string p = PathUnits(path);
  if (p.empty() || p.back() != u':') {
    path.AppendUniChar(u':');
    p += u':';
  }
  fDestination = p;
  VFolder* folder = MakeFolderPath(path);
  if (folder == nullptr) return kErrNothing;
  delete folder;
  return 0;
}

VError VFileFolderUnStream::Expand() {
  VError err = ReadHeader();
  return err == 0 ? ExtractAll() : err;
}

bool VFileFolderUnStream::SplitEntryName(const std::u16string& name, std::vector<std::u16string>& components,
                                         std::u16string* tag) {
  components.clear();
  std::u16string rest = name;
  bool relative = false;
  size_t mark = rest.find(u"./");
  if (mark == 0) {
    rest.erase(0, rest.compare(0, 3, u".//") == 0 ? 3 : 2);
    relative = true;
  } else if (mark != std::u16string::npos) {
    return false;  // the destination mark anywhere but at the start
  }
  size_t tagAt = rest.find(u":::");
  if (tagAt == std::u16string::npos) tagAt = rest.find(u"::");
  if (tagAt != std::u16string::npos) {
    if (tag != nullptr) *tag = rest.substr(tagAt);
    rest.erase(tagAt);
  }
  // Any ':' left would climb a folder or name a volume; a name that is not relative may
  // hold no folder either (it would be an absolute path).
  if (rest.empty() || rest.find(u':') != std::u16string::npos) return false;
  if (!relative && rest.find(u'/') != std::u16string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t slash = rest.find(u'/', start);
    std::u16string part = rest.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
    if (part.empty() || part == u"." || part == u".." || part.find(u'\0') != std::u16string::npos ||
        PathUnitsToUTF8(part).size() > kMaxComponentBytes)
      return false;
    components.push_back(part);
    if (slash == std::u16string::npos) break;
    start = slash + 1;
  }
  return true;
}

bool VFileFolderUnStream::StaysInDestination(const std::vector<std::u16string>& components) const {
  std::string path;
  if (MacColonToPOSIXPath(PathUnitsToUTF8(fDestination), &path) != noErr) return false;
  struct stat st;
  for (size_t i = 0; i < components.size(); ++i) {
    std::string name = PathUnitsToUTF8(components[i]);
    if (i + 1 == components.size() && ::lstat((path + "/._" + name).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      return false;  // the sidecar that would take the resource fork
    path += "/" + name;
    if (::lstat(path.c_str(), &st) != 0) return true;  // nothing below a missing item exists yet
    if (S_ISLNK(st.st_mode)) return false;
  }
  return true;
}

VError VFileFolderUnStream::RefuseName(const std::u16string& name) {
  auto* record = new VFileError;
  if (record != nullptr) {
    record->SetError(kErrBadData);
    record->SetSystemError(kBadNameSystemError);
    record->SetMessage(TextOf(name));
    fErrors.Push(record);
  }
  return kErrBadData;
}

VError VFileFolderUnStream::ReadName(VStream* stream, std::u16string& name) {
  name.clear();
  int32_t length = stream->ReadLong();
  if (stream->GetError() != 0) return stream->GetError();
  if (length <= 0 || length > kMaxNameUnits) return kErrBadData;
  int32_t set = stream->ReadLong();
  if (stream->GetError() != 0) return stream->GetError();
  if (set == kCharSet_Unicode) {
    std::vector<int16_t> units(size_t(length) + 1);
    int32_t count = length + 1;
    stream->GetWords(units.data(), count);
    if (stream->GetError() != 0) return stream->GetError();
    if (count != length + 1) return kErrEndOfData;
    for (int32_t i = 0; i < length; ++i) name += char16_t(uint16_t(units[size_t(i)]));
    return 0;
  }
  if (set != kCharSet_Mac && set != kCharSet_Ansi) return kErrBadData;
  std::string bytes(size_t(length) + 1, '\0');
  int32_t count = length + 1;
  stream->GetData(bytes.data(), count);
  if (stream->GetError() != 0) return stream->GetError();
  if (count != length + 1) return kErrEndOfData;
  bytes.resize(size_t(length));
  if (bytes.find('\0') != std::string::npos) {
    name.assign(1, u'\0');  // refused with the other bad names
    return 0;
  }
  VText text;
  text.FromCString(bytes.c_str(), set);
  name = PathUnits(text);
  return 0;
}

VError VFileFolderUnStream::ReadHeader() {
  if (fArchiveFile == nullptr || !fArchiveFile->Exists()) return kErrNothing;
  DestroyCutter();
  fCreators.clear();
  fTypes.clear();
  fDataSizes.clear();
  fResourceSizes.clear();
  fNamesAsRead.clear();
  fTaggedNames.clear();
  fPaths.clear();
  fComponents.clear();
  fProgress.total = fProgress.done = 0;
  fEntryCount = 0;
  fCutter = new VFileStreamCutter(fArchiveFile, 0x80000000u);
  if (fCutter == nullptr) return kErrMemory;
  fCutter->SetNoDialog(fFailOnMissingPart);
  fCutter->SetNameBuilder(fPartNameBuilder);
  std::unique_ptr<VCompressStream> header(new VCompressStream(fCutter, 0, true));
  if (!header) return kErrMemory;
  VError err = header->OpenReading();
  if (err == 0) {
    uint32_t magic = uint32_t(header->ReadLong());
    if (header->GetError() == 0 && magic == kSwappedArchiveMagic)
      header->SetByteOrders(-2, -3);
    else if (header->GetError() == 0 && magic != kFolderArchiveMagic)
      err = kErrBadData;
    if (err == 0 && header->ReadLong() != fVersion && header->GetError() == 0) err = kErrBadData;
  }
  int32_t count = 0;
  if (err == 0) {
    fCompressed = header->ReadByte() != 0;
    fRedundancy = header->ReadLong();
    fInterlacing = header->ReadLong();
    count = header->ReadLong();
    err = header->GetError();
    // Counts that decide allocations are checked before any layer is built.
    if (err == 0 && (count < 0 || fRedundancy < 0 || fRedundancy > kMaxLayerParameter || fInterlacing < 0 ||
                     fInterlacing > kMaxLayerParameter))
      err = kErrBadData;
  }
  for (int32_t i = 0; i < count && err == 0; ++i) {
    std::u16string name;
    err = ReadName(header.get(), name);
    if (err == kErrBadData) err = RefuseName(name);
    if (err != 0) break;
    std::vector<std::u16string> components;
    std::u16string tag;
    if (!SplitEntryName(name, components, &tag) || (!fDestination.empty() && !StaysInDestination(components))) {
      err = RefuseName(name);
      break;
    }
    fNamesAsRead.push_back(name);
    if (!tag.empty()) fTaggedNames.push_back(name);
    std::u16string path;
    if (!fDestination.empty()) {
      path = fDestination;
      for (size_t c = 0; c < components.size(); ++c) path += (c == 0 ? u"" : u":") + components[c];
    }
    fPaths.push_back(path);
    fComponents.push_back(components);
    fCreators.push_back(uint32_t(header->ReadLong()));
    fTypes.push_back(uint32_t(header->ReadLong()));
    fDataSizes.push_back(uint32_t(header->ReadLong()));
    fResourceSizes.push_back(uint32_t(header->ReadLong()));
    fProgress.total += fDataSizes.back();
    err = header->GetError();
  }
  if (err == 0) fEntryCount = count;
  VError closeErr = header->CloseReading();
  if (err == 0) err = closeErr;
  if (err != 0) {
    PushLastRecord(fArchiveFile->GetErrors(), fErrors);
    DestroyCutter();
  }
  return err;
}

VError VFileFolderUnStream::CopyOut(VStream* chain, const std::function<bool(const uint8_t*, int32_t)>& sink,
                                    uint32_t size, uint8_t* block) {
  uint32_t remaining = size;
  VError err = 0;
  while (err == 0 && remaining > 0) {
    int32_t n = int32_t(std::min<uint32_t>(remaining, uint32_t(kReadBlock)));
    int32_t wanted = n;
    err = chain->GetData(block, n);
    if (err == 0 && n != wanted) err = kErrEndOfData;
    if (err != 0) break;
    if (sink && !sink(block, n)) err = kErrArchiveCopy;
    if (err != 0) break;
    remaining -= uint32_t(n);
    if (sink) fProgress.done += uint32_t(n);
    if (fProgress.Report(1)) err = kErrRefused;
  }
  return err;
}

namespace {

// A descriptor closed when it goes.
struct ScopedFd {
  int fd = -1;
  explicit ScopedFd(int f = -1) : fd(f) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() { Reset(-1); }
  void Reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
};

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= size_t(w);
  }
  return true;
}

// Whether an open of `name` in dirFd failed on a link (the errno alone does not tell for folders).
bool FailedOnLink(int dirFd, const std::string& name, int error) {
  if (error == ELOOP || error == EXDEV) return true;
  struct stat st;
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

// Records a failed system call on an entry's path.
VError VFileFolderUnStream::RefusePath(const std::u16string& path, VError err, int error) {
  auto* record = new VFileError;
  if (record != nullptr) {
    record->SetError(int32_t(err));
    record->SetSystemError(MacErrnoToOSErr(error));
    record->SetMessage(TextOf(path));
    fErrors.Push(record);
  }
  return err;
}

// Everything is created relative to the destination folder opened once: each folder of an
// entry is opened from its parent's descriptor and the file from its folder's, none of them
// through a link (see OpenBeneath.h), so a folder swapped for a link while this runs cannot
// send anything out of the destination.
VError VFileFolderUnStream::ExtractAll() {
  if (fCutter == nullptr) return kErrNothing;
  ScopedFd destination;
  if (!fDestination.empty()) {
    std::string posix;
    if (MacColonToPOSIXPath(PathUnitsToUTF8(fDestination), &posix) != noErr) return kErrNothing;
    destination.Reset(::open(posix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (destination.fd < 0) return RefusePath(fDestination, kErrNothing, errno);
  }
  EntryChain chain;
  VError err = chain.Build(fCutter, fInterlacing, fRedundancy, fCompressed, 0, true);
  ScopedBlock block(kReadBlock);
  if (err == 0 && fProgress.Report(0)) err = kErrRefused;
  if (err == 0) err = chain.top->OpenReading();
  bool opened = err == 0;
  if (err == 0 && block.block == nullptr) err = kErrMemory;
  for (int32_t i = 0; i < fEntryCount && err == 0; ++i) {
    err = ReadMarker(chain.top);
    if (err != 0) break;
    const std::u16string& path = fPaths[size_t(i)];
    const std::vector<std::u16string>& components = fComponents[size_t(i)];
    if (path.empty() || destination.fd < 0) {
      err = CopyOut(chain.top, nullptr, fDataSizes[size_t(i)], block.block);
      if (err == 0 && fResourceSizes[size_t(i)] != 0) {
        err = ReadMarker(chain.top);
        if (err == 0) err = CopyOut(chain.top, nullptr, fResourceSizes[size_t(i)], block.block);
      }
      continue;
    }
    // The entry's folders, one component at a time from the destination.
    ScopedFd folder(::fcntl(destination.fd, F_DUPFD_CLOEXEC, 0));
    for (size_t c = 0; c + 1 < components.size() && folder.fd >= 0; ++c) {
      const std::string component = PathUnitsToUTF8(components[c]);
      int next = MacOpenOrMakeFolderBeneath(folder.fd, component);
      if (next < 0) {
        const int error = errno;
        err = FailedOnLink(folder.fd, component, error) ? RefuseName(fNamesAsRead[size_t(i)])
                                                        : RefusePath(path, kErrCreateRefused, error);
        break;
      }
      folder.Reset(next);
    }
    if (err == 0 && folder.fd < 0) err = RefusePath(path, kErrMemory, errno);
    if (err != 0) break;
    const std::string name = PathUnitsToUTF8(components.back());
    // A file of that name is replaced (a link of that name is removed, never followed).
    struct stat st;
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode) || ::unlinkat(folder.fd, name.c_str(), 0) != 0) {
        err = RefusePath(path, kErrRemoveFailed, S_ISDIR(st.st_mode) ? EISDIR : errno);
        break;
      }
    }
    ScopedFd file(MacOpenBeneath(folder.fd, name, O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (file.fd < 0) {
      const int error = errno;
      err = error == EEXIST || FailedOnLink(folder.fd, name, error) ? RefuseName(fNamesAsRead[size_t(i)])
                                                                    : RefusePath(path, kErrCreateRefused, error);
      break;
    }
    int writeError = 0;
    err = CopyOut(
        chain.top,
        [&](const uint8_t* bytes, int32_t n) {
          if (WriteAll(file.fd, bytes, size_t(n))) return true;
          writeError = errno;
          return false;
        },
        fDataSizes[size_t(i)], block.block);
    if (::close(file.fd) != 0 && err == 0) {
      err = kErrCloseFailed;
      writeError = errno;
    }
    file.fd = -1;
    // Type, creator and the resource fork go to the sidecar beside the file.
    MacAppleDouble sidecar;
    uint32_t macType = fTypes[size_t(i)];
    bool stationery = false;
    if (VFileTypeRegistry* registry = GetFileTypeRegistry()) {
      if (uint32_t m = registry->GetMacType(macType); m != 0) macType = m;
      stationery = registry->IsStationery(fTypes[size_t(i)]);
    }
    sidecar.hasFinderInfo = MacNewFileFinderInfo(name, macType, fCreators[size_t(i)],
                                                 stationery ? kIsStationery : 0, sidecar.finderInfo);
    if (err == 0 && fResourceSizes[size_t(i)] != 0) {
      err = ReadMarker(chain.top);
      if (err == 0 && fWriteResourceForks) {
        err = CopyOut(
            chain.top,
            [&](const uint8_t* bytes, int32_t n) {
              sidecar.resourceFork.append(reinterpret_cast<const char*>(bytes), size_t(n));
              return true;
            },
            fResourceSizes[size_t(i)], block.block);
      } else if (err == 0) {
        err = CopyOut(chain.top, nullptr, fResourceSizes[size_t(i)], block.block);
      }
    }
    if (err == 0) {
      OSErr sidecarErr = MacWriteSidecarAt(folder.fd, name, sidecar);
      if (sidecarErr != noErr) {
        auto* record = new VFileError;
        if (record != nullptr) {
          record->SetError(kErrArchiveCopy);
          record->SetSystemError(sidecarErr);
          record->SetMessage(TextOf(path));
          fErrors.Push(record);
        }
        err = kErrArchiveCopy;
      }
    }
    if (err != 0) {
      PushLastRecord(chain.top->GetErrorStack(), fErrors);
      if (writeError != 0) RefusePath(path, err, writeError);
    }
  }
  if (opened) chain.top->CloseReading();
  chain.Destroy();
  DestroyCutter();
  if (fProgress.Report(2) && err == 0) err = kErrRefused;
  return err;
}

}  // namespace oldmosa
