// Handing received copies to the catalogue on a library at full size: the start-up library of 1M
// copies (50k titles of 20 copies, accession numbers ACC0000000...) with automatic accession
// numbers. Goal: the hand-off of 100 accepted copies to a new catalogue record, with their
// automatic accession numbers and barcodes, the receipt line and the hand-off row, <= 2 s.
// The store is built once and kept in the temporary folder ("shelvora-acquisition-handoff-*");
// each run works on a copy of it, and each timed hand-off on a receipt made just before it.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench_store.h"
#include "core/database/sqlite/modules/acquisition_module.h"
#include "library_startup_fixture.h"

namespace {

using Json = nlohmann::ordered_json;
using shelvora::sqlite::Connection;
namespace startup = shelvora::bench::startup;

constexpr const char* kHandoffActor = "bench-start";

void seedHandoffStore(Connection& db) {
    startup::seedStartupLibrary(db);
    db.execute("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
               "VALUES ('AS1', ?, 'auto', 1, 'x', 'x') ON CONFLICT(tenant_id) DO UPDATE SET mode = 'auto'",
               {startup::kTenant});
}

shelvora::bench::BenchStoreCopy& handoffStore() {
    static shelvora::bench::BenchStoreCopy copy(
        shelvora::bench::pristineBenchStore("shelvora-acquisition-handoff-v1.sqlite", seedHandoffStore, kHandoffActor),
        kHandoffActor);
    return copy;
}

Json scoped(Json extra) {
    extra["tenant_id"] = startup::kTenant;
    extra["library_id"] = startup::kLibrary;
    return extra;
}

// Walks a request of one line of 100 copies through approval, order, issue and receipt.
class Receiving {
public:
    explicit Receiving(shelvora::AcquisitionModule& module) : _module(module) {
        const Json settings = _module.queryAcquisitions("settings", scoped(Json::object()))["item"];
        _module.mutateAcquisition("settings", "save", std::nullopt,
                                  scoped({{"version", settings["version"]}, {"budget_policy", "advisory"},
                                          {"allow_self_approval", true}, {"idempotency_key", "handoff-settings"}}));
        _vendorId = _module.mutateAcquisition("vendors", "create", std::nullopt,
                                              scoped({{"name", "Book House"}, {"active", true},
                                                      {"idempotency_key", "handoff-vendor"}}))["item"]["id"];
    }

    Json receiptOfHundred(const std::string& key) {
        Json lines = Json::array({{{"title", "Received title"}, {"quantity", 100}, {"unit_amount_minor", 1500}}});
        Json record = _module.mutateAcquisition("requests", "create", std::nullopt,
                                                scoped({{"title", "Stock order"}, {"currency_code", "USD"},
                                                        {"document_date", "2026-03-10"}, {"lines", lines},
                                                        {"idempotency_key", key}}))["item"];
        for (const char* action : {"submit", "approve"}) record = act("requests", action, record, key, Json::object());
        record = act("requests", "order", record, key, {{"vendor_id", _vendorId}, {"document_date", "2026-03-10"}});
        record = act("orders", "issue", record, key, Json::object());
        return act("orders", "receive", record, key,
                   {{"received_date", "2026-03-11"},
                    {"lines", {{{"order_line_id", record["lines"][0]["id"]}, {"accepted_quantity", 100}}}}});
    }

    Json handoff(const Json& receipt, const std::string& key) {
        Json rows = Json::array();
        for (int i = 0; i < 100; ++i) rows.push_back({{"status", "Available"}, {"condition", "Good"}});
        const Json catalogue = {{"materialTypeKey", "book"},
                                {"materialTypeName", "Book"},
                                {"accessionSettings", {{"mode", "auto"}, {"prefix", "ACC"}, {"totalDigits", 7}}},
                                {"barcodeSettings", {{"mode", "auto"}, {"source", "sequence"}, {"prefix", "BC"}}},
                                {"dataFields", {{"basic", {{"title", "Received " + key}, {"author", "A. Writer"}}}}},
                                {"copyRows", rows}};
        return act("receipts", "handoff", receipt, key,
                   {{"receipt_line_id", receipt["lines"][0]["id"]}, {"quantity", 100},
                    {"library_catalog_id", ""}, {"catalog_payload", catalogue}});
    }

private:
    Json act(const std::string& resource, const std::string& action, const Json& record, const std::string& key,
             Json payload) {
        payload["version"] = record["version"];
        payload["idempotency_key"] = key + "-" + resource + "-" + action;
        return _module.mutateAcquisition(resource, action, record["id"].get<std::string>(), scoped(payload))["item"];
    }

    shelvora::AcquisitionModule& _module;
    std::string _vendorId;
};

void BM_AcquisitionHandoff100CopiesOn1MCopies(benchmark::State& state) {
    auto& store = *handoffStore().store;
    Receiving receiving(store.acquisitions());
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string key = "handoff-" + std::to_string(++run);
        const Json receipt = receiving.receiptOfHundred(key);
        state.ResumeTiming();
        const Json handed = receiving.handoff(receipt, key);
        state.PauseTiming();
        const std::string catalogId = handed["handoff"]["library_catalog_id"];
        const auto made = store.withConnection([&](Connection& db) {
            return db.queryOne("SELECT COUNT(*) AS n, COUNT(DISTINCT accession_number) AS numbers FROM copies "
                               "WHERE library_catalog_id = ? AND accession_number LIKE 'ACC%'",
                               {catalogId});
        });
        if (!made || (*made)["n"] != 100 || (*made)["numbers"] != 100) {
            state.SkipWithError("the hand-off did not make 100 numbered copies");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AcquisitionHandoff100CopiesOn1MCopies)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
