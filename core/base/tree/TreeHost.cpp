// The installed tree host and the default collator.
#include "core/base/tree/TreeHost.h"

namespace oldmosa {

namespace {
ITreeHost gDefaultHost;
ITreeHost* gHost = &gDefaultHost;
TreeCommandsProvider gTreeCommands = nullptr;
}  // namespace

VTreeCommands* ITreeHost::GetTreeCommands(VZkDatabase* context) {
  return gTreeCommands != nullptr ? gTreeCommands(context) : nullptr;
}

void SetTreeCommandsProvider(TreeCommandsProvider provider) { gTreeCommands = provider; }

ITreeHost& GetTreeHost() { return *gHost; }

void SetTreeHost(ITreeHost* host) { gHost = host != nullptr ? host : &gDefaultHost; }

int32_t VTreeDefaultCollator::CompareString(const mosa::VString& a, const mosa::VString& b) const {
  return int32_t(a.CompareToString(b, false));
}

bool VTreeDefaultCollator::EqualString_Like(const mosa::VString& text, const mosa::VString& pattern) const {
  return text.EqualToString_Like(pattern, false);
}

}  // namespace oldmosa
