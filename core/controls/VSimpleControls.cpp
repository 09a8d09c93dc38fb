// Text box, icon control, drag area and key listener.
#include "core/controls/VSimpleControls.h"

#include <algorithm>

#include "core/base/resources/VResourceFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/VSystem.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VRect.h"
#include "core/views/VClic.h"
#include "core/views/VCommand.h"

namespace oldmosa {

namespace {
constexpr uint32_t kTextBoxKind = 0x58545854;      // 'XTXT'
constexpr uint32_t kIconControlKind = 0x5849434F;  // 'XICO'
constexpr uint32_t kKeyListenerKind = 0x584B4C49;  // 'XKLI'
constexpr int32_t kMissingWidth = 60, kMissingHeight = 20;

int32_t IconWidth(const VIcon* icon) {
  if (icon == nullptr) return 0;
  VRect r(*icon);
  return r.GetWidth();
}
int32_t IconHeight(const VIcon* icon) {
  if (icon == nullptr) return 0;
  VRect r(*icon);
  return r.GetHeight();
}
}  // namespace

// ---- Text box

VTextBox::VTextBox(VView* parent, VPainter*, VResourceFile* file, int16_t id, int32_t commandNumber)
    : VControl(parent) {
  SetId(id);
  if (id == 0 || file == nullptr) return;
  std::vector<uint8_t> record;
  if (!ReadRecord(file, kTextBoxKind, id, 24, record)) {
    SetPosAndSize(0, 0, kMissingWidth, kMissingHeight, 0);
    return;
  }
  BindFromRecord(commandNumber, record);
  SetPosAndSize(RecordLong(record, 4), RecordLong(record, 8), RecordLong(record, 12), RecordLong(record, 16), 0);
  fColumnWidth = RecordWord(record, 22);
}

std::vector<VTextBox::Column> VTextBox::Columns(const VString& text, int16_t columnWidth, int32_t height) {
  std::vector<Column> columns;
  const int32_t length = text.GetLength();
  int32_t start = 0;
  while (start < length) {
    int32_t end = start;
    while (end < length && text.GetUniChar(end + 1) != u'\t') ++end;
    columns.push_back({int32_t(columnWidth) * int32_t(columns.size()) + 5, height - 3, start, end - start});
    start = end + 1;  // a tab at the very end starts no column
  }
  return columns;
}

void VTextBox::DrawSelf(VPainter& painter) {
  if (fPresentationMode >= 2) return;
  DrawLookBox(painter, 0, 0, nullptr, nullptr, 0);
  DrawLookBox(painter, 17, 0, nullptr, nullptr, 0);
  if (fPresentationMode == 1 || fCommand == nullptr || fCommand->GetValue() == nullptr) return;
  VText text;
  fCommand->GetString(text);
  if (text.GetLength() == 0) return;
  painter.SetTextColorIndex(fControlEnabled ? 25 : 29);
  painter.SetFontFromLook(1);
  for (const Column& column : Columns(text, fColumnWidth, fHeight)) {
    VText part(text);
    part.SubString(column.start + 1, column.length);
    painter.DrawText(part, column.x, column.y);
  }
}

VFrame* VTextBox::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VTextBox(newParent, painter, nullptr, 0, 0);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VTextBox::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VControl::CopyFrom(newParent, source, painter);
  if (const auto* box = dynamic_cast<const VTextBox*>(&source)) fColumnWidth = box->fColumnWidth;
}

// ---- Icon control

VIconControl::VIconControl(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber)
    : VControl(parent), fFile(file) {
  if (id == 0 || file == nullptr) return;
  std::vector<uint8_t> record;
  bool found = ReadRecord(file, kIconControlKind, id, 56, record);
  const int16_t count = found ? RecordWord(record, 54) : 0;
  // A count the data does not hold is a damaged record: treated as missing.
  if (found && (count < 0 || 56 + size_t(count) * 4 > record.size())) found = false;
  if (!found) {
    SetPosAndSize(0, 0, kMissingWidth, kMissingHeight, 0);
    return;
  }
  BindFromRecord(commandNumber, record);
  fValues = new VArrayWord(count);
  fIconIds = new VArrayWord(count);
  fOwnsArrays = true;
  for (int32_t i = 1; i <= count; ++i) {
    fValues->FromWord(RecordWord(record, 56 + size_t(i - 1) * 4), i);
    fIconIds->FromWord(RecordWord(record, 58 + size_t(i - 1) * 4), i);
  }
  if (const int16_t iconId = GetIconIdForValue(); iconId != 0) SetIcon(new VIcon(file, iconId));
  VText label;
  RecordText(file, record, 22, 29, label);
  if (label.GetLength() > 0) SetHelpText(label);

  int32_t width = fIcon != nullptr ? IconWidth(fIcon) + 4 : 0;
  int32_t height = IconHeight(fIcon) + 4;
  if (painter != nullptr) {
    painter->PushFont();
    painter->SetFontFromLook(2);
    if (label.GetLength() > 0) width += int32_t(painter->GetTextWidth(label)) + 16;
    height = std::max<int32_t>(height, painter->GetLineHeight() + 4);
    painter->PopFont();
  }
  width = std::max(width, RecordLong(record, 12));
  height = std::max(height, RecordLong(record, 16));
  SetPosAndSize(RecordLong(record, 4), RecordLong(record, 8), width == 0 ? 16 : width, height == 0 ? 16 : height, 0);
}

VIconControl::~VIconControl() {
  if (fOwnsIcon) delete fIcon;
  if (fOwnsArrays) {
    delete fValues;
    delete fIconIds;
  }
}

void VIconControl::SetIcon(VIcon* icon) {
  if (fOwnsIcon) delete fIcon;
  fIcon = icon;
  fOwnsIcon = icon != nullptr;
}

int16_t VIconControl::GetIconIdForValue() const {
  if (fCommand == nullptr || fCommand->GetValue() == nullptr || fValues == nullptr || fIconIds == nullptr) return 0;
  const auto value = int16_t(fCommand->GetLong());
  const int32_t count = std::min(fValues->GetCount(), fIconIds->GetCount());
  for (int32_t n = 1; n <= count; ++n) {
    if (fValues->GetWord(n) == value) return fIconIds->GetWord(n);
  }
  return 0;
}

void VIconControl::DrawSelf(VPainter& painter) {
  if (fPresentationMode >= 2) return;
  const VStrInMem* label = GetHelpText();
  const bool hasLabel = label != nullptr && label->GetLength() > 0;
  const int32_t iconWidth = IconWidth(fIcon), iconHeight = IconHeight(fIcon);
  int16_t state = 0;
  if (fPresentationMode == 1) {
    DrawLookBox(painter, 0, 0, nullptr, nullptr, 0);
    if (fIcon != nullptr) {
      painter.PushOrigin(0, (fHeight - iconHeight) / 2);
      painter.DrawIcon(*fIcon, 0);
      painter.PopOrigin();
    }
  } else {
    if (fValueChanged) {
      // The mark stays: the icon is looked up again at every drawing.
      if (const int16_t id = GetIconIdForValue(); id != 0) SetIcon(new VIcon(fFile, id));
    }
    state = fCommand == nullptr || !fControlEnabled ? int16_t(-96) : int16_t(fCommand->GetLong());
    DrawLookBox(painter, 0, state, hasLabel ? label : nullptr, nullptr, 0);
    DrawLookBox(painter, 17, 0, nullptr, nullptr, 0);
    if (fIcon != nullptr) {
      painter.PushOrigin(hasLabel ? 0 : (fWidth - iconWidth) / 2, (fHeight - iconHeight) / 2);
      painter.DrawIcon(*fIcon, state == -96 ? 2 : state == 2 ? 1 : 0);
      painter.PopOrigin();
    }
  }
  if (hasLabel) {
    VRect r(iconWidth + 4, 0, fWidth - iconWidth - 4, fHeight);
    DrawLookBox(painter, 11, state, label, &r, 0);
  }
}

VFrame* VIconControl::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VIconControl(newParent, painter, nullptr, 0, 0);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VIconControl::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VControl::CopyFrom(newParent, source, painter);
  const auto* icon = dynamic_cast<const VIconControl*>(&source);
  if (icon == nullptr) return;
  // Shared with the source, which keeps them.
  fValues = icon->fValues;
  fIconIds = icon->fIconIds;
  fIcon = icon->fIcon;
  fFile = icon->fFile;
  fOwnsArrays = fOwnsIcon = false;
}

// ---- Drag area

VDragArea::VDragArea(VView* parent) : VControl(parent) {}

void VDragArea::DrawSelf(VPainter& painter) { DrawLookBox(painter, 14, 0, nullptr, nullptr, 0); }

bool VDragArea::MouseDown(const VClic& click) {
  return HandleMessage(this, kMsgDragBar, reinterpret_cast<intptr_t>(&click));
}

VFrame* VDragArea::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VDragArea(newParent);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

// ---- Key listener

VKeyListener::VKeyListener(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber)
    : VControl(parent) {
  SetId(id);
  if (id == 0 || file == nullptr) return;
  std::vector<uint8_t> record;
  if (!ReadRecord(file, kKeyListenerKind, id, 23, record)) {
    SetPosAndSize(0, 0, kMissingWidth, kMissingHeight, 0);
    return;
  }
  fKey = RecordLong(record, 0);
  BindFromRecord(commandNumber, record);
  VText label;
  RecordText(file, record, 22, 255, label);
  SetHelpText(label);
  int32_t width = RecordLong(record, 12), height = RecordLong(record, 16);
  if (painter != nullptr) {
    painter->PushFont();
    painter->SetFontFromLook(5);
    width = std::max(width, int32_t(painter->GetTextWidth(label)));
    height = std::max<int32_t>(height, painter->GetLineHeight());
    painter->PopFont();
  }
  SetPosAndSize(RecordLong(record, 4), RecordLong(record, 8), width, height, 0);
  fKeyDown = ReadKey();
}

bool VKeyListener::ReadKey() const {
  if (gSystem == nullptr) return false;
  if (fKey == kCapsLock) return gSystem->IsCapsLockDown();
  if (fKey == kClearKey) return gSystem->IsClearKeyDown();
  return false;
}

void VKeyListener::Idle(bool) {
  const bool down = ReadKey();
  if (down == fKeyDown) return;
  fKeyDown = down;
  Redraw(1);
}

void VKeyListener::DrawSelf(VPainter& painter) {
  if (fKey != kCapsLock && fKey != kClearKey) return;
  fKeyDown = ReadKey();
  DrawLookBox(painter, 2, fKeyDown ? 0 : -96, GetHelpText(), nullptr, 0);
}

VFrame* VKeyListener::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VKeyListener(newParent, painter, nullptr, 0, 0);
  copy->CopyFrom(newParent, *this, painter);
  copy->fKey = fKey;
  return copy;
}

}  // namespace oldmosa
