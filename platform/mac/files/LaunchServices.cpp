// Built-in table of extensions, file types and type identifiers.
#include "platform/mac/files/LaunchServices.h"

#include <cctype>

namespace {

struct TypeEntry {
  const char* extension;
  OSType fileType;
  const char* identifier;
};

// First entry of a file type or identifier is its preferred extension.
constexpr TypeEntry kTypes[] = {
    {"txt", MacFourCC("TEXT"), "public.plain-text"},
    {"text", MacFourCC("TEXT"), "public.plain-text"},
    {"csv", MacFourCC("TEXT"), "public.comma-separated-values-text"},
    {"tab", MacFourCC("TEXT"), "public.tab-separated-values-text"},
    {"html", MacFourCC("HTML"), "public.html"},
    {"htm", MacFourCC("HTML"), "public.html"},
    {"xml", MacFourCC("TEXT"), "public.xml"},
    {"xlf", MacFourCC("TEXT"), "public.xml"},
    {"json", MacFourCC("TEXT"), "public.json"},
    {"js", MacFourCC("TEXT"), "com.netscape.javascript-source"},
    {"css", MacFourCC("TEXT"), "public.css"},
    {"plist", MacFourCC("TEXT"), "com.apple.property-list"},
    {"rtf", MacFourCC("RTF "), "public.rtf"},
    {"pdf", MacFourCC("PDF "), "com.adobe.pdf"},
    {"jpg", MacFourCC("JPEG"), "public.jpeg"},
    {"jpeg", MacFourCC("JPEG"), "public.jpeg"},
    {"png", MacFourCC("PNGf"), "public.png"},
    {"gif", MacFourCC("GIFf"), "com.compuserve.gif"},
    {"tif", MacFourCC("TIFF"), "public.tiff"},
    {"tiff", MacFourCC("TIFF"), "public.tiff"},
    {"bmp", MacFourCC("BMPf"), "com.microsoft.bmp"},
    {"pict", MacFourCC("PICT"), "com.apple.pict"},
    {"pct", MacFourCC("PICT"), "com.apple.pict"},
    {"mov", MacFourCC("MooV"), "com.apple.quicktime-movie"},
    {"zip", MacFourCC("ZIP "), "public.zip-archive"},
    {"gz", MacFourCC("Gzip"), "org.gnu.gnu-zip-archive"},
    {"rsrc", MacFourCC("rsrc"), "com.apple.resource-file"},
    {"app", MacFourCC("APPL"), "com.apple.application-bundle"},
};

struct Parent {
  const char* identifier;
  const char* parent;
};

constexpr Parent kParents[] = {
    {"public.plain-text", "public.text"},
    {"public.comma-separated-values-text", "public.plain-text"},
    {"public.tab-separated-values-text", "public.plain-text"},
    {"public.html", "public.text"},
    {"public.xml", "public.text"},
    {"public.json", "public.text"},
    {"com.netscape.javascript-source", "public.source-code"},
    {"public.css", "public.text"},
    {"public.source-code", "public.plain-text"},
    {"com.apple.property-list", "public.xml"},
    {"public.rtf", "public.text"},
    {"public.text", "public.data"},
    {"com.adobe.pdf", "public.data"},
    {"public.jpeg", "public.image"},
    {"public.png", "public.image"},
    {"com.compuserve.gif", "public.image"},
    {"public.tiff", "public.image"},
    {"com.microsoft.bmp", "public.image"},
    {"com.apple.pict", "public.image"},
    {"public.image", "public.data"},
    {"com.apple.quicktime-movie", "public.movie"},
    {"public.movie", "public.audiovisual-content"},
    {"public.audiovisual-content", "public.data"},
    {"public.zip-archive", "public.archive"},
    {"org.gnu.gnu-zip-archive", "public.archive"},
    {"public.archive", "public.data"},
    {"com.apple.resource-file", "public.data"},
    {"com.apple.application-bundle", "com.apple.application"},
    {"com.apple.application", "public.executable"},
    {"public.executable", "public.item"},
    {"public.data", "public.item"},
};

bool SameExtension(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return b[i] == '\0';
}

const TypeEntry* ByExtension(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  for (const TypeEntry& e : kTypes)
    if (SameExtension(extension, e.extension)) return &e;
  return nullptr;
}

}  // namespace

OSStatus LSGetExtensionInfo(UniCharCount inNameLen, const UniChar inNameBuffer[], UniCharCount* outExtStartIndex) {
  if (outExtStartIndex == nullptr || (inNameLen > 0 && inNameBuffer == nullptr)) return paramErr;
  *outExtStartIndex = kLSInvalidExtensionIndex;
  for (UniCharCount i = inNameLen; i > 0; --i) {
    if (inNameBuffer[i - 1] != u'.') continue;
    if (i - 1 > 0 && i < inNameLen) *outExtStartIndex = i;
    break;
  }
  return noErr;
}

OSType MacFileTypeForExtension(std::string_view extension) {
  const TypeEntry* e = ByExtension(extension);
  return e ? e->fileType : 0;
}

std::string MacExtensionForFileType(OSType fileType) {
  for (const TypeEntry& e : kTypes)
    if (e.fileType == fileType) return e.extension;
  return std::string();
}

std::string MacTypeIdentifierForExtension(std::string_view extension) {
  const TypeEntry* e = ByExtension(extension);
  return e ? e->identifier : std::string();
}

std::string MacTypeIdentifierForFileType(OSType fileType) {
  for (const TypeEntry& e : kTypes)
    if (e.fileType == fileType) return e.identifier;
  return std::string();
}

bool MacTypeConformsTo(std::string_view identifier, std::string_view conformsTo) {
  std::string_view current = identifier;
  for (size_t depth = 0; depth < 16 && !current.empty(); ++depth) {  // the chains are short
    if (current == conformsTo) return true;
    std::string_view next;
    for (const Parent& p : kParents)
      if (current == p.identifier) next = p.parent;
    current = next;
  }
  return false;
}
