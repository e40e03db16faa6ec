#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/acquisition_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

struct AcquisitionStoreClock {
    // 2026-03-10T10:00:00Z; every command moves it on by one second, so records created one after
    // another have distinct creation times.
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(std::chrono::system_clock::time_point{std::chrono::seconds(1773136800)});
};

// A migrated store with organization "t1" (libraries "lib-1" and "lib-2"), a library "lib-x" of
// another organization, and the administrator "admin-uuid" signed in with full access.
class AcquisitionStoreTest : protected AcquisitionStoreClock, public StaffStoreTest {
protected:
    AcquisitionStoreTest() : StaffStoreTest(clock, StorePreparation::catalogue) {
        exec("INSERT INTO users (uuid, name, role) VALUES ('admin-uuid', 'Ada Admin', 'admin')");
        addLibrary("lib-1", "t1", "Main", "2026-01-01T00:00:00Z", 1);
        addLibrary("lib-2", "t1", "North", "2026-01-01T00:00:00Z");
        addLibrary("lib-x", "t2", "Elsewhere", "2026-01-01T00:00:00Z");
    }

    AcquisitionModule& acquisitions() { return store().acquisitions(); }

    // The scope map of lib-1 with the given keys laid over it.
    static Json scope(const Json& extra = Json::object(), const std::string& library = "lib-1") {
        Json map = {{"tenant_id", "t1"}, {"library_id", library}};
        for (const auto& [key, value] : extra.items()) map[key] = value;
        return map;
    }

    // A command on lib-1 (unless the payload names a library) with a fresh idempotency key unless
    // the payload carries one.
    Json mutate(const std::string& resource, const std::string& action, const std::optional<std::string>& id,
                Json payload) {
        if (!payload.contains("tenant_id")) payload["tenant_id"] = "t1";
        if (!payload.contains("library_id")) payload["library_id"] = "lib-1";
        if (!payload.contains("idempotency_key")) payload["idempotency_key"] = "key-" + std::to_string(++_keys);
        clock->advance(std::chrono::seconds(1));
        return acquisitions().mutateAcquisition(resource, action, id, payload);
    }
    Json query(const std::string& resource, const Json& extra = Json::object(), const std::string& library = "lib-1") {
        return acquisitions().queryAcquisitions(resource, scope(extra, library));
    }
    Json detail(const std::string& resource, const std::string& id) {
        return acquisitions().getAcquisition(resource, id, scope())["item"];
    }

    // The refusal's code, the library-access sentence, or "<no error>".
    static std::string codeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const AcquisitionException& error) {
            return error.code();
        } catch (const StateError& error) {
            return error.what();
        }
        return "<no error>";
    }

    static Json vendorPayload(const std::string& name = "Book House", const Json& extra = Json::object()) {
        Json payload = {{"name", name}, {"email", "orders@bookhouse.example"}, {"active", true}};
        for (const auto& [key, value] : extra.items()) payload[key] = value;
        return payload;
    }
    Json createVendor(const std::string& name = "Book House", const Json& extra = Json::object()) {
        return mutate("vendors", "create", std::nullopt, vendorPayload(name, extra))["item"];
    }
    static Json budgetPayload(long long allocated = 100000, const Json& extra = Json::object()) {
        Json payload = {{"name", "Books 2026"},       {"currency_code", "USD"}, {"period_start", "2026-01-01"},
                        {"period_end", "2026-12-31"}, {"allocated_minor", allocated}, {"active", true}};
        for (const auto& [key, value] : extra.items()) payload[key] = value;
        return payload;
    }
    Json createBudget(long long allocated = 100000, const Json& extra = Json::object()) {
        return mutate("budgets", "create", std::nullopt, budgetPayload(allocated, extra))["item"];
    }
    static Json lines(int count, long long quantity = 2, long long unit = 1500) {
        Json list = Json::array();
        for (int i = 1; i <= count; ++i) {
            list.push_back({{"title", "Title " + std::to_string(i)}, {"quantity", quantity}, {"unit_amount_minor", unit}});
        }
        return list;
    }
    static Json requestPayload(Json lineList = lines(1), const Json& extra = Json::object()) {
        Json payload = {{"title", "New fiction"}, {"currency_code", "USD"}, {"document_date", "2026-03-10"},
                        {"lines", std::move(lineList)}};
        for (const auto& [key, value] : extra.items()) payload[key] = value;
        return payload;
    }

    // A document row written straight into the table (orders come from the workflow of the
    // requests, which these tests do not walk).
    void addDocument(const std::string& id, const std::string& kind, const std::string& status,
                     const std::optional<std::string>& vendorId, long long total, const Json& extra = Json::object(),
                     const std::string& library = "lib-1") {
        Json columns = {{"id", id},
                        {"tenant_id", "t1"},
                        {"library_id", library},
                        {"kind", kind},
                        {"number", (kind == "order" ? "PO-" : "DOC-") + id},
                        {"title", "Document " + id},
                        {"status", status},
                        {"currency_code", "USD"},
                        {"total_minor", total},
                        {"vendor_id", vendorId ? Json(*vendorId) : Json()},
                        {"document_date", "2026-03-01"},
                        {"version", 1},
                        {"created_by", "admin-uuid"},
                        {"created_at", "2026-03-01T00:00:00.000Z"},
                        {"updated_at", "2026-03-01T00:00:00.000Z"}};
        for (const auto& [key, value] : extra.items()) columns[key] = value;
        std::string names;
        std::string marks;
        sqlite::Params params;
        for (const auto& [key, value] : columns.items()) {
            names += (names.empty() ? "" : ", ") + key;
            marks += marks.empty() ? "?" : ", ?";
            if (value.is_null()) {
                params.emplace_back(nullptr);
            } else if (value.is_string()) {
                params.emplace_back(value.get<std::string>());
            } else {
                params.emplace_back(value.get<long long>());
            }
        }
        exec("INSERT INTO acquisition_documents (" + names + ") VALUES (" + marks + ")", params);
    }

    long long eventCount() { return count("acquisition_events"); }

private:
    int _keys = 0;
};

}  // namespace shelvora::testing
