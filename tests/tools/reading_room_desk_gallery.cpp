// The reading-room desk's occupancy overview (with rooms, empty, failed and loading), reservations
// and check-in tabs, the reservation dialog with slots and seats and the walk-in dialog over sample
// data, and the in-house item results wide and narrow, for looking at them and for screenshots. Not
// a test.
//   reading_room_desk_gallery [--scene overview|overview_empty|overview_error|overview_loading|
//                              reservations|check_in|booking|walk_in|results|results_narrow]
//                             [--theme light|dark]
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
#include "features/reading_room/presentation/reading_room_in_house_view.h"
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

// Three rooms: two by seat (one with a long table name), one of whole carrels; positions in every
// status, two arrivals expected.
void sampleOverview(testing::FakeReadingRoomService& fake) {
    const auto seatsOf = [](const std::string& table, int count) {
        Json seats = Json::array();
        for (int i = 0; i < count; ++i)
            seats.push_back({{"id", table + "-s" + std::to_string(i)}, {"identifier", std::string(1, static_cast<char>('A' + i))}});
        return seats;
    };
    fake.roomsAnswer = {
        {{"id", "room-1"}, {"name", "Main Hall"}, {"reservation_mode", "seat"},
         {"tables", Json::array({{{"id", "t1"}, {"identifier", "T1"}, {"seats", seatsOf("t1", 8)}},
                                 {{"id", "t2"}, {"identifier", "T2"}, {"seats", seatsOf("t2", 4)}},
                                 {{"id", "t3"}, {"identifier", "Quiet table by the window"}, {"seats", seatsOf("t3", 2)}}})}},
        {{"id", "room-2"}, {"name", "Study Carrels"}, {"reservation_mode", "table"},
         {"tables", Json::array({{{"id", "c1"}, {"identifier", "C1"}}, {{"id", "c2"}, {"identifier", "C2"}},
                                 {{"id", "c3"}, {"identifier", "C3"}, {"maintenance", 1}}})}},
        {{"id", "room-3"}, {"name", "Research Annex"}, {"reservation_mode", "seat"},
         {"tables", Json::array({{{"id", "r1"}, {"identifier", "R1"}, {"seats", seatsOf("r1", 4)}}})}}};
    const auto position = [](const char* room, const char* table, const char* tableName, const char* seat,
                             const char* seatName, const char* status) {
        Json record{{"roomName", room}, {"tableId", table}, {"tableIdentifier", tableName}, {"status", status}};
        if (seat) {
            record["seatId"] = seat;
            record["seatIdentifier"] = seatName;
        }
        if (std::string(status) == "occupied") {
            record["memberName"] = "Karim Mia";
            record["memberVisibleId"] = "LIB-0077";
            record["startsAt"] = "2026-12-20T08:02:00Z";
        }
        return record;
    };
    Json positions = Json::array({position("Main Hall", "t1", "T1", "t1-s0", "A", "occupied"),
                                  position("Main Hall", "t1", "T1", "t1-s1", "B", "reserved"),
                                  position("Main Hall", "t1", "T1", "t1-s4", "E", "maintenance"),
                                  position("Main Hall", "t2", "T2", "t2-s2", "C", "occupied"),
                                  position("Study Carrels", "c1", "C1", nullptr, nullptr, "occupied"),
                                  position("Research Annex", "r1", "R1", "r1-s3", "D", "inactive")});
    fake.dashboardAnswer = {
        {"occupied", 3}, {"capacity", 21}, {"available", 14}, {"reservedToday", 5}, {"positions", positions},
        {"upcoming", Json::array({sampleRow("r1", "confirmed", "paid", "Rahim Uddin", "LIB-0042", "T1", "B", "2026-12-20T09:00:00Z"),
                                  sampleRow("r2", "pending", "pending", "Ayesha Siddiqua", "LIB-0107", "T2", "", "2026-12-20T10:30:00Z")})}};
}

// An item lookup's rows: two copies free, one lent to a member, one that may not be lent here.
std::vector<Json> sampleItems() {
    const auto item = [](const char* title, const char* author, const char* accession, const char* barcode) {
        return Json{{"copy_id", std::string("c-") + accession}, {"item_title", title}, {"author", author},
                    {"publisher", "Bangla Academy"}, {"accession_number", accession}, {"barcode", barcode},
                    {"eligible", true}, {"issued_to", nullptr}, {"blocked_reason", nullptr}};
    };
    std::vector<Json> rows{item("Banglapedia: National Encyclopedia of Bangladesh, Volume 4", "Sirajul Islam", "REF-00412", "BC0004412"),
                           item("Oxford Atlas of the World", "", "REF-00087", "BC0000087"),
                           item("Bangla Academy English-Bengali Dictionary", "Zillur Rahman Siddiqui", "REF-00120", "BC0000120"),
                           item("A History of Bengali Literature", "Sukumar Sen", "ACC-10233", "")};
    rows[2]["eligible"] = false;
    rows[2]["blocked_reason"] = "already_assigned";
    rows[2]["issued_to"] = {{"name", "Rahim Uddin"}, {"member_id", "LIB-0042"}};
    rows[3]["eligible"] = false;
    rows[3]["blocked_reason"] = "not_reference_only";
    return rows;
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
    if (scene.startsWith(QLatin1String("overview"))) {
        if (scene == QLatin1String("overview")) sampleOverview(*fake);
        if (scene == QLatin1String("overview_empty")) fake->dashboardAnswer = {{"occupied", 0}, {"capacity", 0}};
        if (scene == QLatin1String("overview_error")) fake->failing = "dashboard";
        if (scene == QLatin1String("overview_loading")) {
            // The first answer is held until the window closes.
            fake->gate.close();
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [fake] { fake->gate.open(); });
        }
        fake->roomsAnswer = scene == QLatin1String("overview") ? fake->roomsAnswer : std::vector<Json>{};
        auto page = std::make_unique<ReadingRoomPage>(services, "dashboard");
        page->resize(parser.value("width").toInt(), 900);
        page->show();
        shown = std::move(page);
    } else if (scene.startsWith(QLatin1String("results"))) {
        const bool narrow = scene == QLatin1String("results_narrow");
        shown = std::make_unique<ReadingRoomInHouseResultsDialog>(sampleItems(), true, nullptr,
                                                                  narrow ? QSize(400, 760) : QSize(1280, 900));
        shown->show();
    } else if (scene == QLatin1String("booking")) {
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
    if (scene == QLatin1String("booking") || scene == QLatin1String("walk_in")) shown->resize(820, 640);
    if (parser.isSet("grab")) gallery::grabAndQuit(app, shown.get(), parser.value("grab"), 900);
    return app.exec();
}
