#pragma once

#include <filesystem>

namespace shelvora::testing {

// The legacy copy tool built beside the tests and benchmarks. Its path lives in one small source
// file, so the compiler cache shares every other object between checkouts in other folders.
std::filesystem::path legacyCopyToolPath();

}  // namespace shelvora::testing
