#include "features/members/domain/member_field_validation.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/models/member_type.h"
#include "core/models/model_value_readers.h"
#include "core/utils/checked_time.h"
#include "core/utils/text.h"
#include "features/members/domain/member_field_vocabulary.h"
#include "core/utils/text_shape.h"

namespace shelvora {

namespace {

using FieldJson = nlohmann::ordered_json;

std::string fieldPartText(const FieldJson& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() || found->is_null() ? std::string() : trim(model_values::textOf(*found));
}

std::string memberPhoneDigits(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

bool readsAsRealNumber(const std::string& text) {
    double parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    return error == std::errc() && stop == end;
}

bool isMemberFieldOption(const std::vector<std::string>& options, const std::string& text) {
    return std::find(options.begin(), options.end(), text) != options.end();
}

}  // namespace

std::optional<MemberPhoneParts> memberPhoneParts(const FieldJson& value) {
    if (!value.is_object()) return std::nullopt;
    MemberPhoneParts parts{fieldPartText(value, "phone"), fieldPartText(value, "dialing_code"),
                           fieldPartText(value, "country"), fieldPartText(value, "country_iso")};
    if (parts.phone.empty() && parts.dialingCode.empty() && parts.country.empty() && parts.countryIso.empty()) {
        return std::nullopt;
    }
    return parts;
}

std::optional<std::string> validateMemberFieldValue(const MemberTypeField& field, const FieldJson& value,
                                                    AppLanguage language) {
    const std::string label = memberFieldLabel(field, language);
    const std::string text = memberDisplayValue(value);
    if (field.required && text.empty()) return label + " is required.";
    const std::string& type = field.inputType;
    if (type == "phone") {
        // A phone map with only a dialing code shows as empty, so the required check above
        // already caught it; a plain text number is checked as typed.
        const auto parts = memberPhoneParts(value);
        const std::string number = memberPhoneDigits(parts ? parts->phone : text);
        const std::string code = memberPhoneDigits(parts ? parts->dialingCode : std::string());
        if (number.empty()) return field.required ? std::optional(label + " is required.") : std::nullopt;
        if (!code.empty() && number.size() > code.size() && number.compare(0, code.size(), code) == 0) {
            return "Do not include the country code inside " + label + ".";
        }
        return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    if (type == "email") {
        if (text_shape::longerThan(text, text_shape::kMaxEmailLength) || !text_shape::isEmailShape(text)) return std::string("Enter a valid email address.");
    } else if (type == "number") {
        if (!readsAsRealNumber(text)) return label + " must be a number.";
    } else if (type == "date") {
        const std::string day = normalizeMemberDate(text);
        if (!text_shape::isIsoDateShape(day)) return label + " must be a valid date.";
        if (auto refusal = checked_time::typedDateRefusal(label, day)) return refusal;
    } else if (type == "single_select") {
        if (!field.options.empty() && !isMemberFieldOption(field.options, text)) return "Select a valid " + label + ".";
    } else if (type == "multi_select" && value.is_array()) {
        for (const auto& item : value) {
            if (!isMemberFieldOption(field.options, trim(model_values::textOf(item)))) return "Select valid options for " + label + ".";
        }
    }
    return std::nullopt;
}

std::string memberDateToIso(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<CalendarDate> parseMemberIsoDate(std::string_view input) {
    if (!text_shape::isIsoDateShape(input)) return std::nullopt;
    const std::string text(input);
    const long long months = std::stoll(text.substr(0, 4)) * 12 + std::stoll(text.substr(5, 2)) - 1;
    const long long year = months >= 0 ? months / 12 : (months - 11) / 12;
    const CalendarDate first{static_cast<int>(year), static_cast<int>(months - year * 12 + 1), 1};
    return members::addCalendarDays(first, std::stoll(text.substr(8, 2)) - 1);
}

}  // namespace shelvora
