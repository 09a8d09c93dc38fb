// Key switches: key events to characters and library key codes, and their comparison.
#include "core/views/VKeySwitch.h"

#include "core/base/memory/KeyCodes.h"
#include "core/base/system/VSystem.h"
#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlMgr.h"
#include "platform/mac/script/ScriptManager.h"
#include "platform/mac/script/TextUtilities.h"

namespace oldmosa {

VKeySwitch::VKeySwitch() = default;

VKeySwitch::VKeySwitch(char16_t character, int16_t keyCode, bool command, bool option, bool shift)
    : fCharacter(character), fKeyCode(keyCode), fCommand(command), fOption(option), fShift(shift) {}

VKeySwitch::VKeySwitch(const EventRecord& record, bool translate) { SetFromKeyEvent(record, translate); }

VKeySwitch& VKeySwitch::operator=(const VKeySwitch& other) {
  fRecord = other.fRecord;
  fFromEvent = other.fFromEvent;
  fLeadRecord = other.fLeadRecord;
  fByteCount = other.fByteCount;
  for (int i = 0; i < 3; ++i) fBytes[i] = other.fBytes[i];
  fTwoByte = other.fTwoByte;
  fTranslate = other.fTranslate;
  fCharacter = other.fCharacter;
  fKeyCode = other.fKeyCode;
  fCommand = other.fCommand;
  fCommandSignificant = other.fCommandSignificant;
  fOption = other.fOption;
  fOptionSignificant = other.fOptionSignificant;
  fShift = other.fShift;
  fShiftSignificant = other.fShiftSignificant;
  return *this;
}

VKeySwitch::~VKeySwitch() = default;

bool VKeySwitch::SetFromKeyEvent(const EventRecord& record, bool translate) {
  fTranslate = translate;
  fTwoByte = false;
  // A character has at most two bytes here: a third byte starts over.
  if (fByteCount >= 2) fByteCount = 0;
  fBytes[fByteCount++] = uint8_t(record.message & charCodeMask);

  // The script of the current text service from 10.5 on, else the system script.
  int16_t script = 0;
  if (VSystem::GetSystemVersion() >= 0x1050) {
    GetTextServiceLanguage(&script, nullptr);
  } else {
    script = int16_t(GetScriptManagerVariable(smSysScript));
  }
  const int16_t type =
      CharacterByteType(reinterpret_cast<const char*>(fBytes), int16_t(fByteCount - 1), script);
  if (type == smFirstByte) {
    fLeadRecord = record;
    fFromEvent = false;
    fCharacter = 0;
    fKeyCode = 0;
    fCommand = fCommandSignificant = fOption = fOptionSignificant = fShift = fShiftSignificant = false;
    return false;
  }
  if (type == smLastByte) {
    fLeadRecord.what = 1;
    fTwoByte = true;
  } else if (type == smSingleByte) {
    fLeadRecord.what = 0;
  }

  fRecord = record;
  fFromEvent = true;
  char16_t character = 0;
  bool mapped = false;
  VIntlMgr* mgr = GetCurrentIntlMgr();
  VIntlManagerRoot* root = GetIntlManagerRoot();
  if (translate && root != nullptr) {
    IntlKeySwitchView view;
    view.event.what = int16_t(record.what);
    view.event.message = record.message;
    view.event.when = record.when;
    view.event.where = int32_t(uint32_t(uint16_t(record.where.v)) | (uint32_t(uint16_t(record.where.h)) << 16));
    view.event.modifiers = record.modifiers;
    view.holdsText = true;
    view.hasFirstByte = fTwoByte;
    view.firstByteEvent.what = int16_t(fLeadRecord.what);
    view.firstByteEvent.message = fLeadRecord.message;
    mapped = root->GetKeyboardManager().TranslateKeySwitch(view, character);
  }
  if (!mapped) {
    char16_t out[4] = {0, 0, 0, 0};
    const uint8_t* src = fBytes;
    char16_t* dst = out;
    IntlBytesToUnicode(mgr, src, dst, out + 4, fByteCount);
    character = out[0];
  }
  fByteCount = 0;
  if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) character = 0;
  fCharacter = character;

  fKeyCode = MacKeyCodeToKey(int16_t((record.message & keyCodeMask) >> 8));
  fCommand = (record.modifiers & cmdKey) != 0;
  fOption = (record.modifiers & optionKey) != 0;
  fShift = (record.modifiers & shiftKey) != 0;
  fCommandSignificant = fOptionSignificant = fShiftSignificant = false;
  return true;
}

uint8_t VKeySwitch::GetCharCode() const {
  if (fFromEvent) return uint8_t(fRecord.message & charCodeMask);
  uint8_t bytes[8] = {0};
  const char16_t unit = fCharacter;
  const char16_t* src = &unit;
  uint8_t* dst = bytes;
  IntlUniCharToBytes(GetCurrentIntlMgr(), src, dst);
  return bytes[0];
}

bool VKeySwitch::Matches(const VKeySwitch& other) const {
  if ((fCommandSignificant || other.fCommandSignificant) && fCommand != other.fCommand) return false;
  if ((fOptionSignificant || other.fOptionSignificant) && fOption != other.fOption) return false;
  if ((fShiftSignificant || other.fShiftSignificant) && fShift != other.fShift) return false;
  return fKeyCode == other.fKeyCode;
}

}  // namespace oldmosa
