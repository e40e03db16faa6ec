#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The texts a printed financial document shows, as pure functions of the stored document (with
// its frozen snapshot), the document settings and the caller's label table: the metadata entries
// of invoices and payment acknowledgements, and the organization lines of the page header.
namespace shelvora::account_document {

using Json = nlohmann::ordered_json;
// Label key -> display text in the user's language; a missing key takes the renderer's fallback.
using Labels = std::map<std::string, std::string, std::less<>>;

struct MetadataEntry {
    std::string label;
    std::string value;
    bool operator==(const MetadataEntry&) const = default;
};

// map[key] as text: a string as it is, a number as JSON writes it; empty when missing, null or not
// a map.
std::string jsonText(const Json& map, std::string_view key);
// The label of key, else fallback.
std::string labelOr(const Labels& labels, std::string_view key, std::string_view fallback);
// The status text of the document: the label "status_<state>", else the state, where the state is
// the document's financial_state, else the snapshot's status.
std::string statusText(const Json& document, const Labels& labels);
// The snapshot of a document map: its "snapshot" object, else its snapshot_json read as an object.
Json snapshotOf(const Json& document);

// Entries in the order the invoice layout shows them; empty values are dropped.
std::vector<MetadataEntry> buildInvoiceMetadata(const Json& document, std::string_view datePattern,
                                                const Labels& labels);
// Entries of "payment_slip" and "collection_receipt"; empty values are dropped.
std::vector<MetadataEntry> buildPaymentAcknowledgementMetadata(const Json& document, std::string_view datePattern,
                                                               const Labels& labels);
// Whether an invoice entry belongs in the "Bill to" panel (its label is one of the party labels).
bool isPartyEntry(const MetadataEntry& entry, const Labels& labels);

// E-mail, phone and website of the settings, the non-empty ones joined by "  |  ".
std::string buildAccountDocumentOrganizationContact(const Json& settings);
// Runs of blanks or tabs become one blank; a dialing code repeated at the start is kept once.
std::string normalizeAccountDocumentPhone(std::string_view text);
// "No. 5. + Block C" reads "No. 5. Block C"; runs of blanks or tabs become one blank.
std::string normalizeAccountDocumentAddress(std::string_view text);

// The organization lines of the page header; an empty line is left out by the renderer.
struct OrganizationHeader {
    std::string name;
    std::string address;
    std::string contact;
    // "<label>: <year>", or empty.
    std::string establishedYear;
    std::string taxLine;
    std::string paymentTerms;
    std::string signatoryName;
    std::string signatoryTitle;
    std::string footerText;
};
OrganizationHeader buildAccountDocumentOrganizationHeader(const Json& document, const Json& settings,
                                                          std::string_view organizationName, const Labels& labels);

}  // namespace shelvora::account_document
