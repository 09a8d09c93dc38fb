// The design resource file: the resource-file interface over the resources the host keeps in
// the open structure. It opens no file and reads no bytes itself: every request goes to the
// engine delegate's resource operations or, for the rest, to the host through the older
// entry. Owned by the engine and replaced at each refresh of the host state.
#pragma once

#include "core/base/containers/VListOf.h"
#include "core/base/containers/VStack.h"
#include "core/base/resources/VResourceFile.h"
#include "plugins/api/PluginCallBlock.h"

namespace oldmosa {

class IEngineDelegate;

// With first file number -1 (no container) every operation answers its empty value (0, null,
// false, -1 for AddResource, 401 for Update) and sends nothing; only RestoreFile still pops and
// sends a saved number, and the handle size operations act on the handle itself. Without an
// engine delegate the delegate-based operations answer 0, null or false and call nothing.
//
// Tracked handles: no operation puts a handle on the list, so ReleaseResource only sends -314
// and ReleaseResourceByID does nothing. The getters store true into a flag they are given.
class VDesignResFile : public VResourceFile_rw {
 public:
  // The structure's resource container in the host (-1: none) and the open database's
  // resource-chain number (0: none).
  VDesignResFile(int16_t firstFile, int16_t secondFile);
  // Releases nothing in the host.
  ~VDesignResFile() override;

  Handle GetResource(uint32_t type, int16_t id, bool* flag) override;
  // The delegate's named-resource look-up.
  Handle GetResourceByNameOrID(uint32_t type, const VString& name, bool* flag) override;
  // 0 when not found.
  int16_t GetIDByName(uint32_t type, const VString& name) override;
  int16_t GetIDByCName(uint32_t type, const char* name) override;
  int16_t GetIDByPName(uint32_t type, const uint8_t* name) override;
  int16_t GetIDByIndex(uint32_t type, int16_t index) override;
  int16_t GetIDOfResource(Handle resource) override;
  // Host request -326: the host's handle of types is read and disposed of.
  VArrayLong* GetTypes() override;
  // Host request -392: its p2 when the error is 0, else 0.
  int16_t GetUniqueID(uint32_t type) override;
  VArrayString* GetResourceNames(uint32_t type) override;
  VArrayWord* GetResourceIDs(uint32_t type) override;
  // Host request -314 (p1 = p2 = 0).
  void ReleaseResource(Handle resource) override;
  void ReleaseResourceByID(uint32_t type, int16_t id) override;
  Handle GetIndResource(uint32_t type, int16_t index, bool* flag) override;
  // Cleared when there is no container, no handle or the delegate fails; unchanged without
  // delegate.
  void GetNameOfResource(VString& destination, Handle resource) override;
  void GetResourceName(VString& destination, uint32_t type, int16_t id) override;
  // True when neither file number is -1.
  bool IsOpen() override { return fFirstFile != -1 && fSecondFile != -1; }
  int16_t CountResources(uint32_t type) override;
  // Host request -322 with byte 8 = 1 in the host's default container (field 0 = 0); the
  // handle's data pointer read after the call.
  void* LockResource(Handle resource) override;
  // Host request -322 with byte 8 = 0 in the first file.
  void UnlockResource(Handle resource) override;
  int32_t GetResourceSize(Handle resource) override;
  bool SetResourceSize(Handle resource, int32_t size) override;
  // Host request -315: the handle, now the caller's, when the error is 0; else null.
  Handle DetachResource(Handle resource) override;
  Handle GetResourceByPName(uint32_t type, const uint8_t* name, bool* flag) override;
  Handle GetResourceByCName(uint32_t type, const char* name, bool* flag) override;
  // 0 when the delegate cannot tell.
  int32_t GetResourceSizeOnDisk(uint32_t type, int16_t id) override;
  // Releases the handle it found.
  bool HasResource(uint32_t type, int16_t id) override;
  // Host request -384 with the first file number; the number read back is saved.
  void UseFile() override;
  // Pops a saved number and sends it with -384; nothing when none is saved.
  void RestoreFile() override;
  int32_t GetCharSet() override { return 0; }

  // Host request -310 with a copy of the data in a new handle, which the host keeps; id -1
  // lets the host choose. Answers the id the host added it under, or -1 (the copy freed).
  int16_t AddResource(uint32_t type, int16_t id, const VString* name, const void* data, int32_t length) override;
  bool RemoveResourceByName(uint32_t type, const VString& name) override;
  bool RemoveResource(uint32_t type, int16_t id) override;
  bool RemoveResourceHandle(Handle resource) override;
  // Host request -348; 0, or 401 without container.
  VError Update() override;
  // Host request -316.
  void WriteResource(Handle resource) override;
  // True only when the delegate removed them (answered 0).
  bool RemoveAllResources(uint32_t type) override;
  void SetResourceName(uint32_t type, int16_t id, const VString& name) override;

  int16_t GetFirstFile() const { return fFirstFile; }
  int16_t GetSecondFile() const { return fSecondFile; }

 private:
  // The engine's delegate when there is a container, else null.
  IEngineDelegate* Delegate() const;
  // An older block with field 0 = the first file number, the rest zeroed.
  PluginCallBlock NewBlock() const;
  Handle GetNamed(uint32_t type, const VString& name, bool* flag);
  int16_t FindId(uint32_t type, const VString& name);
  // A string list that is removed must not stay cached.
  void ForgetCachedListOf(uint32_t type, int16_t id);

  VWordStack fSavedFiles;
  int16_t fFirstFile;
  int16_t fSecondFile;
  VArrayListOf<char**> fTrackedHandles;
};

}  // namespace oldmosa
