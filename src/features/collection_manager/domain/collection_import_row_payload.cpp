#include "features/collection_manager/domain/collection_import_row_payload.h"

#include <algorithm>
#include <unordered_map>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_copies.h"
#include "features/collection_manager/domain/collection_import_rules.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace alias = collection_import_alias;

bool payloadTakesPages(const std::string& key) {
    const std::string normal = toLowerAscii(trimUnicodeSpace(key));
    return normal == "book" || normal == "ebook" || normal == "journal" || normal == "magazine" ||
           normal == "newspaper" || normal == "periodical";
}

bool payloadIsDateLetter(char c) { return std::string_view("dDjmnyY").find(c) != std::string_view::npos; }

// Three runs of date letters separated by single "-", "." or "/" characters.
bool payloadIsSimpleDatePattern(std::string_view pattern) {
    int runs = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (!payloadIsDateLetter(pattern[i])) return false;
        while (i < pattern.size() && payloadIsDateLetter(pattern[i])) ++i;
        ++runs;
        if (i == pattern.size()) break;
        if (pattern[i] != '-' && pattern[i] != '.' && pattern[i] != '/') return false;
        ++i;
        if (i == pattern.size()) return false;
    }
    return runs == 3;
}

std::vector<std::string> payloadNumberedAccessions(const CollectionImportLookup& lookup) {
    std::vector<std::string> values;
    for (const std::size_t column : lookup.plan().numberedKeyColumns()) {
        std::string value(trimUnicodeSpace(collectionImportCellText(lookup.cell(column))));
        if (!value.empty()) values.push_back(std::move(value));
    }
    return values;
}

std::string payloadKeyForm(std::string_view header);

}  // namespace

std::string normalizeCollectionImportKey(std::string_view header) {
    // A file repeats its few headers on every row: each thread remembers the forms it made.
    thread_local std::unordered_map<std::string, std::string> known;
    if (const auto found = known.find(std::string(header)); found != known.end()) return found->second;
    if (known.size() >= 4096) known.clear();
    std::string key = payloadKeyForm(header);
    known.emplace(std::string(header), key);
    return key;
}

namespace {

std::string payloadKeyForm(std::string_view header) {
    const std::string_view trimmed = trimUnicodeSpace(header);
    std::string key;
    key.reserve(trimmed.size());
    for (const char c : trimmed) {
        if (c >= 'A' && c <= 'Z') key += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
    }
    // Lower-casing other scripts can give ASCII letters (the Kelvin sign gives "k").
    if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        key.clear();
        for (const char c : toLowerUnicode(trimmed)) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
        }
    }
    return key;
}

}  // namespace

CollectionImportLookup::CollectionImportLookup(const Json& row) : CollectionImportLookup(CollectionImportHeaderPlan::of(row), row) {}

CollectionImportLookup::CollectionImportLookup(std::shared_ptr<const CollectionImportHeaderPlan> plan, const Json& row)
    : _plan(std::move(plan)) {
    if (!row.is_object()) return;
    _cells.reserve(row.size());
    for (auto it = row.begin(); it != row.end(); ++it) _cells.push_back(&*it);
}

const Json* CollectionImportLookup::find(std::string_view key) const {
    const auto column = _plan->columnOfKey(key);
    return column ? _cells[*column] : nullptr;
}

std::string CollectionImportLookup::value(std::span<const std::string_view> aliases) const {
    for (const auto name : aliases) {
        const Json* cell = find(name);
        if (!cell) continue;
        if (cell->is_string()) {
            const std::string_view text = trimUnicodeSpace(cell->get_ref<const std::string&>());
            if (!text.empty()) return std::string(text);
            continue;
        }
        std::string text(trimUnicodeSpace(collectionImportCellText(*cell)));
        if (!text.empty()) return text;
    }
    return "";
}

std::string normalizeCollectionImportDate(std::string_view value, const std::string& datePattern) {
    const std::string trimmed(trimUnicodeSpace(value));
    if (trimmed.empty()) return "";
    if (auto date = DateFormatter::normalizeDateOnly(trimmed, datePattern)) return *date;
    const std::size_t separator = trimmed.find_first_of("-./");
    if (separator != std::string::npos && payloadIsSimpleDatePattern(datePattern)) {
        std::string pattern = datePattern;
        for (char& c : pattern) {
            if (c == '-' || c == '.' || c == '/') c = trimmed[separator];
        }
        if (auto date = DateFormatter::normalizeDateOnly(trimmed, pattern)) return *date;
    }
    return trimmed;
}

std::vector<std::string> collectionImportAccessionListFromLookup(const CollectionImportLookup& lookup) {
    std::string accession = lookup.value({"accession", "accessionnumber"});
    const std::string list =
        lookup.value({"accessions", "accessionlist", "accessionnumbers", "accessionnumberlist", "copyaccessions"});
    if (collectionImportCopyCountFromLookup(lookup) == 0 && accession.find_first_of(",;|\r\n") == std::string::npos) {
        accession.clear();  // a single accession without a copy count is no list
    }
    std::vector<std::string> accessions = splitCollectionImportAccessions(list.empty() ? accession : list);
    for (auto& value : payloadNumberedAccessions(lookup)) accessions.push_back(std::move(value));
    return accessions;
}

long long collectionImportCopyCountFromLookup(const CollectionImportLookup& lookup) {
    const auto count = parseCollectionImportCopyCount(lookup.value(alias::kCopyCount));
    return count ? static_cast<long long>(*count) : 0;
}

long long collectionImportRequestedCopyCount(const CollectionImportLookup& lookup) {
    const auto accessions = collectionImportAccessionListFromLookup(lookup);
    if (!accessions.empty()) return static_cast<long long>(accessions.size());
    const long long count = collectionImportCopyCountFromLookup(lookup);
    return count >= 1 ? count : 1;
}

bool collectionImportValuePresent(const CollectionImportLookup& lookup) { return !lookup.value(alias::kCopyCount).empty(); }

bool collectionImportUsesSimpleCatalogRow(const CollectionImportLookup& lookup) {
    return collectionImportValuePresent(lookup) || !collectionImportAccessionListFromLookup(lookup).empty();
}

bool collectionMaterialTypeSupportsDigitalFiles(const CollectionMaterialTypePreset& type) {
    const std::string key = toLowerAscii(trimUnicodeSpace(type.key));
    for (const char* digital : {"ebook", "audiobook", "audio", "video", "dvd", "digital", "digital_book", "digitalbook",
                                "e_book", "media"}) {
        if (key == digital) return true;
    }
    if (toLowerUnicode(trimUnicodeSpace(type.nature)) == "digital") return true;
    const std::string format = toLowerUnicode(trimUnicodeSpace(type.format));
    if (format.find("file") != std::string::npos || format.find("audio") != std::string::npos ||
        format.find("video") != std::string::npos) {
        return true;
    }
    return std::any_of(type.behavior.begin(), type.behavior.end(), [](const std::string& tag) {
        return toLowerUnicode(trimUnicodeSpace(tag)).find("digital access") != std::string::npos;
    });
}

std::string periodicalImportAccessionPolicy(const CollectionMaterialTypePreset* type, bool autoNumbering,
                                            bool periodicalMode) {
    if (!periodicalMode || !type || !type->isPeriodical()) return "master";
    const Json* field = nullptr;
    if (type->copyFields && type->copyFields->is_object()) {
        for (const char* list : {"standard", "custom"}) {
            const auto fields = type->copyFields->find(list);
            if (fields == type->copyFields->end() || !fields->is_array()) continue;
            for (const auto& candidate : *fields) {
                if (candidate.is_object() && candidate.value("key", Json()) == "accessionNumber") {
                    field = &candidate;
                    break;
                }
            }
            if (field) break;
        }
    }
    if (!field || field->value("visible", Json()) == false) return "optional";
    if (field->value("required", Json()) == true) return autoNumbering ? "auto" : "manual";
    return "optional";
}

std::optional<Json> collectionImportPayloadFromRow(const Json& row, const CollectionImportRowInputs& inputs) {
    return collectionImportPayloadFromRow(row, CollectionImportLookup(row), inputs);
}

std::optional<Json> collectionImportPayloadFromRow(const Json& row, const CollectionImportLookup& lookup,
                                                   const CollectionImportRowInputs& inputs) {
    const std::string title = lookup.value(alias::kTitle);
    const std::string isbnCell = lookup.value(alias::kIsbn);
    const std::string isbn = isbnCell.empty() ? "" : normalizeCollectionImportIsbn(isbnCell);
    const std::string issn = lookup.value(alias::kIssn);
    if (title.empty() && isbn.empty() && issn.empty()) return std::nullopt;

    static const std::vector<Library> kNoLibraries;
    const std::vector<std::string> libraryIds =
        resolveCollectionImportLibraryIds(lookup.value(alias::kLibraries), inputs.libraries ? *inputs.libraries : kNoLibraries);
    const std::string key = trimUnicodeSpace(inputs.materialTypeKey).empty() ? "book" : inputs.materialTypeKey;
    const bool pages = payloadTakesPages(key);
    const bool periodical = isCollectionImportPeriodicalMaterialType(key);
    const auto date = [&](std::initializer_list<std::string_view> aliases) {
        return normalizeCollectionImportDate(lookup.value(aliases), inputs.datePattern);
    };

    // Objects are given their room before their keys (see collectionImportObject). A copy value
    // left blank is no key of the copy.
    Json base = collectionImportObject(21);
    const auto put = [&base](const char* name, std::string value) {
        if (!trimUnicodeSpace(value).empty()) appendCollectionImportKey(base, name, std::move(value));
    };
    put("accessionNumber", lookup.value({"accession", "accessionnumber"}));
    put("barcodeQrCode", lookup.value({"barcodeqrcode", "barcode", "qrcode"}));
    put("rfidUid", lookup.value({"rfid", "rfiduid"}));
    put("shelfLocation", lookup.value({"shelf", "shelflocation", "location"}));
    const std::string status = lookup.value({"status"});
    put("status", status.empty() ? "Available" : status);
    const std::string restriction = lookup.value({"lendingrestriction", "restriction"});
    put("lendingRestriction", restriction.empty() ? "No Restriction" : restriction);
    put("language", lookup.value({"language"}));
    put("acquisitionSource", lookup.value({"acquisitionsource", "source", "receivedfrom"}));
    put("vendor", lookup.value({"vendor", "supplier"}));
    put("pricePerCopy", lookup.value({"pricepercopy", "price", "cost", "amount"}));
    put("remarks", lookup.value({"remarks", "notes", "note"}));
    put("acquisitionDate", date({"acquisitiondate", "purchasedate"}));
    put("condition", lookup.value({"condition"}));
    put("issueDate", date({"issuedate", "arrivaldate"}));
    put("publicationDate", date({"publicationdate", "date"}));
    put("volumeNumber", lookup.value({"volumenumber", "volume"}));
    put("issueNumber", lookup.value({"issuenumber", "issue"}));
    if (pages) put("numberOfPages", lookup.value({"numberofpages", "pagecount", "pages", "pagination"}));
    const bool withoutIssueDate = periodical && lookup.value({"issuedate", "arrivaldate"}).empty();
    if (withoutIssueDate) base["issueDate"] = inputs.today;

    std::optional<Json> autoSettings =
        collectionImportAutoAccessionSettings(inputs.accessionSettings, inputs.globalAccessionMode);
    const std::string policy =
        periodicalImportAccessionPolicy(inputs.materialType, autoSettings.has_value(), inputs.periodicalMode);
    if (periodical && policy != "auto") autoSettings.reset();

    const CollectionImportCopyInspection inspection =
        inspectCollectionImportRowCopies(lookup, autoSettings.has_value(), periodical, policy);
    const long long copies = periodical && !inputs.periodicalMode ? 1 : inspection.copyCount;
    Json copyRows = Json::array();
    bool someWithoutAccession = false;
    for (long long i = 0; i < copies; ++i) {
        // The base's values, with this copy's accession in the base's place or last.
        const bool numbered = static_cast<std::size_t>(i) < inspection.accessions.size();
        if (!numbered) someWithoutAccession = true;
        Json copy = collectionImportObject(base.size() + 1);
        bool placed = false;
        for (auto it = base.begin(); it != base.end(); ++it) {
            if (it.key() != "accessionNumber") {
                appendCollectionImportKey(copy, it.key(), *it);
            } else if (numbered) {
                appendCollectionImportKey(copy, it.key(), inspection.accessions[static_cast<std::size_t>(i)]);
                placed = true;
            }
        }
        if (numbered && !placed) {
            appendCollectionImportKey(copy, "accessionNumber", inspection.accessions[static_cast<std::size_t>(i)]);
        }
        copyRows.push_back(std::move(copy));
    }

    const std::string coverCell = lookup.value(alias::kCover);
    Json basic = collectionImportObject(17);
    appendCollectionImportKey(basic, "isbn", isbn);
    appendCollectionImportKey(basic, "isbn10", lookup.value({"isbn10"}));
    appendCollectionImportKey(basic, "isbn13", lookup.value({"isbn13"}));
    appendCollectionImportKey(basic, "issn", issn);
    appendCollectionImportKey(basic, "title", title);
    appendCollectionImportKey(basic, "subtitle", lookup.value({"subtitle"}));
    appendCollectionImportKey(basic, "author", lookup.value({"author", "authors", "authorname"}));
    appendCollectionImportKey(basic, "contributors", lookup.value({"contributors"}));
    appendCollectionImportKey(basic, "publisher", lookup.value({"publisher"}));
    appendCollectionImportKey(basic, "subject", lookup.value({"subject", "subjects"}));
    appendCollectionImportKey(basic, "language", lookup.value({"language"}));
    appendCollectionImportKey(basic, "edition", lookup.value({"edition"}));
    appendCollectionImportKey(basic, "volume", lookup.value({"volume"}));
    if (pages) appendCollectionImportKey(basic, "numberOfPages", lookup.value({"numberofpages", "pagecount", "pages", "pagination"}));
    appendCollectionImportKey(basic, "keywords", lookup.value({"keywords", "keyword"}));
    appendCollectionImportKey(basic, "description", lookup.value({"description", "summary"}));
    if (!coverCell.empty()) basic["coverImage"] = {{"name", coverCell}, {"source", "collection-import"}};

    Json publication = collectionImportObject(6);
    appendCollectionImportKey(publication, "publisher", lookup.value({"publisher"}));
    appendCollectionImportKey(publication, "publicationYear", lookup.value({"publicationyear", "year"}));
    appendCollectionImportKey(publication, "publicationDate", lookup.value({"publicationdate", "date"}));
    appendCollectionImportKey(publication, "placeOfPublication",
                              lookup.value({"placeofpublication", "publicationplace", "place"}));
    appendCollectionImportKey(publication, "seriesName", lookup.value({"seriesname", "series"}));
    appendCollectionImportKey(publication, "seriesNumber", lookup.value({"seriesnumber", "seriesno"}));
    Json classification = collectionImportObject(7);
    appendCollectionImportKey(classification, "localClassification", lookup.value({"localclassification", "classification"}));
    appendCollectionImportKey(classification, "ddcNumber", lookup.value({"ddc", "ddcnumber"}));
    appendCollectionImportKey(classification, "lccNumber", lookup.value({"lcc", "lccnumber"}));
    appendCollectionImportKey(classification, "udcNumber", lookup.value({"udc", "udcnumber"}));
    appendCollectionImportKey(classification, "cutterNumber", lookup.value({"cutter", "cutternumber"}));
    appendCollectionImportKey(classification, "callNumber", lookup.value({"call", "callnumber"}));
    appendCollectionImportKey(classification, "subjectHeading", lookup.value({"subjectheading", "subjectheadings"}));
    Json category = collectionImportObject(1);
    appendCollectionImportKey(category, "category", lookup.value({"category"}));

    // Room for the periodical and digital groups and for those the entry form adds.
    Json dataFields = collectionImportObject(8);
    appendCollectionImportKey(dataFields, "basic", std::move(basic));
    appendCollectionImportKey(dataFields, "publication", std::move(publication));
    appendCollectionImportKey(dataFields, "classification", std::move(classification));
    appendCollectionImportKey(dataFields, "category", std::move(category));
    if (withoutIssueDate) dataFields["periodical"] = {{"importedWithoutIssueDate", true}};
    if (inputs.supportsDigitalFiles) {
        Json digital = Json::object();
        const std::string fileName = lookup.value(alias::kDigitalFile);
        const std::string fileType = lookup.value({"filetype", "format"});
        const std::string externalUrl = lookup.value({"externalurl", "url", "downloadurl", "link"});
        if (!fileName.empty()) digital["fileName"] = fileName;
        if (!fileType.empty()) digital["fileType"] = fileType;
        if (!externalUrl.empty()) digital["externalUrl"] = externalUrl;
        if (!digital.empty()) dataFields["digital"] = std::move(digital);
    }

    // copyRows comes before copyCount in the stored payload.
    Json ordered = collectionImportObject(7);
    appendCollectionImportKey(ordered, "importMode",
                              collectionImportUsesSimpleCatalogRow(lookup) ? "simple_catalog_row" : "detailed_copy_row");
    appendCollectionImportKey(ordered, "materialTypeKey", key);
    appendCollectionImportKey(ordered, "libraryIds", libraryIds);
    appendCollectionImportKey(ordered, "dataFields", std::move(dataFields));
    const auto copyCount = static_cast<long long>(copyRows.size());
    appendCollectionImportKey(ordered, "copyRows", std::move(copyRows));
    appendCollectionImportKey(ordered, "copyCount", copyCount);
    if (autoSettings && someWithoutAccession) appendCollectionImportKey(ordered, "accessionSettings", std::move(*autoSettings));
    return ordered;
}

void attachCollectionImportAssets(Json& payload, const Json* coverReference, const std::string& coverName,
                                  const std::string& digitalFileName, bool digitalFileMatched) {
    const bool cover = !coverName.empty() && coverReference && !coverReference->is_null();
    const bool digital = !digitalFileName.empty() && digitalFileMatched;
    if (!cover && !digital) return;
    // Changed in place: the payload's other groups are large and stay as they are. A key is added
    // before any reference is taken, since adding a key to an ordered object moves its values.
    if (!payload["dataFields"].is_object()) payload["dataFields"] = Json::object();
    Json& dataFields = payload["dataFields"];
    if (cover) {
        Json image = {{"name", coverName}};
        if (coverReference->is_object()) {
            for (const auto& [name, value] : coverReference->items()) image[name] = value;
        } else {
            const std::string reference = collectionImportCellText(*coverReference);
            image[reference.starts_with("data:image/") ? "dataUrl" : "localPath"] = reference;
        }
        image["source"] = "collection-import";
        if (!dataFields["basic"].is_object()) dataFields["basic"] = Json::object();
        dataFields["basic"]["coverImage"] = std::move(image);
    }
    if (digital) {
        if (!dataFields["digital"].is_object()) dataFields["digital"] = Json::object();
        dataFields["digital"]["fileName"] = digitalFileName;
        dataFields["digital"]["zipFileMatched"] = true;
    }
}

CollectionImportAttachmentNeeds collectionImportAttachmentNeeds(const std::vector<Json>& rows) {
    return collectionImportAttachmentNeeds(rows.size(), [&rows](std::size_t i) -> const Json& { return rows[i]; });
}

CollectionImportAttachmentNeeds collectionImportAttachmentNeeds(const CollectionImportRows& rows) {
    if (rows.isSheet()) return CollectionImportAttachmentColumns().ofSheet(rows);
    if (rows.jsonObjects().size() == rows.size()) return collectionImportAttachmentNeeds(rows.jsonObjects());
    return collectionImportAttachmentNeeds(rows.size(), [&rows, read = Json()](std::size_t i) mutable -> const Json& {
        read = rows[i];
        return read;
    });
}

const std::pair<CollectionImportAttachmentColumns::Kind, std::string>& CollectionImportAttachmentColumns::classify(
    const std::string& header) {
    auto found = _headers.find(header);
    if (found != _headers.end()) return found->second;
    std::string key = normalizeCollectionImportKey(header);
    const auto in = [&key](const auto& aliases) { return std::find(aliases.begin(), aliases.end(), key) != aliases.end(); };
    const Kind kind = in(alias::kCover) ? Kind::cover : in(alias::kDigitalFile) ? Kind::digital : Kind::none;
    return _headers.emplace(header, std::make_pair(kind, std::move(key))).first->second;
}

CollectionImportAttachmentNeeds CollectionImportAttachmentColumns::of(const Json& row) {
    CollectionImportAttachmentNeeds needs;
    if (!row.is_object()) return needs;
    // (normalised key, cell): as in the lookup, the last header of a normalised key holds its cell.
    _cells.clear();
    for (const auto& [header, value] : row.items()) {
        const auto& [kind, key] = classify(header);
        if (kind == Kind::none) continue;
        const auto same = std::find_if(_cells.begin(), _cells.end(), [&](const auto& cell) { return *cell.first == key; });
        if (same != _cells.end()) {
            same->second = &value;
        } else {
            _cells.emplace_back(&key, &value);
        }
    }
    for (const auto& [key, cell] : _cells) {
        if (trimUnicodeSpace(collectionImportCellText(*cell)).empty()) continue;
        const bool cover = std::find(alias::kCover.begin(), alias::kCover.end(), *key) != alias::kCover.end();
        (cover ? needs.covers : needs.digitalFiles) = true;
    }
    return needs;
}

CollectionImportAttachmentNeeds CollectionImportAttachmentColumns::ofSheet(const CollectionImportRows& rows) {
    // The fields a sheet's row object holds: each distinct header at its first column, holding the
    // cell of its last column.
    const auto& headers = rows.sheetHeaders();
    std::vector<std::pair<const std::string*, std::size_t>> fields;
    for (std::size_t column = 0; column < headers.size(); ++column) {
        const auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return *f.first == headers[column]; });
        if (same != fields.end()) {
            same->second = column;
        } else {
            fields.emplace_back(&headers[column], column);
        }
    }
    // Then, as in `of`, the last of the fields with one normalised key holds that key's cell.
    struct Source {
        const std::string* key;
        bool cover;
        std::size_t column;
    };
    std::vector<Source> sources;
    for (const auto& [header, column] : fields) {
        const auto& [kind, key] = classify(*header);
        if (kind == Kind::none) continue;
        const auto same = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return *s.key == key; });
        const bool cover = std::find(alias::kCover.begin(), alias::kCover.end(), key) != alias::kCover.end();
        if (same != sources.end()) {
            same->column = column;
        } else {
            sources.push_back({&key, cover, column});
        }
    }
    CollectionImportAttachmentNeeds needs;
    const auto all = [&] {
        return std::all_of(sources.begin(), sources.end(),
                           [&](const Source& s) { return s.cover ? needs.covers : needs.digitalFiles; });
    };
    for (std::size_t i = 0; i < rows.size() && !sources.empty() && !all(); ++i) {
        for (const auto& source : sources) {
            if (trimUnicodeSpace(rows.sheetCell(i, source.column)).empty()) continue;
            (source.cover ? needs.covers : needs.digitalFiles) = true;
        }
    }
    return needs;
}

CollectionImportAttachmentNeeds collectionImportAttachmentNeeds(std::size_t count,
                                                                const std::function<const Json&(std::size_t)>& rowAt) {
    CollectionImportAttachmentColumns columns;
    CollectionImportAttachmentNeeds needs;
    for (std::size_t i = 0; i < count && !(needs.covers && needs.digitalFiles); ++i) {
        const auto row = columns.of(rowAt(i));
        needs.covers = needs.covers || row.covers;
        needs.digitalFiles = needs.digitalFiles || row.digitalFiles;
    }
    return needs;
}

}  // namespace shelvora
