#include "core/config/env.h"

#include <cstdlib>

#include "core/utils/text.h"

namespace shelvora::env {

std::optional<std::string> setting(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr) return std::nullopt;
    std::string value = trim(raw);
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace shelvora::env
