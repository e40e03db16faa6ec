#include "core/database/sqlite/modules/members/member_values.h"

#include <chrono>
#include <type_traits>
#include <variant>

#include "core/database/sqlite/modules/accounts/account_values.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::members {

namespace {

// Text that decodes as JSON, or nothing; never throws.
std::optional<Json> decodedJson(const std::string& text) {
    Json decoded = Json::parse(text, nullptr, false);
    if (decoded.is_discarded()) return std::nullopt;
    return decoded;
}

std::string scalarText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

}  // namespace

std::string display(const Json& value) {
    if (value.is_array()) {
        std::vector<std::string> parts;
        for (const auto& element : value) parts.push_back(scalarText(element));
        return join(parts, ", ");
    }
    if (value.is_boolean()) return value.get<bool>() ? "Yes" : "No";
    if (value.is_object()) {
        const std::string phone = trimmedAt(value, "phone");
        if (phone.empty()) return "";
        const std::string code = trimmedAt(value, "dialing_code");
        return code.empty() ? phone : code + " " + phone;
    }
    return trim(scalarText(value));
}

Json phoneInput(const Json& value) {
    if (value.is_object()) return value;
    if (value.is_null()) return Json{{"phone", nullptr}};
    const std::string text = scalarText(value);
    if (startsWith(trim(text), "{")) {
        if (auto decoded = decodedJson(text); decoded && decoded->is_object()) return *decoded;
    }
    return Json{{"phone", text}};
}

std::vector<std::string> optionList(const Json& value) {
    Json list = value;
    if (value.is_string()) {
        if (isBlank(value.get<std::string>())) return {};
        auto decoded = decodedJson(value.get<std::string>());
        if (!decoded) return {};
        list = *decoded;
    }
    std::vector<std::string> options;
    if (!list.is_array()) return options;
    for (const auto& element : list) {
        std::string text = scalarText(element);
        if (!text.empty()) options.push_back(std::move(text));
    }
    return options;
}

Json jsonObject(const Json& value) {
    if (value.is_object()) return value;
    if (value.is_string() && !isBlank(value.get<std::string>())) {
        if (auto decoded = decodedJson(value.get<std::string>()); decoded && decoded->is_object()) {
            return Json(*decoded);
        }
    }
    return Json::object();
}

bool isInternalDate(std::string_view text) {
    if (!text_shape::isIsoDateShape(text)) return false;
    const std::string digits(text);
    const std::chrono::year_month_day day{std::chrono::year(std::stoi(digits.substr(0, 4))),
                                          std::chrono::month(static_cast<unsigned>(std::stoi(digits.substr(5, 2)))),
                                          std::chrono::day(static_cast<unsigned>(std::stoi(digits.substr(8, 2))))};
    return day.ok();
}

std::optional<std::string> digits(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string result = ModuleRowValues::digitsOf(*text);
    if (result.empty()) return std::nullopt;
    return result;
}

Json fieldValueList(const Json& value) {
    Json list = Json::array();
    if (!value.is_array()) return list;
    for (const auto& entry : value) {
        if (entry.is_object()) list.push_back(entry);
    }
    return list;
}

std::string fieldKeyOf(const Json& entry) {
    if (!entry.is_object()) return "";
    for (const char* key : {"field_key", "fieldKey"}) {
        const auto it = entry.find(key);
        if (it != entry.end() && !it->is_null()) return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return "";
}

Json valuesByKey(const Json& fieldValues) {
    Json values = Json::object();
    for (const auto& entry : fieldValues) {
        const std::string key = fieldKeyOf(entry);
        if (key.empty()) continue;
        values[key] = entry.contains("value") ? entry["value"] : Json(nullptr);
    }
    return values;
}

std::optional<std::string> textAt(const Json& map, std::string_view key) { return ModuleRowValues::text(map, key); }

std::string trimmedAt(const Json& map, std::string_view key) { return trim(textAt(map, key).value_or("")); }

Json withoutNulls(const Json& row) {
    Json kept = Json::object();
    for (const auto& [key, value] : row.items()) {
        if (!value.is_null()) kept[key] = value;
    }
    return kept;
}

void insertMemberStoreRow(sqlite::Connection& db, std::string_view table, const Json& row, std::string_view verb) {
    accounts::insertRow(db, table, withoutNulls(row), verb);
}

void updateMemberStoreRow(sqlite::Connection& db, std::string_view table, std::string_view id, const Json& changes) {
    std::string assignments;
    sqlite::Params params;
    for (const auto& [column, value] : changes.items()) {
        assignments += (assignments.empty() ? "" : ", ") + sqlite::quoteIdentifier(column) + " = ?";
        params.push_back(ModuleRowValues::toParam(value));
    }
    if (assignments.empty()) return;
    params.emplace_back(std::string(id));
    db.execute("UPDATE " + sqlite::quoteIdentifier(table) + " SET " + assignments + " WHERE id = ?", params);
}

namespace {

// Whether binding `given` stores exactly the value `stored` reads back as: same storage class and
// value (an integer and a real of equal value differ; a blob always counts as different).
bool storesSameValue(const Json& stored, const Json& given) {
    const sqlite::Value was = ModuleRowValues::toParam(stored);
    const sqlite::Value now = ModuleRowValues::toParam(given);
    if (was.storage().index() != now.storage().index()) return false;
    return std::visit(
        [&](const auto& old) {
            using Kind = std::decay_t<decltype(old)>;
            if constexpr (std::is_same_v<Kind, sqlite::Blob>) {
                return false;
            } else {
                return old == std::get<Kind>(now.storage());
            }
        },
        was.storage());
}

}  // namespace

Json changedMemberColumns(const Json& stored, const Json& changes) {
    Json changed = Json::object();
    for (const auto& [column, value] : changes.items()) {
        const auto held = stored.find(column);
        if (held == stored.end() || !storesSameValue(*held, value)) changed[column] = value;
    }
    return changed;
}

std::string uniqueFieldValue(std::string_view shown) { return toLowerUnicode(trim(shown)); }

std::optional<long long> wholeNumberText(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const std::string text = trim(scalarText(value));
    if (!text_shape::isSignedDigits(text, 18)) return std::nullopt;
    return std::stoll(text);
}

std::string placeholders(std::size_t n) {
    std::string marks;
    for (std::size_t i = 0; i < n; ++i) marks += i == 0 ? "?" : ", ?";
    return marks;
}

}  // namespace shelvora::members
