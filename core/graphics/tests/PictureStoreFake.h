// An in-memory store of numbered resources and the picture services of a fake database, for
// the picture cache, library and proxy tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/graphics/PictureDatabaseServices.h"

namespace picturelibtest {

class FakePictureStore : public oldmosa::IPictureResources {
 public:
  struct Resource {
    std::vector<uint8_t> data;
    uint32_t stamp = 0;
    mosa::VString name;
  };
  bool GetResourceData(uint32_t type, int32_t id, std::vector<uint8_t>& out) override;
  bool HasResource(uint32_t type, int32_t id) override { return fResources.count({type, id}) != 0; }
  bool GetResourceStamp(uint32_t type, int32_t id, uint32_t& stamp) override;
  bool GetResourceName(uint32_t type, int32_t id, mosa::VString& name) override;
  int16_t WriteResourceData(uint32_t type, int32_t id, const std::vector<uint8_t>& data) override;
  int16_t RemoveResource(uint32_t type, int32_t id) override;
  int16_t UniqueID(uint32_t type, int16_t* id) override;

  void Put(uint32_t type, int32_t id, const std::vector<uint8_t>& data, const char* name = "");
  size_t Count(uint32_t type) const;
  std::map<std::pair<uint32_t, int32_t>, Resource> fResources;
  uint32_t fCounter = 100;
  bool fReadOnly = false;
  int32_t fWrites = 0;
};

class FakeVariable : public oldmosa::IPictureVariable {
 public:
  uint32_t GetChangeStamp() override { return fStamp; }
  bool ReadPicture(mosa::VPicture& out) override {
    out = fPicture;
    return !fPicture.IsEmpty();
  }
  uint32_t fStamp = 1;
  mosa::VPicture fPicture;
};

class FakePictureServices : public oldmosa::IPictureDatabaseServices {
 public:
  oldmosa::IPictureResources* GetPseudoResources(oldmosa::VZkDatabase*) override { return fHasPseudo ? &fPseudo : nullptr; }
  oldmosa::IPictureResources* GetResourceChain(oldmosa::VZkDatabase*) override { return &fChain; }
  bool GetResourcesFolder(oldmosa::VZkDatabase*, std::string& path) override {
    path = fFolder;
    return !fFolder.empty();
  }
  void DispatchNotification(oldmosa::VZkDatabase*, mosa::VValueBag*) override { ++fNotifications; }
  void GetInterprocessMarker(mosa::VString& marker) override { marker = fMarker; }
  oldmosa::VZkDatabase* FindDatabaseByID(const mosa::VString& id) override {
    return id.IsEmpty() ? fDatabase : nullptr;
  }
  oldmosa::IPictureVariable* NewPictureVariable(VDBLanguageContext*, const mosa::VString& name, int32_t scope) override {
    fLastVariableName = name;
    fLastScope = scope;
    fVariable.Retain();
    return &fVariable;
  }
  oldmosa::IPictureLock* LockDesignObject(oldmosa::VZkDatabase* database, const char* kind, int32_t number,
                                          const mosa::VString& name, oldmosa::IPictureLock* held) override {
    if (fRefuseLocks) {
      fHolderShown = "Designer";  // the lock manager names who holds the object
      return nullptr;
    }
    return IPictureDatabaseServices::LockDesignObject(database, kind, number, name, held);
  }

  oldmosa::VZkDatabase* fDatabase = nullptr;  // answered for the identifier ""
  FakePictureStore fPseudo;
  FakePictureStore fChain;
  bool fHasPseudo = true;
  std::string fFolder;
  mosa::VString fMarker{"<>"};
  int32_t fNotifications = 0;
  bool fRefuseLocks = false;
  std::string fHolderShown;
  FakeVariable fVariable;
  mosa::VString fLastVariableName;
  int32_t fLastScope = 0;
};

// A w x h picture of one colour (0xAARRGGBB).
mosa::VPicture MakeSolidPicture(int32_t w, int32_t h, uint32_t argb);
// The stored form of a picture.
std::vector<uint8_t> StoredBytes(const mosa::VPicture& picture);
// An older index of the records (count given apart so it may exceed them).
std::vector<uint8_t> OldIndex(int16_t count, const std::vector<std::pair<int16_t, std::string>>& records);

}  // namespace picturelibtest
