// A served database without methods, files or parameters (listings hold only the end mark).
#pragma once

#include "server/clientserver/session/ClientRegistry.h"

class NullServedDatabase : public IServedDatabase {
 public:
  bool HasMethod(int32_t) override { return false; }
  int32_t RunMethod(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  Description Describe() override { return Description(); }
  bool ListFolder(int32_t, mosa::VStream& out, mosa::VError&) override { return out.PutByte(0) == 0; }
  bool StructureFileExists(const std::string&) override { return false; }
  int32_t Parameter(bool, int16_t, int32_t, int32_t) override { return 0; }
  void FlushBuffers() override {}
};
