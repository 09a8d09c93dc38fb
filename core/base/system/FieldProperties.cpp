// Catalogue properties read through the table proxies: entry options, comments and tips of
// fields and tables, relations and their entry options, the plug-in flag word, type names.
#include <vector>

#include "core/base/system/StructureIterators.h"
#include "core/base/system/StructureServices.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

namespace {
FieldTypeNamesLoader gFieldTypeNamesLoader = nullptr;

bool PropBool(const mosa::VValueBag* bag, const char* key, bool def) {
  bool v = def;
  if (bag != nullptr && !bag->GetBool(key, v)) v = def;
  return v;
}

int32_t PropLong(const mosa::VValueBag* bag, const char* key, int32_t def) {
  int32_t v = def;
  if (bag != nullptr && !bag->GetLong(key, v)) v = def;
  return v;
}

bool FieldPropBool(const VDBZkTableProxy* proxy, int16_t n, const char* key, bool def) {
  mosa::VRefPtr<mosa::VValueBag> bag(proxy->RetainFieldExtraProperties(n));
  return PropBool(bag.Get(), key, def);
}

bool RelationPropBool(const VDBZkTableProxy* proxy, int16_t n, const char* key) {
  mosa::VRefPtr<mosa::VValueBag> bag(proxy->RetainRelationExtraProperties(n));
  return PropBool(bag.Get(), key, false);
}

// The element under key whose "format" is the given one, null when none.
mosa::VValueBag* CommentElement(const mosa::VValueBag* bag, const char* format) {
  const mosa::VBagArray* elements = bag != nullptr ? bag->GetElements("comment") : nullptr;
  for (int32_t i = 1; elements != nullptr && i <= elements->GetCount(); ++i) {
    mosa::VValueBag* e = elements->GetNth(i);
    mosa::VString f;
    if (e != nullptr && e->GetString("format", f) && f.EqualToString(mosa::VString(format), true)) return e;
  }
  return nullptr;
}

bool ReadRtfComment(const mosa::VValueBag* bag, mosa::VString& text) {
  text.Clear();
  mosa::VValueBag* e = CommentElement(bag, "rtf");
  if (e == nullptr || !e->GetCData(text)) {
    text.Clear();
    return false;
  }
  return true;
}

// A copy of the bag (an empty one for none) with both comment elements set.
mosa::VValueBag* WithComments(const mosa::VValueBag* bag, const mosa::VString& rtf, const mosa::VString& plain,
                              bool rtfOnly) {
  mosa::VValueBag* copy = bag != nullptr ? bag->Clone() : new mosa::VValueBag();
  const std::pair<const char*, const mosa::VString*> parts[] = {{"rtf", &rtf}, {"text", &plain}};
  for (const auto& [format, text] : parts) {
    if (rtfOnly && std::string_view(format) != "rtf") break;
    mosa::VValueBag* e = CommentElement(copy, format);
    if (e != nullptr) {
      e->SetCData(*text);
      continue;
    }
    mosa::VRefPtr<mosa::VValueBag> added(new mosa::VValueBag());
    added->SetString("format", mosa::VString(format));
    added->SetCData(*text);
    copy->AddElement("comment", added.Get());
  }
  return copy;
}

template <class Owner>
void WriteComments(Owner* owner, const mosa::VString& rtf, const mosa::VString& plain) {
  if (owner == nullptr) return;
  // The rtf element first, then both: two writes, as two steps of one change.
  for (bool rtfOnly : {true, false}) {
    mosa::VRefPtr<mosa::VValueBag> bag(owner->RetainExtraProperties());
    mosa::VRefPtr<mosa::VValueBag> copy(WithComments(bag.Get(), rtf, plain, rtfOnly));
    owner->SetExtraProperties(copy.Get());
  }
}
}  // namespace

// ---- Type names

int32_t FieldTypeNameIndex(uint8_t type) {
  switch (type) {
    case 0: case 24: return 0;
    case 2: case 33: return 1;
    case 1: return 2;
    case 8: return 3;
    case 9: return 4;
    case 4: return 5;
    case 11: return 6;
    case 6: return 7;
    case 3: case 10: return 8;
    case 7: return 9;
    case 30: return 10;
    case 35: return 11;
    case 25: return 12;
    default: return -1;
  }
}

void SetFieldTypeNamesLoader(FieldTypeNamesLoader loader) { gFieldTypeNamesLoader = loader; }

void GetFieldTypeName(uint8_t type, mosa::VString& out) {
  int32_t index = FieldTypeNameIndex(type);
  std::vector<mosa::VString> names;
  if (index < 0 || gFieldTypeNamesLoader == nullptr || !gFieldTypeNamesLoader(names)) return;
  if (size_t(index) < names.size()) out = names[size_t(index)];
}

// ---- Fields

bool IsValidFieldOf(const VDBZkTableProxy* proxy, int16_t n) { return proxy != nullptr && proxy->IsFieldDefined(n); }

bool VDBZkTableProxy::HasFieldIndex(int16_t n) const {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  if (!f || !f->IsIndexed()) return false;
  mosa::VRefPtr<dbmg::CDBZkIndex> index(f->RetainIndex(0, nullptr));
  return bool(index);
}

bool VDBZkTableProxy::IsFieldUnique(int16_t n) const {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  return f && f->IsUnique();
}

bool VDBZkTableProxy::IsFieldStyledText(int16_t) const { return false; }

mosa::VValueBag* VDBZkTableProxy::RetainFieldExtraProperties(int16_t n) const {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  return f ? f->RetainExtraProperties() : nullptr;
}

bool VDBZkTableProxy::IsFieldEnterable(int16_t n) const { return FieldPropBool(this, n, "enterable", true); }

bool VDBZkTableProxy::IsFieldModifiable(int16_t n) const { return FieldPropBool(this, n, "modifiable", true); }

bool VDBZkTableProxy::IsFieldMandatory(int16_t n) const { return FieldPropBool(this, n, "mandatory", false); }

bool VDBZkTableProxy::IsFieldVisible(int16_t n) const { return FieldPropBool(this, n, "visible", true); }

bool VDBZkTableProxy::GetFieldEnumerationID(int16_t n, int32_t* id) const {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainFieldExtraProperties(n));
  int32_t v = PropLong(bag.Get(), "enumeration_id", -1);
  if (id != nullptr) *id = v;
  return v != -1;
}

bool VDBZkTableProxy::IsFieldMultiLine(int16_t n) const {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainFieldExtraProperties(n));
  mosa::VString value("default");
  if (bag && !bag->GetString("multi_line", value)) value = mosa::VString("default");
  if (value.EqualToString(mosa::VString("default"), false)) return GetFieldType(n, nullptr, false) == kFieldText;
  return value.EqualToString(mosa::VString("true"), false);
}

uint16_t VDBZkTableProxy::GetFieldAttributeFlags(int16_t n) const {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainFieldExtraProperties(n));
  const mosa::VValueBag* b = bag.Get();
  uint16_t flags = 0;
  if (PropBool(b, "entry_autofill", false)) flags |= 1u << 0;
  if (!PropBool(b, "visible", true)) flags |= 1u << 8;
  if (PropBool(b, "enterable", true)) flags |= 1u << 10;
  if (PropBool(b, "modifiable", true)) flags |= 1u << 11;
  if (PropLong(b, "enumeration_id", -1) != -1) flags |= 1u << 12;
  if (PropBool(b, "mandatory", false)) flags |= 1u << 13;
  if (IsFieldUnique(n)) flags |= 1u << 14;
  if (IsFieldIndexed(n)) flags |= 1u << 15;
  return flags;
}

bool VDBZkTableProxy::GetFieldComment(int16_t n, mosa::VString& text) const {
  mosa::VRefPtr<mosa::VValueBag> bag(RetainFieldExtraProperties(n));
  return ReadRtfComment(bag.Get(), text);
}

bool VDBZkTableProxy::GetComment(mosa::VString& text) const {
  mosa::VRefPtr<mosa::VValueBag> bag(fTable != nullptr ? fTable->RetainExtraProperties() : nullptr);
  return ReadRtfComment(bag.Get(), text);
}

void VDBZkTableProxy::SetFieldComment(int16_t n, const mosa::VString& rtf, const mosa::VString& plain,
                                      dbmg::CDBZkBaseContext*) {
  mosa::VRefPtr<dbmg::CDBZkField> f(RetainField(n));
  WriteComments(f.Get(), rtf, plain);
}

void VDBZkTableProxy::SetComment(const mosa::VString& rtf, const mosa::VString& plain, dbmg::CDBZkBaseContext*) {
  WriteComments(fTable, rtf, plain);
}

bool VDBZkTableProxy::GetFieldTip(int16_t n, mosa::VString& text) const {
  text.Clear();
  mosa::VRefPtr<mosa::VValueBag> bag(RetainFieldExtraProperties(n));
  const mosa::VBagArray* tips = bag ? bag->GetElements("tip") : nullptr;
  if (tips == nullptr || tips->GetCount() != 1 || tips->GetNth(1) == nullptr || !tips->GetNth(1)->GetCData(text)) {
    text.Clear();
    return false;
  }
  return true;
}

bool VDBZkTableProxy::IsTableShown(bool withFields) const {
  if (!fVisible || fTrashed) return false;
  return !withFields || GetFirstVisibleField() != 0;
}

int16_t VDBZkTableProxy::GetFirstVisibleField() const {
  VFieldIterator fields(const_cast<VDBZkTableProxy*>(this));
  for (int16_t n = fields.GetCurrent(); n != 0; n = GetNextFieldIndex(this, n)) {
    if (IsFieldVisible(n)) return n;
  }
  return 0;
}

// ---- Relations

dbmg::CDBZkRelation* VDBZkTableProxy::RetainFieldRelation(int16_t n) const {
  if (fTable == nullptr || n < 1 || n > CountFields()) return nullptr;
  for (const mosa::VRefPtr<dbmg::CDBZkRelation>& r : fTable->GetManyToOneRelations()) {
    mosa::VRefPtr<dbmg::CDBZkField> source(r->RetainSource());
    if (source && source->GetFieldNumber() == n) {
      r->Retain();
      return r.Get();
    }
  }
  return nullptr;
}

bool VDBZkTableProxy::HasFieldRelation(int16_t n) const {
  mosa::VRefPtr<dbmg::CDBZkRelation> r(RetainFieldRelation(n));
  return bool(r);
}

mosa::VValueBag* VDBZkTableProxy::RetainRelationExtraProperties(int16_t n) const {
  mosa::VRefPtr<dbmg::CDBZkRelation> r(RetainFieldRelation(n));
  return r ? r->RetainExtraProperties() : nullptr;
}

bool VDBZkTableProxy::IsRelationAutoFill(int16_t n) const { return RelationPropBool(this, n, "entry_autofill"); }

bool VDBZkTableProxy::IsRelationAutoCreate(int16_t n) const { return RelationPropBool(this, n, "entry_create"); }

bool VDBZkTableProxy::IsRelationWildcardEntry(int16_t n) const { return RelationPropBool(this, n, "entry_wildchar"); }

namespace {
// The proxy and field number of the relation's destination field in the current database.
bool RelationDestination(dbmg::CDBZkRelation* relation, VDBZkTableProxy** proxy, int16_t* field) {
  *proxy = nullptr;
  *field = 0;
  if (relation == nullptr) return false;
  mosa::VRefPtr<dbmg::CDBZkField> dest(relation->RetainDestination());
  if (!dest || dest->GetOwner() == nullptr) return false;
  VDBZkTableProxy* p = GetTableProxy(int16_t(dest->GetOwner()->GetTableNumber()));
  if (p == nullptr) return false;
  *proxy = p;
  *field = int16_t(dest->GetFieldNumber());
  return true;
}
}  // namespace

bool VDBZkTableProxy::GetRelatedOneField(int16_t n, VDBZkTableProxy** proxy, int16_t* field) const {
  VDBZkTableProxy* p = nullptr;
  int16_t f = 0;
  mosa::VRefPtr<dbmg::CDBZkRelation> r(RetainFieldRelation(n));
  bool ok = RelationDestination(r.Get(), &p, &f) && IsValidFieldOf(p, f);
  if (proxy != nullptr) *proxy = ok ? p : nullptr;
  if (field != nullptr) *field = ok ? f : 0;
  return ok;
}

bool GetRelationChoiceField(dbmg::CDBZkRelation* relation, VDBZkTableProxy** proxy, int16_t* field) {
  VDBZkTableProxy* p = nullptr;
  int16_t f = 0;
  bool ok = RelationDestination(relation, &p, &f);
  int32_t choice = 0;
  if (ok) {
    mosa::VRefPtr<mosa::VValueBag> bag(relation->RetainExtraProperties());
    choice = PropLong(bag.Get(), "choice_field", 0);
    ok = choice > 0 && choice <= INT16_MAX && IsValidFieldOf(p, int16_t(choice));
  }
  if (proxy != nullptr) *proxy = p;
  if (field != nullptr) *field = ok ? int16_t(choice) : 0;
  return ok;
}

bool VDBZkTableProxy::GetRelatedChoiceField(int16_t n, VDBZkTableProxy** proxy, int16_t* field) const {
  mosa::VRefPtr<dbmg::CDBZkRelation> r(RetainFieldRelation(n));
  return GetRelationChoiceField(r.Get(), proxy, field);
}

}  // namespace oldmosa
