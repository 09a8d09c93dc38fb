// The file-type registry the file classes consult: library codes of file types, their Mac
// types, stationery flags and extensions. The system object installs the registry at start-up;
// without one, a library code is the Mac file type itself and nothing is stationery.
#pragma once

#include <cstdint>

namespace oldmosa {

class VString;

class VFileTypeRegistry {
 public:
  virtual ~VFileTypeRegistry() = default;
  virtual bool IsRegistered(uint32_t code) = 0;
  // Mac file type of a code; 0 when the code is unknown.
  virtual uint32_t GetMacType(uint32_t code) = 0;
  virtual bool IsStationery(uint32_t code) = 0;
  // Code of a Mac type and stationery flag (the name decides for 'TEXT'); 0 when none.
  virtual uint32_t GetCodeOfMacType(uint32_t macType, bool stationery, const VString* name) = 0;
  virtual uint32_t GetExtensionCode(uint32_t code) = 0;
  // Extension code of a name (after a '.' among its last five characters); 0 when none.
  virtual uint32_t GetExtensionCodeOfName(const VString& name) = 0;
  // Extension code in the registry's own form.
  virtual uint32_t NormaliseExtensionCode(uint32_t extension) { return extension; }
  // Code of an extension code; 0 when none.
  virtual uint32_t GetCodeOfExtension(uint32_t) { return 0; }
  // New codes for a Mac type or an extension code; 0 when the registry cannot add one.
  virtual uint32_t RegisterMacType(uint32_t) { return 0; }
  virtual uint32_t RegisterExtension(uint32_t) { return 0; }
  virtual void RemoveCode(uint32_t) {}
};

// The installed registry, or null (not owned).
VFileTypeRegistry* GetFileTypeRegistry();
void SetFileTypeRegistry(VFileTypeRegistry* registry);

constexpr uint32_t kAnyFileType = 0x3F3F3F3F;  // '????'

}  // namespace oldmosa
