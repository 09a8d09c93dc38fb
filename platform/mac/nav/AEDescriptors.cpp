// Descriptors over owned byte blocks; a list holds (type, bytes) items.
#include "platform/mac/nav/AEDescriptors.h"

#include <algorithm>
#include <cstring>
#include <vector>

struct OpaqueAEDataStorageType {
  std::vector<uint8_t> bytes;
  std::vector<std::pair<DescType, std::vector<uint8_t>>> items;
};

void AEInitializeDesc(AEDesc* desc) {
  if (desc == nullptr) return;
  desc->descriptorType = typeNull;
  desc->dataHandle = nullptr;
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
  if (result == nullptr) return paramErr;
  AEInitializeDesc(result);
  if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
  if (typeCode == typeNull) return noErr;
  auto* storage = new OpaqueAEDataStorageType;
  const auto* p = static_cast<const uint8_t*>(dataPtr);
  if (dataSize > 0) storage->bytes.assign(p, p + dataSize);
  result->descriptorType = typeCode;
  result->dataHandle = storage;
  return noErr;
}

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList) {
  if (resultList == nullptr) return paramErr;
  AEInitializeDesc(resultList);
  if (isRecord) return paramErr;
  resultList->descriptorType = typeAEList;
  resultList->dataHandle = new OpaqueAEDataStorageType;
  return noErr;
}

OSErr AEPutPtr(AEDescList* list, SInt32 index, DescType typeCode, const void* dataPtr, Size dataSize) {
  if (list == nullptr || list->descriptorType != typeAEList || list->dataHandle == nullptr) return errAEWrongDataType;
  if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
  auto& items = list->dataHandle->items;
  const auto* p = static_cast<const uint8_t*>(dataPtr);
  std::vector<uint8_t> bytes(p, p + dataSize);
  if (index == 0) {
    items.emplace_back(typeCode, std::move(bytes));
  } else if (index >= 1 && size_t(index) <= items.size()) {
    items[size_t(index) - 1] = {typeCode, std::move(bytes)};
  } else {
    return errAEIllegalIndex;
  }
  return noErr;
}

OSErr AECountItems(const AEDescList* list, SInt32* theCount) {
  if (theCount == nullptr) return paramErr;
  *theCount = 0;
  if (list == nullptr || list->descriptorType != typeAEList || list->dataHandle == nullptr) return errAEWrongDataType;
  *theCount = SInt32(list->dataHandle->items.size());
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
  if (actualSize != nullptr) *actualSize = 0;
  if (list == nullptr || list->descriptorType != typeAEList || list->dataHandle == nullptr) return errAEWrongDataType;
  const auto& items = list->dataHandle->items;
  if (index < 1 || size_t(index) > items.size()) return errAEIllegalIndex;
  const auto& [type, bytes] = items[size_t(index) - 1];
  if (desiredType != typeWildCard && desiredType != type) return errAECoercionFail;
  if (keyword != nullptr) *keyword = 0;
  if (typeCode != nullptr) *typeCode = type;
  if (actualSize != nullptr) *actualSize = Size(bytes.size());
  if (dataPtr != nullptr && maximumSize > 0)
    std::memcpy(dataPtr, bytes.data(), std::min<size_t>(bytes.size(), size_t(maximumSize)));
  return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc) {
  if (desc == nullptr || desc->dataHandle == nullptr || desc->descriptorType == typeAEList) return 0;
  return Size(desc->dataHandle->bytes.size());
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
  if (desc == nullptr || dataPtr == nullptr || maximumSize < 0) return paramErr;
  if (desc->dataHandle == nullptr || desc->descriptorType == typeAEList) return errAEDescNotFound;
  const auto& bytes = desc->dataHandle->bytes;
  std::memcpy(dataPtr, bytes.data(), std::min<size_t>(bytes.size(), size_t(maximumSize)));
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
  if (desc == nullptr) return noErr;
  delete desc->dataHandle;
  AEInitializeDesc(desc);
  return noErr;
}
