// The XML library (Xerces-C) is started once per process, on first use.
#pragma once

namespace mosa {

// Starts the XML library when it is not started yet; false when it cannot start.
bool XMLInitialize();

}  // namespace mosa
