// The circulation records views with sample data, for looking at them in each theme and language.
//   circulation_records_gallery [--theme light|dark] [--lang en|bn|ar] [--scene loans|history|policy] [--height px]
//                               [--grab out.png]
// loans: active loans with three rows ticked and the batch bar; history: the history view;
// policy: the borrowing rules with the policy dialog open. Without --grab the window stays open.
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QDialog>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/fake_records_desk.h"
#include "features/circulation_manager/presentation/borrowing_rules_view.h"
#include "features/circulation_manager/presentation/circulation_history_view.h"
#include "features/circulation_manager/presentation/circulation_records_view.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

Json galleryLoans() {
    const char* names[] = {"Asha Rahman", "Karim Uddin", "Nadia Islam", "Tanvir Ahmed", "Farhana Akter", "Rafiq Hasan"};
    const char* titles[] = {"Gitanjali", "The Hungry Tide", "Pather Panchali", "Dune", "A Brief History of Time",
                            "Lajja"};
    const char* statuses[] = {"overdue", "issued", "issued", "lost", "overdue", "issued"};
    Json items = Json::array();
    for (int i = 0; i < 6; ++i) {
        items.push_back(Json{{"id", "T" + std::to_string(i)}, {"memberId", "M" + std::to_string(i)},
                             {"memberName", names[i]}, {"title", titles[i]},
                             {"accessionNumber", "ACC-00" + std::to_string(120 + i)},
                             {"dueAt", "2026-12-0" + std::to_string(i + 1)}, {"status", statuses[i]},
                             {"transactionType", "issue"}, {"closedAt", nullptr}, {"materialType", "book"}});
    }
    return Json{{"items", items}, {"total", 6}};
}

Json galleryEvents() {
    const char* types[] = {"issue", "return", "renew", "reservation_ready", "lost_item_waived", "cancel"};
    Json items = Json::array();
    for (int i = 0; i < 6; ++i) {
        items.push_back(Json{{"occurredAt", "2026-12-1" + std::to_string(i) + "T0" + std::to_string(i + 3) + ":15:00Z"},
                             {"eventType", types[i]}, {"status", i == 5 ? "cancelled" : "issued"},
                             {"memberName", "Member " + std::to_string(i + 1)}, {"visibleMemberId", "MB-10" + std::to_string(i)},
                             {"title", "Title " + std::to_string(i + 1)}, {"libraryName", "Central Library"},
                             {"accessionNumber", "ACC-00" + std::to_string(200 + i)},
                             {"dueBefore", "2026-12-20"}, {"dueAfter", i == 2 ? "2027-01-03" : ""},
                             {"performedByName", "Rahim Uddin"}, {"transactionId", "T" + std::to_string(i)}});
    }
    return Json{{"items", items}, {"total", 128}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "loans, history or policy", "scene", "loans"},
                       {"height", "window height", "pixels", "860"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    testing::FakeRecordsDesk desk;
    desk.service->onGetTransactions = [](const Json&) { return galleryLoans(); };
    desk.service->onGetEvents = [](const Json&) { return galleryEvents(); };
    desk.service->onGetBorrowingRules = [] {
        return Json{{"items", Json::array({Json{{"id", "R1"}, {"name", "Reference books"}, {"priority", 5},
                                                {"conditions", {{"materialType", "reference"}}}},
                                           Json{{"id", "R2"}, {"name", "Weekend loans"}, {"conditions", Json::object()}},
                                           Json{{"id", "P"}, {"conditions", {{"policyScope", "organization"}}}}})},
                    {"defaultRule", Json::object()}};
    };

    QWidget window;
    window.setWindowTitle(QStringLiteral("Circulation records gallery"));
    window.setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    auto* layout = new QVBoxLayout(&window);
    CirculationRecordsView* records = nullptr;
    BorrowingRulesView* rules = nullptr;
    if (scene == QLatin1String("history")) {
        auto* history = new CirculationHistoryView(desk, "Asia/Dhaka", "h:i A", &window);
        history->setSummary(Json{{"issuedToday", 42}, {"returnedToday", 37}, {"activeLoans", 1204}, {"overdue", 88},
                                 {"reservations", 19}, {"referenceIssued", 6}, {"finesCollectedToday", 350.5},
                                 {"lostItems", 3}, {"damagedItems", 2}},
                            "৳");
        layout->addWidget(history);
        history->loadRows();
    } else if (scene == QLatin1String("policy")) {
        rules = new BorrowingRulesView(desk, &window);
        layout->addWidget(rules);
        rules->loadRules();
    } else {
        records = new CirculationRecordsView(desk, {}, &window);
        layout->addWidget(records);
        records->setView("active_loans");
    }
    window.resize(1400, parser.value("height").toInt() > 0 ? parser.value("height").toInt() : 860);
    window.show();
    QDialog* dialog = nullptr;
    QTimer::singleShot(400, [&] {
        if (records) {
            for (const char* id : {"T0", "T1", "T4"}) records->setSelected(id, true);
        }
        if (rules) {
            dialog = new CirculationPolicyDialog(rules->rules(), "L1", &window);
            dialog->show();
        }
    });
    if (parser.isSet("grab")) {
        QTimer::singleShot(1200, [&] {
            QImage image = window.grab().toImage();
            if (dialog) {
                QPainter painter(&image);
                painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
                const QImage front = dialog->grab().toImage();
                painter.drawImage(QPoint((image.width() - front.width()) / 2, (image.height() - front.height()) / 2), front);
            }
            image.save(parser.value("grab"));
            app.quit();
        });
    }
    return app.exec();
}
