#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// SHA-256 of the bytes (32 raw bytes) and its lower-case hexadecimal form.
std::string sha256Bytes(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

}  // namespace shelvora
