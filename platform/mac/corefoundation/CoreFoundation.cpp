// CoreFoundation stand-in: the object header, strings as UTF-16, numbers, arrays, dictionaries.
#include "platform/mac/corefoundation/CoreFoundation.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unicode/uloc.h>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

enum : CFTypeID { kStringType = 7, kNumberType = 22, kDictionaryType = 18, kArrayType = 19, kBundleType = 31 };

std::atomic<CFIndex> gLiveObjects{0};

struct CFObject {
  explicit CFObject(CFTypeID t) : type(t) { gLiveObjects.fetch_add(1); }
  virtual ~CFObject() { gLiveObjects.fetch_sub(1); }
  const CFTypeID type;
  std::atomic<CFIndex> references{1};
};

}  // namespace

struct __CFString : CFObject {
  __CFString() : CFObject(kStringType) {}
  std::u16string units;
};

struct __CFNumber : CFObject {
  __CFNumber() : CFObject(kNumberType) {}
  std::variant<int64_t, double> value;
};

struct __CFArray : CFObject {
  __CFArray() : CFObject(kArrayType) {}
  ~__CFArray() override {
    for (CFTypeRef value : values) CFRelease(value);
  }
  std::vector<CFTypeRef> values;
};

struct __CFDictionary : CFObject {
  __CFDictionary() : CFObject(kDictionaryType) {}
  ~__CFDictionary() override {
    for (auto& [key, value] : entries) {
      CFRelease(key);
      CFRelease(value);
    }
  }
  std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
};

struct __CFBundle : CFObject {
  __CFBundle() : CFObject(kBundleType) {}
  ~__CFBundle() override {
    if (code != nullptr) dlclose(code);
  }
  std::string path;
  void* code = nullptr;  // dlopen handle of the loaded executable
};

namespace {

const CFObject* Object(CFTypeRef ref) { return static_cast<const CFObject*>(ref); }
const __CFString* AsString(CFTypeRef ref) {
  return ref != nullptr && Object(ref)->type == kStringType ? static_cast<const __CFString*>(Object(ref)) : nullptr;
}
const __CFNumber* AsNumber(CFTypeRef ref) {
  return ref != nullptr && Object(ref)->type == kNumberType ? static_cast<const __CFNumber*>(Object(ref)) : nullptr;
}
const __CFArray* AsArray(CFTypeRef ref) {
  return ref != nullptr && Object(ref)->type == kArrayType ? static_cast<const __CFArray*>(Object(ref)) : nullptr;
}
const __CFDictionary* AsDictionary(CFTypeRef ref) {
  return ref != nullptr && Object(ref)->type == kDictionaryType ? static_cast<const __CFDictionary*>(Object(ref))
                                                                 : nullptr;
}

}  // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0};

CFTypeRef CFRetain(CFTypeRef object) {
  if (object != nullptr) const_cast<CFObject*>(Object(object))->references.fetch_add(1);
  return object;
}

void CFRelease(CFTypeRef object) {
  if (object == nullptr) return;
  auto* o = const_cast<CFObject*>(Object(object));
  if (o->references.fetch_sub(1) == 1) delete o;
}

CFIndex CFGetRetainCount(CFTypeRef object) { return object != nullptr ? Object(object)->references.load() : 0; }

CFIndex CFLiveObjectCount() { return gLiveObjects.load(); }

CFTypeID CFGetTypeID(CFTypeRef object) { return object != nullptr ? Object(object)->type : 0; }

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || Object(a)->type != Object(b)->type) return false;
  if (auto* s = AsString(a)) return s->units == AsString(b)->units;
  if (auto* n = AsNumber(a)) return n->value == AsNumber(b)->value;
  return false;
}

CFTypeID CFStringGetTypeID() { return kStringType; }

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex count) {
  if (count < 0 || (chars == nullptr && count > 0)) return nullptr;
  auto* s = new __CFString();
  if (count > 0) s->units.assign(chars, size_t(count));
  return s;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cString, CFStringEncoding encoding) {
  if (cString == nullptr) return nullptr;
  const size_t length = std::strlen(cString);
  std::u16string units;
  if (encoding == kCFStringEncodingASCII) {
    for (size_t i = 0; i < length; ++i) {
      if (static_cast<unsigned char>(cString[i]) > 0x7F) return nullptr;
      units.push_back(char16_t(cString[i]));
    }
  } else if (encoding == kCFStringEncodingUTF8) {
    if (length > size_t(INT32_MAX)) return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strFromUTF8(nullptr, 0, &needed, cString, int32_t(length), &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return nullptr;
    units.resize(size_t(needed));
    error = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), needed, nullptr, cString, int32_t(length), &error);
    if (U_FAILURE(error)) return nullptr;
  } else {
    return nullptr;
  }
  auto* s = new __CFString();
  s->units = std::move(units);
  return s;
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding encoding) {
  if (pStr == nullptr || encoding != kCFStringEncodingMacRoman) return nullptr;
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("macintosh", &error);
  if (U_FAILURE(error)) return nullptr;
  std::u16string units(size_t(pStr[0]) * 2 + 1, u'\0');
  const int32_t length = ucnv_toUChars(converter, units.data(), int32_t(units.size()),
                                       reinterpret_cast<const char*>(pStr + 1), pStr[0], &error);
  ucnv_close(converter);
  if (U_FAILURE(error)) return nullptr;
  units.resize(size_t(length));
  auto* s = new __CFString();
  s->units = std::move(units);
  return s;
}

CFIndex CFStringGetLength(CFStringRef string) {
  const __CFString* s = AsString(string);
  return s != nullptr ? CFIndex(s->units.size()) : 0;
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
  const __CFString* s = AsString(string);
  if (s == nullptr || buffer == nullptr || range.location < 0 || range.length < 0 ||
      range.location > CFIndex(s->units.size()) - range.length)
    return;
  s->units.copy(buffer, size_t(range.length), size_t(range.location));
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  const __CFString* s = AsString(string);
  if (s == nullptr || buffer == nullptr || bufferSize <= 0) return false;
  const std::u16string& units = s->units;
  if (encoding == kCFStringEncodingUnicode) {
    const size_t bytes = (units.size() + 1) * sizeof(char16_t);
    if (bytes > size_t(bufferSize)) return false;
    std::memcpy(buffer, units.data(), units.size() * sizeof(char16_t));
    std::memset(buffer + units.size() * sizeof(char16_t), 0, sizeof(char16_t));
    return true;
  }
  std::string out;
  if (encoding == kCFStringEncodingASCII) {
    for (char16_t u : units) {
      if (u > 0x7F) return false;
      out.push_back(char(u));
    }
  } else if (encoding == kCFStringEncodingUTF8) {
    if (units.size() > size_t(INT32_MAX / 3)) return false;
    UErrorCode error = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8(nullptr, 0, &needed, units.data(), int32_t(units.size()), &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return false;
    out.resize(size_t(needed));
    error = U_ZERO_ERROR;
    u_strToUTF8(out.data(), needed, nullptr, units.data(), int32_t(units.size()), &error);
    if (U_FAILURE(error)) return false;
  } else {
    return false;
  }
  if (out.size() + 1 > size_t(bufferSize)) return false;
  std::memcpy(buffer, out.data(), out.size());
  buffer[out.size()] = 0;
  return true;
}

CFTypeID CFNumberGetTypeID() { return kNumberType; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr) {
  if (valuePtr == nullptr) return nullptr;
  auto* n = new __CFNumber();
  switch (type) {
    case kCFNumberSInt32Type: {
      int32_t v;
      std::memcpy(&v, valuePtr, sizeof v);
      n->value = int64_t(v);
      break;
    }
    case kCFNumberSInt64Type: {
      int64_t v;
      std::memcpy(&v, valuePtr, sizeof v);
      n->value = v;
      break;
    }
    case kCFNumberDoubleType: {
      double v;
      std::memcpy(&v, valuePtr, sizeof v);
      n->value = v;
      break;
    }
    default:
      delete n;
      return nullptr;
  }
  return n;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr) {
  const __CFNumber* n = AsNumber(number);
  if (n == nullptr || valuePtr == nullptr) return false;
  const bool isInteger = std::holds_alternative<int64_t>(n->value);
  const int64_t i = isInteger ? std::get<int64_t>(n->value) : 0;
  const double d = isInteger ? double(i) : std::get<double>(n->value);
  switch (type) {
    case kCFNumberSInt32Type: {
      const bool fits = isInteger ? (i >= INT32_MIN && i <= INT32_MAX)
                                  : (d >= INT32_MIN && d <= INT32_MAX && std::trunc(d) == d);
      int32_t v = fits ? int32_t(isInteger ? i : int64_t(d)) : 0;
      std::memcpy(valuePtr, &v, sizeof v);
      return fits;
    }
    case kCFNumberSInt64Type: {
      const bool fits = isInteger || (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18 && std::trunc(d) == d);
      int64_t v = fits ? (isInteger ? i : int64_t(d)) : 0;
      std::memcpy(valuePtr, &v, sizeof v);
      return fits;
    }
    case kCFNumberDoubleType:
      std::memcpy(valuePtr, &d, sizeof d);
      return true;
    default:
      return false;
  }
}

CFTypeID CFArrayGetTypeID() { return kArrayType; }

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const void*) { return new __CFArray(); }

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
  if (AsArray(array) == nullptr || value == nullptr) return;
  array->values.push_back(CFRetain(value));
}

CFIndex CFArrayGetCount(CFArrayRef array) {
  const __CFArray* a = AsArray(array);
  return a != nullptr ? CFIndex(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  const __CFArray* a = AsArray(array);
  if (a == nullptr || index < 0 || index >= CFIndex(a->values.size())) return nullptr;
  return a->values[size_t(index)];
}

CFTypeID CFDictionaryGetTypeID() { return kDictionaryType; }

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*) {
  return new __CFDictionary();
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
  if (AsDictionary(dictionary) == nullptr || key == nullptr || value == nullptr) return;
  CFRetain(value);
  for (auto& entry : dictionary->entries) {
    if (CFEqual(entry.first, key)) {
      CFRelease(entry.second);
      entry.second = value;
      return;
    }
  }
  dictionary->entries.emplace_back(CFRetain(key), value);
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
  const __CFDictionary* d = AsDictionary(dictionary);
  if (d == nullptr || key == nullptr) return nullptr;
  for (const auto& entry : d->entries) {
    if (CFEqual(entry.first, key)) return entry.second;
  }
  return nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  const __CFDictionary* d = AsDictionary(dictionary);
  return d != nullptr ? CFIndex(d->entries.size()) : 0;
}

// --- Bundles

namespace {

std::mutex gMainBundleMutex;
CFBundleRef gMainBundle = nullptr;

CFStringRef MakeString(const std::string& utf8) {
  return CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
}

std::string Utf8Of(CFStringRef s) {
  const __CFString* str = AsString(s);
  if (str == nullptr) return std::string();
  std::string out;
  for (char16_t c : str->units) out.push_back(c < 0x80 ? char(c) : '?');  // language codes are ASCII
  return out;
}

}  // namespace

CFTypeID CFBundleGetTypeID() { return kBundleType; }

CFBundleRef CFBundleStandInCreateWithPath(const char* packagePath) {
  std::error_code ec;
  if (packagePath == nullptr || !std::filesystem::is_directory(packagePath, ec)) return nullptr;
  auto* b = new __CFBundle();
  b->path = packagePath;
  return b;
}

void CFBundleStandInSetMainBundlePath(const char* packagePath) {
  CFBundleRef made = packagePath != nullptr ? CFBundleStandInCreateWithPath(packagePath) : nullptr;
  std::lock_guard<std::mutex> lock(gMainBundleMutex);
  if (gMainBundle != nullptr) CFRelease(gMainBundle);
  gMainBundle = made;
}

CFBundleRef CFBundleGetMainBundle() {
  std::lock_guard<std::mutex> lock(gMainBundleMutex);
  return gMainBundle;
}

const char* CFBundleStandInGetPath(CFBundleRef bundle) {
  return bundle != nullptr && Object(bundle)->type == kBundleType ? bundle->path.c_str() : "";
}

CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle) {
  if (bundle == nullptr || Object(bundle)->type != kBundleType) return nullptr;
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::path resources = std::filesystem::path(bundle->path) / "Contents" / "Resources";
  for (std::filesystem::directory_iterator it(resources, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_directory(typeError) || it->is_symlink(typeError)) continue;
    std::string name = it->path().filename().string();
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".lproj") == 0) names.push_back(name.substr(0, name.size() - 6));
  }
  std::sort(names.begin(), names.end());
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, nullptr);
  for (const std::string& n : names) {
    CFStringRef s = MakeString(n);
    if (s == nullptr) continue;
    CFArrayAppendValue(array, s);
    CFRelease(s);
  }
  return array;
}

CFArrayRef CFBundleCopyPreferredLocalizationsFromArray(CFArrayRef localizations) {
  const __CFArray* in = AsArray(localizations);
  if (in == nullptr || in->values.empty()) return nullptr;
  // ICU's default locale, written as a language code ("fr_CA" -> "fr-CA").
  char tag[ULOC_FULLNAME_CAPACITY] = {0};
  UErrorCode error = U_ZERO_ERROR;
  uloc_toLanguageTag(uloc_getDefault(), tag, sizeof tag, false, &error);
  std::string full = U_SUCCESS(error) ? tag : "en";
  std::string language = full.substr(0, full.find('-'));
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
  };
  CFTypeRef chosen = nullptr;
  for (const std::string& wanted : {lower(full), lower(language), std::string("en")}) {
    for (CFTypeRef v : in->values)
      if (lower(Utf8Of(static_cast<CFStringRef>(v))) == wanted) {
        chosen = v;
        break;
      }
    if (chosen != nullptr) break;
  }
  if (chosen == nullptr) chosen = in->values.front();
  CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, nullptr);
  CFArrayAppendValue(out, chosen);
  return out;
}

namespace {

bool IsBundle(CFBundleRef bundle) { return bundle != nullptr && Object(bundle)->type == kBundleType; }

// The executable lies inside the package after resolving links, and neither it nor a folder
// between it and the package is writable by others.
bool IsTrustedExecutable(const std::string& package, const std::string& executable) {
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::canonical(package, ec);
  if (ec) return false;
  const std::filesystem::path file = std::filesystem::canonical(executable, ec);
  if (ec) return false;
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (rootEnd != root.end() || fileAt == file.end()) return false;
  struct stat st{};
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWOTH) != 0) return false;
  for (std::filesystem::path p = file.parent_path(); p.string().size() >= root.string().size(); p = p.parent_path()) {
    if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IWOTH) != 0) return false;
    if (p == root) break;
  }
  return true;
}

}  // namespace

std::string CFBundleStandInGetExecutablePath(CFBundleRef bundle) {
  if (!IsBundle(bundle)) return std::string();
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(bundle->path) / "Contents" / "MacOS";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) || entry.is_symlink(ec)) names.push_back(entry.path().filename().string());
  if (names.empty()) return std::string();
  std::sort(names.begin(), names.end());
  return (folder / names.front()).string();
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  if (!IsBundle(bundle)) return false;
  auto* b = const_cast<__CFBundle*>(bundle);
  if (b->code != nullptr) return true;
  const std::string executable = CFBundleStandInGetExecutablePath(bundle);
  if (executable.empty() || !IsTrustedExecutable(b->path, executable)) return false;
  b->code = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
  return b->code != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle) {
  if (!IsBundle(bundle) || bundle->code == nullptr) return;
  auto* b = const_cast<__CFBundle*>(bundle);
  dlclose(b->code);
  b->code = nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) { return IsBundle(bundle) && bundle->code != nullptr; }

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  if (!IsBundle(bundle) || bundle->code == nullptr) return nullptr;
  char name[256];
  if (!CFStringGetCString(functionName, name, sizeof(name), kCFStringEncodingUTF8)) return nullptr;
  return dlsym(bundle->code, name);
}
