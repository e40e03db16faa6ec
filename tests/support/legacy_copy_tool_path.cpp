#include "support/legacy_copy_tool_path.h"

namespace shelvora::testing {

std::filesystem::path legacyCopyToolPath() { return SHELVORA_LEGACY_COPY_TOOL; }

}  // namespace shelvora::testing
