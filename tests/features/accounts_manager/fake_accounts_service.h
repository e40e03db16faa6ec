#pragma once

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/interfaces/accounts_service.h"

namespace shelvora::testing {

// The accounts service in memory for the desk's screens: every call is recorded with its
// arguments; answers and failures are set by the test. Calls arrive on workers.
class FakeAccountsService : public AccountsService {
public:
    using Json = nlohmann::ordered_json;

    struct Call {
        std::string operation;
        Json arguments;
    };

    mutable std::mutex mutex;
    std::vector<Call> calls;
    Json recordsAnswer = Json{{"items", Json::array()}, {"total", 0}};
    Json transactionsAnswer = Json{{"items", Json::array()}, {"total", 0}};
    Json summaryAnswer = Json::object();
    Json recordAnswer = Json::object();
    Json settingsAnswer = Json{{"item", {{"page_format", "thermal_80"}}}};
    // Operations that throw ("getRecords", "createRecord", ...).
    std::vector<std::string> failing;
    // Held calls wait until the gate opens.
    std::shared_future<void> gate;

    std::vector<Call> callsOf(const std::string& operation) const {
        std::lock_guard lock(mutex);
        std::vector<Call> found;
        for (const Call& call : calls) {
            if (call.operation == operation) found.push_back(call);
        }
        return found;
    }

    Map getRecords(const std::string& organization, AccountRecordKind kind, const std::optional<std::string>& library,
                   int limit, int offset, const std::optional<std::string>& search,
                   const std::optional<std::string>& status, const std::optional<std::string>& from,
                   const std::optional<std::string>& to) override {
        return answer("getRecords",
                      Json{{"organization", organization},
                           {"kind", accountRecordKindName(kind)},
                           {"library", optional(library)},
                           {"limit", limit},
                           {"offset", offset},
                           {"search", optional(search)},
                           {"status", optional(status)},
                           {"from", optional(from)},
                           {"to", optional(to)}},
                      recordsAnswer);
    }
    Map getRecord(const std::string& organization, AccountRecordKind kind, const std::string& id) override {
        return answer("getRecord", Json{{"organization", organization}, {"kind", accountRecordKindName(kind)}, {"id", id}},
                      recordAnswer);
    }
    Map createRecord(const std::string& organization, AccountRecordKind kind, const Map& payload) override {
        return answer("createRecord",
                      Json{{"organization", organization}, {"kind", accountRecordKindName(kind)}, {"payload", payload}},
                      Json{{"item", payload}});
    }
    Map updateInvoice(const std::string& organization, const std::string& id, const Map& changes) override {
        return answer("updateInvoice", Json{{"organization", organization}, {"id", id}, {"payload", changes}},
                      Json{{"item", changes}});
    }
    Map recordPayment(const std::string& organization, const std::string& id, const Map& payment) override {
        return answer("recordPayment", Json{{"organization", organization}, {"id", id}, {"payload", payment}},
                      Json{{"item", payment}});
    }
    Map reversePayment(const std::string& organization, const std::string& id, const std::string& reason,
                       const std::string& actor) override {
        return answer("reversePayment",
                      Json{{"organization", organization}, {"id", id}, {"reason", reason}, {"actor", actor}},
                      Json::object());
    }
    Map cancelRecord(const std::string& organization, AccountRecordKind kind, const std::string& id,
                     const std::string& reason, const std::string& actor) override {
        return answer("cancelRecord",
                      Json{{"organization", organization},
                           {"kind", accountRecordKindName(kind)},
                           {"id", id},
                           {"reason", reason},
                           {"actor", actor}},
                      Json::object());
    }
    Map regenerateDocument(const std::string& organization, const std::string& id, const std::string& actor) override {
        return answer("regenerateDocument", Json{{"organization", organization}, {"id", id}, {"actor", actor}},
                      Json{{"document",
                            {{"id", id},
                             {"document_type", "payment_slip"},
                             {"document_number", "COL-1-abc"},
                             {"snapshot", {{"amount_minor", 500}}}}}});
    }
    Map getTransactions(const std::string& organization, const std::optional<std::string>& library,
                        const std::optional<std::string>& from, const std::optional<std::string>& to, int limit,
                        int offset, const std::optional<std::string>& search) override {
        return answer("getTransactions",
                      Json{{"organization", organization},
                           {"library", optional(library)},
                           {"from", optional(from)},
                           {"to", optional(to)},
                           {"limit", limit},
                           {"offset", offset},
                           {"search", optional(search)}},
                      transactionsAnswer);
    }
    Map getSummary(const std::string& organization, const std::optional<std::string>& library,
                   const std::optional<std::string>& from, const std::optional<std::string>& to) override {
        return answer("getSummary",
                      Json{{"organization", organization}, {"library", optional(library)}, {"from", optional(from)},
                           {"to", optional(to)}},
                      summaryAnswer);
    }
    Map getDocumentSettings(const std::string& organization) override {
        return answer("getDocumentSettings", Json{{"organization", organization}}, settingsAnswer);
    }
    Map saveDocumentSettings(const std::string& organization, const Map& settings) override {
        return answer("saveDocumentSettings", Json{{"organization", organization}, {"settings", settings}}, settings);
    }

private:
    static Json optional(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

    Json answer(const std::string& operation, Json arguments, const Json& reply) {
        std::shared_future<void> wait;
        {
            std::lock_guard lock(mutex);
            calls.push_back({operation, std::move(arguments)});
            wait = gate;
        }
        if (wait.valid()) wait.wait();
        std::lock_guard lock(mutex);
        for (const std::string& failure : failing) {
            if (failure == operation) throw std::runtime_error("The service refused " + operation + ".");
        }
        return reply;
    }
};

}  // namespace shelvora::testing
