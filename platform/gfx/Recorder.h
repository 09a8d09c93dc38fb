// Recording canvas: a log of the high-level drawing calls made on a canvas, for tests.
#pragma once

#include <string>
#include <vector>

namespace gfx {

class Recorder {
 public:
  void log(std::string line) { calls_.push_back(std::move(line)); }
  const std::vector<std::string>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  // When set, calls are only logged and no pixel changes (a measuring canvas).
  bool logOnly = false;

 private:
  std::vector<std::string> calls_;
};

}  // namespace gfx
