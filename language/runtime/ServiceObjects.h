// Per-process and per-database service objects that the language contexts and roots keep.
// The named-set and named-selection lists are the language values' own, and the XML value
// settings are real; the others are empty stand-ins: the subsystems that own them (files, SQL,
// web, graphs, users) turn them into the real classes in place.
#pragma once

#include "language/runtime/Semaphores.h"
#include "language/values/sets/NamedSets.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

#define ZK_EMPTY_SERVICE_OBJECT(Name) \
  class Name : public mosa::VObject, public mosa::IRefCountable {}

ZK_EMPTY_SERVICE_OBJECT(VZkFileManager);
ZK_EMPTY_SERVICE_OBJECT(VGraphSVG);
ZK_EMPTY_SERVICE_OBJECT(VEnvironmentVariables);
ZK_EMPTY_SERVICE_OBJECT(VZkUserLock);
ZK_EMPTY_SERVICE_OBJECT(VCallScriptPHP);
ZK_EMPTY_SERVICE_OBJECT(VZkHTTPClient);
ZK_EMPTY_SERVICE_OBJECT(VAuthenticationInfos);

#undef ZK_EMPTY_SERVICE_OBJECT

// How XML text is written: one set per language process, per SAX writer and per DOM document.
class VXMLSettings : public mosa::VObject, public mosa::IRefCountable {
 public:
  VXMLSettings() = default;
  VXMLSettings(const VXMLSettings&) = default;
  VXMLSettings& operator=(const VXMLSettings&) = default;

  mosa::VString fEncoding{"UTF-8"};
  bool fIndent = true;
  bool fStandalone = false;
  int32_t fStringEncoding = 1;  // 1 escaped, 2 raw
  int32_t fDateEncoding = 1;    // 1 to 5
  int32_t fTimeEncoding = 1;    // 1 to 5
  bool fDataURIPrefix = false;  // base64 texts start with "data:;base64," where allowed
  bool fPictureAsPNG = true;
};
