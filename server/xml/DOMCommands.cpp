// The DOM commands: documents (open, create, describe, export, close), navigation and reading,
// and editing. Each resolves its references through the document registry, binds the document
// to the call for its duration and turns library exceptions into failure.
#include "server/xml/DOMCommands.h"

#include <xercesc/util/XMLString.hpp>

#include <fstream>
#include <memory>
#include <vector>

#include "language/runtime/CommandDesignations.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/DocumentParameters.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/LanguageErrors.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "platform/mosa/xml/XMLInit.h"
#include "server/xml/XMLHelpers.h"
#include "server/xml/XMLMgr.h"
#include "server/xml/XMLValues.h"
#include "server/xml/XMLZkDoc.h"

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLCh* DomChars(const mosa::VString& s) { return reinterpret_cast<const XMLCh*>(s.GetCPointer()); }

mosa::VString DomText(const XMLCh* s) {
  return s == nullptr ? mosa::VString() : mosa::VString(reinterpret_cast<const char16_t*>(s));
}

void DomRaise(const CommandCallBlock& call, int16_t error) { RaiseXMLError(call.block, 2, error, nullptr); }

// The failure of a command that returns a reference: zeros, or the half reference of a document.
void DomFailReference(const CommandCallBlock& call, XMLZkDoc* halfOf = nullptr) {
  SetReferenceResult(call, halfOf, nullptr);
  call.SetOKVariable(false);
}

void DomReturnReference(const CommandCallBlock& call, XMLZkDoc* document, DOMNode* node) {
  SetReferenceResult(call, document, node);
  call.SetOKVariable(true);
}

bool DomIsWhite(UniChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

bool DomIsNameChar(UniChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'_' || c > 127;
}

// Names compare without regard to diacritics, as the language's text comparisons do.
bool DomNamesEqual(const XMLCh* nodeName, const mosa::VString& name) {
  return DomText(nodeName).EqualToString(name, false);
}

DOMElement* DomCreateElement(DOMDocument* document, DOMNode* parent, const mosa::VString& name) {
  int32_t colon = name.FindUniChar(u':');
  mosa::VString prefix;
  if (colon > 1) name.GetSubString(1, colon - 1, prefix);
  const XMLCh* ns = parent != nullptr ? parent->lookupNamespaceURI(prefix.IsEmpty() ? nullptr : DomChars(prefix))
                                      : nullptr;
  return ns != nullptr ? document->createElementNS(ns, DomChars(name)) : document->createElement(DomChars(name));
}

// Removes a node from its parent, drops its handles (and those of its subtree) and releases it.
void DomRemoveNode(XMLZkDoc* document, DOMNode* node) {
  if (DOMNode* parent = node->getParentNode()) parent->removeChild(node);
  document->ForgetSubtree(node, true);
  if (node == document->fDocumentElement) document->fDocumentElement = nullptr;
  node->release();
}

// The first element child, or null.
DOMNode* DomFirstElementChild(DOMNode* node) {
  for (DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling())
    if (c->getNodeType() == DOMNode::ELEMENT_NODE) return c;
  return nullptr;
}

bool DomReadOptionalLong(const CommandCallBlock& call, int32_t n, int32_t& out) {
  out = 0;
  return call.Parameter(n) == nullptr || call.TryGetLongParameter(n, out);
}

const VXMLSettings& DomProcessSettings(const CommandCallBlock& call) {
  static const VXMLSettings kDefaults;
  if (VDBLanguageContext* context = call.GetLanguageContext())
    if (VXMLSettings* own = context->GetXMLSettings()) return *own;
  return kDefaults;
}

// Sets one attribute; a "path/name" moves the target to the element found at the path first
// (a relative path starts below the target). False when the library refuses.
bool DomSetAttribute(XMLZkDoc* document, DOMElement*& target, mosa::VString name, const mosa::VString& value) {
  int32_t slash = name.FindUniChar(u'/', name.GetLength(), true);
  if (slash > 0) {
    mosa::VString path, rest;
    name.GetSubString(1, slash - 1, path);
    name.GetSubString(slash + 1, name.GetLength() - slash, rest);
    mosa::VString full = path;
    if (!path.BeginsWith(mosa::VString("/"), true)) {
      full = DomText(target->getNodeName());
      full.AppendCString("/").AppendString(path);
    }
    DOMNode* found =
        CheckXMLElementPath(path, nullptr) ? document->fPaths.FindNode(target, full, false, false) : nullptr;
    if (found != nullptr && found->getNodeType() == DOMNode::ELEMENT_NODE) {
      target = static_cast<DOMElement*>(found);
      name = rest;
    }
  }
  try {
    target->setAttribute(DomChars(name), DomChars(value));
  } catch (...) {
    return false;
  }
  if (name.EqualToString(mosa::VString("id"), true) || name.EqualToString(mosa::VString("xml:id"), true))
    document->MarkIdsStale();
  return true;
}

// --- Documents ---------------------------------------------------------------------------------

// Parameters 2 and 3 of the parse commands.
void DomParseOptions(const CommandCallBlock& call, bool fromVariable, DOMParseOptions& options) {
  options.fromVariable = fromVariable;
  if (call.count < 2) return;
  options.validate = call.GetBooleanParameter(2);
  if (!options.validate) return;
  if (call.count < 3) {
    options.dtdMode = options.schemaMode = true;
    return;
  }
  mosa::VString location;
  call.GetTextParameter(3, location);
  mosa::VString extension = mosa::VFilePath(location.ToUTF8()).GetExtension();
  if (fromVariable && !mosa::VFilePath(location.ToUTF8()).IsFile()) extension.Clear();
  if (extension.EqualToString(mosa::VString("dtd"), false)) {
    options.dtdMode = true;
    options.redirect = location;
  } else if (extension.EqualToString(mosa::VString("xsd"), false)) {
    options.schemaMode = true;
    options.redirect = location;
  }
}

void DomFinishParse(const CommandCallBlock& call, XMLZkDoc* document) {
  if (document == nullptr) {
    DomFailReference(call);
    return;
  }
  DomReturnReference(call, document, document->fDocumentElement);
}

void Command_DOMParseXMLSource(CommandCallBlock& call, int32_t) {  // 719
  XMLMgr::EnsureInstance(call);
  mosa::VString text, location;
  if (!call.GetTextParameter(1, text)) return DomFailReference(call);
  mosa::VFilePath folder;
  mosa::VFile* file = nullptr;
  const mosa::VString kind("com.public.xml");
  bool isPosix = text.BeginsWith(mosa::VString("/"), true);
  if (isPosix && GetDocumentServices().IsConfinedProcess(call.block)) {
    // A process serving web requests reads only inside its folders.
    SelectDocumentFile(call, LanguagePathOf(mosa::VFilePath(text.ToUTF8())), kind, false, file, false);
  } else if (isPosix) {
    location = text;
    folder = mosa::VFilePath(text.ToUTF8()).ToParent();
  } else if (text.BeginsWith(mosa::VString("http://")) || text.BeginsWith(mosa::VString("https://")) ||
             text.BeginsWith(mosa::VString("ftp://"))) {
    location = text;
  } else {
    GetDocumentParameter(call, 1, kind, false, file, false, false);
  }
  if (file != nullptr) {
    location = mosa::VString(file->GetPath().GetPosixPath().c_str());
    folder = file->GetPath();
    folder.ToParent();
    file->Release();
  }
  if (location.IsEmpty()) return DomFailReference(call);
  DOMParseOptions options;
  DomParseOptions(call, false, options);
  options.documentFolder = folder;
  DomFinishParse(call, ParseDOMDocument(call.block, nullptr, DomChars(location), options));
}

void Command_DOMParseXMLVariable(CommandCallBlock& call, int32_t) {  // 720
  XMLMgr::EnsureInstance(call);
  if (!mosa::XMLInitialize()) return DomFailReference(call);
  DOMParseOptions options;
  std::unique_ptr<DOMLSInput> input;
  ValueCell blob;
  InitValueCell(kValueUndefined, 0, blob);
  mosa::VString text;
  if (call.GetParameterKind(1) == kValueBlob) {
    call.GetValueParameter(1, blob);
    if (blob.Kind() == kValueBlob)
      input.reset(MakeInputSourceFromHandle(blob.blob.handle != nullptr ? *blob.blob.handle : nullptr,
                                            XMLSize_t(blob.blob.size)));
  } else if (call.GetTextParameter(1, text)) {
    input.reset(MakeInputSourceFromUTF16(text));
  }
  XMLZkDoc* document = nullptr;
  if (input != nullptr) {
    DomParseOptions(call, true, options);
    document = ParseDOMDocument(call.block, input.get(), nullptr, options);
  }
  input.reset();
  ClearValueCell(blob);
  DomFinishParse(call, document);
}

void Command_DOMCreateXMLRef(CommandCallBlock& call, int32_t) {  // 861
  XMLMgr::EnsureInstance(call);
  mosa::VString name, ns;
  if (!call.GetTextParameter(1, name)) return DomFailReference(call);
  if (!IsValidXMLName(name)) {
    DomRaise(call, kXMLErrInvalidElementName);
    return DomFailReference(call);
  }
  if (call.count >= 2 && !call.GetTextParameter(2, ns)) return DomFailReference(call);
  XMLZkDoc* document = nullptr;
  CreateDOMDocument(name, ns, true, nullptr, &document);
  if (document == nullptr) return DomFailReference(call);
  const VXMLSettings& own = DomProcessSettings(call);
  document->SetEncoding(own.fEncoding);
  document->fSettings.fStringEncoding = own.fStringEncoding;
  document->fSettings.fDateEncoding = own.fDateEncoding;
  document->fSettings.fTimeEncoding = own.fTimeEncoding;
  DOMCallScope scope;
  scope.Keep(document, call.block);
  if (call.count >= 3 && !SetAttributesFromParameters(document, document->fDocumentElement, 3, call)) {
    XMLMgr::sManager->RemoveDocument(document);  // its reference is never handed out
    return DomFailReference(call);
  }
  DomReturnReference(call, document, document->fDocumentElement);
}

void Command_DOMCloseXML(CommandCallBlock& call, int32_t) {  // 722
  mosa::VString text;
  XMLZkDoc* document = nullptr;
  DOMNode* node = nullptr;
  bool closed = false;
  if (call.GetTextParameter(1, text) && ParseElementReference(text, document, &node, false)) {
    // The document element, or the document node standing for it.
    if (node == document->GetDocumentElement() || node == document->fDocument) {
      XMLMgr::sManager->RemoveDocument(document);
      closed = true;
    }
  }
  if (!closed) DomRaise(call, kXMLErrNotLiveReference);
  call.SetOKVariable(closed);
}

void Command_DOMGetXMLInformation(CommandCallBlock& call, int32_t) {  // 721
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  ResolveReferenceParameter(document, call, 1, true, scope);
  int32_t selector = call.GetLongParameter(2);
  mosa::VString out;
  if (document != nullptr) {
    switch (selector) {
      case 1: out = document->fDoctypePublicId; break;
      case 2: out = document->fDoctypeSystemId; break;
      case 3: out = document->fDoctypeName; break;
      case 4: out = document->fSettings.fEncoding; break;
      case 5: out = document->fXMLVersion; break;
      case 6: out = document->fDocumentURI; break;
      default: break;
    }
  }
  call.SetTextResult(out);
}

void Command_DOMSetXMLDeclaration(CommandCallBlock& call, int32_t) {  // 859
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  ResolveReferenceParameter(document, call, 1, true, scope);
  if (document == nullptr) return call.SetOKVariable(false);
  mosa::VString encoding;
  call.GetTextParameter(2, encoding);
  if (!document->SetEncoding(encoding)) {
    DomRaise(call, kXMLErrInvalidOption);
    return call.SetOKVariable(false);
  }
  try {
    if (call.count >= 3) {
      bool standalone = call.GetBooleanParameter(3);
      document->fDocument->setXmlStandalone(standalone);
      document->fSettings.fStandalone = standalone;
    }
  } catch (...) {
    return call.SetOKVariable(false);
  }
  if (call.count >= 4) document->fSettings.fIndent = call.GetBooleanParameter(4);
  call.SetOKVariable(true);
}

void Command_DOMGetXMLParseReport(CommandCallBlock& call, int32_t) {  // 732
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  ResolveReferenceParameter(document, call, 1, true, scope);
  if (document == nullptr) {
    DomRaise(call, kXMLErrNoOpenDocument);
    return call.SetOKVariable(false);
  }
  const DOMZkImplErrorHandler* report = document->fErrors.get();
  if (call.count >= 2) call.SetTextParameter(2, report != nullptr ? report->fMessage : mosa::VString());
  if (call.count >= 3) call.SetLongParameter(3, report != nullptr ? report->fLine : 0);
  if (call.count >= 4) call.SetLongParameter(4, report != nullptr ? report->fColumn : 0);
  call.SetOKVariable(true);
}

mosa::VString DomEncodingName(const XMLZkDoc* document) {
  return document->fSettings.fEncoding.IsEmpty() ? mosa::VString("UTF-8") : document->fSettings.fEncoding;
}

void Command_DOMExportToFile(CommandCallBlock& call, int32_t) {  // 862
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  if (node == nullptr) return call.SetOKVariable(false);
  mosa::VString text;
  if (!call.GetTextParameter(2, text)) return call.SetOKVariable(false);
  bool ok = text.IsEmpty();
  mosa::VFile* file = nullptr;
  GetNewDocumentParameter(call, 2, mosa::VString("public.xml"), false, file);
  if (file == nullptr) return call.SetOKVariable(false);
  std::unique_ptr<mosa::VFile, void (*)(mosa::VFile*)> holder(file, [](mosa::VFile* f) { f->Release(); });
  document->fPaths.Serialize(document->fSettings.fIndent, node, nullptr, DomEncodingName(document).ToUTF8().c_str());
  std::ofstream out(file->GetPath().GetPosixPath(), std::ios::binary | std::ios::trunc);
  if (!out) {
    ThrowErrorWithFile(call.block, kErrMissingDocumentItem, -45, LanguagePathOf(file->GetPath()));
    return call.SetOKVariable(ok);
  }
  const std::string& bytes = document->fPaths.GetOutput();
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  call.SetOKVariable(bool(out));
}

void Command_DOMExportToVar(CommandCallBlock& call, int32_t) {  // 863
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  if (node == nullptr) return call.SetOKVariable(false);
  bool ok = false;
  if (call.GetParameterKind(2) == kValueBlob) {
    document->fPaths.Serialize(document->fSettings.fIndent, node, nullptr,
                               DomEncodingName(document).ToUTF8().c_str());
    const std::string& bytes = document->fPaths.GetOutput();
    ok = call.SetBlobParameterFromBytes(2, bytes.data(), int32_t(bytes.size()));
  } else {
    mosa::VString label = document->fSettings.fEncoding;
    if (label.IsEmpty()) {
      VDBLanguageContext* context = call.GetLanguageContext();
      VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
      label = mosa::VString(root != nullptr && root->IsUnicodeMode() ? "UTF-16" : "UTF-8");
    }
    mosa::VString text;
    document->fPaths.Serialize(document->fSettings.fIndent, node, &text, "UTF-16");
    mosa::VString utf16("UTF-16");
    if (!label.EqualToString(utf16, true)) {
      int32_t at = text.Find(utf16, 1, true);
      if (at > 0) text.Replace(label, at, utf16.GetLength());
    }
    document->SetEncoding(label);
    ok = call.SetTextParameter(2, text);
  }
  call.SetOKVariable(ok);
}

void Command_DOMGetRootElement(CommandCallBlock& call, int32_t) {  // 1053
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  DOMElement* root = node != nullptr ? document->GetDocumentElement() : nullptr;
  if (root == nullptr) return DomFailReference(call);
  DomReturnReference(call, document, root);
}

void Command_DOMGetDocumentNode(CommandCallBlock& call, int32_t) {  // 1088
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  if (node == nullptr) return DomFailReference(call);
  DomReturnReference(call, document, document->fDocument);
}

// --- Navigation and reading --------------------------------------------------------------------

void CollectAttributes(DOMNode* node, std::vector<mosa::VString>& names, std::vector<mosa::VString>& values) {
  DOMNamedNodeMap* attributes = node->getAttributes();
  if (attributes == nullptr) return;
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    DOMNode* a = attributes->item(i);
    names.push_back(DomText(a->getNodeName()));
    mosa::VString value;
    CollectNodeText(a, value, nullptr);
    values.push_back(value);
  }
}

// 723, 724, 924, 925: the walk and its direction.
enum class DomWalk { kFirstChild, kNextSibling, kPreviousSibling, kLastChild };

void DomWalkCommand(CommandCallBlock& call, DomWalk walk) {
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* element = ResolveElementParameter(document, call, 1, scope);
  if (element == nullptr) return DomFailReference(call);
  DOMNode* found = nullptr;
  try {
    bool forward = walk == DomWalk::kFirstChild || walk == DomWalk::kNextSibling;
    DOMNode* n = walk == DomWalk::kFirstChild       ? element->getFirstChild()
                 : walk == DomWalk::kNextSibling    ? element->getNextSibling()
                 : walk == DomWalk::kPreviousSibling ? element->getPreviousSibling()
                                                     : element->getLastChild();
    while (n != nullptr && n->getNodeType() != DOMNode::ELEMENT_NODE)
      n = forward ? n->getNextSibling() : n->getPreviousSibling();
    found = n;
  } catch (...) {
  }
  if (found == nullptr) return DomFailReference(call, document);
  bool ok = true;
  if (call.count >= 2) call.SetTextParameter(2, DomText(found->getNodeName()));
  if (call.count >= 3) ok = SetNodeValueParameters(call, found, 3, 0);
  SetReferenceResult(call, document, found);
  call.SetOKVariable(ok);
}

void Command_DOMGetFirstChild(CommandCallBlock& call, int32_t) { DomWalkCommand(call, DomWalk::kFirstChild); }
void Command_DOMGetNextSibling(CommandCallBlock& call, int32_t) { DomWalkCommand(call, DomWalk::kNextSibling); }
void Command_DOMGetPreviousSibling(CommandCallBlock& call, int32_t) {
  DomWalkCommand(call, DomWalk::kPreviousSibling);
}
void Command_DOMGetLastChild(CommandCallBlock& call, int32_t) { DomWalkCommand(call, DomWalk::kLastChild); }

void Command_DOMGetParent(CommandCallBlock& call, int32_t) {  // 923
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, false, scope);
  DOMNode* parent = node != nullptr ? node->getParentNode() : nullptr;
  if (parent == nullptr) return DomFailReference(call);
  if (call.count >= 2) call.SetTextParameter(2, DomText(parent->getNodeName()));
  if (call.count >= 3 && !SetNodeValueParameters(call, parent, 3, 0)) return DomFailReference(call);
  DomReturnReference(call, document, parent);
}

void Command_DOMGetNamedChild(CommandCallBlock& call, int32_t) {  // 725
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* element = ResolveElementParameter(document, call, 1, scope);
  if (element == nullptr) return DomFailReference(call);
  mosa::VString name;
  call.GetTextParameter(2, name);
  int32_t index = call.GetLongParameter(3);
  if (index < 1) {
    DomRaise(call, kXMLErrElementIndex);
    return DomFailReference(call, document);
  }
  DOMNode* found = nullptr;
  bool matched = false;
  for (DOMNode* c = element->getFirstChild(); c != nullptr && found == nullptr; c = c->getNextSibling()) {
    if (c->getNodeType() != DOMNode::ELEMENT_NODE || !DomNamesEqual(c->getNodeName(), name)) continue;
    matched = true;
    if (--index == 0) found = c;
  }
  if (found == nullptr) {
    DomRaise(call, matched ? kXMLErrElementIndex : kXMLErrNoChildElement);
    return DomFailReference(call, document);
  }
  bool ok = true;
  if (call.count >= 4) ok = SetNodeValueParameters(call, found, 4, 0);
  if (call.count >= 5) {
    std::vector<mosa::VString> names, values;
    CollectAttributes(found, names, values);
    ok = SetTextArraysParameters(&names, &values, 5, call);
  }
  SetReferenceResult(call, document, found);
  call.SetOKVariable(ok);
}

void Command_DOMCountNamedChildren(CommandCallBlock& call, int32_t) {  // 726
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  int32_t count = 0;
  mosa::VString name;
  if (node != nullptr && call.GetTextParameter(2, name)) {
    for (DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling())
      if (c->getNodeType() == DOMNode::ELEMENT_NODE && DomNamesEqual(c->getNodeName(), name)) ++count;
  }
  call.SetLongResult(count);
  call.SetOKVariable(node != nullptr);
}

void Command_DOMCountAttributes(CommandCallBlock& call, int32_t) {  // 727
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  DOMNamedNodeMap* attributes = node != nullptr ? node->getAttributes() : nullptr;
  call.SetLongResult(attributes != nullptr ? int32_t(attributes->getLength()) : 0);
  call.SetOKVariable(node != nullptr);
}

void Command_DOMGetAttributeByName(CommandCallBlock& call, int32_t) {  // 728
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  DOMNamedNodeMap* attributes = node != nullptr ? node->getAttributes() : nullptr;
  if (attributes == nullptr) return call.SetOKVariable(false);
  mosa::VString name;
  call.GetTextParameter(2, name);
  DOMNode* attribute = attributes->getNamedItem(DomChars(name));
  if (attribute == nullptr) {
    DomRaise(call, kXMLErrNoAttribute);
    return call.SetOKVariable(false);
  }
  call.SetOKVariable(call.count < 3 || SetNodeValueParameters(call, attribute, 3, 0));
}

void Command_DOMGetAttributeByIndex(CommandCallBlock& call, int32_t) {  // 729
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  DOMNamedNodeMap* attributes = node != nullptr ? node->getAttributes() : nullptr;
  if (attributes == nullptr) return call.SetOKVariable(false);
  int32_t index = call.GetLongParameter(2);
  if (index < 1 || XMLSize_t(index) > attributes->getLength()) {
    DomRaise(call, kXMLErrAttributeIndex);
    return call.SetOKVariable(false);
  }
  DOMNode* attribute = attributes->item(XMLSize_t(index - 1));
  if (call.count >= 3) call.SetTextParameter(3, DomText(attribute->getNodeName()));
  call.SetOKVariable(call.count < 4 || SetNodeValueParameters(call, attribute, 4, 0));
}

void Command_DOMGetName(CommandCallBlock& call, int32_t) {  // 730
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  if (node == nullptr) return call.SetOKVariable(false);
  call.SetTextParameter(2, DomText(node->getNodeName()));
  call.SetOKVariable(true);
}

void Command_DOMGetValue(CommandCallBlock& call, int32_t) {  // 731
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  if (node == nullptr) return call.SetOKVariable(false);
  call.SetOKVariable(SetNodeValueParameters(call, node, 2, call.count >= 3 ? 3 : 0));
}

void Command_DOMFindByPath(CommandCallBlock& call, int32_t) {  // 864
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* element = ResolveElementParameter(document, call, 1, scope);
  if (element == nullptr) return DomFailReference(call);
  mosa::VString path;
  call.GetTextParameter(2, path);
  if (!CheckXMLElementPath(path, nullptr)) {
    DomRaise(call, kXMLErrInvalidElementName);
    return DomFailReference(call);
  }
  try {
    if (call.count < 3) {
      DOMNode* found = document->fPaths.FindNode(element, path, false, false);
      if (found == nullptr) return DomFailReference(call);
      return DomReturnReference(call, document, found);
    }
    VXmlPrefs::NodeVector nodes;
    document->fPaths.FindNodes(element, path, nodes, false, false);
    if (nodes.empty()) return DomFailReference(call);
    std::vector<mosa::VString> references;
    for (DOMNode* n : nodes) references.push_back(document->MakeReference(n));
    bool ok = call.SetTextArrayParameter(3, references);
    SetReferenceResult(call, document, nodes.front());
    call.SetOKVariable(ok);
  } catch (...) {
    DomFailReference(call);
  }
}

void Command_DOMFindById(CommandCallBlock& call, int32_t) {  // 1010
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* element = ResolveElementParameter(document, call, 1, scope);
  if (element == nullptr) return DomFailReference(call);
  mosa::VString identifier;
  call.GetTextParameter(2, identifier);
  DOMElement* found = document->FindElementById(identifier);
  if (found == nullptr) return DomFailReference(call);
  DomReturnReference(call, document, found);
}

void Command_DOMListChildNodes(CommandCallBlock& call, int32_t) {  // 1081
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveReferenceParameter(document, call, 1, false, scope);
  if (node == nullptr ||
      (node->getNodeType() != DOMNode::ELEMENT_NODE && node->getNodeType() != DOMNode::DOCUMENT_NODE)) {
    DomRaise(call, kXMLErrNotLiveReference);
    return call.SetOKVariable(false);
  }
  std::vector<int32_t> kinds;
  std::vector<mosa::VString> values;
  const mosa::VString quote("\"");
  for (DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    switch (c->getNodeType()) {
      case DOMNode::ELEMENT_NODE:
        kinds.push_back(11);
        values.push_back(document->MakeReference(c));
        break;
      case DOMNode::TEXT_NODE:
        kinds.push_back(6);
        values.push_back(DomText(c->getNodeValue()));
        break;
      case DOMNode::CDATA_SECTION_NODE:
        kinds.push_back(7);
        values.push_back(DomText(c->getNodeValue()));
        break;
      case DOMNode::PROCESSING_INSTRUCTION_NODE: {
        auto* pi = static_cast<DOMProcessingInstruction*>(c);
        mosa::VString v = DomText(pi->getTarget());
        if (pi->getData() != nullptr) v.AppendCString(" ").AppendString(DomText(pi->getData()));
        kinds.push_back(3);
        values.push_back(v);
        break;
      }
      case DOMNode::COMMENT_NODE:
        kinds.push_back(2);
        values.push_back(DomText(c->getNodeValue()));
        break;
      case DOMNode::DOCUMENT_TYPE_NODE: {
        auto* type = static_cast<DOMDocumentType*>(c);
        mosa::VString v = DomText(type->getName());
        const XMLCh* publicId = type->getPublicId();
        const XMLCh* systemId = type->getSystemId();
        if (publicId != nullptr && *publicId != 0)
          v.AppendCString(" PUBLIC ").AppendString(quote).AppendString(DomText(publicId)).AppendString(quote);
        else
          v.AppendCString(" SYSTEM");
        if (systemId != nullptr && *systemId != 0)
          v.AppendCString(" ").AppendString(quote).AppendString(DomText(systemId)).AppendString(quote);
        kinds.push_back(10);
        values.push_back(v);
        break;
      }
      default:
        break;
    }
  }
  bool ok = call.SetLongArrayParameter(2, kinds) && call.SetTextArrayParameter(3, values);
  call.SetOKVariable(ok);
}

// --- Editing -----------------------------------------------------------------------------------

// What 865 and 1097 share: the parent (parameter 1), the name or path (parameter 2) checked, and
// the new element, made by the path engine (a path, or any name when asked) or appended.
DOMElement* DomNewChildElement(CommandCallBlock& call, XMLZkDoc*& document, DOMCallScope& scope, bool alwaysByPath) {
  DOMElement* parent = ResolveElementParameter(document, call, 1, scope);
  if (parent == nullptr) return nullptr;
  mosa::VString name;
  call.GetTextParameter(2, name);
  bool isPath = false;
  if (!CheckXMLElementPath(name, &isPath) || (!isPath && !IsValidXMLName(name))) {
    DomRaise(call, kXMLErrInvalidElementName);
    return nullptr;
  }
  DOMNode* created = nullptr;
  try {
    if (isPath || alwaysByPath)
      created = document->fPaths.FindNode(parent, name, true, true);
    else
      created = parent->appendChild(DomCreateElement(document->fDocument, parent, name));
  } catch (...) {
    created = nullptr;
  }
  if (created == nullptr || created->getNodeType() != DOMNode::ELEMENT_NODE) return nullptr;
  return static_cast<DOMElement*>(created);
}

void Command_DOMCreateElement(CommandCallBlock& call, int32_t) {  // 865
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* created = DomNewChildElement(call, document, scope, false);
  if (created == nullptr) return DomFailReference(call);
  if (call.count >= 3 && !SetAttributesFromParameters(document, created, 3, call)) return DomFailReference(call);
  DomReturnReference(call, document, created);
}

void Command_DOMCreateElementArrays(CommandCallBlock& call, int32_t) {  // 1097
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* created = DomNewChildElement(call, document, scope, true);
  if (created == nullptr) return DomFailReference(call);
  DOMElement* target = created;
  static const uint8_t kValueKinds[] = {kValueText, kValueReal, kValueBoolean, kValueDate,
                                        kValueTime, kValuePicture, kValueBlob};
  for (int32_t g = 3; g <= call.count; g += 2) {
    VDataSource_array_link names(call, g);
    std::unique_ptr<VDataSource_array_link> values;
    if (call.Parameter(g + 1) != nullptr) values = std::make_unique<VDataSource_array_link>(call, g + 1);
    if (!names.HoldsArray() || (values != nullptr && !values->HoldsArray())) {
      call.RaiseError(52);
      return DomFailReference(call);
    }
    if (!names.CheckElementKind(kValueText)) return DomFailReference(call);
    if (values != nullptr) {
      bool accepted = false;
      for (uint8_t kind : kValueKinds) accepted = accepted || values->AcceptsElementKind(kind);
      if (!accepted) {
        call.RaiseError(52);
        return DomFailReference(call);
      }
    }
    int32_t count = names.GetCount();
    for (int32_t j = 1; j <= count; ++j) {
      mosa::VString attribute, value;
      ValueCell cell;
      bool built = false;
      if (names.GetElementValue(j, cell, built) == 0) GetValueCellText(cell, attribute);
      if (built) ClearValueCell(cell);
      if (values != nullptr) {
        ValueCell v;
        bool vBuilt = false;
        bool read = values->GetElementValue(j, v, vBuilt) == 0 &&
                    ValueCellToXMLText(v, value, true, document->fSettings, false);
        if (vBuilt) ClearValueCell(v);
        if (!read) {
          DomRaise(call, kXMLErrAttributeValue);
          return DomFailReference(call);
        }
      }
      if (attribute.IsEmpty()) {
        DomRaise(call, kXMLErrEmptyAttributeName);
        return DomFailReference(call);
      }
      if (!DomSetAttribute(document, target, attribute, value)) return DomFailReference(call);
    }
  }
  DomReturnReference(call, document, created);
}

void Command_DOMSetAttributes(CommandCallBlock& call, int32_t) {  // 866
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* element = ResolveElementParameter(document, call, 1, scope);
  if (element == nullptr) return call.SetOKVariable(false);
  call.SetOKVariable(SetAttributesFromParameters(document, element, 2, call));
}

void Command_DOMRemoveAttribute(CommandCallBlock& call, int32_t) {  // 1084
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* element = ResolveElementParameter(document, call, 1, scope);
  if (element == nullptr) return call.SetOKVariable(false);
  mosa::VString name;
  if (ParameterToXMLText(call, 2, name, true, document->fSettings, false) && element->hasAttribute(DomChars(name))) {
    try {
      element->removeAttribute(DomChars(name));
      document->MarkIdsStale();
    } catch (...) {
    }
  } else {
    DomRaise(call, kXMLErrNoAttribute);
  }
  call.SetOKVariable(true);
}

void Command_DOMRename(CommandCallBlock& call, int32_t) {  // 867
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  if (node == nullptr) return call.SetOKVariable(false);
  mosa::VString name;
  call.GetTextParameter(2, name);
  bool ok = true;
  try {
    document->fDocument->renameNode(node, nullptr, DomChars(name));
  } catch (...) {
    ok = false;
  }
  call.SetOKVariable(ok);
}

void Command_DOMSetValue(CommandCallBlock& call, int32_t) {  // 868
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMElement* element = ResolveElementParameter(document, call, 1, scope);
  if (element == nullptr) return call.SetOKVariable(false);
  bool cdataMode = call.count >= 2 && IsOperatorSymbolParameter(call, call.count, kSymbolStar);
  int32_t count = call.count - (cdataMode ? 1 : 0);
  int32_t valueParameter = count >= 3 ? 3 : 2;
  mosa::VString value;
  if (!ParameterToXMLText(call, valueParameter, value, true, document->fSettings, false))
    return call.SetOKVariable(false);
  bool raw = document->fSettings.fStringEncoding == 2;
  enum { kText, kCData, kXML } form = kText;
  if (raw && !cdataMode && value.FindUniChar(u'<') > 0 && value.FindUniChar(u'>') > 0)
    form = kXML;
  else if (raw || cdataMode)
    form = kCData;
  if (count >= 3) {
    mosa::VString path;
    call.GetTextParameter(2, path);
    if (!CheckXMLElementPath(path, nullptr)) {
      DomRaise(call, kXMLErrInvalidElementName);
      return call.SetOKVariable(false);
    }
    DOMNode* found = document->fPaths.FindNode(element, path, false, false);
    if (found == nullptr || found->getNodeType() != DOMNode::ELEMENT_NODE) {
      DomRaise(call, kXMLErrPathNotFound);
      return call.SetOKVariable(false);
    }
    element = static_cast<DOMElement*>(found);
  }
  try {
    if (form == kXML) {
      if (AppendXMLFragment(value, element, nullptr)) return call.SetOKVariable(true);
      form = kCData;
    }
    DOMNode::NodeType kind = form == kCData ? DOMNode::CDATA_SECTION_NODE : DOMNode::TEXT_NODE;
    DOMNode* fresh = nullptr;
    if (!value.IsEmpty())
      fresh = form == kCData ? static_cast<DOMNode*>(document->fDocument->createCDATASection(DomChars(value)))
                             : document->fDocument->createTextNode(DomChars(value));
    for (DOMNode* c = element->getFirstChild(); c != nullptr;) {
      DOMNode* next = c->getNextSibling();
      if (c->getNodeType() == kind) DomRemoveNode(document, c);
      c = next;
    }
    if (fresh != nullptr) element->appendChild(fresh);
  } catch (...) {
    return call.SetOKVariable(false);
  }
  call.SetOKVariable(true);
}

void Command_DOMRemoveNode(CommandCallBlock& call, int32_t) {  // 869
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* node = ResolveAnyNodeParameter(document, call, 1, true, scope);
  if (node == nullptr) return call.SetOKVariable(false);
  bool ok = true;
  try {
    DomRemoveNode(document, node);
  } catch (...) {
    ok = false;
  }
  call.SetOKVariable(ok);
}

// 1082 and 1083: copy or move the source element under the target, before `before`.
void DomPlaceElement(CommandCallBlock& call, bool insert) {
  DOMCallScope scope;
  XMLZkDoc* targetDoc = nullptr;
  XMLZkDoc* sourceDoc = nullptr;
  DOMElement* target = ResolveElementParameter(targetDoc, call, 1, scope);
  if (target == nullptr) return DomFailReference(call);
  DOMElement* source = ResolveElementParameter(sourceDoc, call, 2, scope);
  if (source == nullptr) return DomFailReference(call);
  DOMNode* before = nullptr;
  if (insert) {
    int32_t position = 0;
    call.TryGetLongParameter(3, position);
    int64_t index = int64_t(position) - 1;
    int64_t children = 0;
    for (DOMNode* c = target->getFirstChild(); c != nullptr; c = c->getNextSibling()) ++children;
    if (index < 0 || index >= children) index = 0;
    int64_t rank = 0;
    for (DOMNode* c = target->getFirstChild(); c != nullptr && before == nullptr; c = c->getNextSibling())
      if (c->getNodeType() == DOMNode::ELEMENT_NODE && rank++ == index) before = c;
    if (before == nullptr) before = DomFirstElementChild(target);
  }
  int32_t moveFlag = 0;
  DomReadOptionalLong(call, insert ? 4 : 3, moveFlag);
  bool move = moveFlag != 0;
  DOMNode* placed = nullptr;
  if (sourceDoc == targetDoc) {
    DOMNode* node = nullptr;
    try {
      node = move ? source : source->cloneNode(true);
      if (node != nullptr) placed = target->insertBefore(node, before);
    } catch (...) {
      if (node != nullptr && node != source) node->release();
      placed = nullptr;
    }
  } else {
    DOMNode* imported = nullptr;
    try {
      imported = targetDoc->fDocument->importNode(source, true);
      if (imported != nullptr) placed = target->insertBefore(imported, before);
      if (placed != nullptr && move) DomRemoveNode(sourceDoc, source);
    } catch (...) {
      if (imported != nullptr && placed == nullptr) imported->release();
      placed = placed != nullptr && move ? placed : nullptr;
    }
  }
  if (placed == nullptr) {
    DomRaise(call, kXMLErrNodeCreation);
    return DomFailReference(call);
  }
  DomReturnReference(call, targetDoc, placed);
}

void Command_DOMAppendElement(CommandCallBlock& call, int32_t) { DomPlaceElement(call, false); }  // 1082
void Command_DOMInsertElement(CommandCallBlock& call, int32_t) { DomPlaceElement(call, true); }   // 1083

// "name PUBLIC "pub" "sys"" or "name SYSTEM "sys"" of a DOCTYPE; false when malformed.
bool DomParseDoctype(const mosa::VString& text, mosa::VString& name, mosa::VString& publicId,
                     mosa::VString& systemId) {
  const UniChar* p = text.GetCPointer();
  auto skipWhite = [&]() {
    while (*p != 0 && DomIsWhite(*p)) ++p;
  };
  auto readName = [&](mosa::VString& out) {
    while (*p != 0 && DomIsNameChar(*p)) out.AppendUniChar(*p++);
  };
  auto readQuoted = [&](mosa::VString& out) {
    if (*p != u'"') return false;
    ++p;
    while (*p != 0 && *p != u'"') out.AppendUniChar(*p++);
    if (*p == u'"') ++p;
    return true;
  };
  skipWhite();
  if (!DomIsNameChar(*p)) return false;
  readName(name);
  skipWhite();
  mosa::VString keyword;
  readName(keyword);
  if (keyword.EqualToString(mosa::VString("PUBLIC"), false)) {
    skipWhite();
    if (!readQuoted(publicId)) return false;
    skipWhite();
    readQuoted(systemId);
    return true;
  }
  if (keyword.EqualToString(mosa::VString("SYSTEM"), false)) {
    skipWhite();
    readQuoted(systemId);
    return true;
  }
  return false;
}

// Comments and processing instructions: appended to an element, before the first element child
// of the document node.
DOMNode* DomPlaceAside(DOMNode* target, DOMNode* node) {
  if (target->getNodeType() == DOMNode::ELEMENT_NODE) return target->appendChild(node);
  return target->insertBefore(node, DomFirstElementChild(target));
}

void Command_DOMAppendNode(CommandCallBlock& call, int32_t) {  // 1080
  DOMCallScope scope;
  XMLZkDoc* document = nullptr;
  DOMNode* target = ResolveReferenceParameter(document, call, 1, false, scope);
  if (target == nullptr ||
      (target->getNodeType() != DOMNode::ELEMENT_NODE && target->getNodeType() != DOMNode::DOCUMENT_NODE)) {
    DomRaise(call, kXMLErrNotLiveReference);
    return DomFailReference(call);
  }
  bool isElement = target->getNodeType() == DOMNode::ELEMENT_NODE;
  int32_t kind = call.GetLongParameter(2);
  mosa::VString value;
  bool read = ParameterToXMLText(call, 3, value, true, document->fSettings, kind != 7);
  DOMDocument* doc = document->fDocument;
  DOMNode* created = nullptr;
  if (read && !value.IsEmpty()) {
    try {
      switch (kind) {
        case 2:
          created = DomPlaceAside(target, doc->createComment(DomChars(value)));
          break;
        case 3: {
          const UniChar* p = value.GetCPointer();
          while (*p != 0 && DomIsWhite(*p)) ++p;
          mosa::VString piTarget;
          while (*p != 0 && DomIsNameChar(*p)) piTarget.AppendUniChar(*p++);
          while (*p != 0 && DomIsWhite(*p)) ++p;
          mosa::VString data(reinterpret_cast<const char16_t*>(p));
          if (!piTarget.IsEmpty() && !data.IsEmpty())
            created = DomPlaceAside(target, doc->createProcessingInstruction(DomChars(piTarget), DomChars(data)));
          break;
        }
        case 6:
          if (isElement) created = target->appendChild(doc->createTextNode(DomChars(value)));
          break;
        case 7:
          if (isElement) created = target->appendChild(doc->createCDATASection(DomChars(value)));
          break;
        case 10: {
          mosa::VString name, publicId, systemId;
          if (!DomParseDoctype(value, name, publicId, systemId)) break;
          DOMDocumentType* type =
              doc->createDocumentType(DomChars(name), publicId.IsEmpty() ? nullptr : DomChars(publicId),
                                      systemId.IsEmpty() ? nullptr : DomChars(systemId));
          if (DOMDocumentType* old = doc->getDoctype()) {
            doc->replaceChild(type, old);
            document->ForgetSubtree(old, true);
            old->release();
          } else {
            doc->insertBefore(type, doc->getFirstChild());
          }
          created = type;
          document->fDoctypeName = name;
          document->fDoctypePublicId = publicId;
          document->fDoctypeSystemId = systemId;
          break;
        }
        case 11:
          if (!isElement) break;
          if (value.FindUniChar(u'<') > 0 && value.FindUniChar(u'>') > 0 &&
              AppendXMLFragment(value, static_cast<DOMElement*>(target), nullptr)) {
            created = target->getLastChild();
          } else {
            created = target->appendChild(DomCreateElement(doc, target, value));
          }
          break;
        default:
          break;
      }
    } catch (...) {
      created = nullptr;
    }
  }
  if (created == nullptr) {
    DomRaise(call, kXMLErrNodeCreation);
    return DomFailReference(call);
  }
  DomReturnReference(call, document, created);
}

}  // namespace

bool CollectNodeText(DOMNode* node, mosa::VString& value, mosa::VString* cdata) {
  try {
    auto take = [&](DOMNode* n, auto& self) -> void {
      switch (n->getNodeType()) {
        case DOMNode::TEXT_NODE:
          AppendUniCStringToVString(value, n->getNodeValue());
          break;
        case DOMNode::CDATA_SECTION_NODE:
          if (cdata != nullptr) AppendUniCStringToVString(*cdata, n->getNodeValue());
          break;
        case DOMNode::ENTITY_REFERENCE_NODE:
        case DOMNode::ENTITY_NODE:
          for (DOMNode* c = n->getFirstChild(); c != nullptr; c = c->getNextSibling()) self(c, self);
          break;
        default:
          break;
      }
    };
    DOMNode::NodeType type = node->getNodeType();
    if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
      take(node, take);
    } else {
      for (DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) take(c, take);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool SetNodeValueParameters(const CommandCallBlock& call, DOMNode* node, int32_t valueParameter,
                            int32_t cdataParameter) {
  mosa::VString value, cdata;
  bool ok = CollectNodeText(node, value, cdataParameter != 0 ? &cdata : nullptr);
  CommandCallBlock target = call;
  XMLTextToParameter(value, target, valueParameter);
  if (cdataParameter != 0) XMLTextToParameter(cdata, target, cdataParameter);
  return ok;
}

bool SetAttributesFromParameters(XMLZkDoc* document, DOMElement* element, int32_t first,
                                 const CommandCallBlock& call) {
  CommandCallBlock reader = call;
  DOMElement* target = element;
  for (int32_t i = first; i <= call.count; i += 2) {
    if (i + 1 > call.count) {
      mosa::VString statement;
      GetCurrentStatementText(reader, statement);
      RaiseXMLError(call.block, 2, kXMLErrAttributeValue, &statement);
      return false;
    }
    mosa::VString name, value;
    if (!ParameterToXMLText(reader, i, name, true, document->fSettings, false) ||
        !ParameterToXMLText(reader, i + 1, value, true, document->fSettings, false) || name.IsEmpty()) {
      RaiseXMLError(call.block, 2, kXMLErrEmptyAttributeName, nullptr);
      return false;
    }
    if (!DomSetAttribute(document, target, name, value)) return false;
  }
  return true;
}

void InstallDOMCommands() {
  InstallCommandImplementation(719, &Command_DOMParseXMLSource);
  InstallCommandImplementation(720, &Command_DOMParseXMLVariable);
  InstallCommandImplementation(721, &Command_DOMGetXMLInformation);
  InstallCommandImplementation(722, &Command_DOMCloseXML);
  InstallCommandImplementation(723, &Command_DOMGetFirstChild);
  InstallCommandImplementation(724, &Command_DOMGetNextSibling);
  InstallCommandImplementation(725, &Command_DOMGetNamedChild);
  InstallCommandImplementation(726, &Command_DOMCountNamedChildren);
  InstallCommandImplementation(727, &Command_DOMCountAttributes);
  InstallCommandImplementation(728, &Command_DOMGetAttributeByName);
  InstallCommandImplementation(729, &Command_DOMGetAttributeByIndex);
  InstallCommandImplementation(730, &Command_DOMGetName);
  InstallCommandImplementation(731, &Command_DOMGetValue);
  InstallCommandImplementation(732, &Command_DOMGetXMLParseReport);
  InstallCommandImplementation(859, &Command_DOMSetXMLDeclaration);
  InstallCommandImplementation(861, &Command_DOMCreateXMLRef);
  InstallCommandImplementation(862, &Command_DOMExportToFile);
  InstallCommandImplementation(863, &Command_DOMExportToVar);
  InstallCommandImplementation(864, &Command_DOMFindByPath);
  InstallCommandImplementation(865, &Command_DOMCreateElement);
  InstallCommandImplementation(866, &Command_DOMSetAttributes);
  InstallCommandImplementation(867, &Command_DOMRename);
  InstallCommandImplementation(868, &Command_DOMSetValue);
  InstallCommandImplementation(869, &Command_DOMRemoveNode);
  InstallCommandImplementation(923, &Command_DOMGetParent);
  InstallCommandImplementation(924, &Command_DOMGetPreviousSibling);
  InstallCommandImplementation(925, &Command_DOMGetLastChild);
  InstallCommandImplementation(1010, &Command_DOMFindById);
  InstallCommandImplementation(1053, &Command_DOMGetRootElement);
  InstallCommandImplementation(1080, &Command_DOMAppendNode);
  InstallCommandImplementation(1081, &Command_DOMListChildNodes);
  InstallCommandImplementation(1082, &Command_DOMAppendElement);
  InstallCommandImplementation(1083, &Command_DOMInsertElement);
  InstallCommandImplementation(1084, &Command_DOMRemoveAttribute);
  InstallCommandImplementation(1088, &Command_DOMGetDocumentNode);
  InstallCommandImplementation(1097, &Command_DOMCreateElementArrays);
}
