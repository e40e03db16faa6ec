#include "core/printing/account_document/account_document_values.h"

#include <cmath>
#include <memory>

#include "core/utils/currency_text.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::account_document {
namespace {

std::string documentValueText(const Json& map, std::string_view key) { return jsonText(map, key); }

const Json& memberOf(const Json& map, std::string_view key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string groupedFixed(long long minor) {
    const bool negative = minor < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(minor) : static_cast<unsigned long long>(minor);
    std::string whole = std::to_string(magnitude / 100);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    return (negative ? "-" : "") + whole + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
}

}  // namespace

pdf::PageFormat accountDocumentPageFormat(std::string_view pageFormat) {
    if (pageFormat == "thermal_60") return {60, 297, 0, 0, 0, 0};
    if (pageFormat == "thermal_80") return {80, 297, 0, 0, 0, 0};
    return {210, 297, 20, 20, 20, 20};
}

bool isCompactPage(const pdf::PageFormat& format) { return format.widthPt() <= pdf::mm(90) + 1e-9; }

long long minorUnits(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<long long>(std::trunc(number)) : 0;
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        return text_shape::isSignedDigits(text, 18) ? std::stoll(text) : 0;
    }
    return 0;
}

std::string formatMinor(const Json& value, std::string_view currencyCode, std::string_view locale) {
    const long long minor = minorUnits(value);
    return formatCurrencyMinor(minor, currencyCode, locale).value_or(groupedFixed(minor));
}

QColor primaryColour(const Json& settings) {
    const std::string colour = trim(documentValueText(settings, "primary_color"));
    if (text_shape::isHexColor(colour)) return QColor(QString::fromStdString(colour));
    return QColor(8, 127, 114);
}

QColor statusColour(std::string_view state) {
    if (state == "paid" || state == "recorded" || state == "posted") return QColor(46, 125, 50);
    if (state == "cancelled" || state == "reversed" || state == "void") return QColor(198, 40, 40);
    return QColor(66, 66, 66);
}

std::string itemTableDescription(std::string_view description) {
    const QString collapsed = QString::fromStdString(trim(text_shape::collapseBlanks(description)));
    // Lengths count UTF-16 code units, as the layout's text does.
    if (collapsed.size() <= 180) return collapsed.toStdString();
    return collapsed.left(177).toStdString() + "...";
}

bool isLongValue(std::string_view value) {
    return value.find('\n') != std::string_view::npos || QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).size() > 1200;
}

Json resolveAccountDocumentSettings(const Json& document, const Json& settings) {
    const Json snapshot = snapshotOf(document);
    const Json& own = memberOf(snapshot, "document_settings");
    if (own.is_object()) return own;
    return settings.is_object() ? settings : Json::object();
}

std::string documentTitle(const Json& document, const Labels& labels) {
    const std::string type = documentValueText(document, "document_type");
    if (const auto it = labels.find(type); !type.empty() && it != labels.end()) return it->second;
    return labelOr(labels, "document", type);
}

namespace {

DocumentKind kindOf(std::string_view type) {
    if (type == "invoice") return DocumentKind::Invoice;
    if (type == "payment_slip" || type == "collection_receipt") return DocumentKind::Payment;
    return DocumentKind::Generic;
}

std::string methodLabel(const Json& snapshot, const Labels& labels) {
    const std::string method = documentValueText(snapshot, "method");
    return method.empty() ? "" : labelOr(labels, "method_" + method, method);
}

// The entries of documents other than invoices and payment acknowledgements, amount included.
std::vector<MetadataEntry> summaryEntries(const Json& document, const Json& snapshot, const Json& invoice,
                                          std::string_view datePattern, const Labels& labels,
                                          const std::string& amountText) {
    auto first = [](std::initializer_list<std::string> values) {
        for (const auto& value : values) {
            if (!value.empty()) return value;
        }
        return std::string();
    };
    std::vector<MetadataEntry> entries;
    auto add = [&](std::string_view key, std::string_view fallback, const std::string& value) {
        if (!trim(value).empty()) entries.push_back({labelOr(labels, key, fallback), value});
    };
    if (documentValueText(snapshot, "donation_kind") == "item") {
        const std::string title = documentValueText(snapshot, "item_title");
        add("materialTitle", "Title", title.empty() ? "\xE2\x80\x94" : title);
    }
    add("number", "Number", documentValueText(document, "document_number"));
    const std::string date =
        first({documentValueText(snapshot, "invoice_date"), documentValueText(snapshot, "payment_date"), documentValueText(snapshot, "transaction_date")});
    add("date", "Date", date.empty() ? "" : DateFormatter::formatDateOnly(date, datePattern.empty() ? "d/m/Y" : datePattern));
    add("party", "Member / party",
        first({documentValueText(snapshot, "party_name"), documentValueText(snapshot, "party_name_snapshot"), documentValueText(invoice, "party_name")}));
    add("description", "Description", first({documentValueText(snapshot, "description"), documentValueText(invoice, "description")}));
    add("method", "Payment method", methodLabel(snapshot, labels));
    add("reference", "Reference",
        first({documentValueText(snapshot, "reference"), documentValueText(invoice, "invoice_number"), documentValueText(invoice, "reference")}));
    add("amount", "Amount", amountText);
    add("status", "Status", statusText(document, labels));
    return entries;
}

}  // namespace

DocumentView buildDocumentView(const ViewInput& input) {
    const Json& document = input.document;
    const Labels& labels = input.labels;
    const Json snapshot = snapshotOf(document);
    const Json& invoiceMember = memberOf(snapshot, "invoice");
    const Json invoice = invoiceMember.is_object() ? invoiceMember : Json::object();
    const std::string type = documentValueText(document, "document_type");

    DocumentView view;
    view.kind = kindOf(type);
    view.title = q(documentTitle(document, labels));
    view.documentNumber = q(documentValueText(document, "document_number"));
    view.state = documentValueText(document, "financial_state");
    if (view.state.empty()) view.state = documentValueText(snapshot, "status");
    view.statusLabel = q(labelOr(labels, "status", "Status"));
    view.statusColour = statusColour(view.state);
    view.primary = primaryColour(input.settings);

    std::string currency = documentValueText(snapshot, "currency_code");
    if (currency.empty()) currency = documentValueText(invoice, "currency_code");
    currency = toUpperAscii(trim(currency));
    view.currencyCode = q(currency);
    const Json amount = snapshot.contains("total_minor") ? snapshot["total_minor"] : memberOf(snapshot, "amount_minor");
    const std::string amountText = formatMinor(amount, currency, input.locale);
    view.amountText = q(amountText);

    switch (view.kind) {
        case DocumentKind::Invoice:
            view.entries = buildInvoiceMetadata(document, input.datePattern, labels);
            break;
        case DocumentKind::Payment:
            view.entries = buildPaymentAcknowledgementMetadata(document, input.datePattern, labels);
            break;
        case DocumentKind::Generic: {
            view.entries = summaryEntries(document, snapshot, invoice, input.datePattern, labels, amountText);
            const std::string amountLabel = labelOr(labels, "amount", "Amount");
            std::erase_if(view.entries, [&](const MetadataEntry& entry) { return entry.label == amountLabel; });
            break;
        }
    }

    // The item table.
    const QString descriptionHeader = q(labelOr(labels, "description", "Description"));
    const QString amountHeader = q(labelOr(labels, "amount", "Amount"));
    const Json& itemsMember = memberOf(snapshot, "items");
    std::vector<const Json*> items;
    if (itemsMember.is_array()) {
        for (const auto& item : itemsMember) {
            if (item.is_object()) items.push_back(&item);
        }
    }
    if (view.kind == DocumentKind::Invoice && !items.empty()) {
        view.columns = {{descriptionHeader, 4},
                        {q(labelOr(labels, "quantity", "Quantity")), 1},
                        {q(labelOr(labels, "unitAmount", "Unit amount")), 2},
                        {amountHeader, 2}};
        for (const Json* item : items) {
            std::string description = documentValueText(*item, "description");
            if (description.empty()) description = documentValueText(*item, "category_name_snapshot");
            view.rows.push_back({q(description), q(documentValueText(*item, "quantity")),
                                 q(formatMinor(memberOf(*item, "unit_amount_minor"), currency, input.locale)),
                                 q(formatMinor(memberOf(*item, "total_minor"), currency, input.locale))});
        }
    } else {
        view.columns = {{descriptionHeader, 3}, {q(labelOr(labels, "method", "Payment method")), 1.5}, {amountHeader, 1.5}};
        const QString method = q(methodLabel(snapshot, labels));
        if (items.empty()) {
            std::string description = documentValueText(snapshot, "description");
            if (description.empty()) description = documentValueText(invoice, "description");
            view.rows.push_back({q(itemTableDescription(description)), method, view.amountText});
        } else {
            for (const Json* item : items) {
                std::string description = documentValueText(*item, "description");
                if (description.empty()) description = documentValueText(*item, "category_name_snapshot");
                view.rows.push_back(
                    {q(description), method, q(formatMinor(memberOf(*item, "total_minor"), currency, input.locale))});
            }
        }
    }

    for (const auto& [key, label] : {std::pair{"subtotal_minor", "subtotal"}, {"charge_minor", "charge"},
                                     {"discount_minor", "discount"}}) {
        const Json& value = memberOf(snapshot, key);
        if (minorUnits(value) != 0) {
            view.totals.emplace_back(q(labelOr(labels, label, "")), q(formatMinor(value, currency, input.locale)));
        }
    }
    if (const auto it = labels.find("totalAmount"); it != labels.end()) {
        view.totalLabel = q(it->second);
    } else {
        view.totalLabel = q(labelOr(labels, "amount", "Total amount"));
    }

    view.organization = buildAccountDocumentOrganizationHeader(document, input.settings, input.organizationName, labels);
    view.paymentTermsLabel = q(labelOr(labels, "paymentTerms", ""));
    if (const auto it = labels.find("payerSignature"); it != labels.end()) {
        view.payerCaption = q(it->second);
    } else {
        view.payerCaption = q(labelOr(labels, "party", "Payer's signature"));
    }
    view.signatoryName = view.organization.signatoryName.empty()
                             ? q(labelOr(labels, "authorizedSignatory", "Authorized signatory"))
                             : q(view.organization.signatoryName);
    view.snapshotNotice = q(labelOr(labels, "snapshotNotice", ""));
    return view;
}

}  // namespace shelvora::account_document
