// The reservations list of the reading-room desk (filters, pages, the member search) and the
// desk actions on its rows and the check-in tab.
#include "features/reading_room/presentation/reading_room_page.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>

#include "core/localization/reading_room_booking_texts.h"
#include "core/localization/reading_room_desk_texts.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "features/reading_room/domain/reading_room_booking_rules.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"
#include "features/reading_room/presentation/reading_room_desk_widgets.h"
#include "features/reading_room/presentation/reading_room_reservation_dialog.h"

namespace shelvora {
namespace {

using namespace reading_room_desk;
constexpr std::string_view kReservationsLogSource = "ReadingRoomPage";

}  // namespace

void ReadingRoomPage::setFilter(Filter filter, std::optional<std::string> value) {
    switch (filter) {
        case Filter::Status: statusFilter = std::move(value); break;
        case Filter::Period: periodFilter = std::move(value); break;
        case Filter::Room: roomFilter = std::move(value); break;
    }
    _offset = 0;
    rebuild();
    load();
}

void ReadingRoomPage::showPage(int page) {
    _offset = std::max(1, pageSize) * std::max(0, page);
    rebuild();
    load();
}

void ReadingRoomPage::setPageSize(int size) {
    pageSize = std::max(1, size);
    _offset = 0;
    rebuild();
    load();
}

void ReadingRoomPage::editMemberSearch(const std::string& text) {
    memberSearch = text;
    if (_view != "check_in_out") return;
    _selectedMemberId.reset();
    if (_checkInView) _checkInView->refresh();
}

void ReadingRoomPage::selectMember(const std::string& memberId) {
    _selectedMemberId = memberId;
    if (_checkInView) _checkInView->refresh();
}

void ReadingRoomPage::submitMemberSearch() {
    const std::uint64_t context = _contextGeneration;
    const std::string libraryId = library();
    if (QString::fromStdString(libraryId).trimmed().isEmpty() || _searchingMembers) return;
    const std::string query = trimmedText(memberSearch);
    const std::string tenantId = tenant();
    const auto service = _services.service ? _services.service() : nullptr;
    _offset = 0;
    _searchingMembers = true;
    _error.reset();
    _memberResults.clear();
    _selectedMemberId.reset();
    rebuild();

    // The member lookup and the reservations run together; the answer applies once both ended.
    struct Search {
        std::vector<Json> members;
        std::optional<Json> reservations;
        std::string failure;
        int pending = 2;
    };
    auto search = std::make_shared<Search>();
    QPointer<ReadingRoomPage> self(this);
    const std::string tab = _view;
    const auto finish = [self, context, search, tab] {
        if (--search->pending > 0 || !self) return;
        const bool current = self->isCurrentContext(context);
        if (search->reservations) {
            if (current) {
                const Json& answer = *search->reservations;
                self->_reservations = objectEntries(answer.is_object() ? answer.value("items", Json()) : Json());
                self->_total = answer.is_object() ? reservationTotal(answer) : 0;
                self->_memberResults = search->members;
                SupportLogger::action(kReservationsLogSource, "search_members", tab);
            }
        } else {
            SupportLogger::error(kReservationsLogSource, "search_members", search->failure);
            if (current) self->_error = std::string(deskTexts().loadFailed);
        }
        if (current) {
            self->_searchingMembers = false;
            self->rebuild();
        }
    };
    if (tab == "check_in_out" && !query.empty() && service) {
        runInBackground(
            this, [service, tenantId, libraryId, query] { return service->searchMembers(tenantId, libraryId, query, 20); },
            [search, finish](std::vector<Json> members) {
                search->members = objectEntries(Json(std::move(members)));
                finish();
            },
            [self, context, finish](std::exception_ptr failure) {
                SupportLogger::error(kReservationsLogSource, "lookup_members", failureDetail(failure));
                if (self && self->isCurrentContext(context)) self->_error = std::string(deskTexts().actionFailed);
                finish();
            });
    } else {
        --search->pending;
    }
    if (!service) {
        search->failure = "No reading-room service.";
        finish();
        return;
    }
    ReservationListQuery request;
    request.limit = pageSize;
    request.offset = 0;
    request.status = statusFilter;
    request.period = periodFilter;
    request.roomId = roomFilter;
    if (!query.empty()) request.memberQuery = query;
    runInBackground(
        this, [service, tenantId, libraryId, request] { return service->reservations(tenantId, libraryId, request); },
        [search, finish](Json answer) {
            search->reservations = std::move(answer);
            finish();
        },
        [search, finish](std::exception_ptr failure) {
            search->failure = failureDetail(failure);
            finish();
        });
}

void ReadingRoomPage::checkIn(const std::string& reservationId) {
    run("checkIn", [tenantId = tenant(), libraryId = library(), reservationId](ReadingRoomService& s) {
        s.checkIn(tenantId, libraryId, reservationId);
    });
}

void ReadingRoomPage::checkOut(const std::string& sessionId) {
    run("checkOut", [tenantId = tenant(), libraryId = library(), sessionId](ReadingRoomService& s) {
        s.checkOut(tenantId, libraryId, sessionId);
    });
}

void ReadingRoomPage::cancelReservation(const std::string& reservationId) {
    QPointer<ReadingRoomPage> self(this);
    ReservationCancelDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted || !self) return;
    const std::string reason = dialog.reason();
    run("cancelReservation", [tenantId = tenant(), libraryId = library(), reservationId, reason](ReadingRoomService& s) {
        s.cancel(tenantId, libraryId, reservationId, reason);
    });
}

void ReadingRoomPage::showReservationDetails(const Json& row) {
    std::unique_ptr<QDialog> dialog(makeReservationDetailsDialog(row, timezoneName(), this));
    dialog->exec();
}

void ReadingRoomPage::showReservationDialog() {
    const std::string libraryId = library();
    if (QString::fromStdString(libraryId).trimmed().isEmpty() || _rooms.empty()) return;
    const auto service = _services.service ? _services.service() : nullptr;
    QPointer<ReadingRoomPage> self(this);
    const std::string tenantId = tenant();
    const auto failed = [self](const std::string& detail) {
        SupportLogger::error(kReservationsLogSource, "loadReservationPolicy", detail);
        if (!self) return;
        self->_error = std::string(deskTexts().actionFailed);
        self->rebuild();
    };
    if (!service) return failed("No reading-room service.");
    runInBackground(
        this, [service, tenantId, libraryId] { return service->settings(tenantId, libraryId); },
        [self, service, tenantId, libraryId](Json settings) {
            if (!self) return;
            ReservationDialogSources sources;
            sources.lookupMembers = [lookup = self->_services.lookupMembers, tenantId, libraryId](const std::string& query) {
                if (!lookup) throw std::runtime_error("No member lookup.");
                return lookup(tenantId, libraryId, query);
            };
            sources.loadMemberImage = [image = self->_services.memberImage, tenantId](const std::string& memberId) {
                if (!image) throw std::runtime_error("No member pictures.");
                return image(tenantId, memberId);
            };
            sources.loadAvailability = [service, tenantId, libraryId](const std::string& room, const std::string& date, int minutes) {
                return service->availability(tenantId, libraryId, room, date, minutes);
            };
            const DeskDay day = organizationDay(
                self->timezoneName(), self->_services.now ? self->_services.now() : systemClockInstance().now());
            ReadingRoomReservationDialog dialog(self->_rooms, settings.is_object() ? settings : Json::object(),
                                                QDate(day.year, day.month, day.day), std::move(sources), self);
            // The dialog makes the booking itself and stays open with the store's reason when it is refused.
            dialog.setSave([self, service, tenantId, libraryId, owner = &dialog](const Json& payload, auto reply) {
                runInBackground(
                    owner, [service, tenantId, libraryId, payload] { service->createReservation(tenantId, libraryId, payload); },
                    [reply] {
                        SupportLogger::action(kReservationsLogSource, "createReservation");
                        reply(std::nullopt);
                    },
                    [self, reply](std::exception_ptr failure) {
                        SupportLogger::error(kReservationsLogSource, "createReservation", failureDetail(failure));
                        reply(self ? self->actionMessage(failure) : describeFailure(failure));
                    });
            });
            if (dialog.exec() != QDialog::Accepted || !self) return;
            self->_error.reset();
            self->_message = std::string(bookingTexts().reservationCreated);
            self->loadThen([self] {
                if (self) self->rebuild();
            });
        },
        [failed](std::exception_ptr failure) { failed(failureDetail(failure)); });
}

void ReadingRoomPage::showWalkInCheckInDialog(const Json& member) {
    QPointer<ReadingRoomPage> self(this);
    ReadingRoomWalkInDialog dialog(member, walkInPositions(_dashboard), this);
    if (dialog.exec() != QDialog::Accepted || !self) return;
    const std::optional<Json> position = dialog.chosen();
    if (!position) return;
    std::string memberId = textOf(member, "id");
    if (memberId.empty()) memberId = textOf(member, "memberId");
    const std::string roomId = textOf(*position, "roomId");
    const std::string tableId = textOf(*position, "tableId");
    std::optional<std::string> seatId;
    if (position->contains("seatId") && !(*position)["seatId"].is_null()) seatId = textOf(*position, "seatId");
    auto session = std::make_shared<Json>();
    run(
        "checkInMember",
        [tenantId = tenant(), libraryId = library(), memberId, roomId, tableId, seatId, session](ReadingRoomService& s) {
            *session = s.checkInMember(tenantId, libraryId, memberId, roomId, tableId, seatId);
        },
        std::string(bookingTexts().memberCheckedIn),
        [self, session, member] {
            if (!self || !session->is_object()) return;
            Json opened = *session;
            opened["attendance_source"] = "reading_room";
            Json chosen = member;
            chosen["active_session"] = opened;
            self->_inHouseSessionId = textOf(opened, "id");
            self->_inHouseMember = std::move(chosen);
            self->rebuild();
        });
}

}  // namespace shelvora
