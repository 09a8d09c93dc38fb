// Seed writing and the scratch folder of the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zkfuzz {

namespace {

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

void RemoveAt(int dir, const char* name) {
  if (unlinkat(dir, name, 0) == 0) return;
  int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return;
  }
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    RemoveAt(fd, e->d_name);
  }
  closedir(d);
  unlinkat(dir, name, AT_REMOVEDIR);
}

std::string gScratch;

void RemoveScratch() {
  if (!gScratch.empty()) RemoveTree(gScratch);
}

}  // namespace

void RemoveTree(const std::string& path) { RemoveAt(AT_FDCWD, path.c_str()); }

const std::string& ScratchFolder() {
  if (gScratch.empty()) {
    char pattern[] = "/tmp/zkfuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    gScratch = pattern;
    std::atexit(RemoveScratch);
  }
  return gScratch;
}

int Initialize(int* argc, char*** argv, Seeds (*makeSeeds)()) {
  static const char kFlag[] = "-zk_write_seeds=";
  for (int i = 1; i < *argc; ++i) {
    const char* a = (*argv)[i];
    if (std::strncmp(a, kFlag, sizeof kFlag - 1) != 0) continue;
    std::string dir = a + sizeof kFlag - 1;
    mkdir(dir.c_str(), 0755);
    Seeds seeds = makeSeeds();
    for (const Seed& s : seeds) {
      if (!WriteFile(dir + "/seed-" + s.name, s.bytes)) {
        std::fprintf(stderr, "cannot write seed %s in %s\n", s.name.c_str(), dir.c_str());
        std::exit(1);
      }
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), dir.c_str());
    std::exit(0);
  }
  return 0;
}

}  // namespace zkfuzz
