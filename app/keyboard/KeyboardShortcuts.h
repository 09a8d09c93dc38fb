// The keyboard shortcuts file ("ZkShortcutsv13.xml"): the user's copy in the preferences folder
// replaces the default copy of the resources; its shortcuts are applied to the design
// environment's menu items through the application's shortcut setter.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VString.h"

class IKnownFolderDatabase;

extern const char* const kKeyboardShortcutsFileName;  // "ZkShortcutsv13.xml"

struct ShortcutCommand {
  const char* name;
  int16_t menu;
  int16_t item;
  // menu * 65536 + item
  int32_t GetCommandCode() const { return int32_t(menu) * 65536 + item; }
};
// The 205 command names a shortcut can name, by menu.
const std::vector<ShortcutCommand>& ShortcutCommandTable();

// Sets the key of a menu item (an empty key removes the item's shortcut).
class IApplicationShortcutSetter {
public:
  virtual ~IApplicationShortcutSetter() = default;
  virtual void SetApplicationItemKey(int32_t commandCode, bool shift, bool alt, bool control, bool command,
                                     const mosa::VString& key) = 0;
};
// Installs the setter (not owned; null: shortcuts are read and dropped).
void SetApplicationShortcutSetter(IApplicationShortcutSetter* setter);

// The user's copy (whether it exists or not; null without a preferences folder) or the default
// copy (null when missing), retained.
mosa::VFile* RetainKeyboardShortcutsFile(const IKnownFolderDatabase* database, bool userCopy);

// Reads the user's copy when it exists, else the default copy, and applies its shortcuts; with
// reset, every command of the table first loses its shortcut. A missing or malformed file
// changes nothing.
void LoadKeyboardShortcuts(bool reset);
inline void ReloadKeyboardShortcuts(bool reset) { LoadKeyboardShortcuts(reset); }
