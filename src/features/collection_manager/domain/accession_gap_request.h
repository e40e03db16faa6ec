#pragma once

#include <optional>
#include <string>
#include <string_view>

// The gap finder's inputs as they go to the register's gap search.
namespace shelvora {

inline constexpr std::size_t kAccessionGapPrefixLimit = 120;
inline constexpr std::size_t kAccessionGapDigitLimit = 9;

struct AccessionGapRequest {
    std::string libraryId;
    std::string prefix;  // trimmed, possibly empty; always sent
    std::optional<std::string> start;  // none when left empty
    std::optional<std::string> end;
};

// The request of the typed inputs; none when no library is chosen.
std::optional<AccessionGapRequest> accessionGapRequest(std::string_view libraryId, std::string_view prefix,
                                                       std::string_view start, std::string_view end);

// A number field's text as it may stand: decimal digits only, at most nine of them.
std::string accessionGapNumberInput(std::string_view typed);

}  // namespace shelvora
