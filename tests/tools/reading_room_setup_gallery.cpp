// The reading-room setup tabs and dialogs over sample rooms, for looking at them and for
// screenshots. Not a test.
//   reading_room_setup_gallery [--scene rooms|tables|settings|room|table|tableover|seat|closure]
//                              [--theme light|dark] [--lang en|bn|ar] [--width 1200] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_seat_chips_view.h"
#include "features/reading_room/presentation/reading_room_setup_widgets.h"
#include "support/fake_reading_room_service.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

Json seats(std::initializer_list<const char*> names) {
    Json out = Json::array();
    int n = 0;
    for (const char* name : names) out.push_back({{"id", "s" + std::to_string(n++)}, {"identifier", name}, {"maintenance", n == 3 ? 1 : 0}});
    return out;
}

std::shared_ptr<testing::FakeReadingRoomService> sample() {
    auto fake = std::make_shared<testing::FakeReadingRoomService>();
    fake->dashboardAnswer = {{"occupied", 6}, {"capacity", 18}};
    fake->roomsAnswer = {
        {{"id", "r1"}, {"name", "Quiet Hall"}, {"description", "Silent study on the first floor, with desk lamps and power at every seat."},
         {"opens_at", "08:00:00"}, {"closes_at", "20:00:00"}, {"is_active", 1}, {"reservation_mode", "seat"}, {"hourly_rate", 20.0},
         {"operating_hours", {{"0", {{"closed", true}}}, {"5", {{"closed", false}, {"opensAt", "14:00"}, {"closesAt", "20:00"}}}}},
         {"tables", Json::array({{{"id", "t1"}, {"identifier", "T1"}, {"name", "Window row"}, {"seats", seats({"A", "B", "C", "D"})}},
                                 {{"id", "t2"}, {"identifier", "T2"}, {"maintenance", 1}, {"seats", seats({"A", "B"})}},
                                 {{"id", "t3"}, {"identifier", "Group 1"}, {"reservation_mode", "table"}, {"seats", seats({"A", "B", "C", "D", "E", "F"})}}})}},
        {{"id", "r2"}, {"name", "Research Annex"}, {"opens_at", "10:00"}, {"closes_at", "18:00"}, {"is_active", 0},
         {"reservation_mode", "table"}, {"tables", Json::array()}}};
    fake->settingsAnswer = {{"reservations_enabled", 1}, {"slot_minutes", 30}, {"minimum_minutes", 60}, {"maximum_minutes", 240},
                            {"advance_booking_days", 7}, {"check_in_grace_minutes", 15}, {"maximum_active_reservations", 3},
                            {"member_cancellation_allowed", 1}, {"auto_no_show", 1}, {"paid_usage_enabled", 1},
                            {"default_hourly_rate", 15.5}, {"payment_required_before_confirmation", 0},
                            {"associate_visitor_visit", 1}, {"create_visitor_visit", 0}, {"in_house_allocation_required", 0}};
    fake->closuresAnswer = {{{"id", "c1"}, {"room_id", "r1"}, {"closed_date", "2026-12-25"}, {"reason", "Holiday"}},
                            {{"id", "c2"}, {"room_id", "r2"}, {"closed_date", "2027-01-02"}}};
    return fake;
}

void grab(QWidget* shown, const QString& out) {
    QPixmap shot(shown->size());
    shot.fill(shown->palette().color(QPalette::Window));
    QPainter painter(&shot);
    shown->render(&painter, {}, {}, QWidget::DrawChildren);
    painter.end();
    shot.save(out);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "rooms, tables, settings, room, table, tableover, seat or closure", "scene", "rooms"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1200"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const QString scene = parser.value("scene");
    auto fake = sample();
    ReadingRoomPageServices services;
    services.service = [fake] { return fake; };
    services.contextKey = [] { return std::string("local||L1|desk"); };
    services.tenantId = [] { return std::string("local-organization"); };
    services.libraryId = [] { return std::string("L1"); };
    services.timezone = [] { return std::string("UTC"); };
    services.hasPermission = [](std::string_view) { return true; };
    services.datePattern = [] { return std::string("d/m/Y"); };
    const std::string tab = scene == QLatin1String("tables") || scene == QLatin1String("table") ||
                                    scene == QLatin1String("tableover") || scene == QLatin1String("seat")
                                ? "tables_seats"
                                : scene == QLatin1String("settings") || scene == QLatin1String("closure") ? "settings" : "rooms";
    auto page = std::make_unique<ReadingRoomPage>(std::move(services), tab);
    page->resize(parser.value("width").toInt(), scene == QLatin1String("settings") ? 1180 : 820);
    page->show();
    ReadingRoomPage* shown = page.get();
    QTimer::singleShot(400, shown, [shown, scene] {
        const auto press = [shown](const char* name) {
            if (auto* button = shown->findChild<QPushButton*>(QString::fromLatin1(name))) button->click();
        };
        if (scene == QLatin1String("room")) {
            if (auto* card = shown->findChild<QWidget*>(QStringLiteral("reading-room-room-card"))) {
                QMouseEvent press(QEvent::MouseButtonRelease, QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                                  Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(card, &press);
            }
        }
        if (scene == QLatin1String("table") || scene == QLatin1String("tableover")) press("reading-room-add-table");
        if (scene == QLatin1String("seat")) {
            if (auto* chips = shown->findChild<SeatChipsView*>(QStringLiteral("reading-room-seat-chips"))) chips->pressCell(0);
        }
        if (scene == QLatin1String("closure")) press("reading-room-add-closure");
        QTimer::singleShot(200, shown, [shown, scene] {
            // One seat over the most a table may have, and the save that refuses it.
            if (scene == QLatin1String("tableover")) {
                for (auto* d : shown->findChildren<reading_room_setup::ReadingRoomSetupDialog*>()) {
                    if (auto* identifier = d->findChild<QLineEdit*>(QStringLiteral("reading-room-table-identifier")))
                        identifier->setText(QStringLiteral("T4"));
                    if (auto* seats = d->findChild<QLineEdit*>(QStringLiteral("reading-room-table-seats")))
                        seats->setText(QStringLiteral("501"));
                    d->save();
                }
                return;
            }
            if (scene != QLatin1String("room")) return;
            for (auto* d : shown->findChildren<reading_room_setup::ReadingRoomSetupDialog*>())
                if (auto* toggle = d->findChild<QToolButton*>(QStringLiteral("reading-room-weekly-toggle"))) toggle->click();
        });
    });
    if (parser.isSet("grab")) {
        const QString out = parser.value("grab");
        QTimer::singleShot(1000, &app, [&app, shown, out] {
            QApplication::processEvents();
            QWidget* target = shown;
            for (auto* d : shown->findChildren<reading_room_setup::ReadingRoomSetupDialog*>())
                if (d->isVisible()) {
                    d->adjustSize();
                    d->resize(d->width(), std::min(900, d->sizeHint().height() + 200));
                    QApplication::processEvents();
                    target = d;
                }
            grab(target, out);
            app.quit();
        });
    }
    return app.exec();
}
