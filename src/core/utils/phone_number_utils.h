#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// When the phone starts with "+" or "00" followed by the dialing code's digits,
// answers the digits after the code (the bare national number); otherwise the
// phone trimmed.
std::string stripExplicitDialingCode(std::string_view phone,
                                     std::optional<std::string_view> dialingCode);

// True when the phone starts with "+" or "00", then the dialing code's digits,
// then at least one more digit.
bool phoneContainsExplicitDialingCode(std::string_view phone,
                                      std::optional<std::string_view> dialingCode);

}  // namespace shelvora
