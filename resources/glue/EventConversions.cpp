// Event records, click and key-switch records and framework events.
#include "resources/glue/EventConversions.h"

#include "core/base/memory/KeyCodes.h"
#include "core/base/text-conversion/PStringText.h"
#include "resources/glue/Conversions.h"

namespace {

constexpr EventKind kRawKeyDown = 44;
constexpr EventKind kRawKeyRepeat = 46;
constexpr EventKind kWheelEvent = 39;

bool IsKeyKind(EventKind kind) {
  return kind == keyDown || kind == keyUp || kind == autoKey || kind == kRawKeyDown || kind == kRawKeyRepeat;
}

struct KeyPair {
  uint8_t virtualKey;
  int32_t keyCode;
};
constexpr KeyPair kSpecialKeys[] = {
    {0x33, 8},   {0x30, 9},   {0x24, 13},  {0x35, 27},  {0x74, 33},  {0x79, 34},  {0x77, 35},  {0x73, 36},
    {0x7B, 37},  {0x7E, 38},  {0x7C, 39},  {0x7D, 40},  {0x4C, 43},  {0x75, 46},  {0x72, 47},  {0x7A, 112},
    {0x78, 113}, {0x63, 114}, {0x76, 115}, {0x60, 116}, {0x61, 117}, {0x62, 118}, {0x64, 119}, {0x65, 120},
    {0x6D, 121}, {0x67, 122}, {0x6F, 123},
};

}  // namespace

int32_t MacKeyCodeToKeyCode(uint8_t virtualKey) {
  for (const KeyPair& k : kSpecialKeys)
    if (k.virtualKey == virtualKey) return k.keyCode;
  return 0;
}

std::unique_ptr<mosa::VKeyEvent> KeyRecordToKeyEvent(const EventRecord& record) {
  if (!IsKeyKind(record.what)) return nullptr;
  auto event = std::make_unique<mosa::VKeyEvent>();
  event->keyCode = MacKeyCodeToKeyCode(uint8_t((record.message & keyCodeMask) >> 8));
  event->modifiers = MacModifiersToFramework(record.modifiers);
  uint8_t c = uint8_t(record.message & charCodeMask);
  if (c >= 'A' && c <= 'Z') c = uint8_t(c + 32);
  if (c != 0) event->text = oldmosa::MacBytesToVString(&c, 1);
  event->isRepeat = record.what != keyDown;
  event->when = TickCount();
  return event;
}

std::unique_ptr<mosa::VMouseEvent> MouseRecordToMouseEvent(const EventRecord& record) {
  if (record.what != mouseDown && record.what != mouseUp) return nullptr;
  auto event = std::make_unique<mosa::VMouseEvent>();
  event->kind = record.what == mouseDown ? mosa::VMouseEvent::kMouseDown : mosa::VMouseEvent::kMouseUp;
  event->x = record.where.h;
  event->y = record.where.v;
  event->modifiers = MacModifiersToFramework(record.modifiers);
  return event;
}

std::unique_ptr<mosa::VKeyEvent> CurrentEventToKeyEvent() {
  const oldmosa::CurrentToolboxEvent* current = oldmosa::GetCurrentToolboxEvent();
  if (current == nullptr || !IsKeyKind(current->kind)) return nullptr;
  EventRecord record = current->record;
  record.what = current->kind;
  return KeyRecordToKeyEvent(record);
}

std::unique_ptr<mosa::VMouseEvent> CurrentEventToMouseEvent() {
  const oldmosa::CurrentToolboxEvent* current = oldmosa::GetCurrentToolboxEvent();
  if (current == nullptr || (current->kind != mouseDown && current->kind != mouseUp)) return nullptr;
  EventRecord record = current->record;
  record.what = current->kind;
  return MouseRecordToMouseEvent(record);
}

std::unique_ptr<mosa::VWheelEvent> CurrentEventToWheelEvent() {
  const oldmosa::CurrentToolboxEvent* current = oldmosa::GetCurrentToolboxEvent();
  if (current == nullptr || current->kind != kWheelEvent) return nullptr;
  // The record's message holds the delta (low 16 bits, signed) and the axis (bit 16: horizontal).
  auto event = std::make_unique<mosa::VWheelEvent>();
  event->x = current->record.where.h;
  event->y = current->record.where.v;
  event->modifiers = MacModifiersToFramework(current->record.modifiers);
  event->delta = int16_t(current->record.message & 0xFFFF);
  event->horizontal = (current->record.message & 0x10000) != 0;
  return event;
}

uint16_t MouseEventToMacModifiers(const mosa::VMouseEvent& event) {
  uint16_t flags = uint16_t((event.modifiers & 15) * 256);
  if ((event.modifiers & mosa::MODIFIER_CONTROL) != 0 || event.contextual) flags |= 4096;
  return flags;
}

std::unique_ptr<oldmosa::VClic> MouseEventToClic(const mosa::VMouseEvent& event, int32_t x, int32_t y) {
  if (event.kind == mosa::VMouseEvent::kMouseMoved) return nullptr;
  const uint16_t modifiers = MouseEventToMacModifiers(event);
  return std::make_unique<oldmosa::VClic>(x, y, TickCount(), event.kind == mosa::VMouseEvent::kMouseUp,
                                          (modifiers & controlKey) != 0, (modifiers & cmdKey) != 0,
                                          (modifiers & optionKey) != 0, (modifiers & shiftKey) != 0,
                                          int16_t(event.clickCount), int16_t(0));
}

std::unique_ptr<oldmosa::VKeySwitch> EventToKeySwitch(const EventRecord& record) {
  if (!IsKeyKind(record.what)) return nullptr;
  auto key = std::make_unique<oldmosa::VKeySwitch>();
  key->SetFromKeyEvent(record, false);
  return key;
}

mosa::VKeyEvent KeySwitchToKeyEvent(const oldmosa::VKeySwitch& key) {
  mosa::VKeyEvent event;
  uint16_t modifiers = 0;
  if (key.IsCommand()) modifiers |= cmdKey;
  if (key.IsOption()) modifiers |= optionKey;
  if (key.IsShift()) modifiers |= shiftKey;
  event.modifiers = MacModifiersToFramework(modifiers);
  // The special keys by their library key code; the others by their character.
  for (const KeyPair& k : kSpecialKeys)
    if (oldmosa::MacKeyCodeToKey(k.virtualKey) == key.GetKeyCode() && key.GetKeyCode() != 0) event.keyCode = k.keyCode;
  if (event.keyCode == 0) {
    if (key.GetCharacter() != 0) event.text.AppendUniChar(key.GetCharacter());
    event.isTextInput = event.text.GetLength() > 0;
  }
  return event;
}
