// What an open or save dialog needs besides its files: the filters of its type menu, texts,
// position, option flags and up to two extra buttons.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/files/VFileFilter.h"
#include "core/base/memory/VObject.h"
#include "core/base/strings/VUniString.h"

namespace oldmosa {

class VArrayLong;
class VArrayString;
class VPath;
class VResourceFile;

class VFileDialogFilter : public VObject {
 public:
  VFileDialogFilter() = default;
  ~VFileDialogFilter() override;

  // Appends and takes ownership (null is ignored).
  void AddFilter(VFileFilter* filter);
  int32_t CountFilters() const { return int32_t(fFilters.size()); }
  // 1-based; null outside the range.
  VFileFilter* GetFilter(int32_t index) const;
  // The filter at chosenIndex, or at currentIndex when none was chosen; null when there is none.
  VFileFilter* GetChosenFilter() const;
  void GetLocation(int16_t& outLeft, int16_t& outTop) const {
    outLeft = fLeft;
    outTop = fTop;
  }
  // Whether button n (1 or 2) exists; copies its title.
  bool GetButtonTitle(int32_t n, VString& out) const;
  void SetButtonTitle(int32_t n, const VString& text);
  void SetClickedButton(int32_t n) { fClickedButton = n; }
  int32_t GetClickedButton() const { return fClickedButton; }
  void SetNameText(const VString& text);

  int16_t fLeft = -1;
  int16_t fTop = -1;
  VText fMessage;
  VText fTitle;
  VText fNameText;
  int16_t fCurrentIndex = 1;
  int16_t fChosenIndex = 0;
  std::vector<uint32_t> fTypeList;  // library types the dialog limits itself to
  void* fParentWindow = nullptr;
  uint32_t fPreferenceKey = 0;
  uint8_t fTranslate = 0;
  uint8_t fPreviews = 0;
  uint8_t fAllTypes = 0;
  uint8_t fDontResolveAliases = 0;
  uint8_t fOpenPackages = 0;
  uint8_t fSelectAllReadable = 0;
  uint8_t fMultipleFiles = 0;
  uint8_t fNoTypeMenuForOne = 1;
  uint8_t fSupportPackages = 0;
  uint8_t fHideFiles = 0;
  VPath* fLocation = nullptr;  // not owned

 private:
  int32_t fClickedButton = 0;
  std::vector<std::unique_ptr<VFileFilter>> fFilters;
  std::unique_ptr<VText> fButton1Title;
  std::unique_ptr<VText> fButton2Title;
};

// Filters from parallel arrays of types and names. Mode 0: Mac file types; mode 1: extension
// codes; mode 2: library codes. Codes it had to register are removed again on destruction.
class VGetFileDialogFilter : public VFileDialogFilter {
 public:
  VGetFileDialogFilter(const VArrayLong& types, const VArrayString& names, int16_t mode);
  ~VGetFileDialogFilter() override;

  std::vector<uint32_t> fRegistered;
};

// Filters from an 'FPUT' resource; a missing or damaged resource leaves the filter empty.
class VPutFileDialogFilter : public VFileDialogFilter {
 public:
  VPutFileDialogFilter(VResourceFile* resourceFile, int16_t id, bool packages);
  ~VPutFileDialogFilter() override;

  std::vector<uint32_t> fRegistered;
};

}  // namespace oldmosa
