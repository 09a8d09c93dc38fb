// A remote client's requests on the files and folders of the server's numbered folder kinds:
// whole documents (42, 43), uploads with both forks (55), deleting, creating and renaming (56,
// 57, 59, 60, 61). Paths are given in the colon form relative to the folder of the kind.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VMemoryBuffer.h"
#include "platform/mosa/core/VString.h"

struct VZkRemoteConnection;
class CZkProc;
class VProgressIndicator;

// Bytes of one upload chunk.
constexpr int32_t kUploadChunkSize = 8142;

// A relative colon path (":a:b", "a:b", "name") in the slash form the server reads ("a/b"),
// with '%' and characters outside the plain set escaped. False for a path that climbs (":" runs)
// or is empty.
bool RemotePathOf(const mosa::VString& colonPath, std::string& slashPath);

// Request 42 on the connection's main process: the buffer receives the document (emptied on a
// failure).
mosa::VError GetRemoteDocument(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& name,
                               mosa::VMemoryBuffer& buffer);
// Request 43; a negative count raises and answers -3 without sending.
mosa::VError PutRemoteDocument(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& name,
                               const void* bytes, int32_t count);

// Request 55 for the given server process (null: the connection's main process). The local
// file's data fork and, with withResourceFork, the resource fork of its sidecar are sent in
// chunks of kUploadChunkSize bytes; a stop of the indicator ends the transfer without error.
mosa::VError UploadRemoteFile(VZkRemoteConnection* db, const std::string& localFile, int32_t folderKind,
                              const mosa::VString& path, bool withResourceFork, VProgressIndicator* progress,
                              CZkProc* process = nullptr);

mosa::VError DeleteRemoteFile(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                              CZkProc* process = nullptr);
mosa::VError DeleteRemoteFolder(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                                bool withContents, CZkProc* process = nullptr);
mosa::VError CreateRemoteFolder(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                                CZkProc* process = nullptr);
mosa::VError RenameRemoteFolder(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                                const mosa::VString& newName, CZkProc* process = nullptr);
mosa::VError RenameRemoteFile(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                              const mosa::VString& newName, CZkProc* process = nullptr);
