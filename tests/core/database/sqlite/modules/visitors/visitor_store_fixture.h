#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/visitor_module.h"
#include "core/services/interfaces/visitor_service.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// A register store on a clock the test moves, with members attached to library L1.
class VisitorStoreTest : public CirculationStoreTest {
protected:
    using Json = nlohmann::ordered_json;

    VisitorStoreTest() : VisitorStoreTest(std::make_shared<FakeClock>()) {}

    VisitorModule& visitors() { return store().visitors(); }
    FakeClock& clock() { return *_clock; }

    void addAttachedMember(const std::string& id) { addMember(id, {.libraries = {kLibrary}}); }
    Json toggle(const std::string& member, const std::string& method = "card_scan") {
        return visitors().toggleVisitorMemberRow(kTenant, kLibrary, member, method, "other");
    }
    void lendInHouse(const std::string& member, const std::string& sessionId, const std::string& copy = "c-1") {
        exec("INSERT INTO reading_room_in_house_loans (id, tenant_id, library_id, session_id, member_id, copy_id, "
             "accession_number, assigned_at) VALUES (?, ?, ?, ?, ?, ?, ?, '2026-01-01T00:00:00.000Z')",
             {"loan-" + member + copy, kTenant, kLibrary, sessionId, member, copy, "A-" + copy});
    }
    std::string blockedCode(const std::function<void()>& action) {
        try {
            action();
        } catch (const VisitorExitBlockedException& blocked) {
            return blocked.what();
        }
        return "";
    }

private:
    explicit VisitorStoreTest(std::shared_ptr<FakeClock> clock) : CirculationStoreTest(clock), _clock(clock) {}

    std::shared_ptr<FakeClock> _clock;
};

}  // namespace shelvora::testing
