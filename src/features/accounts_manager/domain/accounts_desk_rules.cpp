#include "features/accounts_manager/domain/accounts_desk_rules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/localization/accounts_desk_texts.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/financial_document_texts.h"
#include "core/utils/currency_text.h"
#include "core/utils/date_formatter.h"
#include "core/utils/money_amount.h"
#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora::accounts_desk {
namespace {

constexpr std::uint32_t kBlueGrey = 0x607D8B;
constexpr std::uint32_t kAmber = 0xB7791F;
constexpr std::uint32_t kGreen = 0x2E7D32;
constexpr std::uint32_t kRed = 0xC62828;
constexpr std::uint32_t kOrange = 0xE65100;

const Json* member(const Json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole-number text with an optional sign, at most 18 digits.
std::optional<long long> wholeNumberText(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
    long long value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return negative ? -value : value;
}

}  // namespace

Section sectionOf(std::string_view key) {
    if (key == "invoice") return Section::invoice;
    if (key == "donation") return Section::donation;
    if (key == "expense") return Section::expense;
    return Section::desk;
}

std::string_view sectionKey(Section section) {
    switch (section) {
        case Section::invoice: return "invoice";
        case Section::donation: return "donation";
        case Section::expense: return "expense";
        case Section::desk: break;
    }
    return "desk";
}

std::optional<AccountRecordKind> recordKind(Section section) {
    switch (section) {
        case Section::invoice: return AccountRecordKind::Invoice;
        case Section::donation: return AccountRecordKind::Donation;
        case Section::expense: return AccountRecordKind::Expense;
        case Section::desk: break;
    }
    return std::nullopt;
}

std::string_view sectionTitle(const AccountsDeskTexts& texts, Section section) {
    switch (section) {
        case Section::invoice: return texts.invoices;
        case Section::donation: return texts.donations;
        case Section::expense: return texts.expenses;
        case Section::desk: break;
    }
    return texts.accountDesk;
}

std::optional<std::string_view> createLabel(const AccountsDeskTexts& texts, Section section) {
    switch (section) {
        case Section::invoice: return texts.newInvoice;
        case Section::donation: return texts.recordDonation;
        case Section::expense: return texts.recordExpense;
        case Section::desk: break;
    }
    return std::nullopt;
}

std::string statusLabel(const AccountsDeskTexts& t, std::string_view value) {
    const std::pair<std::string_view, std::string_view> labels[] = {
        {"draft", t.statusDraft},         {"unpaid", t.statusUnpaid},       {"partially_paid", t.statusPartiallyPaid},
        {"paid", t.statusPaid},           {"recorded", t.statusRecorded},   {"cancelled", t.statusCancelled},
        {"reversed", t.statusReversed},   {"posted", t.statusPosted},       {"income", t.statusIncome},
        {"expense", t.statusExpense}};
    for (const auto& [key, label] : labels) {
        if (key == value) return std::string(label);
    }
    return std::string(value);
}

std::uint32_t statusColour(std::string_view value) {
    if (value == "unpaid" || value == "partially_paid") return kAmber;
    if (value == "paid" || value == "recorded" || value == "posted" || value == "income") return kGreen;
    if (value == "cancelled" || value == "reversed") return kRed;
    if (value == "expense") return kOrange;
    return kBlueGrey;
}

std::string rowStatus(const Json& row) { return firstText(row, {"status", "direction"}); }

long long integerOf(const Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<unsigned long long>() >
                                              static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            return 0;
        }
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
        return static_cast<long long>(std::trunc(number));
    }
    if (value.is_string()) return wholeNumberText(value.get<std::string>()).value_or(0);
    return 0;
}

long long integerField(const Json& map, std::string_view key) {
    const Json* value = member(map, key);
    return value ? integerOf(*value) : 0;
}

std::string textField(const Json& map, std::string_view key) {
    const Json* value = member(map, key);
    if (value == nullptr) return {};
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return value->dump();
    return {};
}

std::string firstText(const Json& map, std::initializer_list<std::string_view> keys, std::string_view fallback) {
    for (const std::string_view key : keys) {
        std::string text = textField(map, key);
        if (!text.empty()) return text;
    }
    return std::string(fallback);
}

std::vector<Json> mapsOf(const Json& value) {
    std::vector<Json> maps;
    if (!value.is_array()) return maps;
    for (const Json& entry : value) {
        if (entry.is_object()) maps.push_back(entry);
    }
    return maps;
}

std::string moneyText(const Json& amount, std::string_view currencyCode, std::string_view page, std::string_view locale) {
    const std::string code = toUpperAscii(trim(currencyCode).empty() ? trim(page) : trim(currencyCode));
    const long long minor = integerOf(amount);
    if (auto text = formatCurrencyMinor(minor, code, locale)) return *text;
    // An unknown code still shows the figure, with the code before it.
    const bool negative = minor < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(minor) : static_cast<unsigned long long>(minor);
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    std::string figure = (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + (cents < 10 ? "0" : "") +
                         std::to_string(cents);
    return code.empty() ? figure : code + " " + figure;
}

std::string pageCurrency(const Json& summary, std::string_view organizationCurrency) {
    const std::string own = trim(textField(summary, "currencyCode"));
    return toUpperAscii(own.empty() ? trim(organizationCurrency) : own);
}

std::string_view localeName(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return "en";
        case AppLanguage::Bengali: return "bn";
        case AppLanguage::Arabic: break;
    }
    return "ar";
}

std::string materialTypeLabel(const CollectionMaterialTypePreset& type, AppLanguage language) {
    if (type.userDefined) return type.name;
    const auto label = builtInMaterialTypeName(type.key, language);
    return label ? std::string(*label) : type.name;
}

std::string eventLabel(const AccountsDeskTexts& t, std::string_view code) {
    const std::pair<std::string_view, std::string_view> labels[] = {
        {"invoice_created", t.eventInvoiceCreated},     {"invoice_updated", t.eventInvoiceUpdated},
        {"invoice_cancelled", t.eventInvoiceCancelled}, {"payment_recorded", t.eventPaymentRecorded},
        {"payment_reversed", t.eventPaymentReversed},   {"donation_recorded", t.eventDonationRecorded},
        {"donation_created", t.eventDonationRecorded},  {"donation_cancelled", t.eventDonationCancelled},
        {"expense_recorded", t.eventExpenseRecorded},   {"expense_created", t.eventExpenseRecorded},
        {"expense_cancelled", t.eventExpenseCancelled}, {"document_regenerated", t.eventDocumentRegenerated}};
    for (const auto& [key, label] : labels) {
        if (key == code) return std::string(label);
    }
    std::string spaced(code);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    return spaced;
}

std::string documentTypeLabel(AppLanguage language, std::string_view type) {
    static constexpr std::string_view kTypes[] = {"invoice",          "payment_slip",             "collection_receipt",
                                                  "credit_note",      "reversal_receipt",         "donation_acknowledgement",
                                                  "expense_voucher"};
    if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) return std::string(type);
    const auto labels = financialDocumentLabels(language, type);
    const auto it = labels.find(type);
    return it == labels.end() ? std::string(type) : it->second;
}

const std::vector<std::string_view>& paymentMethods() {
    static const std::vector<std::string_view> kMethods = {"cash", "bank_transfer", "cheque", "upi", "card", "other"};
    return kMethods;
}

std::string methodLabel(const AccountsDeskTexts& t, std::string_view method) {
    if (method == "cash") return std::string(t.methodCash);
    if (method == "bank_transfer") return std::string(t.methodBankTransfer);
    if (method == "cheque") return std::string(t.methodCheque);
    if (method == "upi") return "UPI";
    if (method == "card") return std::string(t.methodCard);
    if (method == "other") return std::string(t.methodOther);
    return std::string(method);
}

std::string filterAmountText(std::string_view typed) {
    std::string kept;
    bool point = false;
    int decimals = 0;
    for (const char c : typed) {
        if (isDigit(c)) {
            if (point && decimals == 2) break;
            if (point) ++decimals;
            kept.push_back(c);
        } else if (c == '.' && !point) {
            point = true;
            kept.push_back(c);
        } else {
            break;
        }
    }
    return kept;
}

std::optional<long long> parseAmountMinor(std::string_view text) {
    const std::string trimmed = trim(text);
    const auto pointAt = trimmed.find('.');
    const std::string whole = trimmed.substr(0, pointAt);
    const std::string fraction = pointAt == std::string::npos ? std::string() : trimmed.substr(pointAt + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (whole.size() > 15 || fraction.size() > 18) return std::nullopt;
    if (!std::all_of(whole.begin(), whole.end(), isDigit) || !std::all_of(fraction.begin(), fraction.end(), isDigit)) {
        return std::nullopt;
    }
    long long minor = 0;
    for (const char c : whole) minor = minor * 10 + (c - '0');
    for (std::size_t i = 0; i < 2; ++i) minor = minor * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // Half away from zero: the third decimal decides (the amounts are never negative).
    if (fraction.size() > 2 && fraction[2] >= '5') ++minor;
    return minor;
}

std::string amountText(long long minor) { return moneyMinorText(minor); }

std::string idempotencyKey(std::string_view kind, std::chrono::system_clock::time_point now) {
    static std::atomic<long long> last{0};
    long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    long long previous = last.load();
    // Two attempts within one tick (or a clock that went back) still get distinct keys.
    while (true) {
        const long long chosen = std::max(micros, previous + 1);
        if (last.compare_exchange_weak(previous, chosen)) {
            micros = chosen;
            break;
        }
    }
    return std::string(kind) + "-" + std::to_string(micros);
}

std::optional<std::string_view> createPermission(Section section) {
    switch (section) {
        case Section::invoice: return "accounts.invoice.create";
        case Section::donation: return "accounts.donation.create";
        case Section::expense: return "accounts.expense.create";
        case Section::desk: break;
    }
    return std::nullopt;
}

bool mayOpenDocumentSettings(const PermissionCheck& holds) {
    return holds("accounts.categories.manage") && holds("organization.update");
}

std::vector<RowActionEntry> rowActions(Section section, const Json& row, const PermissionCheck& holds) {
    const std::string status = textField(row, "status");
    std::vector<RowActionEntry> entries{{RowAction::viewDetails, true, false}};
    if (section == Section::desk) return entries;
    if (section == Section::invoice && holds("accounts.payment.record")) {
        entries.push_back({RowAction::recordPayment, status != "paid" && status != "cancelled", false});
    }
    if (section == Section::invoice && holds("accounts.invoice.update")) {
        entries.push_back(
            {RowAction::editInvoice, (status == "draft" || status == "unpaid") && integerField(row, "paid_minor") == 0,
             false});
    }
    if (section == Section::donation && textField(row, "donation_kind") == "item" && holds("collections.create")) {
        entries.push_back({RowAction::addToCatalogue, status != "cancelled", false});
    }
    const std::string cancelKey = "accounts." + std::string(sectionKey(section)) + ".cancel";
    if (holds(cancelKey)) entries.push_back({RowAction::cancelRecord, status != "cancelled", true});
    return entries;
}

std::vector<std::pair<std::string, std::string>> statusFilterChoices(const AccountsDeskTexts& t, Section section) {
    std::vector<std::pair<std::string, std::string>> choices{{"", std::string(t.allStatuses)}};
    if (section == Section::invoice) {
        for (const char* value : {"draft", "unpaid", "partially_paid", "paid"}) {
            choices.emplace_back(value, statusLabel(t, value));
        }
    } else {
        choices.emplace_back("recorded", std::string(t.statusRecorded));
    }
    choices.emplace_back("cancelled", std::string(t.statusCancelled));
    return choices;
}

void PageQuery::chooseFrom(const std::string& day) {
    dateFrom = day;
    if (dateTo && *dateTo < day) dateTo = day;
    offset = 0;
}

void PageQuery::chooseTo(const std::string& day) {
    dateTo = day;
    offset = 0;
}

void PageQuery::chooseStatus(const std::string& value) {
    status = value.empty() ? std::nullopt : std::optional<std::string>(value);
    offset = 0;
}

void PageQuery::clearFilters() {
    dateFrom.reset();
    dateTo.reset();
    status.reset();
    offset = 0;
}

void PageQuery::setSearch(std::string text) {
    search = std::move(text);
    offset = 0;
}

void PageQuery::setPageSize(int size) {
    pageSize = size == 10 || size == 25 || size == 50 || size == 100 ? size : 50;
    offset = 0;
}

void PageQuery::goToPage(int target) { offset = pageSize * std::max(0, target); }

int PageQuery::page() const { return pageSize > 0 ? offset / pageSize : 0; }

std::optional<std::string> PageQuery::searchText() const {
    std::string text = trim(search);
    if (text.empty()) return std::nullopt;
    return text;
}

int pageCount(long long total, int pageSize) {
    if (pageSize <= 0 || total <= 0) return 1;
    const long long pages = (total + pageSize - 1) / pageSize;
    return static_cast<int>(std::clamp<long long>(pages, 1, 999999));
}

ListAnswer readListAnswer(const Json& answer) {
    ListAnswer list;
    if (const Json* items = member(answer, "items")) list.rows = mapsOf(*items);
    list.total = integerField(answer, "total");
    return list;
}

std::string dateCell(const Json& row, std::string_view datePattern) {
    const std::string day = firstText(row, {"transaction_date", "invoice_date"});
    return day.empty() ? day : DateFormatter::formatDateOnly(day, datePattern);
}
std::string referenceCell(const Json& row) { return firstText(row, {"invoice_number", "reference"}, "—"); }
std::string partyCell(const Json& row) { return firstText(row, {"party_name", "party_name_snapshot"}, "—"); }
std::string categoryCell(const Json& row) { return firstText(row, {"category_name_snapshot"}, "—"); }

std::string methodCell(const Json& row) {
    if (textField(row, "donation_kind") == "item") {
        return firstText(row, {"item_type"}, "—") + " × " + std::to_string(integerField(row, "quantity"));
    }
    return firstText(row, {"method"}, "—");
}

std::string responsibleCell(const Json& row) {
    return firstText(row, {"responsible_staff", "responsible_by", "updated_by", "created_by"}, "—");
}

const char* amountKey(Section section) { return section == Section::invoice ? "total_minor" : "amount_minor"; }

}  // namespace shelvora::accounts_desk
