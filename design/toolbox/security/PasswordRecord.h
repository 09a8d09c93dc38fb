// The stored form of a user's password: a salted slow hash record, never the password.
//
// Text form, kept in the user bag's "password":
//   "pbkdf2-sha256$" iterations "$" Base64(salt) "$" Base64(hash)
// iterations in decimal (1 to kMaxPasswordIterations), a salt of 16 to 64 bytes, a 32-byte
// PBKDF2-HMAC-SHA256 hash of the password's UTF-8 bytes. An empty "password" means no password.
// Any other non-empty text is an older digest, which the login accepts once and replaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

constexpr uint32_t kPasswordIterations = 600000;
constexpr uint32_t kMaxPasswordIterations = 10000000;

struct VPasswordRecord {
  uint32_t iterations = 0;
  std::vector<uint8_t> salt;
  std::vector<uint8_t> hash;
};

// False for any text that is not exactly the form above.
bool ParsePasswordRecord(const std::string& text, VPasswordRecord& record);
std::string FormatPasswordRecord(const VPasswordRecord& record);
// A record of the password with a new random salt; false when OpenSSL fails.
bool MakePasswordRecord(const mosa::VString& password, VPasswordRecord& record,
                        uint32_t iterations = kPasswordIterations);
// Whether the password hashes to the record's hash (constant-time comparison).
bool VerifyPasswordRecord(const VPasswordRecord& record, const mosa::VString& password);

// Stores the record of a clear password as "password" (an empty password stores an empty
// text) and removes "clear_password". False (bag untouched) when no record could be made.
bool StorePassword(mosa::VValueBag& user, const mosa::VString& clearPassword,
                   uint32_t iterations = kPasswordIterations);
// Stores a record's text (or an empty one) as "password" and removes "clear_password".
void StorePasswordText(mosa::VValueBag& user, const std::string& text);
// A non-empty "password", or, without "password", a non-empty "clear_password".
bool HasStoredPassword(const mosa::VValueBag& user);
