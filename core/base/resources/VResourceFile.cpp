// The abstract resource file: reference value, cached 'STR#' list and text references.
#include "core/base/resources/VResourceFile.h"

#include <algorithm>
#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/values/VArrayString.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
namespace {

constexpr uint32_t kStringList = MacFourCC("STR#");
constexpr uint32_t kStringResource = MacFourCC("STR ");

// Decimal number from bytes [at, end): optional sign, digits; clamped to 16 bits.
int16_t ReadNumber(const uint8_t* at, const uint8_t* end) {
  bool negative = false;
  if (at < end && (*at == '-' || *at == '+')) negative = *at++ == '-';
  int32_t value = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at) {
    value = value * 10 + (*at - '0');
    if (value > 32768) value = 32768;
  }
  if (negative) value = -value;
  return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

void SetFromFramework(VString& destination, const mosa::VString& text) {
  destination.FromUniChars(reinterpret_cast<const char16_t*>(text.GetCPointer()), 0, text.GetLength(), nullptr);
  destination.SetNull(false, kCurrentElement);
}

}  // namespace

void* VResourceFile_base::SetRefCon(void* value) {
  void* previous = fRefCon;
  fRefCon = value;
  return previous;
}

void VResourceFile::GetIndString(VString& destination, int16_t listId, int16_t item) {
  destination.Clear();
  if (item >= 1) {
    if (listId != fCachedStringListID) {
      fCachedStringListID = listId;
      fCachedStringList = GetResource(kStringList, listId, nullptr);
    }
    if (fCachedStringList == nullptr) return;
    StHandleLocker lock(fCachedStringList);
    uint8_t text[256];
    CopyStringListItem(fCachedStringList, item, text, 255);
    destination.FromSystemPString(text);
    return;
  }
  Handle h = GetResource(kStringResource, listId, nullptr);
  if (h == nullptr) return;
  void* data = LockResource(h);
  int32_t size = GetResourceSize(h);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The count byte must lie inside the resource, and so must the text.
  if (bytes != nullptr && size >= 1 && 1 + int32_t(bytes[0]) <= size) destination.FromSystemPString(bytes);
  UnlockResource(h);
  ReleaseResource(h);
}

void VResourceFile::GetIndStringByName(VString& destination, const VString& listName, int16_t item) {
  int16_t id = GetIDByName(item > 0 ? kStringList : kStringResource, listName);
  GetIndString(destination, id, item < 0 ? int16_t(0) : item);
}

bool VResourceFile::AppendIndStrings(int16_t listId, VArrayValue& array) {
  Handle list = GetResource(kStringList, listId, nullptr);
  if (list == nullptr) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(list));
  const int32_t size = GetResourceSize(list);
  int16_t stored = 0;
  if (bytes != nullptr && size >= 2) std::memcpy(&stored, bytes, 2);  // native after loading
  int32_t count = stored;
  // Every item takes at least its count byte: a damaged count cannot make more items than bytes.
  count = std::clamp(count, 0, std::max(size - 2, 0));
  for (int32_t item = 1; item <= count; ++item) {
    uint8_t text[256];
    CopyStringListItem(list, int16_t(item), text, 255);
    VStr<255> value;
    value.FromSystemPString(text);
    array.AppendString(value, false);
  }
  UnlockResource(list);
  if (list == fCachedStringList) fCachedStringList = nullptr;
  ReleaseResource(list);
  fCachedStringListID = -1;
  fCachedStringList = nullptr;
  return true;
}

bool VResourceFile::LoadIndStrings(int16_t listId, VArrayValue& array) {
  array.SetCount(0, true);
  return AppendIndStrings(listId, array);
}

VArrayString* VResourceFile::NewIndStringArray(int16_t listId) {
  auto* array = new VArrayString;
  LoadIndStrings(listId, *array);
  if (array->GetCount() == 0) {
    delete array;
    return nullptr;
  }
  return array;
}

VArrayString* VResourceFile::NewIndStringArrayByName(const VString& listName) {
  const int16_t id = GetIDByName(kStringList, listName);
  return id == -1 ? nullptr : NewIndStringArray(id);
}

void VResourceFile::GetText(VString& destination, const uint8_t* text) {
  const uint8_t length = text != nullptr ? text[0] : 0;
  const uint8_t* body = text != nullptr ? text + 1 : nullptr;
  if (length == 0 || body[0] != ':') {
    if (text == nullptr) {
      destination.Clear();
    } else {
      destination.FromPString(text, GetCharSet());
    }
    return;
  }
  static const char kXliff[] = ":xliff:";
  if (length > 7 && std::equal(kXliff, kXliff + 7, body)) {
    ILocalizationManager* localizer = GetLocalizationManager();
    mosa::VString key, localized;
    // The key's bytes are in the Mac set.
    VStr<255> keyText;
    uint8_t keyBytes[256];
    keyBytes[0] = uint8_t(length - 7);
    std::copy(body + 7, body + length, keyBytes + 1);
    keyText.FromSystemPString(keyBytes);
    key = mosa::VString(reinterpret_cast<const UniChar*>(keyText.LockBuffer()), size_t(keyText.GetLength()));
    if (localizer != nullptr && localizer->LocalizeStringWithKey(key, localized)) {
      SetFromFramework(destination, localized);
    } else {
      destination.FromSystemPString(text);
    }
    return;
  }
  const uint8_t* end = body + length;
  const uint8_t* comma = std::find(body + 1, end, uint8_t(','));
  int16_t list = ReadNumber(body + 1, comma);
  int16_t item = comma < end ? ReadNumber(comma + 1, end) : int16_t(0);
  destination.Clear();
  mosa::VString localized;
  ILocalizationManager* localizer = GetLocalizationManager();
  if (localizer != nullptr && localizer->LocalizeSTRSharp(list, item, localized)) {
    SetFromFramework(destination, localized);
  }
  if (destination.GetLength() == 0) GetIndString(destination, list, item);
}

int16_t VResourceFile_rw::AddResourceFromHandle(Handle* variable, uint32_t type, int16_t id, const VString* name) {
  if (variable == nullptr) return -1;
  Handle h = *variable;
  VMemoryMgr* mgr = GetMemoryMgr();
  int16_t result;
  if (h == nullptr) {
    result = AddResource(type, id, name, nullptr, 0);
  } else {
    char* data = mgr->LockHandle(h);
    result = AddResource(type, id, name, data, mgr->GetHandleSize(h));
    mgr->UnlockHandle(h);
    mgr->DisposeHandle(h);
  }
  *variable = nullptr;
  return result;
}

}  // namespace oldmosa
