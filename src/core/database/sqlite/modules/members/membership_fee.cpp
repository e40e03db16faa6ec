#include "core/database/sqlite/modules/members/membership_fee.h"

#include <re2/re2.h>

#include <tuple>

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts/account_values.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/linear_pattern.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

// Amounts are kept exactly as integers of 10^-18 major units.
constexpr int kFeeScaleDigits = 18;
constexpr int kFeeMaxIntegerDigits = 15;

__int128 powerOfTen(int exponent) {
    __int128 value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// The decimal text as a scaled integer; nothing when it is no number (or not finite).
std::optional<__int128> scaledDecimal(const std::string& text) {
    static const re2::RE2 pattern(R"(([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d{1,4}))?)");
    const auto match = fullMatchGroups(pattern, trimView(text));
    if (!match) return std::nullopt;
    const auto& [sign, whole, fraction, exponent] = std::tie((*match)[0], (*match)[1], (*match)[2], (*match)[3]);
    std::string digits = whole + fraction;
    if (digits.empty()) return std::nullopt;
    // Position of the decimal point within digits after the exponent moves it.
    long long point = static_cast<long long>(whole.size()) + (exponent.empty() ? 0 : std::stoll(exponent));
    const auto firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos) return 0;
    if (point - static_cast<long long>(firstSignificant) > kFeeMaxIntegerDigits) {
        throw refusalError(RefusalCode::amount_too_large);
    }
    __int128 value = 0;
    for (long long i = 0; i < point + kFeeScaleDigits; ++i) {
        const int digit = i < 0 || i >= static_cast<long long>(digits.size()) ? 0 : digits[static_cast<std::size_t>(i)] - '0';
        if (i >= 0) value = value * 10 + digit;
    }
    return sign == "-" ? -value : value;
}

}  // namespace

long long feeMinorUnits(const std::vector<Json>& ruleValues) {
    __int128 total = 0;
    for (const auto& value : ruleValues) {
        if (!value.is_number() && !value.is_string()) continue;
        const auto amount = scaledDecimal(value.is_string() ? value.get<std::string>() : value.dump());
        if (amount && *amount > 0) total += *amount;
    }
    const __int128 unit = powerOfTen(kFeeScaleDigits - 2);
    return static_cast<long long>((total + unit / 2) / unit);
}

std::optional<Json> recordMemberFeeIfRequested(MemberScope& scope, std::string_view categoryName,
                                               const std::vector<std::string_view>& ruleKeys,
                                               const Json& financialCollection, const Json& member, const Json& plan,
                                               std::string_view sourceId, std::string_view sourceType,
                                               const Json* organizationRow) {
    if (!financialCollection.is_object()) return std::nullopt;
    const std::string organization = trimmedAt(member, "tenant_id");
    const std::string library = trimmedAt(financialCollection, "library_id");
    const std::string actor = trim(scope.database.currentActorId().value_or(""));
    if (organization.empty() || library.empty() || actor.empty()) {
        throw refusalError(RefusalCode::membership_fee_context_required);
    }
    const std::string memberId = textAt(member, "id").value_or("");
    if (!scope.db.queryOne("SELECT 1 FROM member_libraries WHERE member_id = ? AND library_id = ? LIMIT 1",
                           {memberId, library})) {
        throw refusalError(RefusalCode::member_library_required);
    }
    std::vector<Json> values;
    for (const auto key : ruleKeys) values.push_back(membershipPlanRuleValue(scope.db, textAt(plan, "id").value_or(""), key));
    const long long amount = feeMinorUnits(values);
    if (amount <= 0) throw refusalError(RefusalCode::plan_fee_not_collectible);

    std::string currency = "INR";
    // A caller that has read the organization's row in this transaction passes it down.
    if (organizationRow != nullptr && textAt(*organizationRow, "id").value_or("") == organization) {
        if (const auto code = textAt(*organizationRow, "currency_code")) currency = *code;
    } else if (const auto tenant = scope.db.queryOne("SELECT * FROM tenants WHERE id = ? LIMIT 1", {organization})) {
        if (const auto code = textAt(*tenant, "currency_code")) currency = *code;
    }
    const std::string paymentDate = trimmedAt(financialCollection, "payment_date");
    const std::string method = trimmedAt(financialCollection, "method");
    const auto email = textAt(member, "email");
    Json collection = Json::object();
    collection["library_id"] = library;
    collection["actor_id"] = actor;
    collection["member_id"] = memberId;
    collection["party_name"] = textAt(member, "full_name").value_or("Library member");
    collection["party_contact"] = email ? Json(*email) : Json(nullptr);
    collection["transaction_date"] = paymentDate.empty() ? formatCalendarDate(scope.today) : paymentDate;
    collection["amount_minor"] = amount;
    collection["currency_code"] = currency;
    collection["category_name"] = std::string(categoryName);
    collection["description"] = std::string(categoryName) + " - " + textAt(plan, "name").value_or("");
    collection["source_type"] = std::string(sourceType);
    collection["source_id"] = std::string(sourceId);
    collection["reference"] = financialCollection.value("reference", Json(nullptr));
    collection["method"] = method.empty() ? "cash" : method;
    collection["notes"] = financialCollection.value("notes", Json(nullptr));
    return scope.database.accounts().postings().recordAccountSourceCollectionInTransaction(scope.db, organization,
                                                                                           collection);
}

}  // namespace shelvora::members
