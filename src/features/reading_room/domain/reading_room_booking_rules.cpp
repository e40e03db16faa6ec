#include "features/reading_room/domain/reading_room_booking_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/utils/zone_day.h"

#include "features/reading_room/domain/reading_room_desk_rules.h"

namespace shelvora::reading_room_desk {
namespace {

const Json& bookingValueAt(const Json& map, std::string_view key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

bool bookingPresent(const Json& map, std::string_view key) { return !bookingValueAt(map, key).is_null(); }

// The text of the first key present (not null), else "".
std::string bookingFirstText(const Json& map, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys)
        if (bookingPresent(map, key)) return valueText(bookingValueAt(map, key));
    return {};
}

bool bookingAwaitsCheckIn(const Json& row) {
    const std::string status = textOf(row, "status");
    return status == "confirmed" || status == "pending";
}

bool bookingPaymentPending(const Json& row) { return textOf(row, "payment_status") == "pending"; }

}  // namespace

long long wholeNumber(const Json& value, long long fallback) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<long long>(std::trunc(number)) : fallback;
    }
    if (value.is_null()) return fallback;
    const std::string text = trimmedText(valueText(value));
    if (text.empty()) return fallback;
    const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
    long long out = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), out);
    if (error != std::errc() || end != text.data() + text.size()) return fallback;
    return out;
}

std::string valueText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string trimmedText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

DeskDay organizationDay(std::string_view timezone, std::chrono::system_clock::time_point now) {
    const CalendarDate day = calendarDayInZone(timezone, now);
    return {day.year, day.month, day.day};
}

std::string dayText(const DeskDay& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

const std::vector<std::string>& reservationStatuses() {
    static const std::vector<std::string> kStatuses{"pending", "confirmed", "checked_in", "completed",
                                                    "cancelled", "expired", "no_show"};
    return kStatuses;
}

int reservationPageCount(long long total, int pageSize) {
    const long long size = std::max(1, pageSize);
    const long long pages = total <= 0 ? 0 : (total + size - 1) / size;
    return static_cast<int>(std::clamp<long long>(pages, 1, 999999));
}

ReservationRowActions reservationRowActions(const Json& row) {
    if (!bookingAwaitsCheckIn(row)) return {};
    return {true, !bookingPaymentPending(row), true};
}

std::vector<HistoryEntry> reservationHistory(const Json& row) {
    std::vector<HistoryEntry> out;
    const std::pair<HistoryLabel, std::string_view> keys[] = {{HistoryLabel::Reserved, "created_at"},
                                                              {HistoryLabel::CheckIn, "checked_in_at"},
                                                              {HistoryLabel::CheckOut, "checked_out_at"},
                                                              {HistoryLabel::Cancelled, "cancelled_at"}};
    for (const auto& [label, key] : keys) {
        const Json& value = bookingValueAt(row, key);
        if (!trimmedText(valueText(value)).empty()) out.push_back({label, value});
    }
    return out;
}

std::vector<int> durationChoices(const Json& settings) {
    const long long minimum = wholeNumber(bookingValueAt(settings, "minimum_minutes"), 60);
    const long long maximum = wholeNumber(bookingValueAt(settings, "maximum_minutes"), 240);
    const long long step = std::clamp<long long>(wholeNumber(bookingValueAt(settings, "slot_minutes"), 60), 15, 1440);
    std::vector<int> out;
    // A day holds at most 1,440 minutes; the store refuses longer bookings anyway.
    for (long long value = minimum; value <= maximum && out.size() < 1000; value += step)
        out.push_back(static_cast<int>(value));
    return out;
}

int initialDuration(const Json& settings) {
    return static_cast<int>(std::clamp<long long>(wholeNumber(bookingValueAt(settings, "minimum_minutes"), 60), 0, 100000));
}

int advanceBookingDays(const Json& settings) {
    return static_cast<int>(std::clamp<long long>(wholeNumber(bookingValueAt(settings, "advance_booking_days"), 7), 0, 365));
}

std::string memberIdOf(const Json& entry) { return bookingFirstText(entry, {"memberId", "id"}); }
std::string bookingMemberNameOf(const Json& entry) { return bookingFirstText(entry, {"full_name", "name"}); }
std::string shownMemberIdOf(const Json& entry) {
    return bookingFirstText(entry, {"visibleMemberId", "member_visible_id", "library_card_number"});
}
std::optional<std::string> entryImageOf(const Json& entry) {
    for (std::string_view key : {"profileImageUrl", "profileImage"})
        if (bookingPresent(entry, key)) return valueText(bookingValueAt(entry, key));
    return std::nullopt;
}

std::optional<std::size_t> autoSelectedMember(const std::vector<Json>& entries, std::string_view query) {
    const std::string lowered = asciiLower(query);
    std::optional<std::size_t> exact;
    int exactCount = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool matches = memberIdOf(entries[i]) == query || asciiLower(shownMemberIdOf(entries[i])) == lowered;
        if (matches && exactCount++ == 0) exact = i;
    }
    if (exactCount == 1) return exact;
    if (entries.size() == 1) return 0;
    return std::nullopt;
}

std::vector<Json> bookableSlots(const Json& answer) {
    std::vector<Json> out;
    for (const Json& slot : objectEntries(bookingValueAt(answer, "slots")))
        if (wholeNumber(bookingValueAt(slot, "available"), 0) > 0) out.push_back(slot);
    return out;
}

std::optional<AvailabilityProblem> availabilityProblem(const Json& answer, const std::vector<Json>& slots) {
    if (bookingValueAt(answer, "closed").is_boolean() && bookingValueAt(answer, "closed").get<bool>())
        return AvailabilityProblem{true, textOf(answer, "reason")};
    if (slots.empty()) return AvailabilityProblem{};
    return std::nullopt;
}

bool isSeatPosition(const Json& position) {
    return textOf(position, "reservationMode") == "seat" || !bookingFirstText(position, {"seatId", "seat_id"}).empty();
}

std::vector<TableGroup> tableGroups(const Json& slot) {
    std::vector<TableGroup> groups;
    for (const Json& position : objectEntries(bookingValueAt(slot, "positions"))) {
        const std::string tableId = bookingFirstText(position, {"tableId", "table_id"});
        if (tableId.empty()) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const TableGroup& g) { return g.tableId == tableId; });
        if (group == groups.end()) {
            groups.push_back({tableId, textOf(position, "table"), std::nullopt, {}});
            group = groups.end() - 1;
        }
        if (isSeatPosition(position)) {
            group->seats.push_back(position);
        } else if (!group->wholeTable) {
            group->wholeTable = position;
        }
    }
    return groups;
}

std::optional<std::string> seatPrice(const Json& position) {
    // The answer's amount (a number, or its text) shown with two decimals.
    const Json& amount = bookingValueAt(position, "totalAmount");
    double value = 0;
    if (amount.is_number()) {
        value = amount.get<double>();
    } else if (amount.is_string()) {
        const std::string text = trimmedText(amount.get<std::string>());
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    }
    if (!std::isfinite(value) || value < 1) return std::nullopt;
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.2f", value);
    return textOf(position, "currency") + " " + shown;
}

Json reservationPayload(const Json& member, const std::string& roomId, const Json& position, const Json& slot) {
    const Json& seat = bookingValueAt(position, "seatId");
    return Json{{"member_id", memberIdOf(member)},
                {"room_id", roomId},
                {"table_id", bookingValueAt(position, "tableId")},
                {"seat_id", seat},
                {"starts_at", bookingValueAt(slot, "startsAt")},
                {"ends_at", bookingValueAt(slot, "endsAt")}};
}

std::string checkInMemberNameOf(const Json& entry) { return bookingFirstText(entry, {"name", "full_name"}); }

std::optional<Json> activeReadingRoomSession(const Json& entry) {
    const Json& session = bookingValueAt(entry, "active_session");
    if (!session.is_object() || textOf(session, "attendance_source") != "reading_room") return std::nullopt;
    return session;
}

bool matchesCheckInList(const Json& row, std::string_view search) {
    const std::string q = asciiLower(trimmedText(search));
    if (q.empty()) return true;
    return asciiLower(textOf(row, "member_name")).find(q) != std::string::npos ||
           asciiLower(textOf(row, "member_visible_id")).find(q) != std::string::npos;
}

bool isExpectedArrival(const Json& row, std::string_view search) {
    return bookingAwaitsCheckIn(row) && matchesCheckInList(row, search);
}

CheckInDecision decideCheckIn(const std::vector<Json>& results, const std::optional<std::string>& selectedMemberId,
                              std::string_view search, const std::vector<Json>& reservations,
                              const std::vector<Json>& sessions) {
    CheckInDecision d;
    if (selectedMemberId) {
        for (const Json& entry : results) {
            if (memberIdOf(entry) == *selectedMemberId) {
                d.chosen = entry;
                break;
            }
        }
    }
    const std::optional<Json> session = d.chosen ? activeReadingRoomSession(*d.chosen) : std::nullopt;
    std::optional<Json> current;
    bool walkInAllowed = true;
    if (d.chosen) {
        // The local member search answers an empty map for a member without a booking.
        const Json& reservation = bookingValueAt(*d.chosen, "current_reservation");
        if (reservation.is_object() && !reservation.empty()) current = reservation;
        const Json& allowed = bookingValueAt(*d.chosen, "walk_in_allowed");
        walkInAllowed = !((allowed.is_boolean() && !allowed.get<bool>()) || (allowed.is_number() && allowed.get<double>() == 0));
    }
    const bool searching = !trimmedText(search).empty();
    const auto matchesContext = [&](const Json& row) {
        if (selectedMemberId) return textOf(row, "member_id") == *selectedMemberId;
        return searching && matchesCheckInList(row, search);
    };
    std::vector<const Json*> matchingSessions;
    for (const Json& row : sessions)
        if (matchesContext(row)) matchingSessions.push_back(&row);
    std::vector<const Json*> matchingArrivals;
    for (const Json& row : reservations)
        if (bookingAwaitsCheckIn(row) && !bookingPaymentPending(row) && matchesContext(row)) matchingArrivals.push_back(&row);

    d.checkOutMode = session.has_value() || matchingSessions.size() == 1;
    d.checkInReady = current ? !bookingPaymentPending(*current) : matchingSessions.empty() && matchingArrivals.size() == 1;
    d.walkInPossible = d.chosen && !session && !current && matchingSessions.empty() && matchingArrivals.empty() && walkInAllowed;
    d.paidUseWarning = d.chosen && !session && !current && !walkInAllowed;

    if (session) {
        d.kind = CheckInActionKind::CheckOut;
        d.id = textOf(*session, "id");
    } else if (matchingSessions.size() == 1) {
        d.kind = CheckInActionKind::CheckOut;
        d.id = textOf(*matchingSessions.front(), "id");
    } else if (!current || bookingPaymentPending(*current)) {
        if (matchingArrivals.size() == 1) {
            d.kind = CheckInActionKind::CheckIn;
            d.id = textOf(*matchingArrivals.front(), "id");
        } else if (d.walkInPossible) {
            d.kind = CheckInActionKind::WalkIn;
        }
    } else {
        d.kind = CheckInActionKind::CheckIn;
        d.id = textOf(*current, "id");
    }
    return d;
}

std::vector<Json> walkInPositions(const Json& dashboard) {
    std::vector<Json> out;
    for (const Json& position : objectEntries(bookingValueAt(dashboard, "positions")))
        if (textOf(position, "status") == "available") out.push_back(position);
    return out;
}

std::string walkInPositionKey(const Json& position) {
    if (bookingPresent(position, "seatId")) return textOf(position, "seatId");
    return "table-" + textOf(position, "tableId");
}

}  // namespace shelvora::reading_room_desk
