// Notices of resource changes: registration by pair, delivery to the registering process,
// notices caused by notices, ended processes.
#include "language/values/notices/ResourceNotices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kForm = 0x464F5A6B;  // 'FOZk'
constexpr uint32_t kList = 0x4C495354;  // 'LIST'

struct Processes : IResourceNoticeProcesses {
  int16_t current = 1;
  int16_t count = 3;
  std::set<int16_t> ended;
  int16_t GetCurrentProcessNumber() override { return current; }
  int16_t CountProcessRecords() override { return count; }
  bool IsProcessEnded(int16_t p) override { return ended.count(p) != 0; }
};

std::vector<std::string> gSeen;
Processes* gProcs = nullptr;

void Record(uint32_t, int32_t id, int16_t kind) {
  gSeen.push_back("p" + std::to_string(gProcs->current) + ":" + std::to_string(id) + "/" + std::to_string(kind));
}
// Removing resource 1 removes resource 2 of the same type too.
void Cascade(uint32_t type, int32_t id, int16_t kind) {
  Record(type, id, kind);
  if (id == 1) NotifyResourceChange(type, 2, kResourceRemoved);
}

class ResourceNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    gProcs = &procs_;
    SetResourceNoticeProcesses(&procs_);
  }
  void TearDown() override {
    for (int16_t p = 1; p <= 3; ++p) {
      procs_.current = p;
      ForgetProcessListeners();
    }
    SetResourceNoticeProcesses(nullptr);
  }
  void RunAs(int16_t p) {
    procs_.current = p;
    RunResourceNotices();
  }
  Processes procs_;
};

TEST_F(ResourceNotices, LaterRegistrationTakesTheEntryOver) {
  procs_.current = 1;
  RegisterResourceListener(kForm, Record);
  procs_.current = 2;
  RegisterResourceListener(kForm, Record);
  NotifyResourceChange(kForm, 7, kResourceWritten);
  NotifyResourceChange(kList, 8, kResourceWritten);  // nobody registered
  RunAs(1);
  EXPECT_TRUE(gSeen.empty());
  RunAs(2);
  EXPECT_EQ(gSeen, std::vector<std::string>{"p2:7/1"});
}

TEST_F(ResourceNotices, NoticesCausedByANoticeRunInTheSamePass) {
  procs_.current = 3;
  RegisterResourceListener(kForm, Cascade);
  procs_.current = 1;
  NotifyResourceChange(kForm, 1, kResourceRemoved);  // made by another process
  EXPECT_TRUE(gSeen.empty());
  RunAs(3);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"p3:1/4", "p3:2/4"}));
}

TEST_F(ResourceNotices, EndedProcessesGetNothing) {
  procs_.current = 2;
  RegisterResourceListener(kForm, Record);
  procs_.ended.insert(2);
  NotifyResourceChange(kForm, 5, kResourceAdded);
  RunAs(2);
  EXPECT_TRUE(gSeen.empty());
  procs_.ended.clear();
  ForgetProcessListeners();
  NotifyResourceChange(kForm, 6, kResourceAdded);
  RunAs(2);
  EXPECT_TRUE(gSeen.empty());
  // A process number beyond the records is skipped too.
  procs_.current = 3;
  RegisterResourceListener(kList, Record);
  procs_.count = 2;
  NotifyResourceChange(kList, 9, kResourcesOfTypeRemoved);
  procs_.count = 3;
  RunAs(3);
  EXPECT_TRUE(gSeen.empty());
}

}  // namespace
