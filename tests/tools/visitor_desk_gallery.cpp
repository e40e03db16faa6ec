// The visitor desk with sample figures, members and visits, and its dialogs, for looking at them
// and for screenshots. Not a test.
//   visitor_desk_gallery [--scene idle|entry|exit|notice|guest|guestpaste|details|choice|inside|history|correction|
//                                 correctionpaste|exitall]
//                        [--theme light|dark] [--lang en|bn|ar] [--width 1280] [--height 560] [--grab out.png]
//                        [--long-guest]   (the guest inside has a name of the longest allowed, 255 characters)
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"
#include "core/services/interfaces/visitor_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"
#include "features/visitor_manager/presentation/visitor_register_dialogs.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

class SampleVisitors final : public VisitorService {
public:
    std::string guestName = "Ayesha Siddiqua";

    Json correct(const std::string&, const std::string&, const VisitCorrection&) override { return {}; }
    Json createGuest(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::optional<std::string>&, const std::optional<std::string>&) override {
        return {};
    }
    void deleteVisit(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    Json exit(const std::string&, const std::string&, const std::string&) override { return {}; }
    Json exitAll(const std::string&, const std::string&, const std::string&) override { return {}; }
    Json getDetails(const std::string&, const std::string&, const std::string&) override {
        return Json::parse(R"({"visit": {"id": "v-1", "member_name": "Rahim Uddin", "entered_at": "2026-03-02T03:05:00.000Z",
            "exited_at": "2026-03-02T05:40:00.000Z", "purpose": "computer_internet", "status": "completed"},
            "activities": [{"activity_type": "item_issued", "occurred_at": "2026-03-02T03:20:00.000Z", "source_id": "TX-1042"},
                           {"activity_type": "item_returned", "occurred_at": "2026-03-02T05:35:00.000Z", "source_id": "TX-0998"}]})");
    }
    Json getSummary(const std::string&, const std::string&) override {
        return {{"todayVisits", 148}, {"currentlyInside", 23}, {"memberVisits", 131}, {"guestVisits", 17},
                {"averageDurationSeconds", 5820}, {"longStayCount", 3}};
    }
    Json getVisits(const std::string&, const std::string&, const VisitListQuery& query) override {
        Json items = Json::parse(R"([
            {"id": "v-1", "status": "inside", "visitor_type": "member", "member_id": "m-1", "member_name": "Rahim Uddin",
             "member_visible_id": "LIB-0042", "purpose": "reading_room", "entry_method": "card_scan",
             "entered_at": "2026-03-02T03:05:00.000Z",
             "assigned_items": [{"title": "Gitanjali", "accession_number": "ACC-00112"}]},
            {"id": "v-2", "status": "inside", "visitor_type": "guest", "guest_name": "Ayesha Siddiqua",
             "guest_phone": "01711-000000", "purpose": "reference", "entry_method": "manual",
             "entered_at": "2026-03-02T03:40:00.000Z"},
            {"id": "v-3", "status": "inside", "visitor_type": "member", "member_id": "m-7", "member_name": "Karim Mia",
             "member_visible_id": "LIB-0077", "purpose": "computer_internet", "entry_method": "circulation",
             "entered_at": "2026-03-02T04:10:00.000Z"},
            {"id": "v-4", "status": "completed", "visitor_type": "member", "member_id": "m-2", "member_name": "Rahima Khan",
             "member_visible_id": "LIB-0043", "purpose": "study", "entry_method": "card_scan",
             "entered_at": "2026-03-02T02:00:00.000Z", "exited_at": "2026-03-02T04:45:00.000Z"}])");
        items[1]["guest_name"] = guestName;
        if (query.status == std::optional<std::string>("inside")) items.erase(3);
        const auto total = static_cast<long long>(items.size());
        return {{"items", items}, {"total", total}};
    }
    std::vector<Json> lookupMembers(const std::string&, const std::string&, const std::string& query, int) override {
        if (query == "LIB-0077") return {Json{{"id", "m-7"}, {"member_visible_id", "LIB-0077"}, {"full_name", "Karim Mia"}, {"open_visit_id", "v-3"}}};
        if (query == "LIB-0042") return {Json{{"id", "m-1"}, {"member_visible_id", "LIB-0042"}, {"full_name", "Rahim Uddin"}}};
        return {};
    }
    Json toggleMember(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return {{"action", "in"}, {"duplicateIgnored", false}};
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "idle, entry, exit, notice, guest, details or choice", "scene", "idle"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1280"},
                       {"height", "window height", "height", "560"},
                       {"grab", "PNG to write", "file"},
                       {"long-guest", "give the guest inside a 255-character name"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const QString scene = parser.value("scene");

    auto service = std::make_shared<SampleVisitors>();
    if (parser.isSet("long-guest")) {
        const std::string words = "Ayesha Siddiqua Rahman Chowdhury ";
        std::string name;
        while (name.size() < 255) name += words;
        service->guestName = name.substr(0, 255);
    }
    std::unique_ptr<QWidget> shown;
    // A name pasted from elsewhere that runs past the 255 characters a guest name may have.
    const QString pastedName = QStringLiteral("Ayesha Siddiqua Rahman Chowdhury ").repeated(10);
    if (scene == QLatin1String("guest") || scene == QLatin1String("guestpaste")) {
        auto guest = std::make_unique<GuestEntryDialog>();
        guest->nameField()->setText(QStringLiteral("Ayesha Siddiqua"));
        guest->phoneField()->setText(QStringLiteral("01711-000000"));
        if (scene == QLatin1String("guestpaste")) {
            QLineEdit* name = guest->nameField();
            QTimer::singleShot(400, name, [name, pastedName] {
                name->setFocus();
                name->selectAll();
                name->insert(pastedName);
            });
        }
        shown = std::move(guest);
    } else if (scene == QLatin1String("details")) {
        shown = std::make_unique<VisitorDetailsDialog>([service] { return service->getDetails("", "", "v-1"); },
                                                       VisitorDetailsDialog::Display{"d/m/Y", "h:i A", "Asia/Dhaka"});
    } else if (scene == QLatin1String("choice")) {
        shown = std::make_unique<VisitorMemberChoiceDialog>(std::vector<Json>{
            Json{{"id", "m-1"}, {"member_visible_id", "LIB-0042"}, {"full_name", "Rahim Uddin"}},
            Json{{"id", "m-2"}, {"member_visible_id", "LIB-0043"}, {"full_name", "Rahima Khan"}, {"open_visit_id", "v-9"}}});
    } else if (scene == QLatin1String("correction") || scene == QLatin1String("correctionpaste")) {
        auto dialog = std::make_unique<VisitorCorrectionDialog>(
            Json::parse(R"({"id": "v-2", "status": "completed", "visitor_type": "guest", "guest_name": "Ayesha Siddiqua",
                "guest_phone": "01711-000000", "purpose": "reference", "notes": "Asked for the map room",
                "entered_at": "2026-03-02T03:40:00.000Z", "exited_at": "2026-03-02T05:10:00.000Z"})"),
            VisitorDetailsDialog::Display{"d/m/Y", "h:i A", "Asia/Dhaka"});
        dialog->reasonField()->setPlainText(QStringLiteral("Exit time typed wrong"));
        if (scene == QLatin1String("correctionpaste")) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("visitor-correction-guest-name"));
            QTimer::singleShot(400, name, [name, pastedName] {
                name->setFocus();
                name->selectAll();
                name->insert(pastedName);
            });
        }
        shown = std::move(dialog);
    } else if (scene == QLatin1String("exitall")) {
        auto dialog = std::make_unique<VisitorExitAllDialog>(23, "4821");
        dialog->codeField()->setText(QStringLiteral("4821"));
        shown = std::move(dialog);
    } else {
        VisitorManagerPageServices services;
        services.visitors = [service] { return service; };
        services.organizationId = [] { return std::string("local-organization"); };
        services.libraryId = [] { return std::string("L1"); };
        services.hasPermission = [](std::string_view) { return true; };
        services.display = [] { return VisitorDetailsDialog::Display{"d/m/Y", "h:i A", "Asia/Dhaka"}; };
        const std::string tab = scene == QLatin1String("inside") || scene == QLatin1String("history") ? scene.toStdString() : "desk";
        auto page = std::make_unique<VisitorManagerPage>(tab, std::move(services));
        page->resize(parser.value("width").toInt(), parser.value("height").toInt());
        VisitorManagerPage* desk = page.get();
        QTimer::singleShot(150, desk, [desk, scene] {
            if (scene == QLatin1String("exit")) desk->scanField()->setText(QStringLiteral("LIB-0077"));
            if (scene == QLatin1String("entry")) {
                desk->scanField()->setText(QStringLiteral("LIB-0042"));
                desk->scanMember();
            }
            if (scene == QLatin1String("history")) desk->applyDatePreset("custom");
            if (scene == QLatin1String("notice")) {
                desk->scanField()->setText(QStringLiteral("LIB-9999"));
                desk->scanMember();
            }
        });
        shown = std::move(page);
    }
    shown->show();
    if (parser.isSet("grab")) gallery::grabAndQuit(app, shown.get(), parser.value("grab"), 900);
    return app.exec();
}
