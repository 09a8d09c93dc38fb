// A designation of form objects: by a name pattern (the wildcard of name matching allowed) or by
// the variable or field they show.
#pragma once

#include <cstdint>

#include "language/values/PointerRecord.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VZkPointer;
class VDBLanguageContext;
class VDataSource;
struct FormObjectDefinition;

class VFormObjectRef : public mosa::VObject, public mosa::IRefCountable {
 public:
  // byVariable: the text (cut to 31 characters) names a process variable.
  VFormObjectRef(const mosa::VString& text, bool byVariable);
  // A variable of a length-prefixed name; kind 2: interprocess.
  VFormObjectRef(uint8_t kind, const uint8_t* name, VDBLanguageContext* context = nullptr);
  // The variable or field a data source shows.
  explicit VFormObjectRef(VDataSource* source);
  ~VFormObjectRef() override;
  VFormObjectRef(const VFormObjectRef&) = delete;
  VFormObjectRef& operator=(const VFormObjectRef&) = delete;

  bool DesignatesByName() const { return fVariable == nullptr; }
  bool IsEmpty() const;
  bool DesignatesField() const;
  const mosa::VString& GetName() const { return fName; }
  const VZkPointer* GetVariable() const { return fVariable; }
  // Whether an object of that name and pointer record is designated.
  bool MatchesObject(VDBLanguageContext* context, const mosa::VString& name, const PointerRecord& record) const;
  bool MatchesPointer(VDBLanguageContext* context, const PointerRecord& record) const;

 private:
  mosa::VString fName;
  VZkPointer* fVariable = nullptr;
};
