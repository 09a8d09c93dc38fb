// Push, switch and check buttons: drawing through the look, tracking a press, radio groups.
#include "core/controls/VButtons.h"

#include "core/controls/VTextMenu.h"
#include "core/controls/VValueMenus.h"
#include "core/views/VView.h"

#include <algorithm>

#include "core/base/resources/VResourceFile.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/VSystem.h"
#include "core/base/values/VScalarValues.h"
#include "core/graphics/VIcon.h"
#include "core/graphics/VPainter.h"
#include "core/graphics/VPoint.h"
#include "core/graphics/VRect.h"
#include "core/graphics/VRegion.h"
#include "core/views/VClic.h"
#include "core/views/VCommand.h"
#include "platform/mac/events/MacEvents.h"

namespace oldmosa {

namespace {
constexpr uint32_t kButtonKind = 0x58425554;     // 'XBUT'
constexpr uint32_t kIconListKind = 0x58494323;   // 'XIC#'
constexpr uint32_t kCheckBoxKind = 0x5843484B;   // 'XCHK'
// The member of a radio group copied last, to which the next copy is chained.
VPushButton* gGroupBeingCopied = nullptr;

int32_t ButtonIconWidth(const VIcon* icon) { return icon != nullptr ? VRect(*icon).GetWidth() : 0; }
int32_t ButtonIconHeight(const VIcon* icon) { return icon != nullptr ? VRect(*icon).GetHeight() : 0; }

// Gives the painter, clipped to the frame's visible region (the clip saved), or null.
VPainter* TakePainter(VFrame& frame) {
  VPainter* painter = frame.GetPainter();
  if (painter == nullptr) return nullptr;
  VRegion visible;
  frame.GetVisibleRegion(visible);
  painter->SaveClip(false);
  painter->ClipToRegion(visible, true);
  return painter;
}
void GivePainter(VFrame& frame, VPainter*& painter) {
  if (painter == nullptr) return;
  painter->RestoreClip();
  frame.ReleasePainter();
  painter = nullptr;
}
bool PointerInside(const VFrame& frame) {
  int32_t x = 0, y = 0;
  frame.GetMouseLocal(x, y);
  return frame.ContainsLocalPoint(VPoint(x, y));
}
// Polls the mouse in tracking mode; without the system object there is nothing to track.
bool StillPressed() { return gSystem != nullptr && gSystem->StillDown(true); }
}  // namespace

// ---- Push button

VPushButton::VPushButton(VView* parent, VPainter* painter, VIcon* icon, const VString* title, int32_t commandNumber)
    : VControl(parent) {
  BindCommand(commandNumber);
  fIcon = icon;
  fOwnsIcons = icon != nullptr;
  int32_t width = icon != nullptr ? ButtonIconWidth(icon) + 4 : 0;
  int32_t height = icon != nullptr ? ButtonIconHeight(icon) + 4 : 0;
  if (title != nullptr && title->GetLength() > 0) SizeFromTitle(painter, *title, width, height);
  SetPosAndSize(0, 0, width == 0 ? 16 : width, height == 0 ? 16 : height, 0);
}

VPushButton::VPushButton(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber)
    : VControl(parent) {
  BindCommand(commandNumber);
  if (id == 0 || file == nullptr) return;
  std::vector<uint8_t> record;
  if (!ReadRecord(file, kButtonKind, id, 58, record)) {
    SetPosAndSize(0, 0, 60, 20, 0);
    return;
  }
  if (commandNumber == 0) BindFromRecord(0, record);
  const uint16_t flags = RecordFlags(record, 56);
  fAutoRepeat = (flags & 0x80) != 0;
  fToggle = (flags & 0x40) != 0;
  fSmallFont = (flags & 0x20) != 0;
  fIconOnly = (flags & 0x10) != 0;
  const int16_t iconId = RecordWord(record, 52);
  int32_t width = 0, height = 0;
  if (iconId != 0 && (flags & 0x08) != 0) {
    std::vector<uint8_t> icons;
    if (ReadRecord(file, kIconListKind, iconId, 8, icons)) {
      auto make = [&](size_t offset) -> VIcon* {
        const int16_t n = RecordWord(icons, offset);
        return n != 0 ? new VIcon(file, n) : nullptr;
      };
      fIcon = make(0);
      fPushedIcon = make(2);
      fMixedIcon = make(4);
      fDisabledIcon = make(6);
      fOwnsIcons = true;
      width = ButtonIconWidth(fIcon);
      height = ButtonIconHeight(fIcon);
    }
  } else if (iconId != 0) {
    fIcon = new VIcon(file, iconId);
    fOwnsIcons = true;
    width = ButtonIconWidth(fIcon) + 4;
    height = ButtonIconHeight(fIcon) + 4;
  }
  VText title;
  RecordText(file, record, 20, 31, title);
  if (title.GetLength() > 0) SizeFromTitle(painter, title, width, height);
  width = std::max(width, RecordLong(record, 12));
  height = std::max(height, RecordLong(record, 16));
  SetPosAndSize(RecordLong(record, 4), RecordLong(record, 8), width == 0 ? 16 : width, height == 0 ? 16 : height, 0);
}

VPushButton::~VPushButton() {
  UnbindGroup();
  if (gGroupBeingCopied == this) gGroupBeingCopied = nullptr;
  if (fOwnsIcons) {
    delete fIcon;
    delete fPushedIcon;
    delete fMixedIcon;
    delete fDisabledIcon;
  }
}

void VPushButton::SizeFromTitle(VPainter* painter, const VString& title, int32_t& width, int32_t& height) {
  SetHelpText(title);
  if (painter == nullptr) return;
  painter->PushFont();
  painter->SetFontFromLook(2);
  width += int32_t(painter->GetTextWidth(title)) + 16;
  height = std::max<int32_t>(height, painter->GetLineHeight() + 4);
  painter->PopFont();
}

void VPushButton::ForgetCommand(VCommand* going) {
  VControl::ForgetCommand(going);
  if (going == fGroupCommand) fGroupCommand = nullptr;
}

void VPushButton::SetSmallFont(bool small) {
  if (small == fSmallFont) return;
  fSmallFont = small;
  if (IsShown()) Redraw(1);
}

void VPushButton::EnsureValue() { EnsureLongValue(); }

void VPushButton::SetQuietLong(int32_t value) {
  if (fCommand == nullptr || fCommand->GetValue() == nullptr) return;
  fCommand->GetValue()->FromLong(value, kCurrentElement);
  fCommand->GetValue()->SetNull(false, kCurrentElement);
}

void VPushButton::DrawNow(VPainter& painter) {
  painter.BeginBufferedDrawing(this);
  DrawSelf(painter);
  painter.EndBufferedDrawing(false);
}

void VPushButton::DrawSelf(VPainter& painter) {
  const VStrInMem* title = GetHelpText();
  const bool hasTitle = title != nullptr && title->GetLength() > 0;
  if (hasTitle) painter.SetFontFromLook(fSmallFont ? 3 : 2);
  if (fPresentationMode >= 2) return;
  const int32_t iconWidth = ButtonIconWidth(fIcon), iconHeight = ButtonIconHeight(fIcon);
  auto drawIcon = [&](const VIcon& icon, int32_t dx, int32_t dy, int16_t mode) {
    painter.PushOrigin((fWidth - iconWidth) / 2 + dx, (fHeight - iconHeight) / 2 + dy);
    painter.DrawIcon(icon, mode);
    painter.PopOrigin();
  };
  auto drawTitle = [&](int16_t state) {
    if (!hasTitle) return;
    VRect r(iconWidth + 4, 0, fWidth - iconWidth - 4, fHeight);
    DrawLookBox(painter, 11, state, title, &r, 0);
  };
  if (fPresentationMode == 1) {
    if (fIcon == nullptr) {
      DrawLookBox(painter, 11, 0, hasTitle ? title : nullptr, nullptr, 0);
      DrawLookBox(painter, 18, 0, hasTitle ? title : nullptr, nullptr, 0);
      return;
    }
    if (!fIconOnly) DrawLookBox(painter, 9, 0, nullptr, nullptr, 0);
    drawIcon(*fIcon, 0, 0, 0);
    drawTitle(0);
    return;
  }
  int32_t state = fCommand != nullptr && fControlEnabled ? fCommand->GetLong() : -96;
  if (fTogglingFromOn) state = state == 0 ? 4 : -99;
  if (fHot && state >= 0 && state <= 2) state += 3;
  if (fIcon == nullptr) {
    DrawLookBox(painter, 9, int16_t(state), hasTitle ? title : nullptr, nullptr, 0);
    return;
  }
  int32_t shift = 0;
  if (!fIconOnly) {
    DrawLookBox(painter, fRollover ? 10 : 9, int16_t(state), nullptr, nullptr, 0);
    shift = state == -100 || state == 1 || state == 4 ? 1 : state == -99 ? 2 : 0;
  }
  if (state == -96) {
    if (fDisabledIcon != nullptr) drawIcon(*fDisabledIcon, shift, shift, 0);
    else drawIcon(*fIcon, shift, shift, 2);
  } else if (state == 2 || state == 5) {
    if (fMixedIcon != nullptr) drawIcon(*fMixedIcon, shift, shift, 0);
    else drawIcon(*fIcon, shift, shift, 1);
  } else if (state == -100 || state == 1) {
    if (fPushedIcon != nullptr) drawIcon(*fPushedIcon, shift, shift, 0);
    else drawIcon(*fIcon, shift, shift, 1);
  } else {
    drawIcon(*fIcon, shift, shift, 0);
  }
  drawTitle(int16_t(state));
}

bool VPushButton::MouseDown(const VClic& click) {
  if (fControlEnabled) {
    if (fGroupCommand != nullptr) {
      if (TrackInGroup(click) && fGroupCommand != nullptr && fGroupCommand->GetValue() != nullptr) {
        HandleMessage(this, fGroupCommand->GetNumber(), fGroupCommand->GetLong());
      }
    } else if (fToggle ? TrackToggle(click) : TrackPush(click)) {
      if (fCommand != nullptr) HandleMessage(this, fCommand->GetNumber(), 0);
    }
  }
  if (fTipState != 255) fTipState = 3;
  return true;
}

bool VPushButton::TrackPush(const VClic&) {
  EnsureValue();
  if (fCommand == nullptr) return false;
  const int32_t saved = fCommand->GetLong();
  VPainter* painter = TakePainter(*this);
  if (painter == nullptr) return false;
  fHot = true;
  const uint32_t pressed = TickCount();
  const uint32_t repeatDelay = gSystem != nullptr ? gSystem->GetDoubleClickTime() : 30;
  bool inside = false, first = true;
  while (StillPressed()) {
    const bool now = PointerInside(*this);
    if (now != inside) {
      inside = now;
      SetQuietLong(inside ? -100 : 0);
      if (painter == nullptr) painter = TakePainter(*this);
      if (painter != nullptr) DrawNow(*painter);
    }
    if (fAutoRepeat && inside && fCommand != nullptr && fParent != nullptr &&
        (first || TickCount() - pressed >= repeatDelay)) {
      GivePainter(*this, painter);
      HandleMessage(this, fCommand->GetNumber(), 0);
      painter = TakePainter(*this);
    }
    first = false;
  }
  if (fCommand != nullptr) SetQuietLong(saved);
  if (painter == nullptr) painter = TakePainter(*this);
  if (painter != nullptr) DrawNow(*painter);
  else Redraw(1);
  GivePainter(*this, painter);
  fHot = false;
  return fAutoRepeat ? false : inside;
}

bool VPushButton::TrackToggle(const VClic&) {
  EnsureValue();
  if (fCommand == nullptr) return false;
  VPainter* painter = TakePainter(*this);
  if (painter == nullptr) return false;
  const int32_t v = fCommand->GetLong();
  fHot = true;
  fTogglingFromOn = v == 1;
  bool inside = false;
  while (StillPressed()) {
    const bool now = PointerInside(*this);
    if (now != inside) {
      inside = now;
      SetQuietLong(inside ? -100 : 0);
      DrawNow(*painter);
    }
  }
  fTogglingFromOn = false;
  const int32_t result = inside ? (v != 1 ? 1 : 0) : v;
  SetQuietLong(result);
  DrawNow(*painter);
  GivePainter(*this, painter);
  fHot = false;
  if (result != v) fCommand->NotifyBound(this, 1);
  return inside;
}

void VPushButton::DrawMember(VPainter& painter, VPushButton* member, int32_t value) {
  if (member == nullptr) return;
  member->SetQuietLong(value);
  VRegion visible;
  member->GetVisibleRegion(visible);
  painter.SaveClip(false);
  painter.ClipToRegion(visible, true);
  painter.PushOrigin(member->GetX(), member->GetY());
  member->DrawSelf(painter);
  painter.PopOrigin();
  painter.RestoreClip();
}

bool VPushButton::TrackInGroup(const VClic&) {
  if (fGroupCommand == nullptr || fParent == nullptr) return false;
  VView* parent = fParent;
  VPainter* painter = TakePainter(*parent);
  if (painter == nullptr) return false;
  VPushButton* head = this;
  while (head->fPreviousInGroup != nullptr) head = head->fPreviousInGroup;
  const VValue* group = fGroupCommand->GetValue();
  if (group == nullptr || group->GetValueKind() != kValueKind_Long) {
    fGroupCommand->SetGroupValue(this, new VLong(head->GetCommandNumber()), true, 1);
  }
  VPushButton* selected = nullptr;
  const int32_t chosen = fGroupCommand->GetLong();
  for (VPushButton* m = head; m != nullptr; m = m->fNextInGroup) {
    m->EnsureValue();
    if (selected == nullptr && m->GetCommandNumber() == chosen) selected = m;
  }
  fHot = true;
  VPushButton* under = nullptr;
  bool first = true;
  int32_t lastX = 0, lastY = 0;
  while (StillPressed()) {
    int32_t x = 0, y = 0;
    parent->GetMouseLocal(x, y);
    if (!first && x == lastX && y == lastY) continue;
    first = false;
    lastX = x, lastY = y;
    VPushButton* now = nullptr;
    for (VPushButton* m = head; m != nullptr; m = m->fNextInGroup) {
      if (m->ContainsPoint(VPoint(x, y)) && m->fCommand != nullptr && m->fCommand->IsEnabled()) {
        now = m;
        break;
      }
    }
    if (now != under) {
      if (under != nullptr) DrawMember(*painter, under, under == selected ? 1 : 0);
      under = now;
      if (under != nullptr) DrawMember(*painter, under, -100);
    }
  }
  if (under != nullptr) {
    VLong value(under->GetCommandNumber());
    fGroupCommand->SetGroupValue(this, &value, false, 1);
    DrawMember(*painter, under, 1);
    if (selected != nullptr && selected != under) DrawMember(*painter, selected, 0);
  }
  GivePainter(*parent, painter);
  fHot = false;
  return under != selected;
}

void VPushButton::UnbindGroup() {
  if (fGroupCommand != nullptr && fGroupCommand != fCommand) fGroupCommand->RemoveControl(this);
  fGroupCommand = nullptr;
}

void VPushButton::BindGroupCommand(int32_t number) {
  UnbindGroup();
  if (number == 0) return;
  VCommand* group = GetCommand(number);
  if (group == nullptr) return;
  fGroupCommand = group;
  group->AddControl(this);
  const VValue* value = group->GetValue();
  if (value != nullptr && value->GetValueKind() == kValueKind_Long) return;
  group->SetGroupValue(this, new VLong(GetCommandNumber()), true, 1);
  if (fCommand != nullptr) {
    VValue* own = fCommand->GetValue();
    if (own != nullptr && own->GetValueKind() == kValueKind_Long) {
      own->FromLong(1, kCurrentElement);
      own->SetNull(false, kCurrentElement);
      fCommand->NotifyBound(nullptr, 1);
    } else {
      fCommand->SetGroupValue(this, new VLong(1), true, 1);
    }
  }
}

void VPushButton::SetCursorAt(const VPoint& point) {
  VControl::SetCursorAt(point);
  if (!fRollover) return;
  fHot = true;
  Redraw(1);
}

void VPushButton::MouseLeft() {
  VControl::MouseLeft();
  if (!fRollover) return;
  fHot = false;
  Redraw(1);
}

VFrame* VPushButton::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VPushButton(newParent, painter, static_cast<VResourceFile*>(nullptr), 0, 0);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VPushButton::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VControl::CopyFrom(newParent, source, painter);
  const auto* button = dynamic_cast<const VPushButton*>(&source);
  if (button == nullptr) return;
  fSmallFont = button->fSmallFont;
  fToggle = button->fToggle;
  fAutoRepeat = button->fAutoRepeat;
  fIconOnly = button->fIconOnly;
  if (button->fGroupCommand != nullptr) {
    BindGroupCommand(button->fGroupCommand->GetNumber());
    if (gGroupBeingCopied != nullptr) {
      gGroupBeingCopied->fNextInGroup = this;
      fPreviousInGroup = gGroupBeingCopied;
    }
    gGroupBeingCopied = button->fNextInGroup != nullptr ? this : nullptr;
  } else {
    gGroupBeingCopied = nullptr;
  }
  fIcon = button->fIcon;
  fPushedIcon = button->fPushedIcon;
  fMixedIcon = button->fMixedIcon;
  fDisabledIcon = button->fDisabledIcon;
  fOwnsIcons = false;
  fRollover = button->fRollover;
}

// ---- Switch button

VSwitchButton::VSwitchButton(VView* parent, VPainter* painter, VIcon* icon, const VString* title,
                             int32_t commandNumber)
    : VPushButton(parent, painter, icon, title, commandNumber) {
  fPresentationMode = 1;
}

int32_t VSwitchButton::AddTitle(const VString& title) {
  fTitles.emplace_back(title);
  return int32_t(fTitles.size());
}

void VSwitchButton::SelectTitle(int32_t n) {
  fCurrent = std::clamp<int32_t>(n, 0, int32_t(fTitles.size()));
  if (fCurrent >= 1) SetHelpText(fTitles[size_t(fCurrent - 1)]);
}

void VSwitchButton::SyncTitleWithValue() {
  EnsureValue();
  if (fCommand != nullptr) SelectTitle(fCommand->GetLong());
}

bool VSwitchButton::MouseDown(const VClic&) {
  SelectTitle(fCurrent < int32_t(fTitles.size()) ? fCurrent + 1 : 1);
  EnsureValue();
  if (fCommand == nullptr) return true;
  SetQuietLong(fCurrent);
  return HandleMessage(this, fCommand->GetNumber(), 0);
}

// ---- Check box

VCheckRadioButton::VCheckRadioButton(VView* parent, VPainter* painter, VResourceFile* file, int16_t id,
                                     int32_t commandNumber, int32_t part)
    : VControl(parent), fPart(part) {
  SetTransparent(true);
  if (commandNumber != 0) BindCommand(commandNumber);
  if (id == 0 || file == nullptr) return;
  std::vector<uint8_t> record;
  if (!ReadRecord(file, kCheckBoxKind, id, 56, record)) {
    SetPosAndSize(0, 0, 120, 20, 0);
    return;
  }
  if (commandNumber == 0) BindFromRecord(0, record);
  fThreeState = (RecordFlags(record, 54) & 0x80) != 0;
  int32_t width = RecordLong(record, 12), height = RecordLong(record, 16);
  VText title;
  RecordText(file, record, 20, 31, title);
  if (title.GetLength() > 0) {
    SetHelpText(title);
    if (painter != nullptr) {
      painter->PushFont();
      painter->SetFontFromLook(2);
      width = std::max(width, int32_t(painter->GetTextWidth(title)) + 24);
      painter->PopFont();
    }
  }
  SetPosAndSize(RecordLong(record, 4), RecordLong(record, 8), width == 0 ? 120 : width, height == 0 ? 20 : height, 0);
}

void VCheckRadioButton::EnsureValue() { EnsureLongValue(); }

void VCheckRadioButton::DrawSelf(VPainter& painter) {
  if (fPresentationMode >= 2) return;
  int32_t state = 0;
  if (fPresentationMode == 0) {
    state = fCommand != nullptr ? fCommand->GetLong() : 0;
    if (fCommand == nullptr || !fControlEnabled) state = state == 1 ? -95 : state == 2 ? -94 : -96;
  }
  const VStrInMem* title = GetHelpText();
  DrawLookBox(painter, int16_t(fPart), int16_t(state), title != nullptr && title->GetLength() > 0 ? title : nullptr,
              nullptr, 0);
}

bool VCheckRadioButton::MouseDown(const VClic&) {
  if (fControlEnabled && fCommand != nullptr) {
    EnsureValue();
    int32_t v = fCommand->GetLong();
    int32_t pressedState = -100, next = 1;
    if (v == 1) {
      pressedState = -99;
      next = fThreeState ? 2 : StaysCheckedOnClick() ? 1 : 0;
    } else if (v == 2) {
      pressedState = -97;
      next = 0;
    } else {
      v = 0;
    }
    VPainter* painter = TakePainter(*this);
    if (painter == nullptr) return true;
    bool inside = false, first = true;
    while (StillPressed()) {
      const bool now = PointerInside(*this);
      if (first || now != inside) {
        inside = now;
        painter->DrawLookBox(int16_t(fPart), int16_t(inside ? pressedState : v), 0, 0, fWidth, fHeight, nullptr, 0);
      }
      first = false;
    }
    if (inside) painter->DrawLookBox(int16_t(fPart), int16_t(next), 0, 0, fWidth, fHeight, nullptr, 0);
    const int16_t look = painter->GetLookId();
    GivePainter(*this, painter);
    if (inside && next != v && fCommand != nullptr) {
      fCommand->SetLongFromControl(this, next, 1);
      HandleMessage(this, fCommand->GetNumber(), 0);
      if ((look == 4 || look == 5) && next == 0) Redraw(VSystem::GetSystemVersion() >= 0x1000 ? 1 : 2);
    }
  }
  if (fTipState != 255) fTipState = 3;
  return true;
}

void VCheckRadioButton::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VControl::CopyFrom(newParent, source, painter);
  if (const auto* box = dynamic_cast<const VCheckRadioButton*>(&source)) fThreeState = box->fThreeState;
}

VFrame* VCheckBox::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VCheckBox(newParent, painter, nullptr, 0, 0);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

// ---- Menu button

namespace {
constexpr uint32_t kMenuButtonKind = 0x584D4255;  // 'XMBU'
constexpr uint32_t kColorMenuKind = 0x48434F4C;   // 'HCOL'
constexpr uint32_t kTextMenuKind = 0x54455854;    // 'TEXT'
constexpr uint32_t kPatternMenuKind = 0x48504154; // 'HPAT'
constexpr uint32_t kFontMenuKind = 0x464E5454;    // 'FNTT'
constexpr uint32_t kFontListMenuKind = 0x464F4E54;  // 'FONT'
constexpr int32_t kMenuToolBarKind = 0x584D4241;  // 'XMBA'
}  // namespace

VMenuButton::VMenuButton(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber)
    : VControl(parent) {
  if (id == 0 || file == nullptr) return;
  std::vector<uint8_t> record;
  if (!ReadRecord(file, kMenuButtonKind, id, 62, record)) return;
  BindFromRecord(commandNumber, record);
  VText title;
  RecordText(file, record, 20, 31, title);
  SetHelpText(title);
  int32_t width = 0;
  if (painter != nullptr) {
    painter->PushFont();
    painter->SetFontFromLook(1);
    VStr<3> space(" ");
    width = 4 * int32_t(painter->GetTextWidth(space)) + int32_t(painter->GetTextWidth(title));
    painter->PopFont();
  }
  fNaturalWidth = int16_t(width);
  SetPosAndSize(0, 0, width, 18, 0);
  const int32_t menuCommand = RecordLong(record, 0);
  const auto kind = uint32_t(RecordLong(record, 56));
  switch (kind) {
    case kColorMenuKind:
      fMenu = new VColorMenu(this, painter, menuCommand);
      break;
    case kTextMenuKind:
      fMenu = new VTextMenu(this, painter, menuCommand, file, RecordWord(record, 60));
      break;
    case kPatternMenuKind:
      fMenu = new VPatternMenu(this, painter, menuCommand);
      break;
    case kFontMenuKind:
    case kFontListMenuKind:
      fMenu = new VFontMenu(this, painter, menuCommand, kind == kFontListMenuKind ? 1 : 0);
      break;
    default:
      break;
  }
  if (fMenu != nullptr) fMenu->SetSmallFont(true);
}

VMenuButton::~VMenuButton() {
  if (fOwnsMenu) delete fMenu;
}

void VMenuButton::DrawSelf(VPainter& painter) {
  if (fPresentationMode >= 2) return;
  int32_t state = 0;
  if (fPresentationMode == 0) state = fCommand == nullptr || !fControlEnabled ? -96 : fCommand->GetLong();
  intptr_t extra = 0;
  VRect bar;
  if (fParent != nullptr && fParent->GetFrameKind() == kMenuToolBarKind) {
    bar = VRect(-fX, -fY, fParent->GetWidth(), fParent->GetHeight());
    extra = reinterpret_cast<intptr_t>(&bar);
  }
  const VStrInMem* title = GetHelpText();
  painter.DrawLookBox(8, int16_t(state), 0, 0, fWidth, fHeight, title, extra);
}

void VMenuButton::GetPopUpPoint(int32_t& x, int32_t& y) const {
  GetGlobalOrigin(x, y);
  if (fBarSide == 0 || fBarSide == 1 || fBarSide == 3) {
    x += fWidth;
  } else {
    y += fHeight;
  }
}

bool VMenuButton::MouseDown(const VClic&) {
  if (fCommand == nullptr) return true;
  fCommand->SetLongFromControl(nullptr, -100, 2);
  Redraw(2);
  int32_t x = 0, y = 0;
  GetPopUpPoint(x, y);
  VMenu::PopUp(fMenu, x, y, false);
  if (fCommand != nullptr) fCommand->SetLongFromControl(nullptr, 0, 2);
  Redraw(2);
  return true;
}

void VMenuButton::SetLook(int16_t look) {
  VControl::SetLook(look);
  if (fMenu != nullptr) fMenu->SetLook(look);
}

void VMenuButton::SetBarSide(int8_t side) {
  if (side == fBarSide) return;
  fBarSide = side;
  int32_t width = fNaturalWidth;
  if ((side == 0 || side == 1 || side == 3) && fParent != nullptr) width = std::max(width, fParent->GetWidth() - 8);
  if (width != fWidth) SetSize(width, fHeight, 1);
}

VFrame* VMenuButton::Clone(VView* newParent, VPainter* painter) {
  auto* copy = new VMenuButton(newParent, painter, nullptr, 0, 0);
  copy->CopyFrom(newParent, *this, painter);
  return copy;
}

void VMenuButton::CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) {
  VControl::CopyFrom(newParent, source, painter);
  const auto* button = dynamic_cast<const VMenuButton*>(&source);
  if (button == nullptr) return;
  if (fOwnsMenu) delete fMenu;
  fMenu = button->fMenu;
  fOwnsMenu = false;
  fNaturalWidth = button->fNaturalWidth;
}

}  // namespace oldmosa

