// Walking and finding the objects of a form context: every object of every page (optionally
// those a reference designates), the current page list in tab order, and lookups by name,
// identity, point and serial.
#pragma once

#include <cstdint>

#include "forms/runtime/FormDefinition.h"
#include "platform/mac/MacTypes.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VFormContext;
class VFormObject;
class VFormObjectRef;
namespace mosa {
class VUUID;
}

// Pages 0, 1, ..., n, each page's own chain in order, whatever page is current.
class VFormObjectIterator : public mosa::VObject {
 public:
  VFormObjectIterator(VFormContext* context, VFormObjectRef* reference);
  ~VFormObjectIterator() override;
  VFormObjectIterator(const VFormObjectIterator&) = delete;
  VFormObjectIterator& operator=(const VFormObjectIterator&) = delete;

  void Next();
  FormObjectDefinition* GetDefinition() const { return fNode; }
  // The live object of the current definition; null at the end.
  VFormObject* Current() const { return fNode != nullptr ? fNode->object : nullptr; }
  int32_t GetPage() const { return fPage; }
  bool AtEnd() const { return fNode == nullptr; }

 private:
  FormObjectDefinition* fDefinition = nullptr;
  FormObjectDefinition* fNode = nullptr;
  FormObjectDefinition* fPageEnd = nullptr;
  int32_t fPage = -1;
  VFormObjectRef* fReference = nullptr;
};

VFormObject* FindObjectByName(VFormContext* context, const mosa::VString& name);
VFormObject* FindObjectByUUID(VFormContext* context, const mosa::VUUID& uuid);
// The name with its trailing number replaced by the first higher number no object has.
mosa::VString MakeUniqueObjectName(VFormContext* context, const mosa::VString& name);
// The last object of the current page list that contains the point.
VFormObject* FindTopObjectAt(VFormContext* context, Point point, bool activeOnly);
VFormObject* FindEntryObjectAt(VFormContext* context, Point point, bool activeOnly);

// Tab order: the current page list.
FormObjectDefinition* NextObjectDefinition(VFormContext* context, FormObjectDefinition* definition, bool wrap);
VFormObject* PreviousObject(VFormContext* context, VFormObject* object, bool wrap);
bool IsDefinitionEnterable(VFormContext* context, FormObjectDefinition* definition, int32_t reason);
FormObjectDefinition* FindEnterableDefinitionAfter(VFormContext* context, FormObjectDefinition* definition,
                                                   bool wrap);
FormObjectDefinition* FindEnterableDefinitionBefore(VFormContext* context, FormObjectDefinition* definition,
                                                    bool wrap);
VFormObject* NextEnterableObject(VFormContext* context, VFormObject* object, bool wrap);
VFormObject* PreviousEnterableObject(VFormContext* context, VFormObject* object, bool wrap);

VFormContext* FindContextBySerial(VFormContext* context, uint32_t serial);
// Tells every object whether the table is read-only.
void UpdateEnterability(VFormContext* context);
