// Open DOM documents, their node registries, element references and the parse entry points.
#include "server/xml/XMLZkDoc.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/mosa/xml/XMLInit.h"
#include "server/xml/XMLHelpers.h"
#include "server/xml/XMLMgr.h"
#include "server/xml/XMLValues.h"

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLCh* DocChars(const mosa::VString& s) { return reinterpret_cast<const XMLCh*>(s.GetCPointer()); }

mosa::VString DocText(const XMLCh* s) {
  return s == nullptr ? mosa::VString() : mosa::VString(reinterpret_cast<const char16_t*>(s));
}

DOMImplementation* DocImplementation(const char* features) {
  if (!mosa::XMLInitialize()) return nullptr;
  XMLCh name[8];
  XMLString::transcode(features, name, 7);
  return DOMImplementationRegistry::getDOMImplementation(name);
}

DOMSearchFoldersProvider gSearchFolders = nullptr;

DOMLSInput* LocalFileInput(const std::string& posix) {
  try {
    mosa::VString path(posix.c_str());
    auto source = std::make_unique<LocalFileInputSource>(DocChars(path));
    auto* input = new Wrapper4InputSource(source.get(), true);
    source.release();
    return input;
  } catch (...) {
    return nullptr;
  }
}

bool DocFileExists(const std::string& posix) {
  char buffer[PATH_MAX];
  return !posix.empty() && ::realpath(posix.c_str(), buffer) != nullptr;
}

// Whether the path really lies inside the folder (links resolved).
bool DocPathInside(const std::string& posix, const mosa::VFilePath& folder) {
  if (folder.IsEmpty()) return false;
  char file[PATH_MAX], root[PATH_MAX];
  if (::realpath(posix.c_str(), file) == nullptr || ::realpath(folder.GetPosixPath().c_str(), root) == nullptr)
    return false;
  std::string f(file), r(root);
  if (r.back() != '/') r.push_back('/');
  return f.compare(0, r.size(), r) == 0;
}

// "file://host/path", "file:///path" and "file:/path" to a POSIX path.
std::string DocPathFromFileURL(const std::string& url) {
  std::string rest = url.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    size_t slash = rest.find('/', 2);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  return rest;
}

bool DocBeginsWith(const std::string& s, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

uint32_t ReadReferenceHalf(std::u16string_view digits) {
  uint32_t value = 0;
  for (char16_t c : digits) {
    if (c >= u'0' && c <= u'9')
      value = (value << 4) | uint32_t(c - u'0');
    else if (c >= u'A' && c <= u'F')
      value = (value << 4) | uint32_t(c - u'A' + 10);
  }
  return value;
}

}  // namespace

// --- Parse reports and resources ---------------------------------------------------------------

bool DOMZkImplErrorHandler::handleError(const DOMError& error) {
  try {
    fMessage = DocText(error.getMessage());
    DOMLocator* where = error.getLocation();
    fLine = where != nullptr ? int32_t(where->getLineNumber()) : 0;
    fColumn = where != nullptr ? int32_t(where->getColumnNumber()) : 0;
  } catch (...) {
  }
  fLevel = int32_t(error.getSeverity()) + 1;
  if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING) return true;
  if (fCall != nullptr) {
    mosa::VString detail;
    FormatXMLErrorMessage(detail, nullptr, fLine, fColumn, error.getMessage());
    RaiseXMLError(fCall, 1, kXMLErrDOMParse, &detail);
  }
  return false;
}

void SetDOMSearchFoldersProvider(DOMSearchFoldersProvider provider) { gSearchFolders = provider; }

DOMRedirectHandlers::DOMRedirectHandlers(calcblock* block, const mosa::VString& redirect,
                                         const mosa::VFilePath& documentFolder)
    : fBlock(block), fRedirect(redirect), fDocumentFolder(documentFolder) {
  if (gSearchFolders != nullptr) fSearchFolders = gSearchFolders(block);
}

DOMLSInput* DOMRedirectHandlers::resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh* systemId,
                                                 const XMLCh* baseUri) {
  try {
    if (fRedirect.BeginsWith(mosa::VString("<?xml"), true)) return MakeInputSourceFromUTF16(fRedirect);
    if (!fRedirect.IsEmpty()) {
      // A location the method gave: it answers every request.
      std::string location = fRedirect.ToUTF8();
      if (DocBeginsWith(location, "http:") || DocBeginsWith(location, "https:") || DocBeginsWith(location, "ftp:"))
        return MakeInputSourceFromPath(fRedirect);
      if (DocBeginsWith(location, "file:")) return LocalFileInput(DocPathFromFileURL(location));
      if (DocBeginsWith(location, "/volumes/") && !DocFileExists(location)) location = location.substr(8);
      return LocalFileInput(location);
    }
    mosa::VFilePath path = ResolveDefault(DocText(systemId), DocText(baseUri));
    return path.IsEmpty() ? nullptr : LocalFileInput(path.GetPosixPath());
  } catch (...) {
    return nullptr;
  }
}

mosa::VFilePath DOMRedirectHandlers::ResolveDefault(const mosa::VString& systemIdText, const mosa::VString& baseText) {
  std::string systemId = systemIdText.ToUTF8();
  if (systemId.empty()) return {};
  std::string candidate;
  bool relative = false;
  if (DocBeginsWith(systemId, "file:")) {
    candidate = DocPathFromFileURL(systemId);
  } else if (systemId.find(':') != std::string::npos && systemId.find("://") != std::string::npos) {
    return {};  // the network is reached only for a location the method names itself
  } else if (systemId[0] == '/') {
    candidate = systemId;
  } else {
    relative = true;
    std::string base = baseText.ToUTF8();
    std::string folder;
    if (DocBeginsWith(base, "file:"))
      base = DocPathFromFileURL(base);
    else if (base.find("://") != std::string::npos)
      base.clear();
    if (!base.empty() && base[0] == '/')
      folder = base.substr(0, base.rfind('/') + 1);
    else if (!fDocumentFolder.IsEmpty())
      folder = fDocumentFolder.GetPosixPath();
    if (!folder.empty()) {
      if (folder.back() != '/') folder.push_back('/');
      candidate = folder + systemId;
    }
  }
  if (!candidate.empty() && DocFileExists(candidate)) {
    if (DocPathInside(candidate, fDocumentFolder)) return mosa::VFilePath(candidate);
    for (const mosa::VFilePath& folder : fSearchFolders)
      if (DocPathInside(candidate, folder)) return mosa::VFilePath(candidate);
  }
  if (relative) {
    for (const mosa::VFilePath& folder : fSearchFolders) {
      std::string inFolder = folder.GetPosixPath();
      if (inFolder.empty()) continue;
      if (inFolder.back() != '/') inFolder.push_back('/');
      inFolder += systemId;
      if (DocFileExists(inFolder) && DocPathInside(inFolder, folder)) return mosa::VFilePath(inFolder);
    }
  }
  return {};
}

// --- Documents ---------------------------------------------------------------------------------

XMLZkDoc::XMLZkDoc(DOMLSParser* parser, DOMDocument* document, DOMElement* documentElement,
                   DOMZkImplErrorHandler* errors)
    : fParser(parser), fDocument(document), fDocumentElement(documentElement), fErrors(errors) {
  try {
    if (const DOMDocumentType* type = document != nullptr ? document->getDoctype() : nullptr) {
      fDoctypePublicId = DocText(type->getPublicId());
      fDoctypeSystemId = DocText(type->getSystemId());
      fDoctypeName = DocText(type->getName());
    }
    if (document != nullptr) {
      mosa::VString encoding = DocText(document->getXmlEncoding());
      if (!encoding.IsEmpty()) fSettings.fEncoding = encoding;
      fXMLVersion = DocText(document->getXmlVersion());
      fDocumentURI = DocText(document->getDocumentURI());
    }
  } catch (...) {
  }
  fPaths.SetDocument(document);
}

XMLZkDoc::~XMLZkDoc() {
  Unbind();
  fPaths.SetDocument(nullptr);
  try {
    if (fParser != nullptr)
      fParser->release();
    else if (fDocument != nullptr)
      fDocument->release();
  } catch (...) {
  }
}

mosa::VString XMLZkDoc::MakeReference(DOMNode* node) {
  uint32_t nodeId = 0;
  if (node != nullptr) {
    auto it = fNodeIds.find(node);
    if (it != fNodeIds.end()) {
      nodeId = it->second;
    } else {
      while (fNextNodeId == 0 || fNodes.count(fNextNodeId) != 0) ++fNextNodeId;
      nodeId = fNextNodeId++;
      fNodes[nodeId] = node;
      fNodeIds[node] = nodeId;
    }
  }
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", fId, nodeId);
  return mosa::VString(text);
}

DOMNode* XMLZkDoc::FindNodeById(uint32_t id) const {
  auto it = fNodes.find(id);
  return it != fNodes.end() ? it->second : nullptr;
}

void XMLZkDoc::Bind(calcblock* block) {
  fCall = block;
  if (fErrors != nullptr) fErrors->fCall = block;
}

bool IsSupportedXMLEncoding(const mosa::VString& name) {
  if (name.IsEmpty() || !mosa::XMLInitialize() || XMLPlatformUtils::fgTransService == nullptr) return false;
  try {
    XMLTransService::Codes result = XMLTransService::Ok;
    std::unique_ptr<XMLTranscoder> transcoder(
        XMLPlatformUtils::fgTransService->makeNewTranscoderFor(DocChars(name), result, 1024));
    return transcoder != nullptr && result == XMLTransService::Ok;
  } catch (...) {
    return false;
  }
}

bool XMLZkDoc::SetEncoding(const mosa::VString& name) {
  if (!IsSupportedXMLEncoding(name)) return false;
  fSettings.fEncoding = name;
  return true;
}

DOMElement* XMLZkDoc::GetDocumentElement() const {
  if (fDocument == nullptr || fDocumentElement == nullptr) return nullptr;
  // The record's element may have been removed (and released): trust only the live tree.
  DOMElement* live = fDocument->getDocumentElement();
  return live == fDocumentElement ? live : nullptr;
}

void XMLZkDoc::ForgetSubtree(DOMNode* node, bool deep) {
  static const XMLCh kId[] = {u'i', u'd', 0};
  static const XMLCh kXmlId[] = {u'x', u'm', u'l', u':', u'i', u'd', 0};
  std::vector<DOMNode*> pending{node};
  while (!pending.empty()) {
    DOMNode* current = pending.back();
    pending.pop_back();
    if (current == nullptr) continue;
    auto it = fNodeIds.find(current);
    if (it != fNodeIds.end()) {
      fNodes.erase(it->second);
      fNodeIds.erase(it);
    }
    try {
      if (current->getNodeType() == DOMNode::ELEMENT_NODE) {
        auto* element = static_cast<DOMElement*>(current);
        if (element->hasAttribute(kId))
          element->removeAttribute(kId);
        else if (element->hasAttribute(kXmlId))
          element->removeAttribute(kXmlId);
      }
    } catch (...) {
    }
    if (!deep) break;
    // Children pushed last-first so that they are visited in document order.
    for (DOMNode* child = current->getLastChild(); child != nullptr; child = child->getPreviousSibling())
      pending.push_back(child);
  }
  fIdsStale = true;
}

void XMLZkDoc::IndexIds() {
  if (!fIdsStale) return;
  static const XMLCh kId[] = {u'i', u'd', 0};
  static const XMLCh kXmlId[] = {u'x', u'm', u'l', u':', u'i', u'd', 0};
  DOMElement* root = GetDocumentElement();
  if (root != nullptr) {
    DOMTreeWalker* walker = fDocument->createTreeWalker(root, DOMNodeFilter::SHOW_ELEMENT, nullptr, true);
    for (DOMNode* n = walker->nextNode(); n != nullptr; n = walker->nextNode()) {
      auto* element = static_cast<DOMElement*>(n);
      try {
        if (element->hasAttribute(kId)) {
          element->setIdAttribute(kId, true);
        } else if (DOMAttr* attr = element->getAttributeNode(kXmlId)) {
          element->setIdAttributeNS(attr->getNamespaceURI(), kId, true);
        }
      } catch (...) {
      }
    }
    walker->release();
  }
  fIdsStale = false;
}

DOMElement* XMLZkDoc::FindElementById(const mosa::VString& identifier) {
  try {
    IndexIds();
    DOMElement* found = fDocument->getElementById(DocChars(identifier));
    return found != nullptr && found->getParentNode() != nullptr ? found : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DOMCallScope::~DOMCallScope() {
  for (XMLZkDoc* d : fDocuments)
    if (XMLMgr::sManager != nullptr && XMLMgr::sManager->HasDocument(d)) d->Unbind();
}

void DOMCallScope::Keep(XMLZkDoc* document, calcblock* block) {
  document->Bind(block);
  fDocuments.push_back(document);
}

// --- References --------------------------------------------------------------------------------

mosa::VString MakeElementReference(XMLZkDoc* document, DOMNode* node) {
  if (document == nullptr) return mosa::VString("0000000000000000");
  return document->MakeReference(node);
}

void SetReferenceResult(const CommandCallBlock& call, XMLZkDoc* document, DOMNode* node) {
  call.SetTextResult(MakeElementReference(document, node));
}

bool ParseElementReference(const mosa::VString& text, XMLZkDoc*& document, DOMNode** node, bool expand) {
  document = nullptr;
  if (node != nullptr) *node = nullptr;
  if (text.GetLength() != 16 || XMLMgr::sManager == nullptr) return false;
  std::u16string_view digits = text.View();
  XMLZkDoc* d = XMLMgr::sManager->FindDocument(ReadReferenceHalf(digits.substr(0, 8)));
  if (d == nullptr) return false;
  uint32_t nodeId = ReadReferenceHalf(digits.substr(8, 8));
  DOMNode* n = nodeId != 0 ? d->FindNodeById(nodeId) : nullptr;
  if (n == nullptr) return false;
  try {
    DOMNode::NodeType type = n->getNodeType();
    if (expand && type == DOMNode::DOCUMENT_NODE) {
      n = d->GetDocumentElement();
      if (n == nullptr) return false;
    } else if (!expand && (type < DOMNode::ELEMENT_NODE || type > DOMNode::NOTATION_NODE)) {
      return false;
    }
  } catch (...) {
    return false;
  }
  document = d;
  if (node != nullptr) *node = n;
  return true;
}

bool IsValidElementReference(const mosa::VString& text) {
  XMLZkDoc* document = nullptr;
  DOMNode* node = nullptr;
  return ParseElementReference(text, document, &node, true) && document->HasNode(node);
}

DOMNode* ResolveReferenceParameter(XMLZkDoc*& document, const CommandCallBlock& call, int32_t n, bool expand,
                                   DOMCallScope& scope) {
  document = nullptr;
  mosa::VString text;
  if (!call.GetTextParameter(n, text)) return nullptr;
  DOMNode* node = nullptr;
  if (!ParseElementReference(text, document, &node, expand)) return nullptr;
  if (XMLMgr::sManager == nullptr || !XMLMgr::sManager->HasDocument(document)) {
    RaiseXMLError(call.block, 2, kXMLErrNoOpenDocument, nullptr);
    document = nullptr;
    return nullptr;
  }
  scope.Keep(document, call.block);
  return node;
}

DOMElement* ResolveElementParameter(XMLZkDoc*& document, const CommandCallBlock& call, int32_t n,
                                    DOMCallScope& scope) {
  DOMNode* node = ResolveReferenceParameter(document, call, n, true, scope);
  if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) {
    RaiseXMLError(call.block, 2, kXMLErrNotLiveReference, nullptr);
    return nullptr;
  }
  return static_cast<DOMElement*>(node);
}

DOMNode* ResolveAnyNodeParameter(XMLZkDoc*& document, const CommandCallBlock& call, int32_t n, bool expand,
                                 DOMCallScope& scope) {
  DOMNode* node = ResolveReferenceParameter(document, call, n, expand, scope);
  if (node == nullptr) RaiseXMLError(call.block, 2, kXMLErrNotLiveReference, nullptr);
  return node;
}

// --- Parsing -----------------------------------------------------------------------------------

XMLZkDoc* ParseDOMDocument(calcblock* block, DOMLSInput* input, const XMLCh* uri, const DOMParseOptions& options) {
  auto* ls = dynamic_cast<DOMImplementationLS*>(DocImplementation("LS"));
  if (ls == nullptr || XMLMgr::sManager == nullptr) return nullptr;
  DOMLSParser* parser = nullptr;
  auto errors = std::make_unique<DOMZkImplErrorHandler>();
  auto security = std::make_unique<SecurityManager>();
  security->setEntityExpansionLimit(1000);
  std::unique_ptr<DOMRedirectHandlers> resolver;
  DOMDocument* document = nullptr;
  try {
    parser = ls->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, XMLPlatformUtils::fgMemoryManager);
    DOMConfiguration* config = parser->getDomConfig();
    config->setParameter(XMLUni::fgDOMNamespaces, true);
    config->setParameter(XMLUni::fgDOMEntities, true);
    config->setParameter(XMLUni::fgXercesValidationErrorAsFatal, true);
    config->setParameter(XMLUni::fgXercesContinueAfterFatalError, false);
    // Outside resources come only through the resolver; entity expansion is bounded.
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(security.get()));
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(errors.get()));
    if (options.validate) {
      config->setParameter(XMLUni::fgDOMValidate, true);
      if (options.schemaMode) {
        config->setParameter(XMLUni::fgXercesSchema, true);
        if (!options.fromVariable || !options.dtdMode) config->setParameter(XMLUni::fgDOMValidateIfSchema, true);
      }
      config->setParameter(XMLUni::fgXercesLoadExternalDTD, options.dtdMode);
      if (!options.dtdMode && config->canSetParameter(XMLUni::fgXercesSkipDTDValidation, true))
        config->setParameter(XMLUni::fgXercesSkipDTDValidation, true);
    } else {
      config->setParameter(XMLUni::fgDOMValidate, false);
      config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    }
    resolver = std::make_unique<DOMRedirectHandlers>(block, options.validate ? options.redirect : mosa::VString(),
                                                     options.fromVariable ? mosa::VFilePath() : options.documentFolder);
    config->setParameter(XMLUni::fgDOMResourceResolver, static_cast<DOMLSResourceResolver*>(resolver.get()));
    errors->fCall = block;
    document = input != nullptr ? parser->parse(input) : parser->parseURI(uri);
  } catch (...) {
    document = nullptr;
  }
  errors->fCall = nullptr;
  XMLZkDoc* record = nullptr;
  if (parser != nullptr) {
    try {
      parser->getDomConfig()->setParameter(XMLUni::fgDOMResourceResolver, static_cast<const void*>(nullptr));
    } catch (...) {
    }
    DOMElement* root = nullptr;
    try {
      root = document != nullptr ? document->getDocumentElement() : nullptr;
    } catch (...) {
    }
    if (root != nullptr && errors->fLevel <= 2) {
      record = new XMLZkDoc(parser, document, root, errors.release());
      record->fSecurity = std::move(security);
      XMLMgr::sManager->AddDocument(record);
      record->MakeReference(root);
    } else {
      try {
        parser->release();
      } catch (...) {
      }
    }
  }
  return record;
}

bool AppendXMLFragment(const mosa::VString& text, DOMElement* element, DOMNode* before) {
  if (text.IsEmpty() || element == nullptr) return false;
  auto* ls = dynamic_cast<DOMImplementationLS*>(DocImplementation("LS"));
  if (ls == nullptr) return false;
  mosa::VString wrapped("<root>");
  wrapped.AppendString(text).AppendCString("</root>");
  DOMLSParser* parser = nullptr;
  SecurityManager security;
  security.setEntityExpansionLimit(1000);
  DOMRedirectHandlers resolver(nullptr, mosa::VString(), mosa::VFilePath());
  DOMXPathLightErrorHandler quiet;
  bool inserted = false;
  try {
    parser = ls->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, XMLPlatformUtils::fgMemoryManager);
    DOMConfiguration* config = parser->getDomConfig();
    config->setParameter(XMLUni::fgDOMNamespaces, true);
    config->setParameter(XMLUni::fgDOMEntities, true);
    config->setParameter(XMLUni::fgXercesValidationErrorAsFatal, false);
    config->setParameter(XMLUni::fgXercesContinueAfterFatalError, false);
    config->setParameter(XMLUni::fgDOMValidate, false);
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(&security));
    config->setParameter(XMLUni::fgDOMResourceResolver, static_cast<DOMLSResourceResolver*>(&resolver));
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(&quiet));
    std::unique_ptr<DOMLSInput> input(MakeInputSourceFromUTF16(wrapped));
    DOMDocument* parsed = parser->parse(input.get());
    DOMElement* wrapper = parsed != nullptr && !quiet.fFailed ? parsed->getDocumentElement() : nullptr;
    DOMDocument* target = element->getOwnerDocument();
    if (wrapper != nullptr) {
      for (DOMNode* child = wrapper->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        DOMNode* copy = target->importNode(child, true);
        element->insertBefore(copy, before);
        inserted = true;
      }
    }
  } catch (...) {
  }
  if (parser != nullptr) {
    try {
      parser->release();
    } catch (...) {
    }
  }
  return inserted;
}

DOMDocument* CreateDOMDocument(const mosa::VString& rootName, const mosa::VString& namespaceUri, bool registerIt,
                               const VXMLSettings* settings, XMLZkDoc** record) {
  if (record != nullptr) *record = nullptr;
  if (!rootName.IsEmpty() && !IsValidXMLName(rootName)) return nullptr;
  DOMImplementation* impl = DocImplementation("Core");
  if (impl == nullptr) return nullptr;
  DOMDocument* document = nullptr;
  try {
    document = impl->createDocument(namespaceUri.IsEmpty() ? nullptr : DocChars(namespaceUri),
                                    rootName.IsEmpty() ? nullptr : DocChars(rootName), nullptr);
  } catch (...) {
    return nullptr;
  }
  DOMElement* root = document->getDocumentElement();
  if (registerIt && root != nullptr && XMLMgr::sManager != nullptr) {
    auto* doc = new XMLZkDoc(nullptr, document, root, nullptr);
    XMLMgr::sManager->AddDocument(doc);
    if (settings != nullptr) doc->SetEncoding(settings->fEncoding);
    doc->MakeReference(root);
    if (record != nullptr) *record = doc;
  }
  return document;
}
