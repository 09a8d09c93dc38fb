// Picture caches of the framework: one decoded picture per source (a cache block with the
// picture's stamp, the cache stamp it was validated against and its last use), the cache base
// that answers lookups by number or by name, and the cache of a folder's picture files.
// A block is current when its cache stamp equals the cache's; SetDirty(stamp) sets the cache's
// stamp, SetDirty() moves it so that every block is validated again on its next use.
// Times are 64-bit milliseconds of the cache clock (never wrap).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/graphics/VPicture.h"

namespace mosa {

// Clock of the caches: milliseconds since an arbitrary start; tests install their own.
using PictureCacheClock = uint64_t (*)();
uint64_t GetPictureCacheTime();
// Null restores the steady clock.
void SetPictureCacheClock(PictureCacheClock clock);

// Blocks unused for this long are washed by unforced washes.
constexpr uint64_t kPictureCacheWashDelay = 600000;

// The largest reference count of the picture's data (0 without data).
int32_t GetMaxPictDataRefcount(const VPicture& picture);

class VPictureCacheBlock : public VObject, public IRefCountable {
 public:
  VPictureCacheBlock(const VPicture& picture, uint64_t pictureStamp, uint32_t cacheStamp);

  const VPicture& GetPicture() const { return fPicture; }
  uint64_t GetPictureStamp() const { return fPictureStamp; }
  uint32_t GetParentTimeStamp() const { return fCacheStamp; }
  uint64_t GetLastUse() const { return fLastUse; }
  void Touch() { fLastUse = GetPictureCacheTime(); }

  void UpdatePicture(const VPicture& picture, uint64_t pictureStamp, uint32_t cacheStamp);
  void UpdateParentTimeStamp(uint32_t cacheStamp) { fCacheStamp = cacheStamp; }
  // Whether a wash drops the block: never while its picture data is used elsewhere; unforced,
  // not before kPictureCacheWashDelay after its last use.
  bool IsWashable(uint64_t now, bool force) const;

 private:
  VPicture fPicture;
  uint64_t fPictureStamp;
  uint32_t fCacheStamp;
  uint64_t fLastUse;
};

class VPictureProxyCache : public VObject, public IRefCountable {
 public:
  // kind: the reference kind of the sources (1 files, 3 'PICT', 4 'cicn', 5 library).
  explicit VPictureProxyCache(int32_t kind, uint32_t stamp = 1);

  int32_t GetKind() const { return fKind; }
  uint32_t GetStamp() const { return fStamp; }
  virtual void SetDirty() { ++fStamp; }
  virtual void SetDirty(uint32_t stamp) { fStamp = stamp; }

  // The source's picture; VE_MOSA_FILE_NOT_FOUND-like error (kErrorNoPicture) when there is none.
  VError GetPicture(int32_t number, VPicture& out);
  VError GetPicture(const VString& name, VPicture& out);
  // Refreshes picture and stamp when the source's picture changed; answers whether it did.
  // A source that is gone empties the picture.
  bool Synchronize(int32_t number, VPicture& ioPicture, uint64_t& ioStamp);
  bool Synchronize(const VString& name, VPicture& ioPicture, uint64_t& ioStamp);
  // The stamp of the source's picture as the cache holds it, and whether the block is stale;
  // false when the cache has no block for it.
  bool GetTimeStamp(int32_t number, uint64_t& outStamp, bool& outDirty);
  bool GetTimeStamp(const VString& name, uint64_t& outStamp, bool& outDirty);

  virtual void Clear() = 0;
  virtual void Clear(int32_t number) = 0;
  virtual void AutoWash(bool force) = 0;

  static constexpr VError kErrorNoPicture = MakeVError(FourCC("mosa"), 401);

 protected:
  ~VPictureProxyCache() override = default;
  // A block for the source (one reference for the caller), loaded or validated when update is
  // true; null when there is none.
  virtual VPictureCacheBlock* RetainAndUpdateCacheBlock(int32_t number, bool update) = 0;
  virtual VPictureCacheBlock* RetainAndUpdateCacheBlock(const VString& name, bool update) { return nullptr; }

 private:
  VError GetPictureOf(VPictureCacheBlock* block, VPicture& out);
  bool SynchronizeWith(VPictureCacheBlock* block, VPicture& ioPicture, uint64_t& ioStamp);
  bool TimeStampOf(VPictureCacheBlock* block, uint64_t& outStamp, bool& outDirty);

  int32_t fKind;
  uint32_t fStamp;
};

// Blocks by number, shared by the program's numbered caches: clearing and washing.
class VPictureProxyCache_Numbered : public VPictureProxyCache {
 public:
  using VPictureProxyCache::VPictureProxyCache;
  void Clear() override;
  void Clear(int32_t number) override;
  void AutoWash(bool force) override;
  int32_t CountBlocks() const { return int32_t(fBlocks.size()); }

 protected:
  ~VPictureProxyCache_Numbered() override;
  VPictureCacheBlock* FindBlock(int32_t number) const;
  // Stores a new block under the number (the map keeps the creation reference).
  VPictureCacheBlock* AddBlock(int32_t number, const VPicture& picture, uint64_t pictureStamp);

 private:
  std::map<int32_t, VPictureCacheBlock*> fBlocks;
};

// Picture files of one folder, by name. A name is one or more components below the folder,
// '/' separated; absolute names, "." and ".." components and links are refused, so a name
// never reaches a file outside the folder. A file of the dialect's subfolder
// ("<dialect>.lproj", then the alternate dialect's) comes before the folder's own.
// The picture stamp is the file's modification time in nanoseconds.
class VPictureProxyCache_LocalizedFolder : public VPictureProxyCache {
 public:
  VPictureProxyCache_LocalizedFolder(const std::string& folderPath, const VString& dialect,
                                     const VString& alternateDialect);
  void SetAlternateDialect(const VString& dialect) { fAlternate = dialect.ToUTF8(); }
  const std::string& GetFolderPath() const { return fFolder; }

  // Whether the file (a native path) lies in the folder (after resolving links), and the name
  // a reference designates it by.
  bool GetFileName(const std::string& filePath, VString& outName) const;

  // Whether the name stays in the folder: relative, no "." or ".." component, and no link among
  // the parts of it that exist.
  bool IsConfinedName(const VString& name) const;

  void Clear() override;
  void Clear(int32_t) override {}
  void Clear(const VString& name);
  void AutoWash(bool force) override;

 protected:
  ~VPictureProxyCache_LocalizedFolder() override;
  VPictureCacheBlock* RetainAndUpdateCacheBlock(int32_t, bool) override { return nullptr; }
  VPictureCacheBlock* RetainAndUpdateCacheBlock(const VString& name, bool update) override;

 private:
  // Reads the file of the name confined to the folder; false when it is missing or refused.
  bool ReadConfined(const std::string& name, std::string& bytes, uint64_t& stamp) const;

  std::string fFolder;
  std::string fDialect;
  std::string fAlternate;
  std::map<std::string, VPictureCacheBlock*> fBlocks;
};

}  // namespace mosa
