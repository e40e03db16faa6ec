#include "core/domain/data_quality/quality_diagnostic_cause.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

std::string causeTypeName(const std::exception& error) {
    if (dynamic_cast<const FormatError*>(&error) || dynamic_cast<const nlohmann::json::parse_error*>(&error)) {
        return "FormatError";
    }
    if (dynamic_cast<const nlohmann::json::exception*>(&error)) return "JsonError";
    if (dynamic_cast<const sqlite::SqliteError*>(&error)) return "SqliteError";
    if (dynamic_cast<const StateError*>(&error)) return "StateError";
    if (dynamic_cast<const cloud::CloudServiceError*>(&error)) return "CloudServiceError";
    if (dynamic_cast<const std::invalid_argument*>(&error)) return "ArgumentError";
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "OutOfMemoryError";
    return "Error";
}

// The text before the first statement or argument marker (letter case ignored) or line break.
std::string_view causeBeforeMarkers(std::string_view text) {
    static constexpr std::array<std::string_view, 6> kMarkers = {"causing statement:", "parameters:", "arguments:",
                                                                 " sql '", " args [", "\n"};
    const std::string lower = toLowerAscii(text);
    size_t cut = text.size();
    for (const auto marker : kMarkers) cut = std::min(cut, lower.find(marker));
    return text.substr(0, cut);
}

// Every quoted run, quotes included, becomes "[value]"; an unmatched quote stays.
std::string causeWithoutQuotedValues(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const size_t close = text.find(c, i + 1);
            if (close != std::string_view::npos) {
                out += "[value]";
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The first `limit` characters (code points) of UTF-8 text.
std::string causeFirstCharacters(const std::string& text, int limit) {
    const char* bytes = text.data();
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    for (int n = 0; n < limit && i < length; ++n) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        (void)c;
    }
    return text.substr(0, static_cast<size_t>(i));
}

std::string causeText(const std::string& type, std::string_view message) {
    return type + ": " + causeFirstCharacters(causeWithoutQuotedValues(causeBeforeMarkers(message)), 400);
}

}  // namespace

std::string qualityDiagnosticCause(const std::exception& error) {
    try {
        return causeText(causeTypeName(error), error.what());
    } catch (...) {
        return "Error: ";
    }
}

std::string qualityDiagnosticCause(const std::exception_ptr& error) {
    if (!error) return "Error: ";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return qualityDiagnosticCause(failure);
    } catch (...) {
        return "Error: ";
    }
}

}  // namespace shelvora
