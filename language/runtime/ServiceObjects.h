// Per-process and per-database service objects that the language contexts and roots keep.
// Empty stand-ins: the subsystems that own them (sets and named selections, files, XML, SQL,
// web, graphs, users) turn them into the real classes in place.
#pragma once

#include "language/runtime/Semaphores.h"
#include "platform/mosa/core/VObject.h"

#define ZK_EMPTY_SERVICE_OBJECT(Name) \
  class Name : public mosa::VObject, public mosa::IRefCountable {}

ZK_EMPTY_SERVICE_OBJECT(VNamedSetList);
ZK_EMPTY_SERVICE_OBJECT(VNamedSelectionList);
ZK_EMPTY_SERVICE_OBJECT(VZkFileManager);
ZK_EMPTY_SERVICE_OBJECT(VGraphSVG);
ZK_EMPTY_SERVICE_OBJECT(VXMLSettings);
ZK_EMPTY_SERVICE_OBJECT(VEnvironmentVariables);
ZK_EMPTY_SERVICE_OBJECT(VZkUserLock);
ZK_EMPTY_SERVICE_OBJECT(VCallScriptPHP);
ZK_EMPTY_SERVICE_OBJECT(VZkHTTPClient);
ZK_EMPTY_SERVICE_OBJECT(VAuthenticationInfos);

#undef ZK_EMPTY_SERVICE_OBJECT
