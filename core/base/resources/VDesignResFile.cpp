// The design resource file.
#include "core/base/resources/VDesignResFile.h"

namespace oldmosa {

VDesignResFile::~VDesignResFile() = default;

int32_t VDesignResFile::GetCharSet() { return 0; }

}  // namespace oldmosa
