// Control of the older library: a view bound to one command of its window, which holds the
// control's value and enabled state. Stand-in until the controls subsystem brings its controls:
// only the binding and the two notices from the command are here.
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
