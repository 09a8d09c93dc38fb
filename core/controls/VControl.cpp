// Control and menu-item binding to commands.
#include "core/controls/VControl.h"

#include "core/base/strings/VUniString.h"
#include "core/base/system/VSystem.h"
#include "core/base/system/VTask_Root.h"
#include "core/views/VCommand.h"
#include "core/views/VShortcut.h"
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

VMenuItem::~VMenuItem() {
  if (fCommand != nullptr) fCommand->RemoveMenuItem(this);
}

void VMenuItem::Bind(VCommand* command) {
  if (command == fCommand) return;
  if (fCommand != nullptr) fCommand->RemoveMenuItem(this);
  fCommand = command;
  if (command != nullptr) command->AddMenuItem(this);
}

}  // namespace oldmosa
