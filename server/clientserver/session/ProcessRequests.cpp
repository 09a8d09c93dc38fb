// Handlers of the plug-in, backup, journal and server-process requests.
#include "server/clientserver/session/ProcessRequests.h"

#include <climits>
#include <cstdlib>
#include <new>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VString.h"

namespace {

constexpr mosa::VError kJournalNoFile = mosa::MakeVError(mosa::FourCC("mosa"), 614);
constexpr mosa::VError kJournalNoFolder = mosa::MakeVError(mosa::FourCC("mosa"), 607);

bool ReadText(mosa::VStream& in, std::string& out) {
  mosa::VString s;
  if (s.ReadFromStream(&in) != 0) return false;
  out = s.ToUTF8();
  return true;
}

int64_t Remaining(mosa::VStream& in) { return in.GetSize() - in.GetPos(); }

// Reads an announced length and that many bytes; -108 above the limit or what the body holds.
int16_t ReadBlock(mosa::VStream& in, int32_t limit, std::vector<uint8_t>& out) {
  int32_t length = 0;
  if (in.GetLong(length) != 0) return -1;
  if (length < 0 || length > limit || length > Remaining(in)) return kNoMemory;
  try {
    out.resize(size_t(length));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (length > 0 && in.GetExactly(out.data(), length) != 0) return -1;
  return 0;
}

void PutBlock(mosa::VStream& out, const std::vector<uint8_t>& bytes) {
  out.PutLong(int32_t(bytes.size()));
  if (!bytes.empty()) out.PutData(bytes.data(), int64_t(bytes.size()));
}

struct ProcessRequestHandlers {
  ClientRegistry& registry;
  IServerProcesses* processes;
  IServerPlugins* plugins;
  IServerBackup* backup;

  bool Administrator(SessionTask& task) const {
    return processes != nullptr && task.token != nullptr && processes->IsAdministrator(task.token);
  }

  void ClientPlugins(VZkRequestReply& reply, SessionTask& task) {
    if (plugins == nullptr) return reply.SetReplyStatus(kNoHandler);
    plugins->ClientPlugins(task.token);
  }

  void PluginData(VZkRequestReply& reply, SessionTask&, bool send) {
    if (plugins == nullptr) return reply.SetReplyStatus(kNoHandler);
    mosa::VStream& in = *reply.GetRequestStream();
    PluginEventRecord record;
    int16_t id = 0;
    in.GetLong(reinterpret_cast<int32_t&>(record.first));
    in.GetWord(record.second);
    if (in.GetWord(id) != 0) return reply.SetReplyStatus(-1);
    std::vector<uint8_t> data;
    if (send) {
      const int16_t r = ReadBlock(in, registry.MaxRequestBody(), data);
      if (r != 0) return reply.SetReplyStatus(r);
    }
    const int32_t plugin = plugins->FindLoaded(id);
    if (plugin < 0) return;
    record.clientId = reply.GetClientId();
    record.process = processes != nullptr ? processes->CurrentProcessNumber() : 0;
    if (send) {
      record.length = int32_t(data.size());
      record.data = data.data();
      plugins->Call(plugin, kPluginEventTakeData, record);
      reply.SetReplyStatus(0);
      return;
    }
    plugins->Call(plugin, kPluginEventGetData, record);
    mosa::VStream& out = *reply.GetReplyStream();
    if (record.data == nullptr) {
      out.PutLong(0);
    } else if (record.length < 0 || record.length > registry.MaxRequestBody()) {
      reply.SetReplyStatus(kNoMemory);
    } else {
      out.PutLong(record.length);
      if (record.length > 0) out.PutData(record.data, record.length);
    }
    // The plug-in frees its block.
    plugins->Call(plugin, kPluginEventFreeData, record);
  }

  void Journal(VZkRequestReply& reply, SessionTask& task) {
    if (!Administrator(task)) return reply.SetReplyStatus(kNotYet);
    if (backup == nullptr) return reply.SetReplyStatus(kNoHandler);
    std::string path;
    ReadText(*reply.GetRequestStream(), path);
    int64_t result = 0;
    if (path.empty()) {
      result = backup->StopJournal();
    } else {
      result = CheckJournalPath(path, backup->DatabaseFolder());
      if (result == 0) result = backup->SetNextJournalFile(path);
    }
    reply.GetReplyStream()->PutLong8(result);
  }

  void BackupNow(VZkRequestReply& reply, SessionTask& task) {
    if (!Administrator(task)) return reply.SetReplyStatus(kNotYet);
    if (backup == nullptr) return reply.SetReplyStatus(kNoHandler);
    if (backup->ServerState() == kServerStateNoBackup) return reply.SetReplyStatus(kStatusBackupUnavailable);
    backup->ClearResult();
    backup->StartBackupNow();
    while (!backup->IsRunning()) registry.Host().Yield();
    while (backup->IsRunning()) registry.Host().Yield();
    reply.GetReplyStream()->PutWord(backup->TakeResult());
  }

  void BackupSettings(VZkRequestReply& reply, SessionTask&) {
    if (backup == nullptr) return reply.SetReplyStatus(kNoHandler);
    uint8_t asText = 0;
    reply.GetRequestStream()->GetByte(asText);
    if (asText != 0) {
      mosa::VString(backup->SettingsText().c_str()).WriteToStream(reply.GetReplyStream());
    } else {
      PutBlock(*reply.GetReplyStream(), backup->SettingsRecord());
    }
  }

  void SetBackupSettings(VZkRequestReply& reply, SessionTask& task) {
    if (!Administrator(task)) return reply.SetReplyStatus(kNotYet);
    if (backup == nullptr) return reply.SetReplyStatus(kNoHandler);
    mosa::VStream& in = *reply.GetRequestStream();
    uint8_t asText = 0;
    in.GetByte(asText);
    if (asText != 0) {
      std::string text;
      if (!ReadText(in, text)) return reply.SetReplyStatus(-1);
      reply.GetReplyStream()->PutLong8(backup->TakeSettingsText(text));
      return;
    }
    std::vector<uint8_t> block;
    const int16_t r = ReadBlock(in, registry.MaxRequestBody(), block);
    if (r != 0) return reply.SetReplyStatus(r);
    backup->TakeSettingsRecord(block.data(), int32_t(block.size()));
    reply.SetReplyStatus(0);
  }

  void LastBackup(VZkRequestReply& reply, SessionTask&) {
    if (backup == nullptr) return reply.SetReplyStatus(kNoHandler);
    PutBlock(*reply.GetReplyStream(), backup->LastBackupStamp());
  }

  void CurrentJournal(VZkRequestReply& reply, SessionTask&) {
    if (backup == nullptr) return reply.SetReplyStatus(kNoHandler);
    mosa::VString(backup->CurrentJournalFile().c_str()).WriteToStream(reply.GetReplyStream());
  }

  void RunMethod(VZkRequestReply& reply, SessionTask& task) {
    if (processes == nullptr) return reply.SetReplyStatus(kNoHandler);
    mosa::VStream& in = *reply.GetRequestStream();
    ServerMethodStart start;
    int32_t ignored = 0;
    uint8_t unique = 0;
    if (!ReadText(in, start.method) || !ReadText(in, start.processName) || in.GetLong(start.stackSize) != 0 ||
        in.GetLong(ignored) != 0 || in.GetWord(start.parameterCount) != 0 || in.GetByte(unique) != 0)
      return reply.SetReplyStatus(-1);
    const int16_t r = ReadBlock(in, registry.MaxRequestBody(), start.parameters);
    if (r != 0) return reply.SetReplyStatus(r);
    if (start.parameterCount < 0) return reply.SetReplyStatus(-1);
    int32_t number = 0;
    int16_t status = 0;
    if (unique != 0) number = processes->FindProcessByName(start.processName);
    if (number == 0 && processes->MethodExists(start.method)) {
      start.clientId = reply.GetClientId();
      start.token = task.token;
      start.user = task.user;
      number = processes->StartMethod(start, status);
    }
    reply.SetReplyStatus(status);
    reply.GetReplyStream()->PutLong(number);
  }

  void FindProcess(VZkRequestReply& reply, SessionTask&) {
    if (processes == nullptr) return reply.SetReplyStatus(kNoHandler);
    std::string name;
    if (!ReadText(*reply.GetRequestStream(), name)) return reply.SetReplyStatus(-1);
    reply.GetReplyStream()->PutWord(int16_t(processes->FindProcessByName(name)));
  }

  void Variables(VZkRequestReply& reply, SessionTask& task, bool write) {
    if (processes == nullptr) return reply.SetReplyStatus(kNoHandler);
    mosa::VStream& in = *reply.GetRequestStream();
    std::string component;
    if (!ReadText(in, component)) return reply.SetReplyStatus(-1);
    std::vector<uint8_t> block;
    const int16_t r = ReadBlock(in, registry.MaxRequestBody(), block);
    if (r != 0) return reply.SetReplyStatus(r);
    if (write) {
      reply.SetReplyStatus(processes->WriteVariables(component, block.data(), int32_t(block.size()), task.token));
      return;
    }
    std::vector<uint8_t> out;
    const int16_t status = processes->ReadVariables(component, block.data(), int32_t(block.size()), out, task.token);
    reply.SetReplyStatus(status);
    if (status == 0) PutBlock(*reply.GetReplyStream(), out);
  }

  void AbortProgress(VZkRequestReply& reply, SessionTask&) {
    if (processes == nullptr) return reply.SetReplyStatus(kNoHandler);
    mosa::VUUID id;
    int32_t command = 0;
    if (id.ReadFromStream(reply.GetRequestStream()) != 0 || reply.GetRequestStream()->GetLong(command) != 0)
      return reply.SetReplyStatus(-1);
    if (command == 1) processes->AbortProgress(id);
  }
};

}  // namespace

mosa::VError CheckJournalPath(const std::string& path, const std::string& folder) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return kJournalNoFile;
  if (path[0] != '/' || path.find("/../") != std::string::npos || path.find("/./") != std::string::npos)
    return mosa::VE_MOSA_ACCESS_DENIED;
  const std::string parent = path.substr(0, slash == 0 ? 1 : slash);
  char resolvedParent[PATH_MAX], resolvedRoot[PATH_MAX];
  if (realpath(parent.c_str(), resolvedParent) == nullptr) return kJournalNoFolder;
  if (folder.empty() || realpath(folder.c_str(), resolvedRoot) == nullptr) return mosa::VE_MOSA_ACCESS_DENIED;
  const std::string p = resolvedParent, root = resolvedRoot;
  if (p != root && p.compare(0, root.size() + 1, root + "/") != 0) return mosa::VE_MOSA_ACCESS_DENIED;
  return 0;
}

void InstallProcessRequests(ClientRegistry& registry, IServerProcesses* processes, IServerPlugins* plugins,
                            IServerBackup* backup) {
  auto h = std::make_shared<ProcessRequestHandlers>(ProcessRequestHandlers{registry, processes, plugins, backup});
  using H = ProcessRequestHandlers;
  auto bind = [&](int16_t code, void (H::*fn)(VZkRequestReply&, SessionTask&)) {
    registry.RegisterHandler(code, [h, fn](VZkRequestReply& r, SessionTask& t) { ((*h).*fn)(r, t); });
  };
  bind(kReqClientPlugins, &H::ClientPlugins);
  registry.RegisterHandler(kReqUserCount, [&registry](VZkRequestReply& r, SessionTask&) {
    r.GetReplyStream()->PutLong(int32_t(registry.UserCount()));
  });
  registry.RegisterHandler(kReqPluginData, [h](VZkRequestReply& r, SessionTask& t) { h->PluginData(r, t, false); });
  registry.RegisterHandler(kReqPluginSendData, [h](VZkRequestReply& r, SessionTask& t) { h->PluginData(r, t, true); });
  bind(kReqJournalPath, &H::Journal);
  bind(kReqBackupNow, &H::BackupNow);
  bind(kReqBackupSettings, &H::BackupSettings);
  bind(kReqSetBackupSettings, &H::SetBackupSettings);
  bind(kReqLastBackup, &H::LastBackup);
  bind(kReqCurrentJournal, &H::CurrentJournal);
  bind(kReqRunMethod, &H::RunMethod);
  bind(kReqFindProcess, &H::FindProcess);
  registry.RegisterHandler(kReqWriteVariables, [h](VZkRequestReply& r, SessionTask& t) { h->Variables(r, t, true); });
  registry.RegisterHandler(kReqReadVariables, [h](VZkRequestReply& r, SessionTask& t) { h->Variables(r, t, false); });
  bind(kReqAbortProgress, &H::AbortProgress);
}
