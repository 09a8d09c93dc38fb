// Picture values between picture objects and Mac picture handles.
#include "language/values/PluginPictures.h"

#include <new>

#include "core/base/memory/HandleRoutines.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

bool HasPictureRows(const ValueCell& cell) {
  Handle rows = cell.array.block;
  if (cell.Kind() != kValueArray2D || rows == nullptr || cell.array.count < 0 ||
      GetHandleSize(rows) < Size(sizeof(ArrayHeader)) * (Size(cell.array.count) + 1))
    return false;
  return GetArrayRowCell(cell, 0).Kind() == kValuePictureArray;
}

using RowConversion = int16_t (*)(ValueCell& source, ValueCell& target, bool dispose);

// Every row, from the last to row 0, converted into a duplicate of the row block.
int16_t ConvertRows(ValueCell& cell, RowConversion convert, bool dispose) {
  Handle old = cell.array.block;
  Handle rows = nullptr;
  if (oldmosa::HandToHandKeepError(old, &rows) != 0 || rows == nullptr) return kValueOK;  // left as it was
  cell.array.block = rows;
  int16_t status = kValueOK;
  for (int32_t i = cell.array.count; i >= 0; --i) {
    ValueCell row = GetArrayRowCell(cell, i);
    ValueCell source = row;
    status = convert(source, row, dispose);
    SetArrayRowCell(cell, i, row);
  }
  if (dispose) oldmosa::DisposeHandleKeepError(old);
  return status;
}

}  // namespace

int16_t PictureValuesToMacHandles(ValueCell& cell, bool release, bool* converted) {
  if (converted != nullptr) *converted = true;
  switch (cell.Kind()) {
    case kValuePicture: {
      mosa::VPicture* p = cell.picture.picture;
      Handle h = p != nullptr ? reinterpret_cast<Handle>(p->GetPicHandle(true)) : nullptr;
      if (release) delete p;
      cell.macPicture.handle = h;
      cell.macPicture.size = h != nullptr ? int32_t(GetHandleSize(h)) : 0;
      return kValueOK;
    }
    case kValuePictureArray: {
      ValueCell source = cell;
      return PictureArrayToPicHandleArray(source, cell, release);
    }
    default:
      if (HasPictureRows(cell)) return ConvertRows(cell, &PictureArrayToPicHandleArray, release);
      if (converted != nullptr) *converted = false;
      return kValueOK;
  }
}

int16_t PictureValuesFromMacHandles(ValueCell& cell, bool firstImportFlag, bool secondImportFlag, bool dispose,
                                    bool* converted) {
  // The minimal picture takes Mac picture data as it is; the import flags select nothing yet.
  (void)firstImportFlag;
  (void)secondImportFlag;
  if (converted != nullptr) *converted = true;
  switch (cell.Kind()) {
    case kValuePicture: {
      Handle h = cell.macPicture.handle;
      auto* p = new (std::nothrow) mosa::VPicture();
      if (p != nullptr && h != nullptr) p->FromMacHandle(h);
      if (dispose && h != nullptr) oldmosa::DisposeHandleKeepError(h);
      cell.macPicture.size = 0;
      cell.picture.picture = p;
      return p != nullptr ? kValueOK : kValueMemoryShort;
    }
    case kValuePictureArray: {
      ValueCell source = cell;
      return PicHandleArrayToPictureArray(source, cell, dispose);
    }
    default:
      if (HasPictureRows(cell)) return ConvertRows(cell, &PicHandleArrayToPictureArray, dispose);
      if (converted != nullptr) *converted = false;
      return kValueOK;
  }
}
