// Typed, numbered data read through one interface whatever stores it: the abstract resource
// file, its indexed-string services and the writable form.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VString;
class VArrayLong;
class VArrayString;
class VArrayWord;
class VArrayValue;

class VResourceFile_base : public VObject {
 public:
  VResourceFile_base() = default;
  VResourceFile_base(const VResourceFile_base&) = delete;
  VResourceFile_base& operator=(const VResourceFile_base&) = delete;

  // The optional flag is cleared by every getter.
  virtual Handle GetResource(uint32_t type, int16_t id, bool* flag) = 0;
  // A name that reads as a decimal number writing back to the same text is the id.
  virtual Handle GetResourceByNameOrID(uint32_t type, const VString& name, bool* flag) = 0;
  virtual int16_t GetIDByName(uint32_t type, const VString& name) = 0;
  virtual int16_t GetIDByCName(uint32_t type, const char* name) = 0;
  virtual int16_t GetIDByPName(uint32_t type, const uint8_t* name) = 0;
  virtual int16_t GetIDByIndex(uint32_t type, int16_t index) = 0;
  virtual int16_t GetIDOfResource(Handle resource) = 0;
  // New arrays owned by the caller.
  virtual VArrayLong* GetTypes() = 0;
  virtual int16_t GetUniqueID(uint32_t type) = 0;
  virtual VArrayString* GetResourceNames(uint32_t type) = 0;
  virtual VArrayWord* GetResourceIDs(uint32_t type) = 0;
  virtual void ReleaseResource(Handle resource) = 0;
  virtual void ReleaseResourceByID(uint32_t type, int16_t id) = 0;
  virtual Handle GetIndResource(uint32_t type, int16_t index, bool* flag) = 0;
  virtual void GetNameOfResource(VString& destination, Handle resource) = 0;
  virtual void GetResourceName(VString& destination, uint32_t type, int16_t id) = 0;
  virtual bool IsOpen() = 0;
  virtual int16_t CountResources(uint32_t type) = 0;
  virtual void* LockResource(Handle resource) = 0;
  virtual void UnlockResource(Handle resource) = 0;
  virtual int32_t GetResourceSize(Handle resource) = 0;
  // Whether the resource's size now reaches `size`.
  virtual bool SetResourceSize(Handle resource, int32_t size) = 0;
  // The handle, now the caller's, or null.
  virtual Handle DetachResource(Handle resource) = 0;
  virtual Handle GetResourceByPName(uint32_t type, const uint8_t* name, bool* flag) = 0;
  virtual Handle GetResourceByCName(uint32_t type, const char* name, bool* flag) = 0;
  virtual int32_t GetResourceSizeOnDisk(uint32_t type, int16_t id) = 0;
  virtual bool HasResource(uint32_t type, int16_t id) = 0;
  // Make this file current for a run of calls, and back.
  virtual void UseFile() {}
  virtual void RestoreFile() {}
  // Character set of the file's texts.
  virtual int32_t GetCharSet() = 0;
  // Stores the reference value; answers the previous one.
  virtual void* SetRefCon(void* value);

 protected:
  // A resource handle is going away (released, removed, detached): the string-list cache
  // must not keep it.
  void ForgetCachedList(Handle resource) {
    if (resource != nullptr && resource == fCachedStringList) {
      fCachedStringList = nullptr;
      fCachedStringListID = -1;
    }
  }

  void* fRefCon = nullptr;
  Handle fCachedStringList = nullptr;
  int16_t fCachedStringListID = -1;
};

class VResourceFile : public VResourceFile_base {
 public:
  // Item n of 'STR#' list id (n >= 1; the list stays cached), or the 'STR ' resource id
  // (n <= 0). The destination is empty when either is missing.
  void GetIndString(VString& destination, int16_t listId, int16_t item);
  void GetIndStringByName(VString& destination, const VString& listName, int16_t item);
  // Appends one string per item of 'STR#' list id; answers whether the list exists.
  // The string-list cache is emptied.
  bool AppendIndStrings(int16_t listId, VArrayValue& array);
  // Empties the array, then AppendIndStrings.
  bool LoadIndStrings(int16_t listId, VArrayValue& array);
  // A new string array of the list's items, owned by the caller; null when it stays empty.
  VArrayString* NewIndStringArray(int16_t listId);
  VArrayString* NewIndStringArrayByName(const VString& listName);
  // A resource text: unchanged, or the localised text of ":xliff:key" or ":list,item".
  void GetText(VString& destination, const uint8_t* text);
};

class VResourceFile_rw : public VResourceFile {
 public:
  // Adds data as (type, id), replacing a resource of that id; id -1 takes a fresh one.
  // Answers the id, or -1.
  virtual int16_t AddResource(uint32_t type, int16_t id, const VString* name, const void* data, int32_t length) = 0;
  // AddResource with a library handle's data; the handle is then freed and the variable cleared.
  virtual int16_t AddResourceFromHandle(Handle* variable, uint32_t type, int16_t id, const VString* name);
  virtual bool RemoveResourceByName(uint32_t type, const VString& name) = 0;
  virtual bool RemoveResource(uint32_t type, int16_t id) = 0;
  virtual bool RemoveResourceHandle(Handle resource) = 0;
  // Writes the file; answers the platform's error.
  virtual VError Update() = 0;
  virtual void WriteResource(Handle resource) = 0;
  virtual bool RemoveAllResources(uint32_t type) = 0;
  virtual void SetResourceName(uint32_t type, int16_t id, const VString& name) = 0;
};

}  // namespace oldmosa
