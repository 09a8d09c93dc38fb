// Script Manager, Text Encoding Converter and locale stand-ins: what the international layer asks.
//
// State is process-wide and settable, so tests can play the system's part.
// Not emulated: script systems, fonts, the itl resources; values not set read as 0.
#pragma once

#include <cstdint>

// Script Manager variable selectors used by the program.
constexpr int16_t smSysScript = 18;
constexpr int16_t smKeyScript = 22;
// The current keyboard layout; here its identifier, which KeyTranslate takes.
constexpr int16_t smKCHRCache = 38;
// Script variable selectors.
constexpr int16_t smScriptFlags = 2;
constexpr int16_t smScriptKeys = 32;
// Script flag: the script is single-byte.
constexpr int32_t smsfSingByte = 1;

constexpr int16_t smRoman = 0, smJapanese = 1, smTradChinese = 2, smKorean = 3, smArabic = 4, smHebrew = 5,
                  smGreek = 6, smCyrillic = 7, smDevanagari = 9, smThai = 21, smSimpChinese = 25,
                  smCentralEuroRoman = 29, smVietnamese = 30, smSystemScript = -2;
constexpr int16_t langUnspecified = -128;

// Reads a Script Manager variable (smKeyScript, smSysScript, ...).
int32_t GetScriptManagerVariable(int16_t selector);
// Sets a Script Manager variable; 0. Not emulated: selectors with side effects.
int16_t SetScriptManagerVariable(int16_t selector, int32_t value);
// Reads a variable of one script (smScriptKeys, smScriptFlags); script -2 is the system script.
// smScriptFlags reads with bit smsfSingByte set except for the Japanese, Chinese and Korean scripts.
int32_t GetScriptVariable(int16_t script, int16_t selector);
int16_t SetScriptVariable(int16_t script, int16_t selector, int32_t value);
// Makes a script the key script (code >= 0); negative verb codes are recorded, not acted on.
void KeyScript(int16_t code);
// The last negative verb code given to KeyScript (0 when none).
int16_t ZkGetLastKeyScriptVerb();

// The script and language of the current text service (input method or layout).
int32_t GetTextServiceLanguage(int16_t* script, int16_t* language);
// Keyboard type of the system: 40 (ANSI) here.
uint8_t LMGetKbdType();

// Mac language code (and region, always 0 here) for a locale string such as "fr", "fr_FR", "zh-Hans".
// -1 when the string names no language the Script Manager knows.
int32_t LocaleStringToLangAndRegionCodes(const char* localeString, int16_t* language, int16_t* region);

// Text encodings: the base is the script, with the Mac variants of Icelandic, Croatian, Romanian,
// Turkish, Ukrainian and Farsi. Not emulated: region and font name.
int32_t UpgradeScriptInfoToTextEncoding(int16_t script, int16_t language, int16_t region,
                                        const uint8_t* fontName, uint32_t* encoding);
int32_t RevertTextEncodingToScriptInfo(uint32_t encoding, int16_t* script, int16_t* language,
                                       uint8_t* fontName);
// The system's text encoding; Mac Roman with no language unless set.
uint32_t CFStringGetSystemEncoding();
uint32_t GetApplicationTextEncoding();
// Sets the system's and the application's encodings and the system language behind them.
void ZkSetSystemTextEncoding(uint32_t system, int16_t systemLanguage, uint32_t application);
// Resets every variable of this stand-in to its start value.
void ZkResetScriptManager();
