#include "core/utils/linear_pattern.h"

#include <re2/re2.h>

namespace shelvora {

std::optional<std::vector<std::string>> fullMatchGroups(const re2::RE2& pattern, std::string_view text) {
    const int count = pattern.NumberOfCapturingGroups();
    if (count < 0) return std::nullopt;
    std::vector<std::string> groups(static_cast<std::size_t>(count));
    std::vector<re2::RE2::Arg> args(groups.size());
    std::vector<const re2::RE2::Arg*> argPointers(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        args[i] = &groups[i];
        argPointers[i] = &args[i];
    }
    if (!re2::RE2::FullMatchN(re2::StringPiece(text.data(), text.size()), pattern, argPointers.data(), count)) {
        return std::nullopt;
    }
    return groups;
}

}  // namespace shelvora
