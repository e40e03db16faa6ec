#include <gtest/gtest.h>

#include "core/database/sqlite/modules/acquisitions/acquisition_values.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_store_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = acquisitions::Json;
using acquisitions::acqCurrency;
using acquisitions::acqDate;
using acquisitions::acqInt;
using acquisitions::acqText;

std::string valueCode(const std::function<void()>& check) {
    try {
        check();
    } catch (const AcquisitionException& error) {
        return error.code();
    }
    return "ok";
}

TEST(AcquisitionValues, DatesMustNameRealCalendarDays) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {"2024-02-29", "ok"},        {" 2024-02-29 ", "ok"},         {"2023-02-29", "invalid_payload"},
        {"2024-2-9", "invalid_payload"}, {"2024-02-29T00:00", "invalid_payload"}, {"2024-04-31", "invalid_payload"},
        {"2024-13-01", "invalid_payload"}, {"2000-02-29", "ok"},     {"1900-02-29", "invalid_payload"},
        {nullptr, "invalid_payload"}, {20240229, "invalid_payload"},
    };
    for (const auto& [value, code] : cases) EXPECT_EQ(valueCode([&] { acqDate(value); }), code) << value.dump();
    EXPECT_EQ(acqDate(" 2024-02-29 "), "2024-02-29");
}

TEST(AcquisitionValues, CurrenciesAreKnownThreeLetterCodes) {
    EXPECT_EQ(acqCurrency(" usd "), "USD");
    const std::vector<std::pair<Json, std::string>> cases = {
        {"USDT", "invalid_payload"}, {"", "invalid_payload"}, {nullptr, "invalid_payload"},
        {"XYZ", "currency_unsupported"}, {"U1D", "currency_unsupported"}, {"US", "currency_unsupported"},
    };
    for (const auto& [value, code] : cases) EXPECT_EQ(valueCode([&] { acqCurrency(value); }), code) << value.dump();
}

TEST(AcquisitionValues, IntegersMustBeWholeJsonNumbersInRange) {
    EXPECT_EQ(acqInt(Json(5)), 5);
    EXPECT_EQ(acqInt(Json(1'000'000'000'000'000LL)), 1'000'000'000'000'000LL);
    for (const Json& value : {Json("5"), Json(5.0), Json(true), Json(nullptr), Json(-1), Json(1'000'000'000'000'001LL),
                              Json(18'000'000'000'000'000'000ULL)}) {
        EXPECT_EQ(valueCode([&] { acqInt(value); }), "invalid_payload") << value.dump();
    }
    EXPECT_EQ(valueCode([&] { acqInt(Json(0), 1); }), "invalid_payload");
    EXPECT_EQ(acqText(Json(" \xe0\xa6\x95\xe0\xa6\x96 "), 2), "\xe0\xa6\x95\xe0\xa6\x96");  // characters, not bytes
    EXPECT_EQ(valueCode([&] { acqText(Json("abc"), 2); }), "invalid_payload");
    EXPECT_EQ(valueCode([&] { acqText(Json("  "), 200, true); }), "invalid_payload");
}

class AcquisitionScope : public AcquisitionStoreTest {};

TEST_F(AcquisitionScope, ChecksActorLibraryAndOrganizationInOrder) {
    EXPECT_EQ(codeOf([&] { query("vendors", {{"actor_id", nullptr}}); }), "<no error>");
    EXPECT_EQ(codeOf([&] { query("vendors", {{"actor_id", "admin-uuid"}}); }), "<no error>");
    EXPECT_EQ(codeOf([&] { query("vendors", {{"actor_id", "someone-else"}}); }), "forbidden");
    EXPECT_EQ(codeOf([&] { query("vendors", {{"actor_id", ""}}); }), "forbidden");
    // The length check comes before any library check.
    EXPECT_EQ(codeOf([&] { query("vendors", {}, std::string(201, 'l')); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { query("vendors", {{"tenant_id", ""}}); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { query("vendors", {}, "lib-x"); }), "forbidden");
    EXPECT_EQ(codeOf([&] { query("vendors", {}, "missing"); }), "forbidden");
    EXPECT_EQ(codeOf([&] { query("unknown"); }), "invalid_payload");

    store().setCurrentActorContext(false, {});
    EXPECT_EQ(codeOf([&] { query("vendors"); }), "forbidden");
}

TEST_F(AcquisitionScope, TrustsTheSignedInStaffMembersKeysNotTheSentList) {
    const Json everything = {{"permissions", {"acquisitions.view", "acquisitions.vendors.manage", "accounts.view"}}};
    signInStaff({"circulation.view"}, {"lib-1"});
    EXPECT_EQ(codeOf([&] { query("vendors", everything); }), "forbidden");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "create", std::nullopt, vendorPayload("A", everything)); }), "forbidden");

    signInStaff({"acquisitions.view"}, {"lib-1"});
    EXPECT_EQ(codeOf([&] { query("vendors"); }), "<no error>");
    EXPECT_EQ(codeOf([&] { query("vendors", {}, "lib-2"); }), "The current staff account cannot access this library.");
    EXPECT_EQ(codeOf([&] { mutate("vendors", "create", std::nullopt, vendorPayload("A", everything)); }), "forbidden");

    signInStaff({"acquisitions.view", "acquisitions.vendors.manage"}, {"lib-1"});
    const auto vendor = mutate("vendors", "create", std::nullopt, vendorPayload("A"))["item"];
    EXPECT_EQ(vendor["created_by"], "staff-uuid");
    // Nobody holds a key for the events; only full access passes it, and then there is nothing to save.
    EXPECT_EQ(codeOf([&] { mutate("events", "create", std::nullopt, Json::object()); }), "forbidden");
    signInAdministrator();
    EXPECT_EQ(codeOf([&] { mutate("events", "create", std::nullopt, Json::object()); }), "invalid_transition");
    EXPECT_EQ(codeOf([&] { mutate("orders", "create", std::nullopt, Json::object()); }), "invalid_transition");
}

TEST_F(AcquisitionScope, SettingsStartAtVersionZeroAndSaveWithTheirVersion) {
    EXPECT_EQ(query("settings")["item"],
              (Json{{"allow_self_approval", false}, {"budget_policy", "hard"}, {"version", 0}}));
    const auto first = mutate("settings", "save", std::nullopt,
                              {{"version", 0}, {"budget_policy", "advisory"}, {"allow_self_approval", true}})["item"];
    EXPECT_EQ(first["version"], 1);
    EXPECT_EQ(first["budget_policy"], "advisory");
    EXPECT_EQ(first["allow_self_approval"], true);
    EXPECT_EQ(codeOf([&] { mutate("settings", "save", std::nullopt, {{"version", 0}, {"budget_policy", "hard"}}); }),
              "version_conflict");
    EXPECT_EQ(codeOf([&] { mutate("settings", "save", std::nullopt, {{"version", 1}, {"budget_policy", "Hard"}}); }),
              "invalid_payload");
    const auto second = mutate("settings", "save", std::nullopt,
                               {{"version", 1}, {"budget_policy", "hard"}, {"allow_self_approval", "true"}})["item"];
    EXPECT_EQ(second["version"], 2);
    EXPECT_EQ(second["allow_self_approval"], false);
    EXPECT_EQ(second["created_at"], first["created_at"]);
    EXPECT_NE(second["updated_at"], first["updated_at"]);
    EXPECT_EQ(query("settings", {}, "lib-2")["item"]["version"], 0);

    const auto event = row("SELECT * FROM acquisition_events ORDER BY id DESC LIMIT 1");
    EXPECT_EQ((*event)["entity_type"], "settings");
    EXPECT_EQ((*event)["entity_id"], "lib-1");
    EXPECT_EQ((*event)["action"], "updated");
    EXPECT_EQ((*event)["snapshot_json"], R"({"status":null,"version":2,"total_minor":null})");
}

TEST_F(AcquisitionScope, EnsuresItsTablesOnAStoreOpenedAgain) {
    query("vendors");
    store().close();
    store().init();
    exec("DROP TABLE acquisition_vendors");
    EXPECT_EQ(query("vendors")["total"], 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
