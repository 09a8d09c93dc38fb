// Form object references.
#include "forms/runtime/VFormObjectRef.h"

#include <algorithm>
#include <cstring>

#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ValueText.h"
#include "language/values/VariableTables.h"

VFormObjectRef::VFormObjectRef(const mosa::VString& text, bool byVariable) {
  if (!byVariable) {
    fName = text;
    return;
  }
  uint8_t name[32] = {0};
  VStringToPascalString(text, name, 32);
  if (name[0] > 31) name[0] = 31;
  fVariable = new VZkPointer(name, false);
}

VFormObjectRef::VFormObjectRef(uint8_t kind, const uint8_t* name, VDBLanguageContext* context) {
  uint8_t n[32] = {0};
  if (name != nullptr) {
    n[0] = name[0] > 31 ? 31 : name[0];
    std::memcpy(n + 1, name + 1, n[0]);
  }
  fVariable = context != nullptr ? new VZkPointer(n, kind == 2, context) : new VZkPointer(n, kind == 2);
}

VFormObjectRef::VFormObjectRef(VDataSource* source) {
  PointerRecord record;
  ClearPointerRecord(record);
  if (source != nullptr) source->MakePointer(record);
  if (record.PointerKind() == 0) {
    fVariable = new VZkPointer(record.Table(), record.Field());
  } else {
    fVariable = new VZkPointer(record.Name(), record.Scope() == 2);
  }
}

VFormObjectRef::~VFormObjectRef() { delete fVariable; }

bool VFormObjectRef::IsEmpty() const {
  if (!fName.IsEmpty()) return false;
  if (fVariable == nullptr) return true;
  const PointerRecord& r = fVariable->GetRecord();
  if (r.PointerKind() == 1) return r.Name()[0] == 0;
  return r.Table() == 0 && r.Field() == 0;
}

bool VFormObjectRef::DesignatesField() const {
  if (fVariable == nullptr) return false;
  const PointerRecord& r = fVariable->GetRecord();
  return r.PointerKind() == 0 && r.Table() != 0 && r.Field() != 0;
}

bool VFormObjectRef::MatchesPointer(VDBLanguageContext* context, const PointerRecord& record) const {
  if (fVariable == nullptr) return false;
  if (context != nullptr) return context->IsSameVariable(fVariable->GetRecord(), record);
  // Without a language context: the same kind and the same name, or the same field path.
  const PointerRecord& mine = fVariable->GetRecord();
  if (mine.PointerKind() != record.PointerKind()) return false;
  if (mine.PointerKind() != 0) return std::memcmp(mine.Name(), record.Name(), size_t(mine.Name()[0]) + 1) == 0;
  return std::memcmp(mine.bytes + 2, record.bytes + 2, 6 + 2 * size_t(std::clamp<int16_t>(mine.PathLength(), 0, 16))) == 0;
}

bool VFormObjectRef::MatchesObject(VDBLanguageContext* context, const mosa::VString& name,
                                   const PointerRecord& record) const {
  if (fVariable != nullptr) return MatchesPointer(context, record);
  return name.EqualToString_Like(fName, false);
}
