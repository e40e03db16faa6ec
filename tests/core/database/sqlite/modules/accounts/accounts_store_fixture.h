#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "core/database/sqlite/modules/accounts_module.h"
#include "core/errors/errors.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// A migrated store whose ledger reads a fake clock, signed in as an administrator of the
// organization "org-1" that has the libraries "lib-1" and "lib-2".
class AccountsStoreTest : public StaffStoreTest {
protected:
    AccountsStoreTest() : AccountsStoreTest(std::make_shared<FakeClock>()) {}

    AccountsModule& accounts() { return store().accounts(); }
    FakeClock& clock() { return *_clock; }

    void signInAdmin() { store().setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, kOrg); }
    void signInRestricted(const std::vector<std::string>& permissions, const std::vector<std::string>& libraries) {
        store().setCurrentActorContext(false, libraries, std::string("staff-uuid"), permissions, kOrg);
    }

    // The sentence of the StateError (or std::invalid_argument) that action throws, else "(no error)".
    template <typename Fn>
    std::string refusal(Fn&& action) {
        try {
            action();
        } catch (const StateError& error) {
            return error.what();
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "(no error)";
    }

    // An invoice of one line for the amount, in lib-1 unless another library is named.
    Json invoiceOf(long long amount, const std::string& key = "", const std::string& library = "lib-1") {
        Json payload = {{"library_id", library},     {"currency_code", "inr"},  {"party_name", "Asha"},
                        {"invoice_date", "2026-01-05"}, {"description", "Fees"},
                        {"items", Json::array({{{"description", "Fee"}, {"unit_amount_minor", amount}}})}};
        if (!key.empty()) payload["idempotency_key"] = key;
        return accounts().createAccountRecord(kOrg, "invoice", payload);
    }
    Json pay(const std::string& invoiceId, long long amount, const std::string& key = "", const Json& extra = {}) {
        Json payload = {{"amount_minor", amount}, {"payment_date", "2026-01-06"}, {"method", "cash"}};
        if (!key.empty()) payload["idempotency_key"] = key;
        if (extra.is_object()) payload.update(extra);
        return accounts().createAccountPayment(kOrg, invoiceId, payload);
    }
    Json collectionPayload(const std::string& sourceId, long long amount = 500) {
        return Json{{"library_id", "lib-1"},     {"source_type", "membership_renewal"}, {"source_id", sourceId},
                    {"amount_minor", amount},    {"currency_code", "inr"},              {"transaction_date", "2026-01-05"},
                    {"description", "Renewal"},  {"category_name", "Membership renewal fee"}};
    }
    Json collect(const Json& payload) {
        Json result;
        store().executeTransaction([&](sqlite::Connection& db) {
            result = accounts().postings().recordAccountSourceCollectionInTransaction(db, kOrg, payload);
        });
        return result;
    }
    long long countOf(const std::string& sql, const sqlite::Params& params = {}) {
        return row(sql, params)->begin()->get<long long>();
    }

    static constexpr const char* kOrg = "org-1";

private:
    explicit AccountsStoreTest(std::shared_ptr<FakeClock> clock) : StaffStoreTest(clock), _clock(std::move(clock)) {
        signInAdmin();
        addLibrary("lib-1", kOrg, "Main", "2026-01-01T00:00:00.000Z", 1);
        addLibrary("lib-2", kOrg, "Branch", "2026-01-01T00:00:00.000Z");
    }

    std::shared_ptr<FakeClock> _clock;
};

}  // namespace shelvora::testing
