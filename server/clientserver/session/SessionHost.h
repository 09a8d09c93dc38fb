// The tasks that serve client processes on the server: cooperative tasks started by name that
// give the processor away while they wait. The program maps them onto its language processes;
// FiberSessionHost runs them on fibers of the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk::task {
class Fiber;
}
namespace mosa {
class IRefCountable;
}

class ISessionHost {
 public:
  virtual ~ISessionHost() = default;
  // Starts a task running body; its number, below 1 when it could not be started.
  virtual int32_t StartTask(const std::string& name, std::function<void()> body) = 0;
  // Gives the processor to the other tasks (from a task or from the host's own loop).
  virtual void Yield() = 0;
  // The running task was asked to end.
  virtual bool CurrentTaskDying() = 0;
  // Number of live tasks (language processes) for request 41.
  virtual int32_t CountLiveTasks() = 0;
  // The login token the running task now works under (null: none); the program gives it to the
  // task's process. Tasks never take their starter's.
  virtual void SetCurrentTaskToken(mosa::IRefCountable*) {}
};

class FiberSessionHost : public ISessionHost {
 public:
  FiberSessionHost();
  ~FiberSessionHost() override;
  // Work done once per turn on the host's own stack (polling the layer, accepting).
  void SetIdle(std::function<void()> idle) { idle_ = std::move(idle); }
  int32_t StartTask(const std::string& name, std::function<void()> body) override;
  void Yield() override;
  bool CurrentTaskDying() override;
  int32_t CountLiveTasks() override { return int32_t(tasks_.size()); }
  // One turn: the idle work, then every task once. Only from the thread's own stack.
  void RunTurn();
  // Asks every task to end and runs turns until they have (at most the given number).
  void StopAll(int turns = 10000);

 private:
  struct Task {
    int32_t number;
    std::string name;
    std::function<void()> body;
    std::unique_ptr<zk::task::Fiber> fiber;
    bool dying = false;
  };
  static void Entry(void* arg);
  std::vector<std::unique_ptr<Task>> tasks_;
  std::function<void()> idle_;
  Task* current_ = nullptr;
  int32_t next_ = 1;
  bool inTurn_ = false;
};
