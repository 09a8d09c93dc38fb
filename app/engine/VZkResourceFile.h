// The class library's resource file over the application's resource chain: a read-only view
// that searches the chain's files from the most recently added one. Without a chain every
// look-up answers nothing; handles given to it are still locked, unlocked and measured.
#pragma once

#include "core/base/resources/VResourceFile.h"

class VResourceChain;

class VZkResourceFile : public oldmosa::VResourceFile {
public:
  // Retains the chain (may be null); the destructor releases it.
  explicit VZkResourceFile(VResourceChain* chain);
  ~VZkResourceFile() override;

  VResourceChain* GetChain() const { return fChain; }

  Handle GetResource(uint32_t type, int16_t id, bool* flag) override;
  // A name that is exactly the decimal form of its value is the id ("128"); any other text
  // ("0128", a word) is looked up as a name.
  Handle GetResourceByNameOrID(uint32_t type, const oldmosa::VString& name, bool* flag) override;
  // -1 when the chain has no resource of that name.
  int16_t GetIDByName(uint32_t type, const oldmosa::VString& name) override;
  int16_t GetIDByCName(uint32_t type, const char* name) override;
  int16_t GetIDByPName(uint32_t type, const uint8_t* name) override;
  int16_t GetIDByIndex(uint32_t type, int16_t index) override;
  int16_t GetIDOfResource(Handle resource) override;
  oldmosa::VArrayLong* GetTypes() override { return nullptr; }
  int16_t GetUniqueID(uint32_t) override { return 0; }
  oldmosa::VArrayString* GetResourceNames(uint32_t) override { return nullptr; }
  oldmosa::VArrayWord* GetResourceIDs(uint32_t type) override;
  void ReleaseResource(Handle resource) override;
  void ReleaseResourceByID(uint32_t, int16_t) override {}
  Handle GetIndResource(uint32_t type, int16_t index, bool* flag) override;
  void GetNameOfResource(oldmosa::VString& destination, Handle resource) override;
  void GetResourceName(oldmosa::VString& destination, uint32_t type, int16_t id) override;
  bool IsOpen() override { return fChain != nullptr; }
  int16_t CountResources(uint32_t type) override;
  void* LockResource(Handle resource) override;
  void UnlockResource(Handle resource) override;
  int32_t GetResourceSize(Handle resource) override;
  bool SetResourceSize(Handle, int32_t) override { return false; }
  // A copy made by the library's memory manager; the resource is released. Null without a
  // chain or handle.
  Handle DetachResource(Handle resource) override;
  Handle GetResourceByPName(uint32_t type, const uint8_t* name, bool* flag) override;
  Handle GetResourceByCName(uint32_t type, const char* name, bool* flag) override;
  int32_t GetResourceSizeOnDisk(uint32_t, int16_t) override { return 0; }
  bool HasResource(uint32_t, int16_t) override { return false; }
  int32_t GetCharSet() override { return 0; }

private:
  VResourceChain* fChain;
};
