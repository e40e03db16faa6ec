#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/services/implementations/cloud/cloud_request.h"

namespace shelvora::cloud {

// A query in the given order with form encoding: like CloudQuery, but a space becomes "+", as
// the public-side endpoints expect. Empty values are still written ("key=").
inline std::string formQuery(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        out += out.empty() ? "?" : "&";
        for (const auto* part : {&name, &value}) {
            out += formEncode(*part);
            if (part == &name) out += "=";
        }
    }
    return out;
}

}  // namespace shelvora::cloud
