// Conversions between field cells and framework values.
#include "platform/dbmg/core/DBZkValues.h"

#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

namespace dbmg {

mosa::VValue* NewValueForKind(DBZkValueKind kind) {
  switch (kind) {
    case VK_TEXT: return mosa::VValueInfo::NewValue(VK_STRING);
    case VK_IMAGE: return mosa::VValueInfo::NewValue(VK_BLOB);
    case VK_FLOAT: return nullptr;
    case VK_SUBTABLE_KEY: return mosa::VValueInfo::NewValue(VK_LONG8);  // the parent's record number
    default: return IsStorableKind(kind) ? mosa::VValueInfo::NewValue(kind) : nullptr;
  }
}

namespace {
// Walking a selection makes and frees a few values and a row of cells per record: the next records
// reuse them. One pool per thread, reached once per call (thread-local access is not free in a
// shared library).
struct Pools {
  static constexpr size_t kKeepValues = 64;    // per kind
  static constexpr size_t kKeepCells = 8192;   // cells of rows kept (at most about 3 MiB)
  static constexpr size_t kKeepBytes = 256;    // text and bytes kept per cell
  std::vector<mosa::VValue*> values[VK_TEXT + 1];
  std::vector<std::vector<DBZkCell>> rows;
  size_t cells = 0;
  ~Pools();
};

// Set when the thread's pools are destroyed: records released later (at exit) free their own.
thread_local bool tPoolsGone = false;
thread_local Pools tPools;

Pools::~Pools() {
  tPoolsGone = true;
  for (auto& list : values) for (mosa::VValue* v : list) delete v;
}

Pools* ThreadPools() { return tPoolsGone ? nullptr : &tPools; }

bool Poolable(DBZkValueKind kind) {
  switch (kind) {
    case VK_BOOLEAN: case VK_BYTE: case VK_WORD: case VK_LONG: case VK_LONG8: case VK_REAL:
    case VK_TIME: case VK_DURATION: case VK_STRING: case VK_TEXT:
      return true;
    default:
      return false;
  }
}

void GiveBack(Pools* p, DBZkValueKind kind, mosa::VValue* value) {
  if (!value) return;
  if (p && Poolable(kind) && p->values[kind].size() < Pools::kKeepValues) {
    value->Clear();  // drops a string's buffer now
    p->values[kind].push_back(value);
    return;
  }
  delete value;
}
}  // namespace

mosa::VValue* TakeValueForKind(DBZkValueKind kind) {
  if (Poolable(kind)) {
    Pools* p = ThreadPools();
    if (p && !p->values[kind].empty()) {
      mosa::VValue* v = p->values[kind].back();
      p->values[kind].pop_back();
      return v;
    }
  }
  return NewValueForKind(kind);
}

void GiveBackRecord(std::vector<DBZkCell>&& cells, const std::vector<mosa::VValue*>& values) {
  Pools* p = ThreadPools();
  for (size_t i = 0; i < values.size(); ++i) GiveBack(p, i < cells.size() ? cells[i].GetValueKind() : VK_EMPTY, values[i]);
  if (!p || cells.empty() || p->cells + cells.size() > Pools::kKeepCells) return;
  for (const DBZkCell& c : cells) {
    if (c.Footprint() > Pools::kKeepBytes) return;
  }
  p->cells += cells.size();
  p->rows.push_back(std::move(cells));
}

DBZkValueKind ValueClassKind(int16_t kind) {
  switch (kind) {
    case VK_TEXT: return VK_STRING;
    case VK_IMAGE: return VK_BLOB;
    case VK_FLOAT: return VK_EMPTY;
    case VK_SUBTABLE_KEY: return VK_LONG8;
    default: return IsStorableKind(kind) ? DBZkValueKind(kind) : VK_EMPTY;
  }
}

void TakeRowCells(const DBZkTableDef& t, std::vector<DBZkCell>* cells) {
  cells->clear();
  Pools* p = ThreadPools();
  if (p && !p->rows.empty()) {
    *cells = std::move(p->rows.back());
    p->rows.pop_back();
    p->cells -= cells->size();
  }
  if (cells->size() > t.fields.size()) cells->resize(t.fields.size(), DBZkCell());
  for (size_t k = 0; k < cells->size(); ++k) (*cells)[k].Reset(DBZkValueKind(t.fields[k].kind));
  cells->reserve(t.fields.size());
  for (size_t k = cells->size(); k < t.fields.size(); ++k) cells->emplace_back(DBZkValueKind(t.fields[k].kind));
}

void CellIntoValue(const DBZkCell& cell, mosa::VValue* value) {
  auto* v = static_cast<mosa::VValueSingle*>(value);
  if (cell.IsNull()) {
    v->Clear();  // a reused value keeps nothing of its last use (some kinds keep their number when null)
    v->SetNull(true);
    return;
  }
  switch (cell.GetValueKind()) {
    case VK_BOOLEAN: v->FromBoolean(cell.GetBoolean()); break;
    case VK_REAL: v->FromReal(cell.GetReal()); break;
    case VK_STRING: case VK_TEXT: case VK_FLOAT:
      if (auto* s = dynamic_cast<mosa::VString*>(value)) {
        s->FromUniChars(cell.GetString().data(), int32_t(cell.GetString().size()));
      } else {
        v->FromString(mosa::VString(std::u16string_view(cell.GetString())));
      }
      break;
    case VK_BLOB: case VK_IMAGE: {
      auto* b = static_cast<mosa::VBlob*>(value);
      b->SetSize(0);
      if (cell.GetSize() > 0) b->PutData(cell.GetBytes().data(), cell.GetSize(), 0);
      b->SetNull(false);
      break;
    }
    case VK_UUID: static_cast<mosa::VUUID*>(value)->FromBytes(cell.GetUUID()); break;
    default: v->FromLong8(cell.GetLong8()); break;
  }
  v->SetNull(false);
}

VError ValueIntoCell(const mosa::VValue* value, DBZkCell* cell) {
  auto* v = dynamic_cast<const mosa::VValueSingle*>(value);
  if (!v) return DBZkError(kErrBadArgument);
  if (v->IsNull()) {
    cell->SetNull();
    return VE_OK;
  }
  switch (cell->GetValueKind()) {
    case VK_BOOLEAN: cell->SetBoolean(v->GetBoolean()); break;
    case VK_REAL: cell->SetReal(v->GetReal()); break;
    case VK_STRING: case VK_TEXT: case VK_FLOAT: {
      mosa::VString s;
      v->GetString(s);
      cell->SetString(std::u16string(s.View()));
      break;
    }
    case VK_BLOB: case VK_IMAGE: {
      auto* b = dynamic_cast<const mosa::VBlob*>(value);
      if (!b) return DBZkError(kErrBadArgument);
      std::vector<uint8_t> bytes(size_t(b->GetSize()));
      int64_t got = 0;
      if (!bytes.empty() && b->GetData(bytes.data(), int64_t(bytes.size()), 0, &got) != VE_OK) {
        return DBZkError(kErrBadArgument);
      }
      return cell->FromData(bytes.data(), int64_t(bytes.size()));
    }
    case VK_UUID: {
      auto* u = dynamic_cast<const mosa::VUUID*>(value);
      if (!u) return DBZkError(kErrBadArgument);
      return cell->SetUUID(u->GetBytes());
    }
    default: cell->SetLong8(v->GetLong8()); break;
  }
  return VE_OK;
}

}  // namespace dbmg
