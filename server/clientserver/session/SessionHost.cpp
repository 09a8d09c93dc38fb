// Session tasks on fibers.
#include "server/clientserver/session/SessionHost.h"

#include "platform/task/Fiber.h"

FiberSessionHost::FiberSessionHost() = default;

FiberSessionHost::~FiberSessionHost() { StopAll(); }

void FiberSessionHost::Entry(void* arg) {
  auto* t = static_cast<Task*>(arg);
  t->body();
}

int32_t FiberSessionHost::StartTask(const std::string& name, std::function<void()> body) {
  auto t = std::make_unique<Task>();
  t->number = next_++;
  t->name = name;
  t->body = std::move(body);
  t->fiber = zk::task::Fiber::Create(&Entry, t.get(), 512 * 1024);
  if (!t->fiber) return -1;
  int32_t n = t->number;
  tasks_.push_back(std::move(t));
  return n;
}

void FiberSessionHost::Yield() {
  if (!zk::task::Fiber::Current()->IsRoot()) {
    zk::task::Fiber::YieldToRoot();
    return;
  }
  if (!inTurn_) RunTurn();
}

bool FiberSessionHost::CurrentTaskDying() { return current_ != nullptr && current_->dying; }

void FiberSessionHost::RunTurn() {
  if (inTurn_ || !zk::task::Fiber::Current()->IsRoot()) return;
  inTurn_ = true;
  if (idle_) idle_();
  // Tasks started during the turn run from the next one.
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count && i < tasks_.size(); ++i) {
    current_ = tasks_[i].get();
    current_->fiber->Resume();
    current_ = nullptr;
  }
  for (size_t i = 0; i < tasks_.size();) {
    if (tasks_[i]->fiber->GetState() == zk::task::FiberState::kFinished)
      tasks_.erase(tasks_.begin() + long(i));
    else
      ++i;
  }
  inTurn_ = false;
}

void FiberSessionHost::StopAll(int turns) {
  for (auto& t : tasks_) t->dying = true;
  for (int i = 0; i < turns && !tasks_.empty(); ++i) RunTurn();
  // What still runs is unwound (its destructors may still wait a few turns).
  for (auto& t : tasks_) t->fiber->RequestAbort();
  for (int i = 0; i < turns && !tasks_.empty(); ++i) RunTurn();
  tasks_.clear();
}
