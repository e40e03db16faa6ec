#include "core/printing/account_document/account_document_metadata.h"

#include <algorithm>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::account_document {
namespace {

std::string textOf(const Json& map, std::string_view key) { return jsonText(map, key); }

// The first of the keys whose text is not empty.
std::string firstOf(const Json& map, std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) {
        std::string value = textOf(map, key);
        if (!value.empty()) return value;
    }
    return "";
}

std::string dateText(std::string_view value, std::string_view pattern) {
    if (value.empty()) return "";
    return DateFormatter::formatDateOnly(value, pattern.empty() ? "d/m/Y" : pattern);
}

std::string methodText(std::string_view method, const Labels& labels) {
    return labelOr(labels, "method_" + std::string(method), method);
}

void add(std::vector<MetadataEntry>& entries, const Labels& labels, std::string_view key, std::string_view fallback,
         const std::string& value) {
    if (trim(value).empty()) return;
    entries.push_back({labelOr(labels, key, fallback), value});
}

const Json& paymentsOf(const Json& snapshot) {
    static const Json none = Json::array();
    const auto it = snapshot.find("payments");
    return it != snapshot.end() && it->is_array() ? *it : none;
}

std::string paymentReferenceLines(const Json& snapshot) {
    std::vector<std::string> lines;
    for (const auto& payment : paymentsOf(snapshot)) {
        std::vector<std::string> parts;
        for (const char* key : {"payment_id", "reference"}) {
            const std::string value = trim(textOf(payment, key));
            if (!value.empty() && std::find(parts.begin(), parts.end(), value) == parts.end()) parts.push_back(value);
        }
        const std::string line = join(parts, " / ");
        if (!line.empty()) lines.push_back(line);
    }
    return join(lines, "\n");
}

std::string paymentMethodLines(const Json& snapshot, const Labels& labels) {
    std::vector<std::string> lines;
    for (const auto& payment : paymentsOf(snapshot)) {
        const std::string method = textOf(payment, "method");
        const std::string line = trim(method.empty() ? "" : methodText(method, labels));
        if (!line.empty()) lines.push_back(line);
    }
    return join(lines, "\n");
}

}  // namespace

std::string jsonText(const Json& map, std::string_view key) {
    if (!map.is_object()) return "";
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string labelOr(const Labels& labels, std::string_view key, std::string_view fallback) {
    const auto it = labels.find(key);
    return it != labels.end() ? it->second : std::string(fallback);
}

Json snapshotOf(const Json& document) {
    if (document.contains("snapshot") && document["snapshot"].is_object()) return document["snapshot"];
    const std::string stored = textOf(document, "snapshot_json");
    Json parsed = Json::parse(stored.empty() ? "{}" : stored, nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

std::string statusText(const Json& document, const Labels& labels) {
    std::string state = textOf(document, "financial_state");
    if (state.empty()) state = textOf(snapshotOf(document), "status");
    if (state.empty()) return "";
    return labelOr(labels, "status_" + state, state);
}

std::vector<MetadataEntry> buildInvoiceMetadata(const Json& document, std::string_view datePattern,
                                                const Labels& labels) {
    const Json snapshot = snapshotOf(document);
    std::vector<MetadataEntry> entries;
    add(entries, labels, "date", "Date", dateText(firstOf(snapshot, {"invoice_date", "transaction_date"}), datePattern));
    add(entries, labels, "party", "Member / party", firstOf(snapshot, {"party_name", "party_name_snapshot"}));
    add(entries, labels, "address", "Address", textOf(snapshot, "party_address"));
    add(entries, labels, "contactNumber", "Contact number", textOf(snapshot, "party_phone"));
    add(entries, labels, "email", "Email ID", textOf(snapshot, "party_email"));
    const bool noContactDetails = trim(textOf(snapshot, "party_address") + textOf(snapshot, "party_phone") +
                                       textOf(snapshot, "party_email"))
                                      .empty();
    add(entries, labels, "partyContact", "Contact", noContactDetails ? textOf(snapshot, "party_contact") : "");
    add(entries, labels, "dueDate", "Due date", dateText(textOf(snapshot, "due_date"), datePattern));
    std::string references = paymentReferenceLines(snapshot);
    if (references.empty()) references = textOf(snapshot, "reference");
    add(entries, labels, "paymentReference", "Payment ID / Transaction Reference", references);
    add(entries, labels, "method", "Payment method", paymentMethodLines(snapshot, labels));
    add(entries, labels, "status", "Status", statusText(document, labels));
    add(entries, labels, "invoiceCurrency", "Invoice currency", toUpperAscii(textOf(snapshot, "currency_code")));
    return entries;
}

std::vector<MetadataEntry> buildPaymentAcknowledgementMetadata(const Json& document, std::string_view datePattern,
                                                               const Labels& labels) {
    const Json snapshot = snapshotOf(document);
    const Json invoice = snapshot.contains("invoice") && snapshot["invoice"].is_object() ? snapshot["invoice"]
                                                                                         : Json::object();
    std::string party = firstOf(snapshot, {"party_name", "party_name_snapshot"});
    if (party.empty()) party = textOf(invoice, "party_name");
    std::string invoiceNumber = textOf(invoice, "invoice_number");
    if (invoiceNumber.empty()) invoiceNumber = textOf(snapshot, "invoice_number");
    std::string currency = textOf(snapshot, "currency_code");
    if (currency.empty()) currency = textOf(invoice, "currency_code");
    const auto paymentDate = labels.find("paymentDate");
    const std::string dateLabel = paymentDate != labels.end() ? paymentDate->second : labelOr(labels, "date", "Payment date");

    std::vector<MetadataEntry> entries;
    add(entries, labels, "party", "Member / party", party);
    add(entries, labels, "referenceInvoice", "Reference invoice", invoiceNumber);
    add(entries, labels, "status", "Status", statusText(document, labels));
    add(entries, labels, "paymentId", "Payment ID", textOf(document, "document_number"));
    const std::string date = dateText(firstOf(snapshot, {"payment_date", "transaction_date"}), datePattern);
    if (!trim(date).empty()) entries.push_back({dateLabel, date});
    add(entries, labels, "invoiceCurrency", "Invoice currency", toUpperAscii(currency));
    return entries;
}

bool isPartyEntry(const MetadataEntry& entry, const Labels& labels) {
    for (const auto& [key, fallback] : {std::pair{"party", "Member / party"}, {"address", "Address"},
                                        {"contactNumber", "Contact number"}, {"email", "Email ID"},
                                        {"partyContact", "Contact"}}) {
        if (entry.label == labelOr(labels, key, fallback)) return true;
    }
    return false;
}

std::string buildAccountDocumentOrganizationContact(const Json& settings) {
    std::vector<std::string> parts;
    for (const std::string& part :
         {trim(textOf(settings, "organization_email")), normalizeAccountDocumentPhone(textOf(settings, "organization_phone")),
          trim(textOf(settings, "organization_website"))}) {
        if (!part.empty()) parts.push_back(part);
    }
    return join(parts, "  |  ");
}

std::string normalizeAccountDocumentPhone(std::string_view text) {
    std::string phone = trim(text_shape::collapseBlanks(text, " \t", 2));
    // The leading "+code" runs (1 to 3 digits each, white space after): digits and length with the space.
    std::vector<std::pair<std::string, size_t>> codes;
    for (size_t at = 0; at < phone.size() && phone[at] == '+';) {
        size_t end = at + 1;
        while (end < phone.size() && end - at <= 3 && text_shape::isAsciiDigit(phone[end])) ++end;
        if (end == at + 1) break;
        const std::string digits = phone.substr(at + 1, end - at - 1);
        while (end < phone.size() && isAsciiSpace(phone[end])) ++end;
        codes.emplace_back(digits, end - at);
        at = end;
    }
    if (codes.size() < 2) return phone;
    size_t first = 0;
    size_t cut = 0;
    while (codes.size() - first >= 2 && codes[first].first == codes[first + 1].first) {
        cut += codes[first].second;
        ++first;
    }
    return phone.substr(cut);
}

std::string normalizeAccountDocumentAddress(std::string_view text) {
    // A stop after a letter or digit, then "+" between optional white space, then a letter or digit
    // (any script: any byte of a multi-byte character counts).
    const auto isWordByte = [](char c) { return text_shape::isAsciiAlnum(c) || static_cast<unsigned char>(c) >= 0x80; };
    std::string address;
    address.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (isWordByte(text[i]) && i + 1 < text.size() && text[i + 1] == '.') {
            size_t plus = i + 2;
            while (plus < text.size() && isAsciiSpace(text[plus])) ++plus;
            if (plus < text.size() && text[plus] == '+') {
                size_t next = plus + 1;
                while (next < text.size() && isAsciiSpace(text[next])) ++next;
                if (next < text.size() && isWordByte(text[next])) {
                    address += text[i];
                    address += ". ";
                    i = next;
                    continue;
                }
            }
        }
        address += text[i++];
    }
    return trim(text_shape::collapseBlanks(address, " \t", 2));
}

OrganizationHeader buildAccountDocumentOrganizationHeader(const Json& document, const Json& settings,
                                                          std::string_view organizationName, const Labels& labels) {
    OrganizationHeader header;
    const Json snapshot = snapshotOf(document);
    // A name present but empty in the snapshot or settings still wins and leaves the line out.
    if (snapshot.contains("organization_name")) {
        header.name = trim(textOf(snapshot, "organization_name"));
    } else if (settings.is_object() && settings.contains("organization_name")) {
        header.name = trim(textOf(settings, "organization_name"));
    } else {
        header.name = trim(organizationName);
    }
    header.address = normalizeAccountDocumentAddress(textOf(settings, "organization_address"));
    header.contact = buildAccountDocumentOrganizationContact(settings);
    const std::string year = trim(textOf(settings, "established_year"));
    if (!year.empty()) header.establishedYear = labelOr(labels, "establishedYear", "Estd.") + ": " + year;
    std::vector<std::string> tax;
    for (const auto& [key, label] : {std::pair{"tax_identifier", "taxIdentifier"},
                                     {"registration_number", "registrationNumber"}}) {
        const std::string value = textOf(settings, key);
        if (!value.empty()) tax.push_back(labelOr(labels, label, "") + ": " + value);
    }
    header.taxLine = join(tax, "  |  ");
    header.paymentTerms = trim(textOf(settings, "payment_terms"));
    header.signatoryName = trim(textOf(settings, "signatory_name"));
    header.signatoryTitle = trim(textOf(settings, "signatory_title"));
    header.footerText = trim(textOf(settings, "footer_text"));
    return header;
}

}  // namespace shelvora::account_document
