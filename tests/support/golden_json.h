#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/fixture_files.h"

namespace shelvora::testing {

// Compares a JSON value, key order included, with the golden file below tests/fixtures (written
// with two-space indentation). With SHELVORA_UPDATE_GOLDEN=1 in the environment the file is
// rewritten instead; review the difference before committing it.
inline void expectMatchesGolden(std::string_view relative, const nlohmann::ordered_json& actual) {
    const std::string text = actual.dump(2) + "\n";
    const auto path = fixturePath(relative);
    if (const char* update = std::getenv("SHELVORA_UPDATE_GOLDEN"); update && std::string_view(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    const std::string expected = readFile(path);
    if (expected == text) return;
    std::istringstream want(expected);
    std::istringstream got(text);
    std::string wantLine;
    std::string gotLine;
    for (int line = 1;; ++line) {
        const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        if (!moreWant && !moreGot) break;
        if (!moreWant || !moreGot || wantLine != gotLine) {
            ADD_FAILURE() << relative << " differs at line " << line << "\n  golden: " << (moreWant ? wantLine : "<end>")
                          << "\n  actual: " << (moreGot ? gotLine : "<end>");
            return;
        }
    }
}

}  // namespace shelvora::testing
