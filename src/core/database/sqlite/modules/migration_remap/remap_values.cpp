#include "core/database/sqlite/modules/migration_remap/remap_values.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/utils/checked_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace shelvora::remap {
namespace {

// UTF-16 code units of UTF-8 text (malformed bytes count one each).
std::u16string utf16Of(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > text.size()) length = 1;
        char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return units;
}

bool lessByCodeUnit(const std::string& a, const std::string& b) {
    // Byte order is code point order, which differs from code-unit order only above U+FFFF.
    const bool plain = std::none_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xEE; }) &&
                       std::none_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xEE; });
    return plain ? a < b : utf16Of(a) < utf16Of(b);
}

const std::vector<std::string> kDataFieldGroups[] = {
    {"basic", "title", "subtitle", "author", "publisher", "description", "language", "isbn", "isbn10", "isbn13", "subject",
     "numberOfPages"},
    {"publication", "edition", "publicationYear", "volume", "issue", "publicationDate", "publicationPlace",
     "placeOfPublication"},
    {"classification", "ddc", "lcc", "lccn", "classification"},
    {"category", "category"},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a run of digits from `at`.
std::size_t digitsAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

bool twoDigits(std::string_view text, std::size_t at) { return at + 2 <= text.size() && digitsAt(text, at) >= 2; }

// The time-of-day and zone part after "YYYY-MM-DD" and its " " or "T".
bool validTimeTail(std::string_view tail) {
    std::size_t at = 0;
    if (!twoDigits(tail, at)) return false;
    at += 2;
    const auto optionalColonPair = [&]() {
        std::size_t probe = at;
        if (probe < tail.size() && tail[probe] == ':') ++probe;
        if (!twoDigits(tail, probe)) return false;
        at = probe + 2;
        return true;
    };
    if (optionalColonPair() && optionalColonPair()) {
        if (at < tail.size() && (tail[at] == '.' || tail[at] == ',')) {
            const std::size_t digits = digitsAt(tail, at + 1);
            if (digits == 0) return false;
            at += 1 + digits;
        }
    }
    if (at == tail.size()) return true;
    if (tail[at] == ' ') ++at;
    if (at < tail.size() && (tail[at] == 'Z' || tail[at] == 'z')) return at + 1 == tail.size();
    if (at >= tail.size() || (tail[at] != '+' && tail[at] != '-')) return false;
    ++at;
    if (!twoDigits(tail, at)) return false;
    at += 2;
    if (at == tail.size()) return true;
    if (tail[at] == ':') ++at;
    return twoDigits(tail, at) && at + 2 == tail.size();
}

}  // namespace

std::string plainText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string text(const Json& value, std::size_t max, bool required) {
    std::string result(trimUnicodeSpace(plainText(value)));
    if ((required && result.empty()) || utf16Of(result).size() > max ||
        result.find('\0') != std::string::npos) {
        remapFail("remap_invalid_request");
    }
    return result;
}

long long integer(const Json& value, long long fallback) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        return number > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) ? fallback
                                                                                              : static_cast<long long>(number);
    }
    if (!value.is_string()) return fallback;
    const std::string digits = trim(value.get<std::string>());
    std::string_view view = digits;
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    long long result = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), result);
    if (error != std::errc() || end != view.data() + view.size() || view.empty()) return fallback;
    return result;
}

Json asMap(const Json& value) { return value.is_object() ? value : Json::object(); }

Json decode(const Json& value) {
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
        return asMap(Json::parse(value.get_ref<const std::string&>()));
    }
    return asMap(value);
}

Json sorted(const Json& value) {
    if (value.is_object()) {
        std::vector<std::string> keys;
        keys.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
        std::sort(keys.begin(), keys.end(), lessByCodeUnit);
        Json result = Json::object();
        for (const auto& key : keys) result[key] = sorted(value.at(key));
        return result;
    }
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& element : value) result.push_back(sorted(element));
        return result;
    }
    return value;
}

std::string hash(const Json& value) {
    Sha256Stream digest;
    digest.update(sorted(value).dump(-1, ' ', false, Json::error_handler_t::replace));
    return digest.hexDigest();
}

Json present(Json value) { return Json{{"present", true}, {"value", std::move(value)}}; }
Json absent() { return Json{{"present", false}}; }

bool isPresent(const Json& valueMap) {
    if (!valueMap.is_object()) return false;
    const auto it = valueMap.find("present");
    return it != valueMap.end() && it->is_boolean() && it->get<bool>();
}

std::size_t characterCount(std::string_view text) { return utf16Of(text).size(); }

Json member(const Json& map, const char* key) {
    if (!map.is_object()) return Json();
    const auto it = map.find(key);
    return it == map.end() ? Json() : *it;
}

std::vector<std::string> fieldParts(std::string_view field) { return split(field, '.'); }

Json valueOf(const Json& row, std::string_view field) {
    if (!row.is_object()) return absent();
    if (field.find('.') == std::string_view::npos) {
        const auto it = row.find(std::string(field));
        return it == row.end() ? absent() : present(*it);
    }
    const auto parts = fieldParts(field);
    const auto column = row.find(parts.front());
    Json current = decode(column == row.end() ? Json() : *column);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!current.is_object()) return absent();
        const auto it = current.find(parts[i]);
        if (it == current.end()) return absent();
        Json next = *it;
        current = std::move(next);
    }
    return present(std::move(current));
}

std::string alias(std::string_view value) {
    const std::string lower = toLowerUnicode(trimUnicodeSpace(value));
    std::string result;
    bool blank = false;
    for (std::size_t i = 0; i < lower.size();) {
        // White space of every script collapses to one blank, as ASCII white space does.
        const auto lead = static_cast<unsigned char>(lower[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > lower.size()) length = 1;
        const std::string_view piece(lower.data() + i, length);
        const bool space = trimUnicodeSpace(piece).empty();
        if (space) {
            blank = true;
        } else {
            if (blank && !result.empty()) result += ' ';
            blank = false;
            result.append(piece);
        }
        i += length;
    }
    return result == "null" ? std::string() : result;
}

const std::vector<std::pair<std::string, std::vector<std::string>>>& fieldAllowlist() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> list = {
        {"copies", {"shelf_location", "library_catalog_id"}},
        {"catalogs",
         {"primary_title", "subtitle", "description", "language", "lccn", "publisher_name", "published_year", "isbn_10",
          "isbn_13", "subjects_json"}},
        {"library_catalogs", {"material_type_key"}},
        {"tenant_catalogs", {"material_type_key"}},
        {"collection_material_types", {"name", "description", "nature"}},
        {"catalog_contributors", {"name", "role", "display_order"}},
        {"catalog_classifications", {"scheme", "value"}},
        {"catalog_publications", {"edition", "volume", "issue", "publication_date", "publication_place"}},
        {"members",
         {"full_name", "email", "phone", "member_type_id", "membership_plan_id", "joined_at", "membership_start_date",
          "membership_expiry_date"}},
        {"member_field_values", {"value_json", "display_value"}},
        {"member_types", {"name", "description"}},
        {"member_type_fields", {}},
        {"membership_plans", {"name", "description"}},
        {"member_membership_periods", {}},
        {"circulation_transactions", {"opened_at", "due_at", "closed_at", "member_id", "copy_id", "library_catalog_id"}},
        {"circulation_events", {"occurred_at", "due_before", "due_after", "member_id", "copy_id", "library_catalog_id"}},
        {"copy_events", {}},
        {"account_invoices", {}},
        {"account_invoice_items", {}},
        {"account_payments", {}},
        {"account_transactions", {}},
        {"account_events", {}},
    };
    return list;
}

bool isKnownTable(std::string_view table) {
    const auto& list = fieldAllowlist();
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == table; });
}

const std::vector<std::string>& catalogueDataFieldPaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> all;
        for (const auto& group : kDataFieldGroups) {
            for (std::size_t i = 1; i < group.size(); ++i) {
                all.push_back("local_metadata_json.dataFields." + group.front() + "." + group[i]);
            }
        }
        return all;
    }();
    return paths;
}

bool isAllowed(std::string_view table, std::string_view field) {
    if (field == "local_metadata_json" || field == "data_fields_json") return false;
    for (const auto& [name, fields] : fieldAllowlist()) {
        if (name != table) continue;
        if (std::find(fields.begin(), fields.end(), field) != fields.end()) return true;
    }
    if (table != "library_catalogs") return false;
    const auto& paths = catalogueDataFieldPaths();
    return std::find(paths.begin(), paths.end(), field) != paths.end();
}

Json allowlistAnswer() {
    Json answer = Json::object();
    for (const auto& [table, fields] : fieldAllowlist()) {
        Json list = Json::array();
        for (const auto& field : fields) {
            if (isAllowed(table, field)) list.push_back(field);
        }
        if (table == "library_catalogs") {
            for (const auto& path : catalogueDataFieldPaths()) list.push_back(path);
        }
        answer[table] = std::move(list);
    }
    return answer;
}

bool isNeededField(std::string_view table, std::string_view field) {
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> needed = {
        {"members", {"full_name", "member_type_id", "membership_plan_id"}},
        {"member_types", {"name"}},
        {"membership_plans", {"name"}},
        {"collection_material_types", {"name"}},
        {"copies", {"library_catalog_id"}},
        {"catalogs", {"primary_title"}},
        {"library_catalogs", {"material_type_key", "local_metadata_json.dataFields.basic.title"}},
        {"catalog_contributors", {"name"}},
        {"catalog_classifications", {"value"}},
        {"circulation_transactions", {"opened_at", "due_at", "member_id", "copy_id", "library_catalog_id"}},
        {"circulation_events", {"occurred_at", "member_id", "copy_id", "library_catalog_id"}},
    };
    for (const auto& [name, fields] : needed) {
        if (name == table) return std::find(fields.begin(), fields.end(), field) != fields.end();
    }
    return false;
}

bool proposesBlank(const Json& proposed) {
    if (!isPresent(proposed)) return false;
    const Json value = member(proposed, "value");
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool isRelationshipField(std::string_view field) {
    return field == "library_catalog_id" || field == "member_id" || field == "copy_id" || field == "member_type_id" ||
           field == "membership_plan_id" || field == "material_type_key";
}

std::optional<std::string> referencedTable(std::string_view field) {
    if (field == "member_id") return "members";
    if (field == "copy_id") return "copies";
    if (field == "library_catalog_id") return "library_catalogs";
    if (field == "member_type_id") return "member_types";
    if (field == "membership_plan_id") return "membership_plans";
    return std::nullopt;
}

std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool isDateField(std::string_view field) {
    return endsWith(field, "_at") || endsWith(field, "_date") || field == "start_date" || field == "expiry_date" ||
           field == "due_before" || field == "due_after" || endsWith(field, ".publicationDate");
}

bool isValidDate(const Json& value) {
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    const std::string_view date = value.get_ref<const std::string&>();
    if (date.size() < 10 || digitsAt(date, 0) < 4 || date[4] != '-' || !twoDigits(date, 5) || date[7] != '-' ||
        !twoDigits(date, 8)) {
        return false;
    }
    if (date.size() > 10) {
        if (date[10] != 'T' && date[10] != ' ') return false;
        if (!validTimeTail(date.substr(11))) return false;
    }
    const int year = (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 + (date[3] - '0');
    const unsigned month = static_cast<unsigned>((date[5] - '0') * 10 + (date[6] - '0'));
    const unsigned day = static_cast<unsigned>((date[8] - '0') * 10 + (date[9] - '0'));
    // A placeholder such as 0000-01-01 is no date: an apply never writes one.
    return checked_time::checkedDay(CalendarDate{year, static_cast<int>(month), static_cast<int>(day)}).has_value();
}

}  // namespace shelvora::remap
