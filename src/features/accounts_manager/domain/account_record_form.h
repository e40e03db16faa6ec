#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"

namespace shelvora::accounts_desk {

using Json = nlohmann::ordered_json;

// What an edited invoice keeps whatever the form changes: its lines, charge and discount, its
// member and contact, and its version for the store's check.
struct InvoiceBase {
    std::vector<Json> lines;  // as stored ("category_name_snapshot", "description", "quantity", ...)
    long long chargeMinor = 0;
    long long discountMinor = 0;
    Json memberId;      // null when none
    Json partyContact;  // null when none
    Json version;
    std::string id;
    // Amount and category edit the invoice's one line only when it has exactly one line of
    // quantity 1 and no charge or discount; otherwise they are shown read-only.
    bool linesEditable() const;
};

// The entries of the record dialog, as text the way the fields hold them.
struct RecordForm {
    std::string kind = "invoice";  // "invoice", "donation", "expense"
    std::string party;
    std::string description;
    std::string amount;
    std::string category;
    std::string reference;
    std::string notes;
    std::string itemType;  // empty: none chosen
    std::string quantity = "1";
    std::string title;
    std::string donationKind = "monetary";
    std::string method = "cash";
    CalendarDate recordDate;
    std::optional<CalendarDate> dueDate;
    std::string currencyCode;
    std::optional<InvoiceBase> editing;

    // The form of an invoice to edit (the page's copy of getRecord's "item" with its "items").
    static RecordForm forInvoice(const Json& invoice, const CalendarDate& today, const std::string& organizationCurrency);

    bool isItemDonation() const { return kind == "donation" && donationKind == "item"; }
    bool showsMethod() const { return kind == "expense" || (kind == "donation" && donationKind != "item"); }
    // The thirteen editable values joined with "|".
    std::string fingerprint() const;
    // Whether a new record has been started: the quantity, the method and the dates alone do not count.
    bool startedCreate() const;
    // A record date after the due date moves the due date along.
    void setRecordDate(const CalendarDate& date);
};

// Field errors after Save, in form order.
enum class RecordFieldError { party, description, category, title, quantity, amount };
std::vector<RecordFieldError> validateRecord(const RecordForm& form);

// The save's payload, keys in the store's order; none when the amount does not read (or the
// quantity of an item donation). `idempotencyKey` is sent only when creating.
std::optional<Json> recordPayload(const RecordForm& form, const std::string& libraryId, const std::string& actorId,
                                  const std::string& idempotencyKey);

// The payment of an invoice row: the amount read exactly; the invoice's currency, else the
// organization's; today is the organization's day. None when the amount does not read.
std::optional<Json> paymentPayload(const Json& invoice, const std::string& amount, const std::string& method,
                                   const std::string& reference, const std::string& notes,
                                   const std::optional<std::string>& libraryId, const std::string& actorId,
                                   const CalendarDate& today, const std::string& organizationCurrency,
                                   const std::string& idempotencyKey);

// "yyyy-MM-dd"; a stored date or timestamp read back (none when it does not read).
std::string dayText(const CalendarDate& date);
std::optional<CalendarDate> dayOf(const std::string& text);

}  // namespace shelvora::accounts_desk
