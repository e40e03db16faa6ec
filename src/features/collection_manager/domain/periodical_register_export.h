#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The periodical register's export: the payload handed to the report export builder, the
// builder's format and the suggested file name.
namespace shelvora {

struct PeriodicalRegisterTexts;

namespace periodical_register {

// {"title", "columns", "rows", "locale", "text": {}, "options": {}}: one row per register row,
// dates in the user's pattern, the "accessions" column only with `withAccessions`.
nlohmann::ordered_json exportPayload(const nlohmann::ordered_json& rows, bool withAccessions,
                                     const PeriodicalRegisterTexts& texts, std::string_view datePattern,
                                     std::string_view locale);
// "excel" for "xlsx", else the format itself.
std::string builderFormat(std::string_view format);
// "periodical-register." and the format.
std::string exportFileName(std::string_view format);

}  // namespace periodical_register
}  // namespace shelvora
