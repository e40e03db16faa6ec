#include "core/database/sqlite/modules/members/member_validation.h"

#include <algorithm>

#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_id_numbering.h"
#include "core/errors/errors.h"
#include "core/utils/checked_time.h"
#include "core/utils/typed_date.h"
#include "core/utils/phone_number_utils.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

// A sign or none, then NaN, Infinity or a decimal with an optional exponent ("1.", ".5", "2e-3").
bool isFieldNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text == "NaN" || text == "Infinity") return true;
    std::size_t i = 0;
    const auto digitRun = [&] {
        const std::size_t start = i;
        while (i < text.size() && text_shape::isAsciiDigit(text[i])) ++i;
        return i - start;
    };
    const std::size_t whole = digitRun();
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digitRun();
    }
    if (whole == 0 && fraction == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digitRun() == 0) return false;
    }
    return i == text.size();
}

bool isFieldEmail(std::string_view text) { return text_shape::isEmailShape(text); }

bool isUniqueField(const sqlite::Row& field) {
    // The two identity fields are unique whatever a stored type says.
    const std::string key = textAt(field, "field_key").value_or("");
    if (key == "library_card_number" || key == "email") return true;
    const Json validation = jsonObject(field.value("validation_json", Json(nullptr)));
    return validation.value("unique", Json(false)) == Json(true);
}

void checkField(sqlite::Connection& db, const std::string& organization, const sqlite::Row& field, const Json& value,
                bool memberEmailGenerated, const std::optional<std::string>& excludeMemberId) {
    const std::string key = textAt(field, "field_key").value_or("");
    const std::string label = textAt(field, "label").value_or(key);
    const std::string type = textAt(field, "input_type").value_or("text");
    // The cap comes before any other work on the text (a pasted spreadsheet cell can be 32,767).
    if (value.is_string()) {
        const std::size_t cap = type == "email"      ? text_shape::kMaxEmailLength
                                : type == "multiline" || type == "textarea" ? text_shape::kMaxLongTextLength
                                                     : text_shape::kMaxNameLength;
        if (text_shape::longerThan(value.get_ref<const std::string&>(), cap)) {
            throw refusalError(RefusalCode::text_too_long,
                               {{"label", label},
                                {"max", cap == text_shape::kMaxLongTextLength ? std::string("20,000") : std::to_string(cap)}});
        }
    }
    const std::string shown = trim(display(value));
    const bool blank = shown.empty();

    if (field.value("required", Json(0)) == Json(1) && blank) {
        if (key == "email" && memberEmailGenerated) return;
        throw refusalError(RefusalCode::field_required, {{"label", label}});
    }
    if (type == "email" && !blank && !isFieldEmail(shown)) throw refusalError(RefusalCode::email_invalid);
    if (type == "number" && !blank && !isFieldNumber(shown)) throw refusalError(RefusalCode::field_not_number, {{"label", label}});
    if (type == "date" && !blank && !isInternalDate(shown)) throw refusalError(RefusalCode::field_not_date, {{"label", label}});
    // Imports reach here too: the store keeps the stored dates' window, the form the typed one.
    if (type == "date" && !blank) typed_date::requireInWindow(label, shown, checked_time::kStoredDates);
    if (type == "phone" && !blank) {
        const Json parts = phoneInput(value);
        const auto phone = textAt(parts, "phone");
        const auto code = textAt(parts, "dialing_code");
        if (phone && phoneContainsExplicitDialingCode(*phone, code ? std::optional<std::string_view>(*code) : std::nullopt)) {
            throw refusalError(RefusalCode::phone_country_code_included, {{"label", label}});
        }
    }
    const auto options = optionList(field.value("options_json", Json(nullptr)));
    const auto offered = [&](const std::string& text) {
        return std::find(options.begin(), options.end(), text) != options.end();
    };
    if (type == "single_select" && !blank && !options.empty() && !offered(shown)) {
        throw refusalError(RefusalCode::field_choice_invalid, {{"label", label}});
    }
    if (type == "multi_select" && value.is_array() && !options.empty()) {
        for (const auto& element : value) {
            const std::string text = element.is_string() ? element.get<std::string>() : element.dump();
            if (!text.empty() && !offered(text)) throw refusalError(RefusalCode::field_choices_invalid, {{"label", label}});
        }
    }
    if (key == "email" && !blank) {
        // Read from the members' own e-mail (indexed in any ASCII letter case), which also holds
        // the addresses stored before e-mail was kept unique.
        sqlite::Params params{organization, toLowerAscii(shown)};
        std::string sql = "SELECT 1 FROM members WHERE tenant_id = ? AND LOWER(email) = ?";
        if (excludeMemberId) {
            sql += " AND id != ?";
            params.emplace_back(*excludeMemberId);
        }
        if (db.queryOne(sql + " LIMIT 1", params)) throw refusalError(RefusalCode::field_not_unique, {{"label", label}});
    } else if (isUniqueField(field) && !blank) {
        sqlite::Params params{organization, key, uniqueFieldValue(shown)};
        std::string sql = "SELECT 1 FROM member_field_values WHERE tenant_id = ? AND field_key = ? AND unique_value = ?";
        if (excludeMemberId) {
            sql += " AND member_id != ?";
            params.emplace_back(*excludeMemberId);
        }
        if (db.queryOne(sql + " LIMIT 1", params)) throw refusalError(RefusalCode::field_not_unique, {{"label", label}});
    }
}

}  // namespace

void validateUniqueUser(sqlite::Connection& db, const std::string& email, const std::optional<std::string>& phoneIdentity,
                        const std::optional<std::string>& excludeUserId) {
    const std::string exclusion = excludeUserId ? " AND id != ?" : "";
    const auto probe = [&](const std::string& condition, const std::string& value) {
        sqlite::Params params{value};
        if (excludeUserId) params.emplace_back(*excludeUserId);
        return db.queryOne("SELECT 1 FROM users WHERE " + condition + exclusion + " LIMIT 1", params).has_value();
    };
    // Both probes are served by indexes: LOWER(email) and phone_identity.
    if (!email.empty() && probe("LOWER(email) = ?", toLowerAscii(email))) {
        throw refusalError(RefusalCode::account_email_taken);
    }
    if (phoneIdentity && !phoneIdentity->empty() && probe("phone_identity = ?", *phoneIdentity)) {
        throw refusalError(RefusalCode::account_phone_taken);
    }
}

void validateFieldValues(sqlite::Connection& db, const std::string& organization,
                         const std::vector<sqlite::Row>& enabledFields, const Json& fieldValues,
                         bool memberEmailGenerated, const std::optional<std::string>& excludeMemberId,
                         std::string_view numberedMemberId) {
    const Json values = valuesByKey(fieldValues);
    for (const auto& field : enabledFields) {
        const std::string key = textAt(field, "field_key").value_or("");
        checkField(db, organization, field, values.value(key, Json(nullptr)), memberEmailGenerated, excludeMemberId);
    }
    const std::string memberId = submittedMemberId(fieldValues);
    if (memberId.empty()) throw refusalError(RefusalCode::member_id_required);
    if (memberId != numberedMemberId && memberIdExists(db, organization, memberId, excludeMemberId)) {
        throw refusalError(RefusalCode::member_id_not_unique);
    }
}

}  // namespace shelvora::members
