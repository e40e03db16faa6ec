#include "features/dashboard/domain/navigation_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/localization/app_localizations.h"
#include "features/dashboard/domain/navigation_preference_state.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

NavigationInputs catalogueUser(std::set<std::string> keys, bool cloud = false) {
    NavigationInputs inputs;
    auto granted = std::make_shared<std::set<std::string>>(std::move(keys));
    inputs.hasPermission = [granted](std::string_view key) { return granted->count(std::string(key)) > 0; };
    inputs.cloud = cloud;
    return inputs;
}

NavigationInputs catalogueAdministrator(bool cloud, std::string role = "admin", bool eligible = true) {
    NavigationInputs inputs;
    inputs.hasPermission = [](std::string_view) { return true; };
    inputs.cloud = cloud;
    inputs.administrator = true;
    inputs.role = std::move(role);
    inputs.remapEligible = eligible;
    inputs.expanded.fill(true);
    return inputs;
}

const AppLocalizations& english() { return lookupAppLocalizations("en"); }

std::vector<std::string> catalogueLabels(const NavigationCatalogue& catalogue) {
    std::vector<std::string> labels;
    for (const auto& row : catalogue.all) labels.push_back(row.label);
    return labels;
}

bool catalogueHasLabel(const NavigationCatalogue& catalogue, std::string_view label) {
    const auto labels = catalogueLabels(catalogue);
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool catalogueHasQuick(const NavigationCatalogue& catalogue, std::string_view id) {
    return std::any_of(catalogue.quick.begin(), catalogue.quick.end(), [&](const auto& d) { return d.id == id; });
}

const NavigationRow* catalogueRow(const NavigationCatalogue& catalogue, std::string_view label) {
    for (const auto& row : catalogue.all) {
        if (row.label == label) return &row;
    }
    return nullptr;
}

TEST(NavigationCatalogue, ReadingRoomCheckInOutAloneGivesVisitorManagerWithReadingRoom) {
    auto inputs = catalogueUser({"reading_rooms.check_in_out"});
    inputs.expanded[static_cast<std::size_t>(NavigationGroup::VisitorManager)] = true;
    const auto catalogue = buildNavigationCatalogue(inputs, english());

    const std::vector<std::string> expected = {"Visitor Manager", "Reading Room", "Help", "About"};
    EXPECT_EQ(catalogueLabels(catalogue), expected);
    const auto* room = catalogueRow(catalogue, "Reading Room");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->target, (NavigationTarget{"ReadingRoomPage", "check_in_out", {}}));
    EXPECT_TRUE(catalogueHasQuick(catalogue, "readingRoomCheckInOut"));
    EXPECT_FALSE(catalogueHasQuick(catalogue, "readingRoom"));
    EXPECT_TRUE(catalogueHasQuick(catalogue, "search"));
    EXPECT_TRUE(catalogueHasQuick(catalogue, "softwareUpdate"));
    EXPECT_FALSE(catalogueHasQuick(catalogue, "reports")) << "check_in_out is not a report-hub key";
}

TEST(NavigationCatalogue, ModeAndRoleBoundEntries) {
    struct Case {
        const char* name;
        NavigationInputs inputs;
        bool opac, serviceRequests, remap, modeMigration;
    };
    const std::vector<Case> cases = {
        {"local admin, eligible", catalogueAdministrator(false), false, false, true, true},
        {"cloud admin", catalogueAdministrator(true), true, true, false, true},
        {"local OWNER", catalogueAdministrator(false, "OWNER"), false, false, true, true},
        {"local System_Admin", catalogueAdministrator(false, "System_Admin"), false, false, true, true},
        {"local librarian role", catalogueAdministrator(false, "librarian"), false, false, false, true},
        {"local admin, check pending", catalogueAdministrator(false, "admin", false), false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto catalogue = buildNavigationCatalogue(c.inputs, english());
        EXPECT_EQ(catalogueHasLabel(catalogue, "OPAC"), c.opac);
        EXPECT_EQ(catalogueHasLabel(catalogue, "Member service requests"), c.serviceRequests);
        EXPECT_EQ(catalogueHasLabel(catalogue, "Migration Remap"), c.remap);
        EXPECT_EQ(catalogueHasQuick(catalogue, "migrationRemap"), c.remap);
        EXPECT_EQ(catalogueHasQuick(catalogue, "opacSettings"), c.opac);
        EXPECT_EQ(catalogueHasLabel(catalogue, "Mode Migration"), c.modeMigration);
        // Every key-only entry is there for an administrator.
        EXPECT_TRUE(catalogueHasLabel(catalogue, "Periodical Register"));
        EXPECT_TRUE(catalogueHasLabel(catalogue, "Accounts Manager"));
        EXPECT_TRUE(catalogueHasLabel(catalogue, "Settings"));
    }

    // A member-only staff role in cloud mode: the requests entry, yet no Mode Migration.
    auto staff = catalogueUser({"menu.member_manager.view", "members.view"}, true);
    staff.expanded.fill(true);
    const auto catalogue = buildNavigationCatalogue(staff, english());
    EXPECT_TRUE(catalogueHasLabel(catalogue, "Member service requests"));
    EXPECT_FALSE(catalogueHasLabel(catalogue, "Mode Migration"));
}

TEST(NavigationCatalogue, PeriodicalRegisterNeedsAllThreeKeys) {
    struct Case {
        std::set<std::string> keys;
        bool register_;
    };
    const std::vector<Case> cases = {
        {{"menu.collection_manager.view", "menu.collections.view"}, false},
        {{"menu.collection_manager.view", "menu.collections.view", "collections.view"}, false},
        {{"menu.collection_manager.view", "menu.collections.view", "periodical_register.view"}, false},
        {{"menu.collection_manager.view", "menu.collections.view", "collections.view", "periodical_register.view"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        auto inputs = catalogueUser(c.keys);
        inputs.expanded.fill(true);
        const auto catalogue = buildNavigationCatalogue(inputs, english());
        EXPECT_EQ(catalogueHasLabel(catalogue, "Periodical Register"), c.register_);
        EXPECT_EQ(catalogueHasQuick(catalogue, "periodicalRegister"), c.register_);
        for (const char* label : {"Collections", "Accession Register", "Periodicals", "Shelf Locations"}) {
            EXPECT_TRUE(catalogueHasLabel(catalogue, label)) << label;
        }
    }
}

TEST(NavigationCatalogue, ExpandedGroupKeepsEntriesWithoutItsHeader) {
    auto inputs = catalogueUser({"menu.collections.view"});
    const auto collapsed = buildNavigationCatalogue(inputs, english());
    EXPECT_FALSE(catalogueHasLabel(collapsed, "Collection Manager"));
    EXPECT_FALSE(catalogueHasLabel(collapsed, "Collections"));

    inputs.expanded[static_cast<std::size_t>(NavigationGroup::CollectionManager)] = true;
    const auto expanded = buildNavigationCatalogue(inputs, english());
    EXPECT_FALSE(catalogueHasLabel(expanded, "Collection Manager"));
    const auto* collections = catalogueRow(expanded, "Collections");
    ASSERT_NE(collections, nullptr);
    EXPECT_EQ(collections->kind, NavigationRowKind::GroupEntry);
    EXPECT_EQ(collections->countKey, "collections");
    EXPECT_EQ(catalogueLabels(expanded).front(), "Collections") << "entries stand where the header would";
}

TEST(NavigationCatalogue, AdministratorOrderAndGroupsUnionRule) {
    auto inputs = catalogueAdministrator(false);
    inputs.expanded.fill(false);
    const std::vector<std::string> expected = {"Dashboard", "Collection Manager", "Circulation Manager", "Member Manager",
                                               "Accounts Manager", "Visitor Manager", "Acquisition Manager",
                                               "Interlibrary Loans", "Advanced Manager", "Settings", "Help", "About"};
    EXPECT_EQ(catalogueLabels(buildNavigationCatalogue(inputs, english())), expected);
    EXPECT_TRUE(buildNavigationCatalogue(inputs, english()).all.front().active);

    // Advanced Manager has no key of its own: it goes with its four conditions.
    auto reports = catalogueUser({"collection_reports.view"});
    EXPECT_TRUE(catalogueHasLabel(buildNavigationCatalogue(reports, english()), "Advanced Manager"));
    auto nothing = catalogueUser({});
    const std::vector<std::string> bare = {"Help", "About"};
    EXPECT_EQ(catalogueLabels(buildNavigationCatalogue(nothing, english())), bare);
}

TEST(NavigationCatalogue, SettingsGroupLabelPerLanguage) {
    const auto inputs = catalogueAdministrator(false);
    for (const char* locale : {"bn", "ar"}) {
        const auto& texts = lookupAppLocalizations(locale);
        const auto catalogue = buildNavigationCatalogue(inputs, texts);
        EXPECT_TRUE(catalogueHasLabel(catalogue, texts.setup_systemSettingsTitle())) << locale;
    }
}

TEST(NavigationQuickView, DefaultsAndChoicesInCatalogueOrder) {
    const auto catalogue = buildNavigationCatalogue(catalogueAdministrator(false), english());
    auto ids = [](const std::vector<QuickDestination>& list) {
        std::vector<std::string> out;
        for (const auto& d : list) out.push_back(d.id);
        return out;
    };
    const std::vector<std::string> defaults = {"dashboard", "collections", "members", "circulationDesk", "search", "reports"};
    EXPECT_EQ(ids(quickViewDestinations(catalogue.quick, NavigationPreference{})), defaults);

    NavigationPreference chosen{"quick", {"staffRoles", "memberTypes", "unknown", "scheduledReports"}};
    const std::vector<std::string> ordered = {"scheduledReports", "memberTypes", "staffRoles"};
    EXPECT_EQ(ids(quickViewDestinations(catalogue.quick, chosen)), ordered);

    EXPECT_EQ(catalogue.quick.front().id, "scheduledReports");
    EXPECT_EQ(catalogue.quick[1].id, "acquisitions.vendors");
    EXPECT_EQ(catalogue.quick.back().id, "softwareUpdate");
    EXPECT_EQ(quickCountKey("memberTypes"), "member_types");
    EXPECT_EQ(quickCountKey("accessionRegister"), "accessions");
    EXPECT_EQ(quickCountKey("search"), "");
}

TEST(QuickMenuSelection, KeepsChoosingOrderAndNeverEmpties) {
    QuickMenuSelection selection({"members", "members", "search"});
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"members", "search"}));
    selection.set("collections", true);
    selection.set("members", false);
    selection.set("search", false);
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"collections"}));
    EXPECT_FALSE(selection.canClear("collections"));
    selection.set("collections", false);
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"collections"})) << "the last choice stays";
}

TEST(NavigationPreferenceState, ChoiceBeforeLoadWinsAndSavesRunInOrder) {
    NavigationPreferenceState state;
    const auto first = state.choose(std::string("quick"), std::nullopt);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->view, "quick");
    // A late load does not undo the choice.
    EXPECT_FALSE(state.loaded(NavigationPreference{"all", {"members"}}));
    EXPECT_EQ(state.current().view, "quick");

    // Two choices while the first save runs: only the newest waits, carrying both changes.
    EXPECT_FALSE(state.choose(std::nullopt, std::vector<std::string>{"search"}).has_value());
    EXPECT_FALSE(state.choose(std::string("all"), std::nullopt).has_value());
    const auto next = state.saveEnded();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, (NavigationPreference{"all", {"search"}}));
    EXPECT_FALSE(state.saveEnded().has_value());
    // Idle again: the next choice saves at once.
    EXPECT_TRUE(state.choose(std::string("quick"), std::nullopt).has_value());

    NavigationPreferenceState untouched;
    EXPECT_TRUE(untouched.loaded(NavigationPreference{"quick", {"members"}}));
    EXPECT_EQ(untouched.current().quickIds, (std::vector<std::string>{"members"}));
}

TEST(NavigationCatalogueTest, GuidePagesLieOnTheDeploymentsHttpsGuideOnly) {
    EXPECT_EQ(productGuidePageUrl("/docs/modules/collection-manager/print-labels"),
              "https://guide.shelvora.app/docs/modules/collection-manager/print-labels");
    EXPECT_EQ(productGuideHost("https://docs.city-lib.org/guide/ "), "https://docs.city-lib.org/guide/");
    for (const char* refused : {"http://docs.city-lib.org", "javascript:alert(1)", "https://", "", "https://a b"}) {
        EXPECT_EQ(productGuideHost(refused), "https://guide.shelvora.app/docs/") << refused;
    }
    EXPECT_EQ(productGuideHost(nullptr), "https://guide.shelvora.app/docs/");
}

TEST(NavigationCatalogue, TheStartIsTheOverviewElseTheFirstPageElseTheNoMenuExplanation) {
    EXPECT_EQ(navigationStartFor(catalogueUser({"menu.dashboard.view"}), english()).kind, NavigationStart::Kind::Dashboard);
    EXPECT_EQ(navigationStartFor(catalogueAdministrator(false), english()).kind, NavigationStart::Kind::Dashboard);

    // Collapsed groups still count: the first entry the role may open.
    const NavigationStart desk = navigationStartFor(
        catalogueUser({"menu.circulation_manager.view", "circulation.view", "circulation.issue"}), english());
    ASSERT_EQ(desk.kind, NavigationStart::Kind::Page);
    EXPECT_EQ(desk.target, (NavigationTarget{"CirculationManagerPage", "desk", {}}));
    EXPECT_EQ(desk.title, "Circulation Desk");

    // Rights without the section's menu key, or nothing at all: only help and about remain.
    for (const auto& keys : {std::set<std::string>{"circulation.view", "circulation.issue", "circulation.return"},
                             std::set<std::string>{}, std::set<std::string>{"menu.about.view"}}) {
        EXPECT_EQ(navigationStartFor(catalogueUser(keys), english()).kind, NavigationStart::Kind::NoMenuAccess);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
