// Group checks: 1,000 groups in 200 chains nested 5 deep, a user at the bottom of half of the
// chains, asked for the top group of each chain; beside PostgreSQL's pg_has_role on the same
// roles (a throw-away cluster on a Unix socket in a temporary folder, run as "postgres" when
// this program runs as root). Without PostgreSQL the peer's benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "design/toolbox/security/VSecurityManager.h"
#include "design/toolbox/tests/SecurityTestSupport.h"

extern char** environ;

namespace {

constexpr int kChains = 200;
constexpr int kDepth = 5;
constexpr char kPostgresBin[] = "/usr/lib/postgresql/15/bin/";

struct Groups {
  securitytest::MemoryContainer container;
  std::unique_ptr<VSecurityManager> manager;
  int32_t user = 0;
  std::vector<int32_t> tops;

  Groups() {
    manager = std::make_unique<VSecurityManager>(&container);
    manager->InitNew();
    user = manager->CreateUser(kDesignerSide, mosa::VString("member"));
    for (int c = 0; c < kChains; ++c) {
      int32_t below = 0;
      for (int d = 0; d < kDepth; ++d) {
        const std::string name = "g" + std::to_string(c) + "_" + std::to_string(d);
        const int32_t id = manager->CreateGroup(kDesignerSide, mosa::VString(name.c_str()));
        std::vector<int32_t> members;
        if (d == 0 && c % 2 == 0) members.push_back(user);
        if (below != 0) members.push_back(below);
        manager->SetGroupProperties(id, mosa::VString(name.c_str()), 0, &members);
        below = id;
      }
      tops.push_back(below);
    }
  }
};

Groups& SharedGroups() {
  static Groups groups;
  return groups;
}

void BM_IsMemberOfGroup(benchmark::State& state) {
  Groups& g = SharedGroups();
  size_t i = 0, members = 0;
  for (auto _ : state) {
    members += g.manager->IsMemberOfGroup(g.tops[i], g.user) ? 1 : 0;
    i = (i + 1) % g.tops.size();
  }
  benchmark::DoNotOptimize(members);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsMemberOfGroup);

// ---- The peer

int Run(const std::vector<std::string>& args, bool asPostgres) {
  std::vector<std::string> all;
  if (asPostgres) all = {"/usr/sbin/runuser", "-u", "postgres", "--"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Postgres {
 public:
  Postgres() {
    if (!std::filesystem::exists(std::string(kPostgresBin) + "initdb")) return;
    char pattern[] = "/tmp/zk-pg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    fFolder = pattern;
    fAsPostgres = getuid() == 0;
    if (fAsPostgres) {
      if (passwd* pw = getpwnam("postgres")) {
        if (chown(fFolder.c_str(), pw->pw_uid, pw->pw_gid) != 0) return;
      } else {
        return;
      }
    }
    const std::string data = fFolder + "/data";
    if (Run({std::string(kPostgresBin) + "initdb", "-D", data, "-A", "trust", "-U", "bench"}, fAsPostgres) != 0) return;
    if (Run({std::string(kPostgresBin) + "pg_ctl", "-D", data, "-w", "-l", fFolder + "/log", "-o",
             "-k " + fFolder + " -c listen_addresses=''", "start"},
            fAsPostgres) != 0)
      return;
    fStarted = true;
    fConnection = PQconnectdb(("host=" + fFolder + " user=bench dbname=postgres").c_str());
    if (PQstatus(fConnection) != CONNECTION_OK) return;
    std::string sql = "BEGIN; CREATE ROLE member;";
    for (int c = 0; c < kChains; ++c)
      for (int d = 0; d < kDepth; ++d) {
        const std::string name = "g" + std::to_string(c) + "_" + std::to_string(d);
        sql += "CREATE ROLE " + name + ";";
        if (d == 0 && c % 2 == 0) sql += "GRANT " + name + " TO member;";
        if (d > 0) sql += "GRANT " + name + " TO g" + std::to_string(c) + "_" + std::to_string(d - 1) + ";";
      }
    sql += "COMMIT;";
    PGresult* r = PQexec(fConnection, sql.c_str());
    fReady = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  ~Postgres() {
    if (fConnection != nullptr) PQfinish(fConnection);
    if (fStarted) Run({std::string(kPostgresBin) + "pg_ctl", "-D", fFolder + "/data", "-w", "-m", "immediate", "stop"}, fAsPostgres);
    if (!fFolder.empty()) std::filesystem::remove_all(fFolder);
  }
  PGconn* Connection() const { return fReady ? fConnection : nullptr; }

 private:
  std::string fFolder;
  bool fAsPostgres = false;
  bool fStarted = false;
  bool fReady = false;
  PGconn* fConnection = nullptr;
};

Postgres& SharedPostgres() {
  static Postgres postgres;
  return postgres;
}

std::string Top(size_t chain) { return "g" + std::to_string(chain) + "_" + std::to_string(kDepth - 1); }

// One check per round trip (a prepared statement on the Unix socket).
void BM_PgHasRolePerQuery(benchmark::State& state) {
  PGconn* pg = SharedPostgres().Connection();
  if (pg == nullptr) {
    state.SkipWithError("PostgreSQL is not available");
    return;
  }
  PQclear(PQprepare(pg, "check", "SELECT pg_has_role('member', $1, 'MEMBER')", 1, nullptr));
  size_t i = 0, members = 0;
  std::vector<std::string> tops;
  for (int c = 0; c < kChains; ++c) tops.push_back(Top(size_t(c)));
  for (auto _ : state) {
    const char* values[] = {tops[i].c_str()};
    PGresult* r = PQexecPrepared(pg, "check", 1, values, nullptr, nullptr, 0);
    members += PQgetvalue(r, 0, 0)[0] == 't' ? 1 : 0;
    PQclear(r);
    i = (i + 1) % tops.size();
  }
  PQclear(PQexec(pg, "DEALLOCATE check"));
  benchmark::DoNotOptimize(members);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PgHasRolePerQuery);

// All 200 checks in one query: the server's own cost per check, without the round trips.
void BM_PgHasRoleInOneQuery(benchmark::State& state) {
  PGconn* pg = SharedPostgres().Connection();
  if (pg == nullptr) {
    state.SkipWithError("PostgreSQL is not available");
    return;
  }
  std::string list = "{";
  for (int c = 0; c < kChains; ++c) list += (c > 0 ? "," : "") + Top(size_t(c));
  list += "}";
  const char* values[] = {list.c_str()};
  for (auto _ : state) {
    PGresult* r = PQexecParams(
        pg, "SELECT count(*) FROM unnest($1::text[]) AS g WHERE pg_has_role('member', g, 'MEMBER')", 1, nullptr,
        values, nullptr, nullptr, 0);
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  state.SetItemsProcessed(state.iterations() * kChains);
}
BENCHMARK(BM_PgHasRoleInOneQuery);

}  // namespace
