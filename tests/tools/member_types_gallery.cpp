// The member types and plans pages (wide and narrow) and their two editors with sample data, for
// looking at them and for screenshots. Not a test; nothing is stored.
//   member_types_gallery [--scene types|plans|types-narrow|plans-narrow|type-editor|type-fields|type-custom|
//                         plan-editor|plan-borrowing|registrations|registrations-narrow|requests]
//                        [--theme light|dark] [--lang en|bn|ar] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QTabWidget>
#include <QTimer>

#include <memory>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_type_templates.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/services/interfaces/membership_plan_service.h"
#include "core/services/interfaces/member_service_request_service.h"
#include "core/services/interfaces/pending_registration_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/member_types/presentation/member_type_dialog.h"
#include "features/member_types/presentation/member_requests_pages.h"
#include "features/member_types/presentation/member_types_page.h"
#include "features/member_types/presentation/membership_plan_dialog.h"
#include "features/member_types/presentation/membership_plans_page.h"
#include "gallery_grab.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"

using namespace shelvora;

namespace {

MemberTypeField galleryTypeField(const char* key, const char* label, const char* section, const char* input,
                                 bool required, long long order) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = label;
    field.section = section;
    field.inputType = input;
    field.required = required;
    field.displayOrder = order;
    return field;
}

MemberType galleryType(const char* id, const char* name, const char* code, const char* templateKey, bool active) {
    MemberType type;
    type.id = id;
    type.name = name;
    type.code = code;
    type.templateKey = templateKey;
    type.status = active ? "active" : "inactive";
    type.defaultPasswordConfigured = true;
    type.fields = MemberTypeTemplates::commonFields();
    type.fields.push_back(galleryTypeField("class_grade", "Class", "type_specific", "single_select", true, 20));
    MemberTypeField blood = galleryTypeField("custom_1", "Blood Group", "custom", "single_select", false, 101);
    blood.options = {"A+", "A-", "B+", "B-", "O+", "O-", "AB+", "AB-"};
    type.fields.push_back(blood);
    MemberTypeField guardian = galleryTypeField("custom_2", "Guardian's phone", "custom", "phone", true, 102);
    guardian.validation = {{"help_text", "Called when a loan is long overdue."}};
    type.fields.push_back(guardian);
    return type;
}

class GalleryTypeService final : public MemberTypeService {
public:
    MemberTypeListResult getMemberTypes(const std::string&) override {
        return {{galleryType("t1", "Student", "STUDENT", "student", true),
                 galleryType("t2", "Teacher / Faculty", "TEACHER", "teacher", true),
                 galleryType("t3", "Research Fellow", "RES_FELLOW", "blank", true),
                 galleryType("t4", "Alumni", "ALUMNI", "blank", false)}};
    }
    MemberTypeTemplateResult getTemplates(const std::string&) override { return {MemberTypeTemplates::all()}; }
    MemberType createMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberTypeStatus(const std::string&, const std::string&) override { return {}; }
    void deleteMemberType(const std::string&) override {}
};

MembershipPlan galleryPlan(const char* id, const char* name, const char* code, int limit, int days, bool active) {
    MembershipPlan plan;
    plan.id = id;
    plan.name = name;
    plan.code = code;
    plan.status = active ? "active" : "inactive";
    Library main;
    main.id = "main";
    main.name = "Main Library";
    Library branch;
    branch.id = "branch";
    branch.name = "Riverside Branch";
    plan.libraries = {main, branch};
    plan.libraryIds = {"main", "branch"};
    MembershipRuleGroup group;
    group.groupKey = "borrowing";
    for (auto [key, value] : {std::pair{"borrow_limit", limit}, std::pair{"duration_days", days}}) {
        MembershipRule rule;
        rule.ruleKey = key;
        rule.value = value;
        group.rules.push_back(rule);
    }
    plan.ruleGroups.push_back(group);
    return plan;
}

class GalleryPlanService final : public MembershipPlanService {
public:
    MembershipPlanListResult getMembershipPlans(const std::string&) override {
        return {{galleryPlan("p1", "Yearly", "YEARLY", 6, 365, true), galleryPlan("p2", "Semester", "SEMESTER", 4, 180, true),
                 galleryPlan("p3", "Reading room only", "READING", 0, 30, false)}};
    }
    MembershipPlan createMembershipPlan(const MembershipPlan& plan) override { return plan; }
    MembershipPlan updateMembershipPlan(const MembershipPlan& plan) override { return plan; }
    MembershipPlan updateMembershipPlanStatus(const std::string&, const std::string&) override { return {}; }
    MembershipPlan cloneMembershipPlan(const std::string&) override { return {}; }
    void deleteMembershipPlan(const std::string&) override {}
};

class GalleryRegistrations final : public PendingRegistrationService {
public:
    PendingRegistrationListResult getPendingRegistrations(const std::string&, const std::string&) override {
        using Json = nlohmann::ordered_json;
        PendingRegistrationListResult result;
        result.registrations = {
            Json{{"id", "r1"}, {"name", "Nadia Islam"}, {"email", "nadia.islam@example.org"}, {"dialing_code", "+880"},
                 {"phone", "1711 204 118"}, {"gender", "Female"}, {"dob", "2001-04-09"},
                 {"address", "12 Lake Road, Dhanmondi"}, {"requested_library_name", "Main Library"},
                 {"message", "I would like to borrow for my thesis on river ecology."}},
            Json{{"id", "r2"}, {"name", "Karim Ahmed"}, {"email", "karim@example.org"}, {"gender", "Male"},
                 {"dob", "1998-11-30"}, {"address", "4 Station Road"}, {"requested_library_name", "Riverside Branch"},
                 {"message", "Evening reader."}},
            Json{{"id", "r3"}, {"name", "Walk-in applicant"}, {"message", "Registered at the desk."}}};
        result.settings = {{"allow_public_registration", true}};
        return result;
    }
    void approve(const std::string&, const nlohmann::ordered_json&) override {}
    void reject(const std::string&, const std::string&) override {}
    nlohmann::ordered_json getSettings(const std::string&) override { return nlohmann::ordered_json::object(); }
    nlohmann::ordered_json saveSettings(const nlohmann::ordered_json& settings, const std::string&) override {
        return settings;
    }
};

class GalleryRequests final : public MemberServiceRequestService {
public:
    MemberServiceRequestPage list(const std::string&, int, const std::string&, const std::string&,
                                  const std::string&) override {
        using Json = nlohmann::ordered_json;
        MemberServiceRequestPage page;
        page.items = {
            Json{{"id", "q1"}, {"memberName", "Rina Das"}, {"memberNumber", "STU-0042"}, {"type", "enquiry"},
                 {"status", "submitted"}, {"subject", "Opening hours during the exam weeks"},
                 {"libraryName", "Main Library"}, {"createdAt", "2026-12-14T09:20:00Z"},
                 {"actions", {{"canReview", true}, {"canDelete", true}}}},
            Json{{"id", "q2"}, {"memberName", "Tanvir Hasan"}, {"memberNumber", "TCH-0007"}, {"type", "title_request"},
                 {"status", "in_review"}, {"subject", "Please buy: Gitanjali (Visva-Bharati edition)"},
                 {"libraryName", "Riverside Branch"}, {"createdAt", "2026-12-12T15:05:00Z"}},
            Json{{"id", "q3"}, {"type", "clearance"}, {"status", "resolved"}, {"subject", "No-dues certificate"},
                 {"libraryName", "Main Library"}, {"createdAt", "2026-12-01T11:45:00Z"}}};
        page.total = 3;
        return page;
    }
    nlohmann::ordered_json review(const nlohmann::ordered_json& request, const std::string&, const std::string&,
                                  const std::string&, const std::string&) override {
        return request;
    }
    void remove(const nlohmann::ordered_json&, const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "types, plans, types-narrow, plans-narrow, type-editor, type-fields, type-custom, "
                                 "plan-editor, plan-borrowing, registrations, registrations-narrow or requests",
                        "scene", "types"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    config.initialize();
    config.setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});
    auto library = std::make_shared<testing::StubLibraryService>();
    library->tenants = {Tenant{"local-organization", "City Library", std::nullopt}};
    Library main;
    main.id = "main";
    main.name = "Main Library";
    Library branch;
    branch.id = "branch";
    branch.name = "Riverside Branch";
    library->libraries = {main, branch};

    std::unique_ptr<QWidget> shown;
    if (scene.startsWith(QLatin1String("registrations")) || scene == QLatin1String("requests")) {
        config.setMode(AppMode::Cloud);
        MemberRequestServices services;
        services.registrations = [] { return std::make_shared<GalleryRegistrations>(); };
        services.requests = [] { return std::make_shared<GalleryRequests>(); };
        if (scene == QLatin1String("requests")) {
            shown = std::make_unique<MemberServiceRequestsPage>(config, [] {}, nullptr, services);
        } else {
            shown = std::make_unique<PendingRegistrationsPage>(config, [] {}, nullptr, services);
        }
        shown->resize(scene.endsWith(QLatin1String("-narrow")) ? 600 : 1380, 800);
    } else if (scene.startsWith(QLatin1String("type-"))) {
        const bool isNew = scene == QLatin1String("type-editor");
        std::optional<MemberType> edited;
        if (!isNew) edited = galleryType("t1", "Student", "STUDENT", "student", true);
        auto dialog = std::make_unique<MemberTypeDialog>(
            MemberTypeEditorState(edited, "local-organization", std::nullopt, MemberTypeTemplates::all()),
            [](const MemberType&) {});
        if (scene == QLatin1String("type-fields")) dialog->tabs()->setCurrentIndex(1);
        if (scene == QLatin1String("type-custom")) dialog->tabs()->setCurrentIndex(2);
        shown = std::move(dialog);
    } else if (scene.startsWith(QLatin1String("plan-"))) {
        std::optional<MembershipPlan> edited;
        if (scene == QLatin1String("plan-borrowing")) edited = galleryPlan("p1", "Yearly", "YEARLY", 6, 365, true);
        auto dialog = std::make_unique<MembershipPlanDialog>(
            MembershipPlanEditorState(edited, "local-organization", {main, branch}, std::string("main")),
            QStringLiteral("৳"));
        if (scene == QLatin1String("plan-borrowing")) dialog->tabs()->setCurrentIndex(3);
        shown = std::move(dialog);
    } else {
        MemberCatalogueServices services;
        services.library = [library] { return library; };
        services.memberTypes = [] { return std::make_shared<GalleryTypeService>(); };
        services.membershipPlans = [] { return std::make_shared<GalleryPlanService>(); };
        if (scene.startsWith(QLatin1String("types"))) {
            shown = std::make_unique<MemberTypesPage>(config, [] {}, services);
        } else {
            shown = std::make_unique<MembershipPlansPage>(config, [] {}, services);
        }
        shown->resize(scene.endsWith(QLatin1String("-narrow")) ? 560 : 1240, 760);
    }
    shown->show();
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, shown.get(), parser.value("grab"), 900);
    return app.exec();
}
