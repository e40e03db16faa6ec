#include "core/printing/circulation_receipt/circulation_receipt_data.h"

#include <QDateTime>
#include <QString>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using ReceiptJson = nlohmann::json;

// map[key] as text (a number as its digits); empty when missing, null or not a map.
std::string receiptValue(const ReceiptJson& map, std::string_view key) {
    if (!map.is_object()) return "";
    const auto it = map.find(std::string(key));
    if (it == map.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// The first value whose trimmed text is not empty, trimmed; else "-".
std::string receiptFirst(std::initializer_list<std::string> values) {
    for (const auto& value : values) {
        std::string trimmed = trim(value);
        if (!trimmed.empty()) return trimmed;
    }
    return "-";
}

const ReceiptJson& receiptMap(const ReceiptJson& map, std::string_view key) {
    static const ReceiptJson empty = ReceiptJson::object();
    if (!map.is_object()) return empty;
    const auto it = map.find(std::string(key));
    return it != map.end() && it->is_object() ? *it : empty;
}

long long receiptCount(const ReceiptJson& result, std::string_view key) {
    if (!result.is_object()) return 0;
    const auto it = result.find(std::string(key));
    if (it == result.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        return std::isfinite(value) && value == std::floor(value) ? static_cast<long long>(value) : 0;
    }
    return 0;
}

const ReceiptJson* queuedRowFor(const ReceiptJson& queued, const std::string& copyId, size_t position) {
    if (!queued.is_array()) return nullptr;
    for (const auto& row : queued) {
        if (row.is_object() && receiptFirst({receiptValue(row, "copyId"), receiptValue(row, "id")}) == copyId) return &row;
    }
    return position < queued.size() ? &queued[position] : nullptr;
}

int wrappedSteps(const std::string& text, int perLine, int offset) {
    const auto length = static_cast<int>(QString::fromStdString(text).size());
    return std::clamp((length + perLine - 1) / perLine - offset, 0, 20);
}

}  // namespace

CirculationReceiptData CirculationReceiptData::fromTransaction(const Inputs& inputs, const Clock& clock) {
    CirculationReceiptData data;
    data.transactionType = toUpperAscii(inputs.type);
    data.organizationName = receiptFirst({std::string(inputs.organizationName)});
    data.libraryName = receiptFirst({std::string(inputs.libraryName)});
    data.processedBy = receiptFirst({std::string(inputs.processedBy)});
    const ReceiptJson& member = inputs.member;
    data.memberName = receiptFirst(
        {receiptValue(member, "name"), receiptValue(member, "fullName"), receiptValue(member, "full_name")});
    data.memberId = receiptFirst({receiptValue(member, "visibleMemberId"), receiptValue(member, "libraryCardNumber"),
                                  receiptValue(member, "memberId")});
    data.membershipPlanName =
        receiptFirst({receiptValue(member, "membershipPlanName"), receiptValue(receiptMap(member, "membershipPlan"), "name"),
                      receiptValue(receiptMap(member, "membership_plan"), "name")});
    data.createdAt = clock.now();
    data.successCount = receiptCount(inputs.result, "success");
    data.failedCount = receiptCount(inputs.result, "failed");
    data.languageCode = std::string(inputs.languageCode);

    const ReceiptJson& answerItems = inputs.result.is_object() && inputs.result.contains("items") ? inputs.result["items"] : ReceiptJson();
    if (!answerItems.is_array()) return data;
    const std::string completedAt = receiptValue(inputs.result, "completedAt");
    size_t position = 0;
    for (const auto& row : answerItems) {
        if (!row.is_object()) continue;
        const ReceiptJson& transaction = receiptMap(row, "item");
        const std::string copyId = receiptFirst(
            {receiptValue(transaction, "copyId"), receiptValue(row, "copyId"), receiptValue(row, "id")});
        const ReceiptJson* queuedRow = queuedRowFor(inputs.queuedRows, copyId, position);
        static const ReceiptJson none = ReceiptJson::object();
        const ReceiptJson& queued = queuedRow != nullptr ? *queuedRow : none;
        CirculationReceiptItem item;
        item.title = receiptFirst(
            {receiptValue(queued, "title"), receiptValue(queued, "catalogTitle"), receiptValue(transaction, "title")});
        item.accessionNumber =
            receiptFirst({receiptValue(queued, "accessionNumber"), receiptValue(transaction, "accessionNumber"),
                          receiptValue(queued, "barcode"), copyId == "-" ? "" : copyId});
        item.transactionId = receiptFirst({receiptValue(transaction, "id"), receiptValue(row, "transactionId")});
        item.status = receiptFirst({receiptValue(row, "status"), receiptValue(transaction, "status")});
        item.previousDueAt = receiptFirst({receiptValue(transaction, "dueBefore"), receiptValue(queued, "currentDueAt"),
                                           receiptValue(queued, "dueAt")});
        item.dueAt = receiptFirst({receiptValue(transaction, "dueAt"), receiptValue(transaction, "dueAfter"),
                                   receiptValue(queued, "returnDate"), receiptValue(queued, "expectedReturnDate"),
                                   receiptValue(queued, "dueAt")});
        item.issuedAt = receiptFirst(
            {receiptValue(transaction, "openedAt"), receiptValue(queued, "openedAt"), receiptValue(queued, "issueDate")});
        item.returnedAt =
            receiptFirst({receiptValue(transaction, "closedAt"), receiptValue(transaction, "occurredAt"), completedAt});
        item.message = trim(receiptValue(row, "message"));
        data.items.push_back(std::move(item));
        ++position;
    }
    return data;
}

std::string CirculationReceiptData::receiptNumber() const {
    for (const auto& item : items) {
        if (item.transactionId != "-") return item.transactionId;
    }
    return "TEMP-" + std::to_string(toEpochMilliseconds(createdAt));
}

bool CirculationReceiptData::rightToLeft() const {
    const std::string code = toLowerAscii(languageCode);
    return code == "ar" || code == "ur" || code == "fa" || code == "he";
}

double circulationReceiptThermalHeightMm(const CirculationReceiptData& data) {
    double height = 88;
    for (const auto& item : data.items) {
        height += 15;
        height += 3.5 * wrappedSteps(item.title, 28, 1);
        height += 3.2 * wrappedSteps(item.message, 38, 0);
        if (item.dueAt != "-") height += 3.5;
        if (item.issuedAt != "-" && data.transactionType == "ISSUE") height += 3.5;
        if (item.returnedAt != "-" && data.transactionType == "RETURN") height += 3.5;
        if (item.previousDueAt != "-" && data.transactionType == "RENEW") height += 3.5;
    }
    return std::clamp(height, 110.0, 3000.0);
}

namespace {

bool hasDateData(const std::string& language) {
    int32_t count = 0;
    const icu::Locale* locales = icu::DateFormat::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        if (language == locales[i].getLanguage()) return true;
    }
    return false;
}

std::string icuPattern(icu::DateTimePatternGenerator& generator, const char* skeleton, UErrorCode& status) {
    const icu::UnicodeString pattern = generator.getBestPattern(icu::UnicodeString(skeleton), status);
    std::string text;
    pattern.toUTF8String(text);
    return text;
}

}  // namespace

std::string formatCirculationReceiptDate(std::string_view text, std::string_view languageCode) {
    const std::string trimmed = trim(text);
    if (trimmed.empty() || trimmed == "-") return "-";
    QString iso = QString::fromStdString(trimmed);
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) return trimmed;
    const QDateTime local = parsed.toLocalTime();

    const std::string language = toLowerAscii(trim(languageCode));
    UErrorCode status = U_ZERO_ERROR;
    std::string pattern = "yyyy-MM-dd HH:mm";
    const icu::Locale locale(language.c_str());
    if (!language.empty() && hasDateData(language)) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_SUCCESS(status) && generator) {
            const std::string date = icuPattern(*generator, "yMd", status);
            const std::string time = icuPattern(*generator, "jm", status);
            if (U_SUCCESS(status)) pattern = date + " " + time;
        }
    }
    status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), locale, status);
    if (U_FAILURE(status)) return trimmed;
    format.adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString out;
    format.format(static_cast<UDate>(local.toMSecsSinceEpoch()), out);
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace shelvora
