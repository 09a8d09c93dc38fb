// Flattened print settings and page formats.
#include "platform/mac/printing/PrintFlatten.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace pmflat {

namespace {

std::string PrintEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool PrintUnescape(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      *out += s[i];
      continue;
    }
    static const std::pair<const char*, char> kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    bool found = false;
    for (const auto& [name, c] : kEntities) {
      const std::string n(name);
      if (s.compare(i, n.size(), n) == 0) {
        *out += c;
        i += n.size() - 1;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::string PrintNumber(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// The attributes of "<element a="v" .../>"; false for anything else.
bool PrintParse(const char* data, int64_t size, const char* element, std::map<std::string, std::string>* attrs) {
  if (!data || size <= 0 || size > kMaxFlatSize) return false;
  const std::string s(data, static_cast<size_t>(size));
  const std::string open = std::string("<") + element;
  if (s.compare(0, open.size(), open) != 0) return false;
  size_t i = open.size();
  const auto space = [&] {
    bool any = false;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r')) ++i, any = true;
    return any;
  };
  for (;;) {
    const bool spaced = space();
    if (s.compare(i, 2, "/>") == 0) {
      i += 2;
      space();
      return i == s.size();
    }
    if (!spaced) return false;
    const size_t nameStart = i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])))) ++i;
    if (i == nameStart || s.compare(i, 2, "=\"") != 0) return false;
    const std::string name = s.substr(nameStart, i - nameStart);
    i += 2;
    const size_t end = s.find('"', i);
    if (end == std::string::npos) return false;
    std::string value;
    if (!PrintUnescape(s.substr(i, end - i), &value) || value.find('<') != std::string::npos && name != "job")
      return false;
    if (!attrs->emplace(name, value).second) return false;  // a repeated attribute
    i = end + 1;
  }
}

bool PrintToUnsigned(const std::string& s, uint32_t* out) {
  uint32_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  *out = v;
  return true;
}

bool PrintToDouble(const std::string& s, double* out) {
  if (s.empty() || s.size() > 32) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

double EffectiveScale(double scale) { return scale > 0 && scale <= kMaxScale ? scale : 100; }

bool Valid(const SettingsValues& v) {
  return v.copies >= 1 && v.firstPage >= 1 && v.lastPage >= 1 && v.minPage >= 1 && v.maxPage >= v.minPage &&
         v.colorMode >= 1 && v.colorMode <= 5 && v.jobName.size() <= kMaxJobName;
}

bool Valid(const FormatValues& v) {
  const auto in = [](double x, double lo, double hi) { return x >= lo && x <= hi; };
  return in(v.paperWidth, 1, kMaxPaper) && in(v.paperHeight, 1, kMaxPaper) && in(v.marginLeft, 0, kMaxPaper) &&
         in(v.marginTop, 0, kMaxPaper) && in(v.marginRight, 0, kMaxPaper) && in(v.marginBottom, 0, kMaxPaper) &&
         v.marginLeft + v.marginRight < v.paperWidth && v.marginTop + v.marginBottom < v.paperHeight &&
         v.orientation >= 1 && v.orientation <= 4 && in(v.scale, 0, kMaxScale) && in(v.hRes, 1, 10000) &&
         in(v.vRes, 1, 10000);
}

std::string Write(const SettingsValues& v) {
  return "<pmsettings copies=\"" + std::to_string(v.copies) + "\" first=\"" + std::to_string(v.firstPage) +
         "\" last=\"" + std::to_string(v.lastPage) + "\" min=\"" + std::to_string(v.minPage) + "\" max=\"" +
         std::to_string(v.maxPage) + "\" color=\"" + std::to_string(v.colorMode) + "\" job=\"" +
         PrintEscape(v.jobName) + "\"/>";
}

std::string Write(const FormatValues& v) {
  return "<pmformat width=\"" + PrintNumber(v.paperWidth) + "\" height=\"" + PrintNumber(v.paperHeight) + "\" left=\"" +
         PrintNumber(v.marginLeft) + "\" top=\"" + PrintNumber(v.marginTop) + "\" right=\"" + PrintNumber(v.marginRight) +
         "\" bottom=\"" + PrintNumber(v.marginBottom) + "\" orientation=\"" + std::to_string(v.orientation) +
         "\" scale=\"" + PrintNumber(v.scale) + "\" hres=\"" + PrintNumber(v.hRes) + "\" vres=\"" + PrintNumber(v.vRes) + "\"/>";
}

bool Read(const char* data, int64_t size, SettingsValues* out) {
  std::map<std::string, std::string> a;
  if (!PrintParse(data, size, "pmsettings", &a)) return false;
  SettingsValues v;
  for (const auto& [name, value] : a) {
    bool ok = true;
    if (name == "copies") ok = PrintToUnsigned(value, &v.copies);
    else if (name == "first") ok = PrintToUnsigned(value, &v.firstPage);
    else if (name == "last") ok = PrintToUnsigned(value, &v.lastPage);
    else if (name == "min") ok = PrintToUnsigned(value, &v.minPage);
    else if (name == "max") ok = PrintToUnsigned(value, &v.maxPage);
    else if (name == "color") ok = PrintToUnsigned(value, &v.colorMode);
    else if (name == "job") v.jobName = value;
    if (!ok) return false;
  }
  if (!Valid(v)) return false;
  *out = v;
  return true;
}

bool Read(const char* data, int64_t size, FormatValues* out) {
  std::map<std::string, std::string> a;
  if (!PrintParse(data, size, "pmformat", &a)) return false;
  FormatValues v;
  for (const auto& [name, value] : a) {
    bool ok = true;
    uint32_t orientation = 0;
    if (name == "width") ok = PrintToDouble(value, &v.paperWidth);
    else if (name == "height") ok = PrintToDouble(value, &v.paperHeight);
    else if (name == "left") ok = PrintToDouble(value, &v.marginLeft);
    else if (name == "top") ok = PrintToDouble(value, &v.marginTop);
    else if (name == "right") ok = PrintToDouble(value, &v.marginRight);
    else if (name == "bottom") ok = PrintToDouble(value, &v.marginBottom);
    else if (name == "scale") ok = PrintToDouble(value, &v.scale);
    else if (name == "hres") ok = PrintToDouble(value, &v.hRes);
    else if (name == "vres") ok = PrintToDouble(value, &v.vRes);
    else if (name == "orientation") {
      ok = PrintToUnsigned(value, &orientation) && orientation <= 4;
      v.orientation = static_cast<uint16_t>(orientation);
    }
    if (!ok) return false;
  }
  if (!Valid(v)) return false;
  *out = v;
  return true;
}

}  // namespace pmflat
