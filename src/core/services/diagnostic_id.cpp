#include "core/services/diagnostic_id.h"

#include "core/utils/text.h"

namespace shelvora {

std::string diagnosticId(std::string_view value) {
    const std::string_view text = trimView(value);
    if (text.empty()) return "missing";
    const std::string shown = text.size() > 6
                                  ? std::string(text.substr(0, 3)) + "..." + std::string(text.substr(text.size() - 3))
                                  : std::string(text);
    return shown + "(len=" + std::to_string(text.size()) + ")";
}

}  // namespace shelvora
