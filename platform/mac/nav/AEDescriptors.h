// Apple-event descriptors as the Navigation Services layer uses them: typed byte blocks and
// lists of them (the dialog's selection, the start location, the object filter's items).
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/events/CarbonEvents.h"  // typeWildCard

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef struct OpaqueAEDataStorageType* AEDataStorage;

struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
};
typedef AEDesc AEDescList;

enum : DescType {
  typeNull = MacFourCC("null"), typeFSS = MacFourCC("fss "), typeFSRef = MacFourCC("fsrf"),
  typeAEList = MacFourCC("list"),
};
enum : OSErr { errAECoercionFail = -1700, errAEDescNotFound = -1701, errAEWrongDataType = -1703,
               errAEIllegalIndex = -1719 };

// The empty descriptor: typeNull, no data.
void AEInitializeDesc(AEDesc* desc);
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
// index 0 appends; 1..count replaces.
OSErr AEPutPtr(AEDescList* theAEDescList, SInt32 index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AECountItems(const AEDescList* theAEDescList, SInt32* theCount);
// Item index (1-based) of the desired type (typeWildCard: any); copies at most maximumSize bytes.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, SInt32 index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
Size AEGetDescDataSize(const AEDesc* theAEDesc);
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
// Frees the data and leaves the descriptor empty.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
