// Variables by scope on any context: the scope's context, lookups and stores by owner id,
// pointer comparison, the system variables and the names of per-form variables.
#include <algorithm>

#include "language/runtime/LanguageContexts.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"

namespace {

// A length-prefixed name of the Mac character set as UTF-16.
mosa::VString NameText(const uint8_t* name) {
  mosa::VString s;
  if (name != nullptr) BytesToVString(name + 1, name[0], s);
  return s;
}

struct PName {
  uint8_t bytes[256] = {};
  explicit PName(const char* text) {
    size_t n = std::min<size_t>(std::strlen(text), 255);
    bytes[0] = uint8_t(n);
    std::memcpy(bytes + 1, text, n);
  }
  explicit PName(const mosa::VString& text) {
    std::string utf8 = text.ToUTF8();
    size_t n = std::min<size_t>(utf8.size(), 255);
    bytes[0] = uint8_t(n);
    std::memcpy(bytes + 1, utf8.data(), n);
  }
};

mosa::VString Hex(int32_t n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", uint32_t(n));
  return mosa::VString(buffer);
}

}  // namespace

// ---- The collator's comparator

int32_t VDBLanguageContext::NameComparator::CompareNames(const uint8_t* a, const uint8_t* b) const {
  mosa::VCollator* collator = fContext->GetCollator();
  if (collator == nullptr) return VByteNameComparator().CompareNames(a, b);
  mosa::VString x = NameText(a), y = NameText(b);
  return collator->CompareString(x.GetCPointer(), x.GetLength(), y.GetCPointer(), y.GetLength());
}

bool VDBLanguageContext::NameComparator::MatchesName(const uint8_t* name, const uint8_t* pattern) const {
  mosa::VCollator* collator = fContext->GetCollator();
  if (collator == nullptr) return VByteNameComparator().MatchesName(name, pattern);
  mosa::VString x = NameText(name), y = NameText(pattern);
  return collator->EqualString_Like(x.GetCPointer(), x.GetLength(), y.GetCPointer(), y.GetLength());
}

// ---- By scope and owner

VDBLanguageContext* VDBLanguageContext::ResolveContextForScope(uint8_t scope, int32_t ownerId) {
  if (scope != kScopeLocal && ownerId != 0 && uint32_t(ownerId) != fId)
    return VDBLanguageRoot::FindContextById(GetRoot(), uint32_t(ownerId), scope == kScopeInterprocess);
  return this;
}

bool VDBLanguageContext::LookupVariable(uint8_t scope, const uint8_t* name, int32_t ownerId, ValueCell* out,
                                        bool* declared, bool* disabled, int32_t* counter) {
  VDBLanguageContext* c = ResolveContextForScope(scope, ownerId);
  if (c == nullptr) {
    if (out != nullptr) *out = ValueCell();
    if (declared != nullptr) *declared = true;
    return false;
  }
  return c->LookupVariableInContext(scope, name, ownerId, out, declared, disabled, counter);
}

VariableEntry* VDBLanguageContext::FindVariableEntry(uint8_t scope, const uint8_t* name, int32_t ownerId) {
  VDBLanguageContext* c = ResolveContextForScope(scope, ownerId);
  return c != nullptr ? c->FindVariableEntryInContext(scope, name, ownerId) : nullptr;
}

int16_t VDBLanguageContext::StoreVariable(uint8_t scope, const uint8_t* name, int32_t ownerId, ValueCell* cell,
                                          int32_t mode, const bool* disabled, const int32_t* counter) {
  VDBLanguageContext* c = ResolveContextForScope(scope, ownerId);
  return c != nullptr ? c->StoreVariableInContext(scope, name, ownerId, cell, mode, disabled, counter) : int16_t(-1);
}

int16_t VDBLanguageContext::AssignVariable(uint8_t scope, const uint8_t* name, int32_t ownerId, ValueCell* cell) {
  VDBLanguageContext* c = ResolveContextForScope(scope, ownerId);
  return c != nullptr ? c->AssignVariableInContext(scope, name, ownerId, cell) : int16_t(-1);
}

uint16_t* VDBLanguageContext::GetVariableFlagsByOwner(uint8_t scope, const uint8_t* name, int32_t ownerId) {
  VDBLanguageContext* c = ResolveContextForScope(scope, ownerId);
  return c != nullptr ? c->GetVariableFlags(scope, name, ownerId) : nullptr;
}

// ---- Pointers

bool VDBLanguageContext::ArePointersEqual(const PointerRecord& a, const PointerRecord& b) {
  bool va = a.PointerKind() != 0, vb = b.PointerKind() != 0;
  if (va && vb) return IsSameVariableReference(a, b);
  if (va != vb) return a.IsNil() && b.IsNil();
  if (a.Table() != b.Table() || a.Field() != b.Field() || a.PathLength() != b.PathLength()) return false;
  int32_t n = std::clamp<int32_t>(a.PathLength(), 0, kPointerPathSteps);
  for (int32_t i = 0; i < n; ++i)
    if (a.PathStep(i) != b.PathStep(i)) return false;
  return true;
}

bool VDBLanguageContext::ArePointerHandlesEqual(Handle a, Handle b) {
  const PointerRecord* ra = a != nullptr ? PointerRecordOfHandle(a) : nullptr;
  const PointerRecord* rb = b != nullptr ? PointerRecordOfHandle(b) : nullptr;
  if (a != nullptr && b != nullptr) {
    if (ra == nullptr || rb == nullptr) return ra == rb;
    return ArePointersEqual(*ra, *rb);
  }
  if (a != nullptr) return ra == nullptr || ra->IsNil();
  if (b != nullptr) return rb == nullptr || rb->IsNil();
  return true;
}

bool VDBLanguageContext::GetVariableValue(const PointerRecord& record, ValueCell& out) {
  out = ValueCell();
  if (record.PointerKind() == 0 || record.Name()[0] == 0) return false;
  ValueCell view;
  if (!LookupVariable(record.Scope(), record.Name(), record.Owner(), &view, nullptr, nullptr, nullptr)) return false;
  if (record.ElementIndex() < 0) return DuplicateValueCell(view, out);
  if (!IsArrayValueKind(view.Kind())) return false;
  ValueCell element;
  bool owned = false;
  if (GetArrayElementValue(view, record.ElementIndex(), -1, element, &owned, false) != 0) return false;
  if (owned) {
    out = element;
    return true;
  }
  return DuplicateValueCell(element, out);
}

// ---- System variables

void VDBLanguageContext::CreateSystemVariables() {
  // OK and Document are set as their data sources set them: a long integer and a text.
  SetOKVariable(0);
  RegisterVariable(kScopeProcess, PName("OK").bytes);
  SetDocumentVariable(mosa::VString());
  RegisterVariable(kScopeProcess, PName("Document").bytes);
  const std::pair<const char*, int32_t> longs[] = {
      {"FldDelimit", 9}, {"RecDelimit", 13}, {"Error", 0}, {"Error line", 0}};
  for (auto [name, value] : longs) {
    ValueCell cell;
    InitValueCell(kValueLong, 0, cell);
    cell.longint.value = value;
    StoreVariable(kScopeProcess, PName(name).bytes, 0, &cell, kStoreHandOver, nullptr, nullptr);
    RegisterVariable(kScopeProcess, PName(name).bytes);
  }
  ValueCell method;
  method.SetKind(kValueUnicode);
  method.uni.value = mosa::VInlineString{0, nullptr, 0, NextInlineStringTag()};
  StoreVariable(kScopeProcess, PName("Error method").bytes, 0, &method, kStoreHandOver, nullptr, nullptr);
  ClearValueCell(method);
  RegisterVariable(kScopeProcess, PName("Error method").bytes);
}

void VDBLanguageContext::SetOKVariable(uint8_t ok) {
  ValueCell cell;
  InitValueCell(kValueLong, 0, cell);
  cell.longint.value = ok != 0 ? 1 : 0;
  StoreVariable(kScopeProcess, PName("OK").bytes, 0, &cell, kStoreHandOver, nullptr, nullptr);
}

bool VDBLanguageContext::GetOKVariable() {
  ValueCell view;
  int32_t v = 0;
  if (!LookupVariable(kScopeProcess, PName("OK").bytes, 0, &view, nullptr, nullptr, nullptr)) return false;
  return GetValueAsLong(view, &v, true) && v > 0;
}

void VDBLanguageContext::SetDocumentVariable(const mosa::VString& path) {
  ValueCell cell;
  if (SetUnicodeTextValue(path, cell) != 0) return;
  StoreVariable(kScopeProcess, PName("Document").bytes, 0, &cell, kStoreHandOver, nullptr, nullptr);
  ClearValueCell(cell);
}

void VDBLanguageContext::GetFieldAndRecordDelimiters(uint8_t* field, uint8_t* record) {
  auto read = [this](const char* name) -> uint8_t {
    ValueCell view;
    int32_t v = 0;
    if (!LookupVariable(kScopeProcess, PName(name).bytes, 0, &view, nullptr, nullptr, nullptr)) return 0;
    return GetValueAsLong(view, &v, false) ? uint8_t(v & 0xFF) : 0;
  };
  if (field != nullptr) *field = read("FLDdelimit");
  if (record != nullptr) *record = read("RECdelimit");
}

void VDBLanguageContext::MakeFormVariablePrefix(int32_t formInstance, mosa::VString& out) {
  out = mosa::VString("$form.");
  out.AppendString(Hex(formInstance));
  out.AppendString(mosa::VString("."));
}

void VDBLanguageContext::MakeFormVariableName(int32_t formInstance, mosa::VString& out) {
  MakeFormVariablePrefix(formInstance, out);
  VDBLanguageContext* top = GetTopContext();
  ++top->fFormVariableCounter;
  out.AppendString(Hex(top->fFormVariableCounter));
}
