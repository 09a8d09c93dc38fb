// Preference documents: path lookups, typed values, parsing, serialisation and files.
#include "server/xml/VXmlPrefs.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/mosa/xml/XMLInit.h"

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLCh* PrefsXmlChars(const mosa::VString& s) { return reinterpret_cast<const XMLCh*>(s.GetCPointer()); }

std::u16string_view PrefsView(const XMLCh* s) {
  return s == nullptr ? std::u16string_view() : std::u16string_view(reinterpret_cast<const char16_t*>(s));
}

// The name a component is compared with: qualified when the component has a prefix or the node
// has no local name.
std::u16string_view GetNodeNameFor(std::u16string_view component, const DOMNode* node) {
  const XMLCh* local = node->getLocalName();
  if (local == nullptr || component.find(u':') != std::u16string_view::npos) return PrefsView(node->getNodeName());
  return PrefsView(local);
}

// The leading number of a text (stops at the first non-digit), as the older text-to-long does.
long PrefsLeadingLong(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  uint64_t n = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) n = n * 10 + uint64_t(s[i] - u'0');
  return long(negative ? uint64_t(0) - n : n);  // wraps like the scan
}

// The number at a 1-based character position range of a text (0 when out of range).
long PrefsDigitsAt(const mosa::VString& s, int pos1, int count) {
  std::u16string_view v = s.View();
  if (size_t(pos1 - 1 + count) > v.size()) return 0;
  return PrefsLeadingLong(v.substr(size_t(pos1 - 1), size_t(count)));
}

mosa::VString PrefsTwoDigits(long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return mosa::VString(buf);
}

mosa::VString PrefsTimeText(long seconds) {
  mosa::VString s("0000-00-00T");
  s.AppendString(PrefsTwoDigits(seconds / 3600));
  s.AppendCString(":");
  s.AppendString(PrefsTwoDigits((seconds / 60) % 60));
  s.AppendCString(":");
  s.AppendString(PrefsTwoDigits(seconds % 60));
  return s;
}

long PrefsTimeFromText(const mosa::VString& s) {
  return PrefsDigitsAt(s, 12, 2) * 3600 + PrefsDigitsAt(s, 15, 2) * 60 + PrefsDigitsAt(s, 18, 2);
}

bool PrefsValidDate(long y, long m, long d) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1] &&
         !(m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
}

// Replaces the element's first child by a text node, or appends one.
void PrefsSetText(DOMDocument* doc, DOMNode* element, const mosa::VString& value) {
  DOMText* text = doc->createTextNode(PrefsXmlChars(value));
  DOMNode* first = element->getFirstChild();
  if (first != nullptr)
    element->replaceChild(text, first)->release();
  else
    element->appendChild(text);
}

DOMImplementation* PrefsImplementation(const char* features) {
  if (!mosa::XMLInitialize()) return nullptr;
  XMLCh name[8];
  XMLString::transcode(features, name, 7);
  return DOMImplementationRegistry::getDOMImplementation(name);
}

}  // namespace

// --- Paths -----------------------------------------------------------------------------------

VXmlNodePath::VXmlNodePath(const mosa::VString& path) : fRemaining(path.View()) {
  fIsAbsolute = !fRemaining.empty() && fRemaining[0] == u'/';
  fIsSimple = fRemaining.find(u'/') == std::u16string::npos;
}

bool VXmlNodePath::NextComponent(mosa::VString& out) {
  ++fLevel;
  size_t slash = fRemaining.find(u'/');
  if (slash == 0) {
    fRemaining.erase(0, 1);
    slash = fRemaining.find(u'/');
  }
  if (fRemaining.empty()) return false;
  if (slash != std::u16string::npos) {
    out = mosa::VString(std::u16string_view(fRemaining).substr(0, slash));
    fRemaining.erase(0, slash + 1);
  } else {
    out = mosa::VString(std::u16string_view(fRemaining));
    fRemaining.clear();
  }
  return true;
}

bool VXmlPrefs::FindChildNodes(DOMNode* parent, mosa::VString& name, bool create, NodeVector& out, bool isFirst,
                               bool isLast, bool firstOnly, bool forceNew) {
  if (fDocument == nullptr) {
    if (!create) return false;
    DOMImplementation* impl = PrefsImplementation("Core");
    if (impl == nullptr) return false;
    fDocument = impl->createDocument(fHasNamespace ? reinterpret_cast<const XMLCh*>(fNamespaceURI.c_str()) : nullptr,
                                     PrefsXmlChars(name), nullptr);
    fOwnsDocument = true;
    out.push_back(fDocument->getDocumentElement());
    return true;
  }
  if (parent == nullptr) {
    parent = fDocument->getDocumentElement();
    if (parent == nullptr) return false;
    isFirst = true;
  }
  if (isFirst) {
    if (parent->getNodeType() != DOMNode::ELEMENT_NODE) return false;
    if (GetNodeNameFor(name.View(), parent) != name.View()) return false;
    out.push_back(parent);
    return true;
  }

  long index = 1;
  bool indexed = false;
  int32_t bracket = name.FindUniChar(u'[');
  if (bracket > 0) {
    index = PrefsLeadingLong(name.View().substr(size_t(bracket)));
    name = mosa::VString(name.View().substr(0, size_t(bracket - 1)));
    indexed = true;
    firstOnly = true;
  }

  bool found = false;
  long counter = 0;
  for (DOMNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
    if (GetNodeNameFor(name.View(), child) != name.View()) continue;
    if (firstOnly) {
      if (++counter == index) {
        out.push_back(child);
        found = true;
        break;
      }
    } else {
      out.push_back(child);
      found = true;
    }
  }

  if (create && (out.empty() || (forceNew && isLast))) {
    if (firstOnly) out.clear();
    const XMLCh* ns = parent->getNamespaceURI();
    auto makeElement = [&]() -> DOMNode* {
      DOMElement* e = ns != nullptr ? fDocument->createElementNS(ns, PrefsXmlChars(name))
                                    : fDocument->createElement(PrefsXmlChars(name));
      return parent->appendChild(e);
    };
    if (indexed)
      for (; counter < index - 1; ++counter) makeElement();
    out.push_back(makeElement());
    found = true;
  }
  return found;
}

bool VXmlPrefs::FindChildNode(DOMNode* parent, mosa::VString& name, bool create, DOMNode*& out, bool isFirst,
                              bool isLast, bool forceNew) {
  NodeVector nodes;
  if (!FindChildNodes(parent, name, create, nodes, isFirst, isLast, true, forceNew) || nodes.empty()) return false;
  out = nodes.front();
  return true;
}

DOMNode* VXmlPrefs::FindNode(DOMNode* start, const mosa::VString& path, bool create, bool appendNew) {
  if (fDocument == nullptr) return nullptr;
  if (start == nullptr) start = fDocument->getFirstChild();
  VXmlNodePath walker(path);
  if (appendNew && walker.IsSimple()) {
    mosa::VString name(path);
    DOMNode* node = nullptr;
    return FindChildNode(start, name, create, node, false, true, true) ? node : nullptr;
  }
  DOMNode* current = start;
  mosa::VString component;
  bool matched = false;
  while (walker.NextComponent(component)) {
    matched = FindChildNode(current, component, create, current, walker.GetLevel() < 2, walker.IsAtEnd(), appendNew);
    if (!matched) return nullptr;
  }
  return matched ? current : nullptr;
}

DOMNode* VXmlPrefs::FindNodes(DOMNode* start, const mosa::VString& path, NodeVector& out, bool create,
                              bool appendNew) {
  out.clear();
  if (fDocument == nullptr) return nullptr;
  if (start == nullptr) start = fDocument->getFirstChild();
  VXmlNodePath walker(path);
  if (appendNew && walker.IsSimple()) {
    mosa::VString name(path);
    FindChildNodes(start, name, create, out, false, true, false, true);
  } else {
    DOMNode* current = start;
    mosa::VString component;
    while (walker.NextComponent(component)) {
      bool isFirst = walker.GetLevel() < 2;
      if (walker.IsAtEnd()) {
        FindChildNodes(current, component, create, out, isFirst, true, false, appendNew);
        break;
      }
      if (!FindChildNode(current, component, create, current, isFirst, false, appendNew)) break;
    }
  }
  return out.empty() ? nullptr : out.front();
}

DOMNode* VXmlPrefs::WalkPath(const mosa::VString& path, bool create) {
  VXmlNodePath walker(path);
  DOMNode* current = nullptr;
  mosa::VString component;
  while (walker.NextComponent(component)) {
    DOMNode* next = nullptr;
    if (!FindChildNode(current, component, create, next, walker.GetLevel() < 2, walker.IsAtEnd(), false))
      return nullptr;
    current = next;
  }
  return current;
}

// --- Lifecycle and parsing -------------------------------------------------------------------

VXmlPrefs::~VXmlPrefs() { ReleaseDocument(); }

void VXmlPrefs::ReleaseDocument() {
  if (fParser != nullptr) {
    DOMConfiguration* config = fParser->getDomConfig();
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<const void*>(nullptr));
    config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(nullptr));
    delete fErrorHandler;
    delete fSecurity;
    fErrorHandler = nullptr;
    fSecurity = nullptr;
    fParser->release();
  } else if (fDocument != nullptr && fOwnsDocument) {
    fDocument->release();
  }
  fParser = nullptr;
  fDocument = nullptr;
  fOwnsDocument = false;
}

void VXmlPrefs::Reset() {
  ReleaseDocument();
  fOutput.clear();
}

void VXmlPrefs::SetNamespaceURI(const char* uri) {
  fHasNamespace = uri != nullptr;
  fNamespaceURI = uri != nullptr ? std::u16string(mosa::VString(uri).View()) : std::u16string();
}

bool VXmlPrefs::SetDocument(DOMDocument* document) {
  fParser = nullptr;
  fDocument = document;
  fOwnsDocument = false;
  return document == nullptr ||
         (document->getDocumentElement() != nullptr &&
          document->getDocumentElement()->getNodeType() == DOMNode::ELEMENT_NODE);
}

bool VXmlPrefs::ParseText(const char* text, bool allowDTD) {
  return ParseBuffer(text, text != nullptr ? std::strlen(text) : 0, allowDTD);
}

bool VXmlPrefs::ParseBuffer(const void* bytes, size_t length, bool allowDTD) {
  if (bytes == nullptr || length == 0) {
    ReleaseDocument();
    return true;
  }
  ReleaseDocument();
  DOMImplementation* impl = PrefsImplementation("LS");
  if (impl == nullptr) return false;
  auto* ls = dynamic_cast<DOMImplementationLS*>(impl);
  if (ls == nullptr) return false;
  fParser = ls->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, XMLPlatformUtils::fgMemoryManager);
  DOMConfiguration* config = fParser->getDomConfig();
  config->setParameter(XMLUni::fgDOMNamespaces, true);
  config->setParameter(XMLUni::fgXercesValidationErrorAsFatal, true);
  config->setParameter(XMLUni::fgXercesContinueAfterFatalError, false);
  if (!allowDTD) {
    config->setParameter(XMLUni::fgDOMValidate, false);
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
  }
  // Outside entities are never fetched, and entity expansion is bounded.
  config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  fSecurity = new SecurityManager();
  fSecurity->setEntityExpansionLimit(1000);
  config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(fSecurity));
  auto* handler = new DOMXPathLightErrorHandler();
  fErrorHandler = handler;
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(handler));

  MemBufInputSource source(static_cast<const XMLByte*>(bytes), XMLSize_t(length), "XMLBob", false);
  Wrapper4InputSource input(&source, false);
  try {
    fDocument = fParser->parse(&input);
  } catch (...) {
    fDocument = nullptr;
  }
  if (handler->fFailed) {
    SetLastError(handler->fMessage);
    return false;
  }
  return fDocument != nullptr && fDocument->getDocumentElement() != nullptr &&
         fDocument->getDocumentElement()->getNodeType() == DOMNode::ELEMENT_NODE;
}

bool DOMXPathLightErrorHandler::handleError(const DOMError& error) {
  if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING) return true;
  fFailed = true;
  try {
    fMessage = mosa::VString(PrefsView(error.getMessage()));
    fMessage.AppendCString(" [line: ");
    fMessage.AppendLong8(int64_t(error.getLocation()->getLineNumber()));
    fMessage.AppendCString(", column: ");
    fMessage.AppendLong8(int64_t(error.getLocation()->getColumnNumber()));
    fMessage.AppendCString("]");
  } catch (...) {
  }
  return false;
}

// --- Serialisation ---------------------------------------------------------------------------

void VXmlPrefs::Serialize(bool prettyPrint, DOMNode* node, mosa::VString* out, const char* encoding) {
  DOMImplementation* impl = PrefsImplementation("LS");
  auto* ls = dynamic_cast<DOMImplementationLS*>(impl);
  if (ls == nullptr || fDocument == nullptr) return;
  DOMLSSerializer* serializer = ls->createLSSerializer();
  DOMConfiguration* config = serializer->getDomConfig();
  if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, prettyPrint))
    config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, prettyPrint);
  if (config->canSetParameter(XMLUni::fgDOMWRTBOM, true)) config->setParameter(XMLUni::fgDOMWRTBOM, true);
  static const XMLCh kNewLine[] = {u'\n', 0};
  serializer->setNewLine(kNewLine);

  mosa::VString encodingName;
  if (encoding != nullptr)
    encodingName = mosa::VString(encoding);
  else if (fDocument->getXmlEncoding() != nullptr && *fDocument->getXmlEncoding() != 0)
    encodingName = mosa::VString(PrefsView(fDocument->getXmlEncoding()));
  else
    encodingName = mosa::VString("UTF-8");

  MemBufFormatTarget target(1023);
  DOMLSOutput* output = ls->createLSOutput();
  output->setEncoding(PrefsXmlChars(encodingName));
  output->setByteStream(&target);

  bool wholeDocument = node == nullptr || node == fDocument->getDocumentElement();
  DOMNode* written = wholeDocument ? fDocument : node;
  if (!wholeDocument) wholeDocument = node->getNodeType() == DOMNode::DOCUMENT_NODE;
  try {
    serializer->write(written, output);
  } catch (...) {
  }

  mosa::CharSet charSet = mosa::VTC_UTF_8;
  size_t markSize = 0;
  std::string mark;
  if (encodingName.EqualToString(mosa::VString("UTF-16"))) {
    charSet = mosa::VTC_UTF_16;
    markSize = 2;
    mark = std::string("\xFF\xFE", 2);
  } else if (encodingName.EqualToString(mosa::VString("UTF-8"))) {
    markSize = 3;
    mark = "\xEF\xBB\xBF";
  } else if (encodingName.EqualToString(mosa::VString("UTF-32")) || encodingName.EqualToString(mosa::VString("UCS4")) ||
             encodingName.EqualToString(mosa::VString("UCS-4")) || encodingName.EqualToString(mosa::VString("UCS_4"))) {
    charSet = mosa::VTC_UTF_32_SMALLENDIAN;
    markSize = 4;
    mark = std::string("\xFF\xFE\0\0", 4);
  } else {
    charSet = mosa::VTC_UTF_8;
  }
  std::string bytes(reinterpret_cast<const char*>(target.getRawBuffer()), size_t(target.getLen()));
  if (out == nullptr) {
    SetOutput(wholeDocument ? bytes : mark + bytes);
  } else {
    size_t skip = wholeDocument ? markSize : 0;
    if (bytes.size() < markSize)
      out->Clear();
    else
      out->FromBlock(bytes.data() + skip, bytes.size() - skip, charSet);
  }
  output->release();
  serializer->release();
}

// --- Typed access ----------------------------------------------------------------------------

bool VXmlPrefs::SetStringValue(const mosa::VString& path, const mosa::VString& value) {
  DOMNode* element = WalkPath(path, true);
  if (element == nullptr) return false;
  PrefsSetText(fDocument, element, value);
  return true;
}

bool VXmlPrefs::SetLongValue(const mosa::VString& path, long value) {
  mosa::VString s;
  s.AppendLong8(value);
  return SetStringValue(path, s);
}

bool VXmlPrefs::SetBooleanValue(const mosa::VString& path, bool value) {
  return SetStringValue(path, mosa::VString(value ? "True" : "False"));
}

bool VXmlPrefs::SetTimeValue(const mosa::VString& path, long seconds) {
  return SetStringValue(path, PrefsTimeText(seconds));
}

bool VXmlPrefs::SetStringArray(const mosa::VString& path, const std::vector<mosa::VString>& values) {
  mosa::VString countPath(path);
  countPath.AppendCString("/ItemsCount");
  bool ok = SetLongValue(countPath, long(values.size()));
  for (size_t i = 0; ok && i < values.size(); ++i) {
    mosa::VString itemPath(path);
    itemPath.AppendCString("/Item");
    itemPath.AppendLong8(int64_t(i + 1));
    ok = SetStringValue(itemPath, values[i]);
  }
  return ok;
}

bool VXmlPrefs::SetLongArray(const mosa::VString& path, const std::vector<long>& values) {
  std::vector<mosa::VString> texts;
  for (long v : values) texts.emplace_back().AppendLong8(v);
  return SetStringArray(path, texts);
}

bool VXmlPrefs::SetDateArray(const mosa::VString& path, const std::vector<Date>& values) {
  std::vector<mosa::VString> texts;
  for (const Date& d : values) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00", d.year, d.month, d.day);
    texts.emplace_back(buf);
  }
  return SetStringArray(path, texts);
}

bool VXmlPrefs::SetTimeArray(const mosa::VString& path, const std::vector<double>& seconds) {
  std::vector<mosa::VString> texts;
  for (double s : seconds) {
    // Cut to whole seconds; out-of-range reals are held at the ends of a day count's range.
    double whole = std::isnan(s) ? 0 : std::trunc(s);
    long value = whole >= 9.0e18 ? long(9.0e18) : whole <= -9.0e18 ? long(-9.0e18) : long(whole);
    texts.push_back(PrefsTimeText(value));
  }
  return SetStringArray(path, texts);
}

bool VXmlPrefs::GetValueByPath(const mosa::VString& path, mosa::VString& out) {
  out.Clear();
  if (fDocument == nullptr) return false;
  DOMNode* element = WalkPath(path, false);
  if (element == nullptr) return false;
  DOMNode* first = element->getFirstChild();
  if (first != nullptr && first->getNodeType() == DOMNode::TEXT_NODE) out = mosa::VString(PrefsView(first->getNodeValue()));
  return true;
}

bool VXmlPrefs::GetLongValue(const mosa::VString& path, long& out) {
  mosa::VString s;
  bool ok = GetValueByPath(path, s);
  out = ok ? PrefsLeadingLong(s.View()) : 0;
  return ok;
}

bool VXmlPrefs::GetBooleanValue(const mosa::VString& path, bool& out) {
  out = false;
  mosa::VString s;
  if (!GetValueByPath(path, s)) return false;
  s.ToLowerCase();
  if (s.View() == u"true") {
    out = true;
    return true;
  }
  return s.View() == u"false";
}

bool VXmlPrefs::GetTimeValue(const mosa::VString& path, long& seconds) {
  mosa::VString s;
  bool ok = GetValueByPath(path, s);
  seconds = ok ? PrefsTimeFromText(s) : 0;
  return ok;
}

bool VXmlPrefs::GetStringArray(const mosa::VString& path, std::vector<mosa::VString>* out) {
  if (out != nullptr) out->clear();
  mosa::VString countPath(path);
  countPath.AppendCString("/ItemsCount");
  long count = 0;
  bool ok = GetLongValue(countPath, count);
  for (long i = 1; ok && i <= count; ++i) {
    mosa::VString itemPath(path);
    itemPath.AppendCString("/Item");
    itemPath.AppendLong8(i);
    mosa::VString item;
    ok = GetValueByPath(itemPath, item);
    if (out != nullptr) out->push_back(item);
  }
  return ok;
}

bool VXmlPrefs::GetLongArray(const mosa::VString& path, std::vector<long>* out) {
  if (out == nullptr) return false;
  out->clear();
  std::vector<mosa::VString> texts;
  if (!GetStringArray(path, &texts)) return false;
  for (const auto& s : texts) out->push_back(PrefsLeadingLong(s.View()));
  return true;
}

bool VXmlPrefs::GetDateArray(const mosa::VString& path, std::vector<Date>* out) {
  if (out == nullptr) return false;
  out->clear();
  std::vector<mosa::VString> texts;
  if (!GetStringArray(path, &texts)) return false;
  for (const auto& s : texts) {
    Date d{int(PrefsDigitsAt(s, 1, 4)), int(PrefsDigitsAt(s, 6, 2)), int(PrefsDigitsAt(s, 9, 2))};
    if (!PrefsValidDate(d.year, d.month, d.day)) d = Date{};
    out->push_back(d);
  }
  return true;
}

bool VXmlPrefs::GetTimeArray(const mosa::VString& path, std::vector<long>* out) {
  if (out == nullptr) return false;
  out->clear();
  std::vector<mosa::VString> texts;
  if (!GetStringArray(path, &texts)) return false;
  for (const auto& s : texts) out->push_back(PrefsTimeFromText(s));
  return true;
}

bool VXmlPrefs::WriteComplexNode(const mosa::VString& path, const VXmlComplexNode& node) {
  DOMNode* element = WalkPath(path, true);
  if (element == nullptr) return false;
  for (long i = 1; i <= node.fFieldCount; ++i) {
    mosa::VString name, value;
    node.GetFieldName(i, name);
    DOMNode* child = nullptr;
    if (!FindChildNode(element, name, true, child, false, true, false)) continue;
    node.GetFieldValue(i, value);
    PrefsSetText(fDocument, child, value);
  }
  return true;
}

bool VXmlPrefs::WriteComplexNodeList(const mosa::VString& path, const std::vector<VXmlComplexNode*>& list) {
  if (list.empty() || list.front() == nullptr) return true;
  mosa::VString base(path);
  base.AppendCString("/");
  base.AppendString(list.front()->fName);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == nullptr) continue;
    mosa::VString itemPath(base);
    itemPath.AppendCString("[");
    itemPath.AppendLong8(int64_t(i + 1));
    itemPath.AppendCString("]");
    WriteComplexNode(itemPath, *list[i]);
  }
  return true;
}

bool VXmlPrefs::ReadComplexNode(const mosa::VString& path, VXmlComplexNode& node) {
  if (fDocument == nullptr) return false;
  DOMNode* element = WalkPath(path, false);
  if (element == nullptr) return false;
  bool any = false;
  for (long i = 1; i <= node.fFieldCount; ++i) {
    mosa::VString name;
    node.GetFieldName(i, name);
    DOMNode* child = nullptr;
    if (!FindChildNode(element, name, false, child, false, true, false)) continue;
    if (child->getFirstChild() == nullptr) continue;
    node.SetFieldValue(i, mosa::VString(PrefsView(child->getFirstChild()->getNodeValue())));
    any = true;
  }
  return any;
}

bool VXmlPrefs::ReadComplexNodeList(const mosa::VString& path, const mosa::VString& name,
                                    const VXmlComplexNode& prototype, std::vector<VXmlComplexNode*>& list) {
  size_t before = list.size();
  for (long i = 1;; ++i) {
    std::unique_ptr<VXmlComplexNode> node(prototype.NewInstance());
    if (node == nullptr) break;
    mosa::VString itemPath(path);
    itemPath.AppendCString("/");
    itemPath.AppendString(name);
    itemPath.AppendCString("[");
    itemPath.AppendLong8(i);
    itemPath.AppendCString("]");
    if (!ReadComplexNode(itemPath, *node)) break;
    list.push_back(node.release());
  }
  if (list.size() == before) {
    list.clear();
    return false;
  }
  return true;
}

// --- Files -----------------------------------------------------------------------------------

VXmlPrefsFile::VXmlPrefsFile(const mosa::VFilePath& file, const char* namespaceURI) : fFile(file) {
  if (namespaceURI != nullptr) SetNamespaceURI(namespaceURI);
}

bool VXmlPrefsFile::Load(bool allowDTD) {
  if (fFile.IsEmpty()) return false;
  mosa::VFile file(fFile);
  if (!file.Exists()) return ParseText(nullptr, allowDTD);
  int64_t stamp = 0, size = 0;
  if (!file.GetStamp(stamp, size)) return false;
  std::string bytes;
  if (file.GetContent(bytes, size) != 0) return false;
  // Read as 8-bit text: only the bytes before the first zero byte count.
  return ParseText(bytes.c_str(), allowDTD);
}

void VXmlPrefsFile::Save() {
  Serialize(true, nullptr, nullptr, nullptr);
  if (fFile.IsEmpty()) return;
  mosa::VFile file(fFile);
  const std::string& bytes = GetOutput();
  if (bytes.empty()) {
    if (file.Exists()) file.Delete();
    return;
  }
  if (file.Exists()) {
    std::string old;
    int64_t stamp = 0, size = 0;
    if (file.GetStamp(stamp, size) && size == int64_t(bytes.size()) && file.GetContent(old, size) == 0 && old == bytes)
      return;
  }
  std::ofstream stream(fFile.GetPosixPath(), std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), std::streamsize(bytes.size()));
}
