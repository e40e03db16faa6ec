// The members page, Member 360 and the member types and plans pages with sample data, for looking
// at them and for screenshots. Not a test; nothing is stored.
//   members_gallery [--scene table|grid|list|stacked|search|smart|filters|status|format|360|types|plans] [--theme light|dark]
//                   [--lang en|bn|ar] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "core/config/app_config.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/services/interfaces/membership_plan_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/member_types/presentation/member_types_page.h"
#include "features/member_types/presentation/membership_plans_page.h"
#include "features/members/fake_member_service.h"
#include "features/members/presentation/member_360_dialog.h"
#include "features/members/presentation/member_export_format_dialog.h"
#include "features/members/presentation/members_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"

using namespace shelvora;

namespace {

class GalleryMemberTypes final : public MemberTypeService {
public:
    MemberTypeListResult getMemberTypes(const std::string&) override {
        std::vector<MemberType> types;
        const auto add = [&](const char* id, const char* name, const char* code, const char* templateKey, bool active) {
            MemberType type;
            type.id = id;
            type.name = name;
            type.code = code;
            type.templateKey = templateKey;
            type.status = active ? "active" : "inactive";
            for (const auto& [key, label, required] :
                 {std::tuple{"full_name", "Name", true}, std::tuple{"library_card_number", "Member ID", true},
                  std::tuple{"email", "Email", true}, std::tuple{"phone", "Phone", false},
                  std::tuple{"class_grade", "Class", false}}) {
                MemberTypeField field;
                field.fieldKey = key;
                field.label = label;
                field.required = required;
                type.fields.push_back(field);
            }
            types.push_back(type);
        };
        add("t1", "Student", "STUDENT", "student", true);
        add("t2", "Teacher / Faculty", "TEACHER", "teacher", true);
        add("t3", "Research Fellow", "RES_FELLOW", "general", true);
        add("t4", "Alumni", "ALUMNI", "general", false);
        return {types};
    }
    MemberTypeTemplateResult getTemplates(const std::string&) override { return {}; }
    MemberType createMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberTypeStatus(const std::string&, const std::string&) override { return {}; }
    void deleteMemberType(const std::string&) override {}
};

class GalleryPlans final : public MembershipPlanService {
public:
    MembershipPlanListResult getMembershipPlans(const std::string&) override {
        std::vector<MembershipPlan> plans;
        const auto add = [&](const char* id, const char* name, const char* code, int limit, int days, bool active) {
            MembershipPlan plan;
            plan.id = id;
            plan.name = name;
            plan.code = code;
            plan.status = active ? "active" : "inactive";
            Library main;
            main.id = "main";
            main.name = "Main Library";
            plan.libraries = {main};
            MembershipRuleGroup group;
            for (auto [key, value] : {std::pair{"borrow_limit", limit}, std::pair{"duration_days", days}}) {
                MembershipRule rule;
                rule.ruleKey = key;
                rule.value = value;
                group.rules.push_back(rule);
            }
            plan.ruleGroups.push_back(group);
            plans.push_back(plan);
        };
        add("p1", "Yearly", "YEARLY", 6, 365, true);
        add("p2", "Semester", "SEMESTER", 4, 180, true);
        add("p3", "Reading room only", "READING", 0, 30, false);
        return {plans};
    }
    MembershipPlan createMembershipPlan(const MembershipPlan& plan) override { return plan; }
    MembershipPlan updateMembershipPlan(const MembershipPlan& plan) override { return plan; }
    MembershipPlan updateMembershipPlanStatus(const std::string&, const std::string&) override { return {}; }
    MembershipPlan cloneMembershipPlan(const std::string&) override { return {}; }
    void deleteMembershipPlan(const std::string&) override {}
};

Member galleryMember() {
    Member member;
    member.id = "m7";
    member.fullName = "Ayesha Rahman";
    member.status = "active";
    member.email = "ayesha.rahman@city-lib.org";
    member.membershipExpiryDate = "2026-12-31";
    MemberType student;
    student.name = "Student";
    member.memberType = student;
    MembershipPlan yearly;
    yearly.name = "Yearly";
    member.membershipPlan = yearly;
    Library main;
    main.name = "Main Library";
    Library branch;
    branch.name = "Riverside Branch";
    member.libraries = {main, branch};
    for (const auto& [key, label, value] :
         {std::tuple{"library_card_number", "Member ID", "LIB-STU-00007"}, std::tuple{"class_grade", "Class", "Class 9"},
          std::tuple{"section", "Section", "B"}, std::tuple{"roll_number", "Roll number", "17"},
          std::tuple{"academic_session", "Session", "2025-26"}, std::tuple{"guardian_name", "Guardian", "Karim Rahman"}}) {
        MemberFieldValue field;
        field.fieldKey = key;
        field.label = label;
        field.displayValue = value;
        member.fieldValues.push_back(field);
    }
    return member;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "table, grid, list, stacked, search, smart, filters, status, format, 360, types or plans", "scene", "table"},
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
    auto members = std::make_shared<testing::FakeMemberService>(140);
    // Contacts and a mix of statuses, so the copy icons and the status pills show.
    const std::vector<std::string> statuses{"active", "active", "inactive", "expired", "blocked", "active"};
    for (int i = 1; i <= 140; ++i) {
        members->updateMember("m" + std::to_string(i), [&](Member& member) {
            member.email = "member" + std::to_string(i) + "@city-lib.org";
            if (i % 4 != 0) {
                member.dialingCode = "+880";
                member.phone = "1711" + std::to_string(200000 + i * 37);
            }
            member.status = statuses[static_cast<std::size_t>(i) % statuses.size()];
            // Long names, Latin and Arabic, show how a card cuts a name.
            if (i == 2) member.fullName = "Muhammad Abdullah Al Mamun Chowdhury Talukder";
            if (i == 3) member.fullName = "\u0639\u0628\u062f \u0627\u0644\u0631\u062d\u0645\u0646 \u0628\u0646 \u0645\u062d\u0645\u062f \u0627\u0644\u0623\u0646\u0635\u0627\u0631\u064a \u0627\u0644\u062e\u0632\u0631\u062c\u064a";
        });
    }

    std::unique_ptr<QWidget> shown;
    if (scene == QLatin1String("format")) {
        shown = std::make_unique<MemberExportFormatDialog>();
    } else if (scene == QLatin1String("360")) {
        shown = std::make_unique<Member360Dialog>(galleryMember(), "d/m/Y", Member360Dialog::Actions{});
        shown->resize(780, 640);
    } else if (scene == QLatin1String("types") || scene == QLatin1String("plans")) {
        MemberCatalogueServices services;
        services.library = [library] { return library; };
        services.memberTypes = [] { return std::make_shared<GalleryMemberTypes>(); };
        services.membershipPlans = [] { return std::make_shared<GalleryPlans>(); };
        if (scene == QLatin1String("types")) {
            shown = std::make_unique<MemberTypesPage>(config, [] {}, services);
        } else {
            shown = std::make_unique<MembershipPlansPage>(config, [] {}, services);
        }
        shown->resize(1240, 720);
    } else {
        MembersPageServices services;
        services.members = [members] { return members; };
        services.library = [library] { return library; };
        services.importDialog = [](QWidget*, const MemberImportDialogInputs&) {
            return std::optional<std::vector<Member>>();
        };
        auto page = std::make_unique<MembersPage>(config, [] {}, services);
        const bool narrow = scene == QLatin1String("list");
        page->resize(narrow ? 520 : scene == QLatin1String("stacked") ? 680 : 1280, narrow ? 1040 : 820);
        QPointer<MembersPage> target(page.get());
        // The page refuses a search while its first load runs, so the scene waits for that load.
        auto staged = std::make_shared<bool>(false);
        QObject::connect(page.get(), &MembersPage::loadFinished, page.get(), [target, scene, staged] {
            if (!target || *staged) return;
            *staged = true;
            if (scene == QLatin1String("grid")) target->saveViewMode("grid");
            if (scene == QLatin1String("search") || scene == QLatin1String("list")) {
                target->searchBox()->setText(QStringLiteral("ember 1"));
                target->runSearch();
            }
            if (scene == QLatin1String("smart")) target->toggleSmartListPanel();
            if (scene == QLatin1String("filters")) target->toggleFilterPanel();
            if (scene == QLatin1String("status")) target->table()->horizontalScrollBar()->setValue(
                target->table()->horizontalScrollBar()->maximum());
            target->toggleMember("m2");
        });
        shown = std::move(page);
    }
    shown->show();
    if (!parser.isSet("grab")) return app.exec();
    const QString out = parser.value("grab");
    QTimer::singleShot(1500, [&] {
        QApplication::processEvents();
        QPixmap shot(shown->size());
        shot.fill(shown->palette().color(QPalette::Window));
        QPainter painter(&shot);
        shown->render(&painter, {}, {}, QWidget::DrawChildren);
        painter.end();
        shot.save(out);
        app.quit();
    });
    return app.exec();
}
