// The catalogue: tables, fields, indexes and relations as plain definitions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkTypes.h"

namespace dbmg {

// Field flags.
constexpr uint32_t kFieldUnique = 1;     // values must be unique (with an index)
constexpr uint32_t kFieldMandatory = 2;  // null refused at save
constexpr uint32_t kFieldIndexed = 4;

struct DBZkFieldDef {
  int32_t number = 0;
  std::u16string name;
  int16_t kind = VK_LONG;
  int32_t width = 0;
  uint32_t flags = 0;
  DBZkUUID uuid{};
  std::vector<uint8_t> props;  // extra properties, stream form of a value bag
};

struct DBZkIndexDef {
  int32_t number = 0;
  int32_t table = 0;
  std::u16string name;
  int16_t kind = 1;
  bool unique = false;
  std::vector<int32_t> fields;
  DBZkUUID uuid{};
  std::vector<uint8_t> props;
};

struct DBZkRelationDef {
  int32_t number = 0;
  std::u16string name;
  int32_t sourceTable = 0, sourceField = 0;
  int32_t destTable = 0, destField = 0;
  uint32_t flags = 0;
  DBZkUUID uuid{};
  std::vector<uint8_t> props;
};

struct DBZkTableDef {
  int32_t number = 0;
  std::u16string name;
  DBZkUUID uuid{};
  std::vector<uint8_t> props;
  std::vector<DBZkFieldDef> fields;  // fields[i].number == i + 1

  const DBZkFieldDef* Field(int32_t n) const {
    return (n >= 1 && size_t(n) <= fields.size()) ? &fields[size_t(n - 1)] : nullptr;
  }
};

struct DBZkCatalogue {
  std::vector<DBZkTableDef> tables;  // tables[i].number == i + 1
  std::vector<DBZkIndexDef> indexes;
  std::vector<DBZkRelationDef> relations;

  const DBZkTableDef* Table(int32_t n) const {
    return (n >= 1 && size_t(n) <= tables.size()) ? &tables[size_t(n - 1)] : nullptr;
  }
  DBZkTableDef* Table(int32_t n) {
    return (n >= 1 && size_t(n) <= tables.size()) ? &tables[size_t(n - 1)] : nullptr;
  }
  std::vector<DBZkIndexDef> IndexesOf(int32_t table) const {
    std::vector<DBZkIndexDef> out;
    for (const auto& i : indexes) if (i.table == table) out.push_back(i);
    return out;
  }
};

// The fixed catalogue of a structure base: table 1 "Resources".
DBZkCatalogue MakeResourcesCatalogue();

}  // namespace dbmg
