#include "core/marc/marc_reader.h"

#include <gtest/gtest.h>

#include "core/marc/marc_test_reading.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::marcEntryErrors;
using testing::marcEntryRaw;
using testing::readMarcEntries;

using Errors = std::vector<std::string>;

const std::string kSlim = "http://www.loc.gov/MARC21/slim";
const std::string kLeader = "<leader>00000nam a2200000 a 4500</leader>";

std::string slimRecord(const std::string& inside, const std::string& attributes = "") {
    return "<record" + attributes + ">" + inside + "</record>";
}

std::string titleRecord(const std::string& title) {
    return slimRecord(kLeader + R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="a">)" + title +
                      "</subfield></datafield>");
}

std::string collectionOf(const std::string& records) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n<collection xmlns=\"" + kSlim + "\">\n" + records +
           "\n</collection>\n";
}

std::string standalone(const std::string& record) {
    // The record's own start tag declares the namespace.
    return "<record xmlns=\"" + kSlim + "\"" + record.substr(std::string("<record").size());
}

void expectFatalEnd(const std::vector<testing::MarcEntryJson>& entries, std::size_t count, const std::string& code,
                    const std::string& what) {
    ASSERT_EQ(entries.size(), count) << what;
    const auto& last = entries.back();
    EXPECT_EQ(last.at("recordIndex"), static_cast<int>(count)) << what;
    EXPECT_TRUE(last.at("record").is_null()) << what;
    EXPECT_EQ(last.at("source").at("rawBase64"), "") << what;
    EXPECT_EQ(last.at("source").at("format"), "marcxml") << what;
    EXPECT_EQ(marcEntryErrors(last), Errors{code}) << what;
}

}  // namespace

TEST(MarcReaderXml, ReadsACollectionAndFailsOnlyItsBadRecord) {
    const std::string bad = slimRecord(kLeader + R"(<datafield tag="001" ind1=" " ind2=" "/>)");
    const auto entries = readMarcEntries(collectionOf(titleRecord("One") + "\n" + bad + "\n" + titleRecord("Three")));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].at("record").dump(),
              R"({"leader":"00000nam a2200000 a 4500","fields":[{"tag":"245","ind1":"0","ind2":"0",)"
              R"("subfields":[{"code":"a","value":"One"}]}]})");
    EXPECT_EQ(entries[0].at("source").at("format"), "marcxml");
    EXPECT_EQ(entries[0].at("source").at("encoding"), "utf-8");
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{});

    EXPECT_EQ(entries[1].at("recordIndex"), 2);
    EXPECT_TRUE(entries[1].at("record").is_null());
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{"marc_invalid_xml_structure"});
    // A failed record keeps its text as written, inside the document's collection start tag.
    EXPECT_EQ(marcEntryRaw(entries[1]), "<collection xmlns=\"" + kSlim + "\">" + bad + "</collection>");

    EXPECT_EQ(marcEntryErrors(entries[2]), Errors{});
    EXPECT_EQ(entries[2].at("recordIndex"), 3);
}

TEST(MarcReaderXml, TheSameRecordInAnyLayoutHasOneCanonicalTextAndHash) {
    const std::string prettyInCollection =
        "\xEF\xBB\xBF  \n<!-- export -->\n"  // byte order mark and blanks still mean XML
        "<m:collection xmlns:m=\"" + kSlim + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "  <m:record type=\"Bibliographic\" xsi:schemaLocation=\"a b\">\n"
        "    <m:leader>00000nam a2200000 a 4500</m:leader>\n"
        "    <!-- a note -->\n"
        "    <m:controlfield tag=\"001\">x1</m:controlfield>\n"
        "    <m:datafield ind2=\"0\" tag=\"245\" ind1=\"1\">\n"
        "      <m:subfield code=\"a\">Fish &amp; chips</m:subfield>\n"
        "      <?page 3?>\n"
        "    </m:datafield>\n"
        "  </m:record>\n"
        "</m:collection>\n";
    const std::string compactAlone =
        "<?xml version=\"1.0\"?><record xmlns=\"" + kSlim + "\" xmlns:s=\"http://www.w3.org/2001/XMLSchema-instance\" s:schemaLocation='a b' "
        "type='Bibliographic'><leader>00000nam a2200000 a 4500</leader><controlfield tag='001'>x1</controlfield>"
        "<datafield tag='245' ind1='1' ind2='0'><subfield code='a'>Fish &#38; chips</subfield></datafield></record>";
    const auto first = readMarcEntries(prettyInCollection);
    const auto second = readMarcEntries(compactAlone);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(marcEntryErrors(first[0]), Errors{});
    EXPECT_EQ(marcEntryRaw(first[0]),
              "<record xmlns=\"" + kSlim + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:schemaLocation=\"a b\" type=\"Bibliographic\"><leader>00000nam a2200000 a 4500</leader>"
              "<controlfield tag=\"001\">x1</controlfield><datafield tag=\"245\" ind1=\"1\" ind2=\"0\">"
              "<subfield code=\"a\">Fish &amp; chips</subfield></datafield></record>");
    // The same source but for where each file holds the record.
    auto firstSource = first[0].at("source");
    auto secondSource = second[0].at("source");
    EXPECT_NE(firstSource.at("offset"), secondSource.at("offset"));
    firstSource.erase("offset");
    secondSource.erase("offset");
    EXPECT_EQ(firstSource, secondSource);
    EXPECT_EQ(first[0].at("record"), second[0].at("record"));
}

TEST(MarcReaderXml, ChecksEachRecordsStructure) {
    struct Case {
        const char* what;
        std::string inside;
        std::string recordAttributes;
        Errors errors;
        bool parsed;
    };
    const std::string title = R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="a">T</subfield></datafield>)";
    const std::vector<Case> cases = {
        {"control field before the leader", R"(<controlfield tag="001">1</controlfield>)" + kLeader, "",
         {"marc_invalid_field_tag"}, false},
        {"unknown subfield attribute",
         kLeader + R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="a" lang="en">T</subfield></datafield>)",
         "", {"marc_xml_attribute_unsupported"}, false},
        {"id anywhere and xsi:schemaLocation",
         R"(<leader id="l">00000nam a2200000 a 4500</leader><datafield id="d" tag="245" ind1="0" ind2="0">)"
         R"(<subfield id="s" code="a">T</subfield></datafield>)",
         R"( id="r" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="x")", {}, true},
        {"xml:lang", kLeader + title, R"( xml:lang="en")", {"marc_xml_attribute_unsupported"}, false},
        {"leader of 23 characters", "<leader>00000nam a2200000 a 450</leader>" + title, "",
         {"marc_invalid_leader"}, true},
        {"other record type", kLeader + title, R"( type="Authority")", {"marc_unsupported_record_type"}, true},
        {"deleted record", "<leader>00000dam a2200000 a 4500</leader>" + title, "",
         {"marc_deleted_record_unsupported"}, true},
        {"no leader", "", "", {"marc_invalid_leader"}, false},
        {"missing indicator", kLeader + R"(<datafield tag="245" ind1="0"/>)", "", {"marc_invalid_indicators"}, false},
        {"upper-case subfield code",
         kLeader + R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="A">T</subfield></datafield>)", "",
         {"marc_invalid_subfield"}, false},
        {"text directly inside the record", kLeader + "stray" + title, "", {"marc_invalid_xml_structure"}, false},
        {"element of another namespace", kLeader + R"(<x:note xmlns:x="urn:other" tag="500"/>)", "",
         {"marc_invalid_xml_namespace"}, false},
        {"control field with a data tag", kLeader + R"(<controlfield tag="245">T</controlfield>)", "",
         {"marc_invalid_xml_structure"}, false},
        {"two leaders", kLeader + kLeader, "", {"marc_invalid_xml_structure"}, false},
        {"two-digit tag", kLeader + R"(<controlfield tag="01">1</controlfield>)", "", {"marc_invalid_field_tag"},
         false},
    };
    for (const auto& c : cases) {
        const auto entries = readMarcEntries(standalone(slimRecord(c.inside, c.recordAttributes)));
        ASSERT_EQ(entries.size(), 1u) << c.what;
        EXPECT_EQ(marcEntryErrors(entries[0]), c.errors) << c.what;
        EXPECT_EQ(!entries[0].at("record").is_null(), c.parsed) << c.what;
    }
}

TEST(MarcReaderXml, DocumentLevelProblemsEndReadingWithOneEntry) {
    const std::string one = titleRecord("One");
    struct Case {
        const char* what;
        std::string document;
        std::size_t entries;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"document type declaration",
         "<?xml version=\"1.0\"?><!DOCTYPE collection [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<collection xmlns=\"" + kSlim + "\"><record>&x;</record></collection>",
         1, "marc_xml_entities_forbidden"},
        {"root without a namespace", "<collection>" + one + "</collection>", 1, "marc_invalid_xml_namespace"},
        {"prefixed root declaring only the default namespace",
         "<m:collection xmlns=\"" + kSlim + "\" xmlns:m=\"urn:other\">" + one + "</m:collection>", 1,
         "marc_invalid_xml_namespace"},
        {"root neither record nor collection", "<records xmlns=\"" + kSlim + "\">" + one + "</records>", 1,
         "marc_invalid_xml_namespace"},
        {"unknown collection attribute", "<collection xmlns=\"" + kSlim + "\" lang=\"en\">" + one + "</collection>",
         1, "marc_xml_attribute_unsupported"},
        {"text between records", collectionOf(one + " loose text " + one), 2, "marc_invalid_xml_structure"},
        {"wrapper around records", collectionOf("<batch>" + one + "</batch>"), 1, "marc_invalid_xml_structure"},
        {"sixth level of nesting",
         collectionOf(one + slimRecord(kLeader + R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="a">)"
                                                 "<b><i>deep</i></b></subfield></datafield>") + one),
         2, "marc_invalid_xml_structure"},
        {"malformed UTF-8", collectionOf(one + titleRecord("caf\xC3")), 2, "marc_invalid_xml"},
        {"undeclared entity", collectionOf(titleRecord("&nbsp;")), 1, "marc_invalid_xml"},
    };
    for (const auto& c : cases) {
        expectFatalEnd(readMarcEntries(c.document), c.entries, c.code, c.what);
    }
}

TEST(MarcReaderXml, AFileEndingInsideARecordFailsOnlyThatRecord) {
    const std::string head = "<collection xmlns=\"" + kSlim + "\">\n";
    const std::string records = titleRecord("One") + "\n" + titleRecord("Two") + "\n";
    const std::string last = titleRecord("Three" + std::string(400, 'x'));
    for (std::size_t piece : {1u, 64u, 8192u}) {
        auto entries = readMarcEntries(head + records + last.substr(0, last.size() - 300), piece);
        ASSERT_EQ(entries.size(), 3u) << piece;
        EXPECT_EQ(marcEntryErrors(entries[0]), Errors{});
        EXPECT_EQ(marcEntryErrors(entries[1]), Errors{});
        EXPECT_EQ(marcEntryErrors(entries[2]), Errors{"marc_record_cut_off"});
        EXPECT_EQ(entries[2].at("source").at("offset"), static_cast<long long>((head + records).size()));
        EXPECT_EQ(entries[1].at("source").at("offset"), static_cast<long long>(head.size() + titleRecord("One").size() + 1));
    }
    // Every record complete and only the collection left open: the records all stand.
    auto entries = readMarcEntries(head + records);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{});
    EXPECT_EQ(marcEntryErrors(entries[2]), Errors{"marc_record_cut_off"});
    // A file whose only record is cut off names that cause (the import then refuses the file).
    entries = readMarcEntries(head + last.substr(0, 100));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{"marc_record_cut_off"});
}

TEST(MarcReaderXml, LocalFieldsAreKeptAndAMalformedOneIsDropped) {
    const std::string record = slimRecord(
        kLeader + R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="a">T</subfield></datafield>)"
                  R"(<datafield tag="CAT" ind1=" " ind2=" "><subfield code="a">staff</subfield></datafield>)"
                  R"(<datafield tag="LOW" ind1=" " ind2=" "><subfield code="a">MAIN</subfield></datafield>)"
                  R"(<datafield tag="SID" ind1=" " ind2=" "><subfield code="b">x</subfield></datafield>)");
    const std::string malformed =
        slimRecord(kLeader + R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="a">T</subfield></datafield>)"
                             R"(<datafield tag="CAT" ind1="0"/><controlfield tag="LOW">x</controlfield>)");
    const auto entries = readMarcEntries(collectionOf(record + malformed));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{});
    EXPECT_EQ(entries[0].at("record").at("fields").size(), 4u);
    EXPECT_EQ(entries[0].at("record").at("fields").at(1).at("tag"), "CAT");
    EXPECT_EQ(entries[0].at("warnings"), nlohmann::ordered_json::array({"marc_local_fields_kept"}));
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{});
    EXPECT_EQ(entries[1].at("record").at("fields").size(), 1u);
    EXPECT_EQ(entries[1].at("warnings"), nlohmann::ordered_json::array({"marc_local_field_dropped"}));

    for (const char* tag : {"000", "0A!", "CA", "CATS"}) {
        const auto refused = readMarcEntries(standalone(slimRecord(
            kLeader + R"(<datafield tag=")" + tag + R"(" ind1=" " ind2=" "><subfield code="a">v</subfield></datafield>)")));
        ASSERT_EQ(refused.size(), 1u) << tag;
        EXPECT_EQ(marcEntryErrors(refused[0]), Errors{"marc_invalid_field_tag"}) << tag;
    }
}

TEST(MarcReaderXml, AFifthLevelFailsOnlyItsRecordAndAnEmptyCollectionIsAnEmptyFile) {
    const std::string fifth = slimRecord(kLeader + R"(<datafield tag="245" ind1="0" ind2="0"><subfield code="a">)"
                                                   "<b>deep</b></subfield></datafield>");
    const auto entries = readMarcEntries(collectionOf(fifth + titleRecord("After")));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{"marc_invalid_xml_structure"});
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{});

    expectFatalEnd(readMarcEntries(collectionOf("<!-- nothing -->")), 1, "marc_empty_file", "empty collection");
    expectFatalEnd(readMarcEntries("<collection xmlns=\"" + kSlim + "\"/>"), 1, "marc_empty_file", "empty tag");
}

TEST(MarcReaderXml, HoldsOneRecordOrOneUnfinishedTagToAMebicharacter) {
    const std::string big(1'048'600, 'x');
    expectFatalEnd(readMarcEntries(collectionOf(titleRecord("One") + titleRecord(big))), 2, "marc_record_too_large",
                   "record over the limit");
    expectFatalEnd(readMarcEntries(collectionOf("<record id=\"" + big + "\">")), 1, "marc_record_too_large",
                   "start tag over the limit");
    // The text is measured in characters, the canonical text in bytes: 600,000 two-byte letters
    // pass the first limit but not the second, which fails only that record.
    std::string accents;
    for (std::size_t i = 0; i < 600'000; ++i) accents += "\xC3\xA9";
    const auto entries = readMarcEntries(collectionOf(titleRecord(accents) + titleRecord("Next")));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{"marc_record_too_large"});
    EXPECT_TRUE(entries[0].at("record").is_null());
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{});
}

TEST(MarcReaderXml, GivesTheSameEntriesWhateverThePieceSize) {
    std::string records;
    for (int i = 0; i < 100; ++i) {
        records += titleRecord("Title \xE2\x80\x94 " + std::to_string(i) + " &lt;" + std::string(100, 'y') + "&gt;");
        records += i == 50 ? slimRecord("") + "<record/>" : "";
    }
    const std::string document = collectionOf(records);
    ASSERT_GT(document.size(), 2 * MarcReader::kChunkSize);
    const auto whole = readMarcEntries(document);
    ASSERT_EQ(whole.size(), 102u);
    EXPECT_EQ(marcEntryRaw(whole[52]), "<collection xmlns=\"" + kSlim + "\"><record/></collection>");
    for (std::size_t piece : {1u, 5u, 333u}) {
        EXPECT_EQ(readMarcEntries(document, piece), whole) << piece;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
