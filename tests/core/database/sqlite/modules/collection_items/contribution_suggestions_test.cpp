#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/contribution_suggestions.h"
#include "core/database/sqlite/modules/collection_items/repairs_seed.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::catalogContributionCommonPayload;
using collection::catalogContributionSuggestionKey;

class ContributionSuggestionsTest : public RepairsStoreTest {
protected:
    static Json payload(const Json& basic, const std::optional<std::string>& library = std::string("L1")) {
        Json result{{"tenant_id", kTenant}, {"libraryIds", Json::array({"L1"})}, {"materialTypeKey", "book"},
                    {"materialTypeName", "Book"}, {"dataFields", {{"basic", basic}}}};
        if (library) result["library_id"] = *library;
        return result;
    }
    void queue(const Json& p) { collection::queueCatalogContributionSuggestion(store(), p); }
    void backfill() {
        store().withConnection([](sqlite::Connection& db) { collection::backfillCatalogContributionSuggestions(db); });
    }
    void addSuggestion(const std::string& id, const Json& columns) {
        insert("catalog_contribution_suggestions",
               with(Json{{"id", id}, {"tenant_id", kTenant}, {"suggestion_key", "k-" + id}, {"created_at", kTime},
                         {"updated_at", kTime}},
                    columns));
    }
};

TEST_F(ContributionSuggestionsTest, QueueingTheSameWorkAgainRewritesOneRowAndKeepsACompletedStatus) {
    queue(payload({{"title", "First"}, {"isbn13", "978-0-306-40615-7"}}));
    exec("UPDATE catalog_contribution_suggestions SET status = 'completed'");
    queue(payload({{"title", "Second"}, {"isbn13", "9780306406157"}}, "L2"));

    ASSERT_EQ(count("catalog_contribution_suggestions"), 1);
    const auto stored = *row("SELECT * FROM catalog_contribution_suggestions");
    EXPECT_EQ(stored["suggestion_key"], "isbn13:9780306406157");
    EXPECT_EQ(stored["status"], "completed");
    EXPECT_EQ(stored["library_id"], "L2");
    EXPECT_EQ(stored["source"], "shelvora-local-contribution");
    EXPECT_EQ(stored["isbn_13"], "9780306406157");
    EXPECT_EQ(stored["isbn_10"], "");
    const std::string payloadJson = stored["payload_json"].get<std::string>();
    EXPECT_EQ(Json::parse(payloadJson)["dataFields"]["basic"]["title"], "Second");
    EXPECT_EQ(stored["payload_hash"], collection::catalogContributionSuggestionMeta(Json::parse(payloadJson),
                                                                                    payloadJson)["payloadHash"]);
    EXPECT_EQ(stored["payload_hash"].get<std::string>().size(), 64u);

    // Without a library the stored one is cleared.
    queue(payload({{"title", "Third"}, {"isbn13", "9780306406157"}}, std::nullopt));
    EXPECT_TRUE(value("SELECT library_id FROM catalog_contribution_suggestions").is_null());
}

TEST_F(ContributionSuggestionsTest, SuggestionKeys) {
    const struct {
        Json payload;
        std::string key;
    } cases[] = {
        {Json{{"dataFields", {{"basic", {{"isbn10", "0-306-40615-2"}, {"isbn13", "bad"}}}}}}, "isbn10:0306406152"},
        {Json{{"dataFields", {{"basic", {{"isbn", "9780306406157"}, {"title", "Generic isbn ignored"}}}}}},
         "title:item:generic isbn ignored"},
        {Json{{"dataFields", Json::object()}}, "title:item:untitled"},
        {Json{{"materialTypeKey", "EBook"}, {"dataFields", {{"basic", {{"title", "  The  Great\tGATSBY "}}}}}},
         "title:EBook:the great gatsby"},
    };
    for (const auto& c : cases) EXPECT_EQ(catalogContributionSuggestionKey(c.payload), c.key) << c.payload.dump();
}

TEST_F(ContributionSuggestionsTest, StoredPayloadKeepsOnlyTheSharedBibliographicPart) {
    Json p = payload({{"title", "T"},
                      {"localClassification", "shelf 3"},
                      {"coverImage", {{"localPath", "covers/x.webp"}, {"storagePath", "/s"}, {"mimeType", "image/webp"}}},
                      {"barcode", "B1"}});
    p["dataFields"]["category"] = {{"category", "Fiction"}};
    p["dataFields"]["custom"] = {{"x", 1}};
    const Json common = catalogContributionCommonPayload(p);
    EXPECT_EQ(common, (Json{{"materialTypeKey", "book"},
                            {"materialTypeName", "Book"},
                            {"dataFields",
                             {{"basic", {{"title", "T"}, {"coverImage", {{"mimeType", "image/webp"}}}}},
                              {"publication", Json::object()},
                              {"classification", Json::object()}}}}));
}

TEST_F(ContributionSuggestionsTest, QueueNeedsAnOrganizationAndTheCreatePermission) {
    Json withoutTenant = payload({{"title", "T"}});
    withoutTenant["tenant_id"] = "  ";
    queue(withoutTenant);
    EXPECT_EQ(count("catalog_contribution_suggestions"), 0);

    store().setCurrentActorContext(false, {"L1"}, std::string("clerk"), std::vector<std::string>{"collections.view"});
    EXPECT_THROW(queue(payload({{"title", "T"}})), StateError);
    EXPECT_EQ(count("catalog_contribution_suggestions"), 0);
}

TEST_F(ContributionSuggestionsTest, BackfillRewritesOldRowsOnceAndLeavesTextPayloadsAsTheyAre) {
    const Json old{{"tenant_id", kTenant},
                   {"libraryIds", {"L1"}},
                   {"dataFields", {{"basic", {{"title", "Old"}, {"isbn13", "9780306406157"}, {"storagePath", "/x"}}}}}};
    addSuggestion("s1", {{"payload_json", old.dump()}, {"source", "  "}, {"status", "completed"}});
    addSuggestion("s2", {{"payload_json", "not json at all"}});
    addSuggestion("s3", {{"payload_json", old.dump()}, {"isbn_13", "KEPT"}, {"isbn_10", ""},
                         {"payload_hash", "h"}, {"source", "elsewhere"}});

    backfill();

    const auto s1 = *row("SELECT * FROM catalog_contribution_suggestions WHERE id = 's1'");
    const Json rewritten = Json::parse(s1["payload_json"].get<std::string>());
    EXPECT_FALSE(rewritten.contains("tenant_id"));
    EXPECT_FALSE(rewritten["dataFields"]["basic"].contains("storagePath"));
    EXPECT_EQ(s1["source"], "shelvora-local-contribution");
    EXPECT_EQ(s1["status"], "completed");
    EXPECT_EQ(s1["isbn_13"], "9780306406157");
    EXPECT_EQ(s1["isbn_10"], "");
    const auto s2 = *row("SELECT * FROM catalog_contribution_suggestions WHERE id = 's2'");
    EXPECT_EQ(s2["payload_json"], "not json at all");
    EXPECT_EQ(s2["payload_hash"].get<std::string>().size(), 64u);
    EXPECT_EQ(s2["isbn_13"], "");
    // Stored ISBNs win; the same cleaned payload as s1 cannot share its hash.
    const auto s3 = *row("SELECT * FROM catalog_contribution_suggestions WHERE id = 's3'");
    EXPECT_EQ(s3["isbn_13"], "KEPT");
    EXPECT_EQ(s3["source"], "elsewhere");
    EXPECT_EQ(s3["payload_json"], s1["payload_json"]);
    EXPECT_TRUE(s3["payload_hash"].is_null());

    const std::string after = snapshot({"catalog_contribution_suggestions"});
    backfill();
    std::string again = snapshot({"catalog_contribution_suggestions"});
    // Only updated_at may move on a second run.
    auto withoutTimes = [](std::string text) {
        std::string out;
        std::size_t pos = 0;
        while ((pos = text.find("\"updated_at\":\"")) != std::string::npos) {
            out += text.substr(0, pos);
            text = text.substr(text.find('"', pos + 14) + 1);
        }
        return out + text;
    };
    EXPECT_EQ(withoutTimes(again), withoutTimes(after));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
