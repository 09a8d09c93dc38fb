// Clipboard data by kind through the engine's clipboard services, and the text conveniences.
#include "core/base/resources/VScrap.h"

#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VByteString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/VImageData.h"

namespace oldmosa {

namespace {

VStr<15> KindName(uint32_t kind) {
  VStr<15> name;
  name.FromOSType(kind);
  return name;
}

}  // namespace

VScrap::~VScrap() = default;

bool VScrap::HasKind(uint32_t kind) { return HasKindNamed(KindName(kind)); }
Handle VScrap::GetData(uint32_t kind) { return GetDataNamed(KindName(kind)); }
int32_t VScrap::GetDataSize(uint32_t kind) { return GetDataSizeNamed(KindName(kind)); }
bool VScrap::PutData(uint32_t kind, const void* data, int32_t length) { return PutDataNamed(KindName(kind), data, length); }

bool VScrap::PutPicture(const VPictData& picture) {
  VMemoryMgr* mm = GetMemoryMgr();
  switch (picture.GetDataKind()) {
    case kPictKind_Framework:
      return false;
    case kPictKind_Handle: {
      Handle pict = picture.GetHandle();
      if (pict == nullptr) return false;
      char* bytes = mm->LockHandle(pict);
      bool stored = PutData(kScrapKindPicture, bytes, mm->GetHandleSize(pict));
      mm->UnlockHandle(pict);
      return stored;
    }
    default: {
      Handle pict = picture.NewPICTHandle();
      if (pict == nullptr) return false;
      char* bytes = mm->LockHandle(pict);
      bool stored = PutData(kScrapKindPicture, bytes, mm->GetHandleSize(pict));
      mm->UnlockHandle(pict);
      mm->DisposeHandle(pict);
      return stored;
    }
  }
}

bool VScrap::PutText(const VString& text) {
  VMemoryMgr* mm = GetMemoryMgr();
  Handle h = mm->NewEmptyHandle();
  if (h == nullptr) return false;
  bool stored = false;
  if (text.ToHandle(h, kCharSet_Unicode, false)) {
    char* bytes = mm->LockHandle(h);
    stored = PutData(kScrapKindUnicodeText, bytes, mm->GetHandleSize(h));
    mm->UnlockHandle(h);
  }
  if (text.ToHandle(h, kCharSet_Mac, false)) {
    char* bytes = mm->LockHandle(h);
    stored = PutData(kScrapKindText, bytes, mm->GetHandleSize(h)) && stored;
    mm->UnlockHandle(h);
  } else {
    stored = false;
  }
  mm->DisposeHandle(h);
  return stored;
}

namespace {

// Fills the destination from 'utxt', else 'TEXT'; false when neither is on the scrap.
bool ReadText(VScrap& scrap, VString* unicode, VString* mac) {
  VMemoryMgr* mm = GetMemoryMgr();
  bool isUnicode = true;
  Handle h = scrap.GetData(kScrapKindUnicodeText);
  if (h == nullptr) {
    isUnicode = false;
    h = scrap.GetData(kScrapKindText);
  }
  if (h == nullptr) return false;
  const int32_t size = mm->GetHandleSize(h);
  const char* bytes = mm->LockHandle(h);
  if (isUnicode) {
    int32_t count = size / 2;
    std::vector<char16_t> units(size_t(count) + 1);
    if (count > 0) std::memcpy(units.data(), bytes, size_t(count) * 2);
    unicode->FromUniChars(units.data(), 0, count, nullptr);
    unicode->SetNull(false, kCurrentElement);
  } else {
    mac->FromBlock(bytes, 0, size, kCharSet_Mac, nullptr);
    mac->SetNull(false, kCurrentElement);
  }
  mm->UnlockHandle(h);
  mm->DisposeHandle(h);
  return true;
}

}  // namespace

VString* VScrap::NewTextFromScrap() {
  if (HasKind(kScrapKindUnicodeText)) {
    auto* text = new VText;
    if (text != nullptr && !ReadText(*this, text, text)) {
      delete text;
      return nullptr;
    }
    return text;
  }
  if (HasKind(kScrapKindText)) {
    auto* text = new VMacText;
    if (text != nullptr && !ReadText(*this, text, text)) {
      delete text;
      return nullptr;
    }
    return text;
  }
  return nullptr;
}

bool VScrap::GetTextFromScrap(VString& destination) { return ReadText(*this, &destination, &destination); }

VClipScrap::VClipScrap() {
  RegisterKind(kScrapKindText);
  RegisterKind(kScrapKindPicture);
  EngineScrapCreate(&fReference);
}

VClipScrap::~VClipScrap() = default;

int32_t VClipScrap::CountAvailableKinds() {
  int32_t count = 0;
  for (KindRecord& record : fKinds) {
    record.available = HasKind(record.kind) ? 1 : 0;
    count += record.available;
  }
  return count;
}

bool VClipScrap::HasKindNamed(const VString& kind) { return EngineScrapHasKind(fReference, kind); }

Handle VClipScrap::GetDataNamed(const VString& kind) {
  Handle h = EngineScrapGetData(fReference, kind);
  if (h == nullptr) return nullptr;
  return static_cast<Handle>(GetMemoryMgr()->StripAddress(h));
}

int32_t VClipScrap::GetDataSizeNamed(const VString& kind) { return EngineScrapGetDataSize(fReference, kind); }

bool VClipScrap::PutDataNamed(const VString& kind, const void* data, int32_t length) {
  return EngineScrapPutData(fReference, kind, data, length);
}

void VClipScrap::RegisterKind(uint32_t kind) {
  for (KindRecord& record : fKinds) {
    if (record.kind == kind) {
      if (record.count < INT16_MAX) ++record.count;
      return;
    }
  }
  fKinds.push_back(KindRecord{kind, 1, 0});
}

uint32_t VClipScrap::GetAvailableKind(int32_t n) const {
  for (const KindRecord& record : fKinds)
    if (record.available != 0 && --n == 0) return record.kind;
  return 0;
}

int16_t VClipScrap::GetRegistrationCount(uint32_t kind) const {
  for (const KindRecord& record : fKinds)
    if (record.kind == kind) return record.count;
  return 0;
}

bool VClipScrap::PutPicture(const VPictData& picture) {
  if (picture.GetDataKind() != kPictKind_Framework) return VScrap::PutPicture(picture);
  const auto* wrapper = dynamic_cast<const MOSA_VPictureData*>(&picture);
  return wrapper != nullptr && wrapper->GetPicture() != nullptr &&
         EngineScrapPutPicture(fReference, wrapper->GetHostPicture());
}

VPictData* VClipScrap::GetScrapPicture() {
  intptr_t host = EngineScrapGetPicture(fReference);
  if (host == 0) return nullptr;
  mosa::VPicture* picture = AdoptHostPicture(host);
  return picture != nullptr ? new MOSA_VPictureData(picture) : nullptr;
}

}  // namespace oldmosa
