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

void CellIntoValue(const DBZkCell& cell, mosa::VValue* value) {
  auto* v = static_cast<mosa::VValueSingle*>(value);
  if (cell.IsNull()) {
    v->SetNull(true);
    return;
  }
  switch (cell.GetValueKind()) {
    case VK_BOOLEAN: v->FromBoolean(cell.GetBoolean()); break;
    case VK_REAL: v->FromReal(cell.GetReal()); break;
    case VK_STRING: case VK_TEXT: case VK_FLOAT:
      v->FromString(mosa::VString(std::u16string_view(cell.GetString())));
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
