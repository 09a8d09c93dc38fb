// "KeyboardMapping.xml": which keyboards go with which dialects, whether the program may switch
// keyboards, the keyboard synchronisation setting and the forced dialect. Read into the mapping
// handle that the class library's keyboard manager asks the engine delegate for.
//
// Mapping handle (host byte order), 64 bytes, zero-filled when made:
//   0 version (int32, -1 unless the file gives it), 4 switching enabled (int32, 1),
//   8 synchronisation (int32, -1), 12 record count (int32), 16 record size (int32, 1540 once
//   the file was read), then the records' handle (pointer-sized here, at offsetof(records)).
// One record, 1540 bytes: 0 keyboard name (255 UTF-16 units, zero-ended), 510 keyboard id
//   (int32), 514 dialect code (int32), 518 dialect name (255 units), 1028 mapping mode (int16:
//   0 none, 1 by name, 2 by id), 1030 input source id (255 units).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/keyboard/VKeyboardManager.h"
#include "platform/mac/MacTypes.h"

struct KeyboardMappingHeader {
  int32_t version;
  int32_t switching;
  int32_t synchronisation;
  int32_t count;
  int32_t recordSize;
  Handle records;
};
constexpr size_t kKeyboardMappingSize = 64;
constexpr int32_t kKeyboardRecordSize = 1540;
static_assert(sizeof(KeyboardMappingHeader) <= kKeyboardMappingSize);

// One "Keyboard" entry while the file is read: six properties, numbered 1 to 6 in the order
// DialectCode, DialectName, MappingMode, KeyboardID, KeyboardName, InputSourceID.
class VXmlKeyboardMapping {
public:
  static constexpr int32_t kPropertyCount = 6;
  // The element name of a property; false for another number.
  bool GetPropertyName(int32_t property, std::u16string& out) const;
  // The field as text; false for another number.
  bool GetPropertyValue(int32_t property, std::u16string& out) const;
  // Converts and stores the text; false for another number.
  bool SetPropertyValue(int32_t property, const std::u16string& text);

  std::u16string fKeyboardName;
  std::u16string fInputSourceID;
  int32_t fKeyboardID = 0;
  int32_t fDialectCode = 0;
  std::u16string fDialectName;
  int16_t fMappingMode = 0;
};

// The first 14 characters read as a decimal integer (sign, leading blanks; 0 without digits).
int32_t ReadMappingNumber(const std::u16string& text);

// Reads the file (null or missing: the defaults); never null, the caller owns it.
Handle LoadKeyboardMappings(const std::string& path);
// The same from the file's bytes.
Handle LoadKeyboardMappingsFromText(const std::string& text);
// The file as the program finds it ('RSRC', then 'ZkEX').
Handle LoadKeyboardMappings();
// Frees the records' handle and the mapping handle; null: nothing.
void DisposeKeyboardMappings(Handle mapping);

// "ForceDialect" of the file: the first direct child of the root so named (case ignored) whose
// first child is text; -2 without one or without the file.
int32_t ReadKeyboardDialect(const std::string& path);
int32_t ReadKeyboardDialectFromText(const std::string& text);
int32_t ReadKeyboardDialect();

// The keyboard manager's settings store over the mapping file: the version, switching and
// synchronisation words and the records. Saving keeps nothing (the file is shipped data).
class VKeyboardMappingStore : public oldmosa::IKeyboardSettingsStore {
public:
  bool GetKeyboardSettings(oldmosa::KeyboardSettingsRecord& out) override;
  void SaveKeyboardSettings(const oldmosa::VKeyboardSettingsV2&) override {}
};
