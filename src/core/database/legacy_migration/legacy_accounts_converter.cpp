#include "core/database/legacy_migration/legacy_accounts_converter.h"

#include <algorithm>

#include "core/database/legacy_migration/legacy_circulation_converter.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/legacy_migration/legacy_json_writer.h"

namespace shelvora::legacy_migration {

namespace {

constexpr int kPageSize = 100;
const char* const kTable = "paymentDetails";

std::string dumpLegacy(const Json& value) { return legacyJsonText(value); }

}  // namespace

LegacyAccountsConverter::LegacyAccountsConverter(LegacyConversionContext& context, const LegacyKeyedIds& memberIndex,
                                                 std::function<void(const LegacyMigrationProgress&)> progress)
    : _context(context), _memberIndex(memberIndex), _progress(std::move(progress)) {}

std::string LegacyAccountsConverter::invoiceNumberOf(const std::string& rowKey) {
    std::string number = "LEGACY-";
    for (const char c : rowKey) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) number.push_back(c);
    }
    return number;
}

std::string LegacyAccountsConverter::allocateInvoiceNumber(const std::string& rowKey, const std::string& invoiceId) {
    const std::string base = invoiceNumberOf(rowKey);
    const auto taken = [&](const std::string& number) {
        if (_usedNumbers.count(number)) return true;
        const auto holder = _context.target.invoiceNumberHolder(number);
        return holder.has_value() && *holder != invoiceId;
    };
    std::string chosen = base;
    for (int suffix = 2; taken(chosen); ++suffix) chosen = base + "-" + std::to_string(suffix);
    _usedNumbers.insert(chosen);
    return chosen;
}

void LegacyAccountsConverter::convertPayments() {
    auto& ctx = _context;
    if (!ctx.session.hasTable(kTable)) return;
    const auto counted = ctx.session.counts.find(kTable);
    const std::int64_t total = counted == ctx.session.counts.end() ? 0 : counted->second;
    // One currency for the run: the legacy settings' when it is a currency code, else the organization's.
    const std::string currency =
        legacyCurrency(legacyFirstPresent(ctx.session.generalSettings, {"currency", "currencyCode"}), ctx.currencyCode);
    const std::string migrationDate = ctx.today.empty() ? ctx.timestamp.substr(0, 10) : ctx.today;
    const auto warn = [&](const std::string& rowKey, const char* code, const char* text,
                          const Json& details = Json::object()) {
        ctx.bundle.addMessage(legacyMessageRow(ctx.session, code, text, details, rowKey, std::string(kTable)));
    };

    LegacyPagedReader rows = ctx.pages(kTable, kPageSize);
    std::int64_t done = 0;
    while (auto found = rows.next()) {
        const Json& row = *found;
        const std::string rowKey = legacyRowKey(row);
        // Exactly the first number of the text: "Rs. 500" is five hundred, never 0.50.
        const long long amount =
            legacyMinorUnits(legacyFirstPresent(row, {"dueAmount", "paidAmount", "amount", "totalAmount"})).value_or(0);
        const std::string* memberId = _memberIndex.find(legacyLookupKey(legacyFirstPresent(row, {"memberId", "brrId"})));
        if (amount <= 0)
            warn(rowKey, "legacy_payment_amount_requires_review",
                 "A legacy payment has no positive amount. Its financial record was preserved for review.");
        if (!memberId)
            warn(rowKey, "legacy_payment_member_requires_review",
                 "A legacy payment did not match a migrated member. Its financial record was preserved without a member "
                 "link.");
        std::string paymentDate;
        static const std::vector<std::string> kPaymentDateColumns{"payDate", "feesDate", "paymentDate", "paidDate",
                                                                  "entryDate"};
        const std::string* paymentDateColumn = legacyFirstPresentColumn(row, kPaymentDateColumns);
        const Json rawPaymentDate = paymentDateColumn ? row.at(*paymentDateColumn) : Json(nullptr);
        if (const auto date = legacyDate(rawPaymentDate)) {
            paymentDate = *date;
        } else {
            paymentDate = migrationDate;
            warn(rowKey, "legacy_payment_date_invalid",
                 "A payment has no reliable transaction date. The migration date was used and the original value was "
                 "preserved for review.",
                 legacyDateDetails(paymentDateColumn ? *paymentDateColumn : "payDate", rawPaymentDate));
        }

        const long long subtotal = std::max(0LL, amount);
        const bool paid = LegacyCirculationConverter::legacyFlag(row.value("isPaid", Json()));
        const bool remitted = LegacyCirculationConverter::legacyFlag(row.value("isRemited", Json()));
        // A discount never adds to what was owed.
        const long long discountInput =
            remitted ? subtotal : std::max(0LL, legacyMinorUnits(row.value("discountAmnt", Json())).value_or(0));
        const long long discount = std::min(subtotal, discountInput);
        const long long totalMinor = subtotal - discount;
        const long long paidMinor = paid ? totalMinor : 0;
        const std::string status = paid ? "paid" : remitted ? "waived" : "unpaid";
        const std::string partyName = legacyText(legacyFirstPresent(row, {"brrName", "memberId", "brrId"}), "Legacy member");
        const std::string description =
            legacyText(legacyFirstPresent(row, {"feesDesc", "paymentType", "paymentFor", "description"}), "Legacy payment");
        const Json member = memberId ? Json(*memberId) : Json(nullptr);

        const std::string invoiceId = ctx.id("account-invoice", rowKey);
        Json invoice = Json::object();
        invoice["id"] = invoiceId;
        invoice["tenant_id"] = ctx.tenantId;
        invoice["library_id"] = ctx.libraryId;
        invoice["invoice_number"] = allocateInvoiceNumber(rowKey, invoiceId);
        invoice["member_id"] = member;
        invoice["party_name"] = partyName;
        invoice["invoice_date"] = paymentDate;
        invoice["due_date"] = paymentDate;
        invoice["currency_code"] = currency;
        invoice["subtotal_minor"] = subtotal;
        invoice["charge_minor"] = 0;
        invoice["discount_minor"] = discount;
        invoice["total_minor"] = totalMinor;
        invoice["paid_minor"] = paidMinor;
        invoice["balance_minor"] = paid ? 0 : totalMinor;
        invoice["status"] = status;
        invoice["source_type"] = "legacy_migration";
        invoice["source_id"] = rowKey;
        invoice["description"] = description;
        invoice["notes"] = dumpLegacy(Json{{"legacy", legacySafeRaw(row)}});
        invoice["idempotency_key"] = ctx.session.sourceFingerprint + ":payment:" + rowKey;
        invoice["version"] = 1;
        invoice["created_by"] = ctx.actingUserId;
        invoice["updated_by"] = ctx.actingUserId;
        invoice["created_at"] = paymentDate;
        invoice["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("account_invoices", std::move(invoice));

        Json item = Json::object();
        item["id"] = ctx.id("account-invoice-item", rowKey);
        item["tenant_id"] = ctx.tenantId;
        item["library_id"] = ctx.libraryId;
        item["invoice_id"] = invoiceId;
        item["category_name_snapshot"] = "Legacy payment";
        item["description"] = description;
        item["quantity"] = 1;
        item["unit_amount_minor"] = subtotal;
        item["total_minor"] = subtotal;
        item["sort_order"] = 0;
        item["created_at"] = paymentDate;
        item["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("account_invoice_items", std::move(item));

        const Json metadata{{"member_id", member}, {"amount", static_cast<double>(amount) / 100.0}, {"paid", paid},
                            {"remitted", remitted}};
        if (!paid || totalMinor <= 0) {
            ctx.addMapping(kTable, rowKey, "account_invoices", invoiceId, metadata);
        } else {
            const std::string paymentId = ctx.id("account-payment", rowKey);
            const auto reference = legacyNullableText(legacyFirstPresent(row, {"receiptNo", "reference"}));
            Json payment = Json::object();
            payment["id"] = paymentId;
            payment["tenant_id"] = ctx.tenantId;
            payment["library_id"] = ctx.libraryId;
            payment["invoice_id"] = invoiceId;
            payment["payment_date"] = paymentDate;
            payment["amount_minor"] = totalMinor;
            payment["currency_code"] = currency;
            payment["method"] = legacyText(legacyFirstPresent(row, {"paymentMode", "method"}), "legacy");
            payment["reference"] = reference ? Json(*reference) : Json(nullptr);
            payment["notes"] = "Imported from the previous Brevant database.";
            payment["status"] = "recorded";
            payment["idempotency_key"] = ctx.session.sourceFingerprint + ":payment-record:" + rowKey;
            payment["received_by"] = legacyText(row.value("collctedBy", Json()), ctx.actingUserId);
            payment["created_at"] = paymentDate;
            payment["updated_at"] = ctx.timestamp;
            ctx.bundle.addRow("account_payments", std::move(payment));

            Json entry = Json::object();
            entry["id"] = ctx.id("account-transaction", rowKey);
            entry["tenant_id"] = ctx.tenantId;
            entry["library_id"] = ctx.libraryId;
            entry["transaction_type"] = "payment";
            entry["direction"] = "income";
            entry["amount_minor"] = totalMinor;
            entry["currency_code"] = currency;
            entry["transaction_date"] = paymentDate;
            entry["party_type"] = "member";
            entry["party_id"] = member;
            entry["party_name_snapshot"] = partyName;
            entry["source_type"] = "payment";
            entry["source_id"] = paymentId;
            entry["description"] = description;
            entry["status"] = "posted";
            entry["responsible_by"] = ctx.actingUserId;
            entry["occurred_at"] = paymentDate;
            entry["created_at"] = paymentDate;
            entry["updated_at"] = ctx.timestamp;
            ctx.bundle.addRow("account_transactions", std::move(entry));

            Json event = Json::object();
            event["id"] = ctx.id("account-event", rowKey);
            event["tenant_id"] = ctx.tenantId;
            event["library_id"] = ctx.libraryId;
            event["event_type"] = "legacy_payment_imported";
            event["source_type"] = "payment";
            event["source_id"] = paymentId;
            event["responsible_by"] = ctx.actingUserId;
            event["after_json"] = Json{{"amount_minor", totalMinor}, {"currency_code", currency}}.dump();
            event["correlation_key"] = ctx.session.runId;
            event["occurred_at"] = paymentDate;
            event["created_at"] = paymentDate;
            event["updated_at"] = ctx.timestamp;
            ctx.bundle.addRow("account_events", std::move(event));
            ctx.addMapping(kTable, rowKey, "account_payments", paymentId, metadata);
        }

        ++done;
        if (_progress && (done % kPageSize == 0 || done == total))
            _progress({"payments", done, total, "Preparing legacy payment records"});
    }
}

}  // namespace shelvora::legacy_migration
