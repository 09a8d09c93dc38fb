// Look handlers: one object per look that draws the standard parts by number and state and
// answers the look's colours, fonts and metrics by index. The look table holds eight entries:
// 0 empty, 1 Mac, 2 and 3 Windows, 4 to 6 theme, 7 printer; it is made at library start-up and
// destroyed at shutdown.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VPainter;
class VString;

// Entries of the look table (entry 0 stays empty).
constexpr int32_t kLookTableSize = 8;
constexpr int32_t kLookCount = kLookTableSize - 1;

// Part numbers.
enum : int16_t {
  kLookPartBackground = 0,
  kLookPartSeparator = 1,
  kLookPartLabelBox = 2,
  kLookPartListCell = 3,
  kLookPartEditFrame = 4,
  kLookPartMenuItem = 5,
  kLookPartSmallMenuItem = 6,
  kLookPartMenuSeparator = 7,
  kLookPartMenuTitle = 8,
  kLookPartPushButton = 9,
  kLookPartFlatButton = 10,
  kLookPartButtonText = 11,
  kLookPartRadioButton = 12,
  kLookPartCheckBox = 13,
  kLookPartScrollBar = 36,
  kLookPartDisclosure = 45,
};

// State codes.
enum : int16_t {
  kLookStateNormal = 0,
  kLookStateOn = 1,
  kLookStateMixed = 2,
  kLookStateSelected = -100,
  kLookStatePushedOn = -99,
  kLookStatePushedMixed = -97,
  kLookStateDisabled = -96,
  kLookStateDisabledOn = -95,
  kLookStateDisabledMixed = -94,
  kLookStateInactive = -93,
};

// The block that part 36 takes in its extra word.
struct VLookScrollBlock {
  int32_t reserved = 0;
  int32_t maximum = 0;
  int32_t value = 0;
  int32_t pageSize = 0;
  int32_t pressedPart = 0;  // 1 backward arrow, 2 forward arrow, 5 thumb
};

class VLookHandler : public VObject {
 public:
  VLookHandler() = default;
  ~VLookHandler() override;

  // Draws the part in the state inside (x, y, width, height) of the painter, with the text when
  // one is given; the extra word is the part's (a pointer for parts 8, 36 and 39 to 41).
  virtual bool DrawPart(VPainter& painter, int16_t part, int16_t state, int32_t x, int32_t y, int32_t width,
                        int32_t height, const VString* text, intptr_t extra) = 0;
  // Colour of the index, packed 0x00BBGGRR; 0xFFFFFFFF is no colour.
  virtual uint32_t GetColor(int32_t index) = 0;
  // Font of the index: family (length-prefixed, 256 bytes), size, bold and italic; false leaves
  // the outputs as they are. The port is the caller's and unused.
  virtual bool GetFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) = 0;
  virtual int32_t GetMetric(int32_t index) = 0;
};

// The library's line-dash patterns: each a run of lengths alternately drawn and skipped.
class VLineDashList : public VObject {
 public:
  ~VLineDashList() override;
  int32_t Count() const { return int32_t(fPatterns.size()); }
  std::vector<std::vector<uint16_t>> fPatterns;
};

// What start-up makes and shutdown destroys.
struct VLookHandlerTable {
  VLookHandler* handlers[kLookTableSize] = {};  // entry 0 empty
  VLineDashList* lineDashes = nullptr;
  std::vector<VObject*> objects;   // empty at start-up; owned
  VObject* offscreen = nullptr;    // made by the graphics layer when needed; owned
  VObject* patterns = nullptr;     // likewise
};

// The table (null before start-up and after shutdown).
extern VLookHandlerTable* gLookHandlers;

// Makes the handler of entry 1 to 7; null from the factory (or no factory) gives the standard
// handler of that entry.
using LookHandlerFactory = VLookHandler* (*)(int32_t entry);
void SetLookHandlerFactory(LookHandlerFactory factory);
// The standard handler of entry 1 to 7 (Mac; Windows; Windows; theme; theme; theme; printer).
VLookHandler* NewStandardLookHandler(int32_t entry);

// Makes the line-dash list (eight patterns), the seven handlers and an empty object list; nothing when made.
void CreateLookHandlers();
// Destroys the line-dash list, the handlers, the offscreen world and the pattern list.
void DestroyLookHandlers();

// The handler of the library's current look (always -1: entry 6); null before start-up.
VLookHandler* GetDefaultLookHandler();
// The entry of a default look id: 1 to 7 as they are, any other id entry 6.
VLookHandler* GetLookHandlerOfDefaultId(int16_t id);
// The library's current look: always -1, the default look.
int16_t GetCurrentLookId();

}  // namespace oldmosa
