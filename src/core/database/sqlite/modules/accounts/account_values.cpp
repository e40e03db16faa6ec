#include "core/database/sqlite/modules/accounts/account_values.h"

#include <cmath>
#include <stdexcept>

#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/date_pattern.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::accounts {

namespace {

int digitsAt(std::string_view text, size_t start, size_t count) {
    int value = 0;
    for (size_t i = start; i < start + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<std::string> ledgerDate(const std::optional<std::string>& value, const char* refusal) {
    if (!value || isBlank(*value)) return std::nullopt;
    std::string date = trim(*value);
    const bool shaped = date.size() == 10 && date[4] == '-' && date[7] == '-';
    if (!shaped || !date_pattern::isValidDate(digitsAt(date, 0, 4), digitsAt(date, 5, 2), digitsAt(date, 8, 2))) {
        throw StateError(refusal);
    }
    return date;
}

}  // namespace

LedgerDates checkedLedgerDates(const std::optional<std::string>& dateFrom, const std::optional<std::string>& dateTo) {
    return {ledgerDate(dateFrom, "Date from must be a valid date."), ledgerDate(dateTo, "Date to must be a valid date.")};
}

std::optional<std::string> text(const Json& map, std::string_view key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::string textOr(const Json& map, std::string_view key, std::string_view fallback) {
    auto value = text(map, key);
    return value ? std::move(*value) : std::string(fallback);
}

std::optional<std::string> nonBlank(const Json& map, std::string_view key) {
    auto value = text(map, key);
    if (!value || isBlank(*value)) return std::nullopt;
    return trim(*value);
}

sqlite::Value param(const Json& map, std::string_view key) {
    auto value = text(map, key);
    if (!value) return {};
    return sqlite::Value(std::move(*value));
}

long long wholeNumber(const Json& map, std::string_view key, long long fallback) {
    if (!map.is_object()) return fallback;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return fallback;
    const Json& value = *it;
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<unsigned long long>() > 9223372036854775807ull) {
            throw std::invalid_argument(kTooLargeRefused);
        }
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
            return static_cast<long long>(number);
        }
    } else if (value.is_string()) {
        const std::string digits = trim(value.get<std::string>());
        const size_t start = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
        bool valid = digits.size() > start && digits.size() - start <= 18;
        for (size_t i = start; valid && i < digits.size(); ++i) valid = digits[i] >= '0' && digits[i] <= '9';
        if (valid) return std::stoll(digits);
    }
    refuseArgument(key, "Expected a whole number", value.is_string() ? value.get<std::string>() : value.dump());
}

long long addMinor(long long a, long long b) {
    long long sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw std::invalid_argument(kTooLargeRefused);
    return sum;
}

long long multiplyMinor(long long a, long long b) {
    long long product = 0;
    if (__builtin_mul_overflow(a, b, &product)) throw std::invalid_argument(kTooLargeRefused);
    return product;
}

void insertRow(sqlite::Connection& db, std::string_view table, const Json& row, std::string_view verb) {
    std::string columns;
    std::string marks;
    sqlite::Params params;
    for (const auto& [name, value] : row.items()) {
        columns += (columns.empty() ? "" : ", ") + sqlite::quoteIdentifier(name);
        marks += marks.empty() ? "?" : ", ?";
        if (value.is_null()) {
            params.emplace_back();
        } else if (value.is_string()) {
            params.emplace_back(value.get<std::string>());
        } else if (value.is_number_integer()) {
            params.emplace_back(value.get<long long>());
        } else {
            params.emplace_back(value.dump());
        }
    }
    db.execute(std::string(verb) + " INTO " + sqlite::quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")", params);
}

std::optional<Json> rowById(sqlite::Connection& db, std::string_view table, std::string_view tenant,
                            std::string_view id) {
    return db.queryOne("SELECT * FROM " + sqlite::quoteIdentifier(table) + " WHERE id = ? AND tenant_id = ?",
                       {std::string(id), std::string(tenant)});
}

std::string newId() { return SecurityService::generateUuidV7(); }

}  // namespace shelvora::accounts
