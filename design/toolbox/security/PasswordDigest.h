// Checking a password against a user's stored form: the salted hash record, or one of the two
// older forms (an unsalted Base64 MD5 digest in "password", or "clear_password"), which a good
// login replaces with a record.
//
// Older digest: Base64 of the MD5 of the password as UTF-16BE followed by two zero bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

// The older digest of a password; empty for an empty password.
void ComputePasswordDigest(const mosa::VString& password, mosa::VString& digest);
// Older digests only: an empty candidate matches an empty stored digest; a candidate of the
// form "flex(&h" + 32 lower-case hex digits + ")" matches the digest of those bytes.
bool CompareDigests(const mosa::VString& candidate, const mosa::VString& stored);

// Base64 text of bytes (standard alphabet, padded).
std::string EncodeBase64Text(const uint8_t* bytes, size_t size);

enum class EPasswordCheck {
  kRefused,
  kAccepted,
  kAcceptedOldForm,  // accepted against an older form: the record should replace it
};
// The check of a password (none: null) against the user's bag. A user without a stored
// password takes no password or an empty one.
EPasswordCheck CheckUserPassword(const mosa::VValueBag& user, const mosa::VString* password);
