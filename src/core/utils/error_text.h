#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// An error's sentence as a person reads it: trimmed, without the leading kind labels the stores
// put on refusals ("Bad state: ", "Exception: ", "FileSystemException: ").
std::string withoutErrorKindLabel(std::string_view text);

}  // namespace shelvora
