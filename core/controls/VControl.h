// Control of the older library: a view bound to one command of its window, which holds the
// control's value and enabled state, and which shows the command's name as a help tip when the
// pointer rests on it. Stand-in until the controls subsystem brings its controls: only the
// binding, the two notices from the command, the click's command message and the help tips are
// here.
#pragma once

#include <cstdint>

#include "core/views/VView.h"

namespace oldmosa {

class VCommand;

class VControl : public VView {
 public:
  explicit VControl(VView* parent, const VRect* bounds = nullptr) : VView(parent, bounds) {}
  ~VControl() override;

  bool IsControl() const override { return true; }

  // Help tips: the pointer enters, moves inside, rests (idle passes) and leaves.
  void SetCursorAt(const VPoint& point) override;
  void MouseMovedInside(const VPoint& point) override;
  void IdleFrame(bool inBackground) override;
  void MouseLeft() override;
  // Sends the command's number to the parent's chain; no tip until the pointer moves again.
  bool MouseDown(const VClic& click) override;
  // Tip state 0 with the flag, 255 (no tips) without.
  void EnableTips(bool enable) { fTipState = enable ? 0 : 255; }
  // 0 idle, 1 waiting, 2 shown, 3 done until the pointer moves again, 255 off.
  uint8_t GetTipState() const { return fTipState; }

  // Binds the control to the command (null: unbinds), adding it to the command's controls.
  void Bind(VCommand* command);
  VCommand* GetBoundCommand() const { return fCommand; }
  // The command goes away: the control forgets it.
  void ForgetCommand() { fCommand = nullptr; }

  // Called by the command for each bound control when the value changed.
  virtual void ValueChanged(int32_t redraw) { fValueChanged = true; }
  // Called by the command when its enabled state changed.
  virtual void SetControlEnabled(bool enabled, int32_t redraw) { fControlEnabled = enabled; }

  bool IsValueChanged() const { return fValueChanged; }
  void ClearValueChanged() { fValueChanged = false; }
  bool IsControlEnabled() const { return fControlEnabled; }

 protected:
  VCommand* fCommand = nullptr;
  bool fValueChanged = false;
  bool fControlEnabled = true;
  uint32_t fTipStart = 0;
  uint8_t fTipState = 0;
};

// Item of a menu bound to a command. Stand-in until the menus subsystem brings its items: it
// only counts the updates the command asks for.
class VMenuItem : public VObject {
 public:
  VMenuItem() = default;
  ~VMenuItem() override;

  void Bind(VCommand* command);
  VCommand* GetBoundCommand() const { return fCommand; }
  void ForgetCommand() { fCommand = nullptr; }
  // The command's name, value or state changed.
  virtual void UpdateFromCommand() { ++fUpdates; }
  int32_t GetUpdateCount() const { return fUpdates; }

 private:
  VCommand* fCommand = nullptr;
  int32_t fUpdates = 0;
};

}  // namespace oldmosa
