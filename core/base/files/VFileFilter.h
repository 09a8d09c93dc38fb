// One named kind of file: library file types with their creators and extensions, and
// uniform type identifiers.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"
#include "platform/mac/files/FileManager.h"

namespace oldmosa {

class VFileDialogFilter;

class VFileFilter : public VObject {
 public:
  VFileFilter() = default;
  VFileFilter(const char* name, uint32_t type, uint32_t creator);
  VFileFilter(const VString& name, uint32_t type, uint32_t creator);
  ~VFileFilter() override;

  // Whether a name with this extension (".txt", or empty) and Mac file type passes; the dialog
  // filter (may be null) widens the match to extension codes.
  virtual bool AcceptNameAndType(const VString& extension, uint32_t macType,
                                 const VFileDialogFilter* dialogFilter) const;
  // The open dialog's item filter: by type identifiers, else by extension and Mac file type.
  virtual bool AcceptItem(const FSRef& ref, const VFileDialogFilter* dialogFilter) const;
  virtual uint32_t GetTypeForExtension(const VString& text) const;
  virtual void SetExtension(uint32_t type, const VString& text);
  virtual void AddIdentifier(const VString& text);
  virtual int32_t CountIdentifiers() const { return int32_t(fIdentifiers.size()); }
  // 1-based; false outside the range.
  virtual bool GetIdentifier(int32_t index, VString& out) const;

  // Appends the type when the file-type registry knows it (any type without a registry).
  void AddType(uint32_t type, uint32_t creator);
  // A file of this library type passes: no types, '????' among them, or the type itself.
  bool AcceptsType(uint32_t type) const;
  int32_t CountTypes() const { return int32_t(fTypes.size()); }
  // 1-based; 0 outside the range.
  uint32_t GetType(int32_t index) const {
    return index >= 1 && index <= CountTypes() ? fTypes[size_t(index - 1)] : 0;
  }
  uint32_t GetCreator(int32_t index) const {
    return index >= 1 && index <= CountTypes() ? fCreators[size_t(index - 1)] : 0;
  }
  uint32_t GetDefaultType() const { return fDefaultType; }
  void SetDefaultType(uint32_t type) { fDefaultType = type; }
  void GetName(VString& out) const { out.DoFromString(fName); }

 private:
  VText fName;  // at most 63 characters
  uint32_t fDefaultType = 0;
  std::vector<uint32_t> fTypes;
  std::vector<uint32_t> fCreators;
  std::vector<VText> fIdentifiers;
  std::vector<VText> fExtensions;
};

}  // namespace oldmosa
