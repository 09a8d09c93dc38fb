// Decimal records: a sign, an exponent and up to 36 significant digits, with the scanner and
// writers the number conversions use (str2dec, dec2str, num2dec, dec2num).
#pragma once

#include <cstdint>

namespace oldmosa {

constexpr int32_t kDecimalSigDigits = 36;
constexpr int32_t kDecStrLength = 80;  // longest text dec2str writes, without the zero byte

// value = (-1)^sgn x sig x 10^exp. sig holds decimal digits without leading zeros ("0" for
// zero), or "N" for a NaN, "I" for an infinity and "?" for a value the form cannot hold.
struct decimal {
  int8_t sgn = 0;
  int16_t exp = 0;
  struct {
    uint8_t length = 0;
    char text[kDecimalSigDigits + 1] = {};
  } sig;
};

enum : int16_t { FLOATDECIMAL = 0, FIXEDDECIMAL = 1 };

// Floating style: `digits` significant digits (1 to 19). Fixed style: `digits` digits after the
// point (0 to 36).
struct decform {
  int16_t style = FLOATDECIMAL;
  int16_t digits = 0;
};

// Scans the zero-terminated text from *index (0-based): blanks, a sign, then digits with an
// optional point and exponent, or INF or NAN. *index moves past the longest number read (it stays
// when there is none, and the record is then a NaN). *validPrefix is 1 when the whole rest of the
// text is the start of a number ("", "-", "1e" included), else 0.
void str2dec(const char* text, int16_t* index, decimal* d, int16_t* validPrefix);
// The record as text, zero-terminated, at most kDecStrLength characters. The first character is
// the sign: '-' or a space. Floating style: "d.ddde+x" (" 1.5e+3", " 1e-2" for one digit,
// " 0.0e+0" for zero); fixed style: " 12.50"; " INF", " NAN"; "?" when it would not fit.
void dec2str(const decform* form, const decimal* d, char* out);
void num2dec(const decform* form, double x, decimal* d);
double dec2num(const decimal* d);

}  // namespace oldmosa
