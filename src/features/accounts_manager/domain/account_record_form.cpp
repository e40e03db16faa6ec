#include "features/accounts_manager/domain/account_record_form.h"

#include <cstdio>

#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"

namespace shelvora::accounts_desk {
namespace {

Json textOrNull(const std::string& text) {
    const std::string trimmed = trim(text);
    return trimmed.empty() ? Json(nullptr) : Json(trimmed);
}

Json memberOrNull(const Json& map, const char* key) {
    return map.is_object() && map.contains(key) ? map[key] : Json(nullptr);
}

bool quantityInRange(const std::string& text, long long& quantity) {
    const std::string trimmed = trim(text);
    if (trimmed.empty() || trimmed.size() > 5) return false;
    for (const char c : trimmed) {
        if (c < '0' || c > '9') return false;
    }
    quantity = std::stoll(trimmed);
    return quantity >= 1 && quantity <= 10000;
}

}  // namespace

bool InvoiceBase::linesEditable() const {
    return lines.size() == 1 && integerField(lines.front(), "quantity") == 1 && chargeMinor == 0 && discountMinor == 0;
}

RecordForm RecordForm::forInvoice(const Json& invoice, const CalendarDate& today, const std::string& organizationCurrency) {
    RecordForm form;
    form.kind = "invoice";
    form.party = textField(invoice, "party_name");
    form.description = textField(invoice, "description");
    form.amount = amountText(integerField(invoice, "total_minor"));
    form.reference = textField(invoice, "reference");
    form.notes = textField(invoice, "notes");
    form.recordDate = dayOf(textField(invoice, "invoice_date")).value_or(today);
    form.dueDate = dayOf(textField(invoice, "due_date"));
    const std::string currency = trim(textField(invoice, "currency_code"));
    form.currencyCode = toUpperAscii(currency.empty() ? organizationCurrency : currency);
    InvoiceBase base;
    base.lines = mapsOf(invoice.is_object() && invoice.contains("items") ? invoice["items"] : Json());
    if (!base.lines.empty()) form.category = trim(textField(base.lines.front(), "category_name_snapshot"));
    base.chargeMinor = integerField(invoice, "charge_minor");
    base.discountMinor = integerField(invoice, "discount_minor");
    base.memberId = memberOrNull(invoice, "member_id");
    base.partyContact = memberOrNull(invoice, "party_contact");
    base.version = memberOrNull(invoice, "version");
    base.id = textField(invoice, "id");
    form.editing = std::move(base);
    return form;
}

std::string RecordForm::fingerprint() const {
    const std::vector<std::string> values = {trim(party),     trim(description), trim(amount),   trim(category),
                                             trim(reference), trim(notes),       itemType,       trim(quantity),
                                             trim(title),     donationKind,      method,         dayText(recordDate),
                                             dueDate ? dayText(*dueDate) : std::string()};
    return join(values, "|");
}

bool RecordForm::startedCreate() const {
    for (const std::string* text : {&party, &description, &amount, &category, &reference, &notes, &title}) {
        if (!isBlank(*text)) return true;
    }
    return !itemType.empty() || donationKind != "monetary";
}

void RecordForm::setRecordDate(const CalendarDate& date) {
    recordDate = date;
    if (dueDate && dayText(*dueDate) < dayText(date)) dueDate = date;
}

std::vector<RecordFieldError> validateRecord(const RecordForm& form) {
    std::vector<RecordFieldError> errors;
    const bool fixedLines = form.editing && !form.editing->linesEditable();
    if (isBlank(form.party)) errors.push_back(RecordFieldError::party);
    if (isBlank(form.description)) errors.push_back(RecordFieldError::description);
    if (!fixedLines && isBlank(form.category)) errors.push_back(RecordFieldError::category);
    if (form.isItemDonation()) {
        if (isBlank(form.title)) errors.push_back(RecordFieldError::title);
        long long quantity = 0;
        if (!quantityInRange(form.quantity, quantity)) errors.push_back(RecordFieldError::quantity);
    } else if (!fixedLines && parseAmountMinor(form.amount).value_or(0) <= 0) {
        errors.push_back(RecordFieldError::amount);
    }
    return errors;
}

std::optional<Json> recordPayload(const RecordForm& form, const std::string& libraryId, const std::string& actorId,
                                  const std::string& idempotencyKey) {
    const bool fixedLines = form.editing && !form.editing->linesEditable();
    std::optional<long long> amount = parseAmountMinor(form.amount);
    if (form.isItemDonation() && !amount) amount = 0;
    if (!amount && !fixedLines) return std::nullopt;

    Json payload = Json::object();
    payload["library_id"] = libraryId;
    payload["actor_id"] = actorId;
    payload["party_name"] = trim(form.party);
    payload["description"] = trim(form.description);
    payload["currency_code"] = form.currencyCode;
    payload["reference"] = textOrNull(form.reference);
    payload["notes"] = textOrNull(form.notes);
    if (!form.editing) payload["idempotency_key"] = idempotencyKey;
    if (form.kind == "invoice") {
        payload["invoice_date"] = dayText(form.recordDate);
        if (form.dueDate) payload["due_date"] = dayText(*form.dueDate);
        Json items = Json::array();
        if (fixedLines) {
            // The stored lines go back as they are, so the total changes only when they do.
            for (const Json& line : form.editing->lines) {
                items.push_back(Json{{"category_id", memberOrNull(line, "category_id")},
                                     {"category_name", memberOrNull(line, "category_name_snapshot")},
                                     {"description", memberOrNull(line, "description")},
                                     {"quantity", integerField(line, "quantity")},
                                     {"unit_amount_minor", integerField(line, "unit_amount_minor")}});
            }
        } else {
            items.push_back(Json{{"category_name", trim(form.category)},
                                 {"description", trim(form.description)},
                                 {"quantity", 1},
                                 {"unit_amount_minor", *amount}});
        }
        payload["items"] = std::move(items);
        if (form.editing) {
            payload["charge_minor"] = form.editing->chargeMinor;
            payload["discount_minor"] = form.editing->discountMinor;
            payload["member_id"] = form.editing->memberId;
            payload["party_contact"] = form.editing->partyContact;
            payload["version"] = form.editing->version;
        }
        return payload;
    }
    payload["transaction_date"] = dayText(form.recordDate);
    payload["category_name"] = trim(form.category);
    payload["amount_minor"] = *amount;
    payload["method"] = form.isItemDonation() ? std::string("in_kind") : form.method;
    if (form.kind == "donation") payload["donation_kind"] = form.donationKind;
    if (form.isItemDonation()) {
        long long quantity = 0;
        if (!quantityInRange(form.quantity, quantity)) return std::nullopt;
        payload["item_type"] = form.itemType;
        payload["item_title"] = trim(form.title);
        payload["quantity"] = quantity;
    }
    return payload;
}

std::optional<Json> paymentPayload(const Json& invoice, const std::string& amount, const std::string& method,
                                   const std::string& reference, const std::string& notes,
                                   const std::optional<std::string>& libraryId, const std::string& actorId,
                                   const CalendarDate& today, const std::string& organizationCurrency,
                                   const std::string& idempotencyKey) {
    const auto minor = parseAmountMinor(amount);
    if (!minor) return std::nullopt;
    const std::string own = trim(textField(invoice, "currency_code"));
    Json payload = Json::object();
    payload["library_id"] = libraryId ? Json(*libraryId) : Json(nullptr);
    payload["actor_id"] = actorId;
    payload["payment_date"] = dayText(today);
    payload["amount_minor"] = *minor;
    payload["currency_code"] = toUpperAscii(own.empty() ? organizationCurrency : own);
    payload["method"] = method.empty() ? std::string("cash") : method;
    payload["reference"] = textOrNull(reference);
    payload["notes"] = textOrNull(notes);
    payload["idempotency_key"] = idempotencyKey;
    return payload;
}

std::string dayText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<CalendarDate> dayOf(const std::string& text) {
    const std::string trimmed = trim(text);
    if (trimmed.size() < 10) return std::nullopt;
    const std::string day = trimmed.substr(0, 10);
    if (!text_shape::isIsoDateShape(day)) return std::nullopt;
    const CalendarDate date{std::stoi(day.substr(0, 4)), std::stoi(day.substr(5, 2)), std::stoi(day.substr(8, 2))};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
    return date;
}

}  // namespace shelvora::accounts_desk
