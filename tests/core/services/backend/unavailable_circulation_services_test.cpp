#include "core/services/backend/unavailable_circulation_services.h"

#include <functional>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(UnavailableCirculationServiceTest, EveryKindOfOperationRefusesWithTheLocalModeSentence) {
    UnavailableCirculationService local;
    CirculationService& service = local;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"batchIssue", [&] { service.batchIssue("org", {"c1"}, std::nullopt, "m1", Json::object()); }},
        {"getDeskPreferences", [&] { service.getDeskPreferences("org", "u1"); }},
        {"lookupCopies", [&] { service.lookupCopies("org", "q", "lib"); }},
        {"resolveReturn", [&] { service.resolveReturn("org", ReturnResolutionRequest{}); }},
        {"deleteBorrowingRule", [&] { service.deleteBorrowingRule("org", "r1"); }},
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
