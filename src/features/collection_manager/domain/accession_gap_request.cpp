#include "features/collection_manager/domain/accession_gap_request.h"

#include "core/utils/text.h"

namespace shelvora {

std::optional<AccessionGapRequest> accessionGapRequest(std::string_view libraryId, std::string_view prefix,
                                                       std::string_view start, std::string_view end) {
    AccessionGapRequest request;
    request.libraryId = trim(libraryId);
    if (request.libraryId.empty()) return std::nullopt;
    request.prefix = trim(prefix);
    const auto optionalNumber = [](std::string_view text) -> std::optional<std::string> {
        std::string value = trim(text);
        if (value.empty()) return std::nullopt;
        return value;
    };
    request.start = optionalNumber(start);
    request.end = optionalNumber(end);
    return request;
}

std::string accessionGapNumberInput(std::string_view typed) {
    std::string digits;
    for (const char c : typed) {
        if (c >= '0' && c <= '9' && digits.size() < kAccessionGapDigitLimit) digits.push_back(c);
    }
    return digits;
}

}  // namespace shelvora
