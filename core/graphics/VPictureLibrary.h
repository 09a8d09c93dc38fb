// The picture library of a structure: named, numbered pictures kept as pseudo-resources
// ('PIC#' 128 the index bag, 'ZPCT' n the pictures, 'zpct' n thumbnails of pictures wider or
// taller than 160, 'PCTS' 0 the change counter), changed under design-object locks, and the
// conversion of the older storage (a record list index and 'PICT'/'PIWZ' pictures).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/graphics/PictureDatabaseServices.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/graphics/VPicture.h"

namespace oldmosa {

class VZkPictureProxy;
class VZkPictureProxyCache_PictLib;

class VPictureLibraryEntry : public mosa::VObject, public mosa::IRefCountable, public mosa::IBaggable {
 public:
  VPictureLibraryEntry() = default;
  VPictureLibraryEntry(int32_t number, const mosa::VString& name) : fName(name), fNumber(number) {}
  mosa::VError LoadFromBag(const mosa::VValueBag& bag) override;
  mosa::VError SaveToBag(mosa::VValueBag& bag, mosa::VString& outKind) const override;
  const mosa::VString& GetName() const { return fName; }
  void SetName(const mosa::VString& name) { fName = name; }
  int32_t GetNumber() const { return fNumber; }

 private:
  mosa::VString fName;
  int32_t fNumber = -1;
};

// Framework errors of the library.
constexpr mosa::VError kPictLibErrorMissing = mosa::MakeVError(mosa::FourCC("mosa"), 401);
constexpr mosa::VError kPictLibErrorInUse = mosa::MakeVError(mosa::FourCC("mosa"), 404);
constexpr mosa::VError kPictLibErrorLocked = mosa::MakeVError(mosa::FourCC("mosa"), 5);
constexpr mosa::VError kPictLibErrorMemory = mosa::MakeVError(mosa::FourCC("mosa"), 100);
// No free number is left below 32768.
constexpr mosa::VError kPictLibErrorFull = mosa::MakeVError(mosa::FourCC("mosa"), 405);

class VPictureLibrary : public mosa::VObject, public mosa::IRefCountable {
 public:
  explicit VPictureLibrary(VZkDatabase* database);
  ~VPictureLibrary() override;
  VPictureLibrary(const VPictureLibrary&) = delete;
  VPictureLibrary& operator=(const VPictureLibrary&) = delete;

  // Queries.
  bool HasEntry(int32_t number) const { return fByNumber.count(number) != 0; }
  VPictureLibraryEntry* FindEntry(int32_t number) const;
  VPictureLibraryEntry* RetainEntry(int32_t number) const;
  bool EntryExists(int32_t number) const { return HasEntry(number); }
  bool IsEntryEditable(int32_t) const { return true; }
  bool IsReadOnly() const { return false; }
  bool GetEntryName(int32_t number, mosa::VString& out) const;
  bool FindIDByName(const mosa::VString& name, int32_t& outNumber) const;
  // All entries in ascending number, each retained (release them).
  std::vector<VPictureLibraryEntry*> GetEntries() const;
  int32_t CountEntries() const { return fCount; }
  uint32_t GetIndexStamp() const { return fIndexStamp; }
  bool GetPicture(int32_t number, mosa::VPicture& out);
  mosa::VPicture* NewPicture(int32_t number);
  bool GetPictureByName(const mosa::VString& name, mosa::VPicture& out);
  VZkPictureProxy* NewPictureProxy(int32_t number, bool synchronize);
  VZkPictureProxy* NewPictureProxyByName(const mosa::VString& name, bool synchronize);
  VZkPictureProxy* NewThumbnailProxy(int32_t number, bool synchronize);
  // A number not in use; -1 when none is left below 32768.
  int32_t GetNextFreeID();
  void AutoWash(bool force);
  VZkPictureProxyCache_PictLib* GetPictureCache() const { return fPictureCache; }
  VZkPictureProxyCache_PictLib* GetThumbnailCache() const { return fThumbnailCache; }

  // Locks (null: refused).
  IPictureLock* LockForEditing(IPictureLock* held);
  void UnlockForEditing(IPictureLock* lock);
  IPictureLock* LockEntryForEditing(int32_t number, IPictureLock* held);

  // Changes: 0 or a framework error.
  mosa::VError StorePicture(IPictureLock* libraryLock, int32_t& ioNumber, const mosa::VString& name,
                            const mosa::VPicture& picture, int32_t mode);
  mosa::VError DeleteEntry(IPictureLock* libraryLock, IPictureLock* entryLock, int32_t number);
  mosa::VError RenameEntry(IPictureLock* libraryLock, int32_t number, const mosa::VString& name, bool writeIndex);
  mosa::VError ReplacePicture(IPictureLock* entryLock, int32_t number, const mosa::VPicture& picture);
  void Refresh();
  void Clear();
  void Load();

 private:
  mosa::VError AddEntry(int32_t number, const mosa::VString& name);
  mosa::VError RemoveEntry(int32_t number);
  void WriteIndex();
  void UpdateThumbnail(const mosa::VPicture& picture, int32_t number);
  void BumpChangeCounter();
  void EnsureChangeCounter();
  void SendChangeNotification();
  void RemoveFromNameIndex(VPictureLibraryEntry* entry);
  IPictureResources* GetStore() const;

  std::map<int32_t, VPictureLibraryEntry*> fByNumber;
  std::multimap<std::u16string, VPictureLibraryEntry*> fByName;  // keyed by lower-case name
  uint32_t fIndexStamp = 1;
  int32_t fLastNumber = -1;
  int32_t fCount = 0;
  VZkDatabase* fDatabase;
  VZkPictureProxyCache_PictLib* fPictureCache = nullptr;
  VZkPictureProxyCache_PictLib* fThumbnailCache = nullptr;
};

// The index bag of the entries (version, count, one "item" per entry) in the stream form.
bool WritePictureLibraryIndex(const std::vector<VPictureLibraryEntry*>& entries, int32_t version,
                              int32_t count, std::vector<uint8_t>& out);
// Whether the bytes start as a value-bag stream ('VBAG' or 'GABV').
bool IsPictureLibraryIndexBag(const std::vector<uint8_t>& bytes);

// The stored form of a picture and its thumbnail (69 x 60 when wider or taller than 160).
bool SaveStoredPicture(const mosa::VPicture& picture, std::vector<uint8_t>& out);
// Writes or removes the thumbnail of the number in the store.
void WritePictureThumbnail(IPictureResources* store, const mosa::VPicture& picture, int32_t number);
// A picture scaled to fit width x height, centred on opaque white; empty on failure.
mosa::VPicture BuildPictureThumbnail(const mosa::VPicture& picture, int32_t width, int32_t height);

// Older storage. The older index: count (16-bit), then count records of a 32-byte
// length-prefixed name (at most 31 bytes, Mac Roman) and a 16-bit number, in the store's
// delivery order (native). Reading stops at the last whole record; longer name lengths are cut.
struct OldPictureLibraryRecord {
  int32_t number;
  mosa::VString name;
};
void ReadOldPictureLibraryIndex(const std::vector<uint8_t>& bytes, int16_t& outCount,
                                std::vector<OldPictureLibraryRecord>& outRecords);
// Rewrites the index data as the index bag ("version" 1, "count" the old count); the done flag
// is always set. The data stays as it was when the bag cannot be written.
void ConvertOldPictureLibraryIndex(std::vector<uint8_t>& ioIndex, bool& outDone);
// Converts each listed entry with both 'PICT' and 'PIWZ' into 'ZPCT' (and 'zpct').
void ConvertOldPictureLibraryPictures(IPictureResources* store);

}  // namespace oldmosa
