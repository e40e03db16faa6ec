#include "features/dashboard/domain/organization_context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <thread>

#include "support/stub_library_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

Library contextLibrary(std::string id, std::string name, std::optional<std::string> createdAt = std::nullopt) {
    Library library;
    library.id = std::move(id);
    library.name = std::move(name);
    library.createdAt = std::move(createdAt);
    return library;
}

std::vector<std::string> contextIds(const std::vector<Library>& libraries) {
    std::vector<std::string> ids;
    for (const auto& library : libraries) ids.push_back(library.id);
    return ids;
}

TEST(SortLibrariesByCreatedAt, EarlierFirstUndatedLastAndNamesWithoutCase) {
    const std::vector<Library> input = {
        contextLibrary("jan2", "Second", "2024-01-02T08:00:00Z"), contextLibrary("beta", "beta"),
        contextLibrary("jan1", "First", "2024-01-01"),             contextLibrary("alpha", "Alpha", ""),
        contextLibrary("bad", "aardvark", "not a date"),
        // The same instant written in another zone goes by name.
        contextLibrary("same", "Zeta", "2024-01-02T10:00:00+02:00"),
    };
    const auto sorted = sortLibrariesByCreatedAt(input);
    EXPECT_EQ(contextIds(sorted), (std::vector<std::string>{"jan1", "jan2", "same", "bad", "alpha", "beta"}));
    EXPECT_EQ(input.front().id, "jan2");  // the input is left as it was
}

class OrganizationLoadTest : public ::testing::Test {
protected:
    OrganizationContext load() { return loadOrganizationContext(service, inputs, texts); }

    testing::StubLibraryService service;
    OrganizationContextInputs inputs;
    OrganizationContextTexts texts;
};

TEST_F(OrganizationLoadTest, NoTenantsGiveThePlaceholderAndTheStoredIdIsKept) {
    service.libraries = {contextLibrary("b1", "Main")};
    inputs.activeLibraryId = "b1";
    auto context = load();
    ASSERT_EQ(context.tenants.size(), 1u);
    EXPECT_EQ(context.tenants[0].id, "local-organization");
    EXPECT_EQ(context.tenants[0].name, "Your Organization");
    EXPECT_FALSE(context.activeLibraryIdToStore.has_value());

    inputs.tenantId = "t-stored";
    inputs.establishmentName = "City Library";
    context = load();
    EXPECT_EQ(context.tenants[0].id, "t-stored");
    EXPECT_EQ(context.tenants[0].name, "City Library");
    EXPECT_FALSE(context.tenantIdToStore.has_value());
}

TEST_F(OrganizationLoadTest, AnUnknownStoredTenantGivesTheFirstAndIsStored) {
    service.tenants = {{"t1", "City Library", std::nullopt}, {"t2", "County Library", std::nullopt}};
    inputs.tenantId = "gone";
    service.libraries = {contextLibrary("b1", "Main")};
    const auto context = load();
    EXPECT_EQ(context.tenantId, "t1");
    EXPECT_EQ(context.tenantIdToStore, "t1");
    ASSERT_EQ(service.libraryRequests().size(), 1u);
    EXPECT_EQ(service.libraryRequests()[0].first, "t1");
}

TEST_F(OrganizationLoadTest, LoadsFromSeveralWorkersAtOnceEachAskForTheLibraries) {
    // The screen and each page's header load the organization on workers of their own.
    service.tenants = {{"t1", "City Library", std::nullopt}};
    service.libraries = {contextLibrary("b1", "Main")};
    inputs.tenantId = "t1";
    constexpr int kWorkers = 16;
    constexpr int kLoads = 2000;
    std::latch ready(kWorkers);
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([this, &ready] {
            ready.arrive_and_wait();
            for (int at = 0; at < kLoads; ++at) EXPECT_EQ(load().tenantId, "t1");
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(service.libraryRequests().size(), std::size_t{kWorkers * kLoads});
}

TEST_F(OrganizationLoadTest, AnUnlistedStoredLibraryGivesTheFirstInServiceOrder) {
    service.tenants = {{"t1", "City Library", std::nullopt}};
    inputs.tenantId = "t1";
    inputs.activeLibraryId = "gone";
    service.libraries = {contextLibrary("late", "Late", "2025-01-01"), contextLibrary("early", "Early", "2020-01-01")};
    const auto context = load();
    EXPECT_FALSE(context.tenantIdToStore.has_value());
    EXPECT_EQ(context.activeLibraryIdToStore, "late");
    EXPECT_EQ(contextIds(context.libraries), (std::vector<std::string>{"early", "late"}));
}

TEST_F(OrganizationLoadTest, NoLibrariesGiveMainLibraryAndLeaveTheActiveLibraryAbsent) {
    service.tenants = {{"t1", "City Library", std::nullopt}};
    inputs.tenantId = "t1";
    const auto context = load();
    ASSERT_EQ(context.libraries.size(), 1u);
    EXPECT_EQ(context.libraries[0].id, "local-library");
    EXPECT_EQ(context.libraries[0].name, "Main Library");
    EXPECT_TRUE(context.libraries[0].canDelete);
    EXPECT_FALSE(context.activeLibraryIdToStore.has_value());
}

TEST_F(OrganizationLoadTest, AServiceFailureIsThrownAndACloudTokenLostMidwayStopsTheLoad) {
    service.failTenants = true;
    EXPECT_THROW(load(), std::runtime_error);

    service.failTenants = false;
    inputs.mode = AppMode::Cloud;
    int checks = 0;
    OrganizationLoadOptions options;
    options.hasValidToken = [&] { return ++checks < 2; };  // valid after tenants, gone after libraries
    EXPECT_THROW(loadOrganizationContext(service, inputs, texts, options), OrganizationSessionExpired);
    EXPECT_EQ(checks, 2);
}

TEST(OrganizationDisplay, ActiveTenantAndLibraryFallBackToTheFirstThenToThePlaceholders) {
    OrganizationContextInputs inputs;
    OrganizationContextTexts texts;
    const Tenant placeholder = activeTenant({}, inputs, texts);
    EXPECT_EQ(placeholder.id, "local-organization");
    EXPECT_EQ(activeLibrary({}, placeholder, inputs, texts).id, "local-main-library");
    EXPECT_EQ(activeLibrary({}, placeholder, inputs, texts).name, "Main Library");

    inputs.tenantId = "t2";
    inputs.activeLibraryId = "b2";
    const std::vector<Tenant> tenants = {{"t1", "One", std::nullopt}, {"t2", "Two", std::nullopt}};
    const std::vector<Library> libraries = {contextLibrary("b1", "One"), contextLibrary("b2", "Two")};
    EXPECT_EQ(activeTenant(tenants, inputs, texts).name, "Two");
    EXPECT_EQ(activeLibrary(libraries, tenants[1], inputs, texts).id, "b2");
    inputs.activeLibraryId = "b9";
    EXPECT_EQ(activeLibrary(libraries, tenants[1], inputs, texts).id, "b1");
}

TEST(OrganizationDisplay, StaffSeeOnlyTheirLibrariesAndTheLocalLogoMustExist) {
    OrganizationContextInputs inputs;
    inputs.sessionLibraryIds = {"b2"};
    const std::vector<Library> libraries = {contextLibrary("b1", "One"), contextLibrary("b2", "Two")};
    EXPECT_EQ(contextIds(librariesVisibleToSession(libraries, inputs)), std::vector<std::string>{"b2"});
    inputs.isAdmin = true;
    EXPECT_EQ(librariesVisibleToSession(libraries, inputs).size(), 2u);

    testing::TemporaryDirectory folder;
    const auto logo = folder.path() / "logo.png";
    std::ofstream(logo) << "png";
    inputs.establishmentLogoUrl = logo.string();
    EXPECT_EQ(resolveOrganizationLogo(inputs, nullptr), logo);
    inputs.establishmentLogoUrl = (folder.path() / "missing.png").string();
    EXPECT_FALSE(resolveOrganizationLogo(inputs, nullptr).has_value());
    inputs.establishmentLogoUrl = "https://cdn.example.org/logo.png";
    EXPECT_FALSE(resolveOrganizationLogo(inputs, nullptr).has_value());
    inputs.mode = AppMode::Cloud;
    const auto cached = resolveOrganizationLogo(inputs, [&](const std::string&) { return std::optional(logo); });
    EXPECT_EQ(cached, logo);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
