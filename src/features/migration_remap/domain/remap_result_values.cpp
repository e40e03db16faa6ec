#include "features/migration_remap/domain/remap_result_values.h"

#include <charconv>

#include "core/utils/text.h"

namespace shelvora::remap_results {

Json map(const Json& value) { return value.is_object() ? value : Json::object(); }

std::vector<Json> maps(const Json& value) {
    std::vector<Json> list;
    if (!value.is_array()) return list;
    list.reserve(value.size());
    for (const auto& element : value) list.push_back(map(element));
    return list;
}

std::string text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<long long> wholeNumber(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const std::string written = trim(text(value));
    if (written.empty()) return std::nullopt;
    long long number = 0;
    const char* begin = written.data();
    const char* end = begin + written.size();
    if (*begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return number;
}

std::string withoutStorePrefix(const std::string& code) {
    constexpr std::string_view prefix = "remap_";
    return code.rfind(prefix, 0) == 0 ? code.substr(prefix.size()) : code;
}

long long integer(const Json& value) { return wholeNumber(value).value_or(0); }

}  // namespace shelvora::remap_results
