#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// The key of the cloud backup text table that tells the user about a failure code. Known codes
// come from one explicit table; only codes it lacks fall back to substring rules ("cancel",
// "mismatch", ... in a fixed order), and a code matching none of them gives "failed".
std::string cloudBackupTextKeyForCode(std::string_view code);

}  // namespace shelvora
