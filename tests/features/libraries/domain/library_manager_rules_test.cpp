#include <gtest/gtest.h>

#include "features/libraries/domain/library_manager_rules.h"

namespace shelvora::libraries {
namespace {

Library branch(std::string id, std::string name, bool isMain = false, std::optional<std::string> createdAt = {}) {
    Library library;
    library.id = std::move(id);
    library.name = std::move(name);
    library.isMain = isMain;
    library.createdAt = std::move(createdAt);
    return library;
}

TEST(LibraryManagerRules, InitialIsTheFirstCharacterInUpperCaseOrL) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  north branch", "N"}, {"", "L"}, {"   ", "L"}, {"école", "É"}, {"ঢাকা", "ঢ"}, {"مكتبة", "م"}};
    for (const auto& [name, initial] : cases) EXPECT_EQ(libraryInitial(branch("x", name)), initial) << name;
}

TEST(LibraryManagerRules, BlankDescriptionsShowTheMainSentenceOrNotAvailable) {
    const LibraryListTexts texts;
    const std::vector<Tenant> tenants = {{"t-1", "Riverside Trust", std::nullopt}, {"t-2", "Hill School", std::nullopt}};
    Library main = branch("m", "Main", true);
    main.description = "  ";
    EXPECT_EQ(libraryDescriptionText(main, tenants, "t-2", texts), "This is the main Library for Hill School.");
    // An unknown organization falls back to the first; none at all to "this organization".
    EXPECT_EQ(libraryDescriptionText(main, tenants, "t-9", texts), "This is the main Library for Riverside Trust.");
    EXPECT_EQ(libraryDescriptionText(main, {}, "t-9", texts), "This is the main Library for this organization.");
    Library other = branch("b", "Branch");
    EXPECT_EQ(libraryDescriptionText(other, tenants, "t-1", texts), "N/A");
    other.description = "  Reading room ";
    EXPECT_EQ(libraryDescriptionText(other, tenants, "t-1", texts), "Reading room");

    EXPECT_EQ(mainLibraryDescriptionForTenant(tenants, "t-2", texts), "This is the main Library for Hill School.");
    EXPECT_EQ(mainLibraryDescriptionForTenant({}, "t-2", texts), std::nullopt);
}

TEST(LibraryManagerRules, SavedLibrariesReplaceOrJoinInCreationOrder) {
    std::vector<Library> list = {branch("a", "Alpha", true, "2024-01-01T00:00:00Z"),
                                 branch("c", "Gamma", false, "2024-03-01T00:00:00Z")};
    Library renamed = branch("c", "gamma two", false, "2024-03-01T00:00:00Z");
    mergeSavedLibrary(list, renamed);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "gamma two");
    // Same instant: lower-cased name decides; undated last.
    mergeSavedLibrary(list, branch("z", "Undated"));
    mergeSavedLibrary(list, branch("b", "Beta", false, "2024-03-01T00:00:00Z"));
    std::vector<std::string> ids;
    for (const auto& library : list) ids.push_back(library.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "z"}));
    removeLibrary(list, "b");
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].id, "c");
}

TEST(LibraryManagerRules, FailureMessages) {
    EXPECT_EQ(saveFailureMessage("Exception:  A library with this name already exists. ", "Taken.", "Unable."), "Taken.");
    EXPECT_EQ(saveFailureMessage("Exception: Exception: boom ", "Taken.", "Unable."), "Exception: boom");
    EXPECT_EQ(saveFailureMessage(" Exception:   ", "Taken.", "Unable."), "Unable.");
    EXPECT_EQ(deleteFailureMessage("Exception: Library cannot be deleted. ", "Unable."), "Library cannot be deleted. ");
    EXPECT_EQ(deleteFailureMessage("Exception: ", "Unable."), "Unable.");
    EXPECT_EQ(writeTenantId(std::nullopt, std::string("cloud-1")), "cloud-1");
    EXPECT_EQ(writeTenantId(std::string(), std::nullopt), "local-organization");
    EXPECT_EQ(writeTenantId(std::string("page"), std::string("cloud-1")), "page");
}

TEST(LibraryManagerRules, RowEntriesFollowTheLibraryAndTheRights) {
    using A = LibraryRowAction;
    const auto actions = [](const std::vector<LibraryRowEntry>& entries) {
        std::vector<std::pair<A, bool>> out;
        for (const auto& entry : entries) out.emplace_back(entry.action, entry.enabled);
        return out;
    };
    const LibraryActionRights all{true, true, true};
    Library main = branch("m", "Main", true);
    EXPECT_EQ(actions(libraryRowEntries(main, all, false)),
              (std::vector<std::pair<A, bool>>{{A::ViewHistory, true}, {A::Edit, true}}));
    Library used = branch("u", "Used");
    used.totalMember = 3;
    EXPECT_EQ(actions(libraryRowEntries(used, all, false)),
              (std::vector<std::pair<A, bool>>{{A::ViewHistory, true}, {A::Edit, true}, {A::CannotDelete, false}}));
    Library empty = branch("e", "Empty");
    empty.canDelete = true;
    EXPECT_EQ(actions(libraryRowEntries(empty, all, true)),
              (std::vector<std::pair<A, bool>>{{A::ViewHistory, false}, {A::Edit, false}, {A::Delete, false}}));
    // Without "audit_logs.view" there is no history; without the library keys no edit or delete.
    EXPECT_EQ(actions(libraryRowEntries(empty, {false, false, true}, false)),
              (std::vector<std::pair<A, bool>>{{A::Delete, true}}));
    EXPECT_TRUE(libraryRowEntries(empty, {}, false).empty());
}

}  // namespace
}  // namespace shelvora::libraries
