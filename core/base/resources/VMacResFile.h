// Resource files over the Resource Manager: every call bound to one open file.
#pragma once

#include "core/base/containers/VStack.h"
#include "core/base/resources/VResourceFile.h"

namespace oldmosa {

// A resource file the caller has opened. Each call checks that the file is open, makes it
// current, calls the Resource Manager and makes the previous file current again; a closed
// file (reference number -1) answers null, 0, false or empty and switches nothing.
class VMacResFile_mac : public VResourceFile_rw {
 public:
  // wholeChain: look-ups search the resource chain from this file on instead of this file
  // alone. closeOnDestruction: the destructor closes the fork.
  explicit VMacResFile_mac(int16_t refNum, bool wholeChain = false, bool closeOnDestruction = false);
  // Writes the file (Update) and closes it when asked to.
  ~VMacResFile_mac() override;

  Handle GetResource(uint32_t type, int16_t id, bool* flag) override;
  Handle GetResourceByNameOrID(uint32_t type, const VString& name, bool* flag) override;
  int16_t GetIDByName(uint32_t type, const VString& name) override;
  int16_t GetIDByCName(uint32_t type, const char* name) override;
  int16_t GetIDByPName(uint32_t type, const uint8_t* name) override;
  int16_t GetIDByIndex(uint32_t type, int16_t index) override;
  int16_t GetIDOfResource(Handle resource) override;
  // Null until the typed value arrays are part of the library.
  VArrayLong* GetTypes() override;
  int16_t GetUniqueID(uint32_t type) override;
  VArrayString* GetResourceNames(uint32_t type) override;
  VArrayWord* GetResourceIDs(uint32_t type) override;
  void ReleaseResource(Handle resource) override;
  void ReleaseResourceByID(uint32_t type, int16_t id) override;
  Handle GetIndResource(uint32_t type, int16_t index, bool* flag) override;
  void GetNameOfResource(VString& destination, Handle resource) override;
  void GetResourceName(VString& destination, uint32_t type, int16_t id) override;
  bool IsOpen() override { return fRefNum != -1; }
  int16_t CountResources(uint32_t type) override;
  void* LockResource(Handle resource) override;
  void UnlockResource(Handle resource) override;
  int32_t GetResourceSize(Handle resource) override;
  bool SetResourceSize(Handle resource, int32_t size) override;
  Handle DetachResource(Handle resource) override;
  Handle GetResourceByPName(uint32_t type, const uint8_t* name, bool* flag) override;
  Handle GetResourceByCName(uint32_t type, const char* name, bool* flag) override;
  int32_t GetResourceSizeOnDisk(uint32_t type, int16_t id) override;
  bool HasResource(uint32_t type, int16_t id) override;
  void UseFile() override;
  void RestoreFile() override;
  int32_t GetCharSet() override { return 0; }

  int16_t AddResource(uint32_t type, int16_t id, const VString* name, const void* data, int32_t length) override;
  bool RemoveResourceByName(uint32_t type, const VString& name) override;
  bool RemoveResource(uint32_t type, int16_t id) override;
  bool RemoveResourceHandle(Handle resource) override;
  VError Update() override;
  void WriteResource(Handle resource) override;
  bool RemoveAllResources(uint32_t type) override;
  void SetResourceName(uint32_t type, int16_t id, const VString& name) override;

  int16_t GetRefNum() const { return fRefNum; }

 protected:
  // The this-file or the chain-wide finder, by the whole-chain flag.
  Handle Find(uint32_t type, int16_t id);

  bool fWholeChain = false;
  int16_t fRefNum = -1;
  VWordStack fSavedFiles;
  bool fCloseOnDestruction = false;
};

class VMacResFile : public VMacResFile_mac {
 public:
  explicit VMacResFile(int16_t refNum, bool wholeChain = false, bool closeOnDestruction = false)
      : VMacResFile_mac(refNum, wholeChain, closeOnDestruction) {}
};

}  // namespace oldmosa
