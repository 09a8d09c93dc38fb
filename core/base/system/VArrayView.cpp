// List view over value arrays.
#include "core/base/system/VArrayView.h"

#include <algorithm>
#include <climits>

#include "core/base/strings/VUniString.h"
#include "core/controls/VLookHandler.h"
#include "core/views/VClic.h"
#include "core/views/VKeySwitch.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"
#include "core/views/VScrollBar.h"
#include "core/views/VViewScroller.h"
#include "core/base/values/VArrayString.h"
#include "core/base/values/VArrayValue.h"

namespace oldmosa {

namespace {

constexpr int16_t kElementKindBoolean = 1;
constexpr int16_t kElementKindString = 8;
constexpr int32_t kBackgroundColor = 27;
constexpr int32_t kCellFont = 5;
constexpr int32_t kCheckColumnWidth = 20;

int32_t ClampWidth(int64_t width) { return int32_t(std::clamp<int64_t>(width, 0, INT16_MAX)); }
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounds toward minus infinity, so that a position above the first row gives a row below 1.
int32_t FloorDiv(int32_t a, int32_t b) {
  int32_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

VArrayView::VArrayView(VView* parent, int32_t selectionMessage, int32_t openMessage)
    : VScrolledView(parent), fSelectionMessage(selectionMessage), fOpenMessage(openMessage) {
  SetActive(true);
  bool horizontalBar = false;
  if (auto* scroller = dynamic_cast<VViewScroller*>(parent)) {
    VScrollBar* bar = scroller->GetHorizontalBar();
    horizontalBar = bar != nullptr && bar->IsVisible();
  }
  if (!horizontalBar) SetAutoWidth(true, 0);
}

VArrayView::~VArrayView() { fColumns.RemoveAll(false); }

void VArrayView::SetSize(int32_t width, int32_t height, int32_t redraw) {
  VScrolledView::SetSize(width, height, redraw);
  Relayout(redraw);
}

VArrayValue* VArrayView::GetFirstArray() const {
  const Column* first = fColumns.GetFirst();
  return first != nullptr ? first->fArray : nullptr;
}

int32_t VArrayView::GetRowCount() const {
  int32_t rows = 0;
  for (auto* node = fColumns.GetFirstNode(); node != nullptr; node = node->fNext) {
    if (node->fElement->fArray != nullptr) rows = std::max(rows, node->fElement->fArray->GetCount());
  }
  return rows;
}

void VArrayView::SendMessage(int32_t message, VArrayValue* parameter) {
  if (message != 0) HandleMessage(this, message, reinterpret_cast<intptr_t>(parameter));
}

void VArrayView::SetRowHeight(int16_t height) {
  // A row has at least one pixel: rows are found by dividing by the height.
  fRowHeight = std::max<int16_t>(height, 1);
  Relayout();
}

bool VArrayView::ClickCell(VArrayValue*, int32_t, VArrayValue*, int32_t) { return false; }

void VArrayView::AddColumn(VArrayValue* array, int32_t width, bool stretch) {
  Column* column = new Column(array, ClampWidth(width), stretch);
  if (column == nullptr) return;
  int32_t before = fColumns.GetCount();
  fColumns.AddLast(column);
  if (fColumns.GetCount() == before) {
    delete column;
    return;
  }
  if (fCurrentArray == nullptr) fCurrentArray = array;
  Relayout();
}

void VArrayView::RemoveColumns() {
  if (fColumns.IsEmpty()) return;
  fColumns.RemoveAll(false);
  fCurrentArray = nullptr;
  Relayout();
}

void VArrayView::SetCheckColumns(VArrayValue* booleans, VArrayValue* texts) {
  ++fLayoutLock;
  RemoveColumns();
  AddColumn(booleans, kCheckColumnWidth, false);
  AddColumn(texts, fWidth - kCheckColumnWidth, true);
  if (--fLayoutLock == 0) Relayout();
}

void VArrayView::Relayout(bool redraw) {
  if (fLayoutLock > 0) return;
  fLayoutLock = 1;
  if (!fColumns.IsEmpty()) {
    int64_t rows = GetRowCount();
    int64_t total = 0, stretchTotal = 0;
    int32_t stretching = 0;
    for (auto* node = fColumns.GetFirstNode(); node != nullptr; node = node->fNext) {
      total += node->fElement->fWidth;
      if (node->fElement->fStretch) {
        stretchTotal += node->fElement->fWidth;
        ++stretching;
      }
    }
    if (IsAutoWidth() && total != fWidth) {
      // Each stretching column takes a share in proportion to its width (equal shares when they
      // are all 0 wide); the last column, when it stretches, takes what is left.
      int64_t difference = int64_t(fWidth) - total, given = 0;
      const Column* last = fColumns.GetLast();
      for (auto* node = fColumns.GetFirstNode(); node != nullptr; node = node->fNext) {
        Column* column = node->fElement;
        if (!column->fStretch) continue;
        int64_t share;
        if (column == last) {
          share = difference - given;
        } else if (stretchTotal > 0) {
          share = difference * column->fWidth / stretchTotal;
        } else {
          share = difference / stretching;
        }
        given += share;
        column->fWidth = ClampWidth(column->fWidth + share);
      }
    } else if (total != GetExtentWidth()) {
      SetExtentWidth(Clamp32(total), true, redraw);
    }
    SetExtentHeight(Clamp32(rows * fRowHeight), true, redraw);
  }
  fLayoutLock = 0;
}

void VArrayView::SelectRow(int32_t row) {
  for (auto* node = fColumns.GetFirstNode(); node != nullptr; node = node->fNext) {
    if (node->fElement->fArray != nullptr) node->fElement->fArray->SetCurrentIndex(row);
  }
  int64_t top = int64_t(fRowHeight) * (int64_t(row) - 1), bottom = top + fRowHeight;
  int64_t visibleTop = GetOriginY(), visibleBottom = visibleTop + fHeight;
  int32_t x = GetOriginX();
  if (top >= visibleTop && bottom <= visibleBottom) {
    Redraw(2);
    return;
  }
  int64_t target = bottom <= visibleTop ? top : bottom - fHeight;
  // Kept within the content so that the row ends up in view.
  target = std::clamp<int64_t>(target, 0, std::max<int64_t>(0, int64_t(GetExtentHeight()) - fHeight));
  SetOrigin(x, Clamp32(target), true, 0);
  // The pixels move (and the selection changed even when the view could not scroll).
  Redraw(2);
}

void VArrayView::DrawSelf(VPainter& painter) {
  painter.SetFillColorIndex(kBackgroundColor);
  painter.FillRect(GetOriginX(), GetOriginY(), fWidth, fHeight);
  const int32_t height = fRowHeight;
  const int32_t scrollY = GetOriginY();
  // Row r covers height x (r - 1) to height x r; rows before 1 do not exist.
  int32_t first = std::max(scrollY / height, 1);
  int32_t last = Clamp32((int64_t(scrollY) + fHeight + height) / height);
  int64_t x = 0;
  VRect cell;
  for (auto* node = fColumns.GetFirstNode(); node != nullptr; node = node->fNext) {
    const Column* column = node->fElement;
    VArrayValue* array = column->fArray;
    int32_t width = column->fWidth;
    if (array != nullptr) {
      painter.PushOrigin(Clamp32(x), 0);
      int32_t current = array->GetCurrentIndex();
      int32_t selected = current >= first && current <= last ? current : 0;
      int32_t end = std::min(last, array->GetCount());
      if (array->GetElementKind() == kElementKindBoolean) {
        for (int32_t row = first; row <= end; ++row) {
          painter.DrawLookBox(kLookPartCheckBox, array->GetBoolean(row) ? 1 : 0, 0,
                              Clamp32(int64_t(height) * (row - 1)), width, height, nullptr, 0);
        }
      } else if (array->GetCount() >= first) {
        painter.SetFontFromLook(kCellFont);
        auto* strings = array->GetElementKind() == kElementKindString ? dynamic_cast<VArrayString*>(array) : nullptr;
        for (int32_t row = first; row <= end; ++row) {
          VStr<255> copy;
          const VString* text;
          if (strings != nullptr) {
            text = strings->GetStringPtr(row);
          } else {
            array->CopyTo(copy, row);
            text = &copy;
          }
          cell.SetCoords(0, Clamp32(int64_t(height) * (row - 1)), width, height);
          DrawLookText(painter, kLookPartListCell, row == selected ? kLookStateSelected : 0, text, &cell, 0);
        }
      }
      painter.PopOrigin();
    }
    x += width;
  }
}

bool VArrayView::MouseDown(const VClic& click) {
  if (fColumns.IsEmpty()) return true;
  if (fOpenMessage != 0 && click.IsMultiClick()) {
    SendMessage(fOpenMessage, fCurrentArray);
    return true;
  }
  VArrayValue* previousArray = fCurrentArray;
  fCurrentArray = nullptr;
  int32_t row = Clamp32(int64_t(FloorDiv(Clamp32(int64_t(click.GetY()) + GetOriginY()), fRowHeight)) + 1);
  // The clicked column: the first whose right edge is at or beyond the click.
  const Column* clicked = nullptr;
  int64_t right = 0;
  for (auto* node = fColumns.GetFirstNode(); node != nullptr; node = node->fNext) {
    right += node->fElement->fWidth;
    if (right >= (int64_t(click.GetX()) + GetOriginX())) {
      clicked = node->fElement;
      fCurrentArray = clicked->fArray;
      break;
    }
  }
  bool changed = false;
  int32_t previousIndex = 0;
  for (auto* node = fColumns.GetFirstNode(); node != nullptr; node = node->fNext) {
    const Column* column = node->fElement;
    VArrayValue* array = column->fArray;
    if (array == nullptr) continue;
    if (!changed && array->GetCurrentIndex() != row) {
      changed = true;
      previousIndex = array->GetCurrentIndex();
    }
    array->SetCurrentIndex(row);
    if (column == clicked && ClickCell(array, row, previousArray, previousIndex)) changed = true;
  }
  if (changed) {
    Redraw(2);
    SendMessage(fSelectionMessage, fCurrentArray);
  }
  return true;
}

int32_t VArrayView::HandleKey(const VKeySwitch& key) {
  switch (key.GetKeyCode()) {
    case kKeyTypeUpArrow:
    case kKeyTypeDownArrow: {
      VArrayValue* array = GetFirstArray();
      if (array == nullptr) return 0;
      int32_t index = array->GetCurrentIndex(), count = array->GetCount();
      if (key.GetKeyCode() == kKeyTypeDownArrow && index < count) {
        SelectRow(index + 1);
      } else if (key.GetKeyCode() == kKeyTypeUpArrow && index >= 2) {
        SelectRow(index - 1);
      } else {
        return 0;
      }
      SendMessage(fSelectionMessage, fCurrentArray);
      return 0;
    }
    case kKeyTypeReturn:
    case kKeyTypeEnter:
      if (fOpenMessage == 0) return 1;
      SendMessage(fOpenMessage, fCurrentArray);
      return 0;
    default:
      return 1;
  }
}

}  // namespace oldmosa
