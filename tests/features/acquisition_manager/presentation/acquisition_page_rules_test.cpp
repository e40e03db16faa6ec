#include <gtest/gtest.h>

#include <set>

#include "features/acquisition_manager/presentation/acquisition_page_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace acquisition_page;
using Json = nlohmann::ordered_json;

AcquisitionItem acqRulesItem(Json values) { return AcquisitionItem(std::move(values)); }

std::vector<std::string> acqRulesWords(std::string_view resource, const Json& values, std::set<std::string> keys) {
    std::vector<std::string> words;
    const auto can = [&keys](const std::string& key) { return keys.count(key) > 0; };
    for (const auto& action : rowActions(AppLanguage::English, resource, acqRulesItem(values), can)) {
        words.push_back(action.action);
    }
    return words;
}

const std::set<std::string> kEveryKey{
    "acquisitions.view",          "acquisitions.vendors.manage", "acquisitions.requests.manage",
    "acquisitions.requests.approve", "acquisitions.orders.manage", "acquisitions.receipts.manage",
    "acquisitions.budgets.manage", "acquisitions.bills.manage",  "acquisitions.settings.manage",
    "acquisitions.handoff.manage", "accounts.view"};

TEST(AcquisitionPageRules, CellTexts) {
    EXPECT_EQ(amountText(acqRulesItem({{"total_minor", 5}, {"currency_code", "EUR"}})), "EUR 0.05");
    EXPECT_EQ(amountText(acqRulesItem({{"allocated_minor", 125000}, {"currency_code", "USD"}})), "USD 1250.00");
    EXPECT_EQ(amountText(acqRulesItem({{"total_minor", -250}, {"currency_code", "USD"}})), "USD -2.50");
    EXPECT_EQ(amountText(acqRulesItem({{"currency_code", "USD"}})), "");
    EXPECT_EQ(statusText(AppLanguage::English, acqRulesItem({{"status", "partially_received"}})), "Partially received");
    EXPECT_EQ(statusText(AppLanguage::English, acqRulesItem({{"status", "on_hold"}})),
              "The action could not be completed. Refresh the record and try again.");
    EXPECT_EQ(statusText(AppLanguage::English, acqRulesItem({{"active", false}})), "Inactive");
    EXPECT_EQ(statusText(AppLanguage::English, acqRulesItem({{"active", true}})), "Active");
    EXPECT_EQ(statusText(AppLanguage::English, acqRulesItem(Json::object())), "");
    EXPECT_EQ(numberAndTitle(acqRulesItem({{"number", "REQ-1"}, {"title", "Atlas"}})), "REQ-1\nAtlas");
    EXPECT_EQ(numberAndTitle(acqRulesItem({{"name", "Book House"}})), "Book House");
    EXPECT_EQ(vendorContact(acqRulesItem({{"email", "  a@b.org "}, {"phone", " "}})), "a@b.org");
    EXPECT_EQ(vendorContact(acqRulesItem({{"email", "a@b.org"}, {"phone", "123"}})), "a@b.org\n123");
    EXPECT_EQ(receiptNumber(AppLanguage::English, acqRulesItem({{"reference", "GRN-2"}})), "GRN-2");
    EXPECT_EQ(receiptNumber(AppLanguage::English, acqRulesItem(Json::object())), "Unavailable");
    EXPECT_EQ(pageCount(0, 25), 0);
    EXPECT_EQ(pageCount(26, 25), 2);
    EXPECT_EQ(pageCount(25, 25), 1);
}

TEST(AcquisitionPageRules, CreateOnlyOnTheFourEditableTabs) {
    for (const std::string& tab : resources()) {
        EXPECT_EQ(offersCreate(tab), tab == "vendors" || tab == "requests" || tab == "budgets" || tab == "bills") << tab;
    }
    EXPECT_EQ(manageKey("budgets"), "acquisitions.budgets.manage");
}

TEST(AcquisitionPageRules, MenusFollowStatusAndPermission) {
    using Words = std::vector<std::string>;
    const std::set<std::string> viewOnly{"acquisitions.view"};
    struct Case {
        const char* tab;
        const char* status;
        std::set<std::string> keys;
        Words expected;
    };
    const std::vector<Case> cases{
        {"vendors", "", viewOnly, {"view"}},
        {"vendors", "", kEveryKey, {"view", "update", "delete"}},
        {"receipts", "", viewOnly, {"view", "print"}},
        {"receipts", "", kEveryKey, {"view", "print", "handoff"}},
        {"bills", "recorded", viewOnly, {"view", "print"}},
        {"bills", "linked", viewOnly, {"view", "print"}},
        {"bills", "draft", viewOnly, {"view"}},
        {"bills", "draft", kEveryKey, {"view", "update", "record", "cancel"}},
        {"bills", "recorded", kEveryKey, {"view", "print", "cancel", "link-expense"}},
        {"bills", "recorded", {"acquisitions.view", "acquisitions.bills.manage"}, {"view", "print", "cancel"}},
        {"bills", "recorded", {"acquisitions.view", "accounts.view"}, {"view", "print"}},
        {"requests", "draft", kEveryKey, {"view", "update", "submit", "cancel"}},
        {"requests", "rejected", kEveryKey, {"view", "update", "cancel"}},
        {"requests", "submitted", kEveryKey, {"view", "approve", "reject", "cancel"}},
        {"requests", "approved", kEveryKey, {"view", "order", "cancel"}},
        {"requests", "ordered", kEveryKey, {"view"}},
        {"orders", "draft", kEveryKey, {"view", "issue", "cancel"}},
        {"orders", "issued", kEveryKey, {"view", "receive", "complete", "cancel"}},
        {"orders", "received", kEveryKey, {"view", "complete"}},
        {"orders", "completed", kEveryKey, {"view"}},
        {"orders", "cancelled", kEveryKey, {"view"}},
        {"budgets", "active", kEveryKey, {"view", "update"}},
        {"events", "", kEveryKey, {"view"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(acqRulesWords(c.tab, {{"id", "1"}, {"status", c.status}}, c.keys), c.expected) << c.tab << " " << c.status;
    }
    const auto can = [](const std::string& key) { return kEveryKey.count(key) > 0; };
    const auto menu = rowActions(AppLanguage::English, "vendors", acqRulesItem({{"id", "v"}}), can);
    EXPECT_EQ(menu[2].label, "Delete");
    EXPECT_TRUE(menu[2].destructive);
    EXPECT_EQ(rowActions(AppLanguage::English, "requests", acqRulesItem({{"status", "draft"}}), can)[2].label,
              "Submit for approval");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
