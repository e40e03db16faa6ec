#include "features/collection_manager/data/marc_catalog_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json dataField(const std::string& tag, const std::vector<std::pair<char, std::string>>& subfields,
               const std::string& ind2 = " ") {
    Json list = Json::array();
    for (const auto& [code, value] : subfields) list.push_back(Json{{"code", std::string(1, code)}, {"value", value}});
    return Json{{"tag", tag}, {"ind1", " "}, {"ind2", ind2}, {"subfields", list}};
}

Json controlField(const std::string& tag, const std::string& value) { return Json{{"tag", tag}, {"value", value}}; }

// A reader entry for a book record holding the given fields after a title field.
Json entryWith(Json fields, bool withTitle = true, const std::string& leader = "00000nam a2200000 a 4500") {
    if (withTitle) fields.insert(fields.begin(), dataField("245", {{'a', "Title"}}));
    Json record = Json{{"leader", leader}, {"fields", fields}};
    return Json{{"recordIndex", 3},
                {"record", record},
                {"source", Json{{"format", "iso2709"}, {"rawBase64", "AA=="}}},
                {"warnings", Json::array()},
                {"errors", Json::array()}};
}

Json map(const Json& entry) { return mapMarcCatalogEntry(entry, "L1", "book"); }

std::vector<std::string> codes(const Json& list) { return list.get<std::vector<std::string>>(); }

std::string repeated(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

}  // namespace

TEST(MarcCatalogMappingTest, AnEntryWithoutRecordKeepsTheReadersErrorsAndMapsNothing) {
    const Json entry = Json{{"recordIndex", 0},
                            {"record", nullptr},
                            {"source", Json{{"rawBase64", ""}}},
                            {"warnings", Json::array()},
                            {"errors", Json::array({"marc_invalid_leader", "marc_invalid_leader"})}};
    const Json row = map(entry);
    std::vector<std::string> keys;
    for (const auto& [key, value] : row.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"materialTypeKey", "libraryIds", "copyRows", "copyCount", "dataFields",
                                              "marcSource", "importWarnings", "importErrors"}));
    EXPECT_EQ(row["libraryIds"], Json::array({"L1"}));
    EXPECT_EQ(row["copyCount"], 0);
    EXPECT_FALSE(row["dataFields"].contains("digital"));
    for (const char* group : {"basic", "publication", "classification"}) {
        for (const auto& [key, value] : row["dataFields"][group].items()) {
            EXPECT_EQ(value, key == "subjectHeadings" ? Json::array() : Json("")) << key;
        }
    }
    EXPECT_EQ(row["marcSource"]["record"], Json::object());
    EXPECT_EQ(row["marcSource"]["recordIndex"], 0);
    EXPECT_EQ(codes(row["importErrors"]), std::vector<std::string>{"marc_invalid_leader"});
    EXPECT_TRUE(row["importWarnings"].empty());

    // Missing lists and maps count as empty; non-map list items are ignored.
    const Json odd = mapMarcCatalogEntry(Json{{"record", Json{{"leader", "00000nam a2200000 a 4500"},
                                                               {"fields", Json::array({1, "x", nullptr})}}}},
                                         "L1", "book");
    EXPECT_EQ(codes(odd["importErrors"]), std::vector<std::string>{"marc_title_missing"});
    EXPECT_EQ(odd["marcSource"]["source"], Json::object());
}

TEST(MarcCatalogMappingTest, FieldsAreMappedAsRecordedWithPunctuationAndInComposedForm) {
    Json fields = Json::array();
    fields.push_back(dataField("245", {{'a', "Caf\x65\xCC\x81 society :"}, {'b', "a history /"}, {'c', "by X."}, {'n', "Part 2"}}));
    fields.push_back(dataField("100", {{'a', "Smith, John,"}, {'d', "1900-1980."}, {'e', "author."}}));
    fields.push_back(dataField("110", {{'a', "  Acme Corp. "}}));
    fields.push_back(dataField("700", {{'a', "Doe, Jane,"}, {'e', "editor."}}));
    fields.push_back(dataField("264", {{'a', "Nowhere"}, {'b', "Copyright Co."}, {'c', "c2001"}}, "4"));
    fields.push_back(dataField("260", {{'a', "London :"}, {'b', "Penguin,"}, {'c', "1999."}}));
    fields.push_back(dataField("650", {{'a', "Coffee"}, {'x', "History."}}));
    fields.push_back(dataField("600", {{'a', "Bach"}}));
    fields.push_back(dataField("500", {{'a', "General note."}}));
    fields.push_back(dataField("520", {{'a', "Summary."}}));
    fields.push_back(dataField("490", {{'a', "Series A"}, {'v', "3"}}));
    fields.push_back(dataField("830", {{'a', "Uniform series"}, {'v', "9"}}));
    fields.push_back(dataField("082", {{'a', "641.3"}}));
    fields.push_back(dataField("082", {{'a', "999"}}));
    fields.push_back(dataField("050", {{'a', "TX415"}, {'b', ".S6"}}));
    fields.push_back(dataField("010", {{'a', "  2001012345 "}}));
    fields.push_back(dataField("022", {{'a', "1234-5678"}}));
    fields.push_back(dataField("250", {{'a', "2nd ed."}}));
    const Json row = map(entryWith(fields, false));
    const Json& basic = row["dataFields"]["basic"];
    EXPECT_EQ(basic["title"], "Caf\xC3\xA9 society : Part 2");
    EXPECT_EQ(basic["subtitle"], "a history /");
    EXPECT_EQ(basic["author"], "Smith, John, 1900-1980.; Acme Corp.");
    EXPECT_EQ(basic["contributors"], "Doe, Jane, editor.");
    EXPECT_EQ(basic["publisher"], "Penguin,");
    EXPECT_EQ(basic["subject"], "Coffee History.; Bach");
    EXPECT_EQ(basic["description"], "Summary.; General note.");
    EXPECT_EQ(basic["issn"], "1234-5678");
    const Json& publication = row["dataFields"]["publication"];
    EXPECT_EQ(publication["placeOfPublication"], "London :");
    EXPECT_EQ(publication["publicationPlace"], "London :");
    EXPECT_EQ(publication["publicationYear"], "1999");
    EXPECT_EQ(publication["publicationDate"], "1999.");
    EXPECT_EQ(publication["seriesName"], "Series A");
    EXPECT_EQ(publication["seriesNumber"], "3");
    EXPECT_EQ(publication["edition"], "2nd ed.");
    const Json& classification = row["dataFields"]["classification"];
    EXPECT_EQ(classification["ddcNumber"], "641.3");
    EXPECT_EQ(classification["lccNumber"], "TX415 .S6");
    EXPECT_EQ(classification["lccn"], "2001012345");
    EXPECT_EQ(classification["subjectHeading"], basic["subject"]);
    // The record under marcSource stays exactly as read, decomposed letters included.
    EXPECT_EQ(row["marcSource"]["record"]["fields"][0]["subfields"][0]["value"], "Caf\x65\xCC\x81 society :");
    EXPECT_TRUE(row["importErrors"].empty());
    EXPECT_TRUE(row["importWarnings"].empty());

    // A 264 with second indicator 1 wins over the 260; without 490 the 830 gives the series.
    Json other = Json::array({dataField("260", {{'b', "Old"}}), dataField("264", {{'b', "New"}}, "1"),
                              dataField("830", {{'a', "Uniform"}, {'v', "9"}})});
    const Json second = map(entryWith(other));
    EXPECT_EQ(second["dataFields"]["basic"]["publisher"], "New");
    EXPECT_EQ(second["dataFields"]["publication"]["seriesName"], "Uniform");
    EXPECT_EQ(second["dataFields"]["publication"]["seriesNumber"], "9");
}

TEST(MarcCatalogMappingTest, IsbnsAreCheckedAndExtraOnesPreserved) {
    struct Case {
        std::vector<std::string> isbns;
        std::string isbn10;
        std::string isbn13;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {{"0-306-40615-2 (pbk.)"}, "0306406152", "", {}},
        {{"978-0-306-40615-7"}, "", "9780306406157", {}},
        {{"12345"}, "", "", {"marc_invalid_isbn"}},
        {{"0306406153"}, "", "", {"marc_invalid_isbn"}},
        {{"080442957x"}, "080442957X", "", {}},
        {{"9780306406157", "978 0 306 40615 7"}, "", "9780306406157", {}},
        {{"0306406152", "9780306406157", "9780441013593"}, "0306406152", "9780306406157",
         {"marc_additional_identifiers_preserved"}},
        {{"bad", "0306406152"}, "0306406152", "", {"marc_invalid_isbn"}},
    };
    for (const auto& test : cases) {
        Json fields = Json::array();
        for (const auto& isbn : test.isbns) fields.push_back(dataField("020", {{'a', isbn}}));
        fields.push_back(dataField("020", {{'z', "0000000000"}}));  // cancelled ISBNs are not read
        const Json row = map(entryWith(fields));
        EXPECT_EQ(row["dataFields"]["basic"]["isbn10"], test.isbn10) << test.isbns[0];
        EXPECT_EQ(row["dataFields"]["basic"]["isbn13"], test.isbn13) << test.isbns[0];
        EXPECT_EQ(codes(row["importWarnings"]), test.warnings) << test.isbns[0];
    }
}

TEST(MarcCatalogMappingTest, LanguageLinksAndPublicationDates) {
    const std::string fixed37 = repeated("x", 35) + "en";
    const std::string fixed40 = repeated("x", 35) + "eng d";
    EXPECT_EQ(map(entryWith(Json::array({controlField("008", fixed37)})))["dataFields"]["basic"]["language"], "");
    EXPECT_EQ(map(entryWith(Json::array({controlField("008", fixed40)})))["dataFields"]["basic"]["language"], "eng");
    EXPECT_EQ(map(entryWith(Json::array({dataField("041", {{'b', "fre"}}), controlField("008", fixed40)})))
                  ["dataFields"]["basic"]["language"],
              "eng");
    EXPECT_EQ(map(entryWith(Json::array({dataField("041", {{'a', "ger"}}), controlField("008", fixed40)})))
                  ["dataFields"]["basic"]["language"],
              "ger");

    const Json noScheme = map(entryWith(Json::array({dataField("856", {{'u', "www.example.org/book"}})})));
    EXPECT_FALSE(noScheme["dataFields"].contains("digital"));
    EXPECT_EQ(codes(noScheme["importWarnings"]), std::vector<std::string>{"marc_link_preserved"});
    const Json capitals = map(entryWith(Json::array({dataField("856", {{'u', "ftp://files.example.org/a"}}),
                                                     dataField("856", {{'u', "HTTPS://Example.org/a"}}),
                                                     dataField("856", {{'u', "http://second.example.org"}})})));
    EXPECT_EQ(capitals["dataFields"]["digital"]["externalUrl"], "HTTPS://Example.org/a");
    EXPECT_EQ(codes(capitals["importWarnings"]), std::vector<std::string>{"marc_link_preserved"});
    EXPECT_EQ(codes(map(entryWith(Json::array({dataField("856", {{'u', "http://"}})})))["importWarnings"]),
              std::vector<std::string>{"marc_link_preserved"});

    const Json noYear = map(entryWith(Json::array({dataField("260", {{'c', repeated("1", 21)}})})));
    EXPECT_EQ(noYear["dataFields"]["publication"]["publicationYear"], "");
    EXPECT_EQ(noYear["dataFields"]["publication"]["publicationDate"], repeated("1", 21));
    EXPECT_EQ(codes(noYear["importWarnings"]), std::vector<std::string>{"marc_publication_date_preserved"});
}

TEST(MarcCatalogMappingTest, YearsAreFourDigitsAndSubjectsOneHeadingPerField) {
    const std::string fixed = "850101s1987    enk           000 0 eng d";
    struct Case {
        std::string date;
        bool withFixed;
        std::string year;
    };
    for (const Case& c : {Case{"â 2012.", false, "2012"}, Case{"p2001.", false, "2001"},
                          Case{"2020.", false, "2020"}, Case{"c1999.", false, "1999"},
                          Case{"[199-?]", false, ""}, Case{"[199-?]", true, "1987"}, Case{"", true, "1987"},
                          Case{"1999, c1998.", false, "1999"}, Case{"12345", false, ""}}) {
        Json fields = Json::array();
        if (c.withFixed) fields.push_back(controlField("008", fixed));
        if (!c.date.empty()) fields.push_back(dataField("264", {{'c', c.date}}, "1"));
        const Json publication = map(entryWith(fields))["dataFields"]["publication"];
        EXPECT_EQ(publication["publicationYear"], c.year) << c.date;
        EXPECT_EQ(publication["publicationDate"], c.date) << c.date;
    }

    const Json basic = map(entryWith(Json::array({dataField("600", {{'a', "Baggins, Bilbo"}}),
                                                  dataField("650", {{'a', "Hobbits"}, {'v', "Fiction."}})})))
                           ["dataFields"]["basic"];
    EXPECT_EQ(basic["subject"], "Baggins, Bilbo; Hobbits Fiction.");
    EXPECT_EQ(basic["subjectHeadings"], Json::array({"Baggins, Bilbo", "Hobbits Fiction."}));
}

TEST(MarcCatalogMappingTest, LengthsCountCodePointsAndTheLeaderAndTitleAreChecked) {
    // "é" is two bytes: 500 of them are 1000 bytes but within the limit.
    const auto titled = [](const std::string& title) {
        return map(entryWith(Json::array({dataField("245", {{'a', title}})}), false));
    };
    EXPECT_TRUE(titled(repeated("\xC3\xA9", 500))["importErrors"].empty());
    EXPECT_EQ(codes(titled(repeated("\xC3\xA9", 501))["importErrors"]),
              std::vector<std::string>{"marc_catalog_field_too_long"});
    // Decomposed letters are counted once composed.
    EXPECT_TRUE(titled(repeated("e\xCC\x81", 500))["importErrors"].empty());
    const Json author = map(entryWith(Json::array({dataField("100", {{'a', repeated("a", 200)}, {'d', repeated("d", 55)}})})));
    EXPECT_EQ(codes(author["importErrors"]), std::vector<std::string>{"marc_catalog_field_too_long"});
    const Json fits = map(entryWith(Json::array({dataField("100", {{'a', repeated("a", 200)}, {'d', repeated("d", 54)}})})));
    EXPECT_TRUE(fits["importErrors"].empty());

    Json entry = entryWith(Json::array(), false, "00000dzm a2200000 a 4500");
    entry["errors"] = Json::array({"marc_unsupported_record_type"});
    entry["warnings"] = Json::array({"marc_title_missing"});
    const Json deleted = map(entry);
    EXPECT_EQ(codes(deleted["importErrors"]),
              (std::vector<std::string>{"marc_unsupported_record_type", "marc_deleted_record_unsupported",
                                        "marc_title_missing"}));
    EXPECT_EQ(codes(deleted["importWarnings"]), std::vector<std::string>{"marc_title_missing"});
    EXPECT_EQ(codes(map(entryWith(Json::array(), true, "00000nam"))["importErrors"]),
              std::vector<std::string>{"marc_invalid_leader"});
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
