// Per-process and per-database service objects that the language contexts and roots keep.
// The named-set and named-selection lists are the language values' own; the others are empty
// stand-ins: the subsystems that own them (files, XML, SQL, web, graphs, users) turn them into
// the real classes in place.
#pragma once

#include "language/runtime/Semaphores.h"
#include "language/values/sets/NamedSets.h"
#include "platform/mosa/core/VObject.h"

#define ZK_EMPTY_SERVICE_OBJECT(Name) \
  class Name : public mosa::VObject, public mosa::IRefCountable {}

ZK_EMPTY_SERVICE_OBJECT(VZkFileManager);
ZK_EMPTY_SERVICE_OBJECT(VGraphSVG);
ZK_EMPTY_SERVICE_OBJECT(VXMLSettings);
ZK_EMPTY_SERVICE_OBJECT(VEnvironmentVariables);
ZK_EMPTY_SERVICE_OBJECT(VZkUserLock);
ZK_EMPTY_SERVICE_OBJECT(VCallScriptPHP);
ZK_EMPTY_SERVICE_OBJECT(VZkHTTPClient);
ZK_EMPTY_SERVICE_OBJECT(VAuthenticationInfos);

#undef ZK_EMPTY_SERVICE_OBJECT
