// What the server's side of a client's resource container does with the 'PAZk' parts: parts 0
// and 1 are served without "password" and "clear_password"; a client's write is accepted only
// from the Designer (any part) or the Administrator (part 1) holding the lock "users_groups",
// and merged so that a user element written without "password" keeps the stored one (a
// "clear_password" written is turned into a password record; nothing is stored in clear).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "design/toolbox/security/PasswordRecord.h"

// The part's bytes as a client may read them; false when they do not read as a part.
bool FilterPartBytesForClient(int32_t part, const void* bytes, size_t size, std::vector<uint8_t>& out);
// Whether a session of that user, holding the lock "users_groups" or not, may write the part.
bool MayClientWritePart(int32_t part, int32_t sessionUser, bool holdsUsersGroupsLock);
// The bytes to store for a client's write of the part over the stored bytes (none: size 0);
// false when the written bytes do not read as a part. iterations: of the records made.
bool MergeClientPartBytes(int32_t part, const void* stored, size_t storedSize, const void* written,
                          size_t writtenSize, std::vector<uint8_t>& out, uint32_t iterations = kPasswordIterations);
