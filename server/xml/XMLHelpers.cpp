// The shared XML helpers: memory manager, SAX handler stack, input sources, error text.
#include "server/xml/XMLHelpers.h"

#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLURL.hpp>

#include <limits>
#include <memory>
#include <new>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mac/memory/MacMemory.h"

XERCES_CPP_NAMESPACE_USE

XMemMgrZk* XMemMgrZk::Get() {
  static XMemMgrZk* const instance = new XMemMgrZk();  // never destroyed
  return instance;
}

MemoryManager* XMemMgrZk::getExceptionMemoryManager() { return XMLPlatformUtils::fgMemoryManager; }

void* XMemMgrZk::allocate(XMLSize_t size) { return ::operator new[](size); }

void XMemMgrZk::deallocate(void* p) { ::operator delete[](p); }

namespace {

mosa::VString XmlHelpersText(const XMLCh* s) {
  return s == nullptr ? mosa::VString() : mosa::VString(reinterpret_cast<const char16_t*>(s));
}

// A 16-bit line or column number (larger numbers are cut).
short XmlHelpersShort(XMLFileLoc n) {
  return n > XMLFileLoc(std::numeric_limits<short>::max()) ? std::numeric_limits<short>::max() : short(n);
}

}  // namespace

SAX_Handlers::~SAX_Handlers() {
  while (head != nullptr) {
    XML_Handlers* below = head->next;
    delete head;
    head = below;
  }
}

void SAX_Handlers::SetRootHandlers(XML_Handlers* root) { head = root; }

void SAX_Handlers::startElement(const XMLCh* name, AttributeList& attributes) {
  if (head == nullptr) return;
  XML_Handlers* child = head->StartElement(XmlHelpersText(name));
  if (child == nullptr) child = new XML_Handlers();
  child->next = head;
  for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
    child->SetAttribute(XmlHelpersText(attributes.getName(i)), XmlHelpersText(attributes.getValue(i)));
  head = child;
}

void SAX_Handlers::endElement(const XMLCh*) {
  if (head == nullptr) return;
  XML_Handlers* old = head;
  head = old->next;
  delete old;
}

void SAX_Handlers::resetDocument() {
  while (head != nullptr && head->next != nullptr) {
    XML_Handlers* old = head;
    head = old->next;
    delete old;
  }
}

void SAX_Handlers::characters(const XMLCh* chars, XMLSize_t length) {
  if (head != nullptr) head->SetText(chars, static_cast<unsigned long>(length));
}

void SAX_Handlers::Report(Kind kind, const SAXParseException& e) {
  if (head == nullptr) return;
  MemoryManager* mm = XMLPlatformUtils::fgMemoryManager;
  char* message = XMLString::transcode(e.getMessage(), mm);
  char* systemId = XMLString::transcode(e.getSystemId(), mm);
  short line = XmlHelpersShort(e.getLineNumber());
  short column = XmlHelpersShort(e.getColumnNumber());
  // The texts stay valid for the duration of the call only.
  switch (kind) {
    case Kind::kWarning: head->Warning(systemId, line, column, message); break;
    case Kind::kError: head->Error(systemId, line, column, message); break;
    case Kind::kFatal: head->FatalError(systemId, line, column, message); break;
  }
  XMLString::release(&message, mm);
  XMLString::release(&systemId, mm);
}

void SAX_Handlers::warning(const SAXParseException& e) { Report(Kind::kWarning, e); }
void SAX_Handlers::error(const SAXParseException& e) { Report(Kind::kError, e); }
void SAX_Handlers::fatalError(const SAXParseException& e) { Report(Kind::kFatal, e); }

InputSource* SAX_Handlers::resolveEntity(const XMLCh*, const XMLCh*) {
  static const XMLByte kNothing[1] = {0};
  return new MemBufInputSource(kNothing, 0, "", false);
}

xercesc::DOMLSInput* MakeInputSourceFromHandle(const void* bytes, XMLSize_t length) {
  auto source = std::make_unique<MemBufInputSource>(static_cast<const XMLByte*>(bytes), length, "Blob", false);
  auto* input = new Wrapper4InputSource(source.get(), true);
  source.release();
  return input;
}

xercesc::DOMLSInput* MakeInputSourceFromHandle(Handle h) {
  return MakeInputSourceFromHandle(h != nullptr ? *h : nullptr, h != nullptr ? XMLSize_t(GetHandleSize(h)) : 0);
}

xercesc::DOMLSInput* MakeInputSourceFromUTF16(const mosa::VString& text) {
  auto source = std::make_unique<MemBufInputSource>(reinterpret_cast<const XMLByte*>(text.GetCPointer()),
                                                    XMLSize_t(text.GetLength()) * 2, "Blob", false);
  static const XMLCh kUTF16[] = {u'U', u'T', u'F', u'-', u'1', u'6', 0};
  source->setEncoding(kUTF16);
  auto* input = new Wrapper4InputSource(source.get(), true);
  source.release();
  return input;
}

xercesc::DOMLSInput* MakeInputSourceFromPath(const mosa::VString& path) {
  const XMLCh* chars = reinterpret_cast<const XMLCh*>(path.GetCPointer());
  std::unique_ptr<InputSource> source;
  if (IsURLPath(path))
    source = std::make_unique<URLInputSource>(XMLURL(chars));
  else
    source = std::make_unique<LocalFileInputSource>(chars);
  auto* input = new Wrapper4InputSource(source.get(), true);
  source.release();
  return input;
}

bool IsURLPath(const mosa::VString& s) { return s.Find(mosa::VString("://"), 1, true) > 0; }

void FormatXMLErrorMessage(mosa::VString& out, const XMLCh*, long line, long column, const XMLCh* message) {
  mosa::VString lineWord, columnWord;
  oldmosa::GetLocalizedSTRString(440, 9, lineWord);
  oldmosa::GetLocalizedSTRString(440, 14, columnWord);
  out = XmlHelpersText(message);
  out.AppendCString(" : ");
  out.AppendString(lineWord);
  out.AppendCString(" ");
  out.AppendLong8(line);
  out.AppendCString(",");
  out.AppendString(columnWord);
  out.AppendCString(" ");
  out.AppendLong8(column);
  out.AppendCString(".");
}

void AppendUniCStringToVString(mosa::VString& s, const XMLCh* text) {
  if (text == nullptr) return;
  s.AppendUniChars(reinterpret_cast<const UniChar*>(text), int32_t(XMLString::stringLen(text)));
}
