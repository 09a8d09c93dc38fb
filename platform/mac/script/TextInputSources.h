// Text Input Sources, Keyboard Layout services and UCKeyTranslate stand-ins.
//
// The system offers the input sources of the program's default keyboard list: one keyboard
// layout or input method per identifier ("com.apple.keylayout.French", ...). The TIS functions
// and property constants are exported with C linkage under their own names, so they can be
// bound by name at run time. Not emulated: CoreFoundation (a list object stands in for the
// CFArray; properties are plain C values), icons, palettes, ink, enabling and disabling for good.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef struct ZkInputSource* TISInputSourceRef;
typedef struct ZkInputSourceList TISInputSourceList;
typedef struct ZkKeyboardLayout* KeyboardLayoutRef;
typedef struct ZkKeyLayoutData UCKeyboardLayout;

// One-entry property filter (stands in for the CFDictionary filter): property name and boolean value.
struct TISPropertyFilter {
  const char* property;
  bool value;
};

// Property names (C strings).
extern const char* const kTISPropertyInputSourceCategory;
extern const char* const kTISPropertyInputSourceType;
extern const char* const kTISPropertyInputSourceIsASCIICapable;
extern const char* const kTISPropertyInputSourceIsSelectCapable;
extern const char* const kTISPropertyInputSourceIsEnabled;
extern const char* const kTISPropertyInputSourceIsSelected;
extern const char* const kTISPropertyInputSourceID;
extern const char* const kTISPropertyLocalizedName;
extern const char* const kTISPropertyUnicodeKeyLayoutData;
extern const char* const kTISCategoryKeyboardInputSource;
extern const char* const kTISTypeKeyboardLayout;
extern const char* const kTISTypeKeyboardInputMode;

// Sources matching the filter (null: all); includeAllInstalled adds none here. Release the list.
TISInputSourceList* TISCreateInputSourceList(const TISPropertyFilter* filter, bool includeAllInstalled);
// Property value: const char* for identifiers, names, category and type; a non-null pointer for a true
// boolean (null for false); the layout data (const UCKeyboardLayout*) for the Unicode layout property.
const void* TISGetInputSourceProperty(TISInputSourceRef source, const char* property);
TISInputSourceRef TISCopyCurrentKeyboardInputSource();
TISInputSourceRef TISCopyCurrentKeyboardLayoutInputSource();
// Makes the source current: a layout becomes the current keyboard layout and key script.
int32_t TISSelectInputSource(TISInputSourceRef source);
int32_t TISDeselectInputSource(TISInputSourceRef source);
int32_t TISEnableInputSource(TISInputSourceRef source);
int32_t TISDisableInputSource(TISInputSourceRef source);
// CFArray, CFRetain and CFRelease of the list and its sources (sources live as long as the process).
long TISInputSourceListGetCount(const TISInputSourceList* list);
TISInputSourceRef TISInputSourceListGetAt(const TISInputSourceList* list, long index);
void TISInputSourceListRelease(TISInputSourceList* list);
void TISRetainInputSource(TISInputSourceRef source);
void TISReleaseInputSource(TISInputSourceRef source);

}  // extern "C"

// Keyboard layout properties.
constexpr uint32_t kKLuchrData = 1;
constexpr uint32_t kKLIdentifier = 6;
constexpr uint32_t kKLGroupIdentifier = 9;

// The layout with that identifier; -50 when none.
int32_t KLGetKeyboardLayoutWithIdentifier(int32_t identifier, KeyboardLayoutRef* layout);
int32_t KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout);
int32_t KLSetCurrentKeyboardLayout(KeyboardLayoutRef layout);
// kKLuchrData: const UCKeyboardLayout*; kKLIdentifier and kKLGroupIdentifier: the value in *value (intptr_t).
int32_t KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, uint32_t tag, const void** value);

constexpr uint16_t kUCKeyActionDown = 0, kUCKeyActionUp = 1, kUCKeyActionAutoKey = 2;
// Modifier state bits as UCKeyTranslate takes them (modifiers >> 8).
constexpr uint32_t kZkModCmd = 0x01, kZkModShift = 0x02, kZkModCapsLock = 0x04, kZkModOption = 0x08;

// Translates a key through the layout data with dead keys: a dead key stores its mark in
// *deadKeyState and produces nothing; the next key composes with it or produces the accent then
// the character. Key-up produces nothing. Not emulated: the 'uchr' format (the layout data is
// our own key table), keyboard types and translation options.
int32_t UCKeyTranslate(const UCKeyboardLayout* layout, uint16_t keyCode, uint16_t keyAction,
                       uint32_t modifierKeyState, uint32_t keyboardType, uint32_t options,
                       uint32_t* deadKeyState, size_t maxLength, size_t* actualLength, char16_t* out);

// Translates a key code through a keyboard layout: transData is the layout's identifier (as
// GetScriptManagerVariable(smKCHRCache) answers it; the KCHR address on the real system).
// keycode: the virtual key in bits 0-6, key-up in bit 7, the event modifiers in bits 8-15.
// Answers the character in the low byte (0 for none); *state carries a pending dead key.
// Not emulated: KCHR resources, the second character, characters outside ASCII (answer 0).
uint32_t KeyTranslate(int32_t transData, uint16_t keycode, uint32_t* state);

// Script of the current input source (input method or layout); resets the stand-in's selection.
int16_t ZkGetCurrentInputSourceScript();
void ZkResetInputSources();
// Identifier of the current input source.
const char* ZkGetCurrentInputSourceId();
