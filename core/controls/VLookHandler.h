// The look handlers of the graphics layer as the core classes use them: seven handlers made
// at start-up with the line-dash list, the current one asked for its theme colours and fonts,
// all destroyed at shutdown. The graphics layer installs the real handlers through a factory;
// without one every look is a headless handler with the built-in colours and no theme font.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/memory/VObject.h"

namespace oldmosa {

// Look numbers: 1 Mac, 2 and 3 Windows, 4 to 6 Mac themes, 7 printing.
constexpr int32_t kLookCount = 7;

class VLookHandler : public VObject {
 public:
  explicit VLookHandler(int32_t number) : fNumber(number) {}
  ~VLookHandler() override;

  int32_t GetNumber() const { return fNumber; }
  // Theme colour of the index, packed 0x00BBGGRR.
  virtual uint32_t GetThemeColor(int32_t index) = 0;
  // Theme font: port or frame, font selector, name (length-prefixed), out size, style, flags.
  virtual bool GetThemeFont(void* portOrFrame, int32_t selector, uint8_t* name, int16_t* size, int16_t* style,
                            int32_t* flags) = 0;

 private:
  int32_t fNumber;
};

// A look without theme: the built-in colour table and no theme font.
class VHeadlessLookHandler : public VLookHandler {
 public:
  using VLookHandler::VLookHandler;
  uint32_t GetThemeColor(int32_t index) override;
  bool GetThemeFont(void*, int32_t, uint8_t*, int16_t*, int16_t*, int32_t*) override { return false; }
};

// The library's line-dash patterns: each a run of on and off lengths.
class VLineDashList : public VObject {
 public:
  ~VLineDashList() override;
  int32_t Count() const { return int32_t(fPatterns.size()); }
  std::vector<std::vector<uint8_t>> fPatterns;
};

// What start-up makes and shutdown destroys.
struct VLookHandlerTable {
  VLookHandler* handlers[kLookCount] = {};
  VLineDashList* lineDashes = nullptr;
  std::vector<VObject*> objects;   // empty at start-up; owned
  VObject* offscreen = nullptr;    // made by the graphics layer when needed; owned
  VObject* patterns = nullptr;     // likewise
};

// The table (null before start-up and after shutdown).
extern VLookHandlerTable* gLookHandlers;

// Makes handler `number` (1 to 7); null leaves a headless handler in that place.
using LookHandlerFactory = VLookHandler* (*)(int32_t number);
void SetLookHandlerFactory(LookHandlerFactory factory);

// Makes the line-dash list, the seven handlers and an empty object list; nothing when made.
void CreateLookHandlers();
// Destroys the line-dash list, the handlers, the offscreen world and the pattern list.
void DestroyLookHandlers();

// The handler of the current look, null when no look is current (the headless default).
VLookHandler* CurrentLookHandler();
// Makes look n (1 to 7) current; any other number leaves no current look.
void SetCurrentLookNumber(int32_t number);
int32_t GetCurrentLookNumber();

}  // namespace oldmosa
