#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// Standard alphabet with "=" padding.
std::string base64Encode(std::string_view bytes);
// Nothing when the text is not valid padded base64.
std::optional<std::string> base64Decode(std::string_view text);

std::string hexEncodeLower(std::string_view bytes);

}  // namespace shelvora
