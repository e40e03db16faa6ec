#include "features/dashboard/domain/navigation_catalogue.h"

#include <cstdlib>

#include <algorithm>
#include <map>
#include <set>

#include "core/config/app_config.h"
#include "core/localization/app_localizations.h"
#include "core/localization/navigation_texts.h"
#include <cctype>

namespace shelvora {

namespace {

using Permission = std::function<bool(std::string_view)>;

// One destination as both lists use it; `quickId` empty when the quick catalogue lacks it.
struct NavigationEntrySpec {
    std::string quickId;
    std::string icon;
    std::string label;
    bool shown = false;
    NavigationTarget target;
    std::string countKey;
};

struct NavigationGroupSpec {
    NavigationGroup group;
    std::string icon;
    std::string label;
    bool headerPermitted = false;  // the header's own condition, before "the group has an entry"
    std::vector<NavigationEntrySpec> entries;
};

NavigationTarget navigationPage(std::string page, std::string view = {}) { return {std::move(page), std::move(view), {}}; }

std::string navigationSettingsLabel(std::string_view title) {
    std::string label(title);
    for (auto at = label.find("System "); at != std::string::npos; at = label.find("System ")) label.erase(at, 7);
    return label;
}

bool navigationRemapRole(const std::optional<std::string>& role) {
    if (!role) return false;
    std::string lower = *role;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "admin" || lower == "owner" || lower == "system_admin";
}

// The first reading-room tab the user may use.
std::string navigationReadingRoomTab(const Permission& can) {
    if (can("reading_rooms.view")) return "dashboard";
    if (can("reading_rooms.check_in_out")) return "check_in_out";
    if (can("reading_rooms.reservations.manage")) return "reservations";
    return "settings";
}

}  // namespace

NavigationInputs NavigationInputs::of(const AppConfig& config) {
    NavigationInputs inputs;
    const AppConfig* source = &config;
    inputs.hasPermission = [source](std::string_view key) { return source->hasPermission(key); };
    inputs.cloud = config.mode() == AppMode::Cloud;
    inputs.administrator = config.isAdmin();
    inputs.role = config.sessionRole();
    return inputs;
}

bool canOpenReportHub(const Permission& can) {
    static constexpr std::string_view kReportHubKeys[] = {
        "menu.collection_reports.view", "menu.member_reports.view", "menu.circulation_reports.view",
        "menu.accounts_reports.view", "visitors.reports.view", "reading_rooms.view", "acquisitions.view", "ill.view"};
    return std::any_of(std::begin(kReportHubKeys), std::end(kReportHubKeys), [&](std::string_view key) { return can(key); });
}

NavigationCatalogue buildNavigationCatalogue(const NavigationInputs& inputs, const AppLocalizations& t) {
    const Permission& can = inputs.hasPermission;
    const NavigationTexts& nt = navigationTexts(t.language());
    const bool local = !inputs.cloud;

    const bool periodicalRegister = can("menu.collections.view") && can("collections.view") && can("periodical_register.view");
    const bool readingRoomAccess = can("reading_rooms.view") || can("reading_rooms.check_in_out") ||
                                   can("reading_rooms.reservations.manage") || can("reading_rooms.settings.manage");
    const bool visitorSection = can("menu.visitor_reports.view") && can("visitors.reports.view");
    const bool visitorReports = visitorSection || can("reading_rooms.view");
    const bool serviceRequests = inputs.cloud && (can("members.view") || can("acquisitions.view") || can("ill.view"));
    const bool opacSettings = inputs.cloud && can("pending_registrations.settings");
    const bool migrationRemap = local && navigationRemapRole(inputs.role) && inputs.remapEligible;
    const bool dataQuality = can("members.view") || can("collections.view");
    const bool analytics = can("collection_reports.view") || can("member_reports.view") || can("circulation_reports.view");
    const bool scheduledReporting = can("scheduled_reports.view") || can("scheduled_reports.manage") ||
                                    can("member_reports.export") || can("collection_reports.export") ||
                                    can("circulation_reports.export") || (can("accounts_reports.export") && can("accounts.view"));
    const bool acquisitions = can("menu.acquisition_manager.view") && can("acquisitions.view");
    const bool interlibraryLoans = can("menu.interlibrary_loans.view") && can("ill.view");

    auto s = [](std::string_view text) { return std::string(text); };
    NavigationTarget visitorReportsPage = navigationPage("VisitorReportsPage", "visitors");
    if (visitorSection) visitorReportsPage.sections.push_back("visitors");
    if (can("reading_rooms.view")) visitorReportsPage.sections.push_back("reading_room");

    std::vector<NavigationGroupSpec> groups;
    groups.push_back({NavigationGroup::CollectionManager, "collections", s(t.collectionManager_menu()), can("menu.collection_manager.view"), {
        {"collections", "book", s(t.collections_title()), can("menu.collections.view"), navigationPage("CollectionsPage"), "collections"},
        {"accessionRegister", "register", s(t.accessionRegister_title()), can("menu.collections.view"), navigationPage("AccessionRegisterPage"), "accessions"},
        {"periodicals", "periodical", s(t.periodicals_title()), can("menu.collections.view"), navigationPage("PeriodicalsPage", "all"), "periodicals"},
        {"periodicalRegister", "register", s(t.periodicals_register()), periodicalRegister, navigationPage("PeriodicalRegisterPage"), "periodical_register"},
        {"shelfLocations", "location", s(t.locations_title()), can("menu.collections.view"), navigationPage("LibraryLocationsPage"), "locations"},
        {"printLabels", "print", s(t.collections_printLabels()), can("menu.print_labels.view"), navigationPage("PrintLabelsPage"), ""},
        {"materialTypes", "category", s(t.collectionMaterialTypes_title()), can("menu.collection_material_types.view"), navigationPage("CollectionMaterialTypesPage"), ""},
        {"collectionReports", "report", s(t.reporting_reports()), can("menu.collection_reports.view"), navigationPage("ModuleReportsPage", "collection"), ""},
    }});
    const bool circulation = can("circulation.view");
    groups.push_back({NavigationGroup::CirculationManager, "circulation", s(t.circulationMenu_manager()), can("menu.circulation_manager.view"), {
        {"circulationDesk", "desk", s(t.circulationMenu_desk()), circulation, navigationPage("CirculationManagerPage", "desk"), ""},
        {"circulationHistory", "history", s(t.circulationMenu_history()), circulation, navigationPage("CirculationManagerPage", "history"), ""},
        {"activeLoans", "loan", s(t.circulationMenu_activeLoans()), circulation, navigationPage("CirculationManagerPage", "active_loans"), ""},
        {"reservations", "reservation", s(t.circulationMenu_reservations()), circulation, navigationPage("CirculationManagerPage", "reservations"), ""},
        {"circulationExceptions", "warning", s(t.circulationMenu_exceptions()), circulation, navigationPage("CirculationManagerPage", "exceptions"), ""},
        {"circulationReports", "report", s(t.reporting_reports()), can("menu.circulation_reports.view"), navigationPage("ModuleReportsPage", "circulation"), ""},
    }});
    groups.push_back({NavigationGroup::MemberManager, "members", s(t.memberManager_menu()), can("menu.member_manager.view"), {
        {"members", "person", s(t.members_title()), can("menu.members.view"), navigationPage("MembersPage"), "members"},
        {"pendingRegistrations", "pending", s(t.pendingRegistrations_title()), can("menu.pending_registrations.view"), navigationPage("PendingRegistrationsPage"), "pending_registrations"},
        {"libraryCards", "card", s(t.libraryCards_title()), can("menu.library_cards.view"), navigationPage("LibraryCardsPage"), ""},
        {"membershipPlans", "plan", s(t.membershipPlans_title()), can("menu.membership_plans.view"), navigationPage("MembershipPlansPage"), "plans"},
        {"memberTypes", "category", s(t.memberTypes_title()), can("menu.member_types.view"), navigationPage("MemberTypesPage"), ""},
        {"", "request", s(t.memberServiceRequests_title()), serviceRequests, navigationPage("MemberServiceRequestsPage"), "service_requests"},
        {"memberReports", "report", s(t.reporting_reports()), can("menu.member_reports.view"), navigationPage("ModuleReportsPage", "members"), ""},
    }});
    const bool accounts = can("accounts.view");
    groups.push_back({NavigationGroup::AccountsManager, "accounts", s(t.accounts_manager()), can("menu.accounts_manager.view"), {
        {"invoices", "invoice", s(t.accounts_invoices()), accounts, navigationPage("AccountsManagerPage", "invoice"), ""},
        {"donations", "donation", s(t.accounts_donations()), accounts, navigationPage("AccountsManagerPage", "donation"), ""},
        {"expenses", "expense", s(t.accounts_expenses()), accounts, navigationPage("AccountsManagerPage", "expense"), ""},
        {"accountsDesk", "desk", s(t.accounts_desk()), accounts, navigationPage("AccountsManagerPage", "desk"), ""},
        {"accountsReports", "report", s(t.reporting_reports()), can("menu.accounts_reports.view"), navigationPage("ModuleReportsPage", "accounts"), ""},
    }});
    const bool visitors = can("visitors.view");
    groups.push_back({NavigationGroup::VisitorManager, "visitors", s(t.visitor_title()), can("menu.visitor_manager.view") || readingRoomAccess, {
        {"visitorDesk", "desk", s(t.visitor_desk()), visitors, navigationPage("VisitorManagerPage", "desk"), ""},
        {"visitorsInside", "person", s(t.visitor_insideTitle()), visitors, navigationPage("VisitorManagerPage", "inside"), ""},
        {"visitorHistory", "history", s(t.visitor_history()), visitors, navigationPage("VisitorManagerPage", "history"), ""},
        {"", "reading_room", s(t.readingRoom_title()), readingRoomAccess, navigationPage("ReadingRoomPage", navigationReadingRoomTab(can)), ""},
        {"visitorReports", "report", s(t.reporting_reports()), visitorReports, visitorReportsPage, ""},
    }});
    groups.push_back({NavigationGroup::AdvancedManager, "advanced", s(t.dataQuality_manager()), true, {
        {"migrationRemap", "remap", s(t.migrationRemap_title()), migrationRemap, navigationPage("MigrationRemapPage"), ""},
        {"dataQuality", "quality", s(t.dataQuality_title()), dataQuality, navigationPage("DataQualityPage"), ""},
        {"operationalAnalytics", "analytics", s(t.analytics_title()), analytics, navigationPage("OperationalAnalyticsPage"), ""},
        {"scheduledReports", "schedule", s(t.scheduledReporting_title()), scheduledReporting, navigationPage("ScheduledReportingPage"), ""},
    }});
    groups.push_back({NavigationGroup::Settings, "settings", navigationSettingsLabel(t.setup_systemSettingsTitle()), can("menu.settings.view"), {
        {"organizationSettings", "organization", s(t.settings_organization()), can("menu.organization.view"), navigationPage("OrganizationSettingsPage"), ""},
        {"publicPage", "public", s(t.publicPage_title()), can("menu.public_page.view"), navigationPage("PublicPageSettingsPage"), ""},
        {"opacSettings", "public", "OPAC", opacSettings, navigationPage("OpacSettingsPage"), ""},
        {"calendar", "calendar", s(t.calendar_title()), can("menu.calendar.view"), navigationPage("OrganizationCalendarPage"), ""},
        {"notifications", "bell", s(t.notification_title()), can("menu.notifications.view"), navigationPage("NotificationManagementPage"), ""},
        {"databaseBackup", "database", s(t.database_title()), can("menu.database_backup.view"), navigationPage("DatabaseBackupPage"), ""},
        {"dataMigration", "migration", s(t.dataMigration_title()), inputs.administrator, navigationPage("DataMigrationPage"), ""},
        {"libraryManager", "library", s(t.libraryManager_menu()), can("menu.library_manager.view"), navigationPage("LibraryManagerPage"), "libraries"},
        {"staffRoles", "role", s(t.staffRoles_menu()), can("menu.staff_roles.view"), navigationPage("StaffRolesPage"), "staff_roles"},
        {"staffAccounts", "person", s(t.staffAccounts_menu()), can("menu.staff_accounts.view"), navigationPage("StaffAccountsPage"), "staff_accounts"},
    }});
    groups.push_back({NavigationGroup::Help, "help", s(t.dashboard_help()), true, {
        {"", "guide", s(t.dashboard_helpGuide()), true, navigationPage("HelpLink", "guide"), ""},
        {"", "support", s(t.dashboard_helpSupport()), true, navigationPage("HelpLink", "support"), ""},
        {"", "community", s(t.dashboard_helpCommunity()), true, navigationPage("HelpLink", "community"), ""},
        {"", "contact", s(t.dashboard_helpContact()), true, navigationPage("HelpLink", "contact"), ""},
    }});
    groups.push_back({NavigationGroup::About, "info", s(t.dashboard_about()), true, {
        {"softwareInformation", "info", s(t.dashboard_softwareInfo()), can("menu.about.view"), navigationPage("SoftwareInformation"), ""},
        {"softwareUpdate", "update", s(t.settings_softwareUpdate()), true, navigationPage("SoftwareUpdatePage"), ""},
    }});

    NavigationCatalogue catalogue;
    const bool dashboardShown = can("menu.dashboard.view");
    if (dashboardShown) {
        catalogue.all.push_back({NavigationRowKind::Item, "dashboard", s(t.dashboard_dashboardSidebarTitle()), true, std::nullopt, false, std::nullopt, ""});
    }
    auto addGroup = [&](const NavigationGroupSpec& spec) {
        const bool expanded = inputs.expanded[static_cast<std::size_t>(spec.group)];
        const bool hasEntry = std::any_of(spec.entries.begin(), spec.entries.end(), [](const auto& e) { return e.shown; });
        if (spec.headerPermitted && hasEntry) {
            catalogue.all.push_back({NavigationRowKind::GroupHeader, spec.icon, spec.label, false, spec.group, expanded, std::nullopt, ""});
        }
        if (!expanded) return;
        for (const auto& entry : spec.entries) {
            if (!entry.shown) continue;
            catalogue.all.push_back({NavigationRowKind::GroupEntry, entry.icon, entry.label, false, spec.group, false, entry.target, entry.countKey});
        }
    };
    for (std::size_t i = 0; i < 5; ++i) addGroup(groups[i]);
    if (acquisitions) {
        catalogue.all.push_back({NavigationRowKind::Item, "acquisitions", s(t.acquisitions_title()), false, std::nullopt, false,
                                 navigationPage("AcquisitionManagerPage", "requests"), ""});
    }
    if (interlibraryLoans) {
        catalogue.all.push_back({NavigationRowKind::Item, "ill", s(t.ill_title()), false, std::nullopt, false,
                                 navigationPage("InterlibraryLoansPage", "borrowing"), ""});
    }
    for (std::size_t i = 5; i < groups.size(); ++i) addGroup(groups[i]);

    // The quick catalogue: entries that only it has, then the shared ones in its own order.
    std::map<std::string, const NavigationEntrySpec*> byId;
    for (const auto& group : groups) {
        for (const auto& entry : group.entries) {
            if (!entry.quickId.empty()) byId.emplace(entry.quickId, &entry);
        }
    }
    auto quickFrom = [&](std::string_view id) {
        const auto* entry = byId.at(std::string(id));
        if (entry->shown) catalogue.quick.push_back({entry->quickId, entry->icon, entry->label, entry->target});
    };
    auto quickOwn = [&](std::string id, std::string icon, std::string label, bool shown, std::optional<NavigationTarget> target) {
        if (shown) catalogue.quick.push_back({std::move(id), std::move(icon), std::move(label), std::move(target)});
    };
    quickFrom("scheduledReports");
    const std::pair<const char*, std::string_view> acquisitionTabs[] = {
        {"vendors", nt.acquisitionVendors}, {"requests", nt.acquisitionRequests}, {"orders", nt.acquisitionOrders},
        {"receipts", nt.acquisitionReceipts}, {"budgets", nt.acquisitionBudgets}, {"bills", nt.acquisitionBills},
        {"settings", nt.acquisitionSettings}, {"events", nt.acquisitionEvents}};
    for (const auto& [tab, label] : acquisitionTabs) {
        quickOwn(std::string("acquisitions.") + tab, "acquisitions", s(label), acquisitions, navigationPage("AcquisitionManagerPage", tab));
    }
    quickOwn("acquisitions.reports", "report", s(t.reporting_reports()), acquisitions, navigationPage("ModuleReportsPage", "acquisitions"));
    for (auto id : {"migrationRemap", "dataQuality", "operationalAnalytics"}) quickFrom(id);
    quickOwn("dashboard", "dashboard", s(t.dashboard_dashboardSidebarTitle()), dashboardShown, std::nullopt);
    for (auto id : {"collections", "accessionRegister", "periodicals", "periodicalRegister", "shelfLocations", "printLabels",
                    "materialTypes", "collectionReports", "members", "pendingRegistrations", "libraryCards",
                    "membershipPlans", "memberTypes", "memberReports", "circulationDesk", "circulationReports",
                    "circulationHistory", "activeLoans", "reservations", "circulationExceptions", "accountsDesk",
                    "accountsReports", "invoices", "donations", "expenses", "visitorDesk", "visitorsInside", "visitorHistory"}) {
        quickFrom(id);
    }
    const bool roomView = can("reading_rooms.view");
    quickOwn("readingRoom", "reading_room", s(t.readingRoom_title()), roomView, navigationPage("ReadingRoomPage", "dashboard"));
    quickOwn("readingRooms", "reading_room", s(t.readingRoom_rooms()), roomView, navigationPage("ReadingRoomPage", "rooms"));
    quickOwn("readingRoomSeats", "reading_room", s(t.readingRoom_tablesSeats()), roomView, navigationPage("ReadingRoomPage", "tables_seats"));
    quickFrom("visitorReports");
    quickOwn("readingRoomCheckInOut", "reading_room", s(t.readingRoom_checkInOut()), can("reading_rooms.check_in_out"),
             navigationPage("ReadingRoomPage", "check_in_out"));
    quickOwn("readingRoomReservations", "reservation", s(t.readingRoom_reservations()), can("reading_rooms.reservations.manage"),
             navigationPage("ReadingRoomPage", "reservations"));
    quickOwn("readingRoomSettings", "settings", s(t.readingRoom_settings()), can("reading_rooms.settings.manage"),
             navigationPage("ReadingRoomPage", "settings"));
    quickOwn("search", "search", s(t.navigationHub_searchTitle()), true, navigationPage("NavigationHubPage", "search"));
    quickOwn("reports", "report", s(t.navigationHub_reportsTitle()), canOpenReportHub(can), navigationPage("NavigationHubPage", "reports"));
    for (auto id : {"organizationSettings", "publicPage", "opacSettings", "calendar", "notifications", "databaseBackup",
                    "dataMigration", "libraryManager", "staffRoles", "staffAccounts", "softwareInformation", "softwareUpdate"}) {
        quickFrom(id);
    }
    return catalogue;
}

NavigationStart navigationStartFor(NavigationInputs inputs, const AppLocalizations& texts) {
    if (inputs.hasPermission && inputs.hasPermission("menu.dashboard.view")) return {};
    inputs.expanded.fill(true);
    // An entry counts only under a header the role sees: a section without its menu key shows none.
    std::set<NavigationGroup> headed;
    for (const auto& row : buildNavigationCatalogue(inputs, texts).all) {
        if (row.kind == NavigationRowKind::GroupHeader && row.group) headed.insert(*row.group);
        if (!row.target) continue;
        if (row.group == NavigationGroup::Help || row.group == NavigationGroup::About) continue;
        if (row.kind == NavigationRowKind::GroupEntry && (!row.group || !headed.count(*row.group))) continue;
        return {NavigationStart::Kind::Page, *row.target, row.label};
    }
    return {NavigationStart::Kind::NoMenuAccess, {}, {}};
}

std::vector<std::string> effectiveQuickIds(const NavigationPreference& preference) {
    if (!preference.quickIds.empty()) return preference.quickIds;
    return {"dashboard", "collections", "members", "circulationDesk", "search", "reports"};
}

std::string_view quickCountKey(std::string_view quickId) {
    static constexpr std::pair<std::string_view, std::string_view> kQuickCountKeys[] = {
        {"collections", "collections"}, {"periodicals", "periodicals"}, {"periodicalRegister", "periodical_register"},
        {"accessionRegister", "accessions"}, {"shelfLocations", "locations"}, {"members", "members"},
        {"pendingRegistrations", "pending_registrations"}, {"membershipPlans", "plans"}, {"memberTypes", "member_types"},
        {"libraryManager", "libraries"}, {"staffRoles", "staff_roles"}, {"staffAccounts", "staff_accounts"}};
    for (const auto& [id, key] : kQuickCountKeys) {
        if (id == quickId) return key;
    }
    return {};
}

std::vector<QuickDestination> quickViewDestinations(const std::vector<QuickDestination>& catalogue,
                                                    const NavigationPreference& preference) {
    const auto ids = effectiveQuickIds(preference);
    std::vector<QuickDestination> chosen;
    for (const auto& destination : catalogue) {
        if (std::find(ids.begin(), ids.end(), destination.id) != ids.end()) chosen.push_back(destination);
    }
    return chosen;
}

}  // namespace shelvora

namespace shelvora {

std::string navigationHelpUrl(std::string_view name) {
    if (name == "guide") return "https://guide.shelvora.app/docs/";
    if (name == "support") return "https://support.shelvora.app/";
    if (name == "community") return "https://community.shelvora.app/";
    if (name == "contact") return "https://www.shelvora.app/contact-us";
    return {};
}

std::string productGuideHost(const char* configured) {
    // A deployment may host its own guide; only an https address is taken.
    std::string guide = configured ? std::string(configured) : std::string();
    while (!guide.empty() && std::isspace(static_cast<unsigned char>(guide.back()))) guide.pop_back();
    const bool secure = guide.rfind("https://", 0) == 0 && guide.size() > 8 &&
                        guide.find_first_of(" \t\r\n\"<>") == std::string::npos;
    return secure ? guide : navigationHelpUrl("guide");
}

std::string productGuidePageUrl(std::string_view path) {
    std::string guide = productGuideHost(std::getenv("SHELVORA_GUIDE_URL"));
    while (!guide.empty() && guide.back() == '/') guide.pop_back();
    // The guide address ends in "/docs"; the page paths start with it.
    if (guide.size() >= 5 && guide.compare(guide.size() - 5, 5, "/docs") == 0) guide.resize(guide.size() - 5);
    return guide + std::string(path);
}

}  // namespace shelvora
