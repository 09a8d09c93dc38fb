// The system object: file-type registry, font lists, international settings, keyboard, mouse,
// clicks, screens, serial ports, system version, times and random numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/files/VFileTypeRegistry.h"
#include "core/base/memory/VObject.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/windows/MacWindows.h"

namespace oldmosa {

class VFile;
class VFileDialogFilter;
class VString;

// The library type that stands for any type ('????', VFileTypeRegistry.h); every lookup answers it unchanged.

// A click as the event layer records it.
struct VClickEvent {
  int32_t h = 0;
  int32_t v = 0;
  uint32_t when = 0;          // ticks
  bool buttonWasUp = false;   // the button was already up when the click was recorded
};

// One font family as the system lists it.
struct VFontFamilyEntry {
  std::string name;           // QuickDraw name, Mac character set
  std::u16string displayName; // Unicode family name
  int16_t id = 0;
};

// Lists every font family of the system; installed by the platform glue, else the Font Manager's.
using FontFamilySource = std::vector<VFontFamilyEntry> (*)();

class VSystem : public VObject {
 public:
  VSystem();
  ~VSystem() override;
  VSystem(const VSystem&) = delete;
  VSystem& operator=(const VSystem&) = delete;

  // ---- File-type registry (unknown codes answer 0; '????' is answered unchanged)
  bool IsKnownFileType(uint32_t type) const;
  bool IsStationeryType(uint32_t type) const;
  // The entry's 1-based index; a registered type changes nothing.
  int32_t RegisterFileType(uint32_t type, uint32_t extension, uint32_t macType);
  void UnregisterFileType(uint32_t type);
  uint32_t GetMacType(uint32_t type) const;
  uint32_t GetTypeOfExtension(uint32_t extension) const;
  uint32_t GetExtension(uint32_t type) const;
  uint32_t GetLibraryType(uint32_t macType, bool stationery, std::string_view name) const;
  // The extension code of a file name (Mac character set); 0 when it has none.
  static uint32_t GetExtensionCode(std::string_view name);
  // A new library type for an extension, or for a Mac type; 0 when no code is left.
  uint32_t RegisterExtension(uint32_t extension);
  uint32_t RegisterMacType(uint32_t macType);
  // Appends the records of every 'FMAP' resource of the chain, then the '????' entry.
  void LoadFileTypeMappings();
  // Appends the records of one 'FMAP' resource's bytes; false (nothing appended) when damaged.
  bool AppendFileTypeMappings(const uint8_t* data, size_t size);
  int32_t CountFileTypes() const { return int32_t(fTypes.size()); }

  // Extension codes: up to four characters, first one first in memory.
  static uint32_t MakeExtensionCode(std::string_view chars);
  static uint32_t NormalizeExtension(uint32_t extension);

  // ---- Fonts
  void BuildFontLists();
  // The same from a given family list (what BuildFontLists does with the system's).
  void BuildFontLists(const std::vector<VFontFamilyEntry>& families);
  static void SetFontFamilySource(FontFamilySource source);
  // Pascal string of at most 255 characters into name.
  void GetFontName(int16_t id, uint8_t* name) const;
  int16_t GetFontID(std::string_view name) const;
  int16_t GetSystemFontSize() const;
  const std::vector<std::string>& GetFontNames() const { return fFontNames; }
  const std::vector<std::u16string>& GetFontDisplayNames() const { return fFontDisplayNames; }
  const std::vector<int16_t>& GetFontIds() const { return fFontIds; }
  const std::vector<std::string>& GetHiddenFontNames() const { return fHiddenFontNames; }

  // ---- Keyboard and mouse
  bool IsAnyKeyDown(bool ignoreModifiers) const;
  bool IsShiftKeyDown() const;
  bool IsCapsLockDown() const;
  bool IsOptionKeyDown() const;
  bool IsCommandKeyDown() const;
  bool IsClearKeyDown() const;
  void GetGlobalMousePosition(int32_t& x, int32_t& y) const;
  bool StillDown(bool track) const;
  bool IsButtonDown(bool track) const;
  bool IsSecondaryButtonDown(bool track) const;
  int32_t GetClickCount(const VClickEvent& click);

  // ---- Screens (QuickDraw rectangles in global coordinates)
  void GetMainScreenRect(Rect& rect) const;
  bool GetScreenRect(Rect& rect, const Point* point) const;
  int32_t GetScreenWidth(const Point* point) const;
  int32_t GetScreenHeight(const Point* point) const;
  void GetAvailableScreenRect(Rect& rect) const;
  // The index in the system's screen list of the screen that holds most of the rectangle.
  int32_t GetScreenOfRect(const Rect& rect) const;
  void GetWindowScreenRect(WindowRef window, Rect& rect) const;
  int16_t GetMenuBarHeight(bool fixed) const;

  // ---- Other
  bool GetSerialPorts(std::vector<uint8_t>& indexes, std::vector<std::string>& paths) const;
  // The same over another class folder of tty devices.
  static bool GetSerialPortsIn(const std::string& ttyClassFolder, std::vector<uint8_t>& indexes,
                               std::vector<std::string>& paths);
  static int32_t GetSystemVersion();
  uint32_t GetCaretTime() const;
  uint32_t GetDoubleClickTime() const;
  uint32_t GetTicks() const;
  void GetDateTimeRecord(int16_t out[8]) const;
  static int32_t RandomInRange(int32_t a, int32_t b);
  // The same with the given 16-bit random number.
  static int32_t RandomInRangeOf(int32_t a, int32_t b, int16_t random);
  // Pascal string of at most 15 characters.
  void GetBooleanText(bool value, uint8_t* text);
  int32_t SetCurrentIntlManager(int32_t code);
  // The open and save dialogs: a new file owned by the caller, or null when cancelled.
  VFile* GetFile(VFileDialogFilter* filter);
  VFile* PutFile(const VString& name, VFileDialogFilter* filter);

  // ---- International settings
  char16_t GetDecimalSeparator() const { return fDecimalSeparator; }
  char16_t GetThousandsSeparator() const { return fThousandsSeparator; }
  char16_t GetDateSeparator() const { return fDateSeparator; }
  char16_t GetTimeSeparator() const { return fTimeSeparator; }
  const std::u16string& GetMorningText() const { return fMorningText; }
  const std::u16string& GetEveningText() const { return fEveningText; }
  bool IsTwelveHourClock() const { return fTwelveHourClock != 0; }
  bool IsNotOneTo12Cycle() const { return fNotOneTo12Cycle != 0; }
  int32_t GetDateOrder() const { return fDateOrder; }
  // Reads the settings from an international resource 0's bytes; defaults when absent or short.
  void ReadIntlSettings(const uint8_t* data, size_t size);

 private:
  int32_t FindType(uint32_t type) const;  // 0-based, -1 when absent
  uint32_t MakeNewTypeCode() const;
  void AppendEntry(uint32_t type, uint32_t macType, uint32_t extension, bool stationery);

  std::vector<uint32_t> fTypes, fMacTypes, fExtensions;
  std::vector<bool> fStationery;
  std::vector<std::string> fFontNames, fHiddenFontNames;
  std::vector<std::u16string> fFontDisplayNames;
  std::vector<int16_t> fFontIds, fHiddenFontIds;
  int32_t fLastClickH = -32000;
  int32_t fLastClickV = -32000;
  uint32_t fLastClickTime = 0;
  int16_t fClickCount = 0;
  char16_t fDecimalSeparator = u'.', fThousandsSeparator = u',', fDateSeparator = u'/', fTimeSeparator = u';';
  std::u16string fMorningText, fEveningText;  // at most 8 characters
  uint8_t fBooleanTexts[2][16] = {};           // Pascal strings of at most 15 characters
  bool fBooleanTextsLoaded = false;
  uint8_t fTwelveHourClock = 1;
  uint8_t fNotOneTo12Cycle = 1;
  int32_t fDateOrder = 0;
  uint8_t fQuickTimeKnown = 0;
};

// The program's system object (null before the library starts and after it shuts down).
extern VSystem* gSystem;

}  // namespace oldmosa
