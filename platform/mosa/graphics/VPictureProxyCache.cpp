// Picture caches of the framework: blocks, the cache base and the folder file cache.
#include "platform/mosa/graphics/VPictureProxyCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/mac/files/OpenBeneath.h"
#include "platform/mosa/graphics/VPictureCodec.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace mosa {

namespace {

uint64_t SteadyPictureCacheTime() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

PictureCacheClock gPictureCacheClock = &SteadyPictureCacheTime;

// Largest picture file the folder cache reads.
constexpr off_t kMaxPictureFileSize = off_t(256) << 20;

// Releases the blocks of the map (all, or those the washing rule drops).
template <class Map>
void ReleasePictureBlocks(Map& blocks, bool washOnly, bool force) {
  uint64_t now = GetPictureCacheTime();
  for (auto it = blocks.begin(); it != blocks.end();) {
    if (!washOnly || it->second->IsWashable(now, force)) {
      it->second->Release();
      it = blocks.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

uint64_t GetPictureCacheTime() { return gPictureCacheClock(); }

void SetPictureCacheClock(PictureCacheClock clock) {
  gPictureCacheClock = clock != nullptr ? clock : &SteadyPictureCacheTime;
}

int32_t GetMaxPictDataRefcount(const VPicture& picture) {
  int32_t most = 0;
  VPictureData* data = picture.RetainPictDataForDisplay();
  if (data != nullptr) {
    most = data->GetRefCount() - 1;  // less the reference just taken
    data->Release();
  }
  return most;
}

// ---- VPictureCacheBlock

VPictureCacheBlock::VPictureCacheBlock(const VPicture& picture, uint64_t pictureStamp, uint32_t cacheStamp)
    : fPicture(picture), fPictureStamp(pictureStamp), fCacheStamp(cacheStamp), fLastUse(GetPictureCacheTime()) {}

void VPictureCacheBlock::UpdatePicture(const VPicture& picture, uint64_t pictureStamp, uint32_t cacheStamp) {
  fPicture = picture;
  fPictureStamp = pictureStamp;
  fCacheStamp = cacheStamp;
}

bool VPictureCacheBlock::IsWashable(uint64_t now, bool force) const {
  // The block's own picture holds one reference; any other holder keeps the block.
  if (GetMaxPictDataRefcount(fPicture) > 1) {
    return false;
  }
  if (force) {
    return true;
  }
  return now >= fLastUse && now - fLastUse > kPictureCacheWashDelay;
}

// ---- VPictureProxyCache

VPictureProxyCache::VPictureProxyCache(int32_t kind, uint32_t stamp) : fKind(kind), fStamp(stamp) {}

VError VPictureProxyCache::GetPictureOf(VPictureCacheBlock* block, VPicture& out) {
  if (block == nullptr) {
    out.Clear();
    return kErrorNoPicture;
  }
  block->Touch();
  out = block->GetPicture();
  block->Release();
  return VE_OK;
}

VError VPictureProxyCache::GetPicture(int32_t number, VPicture& out) {
  return GetPictureOf(RetainAndUpdateCacheBlock(number, true), out);
}

VError VPictureProxyCache::GetPicture(const VString& name, VPicture& out) {
  return GetPictureOf(RetainAndUpdateCacheBlock(name, true), out);
}

bool VPictureProxyCache::SynchronizeWith(VPictureCacheBlock* block, VPicture& ioPicture, uint64_t& ioStamp) {
  if (block == nullptr) {
    bool changed = !ioPicture.IsEmpty() || ioStamp != 0;
    ioPicture.Clear();
    ioStamp = 0;
    return changed;
  }
  block->Touch();
  bool changed = block->GetPictureStamp() != ioStamp || !ioPicture.SharesData(block->GetPicture());
  if (changed) {
    ioPicture = block->GetPicture();
    ioStamp = block->GetPictureStamp();
  }
  block->Release();
  return changed;
}

bool VPictureProxyCache::Synchronize(int32_t number, VPicture& ioPicture, uint64_t& ioStamp) {
  return SynchronizeWith(RetainAndUpdateCacheBlock(number, true), ioPicture, ioStamp);
}

bool VPictureProxyCache::Synchronize(const VString& name, VPicture& ioPicture, uint64_t& ioStamp) {
  return SynchronizeWith(RetainAndUpdateCacheBlock(name, true), ioPicture, ioStamp);
}

bool VPictureProxyCache::TimeStampOf(VPictureCacheBlock* block, uint64_t& outStamp, bool& outDirty) {
  if (block == nullptr) {
    return false;
  }
  outStamp = block->GetPictureStamp();
  outDirty = block->GetParentTimeStamp() != fStamp;
  block->Release();
  return true;
}

bool VPictureProxyCache::GetTimeStamp(int32_t number, uint64_t& outStamp, bool& outDirty) {
  return TimeStampOf(RetainAndUpdateCacheBlock(number, false), outStamp, outDirty);
}

bool VPictureProxyCache::GetTimeStamp(const VString& name, uint64_t& outStamp, bool& outDirty) {
  return TimeStampOf(RetainAndUpdateCacheBlock(name, false), outStamp, outDirty);
}

// ---- VPictureProxyCache_Numbered

VPictureProxyCache_Numbered::~VPictureProxyCache_Numbered() { VPictureProxyCache_Numbered::Clear(); }

void VPictureProxyCache_Numbered::Clear() { ReleasePictureBlocks(fBlocks, false, true); }

void VPictureProxyCache_Numbered::Clear(int32_t number) {
  auto found = fBlocks.find(number);
  if (found != fBlocks.end()) {
    found->second->Release();
    fBlocks.erase(found);
  }
}

void VPictureProxyCache_Numbered::AutoWash(bool force) { ReleasePictureBlocks(fBlocks, true, force); }

VPictureCacheBlock* VPictureProxyCache_Numbered::FindBlock(int32_t number) const {
  auto found = fBlocks.find(number);
  return found != fBlocks.end() ? found->second : nullptr;
}

VPictureCacheBlock* VPictureProxyCache_Numbered::AddBlock(int32_t number, const VPicture& picture,
                                                          uint64_t pictureStamp) {
  Clear(number);
  auto* block = new VPictureCacheBlock(picture, pictureStamp, GetStamp());
  fBlocks[number] = block;
  return block;
}

// ---- VPictureProxyCache_LocalizedFolder

VPictureProxyCache_LocalizedFolder::VPictureProxyCache_LocalizedFolder(const std::string& folderPath,
                                                                       const VString& dialect,
                                                                       const VString& alternateDialect)
    : VPictureProxyCache(1), fFolder(folderPath), fDialect(dialect.ToUTF8()), fAlternate(alternateDialect.ToUTF8()) {}

VPictureProxyCache_LocalizedFolder::~VPictureProxyCache_LocalizedFolder() { Clear(); }

void VPictureProxyCache_LocalizedFolder::Clear() { ReleasePictureBlocks(fBlocks, false, true); }

void VPictureProxyCache_LocalizedFolder::Clear(const VString& name) {
  auto found = fBlocks.find(name.ToUTF8());
  if (found != fBlocks.end()) {
    found->second->Release();
    fBlocks.erase(found);
  }
}

void VPictureProxyCache_LocalizedFolder::AutoWash(bool force) { ReleasePictureBlocks(fBlocks, true, force); }

namespace {

// The name's components; false for an absolute or empty name, an empty, "." or ".." component.
bool SplitConfinedName(const std::string& name, std::vector<std::string>& parts) {
  if (name.empty() || name[0] == '/') {
    return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) {
      end = name.size();
    }
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) {
      return false;
    }
    parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty();
}

// Opens the components one by one beneath dirFd (no link followed), the last as a file.
int OpenConfinedFile(int dirFd, const std::vector<std::string>& parts) {
  int current = dirFd;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    int next = MacOpenBeneath(current, parts[i], last ? O_RDONLY : (O_RDONLY | O_DIRECTORY));
    if (current != dirFd) {
      close(current);
    }
    if (next < 0) {
      return -1;
    }
    current = next;
  }
  return current;
}

}  // namespace

bool VPictureProxyCache_LocalizedFolder::IsConfinedName(const VString& name) const {
  std::vector<std::string> parts;
  if (!SplitConfinedName(name.ToUTF8(), parts)) {
    return false;
  }
  std::string path = fFolder;
  for (const std::string& part : parts) {
    path += "/" + part;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
      return true;  // not there yet: nothing below it can be a link
    }
    if (S_ISLNK(info.st_mode)) {
      return false;
    }
  }
  return true;
}

bool VPictureProxyCache_LocalizedFolder::ReadConfined(const std::string& name, std::string& bytes,
                                                     uint64_t& stamp) const {
  std::vector<std::string> parts;
  if (!SplitConfinedName(name, parts)) {
    return false;
  }
  int root = open(fFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    return false;
  }
  int fd = -1;
  for (const std::string* dialect : {&fDialect, &fAlternate}) {
    if (dialect->empty() || dialect->find('/') != std::string::npos || *dialect == "." || *dialect == "..") {
      continue;
    }
    std::vector<std::string> localized{*dialect + ".lproj"};
    localized.insert(localized.end(), parts.begin(), parts.end());
    fd = OpenConfinedFile(root, localized);
    if (fd >= 0) {
      break;
    }
  }
  if (fd < 0) {
    fd = OpenConfinedFile(root, parts);
  }
  close(root);
  if (fd < 0) {
    return false;
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxPictureFileSize;
  if (ok) {
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        break;
      }
      done += size_t(n);
    }
    bytes.resize(done);
    stamp = uint64_t(info.st_mtim.tv_sec) * 1000000000u + uint64_t(info.st_mtim.tv_nsec) + 1;
  }
  close(fd);
  return ok;
}

VPictureCacheBlock* VPictureProxyCache_LocalizedFolder::RetainAndUpdateCacheBlock(const VString& name, bool update) {
  std::string key = name.ToUTF8();
  auto found = fBlocks.find(key);
  VPictureCacheBlock* block = found != fBlocks.end() ? found->second : nullptr;
  if (block != nullptr && (block->GetParentTimeStamp() == GetStamp() || !update)) {
    block->Retain();
    return block;
  }
  if (!update) {
    return nullptr;
  }
  std::string bytes;
  uint64_t stamp = 0;
  if (!ReadConfined(key, bytes, stamp)) {
    Clear(name);
    return nullptr;
  }
  if (block != nullptr && block->GetPictureStamp() == stamp) {
    block->UpdateParentTimeStamp(GetStamp());
  } else {
    VPicture picture;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindByData(data, bytes.size());
    VBitmapImage image;
    if (codec != nullptr && codec->Decode(data, bytes.size(), image)) {
      VPictureData* decoded = VPictureData::NewBitmap(image.width, image.height, image.pixels.data());
      picture.FromVPictureData(decoded);
      if (decoded != nullptr) {
        decoded->Release();
      }
    } else {
      picture.FromBytes(bytes.data(), int64_t(bytes.size()));
    }
    picture.SetSourceFileName(key);
    if (block != nullptr) {
      block->UpdatePicture(picture, stamp, GetStamp());
    } else {
      block = new VPictureCacheBlock(picture, stamp, GetStamp());
      fBlocks[key] = block;
    }
  }
  block->Retain();
  return block;
}

bool VPictureProxyCache_LocalizedFolder::GetFileName(const std::string& filePath, VString& outName) const {
  char* folder = realpath(fFolder.c_str(), nullptr);
  char* file = realpath(filePath.c_str(), nullptr);
  bool ok = false;
  if (folder != nullptr && file != nullptr) {
    std::string f(folder);
    std::string p(file);
    if (p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/') {
      outName.FromCString(p.substr(f.size() + 1).c_str());
      ok = true;
    }
  }
  std::free(folder);
  std::free(file);
  return ok;
}

}  // namespace mosa
