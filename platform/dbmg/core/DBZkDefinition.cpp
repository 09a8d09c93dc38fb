// Catalogue elements made from a structure definition bag (root "base"): tables, fields, indexes
// and relations, checked in full and written in one catalogue change, or none of them.
//
// What is read of the bag:
//   "table": "name", "id" (when given, its position), "uuid", "table_extra" (kept as the table's
//            extra properties)
//   "field" (of a table): "name", "type" (a value kind), "limiting_length" (width), "id" (when
//            given, its position), "uuid", "unique" (unique, with its index), "not_null"
//            (mandatory), "field_extra" (kept as the field's extra properties)
//   "index": "name", "type" (index kind), "unique_keys", "field_ref" elements ("uuid", or "name"
//            with a "table_ref" holding the table's "name" or "uuid")
//   "relation": "name_Nto1" (else "name"), "uuid", "auto_load_Nto1", "auto_load_1toN", two
//            "related_field" of "kind" "source" and "destination", each holding a "field_ref"
#include "platform/dbmg/core/DBZkBaseCore.h"
#include "platform/mosa/core/VString.h"

namespace dbmg {

namespace {

std::u16string NameOf(const mosa::VValueBag& bag, const char* key) {
  mosa::VString s;
  if (!bag.GetString(key, s)) return std::u16string();
  return std::u16string(s.View());
}

// The bag's "uuid" when it holds a non-null one, else a new one.
DBZkUUID UUIDOf(const mosa::VValueBag& bag) {
  mosa::VString text;
  if (bag.GetString("uuid", text)) {
    mosa::VUUID u;
    u.FromString(text);
    if (!IsNullUUID(u.GetBytes())) return u.GetBytes();
  }
  return NewDBZkUUID();
}

bool BoolOf(const mosa::VValueBag& bag, const char* key) {
  bool b = false;
  return bag.GetBool(key, b) && b;
}

std::vector<uint8_t> PropsOf(const mosa::VValueBag& bag, const char* key) {
  const mosa::VValueBag* extra = bag.GetUniqueElement(key);
  return extra != nullptr ? BagToBytes(extra) : std::vector<uint8_t>();
}

// The attribute as a number; false when absent or not a whole number.
bool NumberOf(const mosa::VValueBag& bag, const char* key, int32_t* out) {
  mosa::VString s;
  if (!bag.GetString(key, s)) return false;
  const std::string text = s.ToUTF8();
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = int32_t(v);
  return true;
}

// An optional "id" must be the element's position.
bool IdFits(const mosa::VValueBag& bag, int32_t position) {
  mosa::VString s;
  if (!bag.GetString("id", s)) return true;
  int32_t id = 0;
  return NumberOf(bag, "id", &id) && id == position;
}

VError Fail(VError e) {
  PushDBZkError(e);
  return e;
}

}  // namespace

VError CDBZkBase::CreateElementsFromBag(const mosa::VValueBag& definition, mosa::VBagLoader*, void*) {
  DBZkBaseCore* c = fCore.get();
  std::lock_guard<std::recursive_mutex> g(c->mutex);
  if (c->structureBase || c->dataStore) return Fail(DBZkError(kErrNotSupported));
  if (!c->CatalogueWritable()) return Fail(DBZkError(kErrFileNotWritable));
  const DBZkCatalogue before = c->cat;
  const size_t firstNewTable = c->cat.tables.size();
  CDBZkManager* mgr = CDBZkManager::New();

  // Looks a "field_ref" up among the catalogue's fields: {table, field}, {0, 0} when not found.
  auto findField = [&](const mosa::VValueBag* ref) -> std::pair<int32_t, int32_t> {
    if (ref == nullptr) return {0, 0};
    mosa::VString text;
    if (ref->GetString("uuid", text)) {
      mosa::VUUID u;
      u.FromString(text);
      for (const auto& t : c->cat.tables)
        for (const auto& f : t.fields)
          if (!IsNullUUID(u.GetBytes()) && f.uuid == u.GetBytes()) return {t.number, f.number};
    }
    const mosa::VValueBag* tref = ref->GetUniqueElement("table_ref");
    const std::u16string fname = NameOf(*ref, "name");
    if (tref == nullptr || fname.empty()) return {0, 0};
    const std::u16string tname = NameOf(*tref, "name");
    mosa::VUUID tu;
    if (tref->GetString("uuid", text)) tu.FromString(text);
    for (const auto& t : c->cat.tables) {
      if (!(t.name == tname || (!IsNullUUID(tu.GetBytes()) && t.uuid == tu.GetBytes()))) continue;
      for (const auto& f : t.fields)
        if (f.name == fname) return {t.number, f.number};
    }
    return {0, 0};
  };

  VError e = VE_OK;
  const mosa::VBagArray* tables = definition.GetElements("table");
  for (int32_t ti = 1; e == VE_OK && tables != nullptr && ti <= tables->GetCount(); ++ti) {
    const mosa::VValueBag& tb = *tables->GetNth(ti);
    DBZkTableDef t;
    t.number = int32_t(c->cat.tables.size()) + 1;
    t.name = NameOf(tb, "name");
    if (!IdFits(tb, t.number)) e = DBZkError(kErrBadArgument);
    if (e == VE_OK) e = mgr->CheckTableName(t.name, this, nullptr);
    if (e != VE_OK) break;
    t.uuid = UUIDOf(tb);
    t.props = PropsOf(tb, "table_extra");
    c->cat.tables.push_back(t);
    c->tables.push_back(new CDBZkTable(this, t.number));
    CDBZkTable* tobj = c->tables.back();
    const mosa::VBagArray* fields = tb.GetElements("field");
    for (int32_t fi = 1; e == VE_OK && fields != nullptr && fi <= fields->GetCount(); ++fi) {
      const mosa::VValueBag& fb = *fields->GetNth(fi);
      DBZkTableDef& td = c->cat.tables.back();
      DBZkFieldDef f;
      f.number = int32_t(td.fields.size()) + 1;
      f.name = NameOf(fb, "name");
      int32_t kind = 0, width = 0;
      if (!NumberOf(fb, "type", &kind) || !IsStorableKind(StoredFieldKind(kind)) ||
          (fb.GetAttribute("limiting_length") != nullptr && (!NumberOf(fb, "limiting_length", &width) || width < 0)) ||
          !IdFits(fb, f.number)) {
        e = DBZkError(kErrBadArgument);
        break;
      }
      if (int64_t(td.fields.size()) >= c->catStore->MaxFieldsPerTable()) {
        e = DBZkError(kErrTooManyFields);
        break;
      }
      if ((e = mgr->CheckFieldName(f.name, tobj, nullptr)) != VE_OK) break;
      f.kind = int16_t(StoredFieldKind(kind));
      f.width = width;
      f.flags = (BoolOf(fb, "unique") ? kFieldUnique : 0) | (BoolOf(fb, "not_null") ? kFieldMandatory : 0);
      f.uuid = UUIDOf(fb);
      f.props = PropsOf(fb, "field_extra");
      td.fields.push_back(f);
      if (f.flags & kFieldUnique) {
        DBZkIndexDef i;
        i.number = c->cat.indexes.empty() ? 1 : c->cat.indexes.back().number + 1;
        i.table = td.number;
        i.unique = true;
        i.fields = {f.number};
        i.uuid = NewDBZkUUID();
        c->cat.indexes.push_back(i);
      }
    }
  }

  const mosa::VBagArray* indexes = definition.GetElements("index");
  for (int32_t ii = 1; e == VE_OK && indexes != nullptr && ii <= indexes->GetCount(); ++ii) {
    const mosa::VValueBag& ib = *indexes->GetNth(ii);
    DBZkIndexDef i;
    const mosa::VBagArray* refs = ib.GetElements("field_ref");
    for (int32_t r = 1; refs != nullptr && r <= refs->GetCount(); ++r) {
      auto [table, field] = findField(refs->GetNth(r));
      if (table == 0 || (i.table != 0 && table != i.table)) {
        i.fields.clear();
        break;
      }
      i.table = table;
      i.fields.push_back(field);
    }
    if (i.fields.empty()) {
      e = DBZkError(kErrBadArgument);
      break;
    }
    int32_t kind = 1;
    if (ib.GetAttribute("type") != nullptr && !NumberOf(ib, "type", &kind)) {
      e = DBZkError(kErrBadArgument);
      break;
    }
    i.unique = BoolOf(ib, "unique_keys");
    bool already = false;
    for (const auto& o : c->cat.indexes) already = already || (o.table == i.table && o.fields == i.fields && o.unique == i.unique);
    if (already) continue;  // a unique field's own index
    i.number = c->cat.indexes.empty() ? 1 : c->cat.indexes.back().number + 1;
    i.kind = int16_t(kind);
    i.name = NameOf(ib, "name");
    i.uuid = UUIDOf(ib);
    c->cat.indexes.push_back(i);
  }

  const mosa::VBagArray* relations = definition.GetElements("relation");
  for (int32_t ri = 1; e == VE_OK && relations != nullptr && ri <= relations->GetCount(); ++ri) {
    const mosa::VValueBag& rb = *relations->GetNth(ri);
    DBZkRelationDef r;
    const mosa::VBagArray* ends = rb.GetElements("related_field");
    for (int32_t k = 1; ends != nullptr && k <= ends->GetCount(); ++k) {
      const mosa::VValueBag& end = *ends->GetNth(k);
      auto [table, field] = findField(end.GetUniqueElement("field_ref"));
      mosa::VString kind;
      end.GetString("kind", kind);
      if (kind.ToUTF8() == "source") r.sourceTable = table, r.sourceField = field;
      else if (kind.ToUTF8() == "destination") r.destTable = table, r.destField = field;
    }
    if (r.sourceTable == 0 || r.destTable == 0) {
      e = DBZkError(kErrBadArgument);
      break;
    }
    r.number = c->cat.relations.empty() ? 1 : c->cat.relations.back().number + 1;
    r.name = NameOf(rb, "name_Nto1");
    if (r.name.empty()) r.name = NameOf(rb, "name");
    r.uuid = UUIDOf(rb);
    bool autoLoad = false;
    if (rb.GetBool("auto_load_Nto1", autoLoad) && autoLoad) r.flags |= kRelationAutoLoadOne;
    autoLoad = false;
    if (rb.GetBool("auto_load_1toN", autoLoad) && autoLoad) r.flags |= kRelationAutoLoadMany;
    c->cat.relations.push_back(r);
  }
  mgr->Release();

  if (e == VE_OK) e = c->SaveCatalogue(0);
  if (e != VE_OK) {
    c->cat = before;
    c->DropObjectsNotInCatalogue();
    return Fail(e);
  }
  for (size_t n = firstNewTable; n < c->cat.tables.size(); ++n) {
    const int32_t number = c->cat.tables[n].number;
    AddCatalogueObjects(number);
    c->nextRecno[number] = 0;
    c->TouchDefinition(number, 0);
  }
  for (const auto& r : c->cat.relations)
    if (c->relations.find(r.number) == c->relations.end()) c->relations[r.number] = new CDBZkRelation(this, r.number);
  c->TouchDefinition(0, 0);
  return VE_OK;
}

}  // namespace dbmg
