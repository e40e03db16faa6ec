// The reading-room desk's reservations and check-in tabs, the reservation dialog with slots and
// seats and the walk-in dialog over sample data, for looking at them and for screenshots. Not a test.
//   reading_room_desk_gallery [--scene reservations|check_in|booking|walk_in] [--theme light|dark]
//                             [--lang en|bn|ar] [--width 1280] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTimer>

#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/reading_room/presentation/reading_room_check_in_view.h"
#include "features/reading_room/presentation/reading_room_page.h"
#include "features/reading_room/presentation/reading_room_reservation_dialog.h"
#include "support/fake_reading_room_service.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

Json sampleRow(const char* id, const char* status, const char* payment, const char* name, const char* visible,
               const char* table, const char* seat, const char* starts) {
    return {{"id", id},          {"status", status},      {"payment_status", payment}, {"member_id", std::string("m-") + id},
            {"member_name", name}, {"member_visible_id", visible}, {"room_name", "Main Hall"}, {"table_identifier", table},
            {"seat_identifier", seat}, {"starts_at", starts}, {"ends_at", "2026-12-20T12:00:00Z"}};
}

std::vector<Json> samplePositions() {
    std::vector<Json> positions;
    for (int i = 0; i < 9; ++i) {
        Json position{{"status", "available"}, {"roomId", "room-1"}, {"roomName", i < 6 ? "Main Hall" : "Quiet Room"},
                      {"tableId", "t-" + std::to_string(i / 3)}, {"tableIdentifier", "T" + std::to_string(i / 3 + 1)}};
        if (i < 6) {
            position["seatId"] = "s-" + std::to_string(i);
            position["seatIdentifier"] = std::string(1, static_cast<char>('A' + i % 3));
        }
        positions.push_back(position);
    }
    return positions;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "reservations, check_in, booking or walk_in", "scene", "reservations"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1280"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const QString scene = parser.value("scene");

    auto fake = std::make_shared<testing::FakeReadingRoomService>();
    fake->roomsAnswer = {Json{{"id", "room-1"}, {"name", "Main Hall"}}, Json{{"id", "room-2"}, {"name", "Quiet Room"}}};
    fake->dashboardAnswer = {{"occupied", 2}, {"capacity", 12}};
    fake->reservationsAnswer = {
        {"items", Json::array({sampleRow("r1", "confirmed", "paid", "Rahim Uddin", "LIB-0042", "T1", "A", "2026-12-20T09:00:00Z"),
                               sampleRow("r2", "pending", "pending", "Ayesha Siddiqua", "LIB-0107", "T2", "", "2026-12-20T10:30:00Z"),
                               sampleRow("r3", "checked_in", "paid", "Karim Mia", "LIB-0077", "T1", "B", "2026-12-20T08:00:00Z"),
                               sampleRow("r4", "cancelled", "not_required", "Nusrat Jahan", "LIB-0311", "T3", "C", "2026-12-19T14:00:00Z")})},
        {"pagination", {{"total", 34}}}};
    fake->sessionsAnswer = {Json{{"id", "s1"}, {"member_id", "m-r3"}, {"member_name", "Karim Mia"}, {"member_visible_id", "LIB-0077"},
                                 {"room_name", "Main Hall"}, {"table_identifier", "T1"}, {"seat_identifier", "B"},
                                 {"started_at", "2026-12-20T08:02:00Z"}},
                            Json{{"id", "s2"}, {"member_id", "m-9"}, {"member_name", "Tanvir Hasan"}, {"member_visible_id", "LIB-0501"},
                                 {"room_name", "Quiet Room"}, {"table_identifier", "Q2"}, {"started_at", "2026-12-20T08:40:00Z"}}};
    ReadingRoomPageServices services;
    services.service = [fake] { return fake; };
    services.contextKey = [] { return std::string("local||L1|desk"); };
    services.tenantId = [] { return std::string("local-organization"); };
    services.libraryId = [] { return std::string("L1"); };
    services.timezone = [] { return std::string("Asia/Dhaka"); };
    services.hasPermission = [](std::string_view) { return true; };
    services.watchSettings = [](QObject*, std::function<void()>) {};

    std::unique_ptr<QWidget> shown;
    if (scene == QLatin1String("booking")) {
        ReservationDialogSources sources;
        sources.lookupMembers = [](const std::string&) {
            return std::vector<Json>{Json{{"id", "m-1"}, {"full_name", "Rahim Uddin"}, {"visibleMemberId", "LIB-0042"}}};
        };
        sources.loadMemberImage = [](const std::string&) { return std::optional<std::string>(); };
        sources.loadAvailability = [](const std::string&, const std::string&, int) {
            Json positions = Json::array({Json{{"tableId", "t1"}, {"table", "T1"}, {"reservationMode", "table"}},
                                          Json{{"tableId", "t1"}, {"table", "T1"}, {"seatId", "s1"}, {"seat", "A"},
                                               {"totalAmount", "37.50"}, {"currency", "BDT"}},
                                          Json{{"tableId", "t1"}, {"table", "T1"}, {"seatId", "s2"}, {"seat", "B"},
                                               {"totalAmount", "37.50"}, {"currency", "BDT"}},
                                          Json{{"tableId", "t2"}, {"table", "T2"}, {"seatId", "s3"}, {"seat", "A"}}});
            Json times = Json::array();
            const std::pair<const char*, const char*> hours[] = {
                {"09:00", "10:00"}, {"10:00", "11:00"}, {"11:00", "12:00"}, {"14:00", "15:00"}, {"15:00", "16:00"}};
            for (const auto& [start, end] : hours) {
                times.push_back(Json{{"available", 4}, {"localStart", start}, {"localEnd", end}, {"startsAt", start},
                                     {"endsAt", end}, {"positions", positions}});
            }
            return Json{{"slots", times}};
        };
        auto dialog = std::make_unique<ReadingRoomReservationDialog>(fake->roomsAnswer, Json::object(), QDate(2026, 12, 20),
                                                                     std::move(sources));
        auto* raw = dialog.get();
        raw->show();
        raw->searchField()->setText(QStringLiteral("LIB-0042"));
        raw->searchMember();
        QTimer::singleShot(150, raw, [raw] { raw->findAvailability(); });
        QTimer::singleShot(300, raw, [raw] {
            raw->chooseSlot(1);
            raw->chooseTable("t1");
            raw->chooseSeat("t1:s1");
        });
        shown = std::move(dialog);
    } else if (scene == QLatin1String("walk_in")) {
        auto dialog = std::make_unique<ReadingRoomWalkInDialog>(
            Json{{"id", "m-1"}, {"full_name", "Rahim Uddin"}, {"library_card_number", "LIB-0042"}}, samplePositions());
        dialog->choose(1);
        dialog->show();
        shown = std::move(dialog);
    } else {
        auto page = std::make_unique<ReadingRoomPage>(services, scene == QLatin1String("check_in") ? "check_in_out" : "reservations");
        page->resize(parser.value("width").toInt(), 900);
        page->show();
        if (scene == QLatin1String("check_in")) {
            fake->membersAnswer = {Json{{"id", "m-r1"}, {"name", "Rahim Uddin"}, {"visibleMemberId", "LIB-0042"},
                                        {"current_reservation", {{"id", "r1"}, {"payment_status", "paid"}}}},
                                   Json{{"id", "m-5"}, {"name", "Rahima Khatun"}, {"visibleMemberId", "LIB-0420"}}};
            auto* raw = page.get();
            QTimer::singleShot(200, raw, [raw] {
                raw->editMemberSearch("rahi");
                raw->submitMemberSearch();
            });
            QTimer::singleShot(400, raw, [raw] {
                raw->selectMember("m-r1");
                if (auto* field = raw->findChild<QLineEdit*>("reading-room-check-in-search-field")) field->setText("rahi");
            });
        }
        shown = std::move(page);
    }
    if (scene != QLatin1String("reservations") && scene != QLatin1String("check_in")) shown->resize(820, 640);
    if (parser.isSet("grab")) gallery::grabAndQuit(app, shown.get(), parser.value("grab"), 900);
    return app.exec();
}
