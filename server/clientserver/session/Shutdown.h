// Announced shutdown, restart and data-file swap of the server, with notice to every client.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValueBag.h"

class ClientRegistry;
class VZkServerUser;

enum : int16_t { kReqShutdownServer = 91 };

// A copy of the database's start-up parameters, as far as a reopening needs them.
class VShutdownParameters : public mosa::VObject, public mosa::IRefCountable {
 public:
  // The operation bag read when the database reopens ("which_operation", "new_data_file").
  virtual mosa::VValueBag& OperationBag() = 0;
  virtual void SetStructureOpeningMode(int32_t mode) = 0;
};

// What the shutdown code needs of the program.
class IShutdownHost {
 public:
  virtual ~IShutdownHost() = default;
  // A retained copy of the database's start-up parameters; null when it has none.
  virtual VShutdownParameters* CopyStartupParameters() = 0;
  virtual bool IsAdministrator(mosa::IRefCountable* token) = 0;
};

class VShutdownAgent : public mosa::VObject, public mosa::IRefCountable {
 public:
  ~VShutdownAgent() override;
  mosa::VTime shutdownTime;  // null: when the users have gone
  mosa::VTime noticeTime;
  mosa::VString message;     // null: none
  VShutdownParameters* parameters = nullptr;  // retained; none: a plain quit
  mosa::VUUID lastUser;      // null: none
  int32_t kind = 1;
};

// Adds the bag as a server message to every client but the excluded one (null: none).
void PostToAllUsers(ClientRegistry& registry, const mosa::VValueBag& bag, VZkServerUser* excluded);

class ServerShutdown {
 public:
  ServerShutdown(ClientRegistry& registry, IShutdownHost* host, std::function<mosa::VTime()> now = nullptr);
  ~ServerShutdown();
  // The pending agent (not retained; null when none).
  VShutdownAgent* Pending() const { return agent_; }

  VShutdownAgent* AnnounceShutdown(const mosa::VTime& when, const mosa::VString& message,
                                   VShutdownParameters* parameters, const mosa::VUUID& lastUser);
  void ScheduleShutdown(const mosa::VTime& when, const mosa::VString& message, VShutdownParameters* parameters,
                        const mosa::VUUID& lastUser);
  void ShutdownIn(int32_t seconds, const mosa::VString& message, VShutdownParameters* parameters,
                  const mosa::VUUID& lastUser);
  void ShutdownWhenAlone(const mosa::VString& message, VShutdownParameters* parameters, const mosa::VUUID& lastUser);
  // False when there is no database parameters object or no file.
  bool SwapDataFile(int32_t delay, const std::string& newDataFile, const mosa::VString& message);
  void RestartServer(int32_t delay, const mosa::VString& message);
  void NotifyShutdownNow(VZkServerUser* user);
  // Request 91 (administrators only).
  void Install();

 private:
  ClientRegistry& registry_;
  IShutdownHost* host_;
  std::function<mosa::VTime()> now_;
  VShutdownAgent* agent_ = nullptr;
};
