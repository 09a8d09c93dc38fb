// Dialog filters: the type menu's filters and the dialog's settings.
#include "core/base/files/VFileDialogFilter.h"

#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/files/VPath.h"
#include "core/base/resources/VResourceFile.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"

#include <cstring>

namespace oldmosa {

namespace {
void KeepWithin(VText& text, size_t limit) {
  std::u16string units = PathUnits(text);
  if (units.size() > limit) SetPathUnits(text, units.substr(0, limit));
}

// A length-prefixed text in a 32-byte field, refused when its length runs past the field.
bool ReadFieldText(VResourceFile& file, const uint8_t* field, VString& out) {
  if (field[0] > 31) return false;
  file.GetText(out, field);
  return true;
}

int16_t Read16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

constexpr int32_t kPutHeadSize = 42;
constexpr int32_t kPutEntrySize = 44;
}  // namespace

VFileDialogFilter::~VFileDialogFilter() = default;

void VFileDialogFilter::AddFilter(VFileFilter* filter) {
  if (filter != nullptr) fFilters.emplace_back(filter);
}

VFileFilter* VFileDialogFilter::GetFilter(int32_t index) const {
  if (index < 1 || index > CountFilters()) return nullptr;
  return fFilters[size_t(index - 1)].get();
}

VFileFilter* VFileDialogFilter::GetChosenFilter() const {
  return GetFilter(fChosenIndex != 0 ? fChosenIndex : fCurrentIndex);
}

bool VFileDialogFilter::GetButtonTitle(int32_t n, VString& out) const {
  const VText* title = n == 1 ? fButton1Title.get() : n == 2 ? fButton2Title.get() : nullptr;
  if (title == nullptr) return false;
  out.DoFromString(*title);
  return true;
}

void VFileDialogFilter::SetButtonTitle(int32_t n, const VString& text) {
  std::unique_ptr<VText>* slot = n == 1 ? &fButton1Title : n == 2 ? &fButton2Title : nullptr;
  if (slot == nullptr) return;
  *slot = std::make_unique<VText>();
  (*slot)->DoFromString(text);
  KeepWithin(**slot, 255);
}

void VFileDialogFilter::SetNameText(const VString& text) {
  fNameText.DoFromString(text);
  KeepWithin(fNameText, 255);
}

VGetFileDialogFilter::VGetFileDialogFilter(const VArrayLong& types, const VArrayString& names,
                                           int16_t mode) {
  VFileTypeRegistry* registry = GetFileTypeRegistry();
  int32_t count = names.GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    uint32_t value = i <= types.GetCount() ? uint32_t(types.GetElement(i)) : 0;
    uint32_t code = value;
    if (value != kAnyFileType && registry != nullptr && mode != 2) {
      if (mode == 0) {
        code = registry->GetCodeOfMacType(value, false, nullptr);
        if (code == 0) {
          code = registry->RegisterMacType(value);
          if (code != 0) fRegistered.push_back(code);
        }
      } else if (mode == 1) {
        uint32_t extension = registry->NormaliseExtensionCode(value);
        code = registry->GetCodeOfExtension(extension);
        if (code == 0) {
          code = registry->RegisterExtension(extension);
          if (code != 0) fRegistered.push_back(code);
        }
      }
    }
    VText name;
    names.GetString(name, nullptr, i);
    AddFilter(new VFileFilter(name, code, 0));
  }
  fCurrentIndex = 1;
}

VGetFileDialogFilter::~VGetFileDialogFilter() {
  VFileTypeRegistry* registry = GetFileTypeRegistry();
  if (registry == nullptr) return;
  for (uint32_t code : fRegistered) registry->RemoveCode(code);
}

VPutFileDialogFilter::VPutFileDialogFilter(VResourceFile* resourceFile, int16_t id, bool packages) {
  if (packages) {
    fOpenPackages = 1;
    fSupportPackages = 1;
  }
  if (resourceFile == nullptr) return;
  Handle resource = resourceFile->GetResource('FPUT', id, nullptr);
  if (resource == nullptr) return;
  int32_t size = resourceFile->GetResourceSize(resource);
  const auto* data = static_cast<const uint8_t*>(resourceFile->LockResource(resource));
  if (data != nullptr && size >= kPutHeadSize) {
    VText message;
    int16_t count = Read16(data + 40);
    if (ReadFieldText(*resourceFile, data + 6, message) && count >= 0 &&
        int64_t(count) * kPutEntrySize <= int64_t(size) - kPutHeadSize) {
      uint16_t flags = uint16_t(Read16(data));
      fTranslate = (flags & 1) != 0;
      fAllTypes = (flags & 2) != 0;
      fNoTypeMenuForOne = (flags & 4) != 0;
      fLeft = Read16(data + 2);
      fTop = Read16(data + 4);
      fMessage.DoFromString(message);
      int16_t current = Read16(data + 38);
      for (int16_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kPutHeadSize + int32_t(i) * kPutEntrySize;
        VText name;
        if (!ReadFieldText(*resourceFile, entry, name)) break;
        auto* filter = new VFileFilter(name, Read32(entry + 36), Read32(entry + 40));
        if (Read32(entry + 32) != 0) filter->SetDefaultType(Read32(entry + 32));
        AddFilter(filter);
      }
      fCurrentIndex = current < 0 || current > count ? 1 : current;
    }
  }
  resourceFile->UnlockResource(resource);
  resourceFile->ReleaseResource(resource);
}

VPutFileDialogFilter::~VPutFileDialogFilter() {
  VFileTypeRegistry* registry = GetFileTypeRegistry();
  if (registry == nullptr) return;
  for (uint32_t code : fRegistered) registry->RemoveCode(code);
}

}  // namespace oldmosa
