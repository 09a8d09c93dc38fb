// The picture caches of a database ('PICT' and 'cicn' resources of its resource chain, the
// library's pseudo-resources) and the picture manager that builds, shares, washes and dirties
// them, with the folder file cache and the picture library.
#pragma once

#include <cstdint>

#include "core/graphics/PictureDatabaseServices.h"
#include "platform/mosa/graphics/VPictureProxyCache.h"

namespace oldmosa {

class VPictureLibrary;

// Caches of resources of the database's resource chain, by number.
class VZkPictureProxyCache_MacRes_Base : public mosa::VPictureProxyCache_Numbered {
 public:
  VZkPictureProxyCache_MacRes_Base(VZkDatabase* database, int32_t kind);
  VZkDatabase* GetDatabase() const { return fDatabase; }

 protected:
  mosa::VPictureCacheBlock* RetainAndUpdateCacheBlock(int32_t number, bool update) override;
  // The picture of the number; an error when the resource is missing.
  virtual mosa::VError LoadPicture(int32_t number, mosa::VPicture& out) = 0;
  IPictureResources* GetChain() const;

 private:
  VZkDatabase* fDatabase;
};

// 'PICT' resources: a 'ZPCT' of the number first, else the 'PICT', masked by its 'MASK'.
class VZkPictureProxyCache_MacRes_PICT : public VZkPictureProxyCache_MacRes_Base {
 public:
  explicit VZkPictureProxyCache_MacRes_PICT(VZkDatabase* database) : VZkPictureProxyCache_MacRes_Base(database, 3) {}

 protected:
  mosa::VError LoadPicture(int32_t number, mosa::VPicture& out) override;
};

// 'cicn' resources: a 'zpct' of the number first, else the colour icon.
class VZkPictureProxyCache_MacRes_cicn : public VZkPictureProxyCache_MacRes_Base {
 public:
  explicit VZkPictureProxyCache_MacRes_cicn(VZkDatabase* database) : VZkPictureProxyCache_MacRes_Base(database, 4) {}

 protected:
  mosa::VError LoadPicture(int32_t number, mosa::VPicture& out) override;
};

// Library pictures ('ZPCT') or thumbnails ('zpct') of the structure's pseudo-resources.
class VZkPictureProxyCache_PictLib : public mosa::VPictureProxyCache_Numbered {
 public:
  VZkPictureProxyCache_PictLib(VZkDatabase* database, uint32_t type, uint32_t stamp);

 protected:
  mosa::VPictureCacheBlock* RetainAndUpdateCacheBlock(int32_t number, bool update) override;

 private:
  VZkDatabase* fDatabase;
  uint32_t fType;
};

// Decodes a picture stored in the framework's stored form (or any picture bytes).
mosa::VPicture DecodeStoredPicture(const std::vector<uint8_t>& bytes);

class VZkPictureManager : public mosa::VObject, public mosa::IRefCountable {
 public:
  VZkPictureManager(VZkDatabase* database, const std::string* resourcesFolder);
  // For a database on the same resource chain as the other's: shares its resource and file caches.
  VZkPictureManager(VZkDatabase* database, VZkPictureManager* other);
  ~VZkPictureManager() override;
  VZkPictureManager(const VZkPictureManager&) = delete;
  VZkPictureManager& operator=(const VZkPictureManager&) = delete;

  VZkDatabase* GetDatabase() const { return fDatabase; }
  VPictureLibrary* GetPictureLibrary() const { return fLibrary; }
  VZkPictureProxyCache_MacRes_PICT* GetPICTCache() const { return fPICTCache; }
  VZkPictureProxyCache_MacRes_cicn* GetCICNCache() const { return fCICNCache; }
  mosa::VPictureProxyCache_LocalizedFolder* GetFileCache() const { return fFileCache; }

  void GetPICTPicture(int32_t number, mosa::VPicture& out, mosa::VString* outName);
  void GetCICNPicture(int32_t number, mosa::VPicture& out);
  mosa::VError GetFilePicture(const mosa::VString& name, mosa::VPicture& out);
  // Negative: 'PICT' -number; 0 or more: library entry number.
  void GetPictureName(int32_t number, int32_t& outNumber, mosa::VString& outName);
  void SetDirty();
  void SetResourceDirty(uint32_t type, int32_t number);
  void AutoWash(bool force);
  void SetAlternateDialect(const mosa::VString& dialect);
  uint64_t GetNextWashTime() const { return fNextWash; }

 private:
  VZkDatabase* fDatabase;
  VPictureLibrary* fLibrary = nullptr;
  VZkPictureProxyCache_MacRes_PICT* fPICTCache = nullptr;
  VZkPictureProxyCache_MacRes_cicn* fCICNCache = nullptr;
  mosa::VPictureProxyCache_LocalizedFolder* fFileCache = nullptr;
  uint64_t fNextWash;  // 64-bit milliseconds of the cache clock
};

// The database's picture manager, made on first use with its resources folder; null without
// database. DeletePictureManager is called when the database closes.
VZkPictureManager* GetPictureManager(VZkDatabase* database);
void DeletePictureManager(VZkDatabase* database);

}  // namespace oldmosa
