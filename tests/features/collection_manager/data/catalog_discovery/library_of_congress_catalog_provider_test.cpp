#include "features/collection_manager/data/catalog_discovery/library_of_congress_catalog_provider.h"

#include <gtest/gtest.h>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "support/error_text.h"
#include "discovery_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeHttpResponse;
using testing::FakeHttpServer;
using Provider = LibraryOfCongressCatalogProvider;

std::string sruAnswer(const std::string& records) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<zs:searchRetrieveResponse xmlns:zs="http://www.loc.gov/zing/srw/"><zs:version>1.1</zs:version>
<zs:records>)" + records + "</zs:records></zs:searchRetrieveResponse>";
}

std::string modsRecord(const std::string& inner) {
    return R"(<zs:record><zs:recordData><mods xmlns="http://www.loc.gov/mods/v3">)" + inner +
           "</mods></zs:recordData></zs:record>";
}

TEST(LibraryOfCongressSru, MapsModsRecords) {
    const auto records = Provider::parseSruResponse(sruAnswer(modsRecord(R"(
        <titleInfo><title> </title><title>Measuring <![CDATA[Things]]></title><subTitle>a study</subTitle></titleInfo>
        <name><namePart>A</namePart></name><name><namePart>B</namePart></name><name><namePart>A</namePart></name>
        <originInfo><publisher>Press</publisher><dateIssued>c1999.</dateIssued><edition>2nd ed.</edition></originInfo>
        <physicalDescription><extent>xii, 345 p. ; 24 cm</extent></physicalDescription>
        <note>A note</note>
        <subject><topic>Physics</topic><topic>Physics</topic><topic>Units</topic></subject>
        <language><languageTerm type="code">eng</languageTerm></language>
        <identifier type="ISBN">9780306406157 (hardcover)</identifier>
        <identifier type="isbn">12345</identifier>
        <identifier type="isbn">0-306-40615-2</identifier>
        <identifier type="issn">1234-567x</identifier>
        <identifier type="lccn">  99012345</identifier>
        <classification authority="LCC">QC88</classification><classification authority="ddc">530.8</classification>
        <location><shelfLocator>QC88 .M4</shelfLocator></location>
        <recordInfo><recordIdentifier>11111</recordIdentifier></recordInfo>)") +
                                                         modsRecord("<titleInfo><title></title></titleInfo>") +
                                                         modsRecord(R"(<titleInfo><title>Second</title></titleInfo>
        <identifier type="local">L-1</identifier><identifier type="lccn">2001</identifier>
        <identifier type="issn">1234-567</identifier>)")));
    ASSERT_EQ(records.size(), 2u);  // the record without a title is skipped
    const auto& first = records[0];
    EXPECT_EQ(first.provider, "loc");
    EXPECT_EQ(first.confidence, 100);
    EXPECT_EQ(first.title, "Measuring Things");
    EXPECT_EQ(first.subtitle, "a study");
    EXPECT_EQ(first.authors, std::vector<std::string>{"A"});
    EXPECT_EQ(first.contributors, std::vector<std::string>{"B"});
    EXPECT_EQ(first.publishedYear, "1999");
    EXPECT_EQ(first.numberOfPages, "345");
    EXPECT_EQ(first.description, "A note");
    EXPECT_EQ(first.subjects, (std::vector<std::string>{"Physics", "Units"}));
    EXPECT_EQ(first.isbn13, "9780306406157");
    EXPECT_EQ(first.isbn10, "0306406152");
    EXPECT_EQ(first.issn, "1234567X");
    EXPECT_EQ(first.source, "99012345");  // no local identifier: the LCCN
    EXPECT_EQ(first.lccn, "99012345");
    EXPECT_EQ(first.lcc, "QC88");
    EXPECT_EQ(first.ddc, "530.8");
    EXPECT_EQ(first.metadata.dump(),
              R"({"callNumber":"QC88 .M4","recordIdentifier":"11111","physicalExtent":"xii, 345 p. ; 24 cm"})");
    EXPECT_EQ(records[1].source, "L-1");
    EXPECT_EQ(records[1].lccn, "2001");
    EXPECT_EQ(records[1].issn, "");
}

TEST(LibraryOfCongressSru, RefusesDiagnosticsMalformedAnswersAndDocumentTypes) {
    using testing::messageOf;
    const std::string diagnostic =
        R"(<r xmlns:d="http://www.loc.gov/zing/srw/diagnostic/"><diagnostics><d:diagnostic><d:uri>x</d:uri>
           <d:message> Unsupported index </d:message></d:diagnostic></diagnostics></r>)";
    EXPECT_EQ(messageOf<CatalogDiscoveryError>([&] { Provider::parseSruResponse(diagnostic); }),
              "Library of Congress catalogue: Unsupported index.");
    EXPECT_EQ(messageOf<CatalogDiscoveryError>([&] { Provider::parseSruResponse("<r><diagnostic/></r>"); }),
              "Library of Congress catalogue: Unavailable.");
    EXPECT_THROW(Provider::parseSruResponse("not xml <"), CatalogDiscoveryError);
    // An entity declaration is refused, never expanded.
    const std::string withEntities = R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>
<r><mods><titleInfo><title>&b;</title></titleInfo></mods></r>)";
    EXPECT_THROW(Provider::parseSruResponse(withEntities), CatalogDiscoveryError);
    EXPECT_TRUE(Provider::parseSruResponse(sruAnswer("")).empty());
}

// Records do not nest: a "mods" inside another is part of the outer record, and an element inside
// one of its own name adds its text to the outer one only.
TEST(LibraryOfCongressSru, ANestedModsOrNamePartBelongsToTheOuterElement) {
    std::string nested = "<titleInfo><title>Deep</title></titleInfo>";
    for (int depth = 0; depth < 2000; ++depth) nested = "<mods>" + nested + "</mods>";
    const auto records = Provider::parseSruResponse(sruAnswer(modsRecord(
        nested + "<name><namePart>Ada <namePart>Lovelace</namePart></namePart></name>"
                 "<name><namePart>Lovelace</namePart></name>")));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].title, "Deep");
    EXPECT_EQ(records[0].authors, std::vector<std::string>{"Ada Lovelace"});
    EXPECT_EQ(records[0].contributors, std::vector<std::string>{"Lovelace"});
}

TEST(LibraryOfCongressSru, EscapesQueryTerms) {
    EXPECT_EQ(Provider::escapeSruQuery(R"(  say "hi" \ there )"), R"(say \"hi\" \\ there)");
}

class LibraryOfCongressProviderTest : public ::testing::Test {
protected:
    LibraryOfCongressProviderTest() : provider(testing::discoverySettingsFor(server)) {}
    FakeHttpServer server;
    Provider provider;
};

TEST_F(LibraryOfCongressProviderTest, AnIsbnLookupPrefersTheRecordOfTheSearchedIsbn) {
    const std::string other = modsRecord(R"(<titleInfo><title>Other</title></titleInfo>
        <identifier type="isbn">9780804429573</identifier>)");
    const std::string wanted = modsRecord(R"(<titleInfo><title>Wanted</title></titleInfo>
        <identifier type="isbn">978-0-306-40615-7</identifier>)");
    server.on("GET", "/sru/lcdb", FakeHttpResponse::text(200, sruAnswer(other + wanted)));
    const CatalogIsbn isbn = normalizeCatalogIsbn(std::string_view("0306406152"));
    auto record = provider.searchByIsbn(isbn);
    const auto request = server.requests().back();
    EXPECT_EQ(request.queryNames(), (std::vector<std::string>{"version", "operation", "query", "startRecord",
                                                              "maximumRecords", "recordSchema"}));
    EXPECT_EQ(request.queryValue("query"), R"(bath.isbn="9780306406157")");
    EXPECT_EQ(request.queryValue("maximumRecords"), "5");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, "Wanted");
    EXPECT_EQ(record->isbn10, "0306406152");  // filled from the searched ISBN

    server.on("GET", "/sru/lcdb", FakeHttpResponse::text(200, sruAnswer(modsRecord("<title>First</title>") + other)));
    record = provider.searchByIsbn(isbn);
    EXPECT_EQ(record->title, "First");
    EXPECT_EQ(record->isbn13, "9780306406157");

    server.on("GET", "/sru/lcdb", FakeHttpResponse::text(200, sruAnswer("")));
    EXPECT_FALSE(provider.searchByIsbn(isbn).has_value());
    server.on("GET", "/sru/lcdb", FakeHttpResponse::text(502, ""));
    EXPECT_EQ(testing::messageOf<CatalogDiscoveryError>([&] { provider.searchByIsbn(isbn); }),
              "Library of Congress returned 502.");
}

TEST_F(LibraryOfCongressProviderTest, SearchesSendEscapedCqlTerms) {
    server.on("GET", "/sru/lcdb", FakeHttpResponse::text(200, sruAnswer(modsRecord("<title>T</title>"))));
    EXPECT_EQ(provider.searchByTitle(R"(a "b" \c)").size(), 1u);
    EXPECT_EQ(server.requests().back().queryValue("query"), R"(dc.title="a \"b\" \\c")");
    EXPECT_EQ(server.requests().back().queryValue("maximumRecords"), "10");
    provider.searchByAuthor("Writer");
    EXPECT_EQ(server.requests().back().queryValue("query"), R"(dc.creator="Writer")");
    provider.searchByIssn("1234567X");
    EXPECT_EQ(server.requests().back().queryValue("query"), R"(bath.issn="1234567X")");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
