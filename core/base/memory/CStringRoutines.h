// Small routines on zero-terminated strings.
#pragma once

#include <cstdint>

namespace oldmosa {

int32_t CStringLength(const char* string);
int32_t WideStringLength(const char16_t* string);
// Copies the string with its terminator.
void CopyCString(const char* source, char* destination);
// Copies at most capacity - 1 characters (and never more than 255) behind a count byte.
void CopyCStringToPString(const char* source, unsigned char* destination, int32_t capacity);

}  // namespace oldmosa
