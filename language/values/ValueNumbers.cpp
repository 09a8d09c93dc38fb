// Reading value cells as long, short, real and boolean numbers.
#include "language/values/ValueNumbers.h"

#include "core/base/memory/ByteOrder.h"
#include "core/base/text-conversion/VDayMonthYear.h"
#include "core/base/values/RealConversion.h"

using oldmosa::RoundRealToLong;

bool GetValueAsLong(const ValueCell& cell, int32_t* value, bool booleansAllowed) {
  int32_t v = 0;
  bool ok = true;
  switch (cell.Kind()) {
    case kValueReal: v = RoundRealToLong(cell.real.value); break;
    case kValueBoolean: ok = booleansAllowed; v = ok && cell.boolean.value != 0 ? 1 : 0; break;
    case kValueInteger: v = cell.integer.value; break;
    case kValueLong:
    case kValueTime: v = cell.longint.value; break;
    case kValueLong8: v = int32_t(uint32_t(uint64_t(cell.long8.value))); break;
    default: ok = false; break;
  }
  if (value != nullptr) *value = ok ? v : 0;
  return ok;
}

bool GetValueAsShort(const ValueCell& cell, int16_t* value, bool booleansAllowed) {
  int16_t v = 0;
  bool ok = true;
  switch (cell.Kind()) {
    case kValueReal: v = oldmosa::RoundRealToShort(&cell.real.value); break;
    case kValueBoolean: ok = booleansAllowed; v = ok && cell.boolean.value != 0 ? 1 : 0; break;
    case kValueInteger: v = cell.integer.value; break;
    case kValueLong: v = oldmosa::LowWord(cell.longint.value); break;
    case kValueLong8: v = int16_t(uint16_t(uint64_t(cell.long8.value))); break;
    default: ok = false; break;
  }
  if (value != nullptr) *value = ok ? v : 0;
  return ok;
}

bool GetValueAsLong8(const ValueCell& cell, int64_t* value, bool booleansAllowed) {
  int64_t v = 0;
  bool ok = true;
  switch (cell.Kind()) {
    case kValueReal: v = oldmosa::TruncRealToLong8(cell.real.value); break;
    case kValueBoolean: ok = booleansAllowed; v = ok && cell.boolean.value != 0 ? 1 : 0; break;
    case kValueInteger: v = cell.integer.value; break;
    case kValueLong: v = cell.longint.value; break;
    case kValueLong8: v = cell.long8.value; break;
    default: ok = false; break;
  }
  if (value != nullptr) *value = ok ? v : 0;
  return ok;
}

bool GetValueAsReal(const ValueCell& cell, double* value, bool booleansAllowed) {
  double v = 0;
  bool ok = true;
  switch (cell.Kind()) {
    case kValueReal: v = cell.real.value; break;
    case kValueDate: {
      oldmosa::VDayMonthYear d{cell.date.value.day, cell.date.value.month, cell.date.value.year};
      oldmosa::DaysToReal(d, &v);
      break;
    }
    case kValueBoolean: ok = booleansAllowed; v = ok && cell.boolean.value != 0 ? 1.0 : 0.0; break;
    case kValueInteger: v = cell.integer.value; break;
    case kValueLong:
    case kValueTime: v = cell.longint.value; break;
    case kValueLong8: {
      uint64_t bits = uint64_t(cell.long8.value);
      v = double(int32_t(uint32_t(bits >> 32))) * 4294967296.0 + double(uint32_t(bits));
      break;
    }
    default: ok = false; break;
  }
  if (value != nullptr) *value = ok ? v : 0.0;
  return ok;
}

bool GetValueAsBoolean(const ValueCell& cell, bool* value, bool numbersAllowed) {
  bool v = false;
  bool ok = true;
  switch (cell.Kind()) {
    case kValueBoolean: v = cell.boolean.value != 0; break;
    case kValueReal: ok = numbersAllowed; v = ok && RoundRealToLong(cell.real.value) != 0; break;
    case kValueInteger: ok = numbersAllowed; v = ok && cell.integer.value != 0; break;
    case kValueLong: ok = numbersAllowed; v = ok && cell.longint.value != 0; break;
    case kValueLong8: ok = numbersAllowed; v = ok && cell.long8.value != 0; break;
    default: ok = false; break;
  }
  if (value != nullptr) *value = ok && v;
  return ok;
}

int32_t ValueCellToLong(const ValueCell& cell) {
  switch (cell.Kind()) {
    case kValueLong: return cell.longint.value;
    case kValueLong8: return int32_t(uint32_t(uint64_t(cell.long8.value)));
    case kValueReal: return RoundRealToLong(cell.real.value);
    default: return 0;
  }
}

void DoubleToExtended80(double value, uint8_t out[10]) {
  oldmosa::DoubleToX80(value, out);  // big-endian words
  for (int i = 0; i < 10; i += 2) {
    uint16_t w = uint16_t(out[i] << 8 | out[i + 1]);
    std::memcpy(out + i, &w, 2);
  }
}

void Extended80ToDouble(const uint8_t in[10], double* out) {
  uint8_t big[10];
  for (int i = 0; i < 10; i += 2) {
    uint16_t w;
    std::memcpy(&w, in + i, 2);
    big[i] = uint8_t(w >> 8);
    big[i + 1] = uint8_t(w);
  }
  *out = oldmosa::X80ToDouble(big);
}
