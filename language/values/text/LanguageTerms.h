// The language's short spellings: the term slots (string list 104), the operator words (string
// list 404), the keywords (string list 34) and the interprocess prefix, as the token and value
// writers read them.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VString.h"

constexpr int32_t kLanguageTermCount = 39;
constexpr int32_t kOperatorWordCount = 8;

// Fills the slots from the application's lists: terms 1 to 31 and 33 to 39 of list 104 and
// operator words 1 to 8 of list 404, each cut to 3 bytes; term 39 is also kept as the
// interprocess prefix. Called by the language at start-up (and by tests).
void LoadLanguageTerms();
// Empties every slot.
void ClearLanguageTerms();

// Length-prefixed spellings (an empty string for a number out of range or not loaded).
const uint8_t* LanguageTerm(int32_t n);
const uint8_t* OperatorWord(int32_t n);
// The separator the writers put around spaced operators and keywords: a single space.
const uint8_t* TermSeparator();
// Sets one slot, cut to 3 bytes (term 39 also sets the interprocess prefix).
void SetLanguageTerm(int32_t n, const uint8_t* pstring);
void SetOperatorWord(int32_t n, const uint8_t* pstring);

// Term 39 as a framework string, converted from the Mac code page.
const mosa::VString& InterprocessPrefix();

// Keyword n (1 to 12) of list 34, read when needed, into a 256-byte buffer.
void GetLanguageKeyword(int32_t n, uint8_t* out);
