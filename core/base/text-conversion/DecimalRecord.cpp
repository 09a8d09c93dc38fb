// Decimal records and their scanner and writers.
#include "core/base/text-conversion/DecimalRecord.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace oldmosa {

namespace {

void SetSig(decimal* d, const std::string& digits) {
  size_t n = digits.size() > size_t(kDecimalSigDigits) ? size_t(kDecimalSigDigits) : digits.size();
  std::memcpy(d->sig.text, digits.data(), n);
  d->sig.text[n] = 0;
  d->sig.length = uint8_t(n);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool MatchWord(const char* p, const char* word) {
  for (; *word != 0; ++p, ++word) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (c != *word) return false;
  }
  return true;
}

// Whether the text (already past a complete or partial number) is the start of "INF"/"NAN".
bool IsWordPrefix(const char* p, const char* word) {
  for (; *p != 0; ++p, ++word) {
    if (*word == 0) return false;
    char c = *p;
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (c != *word) return false;
  }
  return true;
}

}  // namespace

void str2dec(const char* text, int16_t* index, decimal* d, int16_t* validPrefix) {
  *d = decimal();
  SetSig(d, "N");
  size_t len = std::strlen(text);
  size_t start = *index < 0 ? 0 : size_t(*index);
  if (start > len) start = len;
  const char* s = text + start;
  size_t i = 0;
  while (s[i] == ' ' || s[i] == '\t') ++i;
  int8_t sign = 0;
  if (s[i] == '+' || s[i] == '-') {
    sign = s[i] == '-' ? 1 : 0;
    ++i;
  }
  if (MatchWord(s + i, "INF") || MatchWord(s + i, "NAN")) {
    bool inf = MatchWord(s + i, "INF");
    d->sgn = sign;
    SetSig(d, inf ? "I" : "N");
    i += 3;
    *index = int16_t(start + i);
    *validPrefix = s[i] == 0 ? 1 : 0;
    return;
  }
  std::string digits;
  int32_t exp = 0;
  bool anyDigit = false;
  size_t p = i;
  while (IsDigit(s[p])) {
    anyDigit = true;
    if (!digits.empty() || s[p] != '0') {
      if (int32_t(digits.size()) < kDecimalSigDigits) digits.push_back(s[p]);
      else ++exp;
    }
    ++p;
  }
  if (s[p] == '.') {
    ++p;
    while (IsDigit(s[p])) {
      anyDigit = true;
      if (!digits.empty() || s[p] != '0') {
        if (int32_t(digits.size()) < kDecimalSigDigits) {
          digits.push_back(s[p]);
          --exp;
        }
      } else {
        --exp;
      }
      ++p;
    }
  }
  if (!anyDigit) {
    // Nothing read: the rest is valid only while it can still start a number.
    *validPrefix = (s[p] == 0 || IsWordPrefix(s + i, "INF") || IsWordPrefix(s + i, "NAN")) ? 1 : 0;
    return;
  }
  size_t end = p;  // past the mantissa
  bool prefixOk = true;
  if (s[p] == 'e' || s[p] == 'E') {
    size_t q = p + 1;
    if (s[q] == '+' || s[q] == '-') ++q;
    if (IsDigit(s[q])) {
      bool negExp = s[p + 1] == '-';
      int64_t e = 0;
      while (IsDigit(s[q])) {
        if (e < 100000) e = e * 10 + (s[q] - '0');
        ++q;
      }
      exp += int32_t(negExp ? -e : e);
      end = q;
    } else if (s[q] != 0) {
      prefixOk = false;
    } else {
      end = p;  // "1e" or "1e-": a valid start, the exponent not yet there
      p = q;
    }
  }
  if (end > p) p = end;
  if (s[p] != 0) prefixOk = false;
  d->sgn = sign;
  if (digits.empty()) {
    SetSig(d, "0");
    d->exp = 0;
  } else {
    if (exp > 32767) exp = 32767;
    if (exp < -32768) exp = -32768;
    SetSig(d, digits);
    d->exp = int16_t(exp);
  }
  *index = int16_t(start + end);
  *validPrefix = prefixOk ? 1 : 0;
}

void num2dec(const decform* form, double x, decimal* d) {
  *d = decimal();
  d->sgn = std::signbit(x) ? 1 : 0;
  if (std::isnan(x)) {
    SetSig(d, "N");
    return;
  }
  if (std::isinf(x)) {
    SetSig(d, "I");
    return;
  }
  double a = std::fabs(x);
  if (a == 0) {
    SetSig(d, "0");
    return;
  }
  char buf[400];
  if (form->style == FIXEDDECIMAL) {
    int32_t f = form->digits < 0 ? 0 : (form->digits > kDecimalSigDigits ? kDecimalSigDigits : form->digits);
    int n = std::snprintf(buf, sizeof buf, "%.*f", f, a);
    if (n <= 0 || n >= int(sizeof buf)) {
      SetSig(d, "?");
      return;
    }
    std::string digits;
    for (int k = 0; k < n; ++k)
      if (IsDigit(buf[k]) && !(digits.empty() && buf[k] == '0')) digits.push_back(buf[k]);
    if (digits.empty()) {
      SetSig(d, "0");
      return;
    }
    if (int32_t(digits.size()) > kDecimalSigDigits) {
      SetSig(d, "?");
      return;
    }
    SetSig(d, digits);
    d->exp = int16_t(-f);
    return;
  }
  int32_t n = form->digits < 1 ? 1 : (form->digits > 19 ? 19 : form->digits);
  std::snprintf(buf, sizeof buf, "%.*e", int(n - 1), a);
  std::string digits;
  const char* p = buf;
  for (; *p != 0 && *p != 'e'; ++p)
    if (IsDigit(*p)) digits.push_back(*p);
  int32_t e = *p == 'e' ? std::atoi(p + 1) : 0;
  SetSig(d, digits);
  d->exp = int16_t(e - (n - 1));
}

double dec2num(const decimal* d) {
  double sign = d->sgn != 0 ? -1.0 : 1.0;
  if (d->sig.length == 0 || d->sig.text[0] == 'N' || d->sig.text[0] == '?')
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
  if (d->sig.text[0] == 'I') return sign * std::numeric_limits<double>::infinity();
  std::string text(d->sig.text, d->sig.length);
  text += 'e';
  text += std::to_string(d->exp);
  double v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large: infinity; too small: zero.
    v = d->exp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return sign * v;
}

void dec2str(const decform* form, const decimal* d, char* out) {
  std::string s(1, d->sgn != 0 ? '-' : ' ');
  std::string sig(d->sig.text, d->sig.length);
  if (sig.empty() || sig[0] == 'N' || sig[0] == '?') {
    s += sig == "?" ? "?" : "NAN";
    if (sig == "?") s = "?";
  } else if (sig[0] == 'I') {
    s += "INF";
  } else if (form->style == FIXEDDECIMAL) {
    int32_t exp = d->exp;
    std::string whole, frac;
    if (exp >= 0) {
      whole = sig == "0" ? "0" : sig + std::string(size_t(exp > 80 ? 80 : exp), '0');
    } else {
      int32_t fracDigits = -exp;
      if (int32_t(sig.size()) > fracDigits) {
        whole = sig.substr(0, sig.size() - size_t(fracDigits));
        frac = sig.substr(sig.size() - size_t(fracDigits));
      } else {
        whole = "0";
        frac = std::string(size_t(fracDigits) - sig.size(), '0') + sig;
      }
    }
    // The form's digits after the point (the record may carry fewer).
    int32_t want = form->digits < 0 ? 0 : form->digits;
    if (want > int32_t(frac.size()) && want <= kDecimalSigDigits) frac.append(size_t(want) - frac.size(), '0');
    s += whole;
    if (!frac.empty()) s += "." + frac;
  } else if (sig == "0") {
    s += "0.0e+0";
  } else {
    int32_t e = int32_t(d->exp) + int32_t(sig.size()) - 1;
    s += sig[0];
    if (sig.size() > 1) s += "." + sig.substr(1);
    s += e < 0 ? "e-" : "e+";
    s += std::to_string(e < 0 ? -e : e);
  }
  if (int32_t(s.size()) > kDecStrLength) s = "?";
  std::memcpy(out, s.c_str(), s.size() + 1);
}

}  // namespace oldmosa
