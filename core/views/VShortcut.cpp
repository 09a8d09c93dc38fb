// Keyboard shortcuts.
#include "core/views/VShortcut.h"

#include "core/base/memory/KeyCodes.h"
#include "core/base/strings/VUniString.h"
#include "platform/mac/script/TextUtilities.h"

namespace oldmosa {

namespace {

constexpr int16_t kKeyNamesList = 9000;

void AppendListItem(VString& text, int16_t item) {
  uint8_t name[256] = {0};
  GetIndString(name, kKeyNamesList, item);
  VStr<255> piece;
  piece.FromSystemPString(name);
  text.AppendString(piece);
}

}  // namespace

VShortcut::VShortcut(int32_t command, int16_t keyCode, bool commandKey, bool optionKey, bool shiftKey, bool toggle)
    : VKeySwitch(0, keyCode, commandKey, optionKey, shiftKey), fCommandNumber(command), fToggle(toggle ? 1 : 0) {}

VShortcut::~VShortcut() = default;

void VShortcut::GetDisplayText(VString& text) const {
  text.Clear();
  bool any = false;
  if (fCommand) {
    AppendListItem(text, 2);
    any = true;
  }
  if (fOption) {
    if (any) text.AppendUniChar(u'+');
    AppendListItem(text, 3);
    any = true;
  }
  if (fShift) {
    if (any) text.AppendUniChar(u'+');
    AppendListItem(text, 4);
    any = true;
  }
  if (any) text.AppendUniChar(u'+');
  const int16_t nameIndex = KeyToNameIndex(fKeyCode);
  if (nameIndex > 0) {
    AppendListItem(text, nameIndex);
  } else if (fKeyCode >= 128 && fKeyCode <= 137) {
    text.AppendUniChar(char16_t(u'0' + (fKeyCode - 128)));
  } else if (fKeyCode > 0) {
    text.AppendUniChar(char16_t(fKeyCode));
  }
}

}  // namespace oldmosa
