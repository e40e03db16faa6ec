#pragma once

#include <string_view>

namespace shelvora {

// Whether a typed API address may be tested and used: https to any host, plain http only to this
// machine (127.0.0.1, localhost, [::1]), as every request of the HTTP client requires. Surrounding
// blanks are ignored.
bool isAllowedCustomEndpoint(std::string_view url);

}  // namespace shelvora
