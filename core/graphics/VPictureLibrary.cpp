// The picture library: index, entries, stored pictures and thumbnails, locks, notifications.
#include "core/graphics/VPictureLibrary.h"

#include <cairo.h>

#include <cstring>

#include "core/graphics/VZkPictureManager.h"
#include "core/graphics/VZkPictureProxy.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace oldmosa {

namespace {

constexpr int32_t kIndexNumber = 128;
constexpr int32_t kThumbnailLimit = 160;
constexpr int32_t kThumbnailWidth = 69;
constexpr int32_t kThumbnailHeight = 60;
constexpr int32_t kMaxEntryNumber = 32767;

std::u16string PictLibNameKey(const mosa::VString& name) {
  mosa::VString lower(name);
  lower.ToLowerCase();
  return std::u16string(lower.View());
}

bool ReadIndexBag(const std::vector<uint8_t>& bytes, mosa::VValueBag& bag) {
  mosa::VConstPtrStream stream(bytes.data(), int64_t(bytes.size()));
  if (stream.OpenReading() != mosa::VE_OK) {
    return false;
  }
  mosa::VError err = bag.ReadFromStream(&stream);
  stream.CloseReading();
  return err == mosa::VE_OK;
}

}  // namespace

// ---- Entries

mosa::VError VPictureLibraryEntry::LoadFromBag(const mosa::VValueBag& bag) {
  if (!bag.GetLong("id", fNumber)) {
    fNumber = -1;
  }
  if (!bag.GetString("name", fName)) {
    fName.Clear();
  }
  return mosa::VE_OK;
}

mosa::VError VPictureLibraryEntry::SaveToBag(mosa::VValueBag& bag, mosa::VString& outKind) const {
  bag.SetLong("id", fNumber);
  bag.SetString("name", fName);
  outKind.FromCString("i");
  return mosa::VE_OK;
}

bool IsPictureLibraryIndexBag(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && (std::memcmp(bytes.data(), "VBAG", 4) == 0 || std::memcmp(bytes.data(), "GABV", 4) == 0);
}

bool WritePictureLibraryIndex(const std::vector<VPictureLibraryEntry*>& entries, int32_t version, int32_t count,
                              std::vector<uint8_t>& out) {
  mosa::VValueBag bag;
  bag.SetLong("version", version);
  bag.SetLong("count", count);
  for (VPictureLibraryEntry* entry : entries) {
    auto* item = new mosa::VValueBag();
    mosa::VString kind;
    entry->SaveToBag(*item, kind);
    bag.AddElement("item", item);
    item->Release();
  }
  mosa::VPtrStream stream;
  if (stream.OpenWriting() != mosa::VE_OK) {
    return false;
  }
  mosa::VError err = bag.WriteToStream(&stream);
  stream.CloseWriting();
  if (err != mosa::VE_OK) {
    return false;
  }
  const auto* data = static_cast<const uint8_t*>(stream.GetDataPtr());
  out.assign(data, data + stream.GetDataSize());
  return true;
}

// ---- Stored form and thumbnails

bool SaveStoredPicture(const mosa::VPicture& picture, std::vector<uint8_t>& out) {
  mosa::VBlobWithPtr blob;
  if (picture.SaveToBlob(blob) != mosa::VE_OK) {
    return false;
  }
  const auto* data = static_cast<const uint8_t*>(blob.GetDataPtr());
  out.assign(data, data + blob.GetSize());
  return true;
}

mosa::VPicture BuildPictureThumbnail(const mosa::VPicture& picture, int32_t width, int32_t height) {
  mosa::VPicture result;
  mosa::VPictureData* data = picture.RetainPictDataForDisplay();
  if (data == nullptr) {
    return result;
  }
  cairo_surface_t* source = data->NewImageSurface();
  int32_t w = data->GetWidth();
  int32_t h = data->GetHeight();
  data->Release();
  if (source == nullptr || w <= 0 || h <= 0) {
    if (source != nullptr) {
      cairo_surface_destroy(source);
    }
    return result;
  }
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_paint(cr);
  double scale = std::min(double(width) / w, double(height) / h);
  cairo_translate(cr, (width - w * scale) / 2, (height - h * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  const uint8_t* rows = cairo_image_surface_get_data(target);
  int stride = cairo_image_surface_get_stride(target);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(&pixels[size_t(y) * size_t(width)], rows + size_t(y) * size_t(stride), size_t(width) * 4);
  }
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
  mosa::VPictureData* thumb = mosa::VPictureData::NewBitmap(width, height, pixels.data());
  if (thumb != nullptr) {
    result.FromVPictureData(thumb);
    thumb->Release();
  }
  return result;
}

void WritePictureThumbnail(IPictureResources* store, const mosa::VPicture& picture, int32_t number) {
  if (store == nullptr) {
    return;
  }
  if (picture.GetWidth() > kThumbnailLimit || picture.GetHeight() > kThumbnailLimit) {
    mosa::VPicture thumbnail = BuildPictureThumbnail(picture, kThumbnailWidth, kThumbnailHeight);
    std::vector<uint8_t> bytes;
    if (!thumbnail.IsEmpty() && SaveStoredPicture(thumbnail, bytes)) {
      store->WriteResourceData(kResType_zpct, number, bytes);
    }
  } else {
    store->RemoveResource(kResType_zpct, number);
  }
}

// ---- VPictureLibrary

VPictureLibrary::VPictureLibrary(VZkDatabase* database) : fDatabase(database) {
  Load();
  uint32_t stamp = 0;
  IPictureResources* store = GetStore();
  if (store != nullptr) {
    store->GetResourceStamp(kResType_PCTS, 0, stamp);
  }
  fPictureCache = new VZkPictureProxyCache_PictLib(database, kResType_ZPCT, stamp);
  fThumbnailCache = new VZkPictureProxyCache_PictLib(database, kResType_zpct, stamp);
  if (!fByNumber.empty()) {
    fLastNumber = fByNumber.rbegin()->first;
  }
  GetPictureDatabaseServices().RegisterNotificationKind(database, mosa::VString("PictureLibrary"));
}

VPictureLibrary::~VPictureLibrary() {
  mosa::ReleaseRefCountable(&fPictureCache);
  mosa::ReleaseRefCountable(&fThumbnailCache);
  Clear();
}

IPictureResources* VPictureLibrary::GetStore() const {
  return fDatabase != nullptr ? GetPictureDatabaseServices().GetPseudoResources(fDatabase) : nullptr;
}

void VPictureLibrary::Clear() {
  for (auto& [number, entry] : fByNumber) {
    entry->Release();
  }
  for (auto& [name, entry] : fByName) {
    entry->Release();
  }
  fByNumber.clear();
  fByName.clear();
  fCount = 0;
}

void VPictureLibrary::Load() {
  IPictureResources* store = GetStore();
  if (store == nullptr) {
    return;
  }
  // An older index that cannot be written back is converted in memory, once.
  std::vector<uint8_t> bytes;
  if (store->GetResourceData(kResType_PICN, kIndexNumber, bytes)) {
    store->GetResourceStamp(kResType_PICN, kIndexNumber, fIndexStamp);
    if (!IsPictureLibraryIndexBag(bytes)) {
      bool done = false;
      ConvertOldPictureLibraryIndex(bytes, done);
      if (store->WriteResourceData(kResType_PICN, kIndexNumber, bytes) == 0) {
        store->GetResourceStamp(kResType_PICN, kIndexNumber, fIndexStamp);
        ConvertOldPictureLibraryPictures(store);
      }
    }
    mosa::VValueBag bag;
    if (IsPictureLibraryIndexBag(bytes) && ReadIndexBag(bytes, bag)) {
      if (const mosa::VBagArray* items = bag.GetElements("item")) {
        for (int32_t i = 1; i <= items->GetCount(); ++i) {
          auto* entry = new VPictureLibraryEntry();
          entry->LoadFromBag(*items->GetNth(i));
          if (fByNumber.count(entry->GetNumber()) == 0) {
            fByNumber[entry->GetNumber()] = entry;
            entry->Retain();
            fByName.emplace(PictLibNameKey(entry->GetName()), entry);
          } else {
            entry->Release();
          }
        }
      }
      fCount = int32_t(fByNumber.size());
    }
  }
  EnsureChangeCounter();
}

void VPictureLibrary::EnsureChangeCounter() {
  IPictureResources* store = GetStore();
  if (store != nullptr && !store->HasResource(kResType_PCTS, 0)) {
    int32_t one = 1;
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &one, 4);
    store->WriteResourceData(kResType_PCTS, 0, bytes);
  }
}

void VPictureLibrary::BumpChangeCounter() {
  IPictureResources* store = GetStore();
  std::vector<uint8_t> bytes;
  if (store != nullptr && store->GetResourceData(kResType_PCTS, 0, bytes) && bytes.size() >= 4) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    value = int32_t(uint32_t(value) + 1);
    std::memcpy(bytes.data(), &value, 4);
    store->WriteResourceData(kResType_PCTS, 0, bytes);
  }
}

void VPictureLibrary::SendChangeNotification() {
  auto* bag = new mosa::VValueBag();
  bag->SetString("kind", mosa::VString("PictureLibrary"));
  GetPictureDatabaseServices().DispatchNotification(fDatabase, bag);
  bag->Release();
}

VPictureLibraryEntry* VPictureLibrary::FindEntry(int32_t number) const {
  auto found = fByNumber.find(number);
  return found != fByNumber.end() ? found->second : nullptr;
}

VPictureLibraryEntry* VPictureLibrary::RetainEntry(int32_t number) const {
  VPictureLibraryEntry* entry = FindEntry(number);
  if (entry != nullptr) {
    entry->Retain();
  }
  return entry;
}

bool VPictureLibrary::GetEntryName(int32_t number, mosa::VString& out) const {
  VPictureLibraryEntry* entry = FindEntry(number);
  if (entry == nullptr) {
    return false;
  }
  out = entry->GetName();
  return true;
}

bool VPictureLibrary::FindIDByName(const mosa::VString& name, int32_t& outNumber) const {
  auto range = fByName.equal_range(PictLibNameKey(name));
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->GetName().EqualToString(name, false)) {
      outNumber = it->second->GetNumber();
      return true;
    }
  }
  return false;
}

std::vector<VPictureLibraryEntry*> VPictureLibrary::GetEntries() const {
  std::vector<VPictureLibraryEntry*> entries;
  for (auto& [number, entry] : fByNumber) {
    entry->Retain();
    entries.push_back(entry);
  }
  return entries;
}

bool VPictureLibrary::GetPicture(int32_t number, mosa::VPicture& out) {
  if (!HasEntry(number)) {
    return false;
  }
  fPictureCache->GetPicture(number, out);
  return true;
}

mosa::VPicture* VPictureLibrary::NewPicture(int32_t number) {
  if (!HasEntry(number)) {
    return nullptr;
  }
  auto* picture = new mosa::VPicture();
  fPictureCache->GetPicture(number, *picture);
  return picture;
}

bool VPictureLibrary::GetPictureByName(const mosa::VString& name, mosa::VPicture& out) {
  int32_t number = 0;
  return FindIDByName(name, number) && GetPicture(number, out);
}

VZkPictureProxy* VPictureLibrary::NewPictureProxy(int32_t number, bool synchronize) {
  auto* proxy = new VZkPictureProxy(fPictureCache, number, fDatabase);
  if (synchronize) {
    proxy->Synchronize();
  }
  return proxy;
}

VZkPictureProxy* VPictureLibrary::NewPictureProxyByName(const mosa::VString& name, bool synchronize) {
  int32_t number = 0;
  return FindIDByName(name, number) ? NewPictureProxy(number, synchronize) : nullptr;
}

VZkPictureProxy* VPictureLibrary::NewThumbnailProxy(int32_t number, bool synchronize) {
  mosa::VPicture thumbnail;
  VZkPictureProxy* proxy = fThumbnailCache->GetPicture(number, thumbnail) == mosa::VE_OK
                               ? new VZkPictureProxy(fThumbnailCache, number, nullptr)
                               : new VZkPictureProxy(fPictureCache, number, fDatabase);
  if (synchronize) {
    proxy->Synchronize();
  }
  return proxy;
}

int32_t VPictureLibrary::GetNextFreeID() {
  if (fLastNumber == -1) {
    IPictureResources* store = GetStore();
    int16_t id = 0;
    if (store == nullptr || store->UniqueID(kResType_ZPCT, &id) != 0 || id < 0) {
      return -1;
    }
    fLastNumber = id;
    return id;
  }
  for (int64_t n = int64_t(fLastNumber) + 1; n <= kMaxEntryNumber; ++n) {
    if (!HasEntry(int32_t(n))) {
      return int32_t(n);
    }
  }
  return -1;
}

void VPictureLibrary::AutoWash(bool force) {
  fPictureCache->AutoWash(force);
  fThumbnailCache->AutoWash(force);
}

IPictureLock* VPictureLibrary::LockForEditing(IPictureLock* held) {
  return GetPictureDatabaseServices().LockDesignObject(fDatabase, "picture_lib", kIndexNumber, mosa::VString(), held);
}

void VPictureLibrary::UnlockForEditing(IPictureLock* lock) {
  if (lock != nullptr) {
    lock->Release();
  }
}

IPictureLock* VPictureLibrary::LockEntryForEditing(int32_t number, IPictureLock* held) {
  mosa::VString name;
  GetEntryName(number, name);
  return GetPictureDatabaseServices().LockDesignObject(fDatabase, "picture", number, name, held);
}

mosa::VError VPictureLibrary::AddEntry(int32_t number, const mosa::VString& name) {
  if (HasEntry(number)) {
    return kPictLibErrorInUse;
  }
  auto* entry = new VPictureLibraryEntry(number, name);
  fByNumber[number] = entry;
  entry->Retain();
  fByName.emplace(PictLibNameKey(name), entry);
  ++fCount;
  return mosa::VE_OK;
}

void VPictureLibrary::RemoveFromNameIndex(VPictureLibraryEntry* entry) {
  auto range = fByName.equal_range(PictLibNameKey(entry->GetName()));
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == entry) {
      fByName.erase(it);
      entry->Release();
      return;
    }
  }
}

mosa::VError VPictureLibrary::RemoveEntry(int32_t number) {
  auto found = fByNumber.find(number);
  if (found == fByNumber.end()) {
    return kPictLibErrorMissing;
  }
  VPictureLibraryEntry* entry = found->second;
  fByNumber.erase(found);
  RemoveFromNameIndex(entry);
  entry->Release();
  --fCount;
  return mosa::VE_OK;
}

void VPictureLibrary::WriteIndex() {
  IPictureResources* store = GetStore();
  if (store == nullptr) {
    return;
  }
  std::vector<VPictureLibraryEntry*> entries;
  for (auto& [number, entry] : fByNumber) {
    entries.push_back(entry);
  }
  std::vector<uint8_t> bytes;
  if (!WritePictureLibraryIndex(entries, 0, fCount, bytes)) {
    return;
  }
  if (store->WriteResourceData(kResType_PICN, kIndexNumber, bytes) == 0) {
    store->GetResourceStamp(kResType_PICN, kIndexNumber, fIndexStamp);
  }
}

void VPictureLibrary::UpdateThumbnail(const mosa::VPicture& picture, int32_t number) {
  WritePictureThumbnail(GetStore(), picture, number);
  fThumbnailCache->Clear(number);
}

mosa::VError VPictureLibrary::StorePicture(IPictureLock* libraryLock, int32_t& ioNumber, const mosa::VString& name,
                                           const mosa::VPicture& picture, int32_t mode) {
  // A refused lock is answered as an error and nothing changes.
  IPictureLock* lock = LockForEditing(libraryLock);
  if (lock == nullptr) {
    return kPictLibErrorLocked;
  }
  int32_t number = ioNumber;
  int32_t named = 0;
  if (mode == 1 && FindIDByName(name, named)) {
    number = named;
  } else if ((mode == 1 && HasEntry(number)) || mode == 2) {
    number = GetNextFreeID();
  }
  mosa::VError result = mosa::VE_OK;
  IPictureResources* store = GetStore();
  if (number < 0 || number > kMaxEntryNumber) {
    result = kPictLibErrorFull;
  } else if (store == nullptr) {
    result = kPictLibErrorMissing;
  } else if (HasEntry(number)) {
    IPictureLock* entryLock = LockEntryForEditing(number, nullptr);
    if (entryLock == nullptr) {
      result = kPictLibErrorLocked;
    } else {
      result = ReplacePicture(entryLock, number, picture);
      VPictureLibraryEntry* entry = FindEntry(number);
      if (result == mosa::VE_OK && entry != nullptr && !entry->GetName().EqualToString(name, false)) {
        RenameEntry(lock, number, name, false);
        WriteIndex();
      }
      entryLock->Release();
    }
  } else {
    result = AddEntry(number, name);
    std::vector<uint8_t> bytes;
    if (result == mosa::VE_OK && !SaveStoredPicture(picture, bytes)) {
      result = kPictLibErrorMemory;
    }
    if (result == mosa::VE_OK) {
      if (store->WriteResourceData(kResType_ZPCT, number, bytes) != 0) {
        result = kPictLibErrorMemory;
      } else {
        fLastNumber = number;
        UpdateThumbnail(picture, number);
        WriteIndex();
      }
    }
  }
  ioNumber = number;
  UnlockForEditing(lock);
  SendChangeNotification();
  return result;
}

mosa::VError VPictureLibrary::ReplacePicture(IPictureLock* entryLock, int32_t number, const mosa::VPicture& picture) {
  IPictureLock* lock = LockEntryForEditing(number, entryLock);
  if (lock == nullptr) {
    return kPictLibErrorMissing;
  }
  mosa::VError result = kPictLibErrorMissing;
  IPictureResources* store = GetStore();
  if (store != nullptr && HasEntry(number) && store->HasResource(kResType_ZPCT, number)) {
    std::vector<uint8_t> bytes;
    if (!SaveStoredPicture(picture, bytes)) {
      result = kPictLibErrorMemory;
    } else if (store->WriteResourceData(kResType_ZPCT, number, bytes) != 0) {
      result = kPictLibErrorMemory;
    } else {
      UpdateThumbnail(picture, number);
      BumpChangeCounter();
      fPictureCache->Clear(number);
      result = mosa::VE_OK;
    }
  }
  lock->Release();
  return result;
}

mosa::VError VPictureLibrary::RenameEntry(IPictureLock* libraryLock, int32_t number, const mosa::VString& name,
                                          bool writeIndex) {
  // A refused lock is answered as an error and nothing changes.
  IPictureLock* lock = LockForEditing(libraryLock);
  if (lock == nullptr) {
    return kPictLibErrorLocked;
  }
  VPictureLibraryEntry* entry = FindEntry(number);
  if (entry != nullptr) {
    RemoveFromNameIndex(entry);
    entry->SetName(name);
    entry->Retain();
    fByName.emplace(PictLibNameKey(name), entry);
    if (writeIndex) {
      WriteIndex();
    }
  }
  lock->Release();
  return mosa::VE_OK;
}

mosa::VError VPictureLibrary::DeleteEntry(IPictureLock* libraryLock, IPictureLock* entryLock, int32_t number) {
  IPictureResources* store = GetStore();
  if (store == nullptr) {
    return kPictLibErrorMissing;
  }
  IPictureLock* lock = LockForEditing(libraryLock);
  if (lock == nullptr) {
    return kPictLibErrorMissing;
  }
  IPictureLock* elock = LockEntryForEditing(number, entryLock);
  if (elock == nullptr) {
    lock->Release();
    return kPictLibErrorMissing;
  }
  mosa::VError result = RemoveEntry(number);
  if (result == mosa::VE_OK) {
    store->RemoveResource(kResType_ZPCT, number);
    store->RemoveResource(kResType_zpct, number);
    fPictureCache->Clear(number);
    fThumbnailCache->Clear(number);
    WriteIndex();
    SendChangeNotification();
  }
  elock->Release();
  lock->Release();
  return result;
}

void VPictureLibrary::Refresh() {
  IPictureResources* store = GetStore();
  if (store == nullptr) {
    return;
  }
  bool changed = false;
  uint32_t stamp = 0;
  if (store->GetResourceStamp(kResType_PCTS, 0, stamp) && stamp != fPictureCache->GetStamp()) {
    fPictureCache->SetDirty(stamp);
    fThumbnailCache->SetDirty(stamp);
    changed = true;
  }
  if (store->GetResourceStamp(kResType_PICN, kIndexNumber, stamp) && stamp != fIndexStamp) {
    Clear();
    Load();
    changed = true;
  }
  if (changed) {
    SendChangeNotification();
  }
}

// ---- Older storage

void ReadOldPictureLibraryIndex(const std::vector<uint8_t>& bytes, int16_t& outCount,
                                std::vector<OldPictureLibraryRecord>& outRecords) {
  outCount = 0;
  outRecords.clear();
  if (bytes.size() < 2) {
    return;
  }
  std::memcpy(&outCount, bytes.data(), 2);
  constexpr size_t kRecord = 34;
  for (int32_t i = 0; i < outCount; ++i) {
    size_t offset = 2 + kRecord * size_t(i);
    if (offset + kRecord > bytes.size()) {
      break;
    }
    const uint8_t* record = bytes.data() + offset;
    size_t length = std::min<size_t>(record[0], 31);
    OldPictureLibraryRecord r;
    r.name.FromBlock(record + 1, length, mosa::VTC_MacOSAnsi);
    int16_t number = 0;
    std::memcpy(&number, record + 32, 2);
    r.number = number;
    outRecords.push_back(r);
  }
}

void ConvertOldPictureLibraryIndex(std::vector<uint8_t>& ioIndex, bool& outDone) {
  outDone = true;
  int16_t count = 0;
  std::vector<OldPictureLibraryRecord> records;
  ReadOldPictureLibraryIndex(ioIndex, count, records);
  std::vector<VPictureLibraryEntry*> entries;
  for (const OldPictureLibraryRecord& r : records) {
    entries.push_back(new VPictureLibraryEntry(r.number, r.name));
  }
  std::vector<uint8_t> bag;
  if (WritePictureLibraryIndex(entries, 1, count, bag)) {
    ioIndex.swap(bag);
  }
  for (VPictureLibraryEntry* entry : entries) {
    entry->Release();
  }
}

void ConvertOldPictureLibraryPictures(IPictureResources* store) {
  std::vector<uint8_t> bytes;
  mosa::VValueBag bag;
  if (store == nullptr || !store->GetResourceData(kResType_PICN, kIndexNumber, bytes) || !IsPictureLibraryIndexBag(bytes) ||
      !ReadIndexBag(bytes, bag)) {
    return;
  }
  int32_t count = 0;
  bag.GetLong("count", count);
  const mosa::VBagArray* items = bag.GetElements("item");
  // A count larger than the list stops at its last item.
  int32_t last = items != nullptr ? std::min(count, items->GetCount()) : 0;
  for (int32_t i = 1; i <= last; ++i) {
    VPictureLibraryEntry entry;
    entry.LoadFromBag(*items->GetNth(i));
    int32_t number = entry.GetNumber();
    std::vector<uint8_t> pict;
    std::vector<uint8_t> split;
    if (!store->GetResourceData(kResType_PICT, number, pict) || !store->GetResourceData(kResType_PIWZ, number, split)) {
      continue;
    }
    mosa::VPicture picture;
    picture.FromBytes(pict.data(), int64_t(pict.size()));
    // A short 'PIWZ' carries no split information. Split drawing is not kept by our pictures.
    std::vector<uint8_t> stored;
    if (picture.IsEmpty() || !SaveStoredPicture(picture, stored)) {
      continue;
    }
    if (store->WriteResourceData(kResType_ZPCT, number, stored) != 0) {
      continue;
    }
    store->RemoveResource(kResType_PICT, number);
    store->RemoveResource(kResType_PIWZ, number);
    WritePictureThumbnail(store, picture, number);
  }
}

}  // namespace oldmosa
