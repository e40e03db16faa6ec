#include "features/collection_manager/domain/catalog_discovery_form.h"

#include <gtest/gtest.h>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"
#include "features/collection_manager/domain/catalog_discovery_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The data fields of a book's form: every key the mapping writes, blank.
Json bookFormFields() {
    return Json{{"basic", {{"coverImage", Json::object()}, {"isbn", Json::object()}, {"title", "Typed title"},
                           {"subtitle", ""}, {"author", ""}, {"contributors", ""}, {"publisher", ""}, {"subject", ""},
                           {"description", ""}, {"numberOfPages", ""}}},
                {"publication", {{"edition", ""}, {"publicationYear", ""}, {"seriesName", ""}}},
                {"classification", {{"ddcNumber", ""}, {"lccNumber", ""}, {"callNumber", ""}}}};
}

CatalogDiscoveryRecord formRecord(std::string provider) {
    CatalogDiscoveryRecord record;
    record.provider = std::move(provider);
    record.title = "  Dune ";
    record.authors = {"Frank Herbert", "OL123A", "Brian Herbert", "Kevin J. Anderson"};
    record.subjects = {"/subjects/science_fiction", "Ecology"};
    record.publisher = "Chilton";
    record.publishedYear = "1965";
    record.isbn13 = "9780441013593";
    record.isbn10 = "0441013597";
    record.lcc = "PS3558.E63 D8";
    record.ddc = "813.54";
    record.volume = "1";
    record.numberOfPages = "412";
    record.language = "eng";
    record.coverUrl = "https://covers.example.org/dune.jpg";
    record.metadata = Json{{"openlibrary", {{"series", Json::array({"Dune Chronicles"})}}},
                           {"loc", {{"callNumber", "PS3558.E63 D8"}}}};
    return record;
}

}  // namespace

// Every rule of writing a record into the form, on one book form: lists cleaned and joined, the
// authors after the first as contributors, the series from Open Library's details on a merged
// record, a call number equal to the LCC left out, keys the form lacks never added.
TEST(CatalogDiscoveryForm, RecordFillsOnlyTheFormsKeysWithCleanedValues) {
    const Json filled = applyDiscoveryRecordToDataFields(bookFormFields(), formRecord("merged"));
    const Json& basic = filled["basic"];
    EXPECT_EQ(basic["title"], "Dune");
    EXPECT_EQ(basic["author"], "Frank Herbert, Brian Herbert, Kevin J. Anderson");
    EXPECT_EQ(basic["contributors"], "Brian Herbert, Kevin J. Anderson");
    EXPECT_EQ(basic["subject"], "science_fiction, Ecology");
    EXPECT_EQ(basic["publisher"], "Chilton");
    EXPECT_EQ(basic["numberOfPages"], "412");
    EXPECT_EQ(basic["isbn"], (Json{{"input", "9780441013593"}, {"clean", "9780441013593"}, {"isbn10", "0441013597"},
                                   {"isbn13", "9780441013593"}, {"version", "13"}}));
    EXPECT_EQ(basic["coverImage"], (Json{{"name", "catalog-cover.jpg"}, {"url", "https://covers.example.org/dune.jpg"},
                                         {"source", "catalog-discovery"}}));
    EXPECT_EQ(filled["publication"]["publicationYear"], "1965");
    EXPECT_EQ(filled["publication"]["seriesName"], "Dune Chronicles");
    EXPECT_FALSE(filled["publication"].contains("volume"));  // the form has no volume field
    EXPECT_EQ(filled["classification"]["lccNumber"], "PS3558.E63 D8");
    EXPECT_EQ(filled["classification"]["ddcNumber"], "813.54");
    EXPECT_EQ(filled["classification"]["callNumber"], "");  // equal to the LCC
    EXPECT_EQ(filled["discoveryMetadata"], formRecord("merged").metadata);
}

TEST(CatalogDiscoveryForm, BlankValuesKeepTheFormAndAMissingIsbnEmptiesIt) {
    CatalogDiscoveryRecord record;
    record.provider = "crossref";
    record.title = "   ";
    record.contributors = {"Editor One"};
    record.authors = {"A", "B", "C"};
    record.coverUrl = "http://insecure.example.org/cover.jpg";
    record.metadata = Json{{"callNumber", "QA76 .K6"}};
    Json fields = bookFormFields();
    fields["basic"]["isbn"] = Json{{"input", "9780306406157"}};
    const Json filled = applyDiscoveryRecordToDataFields(fields, record);
    EXPECT_EQ(filled["basic"]["title"], "Typed title");
    EXPECT_EQ(filled["basic"]["contributors"], "Editor One");
    EXPECT_EQ(filled["basic"]["isbn"]["input"], "");
    EXPECT_EQ(filled["basic"]["isbn"]["version"], "");
    // A plain-http cover is never taken.
    EXPECT_EQ(filled["basic"]["coverImage"], Json::object());
    // Library of Congress details come only from its own entry or a record of its own.
    EXPECT_EQ(filled["classification"]["callNumber"], "");
    record.provider = "loc";
    EXPECT_EQ(applyDiscoveryRecordToDataFields(fields, record)["classification"]["callNumber"], "QA76 .K6");
}

TEST(CatalogDiscoveryForm, CopyDefaultsAreFilledOnlyWhereTheCopyFieldsHaveTheKey) {
    const CatalogDiscoveryRecord record = formRecord("openlibrary");
    EXPECT_EQ(discoveryCopyDefaults(Json{{"language", ""}, {"barcode", ""}}, record),
              (std::vector<std::pair<std::string, std::string>>{{"language", "eng"}}));
    EXPECT_TRUE(discoveryCopyDefaults(Json{{"barcode", ""}}, record).empty());
}

// Best sources first, the first of each key kept, keyless candidates dropped, never more than 40.
TEST(CatalogDiscoveryForm, CandidatesAreOrderedDeduplicatedAndCapped) {
    auto candidate = [](std::string provider, std::string title, std::string isbn13 = "9780441013593") {
        CatalogDiscoveryRecord record;
        record.provider = std::move(provider);
        record.title = std::move(title);
        record.isbn13 = std::move(isbn13);
        record.publisher = "Ace";
        record.publishedYear = "1990";
        return record;
    };
    std::vector<CatalogDiscoveryRecord> list = {candidate("crossref", "Dune"), candidate("openalex", "Other"),
                                                candidate("openlibrary", "Dune"), CatalogDiscoveryRecord{}};
    const auto kept = dedupeTitleCandidates(list);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].provider, "openlibrary");
    EXPECT_EQ(kept[1].provider, "openalex");

    std::vector<CatalogDiscoveryRecord> many;
    for (int i = 0; i < 41; ++i) many.push_back(candidate("loc", "Title " + std::to_string(i), ""));
    const auto capped = dedupeTitleCandidates(many);
    ASSERT_EQ(capped.size(), 40u);
    EXPECT_EQ(capped.back().title, "Title 39");
}

TEST(CatalogDiscoveryForm, StepsTextAndCoverAddresses) {
    DiscoverySourceSteps steps;
    steps.set("shelvora", CatalogProviderStatus::missed);
    steps.set("openlibrary", CatalogProviderStatus::searching);
    steps.set("worldcat", CatalogProviderStatus::failed);
    steps.set("openlibrary", CatalogProviderStatus::fulfilled);
    EXPECT_EQ(formatDiscoverySteps(catalogDiscoveryTextsEnglish(), steps),
              "Shelvora: No match - Open Library: Found - worldcat: Failed");
    EXPECT_TRUE(steps.anyFailed());
    EXPECT_EQ(discoveryProviderPriority("worldcat"), 99);

    CatalogDiscoverySettings settings;
    settings.openLibraryCoversUrl = "https://covers.example.org";
    CatalogDiscoveryRecord record;
    record.isbn10 = "0-441-01359-7";
    EXPECT_EQ(catalogCandidateCoverUrl(record, settings), "https://covers.example.org/b/isbn/0441013597-L.jpg?default=false");
    record.coverUrl = " https://elsewhere.example.org/c.jpg ";
    EXPECT_EQ(catalogCandidateCoverUrl(record, settings), "https://elsewhere.example.org/c.jpg");
    EXPECT_EQ(catalogCandidateCoverUrl(CatalogDiscoveryRecord{}, settings), "");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
