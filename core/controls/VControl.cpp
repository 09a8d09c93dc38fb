// Control and menu-item binding to commands.
#include "core/controls/VControl.h"

#include "core/views/VCommand.h"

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
