#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The rows the bulk import takes: each claimed row that it can import completely, read once with
// everything the later steps need, and the keys that match rows to catalogue records.
namespace shelvora::collection {

// A chunk or a run of qualifying rows smaller than this goes row by row.
inline constexpr std::size_t kBulkImportMinimumRows = 25;

struct FastImportRow {
    std::string itemId;
    long long rowNumber = 0;
    // The stored row, "tenant_id" set, defaults filled in by the validation.
    Json payload;
    // The shared record's groups: basic, publication and classification.
    Json dataFields;
    Json basic;
    Json publication;
    Json classification;
    // The data fields as the organization and library records keep them.
    Json tenantDataFields;
    std::optional<std::string> isbn10;
    std::optional<std::string> isbn13;
    std::optional<std::string> titleKey;
    std::vector<std::string> libraryIds;
    // Each library's own copy rows (a list per library, never shared between libraries).
    std::map<std::string, Json> copyRowsByLibrary;
    std::string materialTypeKey;
    std::string catalogKey;
    // The stored copy rows name an accession number, barcode, QR code or RFID.
    bool explicitIdentifiers = false;
};

// A basic group's "isbn10" / "isbn13" normalised, else what its "isbn" splits into.
std::pair<std::optional<std::string>, std::optional<std::string>> basicGroupIsbns(const Json& basic);

// The stored comparison form of a catalogue title: trimmed, lower-cased in every script.
std::string catalogTitleKey(std::string_view title);

// The title key of a row: its title key, "|" and its year ("publicationYear", else "year",
// trimmed; empty when neither is given). None without a title.
std::optional<std::string> fastImportTitleKey(const Json& basic, const Json& publication);
// The same key for a stored record.
std::string storedCatalogTitleKey(const std::string& titleKey, const Json& publishedYear);

// The claimed rows ({"id", "row_number", "payload_json", "attempts"}) that the bulk import can
// take, in order. A row is left to the row-by-row path when it fails validation, has neither
// ISBN nor title, names no library or a library without copies, lists import errors or carries a
// MARC record, or brings something the row-by-row path refuses or handles on its own (a copy
// status that is a circulation state, a page count out of range, more copies than one save
// takes, automatic barcodes, an inline cover image). A validation fault other than a refused row
// goes to the caller.
std::vector<FastImportRow> fastImportEligibleRows(const std::vector<sqlite::Row>& claimed,
                                                  const std::string& tenantId, const std::string& accessionMode,
                                                  const Json& definitions);

}  // namespace shelvora::collection
