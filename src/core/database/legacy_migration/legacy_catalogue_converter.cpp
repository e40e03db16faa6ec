#include "core/database/legacy_migration/legacy_catalogue_converter.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "core/database/legacy_migration/legacy_material_type_mapping.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/legacy_migration/legacy_json_writer.h"
#include "core/utils/field_bounds.h"

namespace shelvora::legacy_migration {

namespace {

const std::vector<std::string> kSubCategoryNameColumns{"itemSubCategory", "itemSubCat", "subCategory", "subCat",
                                                       "categoryName"};
const std::vector<std::string> kSubCategoryIdColumns{"itemSubCategoryId", "itemSubCatId", "subCategoryId", "subCatId"};
constexpr int kGroupingPageSize = 250;
// Rows may carry their cover inline.
constexpr int kRowPageSize = 5;
constexpr int kProgressEvery = 100;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first value of an item row longer than its field allows, by its field's name: such a row is
// left out with a message, never cut.
std::optional<std::string> overlongItemField(const LegacyCollectionMetadata& m, const std::string& accession) {
    using field_bounds::TextKind;
    const struct {
        const char* field;
        const std::string& text;
        std::size_t maxChars;
    } values[] = {
        {"itemAccession", accession, field_bounds::maxCharacters(TextKind::Name)},
        {"itemTitle", m.title, field_bounds::maxCharacters(TextKind::Title)},
        {"itemAuthor", m.author, 2048},
        {"itemPublisher", m.publisher, field_bounds::maxCharacters(TextKind::Name)},
        {"itemEdition", m.edition, 120},
        {"placeOfPublication", m.placeOfPublication, field_bounds::maxCharacters(TextKind::Name)},
        {"itemLanguage", m.language, 80},
        {"itemSubject", m.subject, field_bounds::maxCharacters(TextKind::Notes)},
    };
    for (const auto& value : values) {
        if (field_bounds::textRefusal("", value.maxChars, value.text)) return value.field;
    }
    return std::nullopt;
}
bool isWordChar(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

std::string firstNonBlank(const Json& row, const std::vector<std::string>& columns) {
    for (const auto& column : columns) {
        std::string text = legacyText(row.value(column, Json()));
        if (!text.empty()) return text;
    }
    return {};
}

std::string textOfFirst(const Json& row, const std::vector<std::string>& columns) {
    return legacyText(legacyFirstPresent(row, columns));
}

// The value of the first definition whose label passes the test and whose column holds text.
std::string configuredValue(const Json& row, const std::vector<LegacyFieldDefinition>& definitions,
                            const std::function<bool(const std::string&)>& test) {
    for (const auto& definition : definitions) {
        if (!test(legacyLookupKey(Json(definition.label)))) continue;
        std::string text = legacyText(row.value("addInfo" + std::to_string(definition.order), Json()));
        if (!text.empty()) return text;
    }
    return {};
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

Json nullIfEmpty(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

std::string conditionStatus(const std::string& condition) {
    if (contains(condition, "lost")) return "Lost";
    if (contains(condition, "damage")) return "Damaged";
    return "Unavailable";
}

}  // namespace

LegacyCollectionCategories LegacyCollectionCategories::read(LegacyConversionContext& context) {
    LegacyPagedReader rows = context.pages("itemSubCategory", kGroupingPageSize);
    return fromRows(rows);
}

const std::string* LegacyCollectionCategories::nameOf(const std::string& id) const {
    const auto found = _names.find(legacyLookupKey(Json(id)));
    return found == _names.end() ? nullptr : &found->second;
}

LegacyCollectionCategories LegacyCollectionCategories::read(sqlite::Connection& connection,
                                                            const LegacyMigrationSession& session) {
    LegacyPagedReader rows(connection, session, "itemSubCategory", kGroupingPageSize);
    return fromRows(rows);
}

LegacyCollectionCategories LegacyCollectionCategories::fromRows(LegacyPagedReader& rows) {
    LegacyCollectionCategories categories;
    while (auto row = rows.next()) {
        categories.add(textOfFirst(*row, {"id", "subCatId", "subCategoryId", "catId"}),
                       textOfFirst(*row, {"subCatName", "subCategoryName", "itemSubCategory", "subCategory", "catName",
                                          "name"}));
    }
    return categories;
}

void LegacyCollectionCategories::add(const std::string& id, const std::string& name) {
    if (!id.empty() && !name.empty()) _names[legacyLookupKey(Json(id))] = name;
}

std::string LegacyCollectionCategories::resolve(const Json& row) const {
    const std::string name = firstNonBlank(row, kSubCategoryNameColumns);
    if (!name.empty()) {
        const auto found = _names.find(legacyLookupKey(Json(name)));
        return found == _names.end() ? name : found->second;
    }
    const std::string id = firstNonBlank(row, kSubCategoryIdColumns);
    if (id.empty()) return {};
    const auto found = _names.find(legacyLookupKey(Json(id)));
    return found == _names.end() ? std::string() : found->second;
}

std::optional<std::string> LegacyCatalogueConverter::isbn(const Json& value) {
    std::string text;
    for (const char c : legacyText(value)) {
        if (isDigit(c)) text.push_back(c);
        if (c == 'X' || c == 'x') text.push_back('X');
    }
    if (text.size() == 10) {
        int sum = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            if (text[i] == 'X' && i != 9) return std::nullopt;
            sum += static_cast<int>(10 - i) * (text[i] == 'X' ? 10 : text[i] - '0');
        }
        return sum % 11 == 0 ? std::optional<std::string>(text) : std::nullopt;
    }
    if (text.size() == 13 && text.find('X') == std::string::npos) {
        int sum = 0;
        for (std::size_t i = 0; i < 13; ++i) sum += (i % 2 == 0 ? 1 : 3) * (text[i] - '0');
        return sum % 10 == 0 ? std::optional<std::string>(text) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> LegacyCatalogueConverter::isbn13From10(const std::string& isbn10) {
    if (isbn10.size() != 10) return std::nullopt;
    for (std::size_t i = 0; i < 9; ++i) {
        if (!isDigit(isbn10[i])) return std::nullopt;
    }
    if (!isDigit(isbn10[9]) && isbn10[9] != 'X') return std::nullopt;
    const std::string body = "978" + isbn10.substr(0, 9);
    int sum = 0;
    for (std::size_t i = 0; i < body.size(); ++i) sum += (i % 2 == 0 ? 1 : 3) * (body[i] - '0');
    return body + std::to_string((10 - sum % 10) % 10);
}

std::optional<std::string> LegacyCatalogueConverter::year(const Json& value) {
    const std::string text = legacyText(value);
    for (std::size_t i = 0; i < text.size();) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isWordChar(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        if (word.size() == 4 && std::all_of(word.begin(), word.end(), isDigit)) {
            const int number = std::stoi(word);
            if (number >= 1500 && number <= 2199) return word;
        }
        i = end;
    }
    return std::nullopt;
}

LegacyCollectionMetadata LegacyCatalogueConverter::metadataOf(const Json& row,
                                                              const std::vector<LegacyFieldDefinition>& definitions,
                                                              const std::string& primaryCategory) {
    LegacyCollectionMetadata m;
    m.title = legacyText(row.value("itemTitle", Json()));
    m.author = legacyText(row.value("itemAuthor", Json()));
    m.publisher = textOfFirst(row, {"itemPublisher", "publisher"});
    if (m.publisher.empty()) m.publisher = configuredValue(row, definitions, [](const std::string& l) { return l == "publisher"; });
    const Json yearValue = legacyFirstPresent(row, {"itemPublishYear", "publishYear"});
    const Json yearSource = yearValue.is_null()
        ? Json(configuredValue(row, definitions,
                               [](const std::string& l) { return contains(l, "year") && contains(l, "publication"); }))
        : yearValue;
    m.publishedYear = year(yearSource).value_or("");
    m.edition = textOfFirst(row, {"itemEdition", "edition"});
    if (m.edition.empty())
        m.edition = configuredValue(row, definitions,
                                    [](const std::string& l) { return contains(l, "edition") || contains(l, "volume"); });
    m.placeOfPublication = configuredValue(
        row, definitions, [](const std::string& l) { return contains(l, "place") && contains(l, "publication"); });
    m.language = textOfFirst(row, {"itemLanguage", "language"});
    m.material = legacyText(legacyFirstPresent(row, {"itemCat", "itemCategory"}), "Legacy material");
    m.primaryCategory = primaryCategory;
    m.subject = legacyText(row.value("itemSubject", Json()));
    m.numberOfPages = legacyText(row.value("totalPages", Json()));
    if (const auto valid = isbn(row.value("itemIsbn", Json()))) {
        if (valid->size() == 10) {
            m.isbn10 = *valid;
            m.isbn13 = isbn13From10(*valid).value_or("");
        } else {
            m.isbn13 = *valid;
        }
    }
    for (const auto& definition : definitions) {
        const std::string text = legacyText(row.value("addInfo" + std::to_string(definition.order), Json()));
        if (text.empty()) continue;
        m.customFields.emplace_back(definition.key, text);
        m.customLabels[definition.key] = definition.label;
    }
    return m;
}

namespace {
const std::vector<std::string> kRemapMaterialColumns{"itemCat", "itemCategory"};
const std::vector<std::string> kRemapCategoryColumns{"itemSubCategory", "itemSubCat", "subCategory", "subCat",
                                                     "categoryName", "itemSubCategoryId", "itemSubCatId",
                                                     "subCategoryId", "subCatId"};
const std::vector<std::string> kRemapTitleColumns{"itemTitle"};
const std::vector<std::string> kRemapAuthorColumns{"itemAuthor"};
const std::vector<std::string> kRemapPublisherColumns{"itemPublisher", "publisher"};
const std::vector<std::string> kRemapSubjectColumns{"itemSubject", "subject"};
const std::vector<std::string> kRemapLanguageColumns{"itemLanguage", "language"};
const std::vector<std::string> kRemapPagesColumns{"totalPages", "itemPages", "numberOfPages"};
const std::vector<std::string> kRemapIsbnColumns{"itemIsbn"};
const std::vector<std::string> kRemapEditionColumns{"itemEdition", "edition"};
const std::vector<std::string> kRemapYearColumns{"itemPublishYear", "publishYear"};
const std::vector<std::string> kRemapPlaceColumns{"itemPublishPlace", "placeOfPublication"};
const std::vector<std::string> kRemapClassificationColumns{"itemClassification"};
}  // namespace

std::vector<LegacyCatalogueRemapField> LegacyCatalogueConverter::remapFields(const LegacyCollectionMetadata& m,
                                                                             const std::string& materialKey,
                                                                             const std::string& classification) {
    const std::string d = "local_metadata_json.dataFields.";
    return {
        {"material_type_key", &kRemapMaterialColumns, materialKey},
        {d + "category.category", &kRemapCategoryColumns, m.primaryCategory},
        {d + "basic.title", &kRemapTitleColumns, m.title},
        {d + "basic.author", &kRemapAuthorColumns, m.author},
        {d + "basic.publisher", &kRemapPublisherColumns, m.publisher},
        {d + "basic.subject", &kRemapSubjectColumns, m.subject},
        {d + "basic.language", &kRemapLanguageColumns, m.language},
        {d + "basic.numberOfPages", &kRemapPagesColumns, m.numberOfPages},
        {d + "basic.isbn10", &kRemapIsbnColumns, m.isbn10.size() == 10 ? m.isbn10 : std::string()},
        {d + "basic.isbn13", &kRemapIsbnColumns, m.isbn13},
        {d + "publication.edition", &kRemapEditionColumns, m.edition},
        {d + "publication.publicationYear", &kRemapYearColumns, m.publishedYear},
        {d + "publication.placeOfPublication", &kRemapPlaceColumns, m.placeOfPublication},
        {d + "classification.classification", &kRemapClassificationColumns, classification},
    };
}

std::string LegacyCatalogueConverter::rowMaterialKey(const Json& row) {
    const std::string category = legacyText(legacyFirstPresent(row, kRemapMaterialColumns));
    return category.empty() ? std::string() : LegacyMaterialTypeMapping::keyFor(category);
}

std::string LegacyCatalogueConverter::rowClassification(const Json& row) {
    return legacyText(row.value("itemClassification", Json()));
}

Json LegacyCatalogueConverter::groupValues(const std::vector<LegacyCatalogueRemapField>& written,
                                           const std::vector<LegacyCatalogueRemapField>& own) {
    Json differing = Json::object();
    for (std::size_t i = 0; i < written.size() && i < own.size(); ++i) {
        if (written[i].value == own[i].value) continue;
        differing[written[i].path] = written[i].value.empty() ? Json(nullptr) : Json(written[i].value);
    }
    return differing;
}

std::string LegacyCatalogueConverter::groupKey(const LegacyCollectionMetadata& m, const std::string& rowKey) {
    if (!m.isbn13.empty()) return "isbn:" + m.isbn13;
    if (!m.isbn10.empty()) return "isbn:" + m.isbn10;
    const std::string title = legacyLookupKey(Json(m.title));
    const std::string author = legacyLookupKey(Json(m.author));
    const std::string publisher = legacyLookupKey(Json(m.publisher));
    if (!title.empty() && !author.empty() && !publisher.empty()) return "text:" + title + "|" + author + "|" + publisher;
    return "row:" + rowKey;
}

LegacyCatalogueConverter::LegacyCatalogueConverter(LegacyConversionContext& context, LegacyCatalogueOptions options)
    : _context(context), _options(std::move(options)) {}

LegacyCollectionResult LegacyCatalogueConverter::build(const LegacyFieldDefinitions& itemDefinitions,
                                                       const LegacyCollectionCategories& categories) {
    auto& ctx = _context;
    LegacyCollectionResult result;
    if (!ctx.session.hasTable("itemDetails")) return result;
    const auto definitionsOf = [&](const std::string& key) -> const std::vector<LegacyFieldDefinition>& {
        static const std::vector<LegacyFieldDefinition> none;
        for (const auto& [category, definitions] : itemDefinitions) {
            if (category == key) return definitions;
        }
        return none;
    };
    const auto categoryOf = [](const Json& row) { return legacyFirstPresent(row, {"itemCat", "itemCategory"}); };

    // A row's group is decided with the definitions of its category, a blank one read as
    // "Legacy material"; the copy keeps the custom fields of its category as written.
    const auto groupingCategoryKey = [&](const Json& row) {
        return legacyLookupKey(Json(legacyText(categoryOf(row), "Legacy material")));
    };

    // Grouping pass: only the votes of each group are kept, not the rows; the copy pass finds a
    // row's group again from the row itself.
    std::unordered_map<std::string, LegacyCatalogAggregate> aggregates;
    {
        LegacyPagedReader rows = ctx.pages("itemDetails", kGroupingPageSize);
        while (auto row = rows.next()) {
            const auto metadata = metadataOf(*row, definitionsOf(groupingCategoryKey(*row)), categories.resolve(*row));
            if (overlongItemField(metadata, legacyText(row->value("itemAccession", Json())))) continue;
            aggregates[groupKey(metadata, legacyRowKey(*row))].add(metadata);
        }
    }
    // Groups whose records are written; their votes are gone.
    std::unordered_set<std::string> written;
    // The remappable values written for a group with rows still to come (rows left, values in
    // remapFields' order), so that each of its rows notes where the record differs from it.
    std::unordered_map<std::string, std::pair<std::int64_t, std::vector<std::string>>> writtenValues;

    const auto counted = ctx.session.counts.find("itemDetails");
    const std::int64_t total = counted == ctx.session.counts.end() ? 0 : counted->second;
    const std::string photoColumn = ctx.session.hasColumn("itemDetails", "imagePath") ? "imagePath" : "itemImage";
    // The status lost and damaged records give a copy, read first so that each copy row is written
    // once in its final form (rows already handed to the spool are not revisited). The latest
    // record of an accession wins, and only the first copy with that accession is marked.
    std::unordered_map<std::string, std::string> conditionOf;
    {
        LegacyPagedReader conditions = ctx.pages("lostDamage", 100);
        while (auto found = conditions.next()) {
            const std::string key = collection::normalizeCopyIdentifier(textOfFirst(*found, {"itemAccn", "itemAccession"}));
            conditionOf[key] = conditionStatus(
                legacyLookupKey(legacyFirstPresent(*found, {"itemStatus", "status", "condition", "lostDamage"})));
        }
    }
    LegacyPagedReader rows = ctx.pages("itemDetails", kRowPageSize);
    std::int64_t done = 0;
    const auto advance = [&] {
        ++done;
        if (_options.progress && (done % kProgressEvery == 0 || done == total)) {
            _options.progress({"collection", done, total,
                               _options.coverImages ? "Preparing catalogue records, copies, and cover images"
                                                    : "Preparing catalogue records and copies"});
        }
    };
    while (auto found = rows.next()) {
        const Json& row = *found;
        const std::string rowKey = legacyRowKey(row);
        const std::string rawAccession = legacyText(row.value("itemAccession", Json()));
        const std::string accession = rawAccession.empty() ? "LEGACY-" + rowKey : rawAccession;
        const std::string ownTitle = legacyText(row.value("itemTitle", Json()));
        const std::string copyCategoryKey = legacyLookupKey(categoryOf(row));
        const auto metadata = metadataOf(row, definitionsOf(copyCategoryKey), categories.resolve(row));
        if (const auto field = overlongItemField(metadata, rawAccession)) {
            ctx.bundle.addMessage(legacyMessageRow(ctx.session, "legacy_item_value_too_long",
                                                   "An item was not migrated because a value is longer than its field "
                                                   "allows.",
                                                   Json{{"column", *field}}, rowKey, std::string("itemDetails")));
            ctx.addMapping("itemDetails", rowKey, "copies", "", Json{{"value_too_long", *field}}, "skipped");
            advance();
            continue;
        }
        const std::string groupingKey = groupingCategoryKey(row);
        const std::string key =
            groupingKey == copyCategoryKey
                ? groupKey(metadata, rowKey)
                : groupKey(metadataOf(row, definitionsOf(groupingKey), categories.resolve(row)), rowKey);

        const std::string libraryCatalogId = ctx.id("library-catalog", key);
        std::vector<LegacyCatalogueRemapField> writtenFields;
        if (!written.count(key)) {
            // Each group's votes are read once, at its first row, and then released, so memory
            // falls while copies grow.
            auto open = aggregates.find(key);
            if (open == aggregates.end()) {
                open = aggregates.emplace(key, LegacyCatalogAggregate{}).first;
                open->second.add(metadata);
            }
            auto node = aggregates.extract(open);
            written.insert(std::move(node.key()));
            auto& group = node.mapped();
            group.finalize();
            const std::string catalogId = ctx.id("catalog", key);
            const std::string tenantCatalogId = ctx.id("tenant-catalog", key);
            const std::string title = group.chosen("title").empty() ? "Untitled legacy item (" + accession + ")"
                                                                    : group.chosen("title");
            Json coverUrl = nullptr;
            if (_options.coverImages) {
                const Json cover = row.value(photoColumn, Json());
                const std::string coverKey = legacyLookupKey(cover);
                if (!coverKey.empty() && coverKey != "base64string") ++result.coversDetected;
                if (_options.exporter) {
                    const std::string isbnText = !group.chosen("isbn13").empty() ? group.chosen("isbn13") : group.chosen("isbn10");
                    const auto exported = _options.exporter->exportImage(
                        _options.mediaDirectory, "covers", key, ctx.session.sourcePath, _options.coverLookup,
                        {rawAccession, accession, rowKey, isbnText}, cover);
                    if (exported.path) {
                        coverUrl = *exported.path;
                        ++result.coversExported;
                    } else if (exported.issueCode) {
                        ctx.bundle.addMessage(legacyMessageRow(ctx.session, *exported.issueCode,
                                                                       exported.issueMessage.value_or(""), Json::object(),
                                                                       rowKey, std::string("itemDetails")));
                        ++result.coversSkipped;
                    }
                }
            }
            const std::string categoryText = group.chosen("material").empty() ? "book" : group.chosen("material");
            const auto chosenKey = _options.categoryKeys.find(legacyLookupKey(Json(categoryText)));
            const std::string materialKey = chosenKey != _options.categoryKeys.end()
                                                ? chosenKey->second
                                                : LegacyMaterialTypeMapping::keyFor(categoryText);
            writtenFields = remapFields(group.chosenMetadata(), materialKey, rowClassification(row));
            if (group.legacyCopyCount() > 1) {
                std::vector<std::string> values;
                values.reserve(writtenFields.size());
                for (const auto& field : writtenFields) values.push_back(field.value);
                writtenValues[key] = {group.legacyCopyCount() - 1, std::move(values)};
            }

            Json metadataJson = Json::object();
            metadataJson["legacy_sample"] = legacySafeRaw(row);
            if (!group.chosen("edition").empty()) metadataJson["legacy_edition"] = group.chosen("edition");
            if (!group.chosen("language").empty()) metadataJson["legacy_language"] = group.chosen("language");
            metadataJson["legacy_group_key"] = key;
            metadataJson["legacy_copy_count"] = group.legacyCopyCount();
            if (const auto conflicts = group.conflictingFields(); !conflicts.empty())
                metadataJson["legacy_conflicting_fields"] = conflicts;
            if (ownTitle.empty()) metadataJson["generated_title_fallback"] = true;

            Json catalog = legacyObjectWithRoom(24);
            legacyPut(catalog, "id", catalogId);
            legacyPut(catalog, "catalog_uuid", catalogId);
            legacyPut(catalog, "primary_title", title);
            legacyPut(catalog, "publisher_name", group.chosen("publisher"));
            legacyPut(catalog, "published_year", nullIfEmpty(group.chosen("publishedYear")));
            legacyPut(catalog, "isbn_10", nullIfEmpty(group.chosen("isbn10")));
            legacyPut(catalog, "isbn_13", nullIfEmpty(group.chosen("isbn13")));
            legacyPut(catalog, "cover_url", coverUrl);
            catalog["subjects_json"] =
                group.chosen("subject").empty() ? std::string("[]") : Json::array({group.chosen("subject")}).dump();
            legacyPut(catalog, "source", "legacy_migration");
            legacyPut(catalog, "confidence_score", 80);
            legacyPut(catalog, "metadata_json", legacyJsonText(metadataJson));
            legacyPut(catalog, "created_at", ctx.timestamp);
            legacyPut(catalog, "updated_at", ctx.timestamp);
            ctx.bundle.addRow("catalogs", std::move(catalog));

            if (!group.chosen("author").empty()) {
                Json contributor = Json::object();
                legacyPut(contributor, "id", ctx.id("contributor", key));
                legacyPut(contributor, "catalog_id", catalogId);
                legacyPut(contributor, "name", group.chosen("author"));
                legacyPut(contributor, "role", "author");
                legacyPut(contributor, "display_order", 0);
                legacyPut(contributor, "metadata_json", "{\"legacy_unsplit\":true}");
                legacyPut(contributor, "created_at", ctx.timestamp);
                legacyPut(contributor, "updated_at", ctx.timestamp);
                ctx.bundle.addRow("catalog_contributors", std::move(contributor));
            }
            if (const std::string classification = legacyText(row.value("itemClassification", Json()));
                !classification.empty()) {
                Json row2 = Json::object();
                row2["id"] = ctx.id("classification", key);
                row2["catalog_id"] = catalogId;
                row2["scheme"] = "legacy";
                row2["value"] = classification;
                row2["source"] = "legacy_migration";
                row2["confidence_score"] = 100;
                row2["created_at"] = ctx.timestamp;
                row2["updated_at"] = ctx.timestamp;
                ctx.bundle.addRow("catalog_classifications", std::move(row2));
            }
            Json tenantCatalog = legacyObjectWithRoom(12);
            legacyPut(tenantCatalog, "id", tenantCatalogId);
            legacyPut(tenantCatalog, "tenant_catalog_uuid", tenantCatalogId);
            legacyPut(tenantCatalog, "tenant_id", ctx.tenantId);
            legacyPut(tenantCatalog, "catalog_id", catalogId);
            legacyPut(tenantCatalog, "material_type_key", materialKey);
            legacyPut(tenantCatalog, "local_metadata_json", Json{{"legacy_family", familyKey(ctx.session.family)}}.dump());
            legacyPut(tenantCatalog, "created_at", ctx.timestamp);
            legacyPut(tenantCatalog, "updated_at", ctx.timestamp);
            ctx.bundle.addRow("tenant_catalogs", std::move(tenantCatalog));

            Json libraryCatalog = legacyObjectWithRoom(12);
            legacyPut(libraryCatalog, "id", libraryCatalogId);
            legacyPut(libraryCatalog, "library_catalog_uuid", libraryCatalogId);
            legacyPut(libraryCatalog, "tenant_id", ctx.tenantId);
            legacyPut(libraryCatalog, "library_id", ctx.libraryId);
            legacyPut(libraryCatalog, "tenant_catalog_id", tenantCatalogId);
            legacyPut(libraryCatalog, "catalog_id", catalogId);
            legacyPut(libraryCatalog, "material_type_key", materialKey);
            // The catalogue shows the classification among its data fields as well as in its own table,
            // so a remap of a clean migration compares it where it was written.
            Json dataFields = group.toDataFields();
            if (const std::string classification = legacyText(row.value("itemClassification", Json()));
                !classification.empty()) {
                dataFields["classification"] = Json{{"classification", classification}};
            }
            legacyPut(libraryCatalog, "local_metadata_json", legacyJsonText(
                Json{{"legacy_category", categoryText}, {"legacy_group_key", key}, {"dataFields", std::move(dataFields)}}));
            legacyPut(libraryCatalog, "created_at", ctx.timestamp);
            legacyPut(libraryCatalog, "updated_at", ctx.timestamp);
            ctx.bundle.addRow("library_catalogs", std::move(libraryCatalog));
        }

        if (writtenFields.empty()) {
            // A later row of a group: the values its first row wrote.
            if (const auto open = writtenValues.find(key); open != writtenValues.end()) {
                const std::vector<std::string>& values = open->second.second;
                writtenFields = remapFields(LegacyCollectionMetadata{}, "", "");
                for (std::size_t i = 0; i < writtenFields.size() && i < values.size(); ++i)
                    writtenFields[i].value = values[i];
                if (--open->second.first <= 0) writtenValues.erase(open);
            }
        }
        const Json groupValuesOfRow =
            writtenFields.empty()
                ? Json::object()
                : groupValues(writtenFields, remapFields(metadata, rowMaterialKey(row), rowClassification(row)));

        // Accessions are one identifier as the catalogue store compares them ("ACC 001", "acc001").
        const std::string copyId = ctx.id("copy", rowKey);
        const std::string accessionKey = collection::normalizeCopyIdentifier(accession);
        const bool duplicate = !result.accessionCopies.add(accessionKey, copyId, libraryCatalogId);
        const std::string stored = duplicate ? accession + "-DUP-" + rowKey : accession;

        // Written as text straight from the row: a copy of the whole legacy row per copy cost more
        // than the writing.
        std::string copyMetadata = "{\"legacy\":";
        appendLegacySafeRaw(copyMetadata, row);
        if (!metadata.customFields.empty()) {
            Json custom = Json::object();
            for (const auto& [field, value] : metadata.customFields) custom[field] = value;
            copyMetadata += ",\"legacy_custom_fields\":";
            appendLegacyJson(copyMetadata, custom);
        }
        if (duplicate) {
            copyMetadata += ",\"duplicate_accession\":true,\"original_accession\":";
            appendLegacyJsonString(copyMetadata, accession);
        }
        copyMetadata.push_back('}');
        const auto entryDate = legacyDate(row.value("entryDate", Json()));
        Json copy = legacyObjectWithRoom(16);
        legacyPut(copy, "id", copyId);
        legacyPut(copy, "copy_uuid", copyId);
        legacyPut(copy, "tenant_id", ctx.tenantId);
        legacyPut(copy, "library_id", ctx.libraryId);
        legacyPut(copy, "library_catalog_id", libraryCatalogId);
        legacyPut(copy, "accession_number", stored);
        legacyPut(copy, "barcode", nullIfEmpty(textOfFirst(row, {"itemBarcode", "barcode"})));
        legacyPut(copy, "rfid_uid", nullIfEmpty(textOfFirst(row, {"itemRfid", "rfid"})));
        legacyPut(copy, "shelf_location", nullIfEmpty(textOfFirst(row, {"itemLocation", "rackNo", "shelf"})));
        const auto condition = duplicate ? conditionOf.end() : conditionOf.find(accessionKey);
        legacyPut(copy, "status", condition == conditionOf.end() ? std::string("Available") : condition->second);
        legacyPut(copy, "copy_metadata_json", std::move(copyMetadata));
        legacyPut(copy, "created_at", (entryDate ? legacyDayStartStamp(Json(*entryDate), ctx.zoneId) : std::nullopt)
                                 .value_or(ctx.timestamp));
        legacyPut(copy, "updated_at", ctx.timestamp);
        legacyPut(copy, "created_by", ctx.actingUserId);
        legacyPut(copy, "updated_by", ctx.actingUserId);
        ctx.bundle.addRow("copies", std::move(copy));

        const std::string normalized = collection::normalizeCopyIdentifier(stored);
        Json identifier = legacyObjectWithRoom(16);
        legacyPut(identifier, "id", ctx.id("copy-identifier", rowKey));
        legacyPut(identifier, "copy_id", copyId);
        legacyPut(identifier, "copy_uuid", copyId);
        legacyPut(identifier, "tenant_id", ctx.tenantId);
        legacyPut(identifier, "library_id", ctx.libraryId);
        legacyPut(identifier, "library_catalog_id", libraryCatalogId);
        legacyPut(identifier, "identifier_type", "accession");
        legacyPut(identifier, "value", stored);
        legacyPut(identifier, "normalized_value", normalized);
        legacyPut(identifier, "current_lookup_key", normalized);
        legacyPut(identifier, "is_current", 1);
        legacyPut(identifier, "assigned_at", ctx.timestamp);
        legacyPut(identifier, "assigned_by", ctx.actingUserId);
        legacyPut(identifier, "reason", duplicate ? "legacy_duplicate_preserved" : "legacy_migration");
        legacyPut(identifier, "created_at", ctx.timestamp);
        legacyPut(identifier, "updated_at", ctx.timestamp);
        ctx.bundle.addRow("copy_identifiers", std::move(identifier));

        Json mappingMetadata = Json{{"accession", accession}};
        if (rawAccession.empty()) mappingMetadata["generated_accession"] = true;
        if (ownTitle.empty()) mappingMetadata["generated_title"] = true;
        if (duplicate) mappingMetadata["duplicate_accession_renamed"] = true;
        const bool clean = !rawAccession.empty() && !ownTitle.empty() && !duplicate;
        ctx.addMapping("itemDetails", rowKey, "copies", copyId, mappingMetadata,
                       clean ? "migrated" : "preserved_with_fallback");
        ctx.addMapping("itemDetails", rowKey, "catalogs", ctx.id("catalog", key));
        ctx.addMapping("itemDetails", rowKey, "library_catalogs", libraryCatalogId,
                       groupValuesOfRow.empty() ? Json::object() : Json{{"group_values", groupValuesOfRow}});

        advance();
    }

    LegacyPagedReader conditions = ctx.pages("lostDamage", 100);
    while (auto found = conditions.next()) {
        const Json& row = *found;
        const std::string rowKey = legacyRowKey(row);
        const auto place = result.accessionCopies.find(
            collection::normalizeCopyIdentifier(textOfFirst(row, {"itemAccn", "itemAccession"})));
        if (!place) {
            ctx.bundle.addMessage(legacyMessageRow(ctx.session, "legacy_condition_item_missing",
                                                           "A lost or damaged record could not be linked to a physical copy.",
                                                           Json::object(), rowKey, std::string("lostDamage")));
            continue;
        }
        const std::string status =
            conditionStatus(legacyLookupKey(legacyFirstPresent(row, {"itemStatus", "status", "condition", "lostDamage"})));
        const auto entryDate = legacyDate(row.value("entryDate", Json()));
        std::string subtype = status;
        for (char& c : subtype) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        Json event = legacyObjectWithRoom(16);
        legacyPut(event, "id", ctx.id("copy-condition-event", rowKey));
        legacyPut(event, "copy_id", place->copyId);
        legacyPut(event, "copy_uuid", place->copyId);
        legacyPut(event, "tenant_id", ctx.tenantId);
        legacyPut(event, "library_id", ctx.libraryId);
        legacyPut(event, "library_catalog_id", place->libraryCatalogId);
        legacyPut(event, "event_type", "condition_changed");
        legacyPut(event, "event_subtype", subtype);
        legacyPut(event, "to_value_json", Json{{"status", status}}.dump());
        std::string eventMetadata = "{\"legacy\":";
        appendLegacySafeRaw(eventMetadata, row);
        eventMetadata.push_back('}');
        legacyPut(event, "metadata_json", std::move(eventMetadata));
        legacyPut(event, "performed_by", ctx.actingUserId);
        legacyPut(event, "performed_at", (entryDate ? legacyDayStartStamp(Json(*entryDate), ctx.zoneId) : std::nullopt)
                                    .value_or(ctx.timestamp));
        legacyPut(event, "source", "legacy_migration");
        legacyPut(event, "created_at", ctx.timestamp);
        legacyPut(event, "updated_at", ctx.timestamp);
        ctx.bundle.addRow("copy_events", std::move(event));
        ctx.addMapping("lostDamage", rowKey, "copy_events", ctx.id("copy-condition-event", rowKey));
    }
    return result;
}

}  // namespace shelvora::legacy_migration
