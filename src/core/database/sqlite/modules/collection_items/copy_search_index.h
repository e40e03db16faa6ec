#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The derived search-index row of a library catalogue (copy_search_index): the texts the
// collection search looks in, and the conversions that build them. Letter case and length of
// every source are kept; the list query lower-cases both sides when it matches.
namespace shelvora::collection {

struct HoldingCopyScan;

// Replaces the search-index row of one library catalogue on the executor. Deletes it when the
// library catalogue is missing, deleted or without its catalogue record; writes nothing when the
// organization, library or record id is empty.
void refreshCopySearchIndex(sqlite::Connection& executor, const std::string& libraryCatalogId);
// The same from a scan of its copies already read (nullptr: read one).
void refreshCopySearchIndex(sqlite::Connection& executor, const std::string& libraryCatalogId,
                            const HoldingCopyScan* scan);

// The copy columns whose text may be gathered; nothing else reaches the SQL text.
enum class CopyTextColumn { AccessionNumber, Barcode, QrCode, RfidUid, ShelfLocation, Status };

// The distinct non-empty values of the column over the active copies, trimmed, joined by blanks.
std::string activeCopyColumnText(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                 CopyTextColumn column);
// The same by column name ("accession_number", "barcode", "qr_code", "rfid_uid",
// "shelf_location", "status"); any other name throws std::invalid_argument "Unsupported copy column".
std::string activeCopyColumnText(sqlite::Connection& executor, const std::string& libraryCatalogId,
                                 const std::string& column);
// The distinct current identifier values of the library catalogue; when there are none, the
// accession numbers, barcodes, QR codes and RFIDs of the active copies, in that order.
std::string currentCopyIdentifierText(sqlite::Connection& executor, const std::string& libraryCatalogId);
// The distinct copy metadata texts of the active copies, each through jsonSearchText.
std::string activeCopyMetadataSearchText(sqlite::Connection& executor, const std::string& libraryCatalogId);

// --- Pure helpers ---------------------------------------------------------------------------

// Null or a blank text gives none; a text is decoded as JSON (kept trimmed when it does not
// decode); the value then goes through flattenSearchText.
std::optional<std::string> jsonSearchText(const Json& value);
// jsonSearchText of a shared record's metadata as one library sees the record: a field of one of
// its groups ("basic", "publication", ...) that the library's data fields hold with another text
// is left out, since the library's value stands in its place wherever the record is shown (an
// edited title is then no longer found by the record's). `replaced` receives each such field as
// "group.key".
std::optional<std::string> sharedRecordSearchText(const Json& metadata, const Json& libraryFields,
                                                  std::vector<std::string>& replaced);
// Values only, depth first, joined by blanks: texts trimmed, numbers and booleans as text, maps
// (keys left out) and lists flattened; empty results dropped.
std::optional<std::string> flattenSearchText(const Json& value);

// Keeps 0-9, X and x, upper-cased; accepted only with 10 or 13 characters (no check digit test).
std::optional<std::string> normalizeIsbn(const Json& value);

struct IsbnPair {
    std::optional<std::string> isbn10;
    std::optional<std::string> isbn13;
};
// A map: its isbn10 / isbn13, else the split of its clean, input or value; any other value is
// normalised and lands in isbn10 or isbn13 by its length.
IsbnPair splitIsbn(const Json& value);

// The one reading of a catalogue's ISBNs: the basic group's "isbn13" and "isbn10", then the split
// of its "isbn", then the row's isbn_13 and isbn_10 columns (when a row is given); a blank or
// unreadable value never hides a later one, and each value lands by its length.
IsbnPair catalogIsbns(const Json& basic, const Json& row = Json());

// The identifier text: "ISBN-10 x ISBN-13 y ISSN z LCCN w", the present ones only.
std::string identifierText(const std::optional<std::string>& isbn10, const std::optional<std::string>& isbn13,
                           const std::optional<std::string>& issn, const std::optional<std::string>& lccn);

}  // namespace shelvora::collection
