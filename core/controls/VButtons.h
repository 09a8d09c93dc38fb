// Buttons: push buttons (optionally toggling, repeating, or members of a radio group), switch
// buttons that cycle through titles, and check boxes with an optional mixed state. A button's
// value is a long of its command: 0 off, 1 on, 2 mixed, -100 while pressed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/controls/VControl.h"

namespace oldmosa {

class VIcon;
class VPainter;
class VResourceFile;

class VPushButton : public VControl {
 public:
  // With an icon (owned) and/or a title; sized from them at (0, 0).
  VPushButton(VView* parent, VPainter* painter, VIcon* icon, const VString* title, int32_t commandNumber);
  // With an id and a file, made from the 'XBUT' record (60 x 20 at (0, 0) when it is missing).
  VPushButton(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber);
  ~VPushButton() override;

  void DrawSelf(VPainter& painter) override;
  bool MouseDown(const VClic& click) override;
  void SetCursorAt(const VPoint& point) override;
  void MouseLeft() override;
  int32_t GetCursorAt(const VPoint&) override { return 0; }
  VFrame* Clone(VView* newParent, VPainter* painter) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;
  // The value must be a long.
  void EnsureValue() override;
  void ForgetCommand(VCommand* going) override;

  // Tracks a plain press; true when released inside (false with auto-repeat).
  virtual bool TrackPush(const VClic& click);
  // Tracks a press of a radio-group member; true when the selection changed.
  virtual bool TrackInGroup(const VClic& click);
  // Tracks a press of a toggle button; true when released inside.
  virtual bool TrackToggle(const VClic& click);

  void SetRollover(bool rollover) { fRollover = rollover; }
  void SetSmallFont(bool small);
  void SetToggle(bool toggle) { fToggle = toggle; }
  void SetAutoRepeat(bool repeat) { fAutoRepeat = repeat; }
  void SetNextInGroup(VPushButton* button) { fNextInGroup = button; }
  void SetPreviousInGroup(VPushButton* button) { fPreviousInGroup = button; }
  VPushButton* GetNextInGroup() const { return fNextInGroup; }
  // Binds to the group command of that number; a fresh group selects this button.
  void BindGroupCommand(int32_t number);
  VCommand* GetGroupCommand() const { return fGroupCommand; }
  bool IsHot() const { return fHot; }
  const VIcon* GetIcon() const { return fIcon; }

 protected:
  // Sets the command's value object to the long without telling anyone.
  void SetQuietLong(int32_t value);
  // Draws at once through the painter (buffered).
  void DrawNow(VPainter& painter);

  VCommand* fGroupCommand = nullptr;
  VPushButton* fPreviousInGroup = nullptr;
  VPushButton* fNextInGroup = nullptr;
  VIcon* fIcon = nullptr;
  bool fOwnsIcons = false;
  bool fSmallFont = false;
  bool fAutoRepeat = false;
  bool fToggle = false;
  bool fIconOnly = false;
  bool fHot = false;
  bool fTogglingFromOn = false;
  bool fRollover = false;
  VIcon* fPushedIcon = nullptr;
  VIcon* fMixedIcon = nullptr;
  VIcon* fDisabledIcon = nullptr;

 private:
  void SizeFromTitle(VPainter* painter, const VString& title, int32_t& width, int32_t& height);
  void UnbindGroup();
  void DrawMember(VPainter& painter, VPushButton* member, int32_t value);
};

class VSwitchButton : public VPushButton {
 public:
  // Drawn in the neutral mode: its current title over the title parts.
  VSwitchButton(VView* parent, VPainter* painter, VIcon* icon, const VString* title, int32_t commandNumber);

  // Shows the next title (after the last, the first) and sends the command's number.
  bool MouseDown(const VClic& click) override;
  // Appends a title; answers its index (from 1).
  int32_t AddTitle(const VString& title);
  void SelectTitle(int32_t n);
  void SyncTitleWithValue();
  int32_t GetTitleIndex() const { return fCurrent; }
  int32_t CountTitles() const { return int32_t(fTitles.size()); }

 private:
  std::vector<VText> fTitles;
  int32_t fCurrent = 0;
};

class VCheckRadioButton : public VControl {
 public:
  // With an id and a file, made from the 'XCHK' record (120 x 20 at (0, 0) when it is missing).
  VCheckRadioButton(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber,
                    int32_t part);

  void DrawSelf(VPainter& painter) override;
  bool MouseDown(const VClic& click) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;
  void EnsureValue() override;
  virtual bool StaysCheckedOnClick() = 0;

  void SetThreeState(bool threeState) { fThreeState = threeState; }
  bool IsThreeState() const { return fThreeState; }

 protected:
  bool fThreeState = false;
  int32_t fPart;
};

class VCheckBox : public VCheckRadioButton {
 public:
  VCheckBox(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber)
      : VCheckRadioButton(parent, painter, file, id, commandNumber, 13) {}

  VFrame* Clone(VView* newParent, VPainter* painter) override;
  bool StaysCheckedOnClick() override { return false; }
};

class VMenu;

// A title in a menu tool bar that pops up its menu.
class VMenuButton : public VControl {
 public:
  // With an id and a file, made from the 'XMBU' record: the title and the menu of its kind.
  VMenuButton(VView* parent, VPainter* painter, VResourceFile* file, int16_t id, int32_t commandNumber);
  ~VMenuButton() override;

  int32_t GetFrameKind() const override { return 0x584D4255; }  // 'XMBU'
  void DrawSelf(VPainter& painter) override;
  // Shows -100 while the menu is open; the menu tells the choice to the button's parent.
  bool MouseDown(const VClic& click) override;
  void SetLook(int16_t look) override;
  VFrame* Clone(VView* newParent, VPainter* painter) override;
  void CopyFrom(VView* newParent, const VFrame& source, VPainter* painter) override;

  // Side of the bar that holds the button (0 floating, 1 left, 2 top, 3 right, 4 bottom).
  void SetBarSide(int8_t side);
  // Global point where the menu opens: to the right on a floating, left or right bar, else below.
  void GetPopUpPoint(int32_t& x, int32_t& y) const;
  VMenu* GetMenu() const { return fMenu; }

 private:
  VMenu* fMenu = nullptr;
  int16_t fNaturalWidth = 0;
  bool fOwnsMenu = true;
  int8_t fBarSide = -1;
};

}  // namespace oldmosa
