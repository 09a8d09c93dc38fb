// Small routines of the web server: the "Server" header text, byte encoders of the web commands
// (URL encoding, mapping to ISO Latin-1), byte utilities shared with the HTTP client, and the
// error page of a language error met while serving a request.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VString.h"

class IHTTPResponse;

// The version word's parts: major byte, minor and revision nibbles (low 16 bits: 0xMMmr).
struct WebVersionParts {
  uint8_t major;
  uint8_t minor;
  uint8_t revision;
};
WebVersionParts SplitVersionWord(uint32_t versionWord);

// "Zk_v%X/%X.%X.%X" of the version word.
mosa::VString MakeServerIdentification(uint32_t versionWord);
// The program's identification: set once (by the web initialisation), read everywhere.
void SetProgramVersionWord(uint32_t versionWord);
// out = "Server: " + the identification, or the identification alone.
void MakeServerHeader(mosa::VString& out, bool valueOnly);

// Web character sets.
constexpr int32_t kWebCharSetLatin1 = 1005;

// Modes of EncodeBytes.
constexpr int32_t kEncodeURL = 2;
constexpr int32_t kEncodeCharSetMap = 5;

// A 256-byte classic-to-ISO Latin-1 table ('ISO ' 0 or 1), or null when missing.
using TranslationTableSource = const uint8_t* (*)(int16_t id);
void SetTranslationTableSource(TranslationTableSource source);
// Whether lead bytes pair with a trail byte (double-byte system), with the lead-byte test.
using LeadByteTest = bool (*)(uint8_t byte);
void SetLeadByteTest(LeadByteTest test);

std::string EncodeBytes(const void* bytes, size_t length, int32_t mode, int32_t charSet, bool encodeColon);
std::string URLEncodeBytes(const std::string& bytes, int32_t charSet, bool encodeColon);
std::string CharSetMapBytes(const std::string& bytes, int32_t charSet);
// Each byte through 'ISO ' 1 with character set 1005, else a copy.
std::string MacToISOBytes(const std::string& bytes, int32_t charSet);

// Bytes first..last (0-based, inclusive; empty when last < first or outside).
std::string CopyByteRange(const std::string& bytes, int64_t first, int64_t last);
// First occurrence, 0-based, or -1 (also when the pattern is longer).
int64_t FindBytes(const void* data, size_t length, const void* pattern, size_t patternLength);
// "a.b.c.d", first byte in the high bits.
void IPv4ToString(uint32_t address, mosa::VString& out);
// Unless the text begins with "[": moves what precedes the first separator (everything when
// none) onto head and removes it with the separator. Always 0.
int32_t SplitAtChar(mosa::VString& text, char separator, mosa::VString& head);

// The error page of a language error: with no style sheet at hand, status 500 with the XML as
// "text/xml" (the transformation to HTML is not built yet). Nothing without XML.
void SendWebErrorPage(IHTTPResponse* response, const std::string& xmlText);

// The text with A to Z lowered (other bytes unchanged).
std::string LowerWebASCII(std::string text);
