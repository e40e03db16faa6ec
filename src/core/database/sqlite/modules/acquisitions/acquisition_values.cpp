#include "core/database/sqlite/modules/acquisitions/acquisition_values.h"

#include <algorithm>

#include "core/services/currency_service.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/domain/acquisitions/acquisition_exception.h"

namespace shelvora::acquisitions {

void acqFail(const std::string& code) { throw AcquisitionException(code); }

const Json& acqMember(const Json& map, std::string_view key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

std::string acqRawText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

long long acqInteger(const Json& row, std::string_view key) {
    const Json& value = acqMember(row, key);
    return value.is_number_integer() ? value.get<long long>() : 0;
}

std::size_t acqLength(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string acqText(const Json& value, std::size_t max, bool required) {
    std::string text(trimUnicodeSpace(acqRawText(value)));
    if ((required && text.empty()) || acqLength(text) > max) acqFail("invalid_payload");
    return text;
}

long long acqInt(const Json& value, long long min, long long max) {
    long long number = 0;
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        number = value.get<long long>();
    } else if (value.is_number_unsigned() && value.get<unsigned long long>() <= static_cast<unsigned long long>(max)) {
        number = static_cast<long long>(value.get<unsigned long long>());
    } else {
        acqFail("invalid_payload");
    }
    if (number < min || number > max) acqFail("invalid_payload");
    return number;
}

bool acqBool(const Json& value, bool fallback) {
    if (value.is_null()) return fallback;
    if (value.is_boolean()) return value.get<bool>();
    return value.is_number() && value.get<double>() == 1.0;
}

bool acqIsFlag(const Json& value) {
    return value.is_boolean() || (value.is_number_integer() && (value.get<long long>() == 0 || value.get<long long>() == 1));
}

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string acqDate(const Json& value) {
    const std::string text = acqText(value, 10, true);
    if (!text_shape::isIsoDateShape(text)) acqFail("invalid_payload");
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) acqFail("invalid_payload");
    return text;
}

std::string acqCurrency(const Json& value) {
    const std::string code = toUpperAscii(acqText(value, 3, true));
    const bool letters =
        code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!letters || !CurrencyService::findByCode(code)) acqFail("currency_unsupported");
    return code;
}

void acqVersion(const Json& row, const Json& payload) {
    const Json& sent = acqMember(payload, "version");
    const Json& stored = acqMember(row, "version");
    if (!sent.is_number() || !stored.is_number() || sent.get<double>() != stored.get<double>()) {
        acqFail("version_conflict");
    }
}

}  // namespace shelvora::acquisitions
