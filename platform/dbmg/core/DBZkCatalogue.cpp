// The structure base's own catalogue.
#include "platform/dbmg/core/DBZkCatalogue.h"

namespace dbmg {

DBZkCatalogue MakeResourcesCatalogue() {
  DBZkCatalogue c;
  DBZkTableDef t;
  t.number = 1;
  t.name = u"Resources";
  struct F { const char16_t* name; DBZkValueKind kind; };
  static const F kFields[] = {
      {u"type", VK_LONG},      {u"id", VK_LONG},       {u"data", VK_BLOB},
      {u"little_endian", VK_BOOLEAN}, {u"stamp", VK_LONG}, {u"options", VK_LONG},
      {u"name", VK_STRING},    {u"attributes", VK_STRING}, {u"modification_time", VK_TIME},
  };
  int32_t n = 0;
  for (const F& f : kFields) {
    DBZkFieldDef d;
    d.number = ++n;
    d.name = f.name;
    d.kind = f.kind;
    t.fields.push_back(d);
  }
  // Fixed UUIDs: every structure base carries the same "Resources" table.
  for (size_t i = 0; i < t.uuid.size(); ++i) t.uuid[i] = uint8_t(0xA0 + i);
  c.tables.push_back(t);
  return c;
}

}  // namespace dbmg
