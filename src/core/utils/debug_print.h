#pragma once

#include <string_view>

namespace shelvora {

// Writes one line to the debug console (standard error). Start-up and configuration messages go
// here only; events meant for support go through SupportLogger.
void debugPrint(std::string_view line);

}  // namespace shelvora
