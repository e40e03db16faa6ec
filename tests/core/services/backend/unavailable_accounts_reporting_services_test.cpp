#include "core/services/backend/unavailable_accounts_reporting_services.h"

#include <functional>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Until the local accounts service exists, every operation refuses with the one sentence the screens show.
TEST(UnavailableAccountsReportingServicesTest, EveryLocalAccountsOperationRefusesWithThePlainSentence) {
    UnavailableAccountsService concrete;
    AccountsService& accounts = concrete;
    const auto map = nlohmann::ordered_json::object();
    const auto kind = AccountRecordKind::Invoice;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"getRecords", [&] { accounts.getRecords("org-1", kind, std::nullopt, 10, 0, std::nullopt, std::nullopt); }},
        {"getRecord", [&] { accounts.getRecord("org-1", kind, "r1"); }},
        {"createRecord", [&] { accounts.createRecord("org-1", kind, map); }},
        {"updateInvoice", [&] { accounts.updateInvoice("org-1", "i1", map); }},
        {"recordPayment", [&] { accounts.recordPayment("org-1", "i1", map); }},
        {"reversePayment", [&] { accounts.reversePayment("org-1", "p1", "r", "u1"); }},
        {"cancelRecord", [&] { accounts.cancelRecord("org-1", kind, "r1", "r", "u1"); }},
        {"regenerateDocument", [&] { accounts.regenerateDocument("org-1", "d1", "u1"); }},
        {"getTransactions",
         [&] { accounts.getTransactions("org-1", std::nullopt, std::nullopt, std::nullopt, 10, 0, std::nullopt); }},
        {"getSummary", [&] { accounts.getSummary("org-1", std::nullopt, std::nullopt, std::nullopt); }},
        {"getDocumentSettings", [&] { accounts.getDocumentSettings("org-1"); }},
        {"saveDocumentSettings", [&] { accounts.saveDocumentSettings("org-1", map); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "the call did not refuse";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "This action is not available in local mode yet.");
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
