// Low-numbered ports for the web server. There is no separate privileged helper: a process
// that may bind ports below 1024 (root, the CAP_NET_BIND_SERVICE capability, or a system whose
// unprivileged port start is low enough) binds them itself; any other process cannot, and no
// tool is installed to do it for every caller.
#pragma once

#include <cstdint>

// Kept for the start-up and quit sequences (nothing to authorise here).
void InitHelperToolAuthorization();
void ReleaseHelperToolAuthorization();

// Whether this process may bind ports below 1024.
bool IsHelperToolReady();
// Always false: nothing is installed.
bool InstallHelperTool();
// The version of the (in-process) helper: 3 when this process may bind low ports, else false.
bool GetHelperToolVersion(int32_t& version);

// Binds and listens on the IPv4 address (host order) and port; the descriptor in `descriptor`
// when true, which is left untouched on failure.
bool BindLowNumberedPort(uint32_t address, uint16_t port, int& descriptor);

// The decision of IsHelperToolReady from its three inputs: root, the capability, or a port
// start below 1024 (binding a port below that start still fails).
bool MayBindLowPorts(bool root, bool hasBindCapability, int32_t unprivilegedPortStart);
