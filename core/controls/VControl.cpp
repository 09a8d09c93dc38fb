// Control and menu-item binding to commands.
#include "core/controls/VControl.h"

#include <algorithm>
#include <cstring>

#include "core/base/resources/VResourceFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VScalarValues.h"
#include "core/base/system/VSystem.h"
#include "core/base/system/VTask_Root.h"
#include "core/views/VCommand.h"
#include "core/views/VShortcut.h"
#include "platform/bytes/BoundedReader.h"
#include "core/views/VTip.h"
#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

VControl::~VControl() {
  if (fCommand != nullptr) fCommand->RemoveControl(this);
}

void VControl::Bind(VCommand* command) {
  if (command == fCommand) return;
  if (fCommand != nullptr) fCommand->RemoveControl(this);
  fCommand = command;
  if (command != nullptr) command->AddControl(this);
}

void VControl::BindCommand(int32_t number) {
  Bind(nullptr);
  if (number == 0) return;
  VCommand* command = GetCommand(number);
  if (command == nullptr) return;
  Bind(command);
  SetControlEnabled(command->IsEnabled(), 1);
}

int32_t VControl::GetCommandNumber() const { return fCommand != nullptr ? fCommand->GetNumber() : 0; }

void VControl::EnsureValue() {
  if (fCommand != nullptr && fCommand->GetValue() == nullptr) {
    VLong zero(0);
    fCommand->SetGroupValue(this, &zero, false, 0);
  }
}

void VControl::EnsureLongValue() {
  if (fCommand == nullptr) return;
  const VValue* old = fCommand->GetValue();
  if (old != nullptr && old->GetValueKind() == kValueKind_Long) return;
  auto* value = new VLong(0);
  if (old != nullptr) value->FromLong(old->GetLong(kCurrentElement), kCurrentElement);
  fCommand->SetGroupValue(this, value, true, 1);
}

void VControl::GetText(VString& text) {
  EnsureValue();
  if (fCommand == nullptr) {
    text.Clear();
    return;
  }
  fCommand->GetString(text);
}

void VControl::ValueChanged(int32_t redraw) {
  fValueChanged = true;
  if (IsShown() && fDrawingEnabled) Redraw(redraw);
}

void VControl::SetControlEnabled(bool enabled, int32_t redraw) {
  if (enabled == fControlEnabled) return;
  fControlEnabled = enabled;
  if (IsShown()) Redraw(redraw);
}

void VControl::SetVisible(bool visible) {
  if (visible == fVisible) return;
  VView::SetVisible(visible);
  ValueChanged(1);
}

bool VControl::CanTakeFocus() { return fVisible && fControlEnabled && fActive && !fHiddenByParent; }

void VControl::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VView::CopyFrom(newParent, source, painter);
  const auto* control = dynamic_cast<const VControl*>(&source);
  if (control == nullptr || control->fCommand == nullptr) return;
  Bind(control->fCommand);
  SetControlEnabled(control->fCommand->IsEnabled(), 1);
}

bool VControl::ReadRecord(VResourceFile* file, uint32_t kind, int16_t id, size_t minimum, std::vector<uint8_t>& out) {
  out.clear();
  if (file == nullptr || id == 0) return false;
  Handle resource = file->GetResource(kind, id, nullptr);
  if (resource == nullptr) return false;
  const int32_t size = file->GetResourceSize(resource);
  const auto* data = static_cast<const uint8_t*>(file->LockResource(resource));
  if (data != nullptr && size > 0) out.assign(data, data + size);
  file->UnlockResource(resource);
  file->ReleaseResource(resource);
  if (out.size() < minimum) {
    out.clear();
    return false;
  }
  return true;
}

int32_t VControl::RecordLong(const std::vector<uint8_t>& data, size_t offset) {
  zk::BoundedReader reader(data);
  const uint32_t v = reader.LE32At(offset);
  return reader.ok() ? int32_t(v) : 0;
}

int16_t VControl::RecordWord(const std::vector<uint8_t>& data, size_t offset) {
  zk::BoundedReader reader(data);
  const uint16_t v = reader.Host16At(offset);
  return reader.ok() ? int16_t(v) : 0;
}

uint16_t VControl::RecordFlags(const std::vector<uint8_t>& data, size_t offset) {
  zk::BoundedReader reader(data);
  const uint16_t v = reader.BE16At(offset);
  return reader.ok() ? v : 0;
}

void VControl::RecordText(VResourceFile* file, const std::vector<uint8_t>& data, size_t offset, int32_t limit,
                          VString& text) {
  text.Clear();
  zk::BoundedReader reader(data);
  if (!reader.Seek(offset) || !reader.Has(1)) return;
  // A stored length past the record's end is cut to the bytes left.
  const size_t length = std::min<size_t>({reader.U8(), size_t(limit), reader.remaining()});
  const std::span<const uint8_t> bytes = reader.Bytes(length);
  uint8_t pascal[256];
  pascal[0] = uint8_t(length);
  if (length != 0) std::memcpy(pascal + 1, bytes.data(), length);
  if (file != nullptr) {
    file->GetText(text, pascal);
  } else {
    text.FromPString(pascal, kCharSet_Mac);
  }
}

void VControl::BindFromRecord(int32_t given, const std::vector<uint8_t>& data) {
  BindCommand(given != 0 ? given : RecordLong(data, 0));
}

namespace {
constexpr uint32_t kTipShownTicks = 300;
uint32_t Now() { return TickCount(); }
}  // namespace

void VControl::SetCursorAt(const VPoint& point) {
  VView::SetCursorAt(point);
  fTipStart = Now();
  // Right after a tip, the next one comes without the delay.
  if (gTip != nullptr && gTip->GetState() == 0) fTipStart -= uint32_t(GetTipDelay());
  if (fTipState != 2 && fTipState != 255) fTipState = 1;
}

void VControl::MouseMovedInside(const VPoint& point) {
  VView::MouseMovedInside(point);
  if (fTipState == 1) fTipStart = Now();
}

void VControl::IdleFrame(bool inBackground) {
  if (fTipState == 1) {
    if (inBackground || fCommand == nullptr || !HandleMessage(this, kMsgHasWindowFocus, 0)) return;
    if (Now() - fTipStart < uint32_t(GetTipDelay())) return;
    VStr<255> text;
    fCommand->CopyName(text);
    if (VShortcut* shortcut = FindShortcut(fCommand->GetNumber())) {
      VStr<255> keys;
      shortcut->GetDisplayText(keys);
      text.AppendCString(" (", kCharSet_Mac);
      text.AppendString(keys);
      text.AppendCString(")", kCharSet_Mac);
    }
    if (text.GetLength() > 0 && gTip != nullptr) {
      gTip->Show(text, *this, nullptr);
      fTipState = 2;
    }
  } else if (fTipState == 2) {
    int32_t x = 0, y = 0;
    GetMouseLocal(x, y);
    if (x < 0 || x > fWidth || y < 0 || y > fHeight) {
      if (gTip != nullptr) gTip->SetState(0);
      fTipState = 0;
    } else if (Now() - fTipStart > kTipShownTicks) {
      if (gTip != nullptr) gTip->SetState(0);
      fTipState = 3;
    }
  }
}

void VControl::MouseLeft() {
  if (fTipState == 255) return;
  if (fTipState == 2 && gTip != nullptr) gTip->SetState(0);
  fTipState = 0;
}

bool VControl::MouseDown(const VClic&) {
  if (fCommand != nullptr && fParent != nullptr) HandleMessage(this, fCommand->GetNumber(), 0);
  if (fTipState != 255) fTipState = 3;
  return true;
}

}  // namespace oldmosa
