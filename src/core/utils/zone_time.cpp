#include "core/utils/zone_time.h"

#include "core/utils/zone_day.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include <unicode/basictz.h>
#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/tzfmt.h>
#include <unicode/uvernum.h>

namespace shelvora::zone_time {
namespace {

// Names ICU accepts that the IANA database does not have (Java's three-letter ids), and the
// placeholder zones that are no place anyone lives.
constexpr std::string_view kNotIanaZones[] = {
    "ACT", "AET", "AGT", "ART", "AST", "BET", "BST", "CAT", "CNT", "CST", "CTT",
    "EAT", "ECT", "IET", "IST", "JST", "MIT", "NET", "NST", "PLT", "PNT", "PRT",
    "PST", "SST", "VST", "Factory", "Etc/Unknown"};

#if U_ICU_VERSION_MAJOR_NUM < 74
// ICU's canonical ids keep some names that IANA has since renamed; ICU 74 and later answer the
// current name themselves.
constexpr std::pair<std::string_view, std::string_view> kCurrentIanaNames[] = {
    {"Africa/Asmera", "Africa/Asmara"},
    {"America/Buenos_Aires", "America/Argentina/Buenos_Aires"},
    {"America/Catamarca", "America/Argentina/Catamarca"},
    {"America/Coral_Harbour", "America/Atikokan"},
    {"America/Cordoba", "America/Argentina/Cordoba"},
    {"America/Godthab", "America/Nuuk"},
    {"America/Indianapolis", "America/Indiana/Indianapolis"},
    {"America/Jujuy", "America/Argentina/Jujuy"},
    {"America/Louisville", "America/Kentucky/Louisville"},
    {"America/Mendoza", "America/Argentina/Mendoza"},
    {"Asia/Calcutta", "Asia/Kolkata"},
    {"Asia/Katmandu", "Asia/Kathmandu"},
    {"Asia/Rangoon", "Asia/Yangon"},
    {"Asia/Saigon", "Asia/Ho_Chi_Minh"},
    {"Atlantic/Faeroe", "Atlantic/Faroe"},
    {"Europe/Kiev", "Europe/Kyiv"},
    {"Pacific/Enderbury", "Pacific/Kanton"},
    {"Pacific/Ponape", "Pacific/Pohnpei"},
    {"Pacific/Truk", "Pacific/Chuuk"},
};
#endif

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool isNotIana(std::string_view id) {
    return id.starts_with("SystemV/") ||
           std::find(std::begin(kNotIanaZones), std::end(kNotIanaZones), id) !=
               std::end(kNotIanaZones);
}

std::string currentIanaName(const icu::UnicodeString& canonicalId,
                            const std::unordered_set<std::string>& known) {
    std::string id = toUtf8(canonicalId);
#if U_ICU_VERSION_MAJOR_NUM >= 74
    icu::UnicodeString iana;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getIanaID(canonicalId, iana, status);
    if (U_SUCCESS(status) && known.count(toUtf8(iana))) id = toUtf8(iana);
#else
    for (const auto& [old, current] : kCurrentIanaNames) {
        if (id == old && known.count(std::string(current))) id = current;
    }
#endif
    // The application's zone id for UTC is "UTC" (its default setting).
    if (id == "Etc/UTC") id = "UTC";
    return id;
}

struct Database {
    std::unordered_set<std::string> ids;
    std::vector<std::string> canonicalIds;
};

Database loadDatabase() {
    Database db;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> all(icu::TimeZone::createEnumeration(status));
    if (U_SUCCESS(status) && all) {
        while (const icu::UnicodeString* id = all->snext(status)) {
            if (U_FAILURE(status)) break;
            std::string name = toUtf8(*id);
            if (!isNotIana(name)) db.ids.insert(std::move(name));
        }
    }

    status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> canonical(icu::TimeZone::createTimeZoneIDEnumeration(
        UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
    if (U_SUCCESS(status) && canonical) {
        while (const icu::UnicodeString* id = canonical->snext(status)) {
            if (U_FAILURE(status)) break;
            std::string name = currentIanaName(*id, db.ids);
            if (db.ids.count(name)) db.canonicalIds.push_back(std::move(name));
        }
    }
    std::sort(db.canonicalIds.begin(), db.canonicalIds.end());
    db.canonicalIds.erase(std::unique(db.canonicalIds.begin(), db.canonicalIds.end()),
                          db.canonicalIds.end());
    return db;
}

const Database& database() {
    static const Database db = loadDatabase();
    return db;
}

UDate toUDate(Moment time) {
    return static_cast<UDate>(
        std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

std::string shortName(const icu::TimeZone& zone, UDate date) {
    // Building the formatter loads locale data; keep one per thread.
    thread_local const std::unique_ptr<icu::TimeZoneFormat> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::TimeZoneFormat> created(
            icu::TimeZoneFormat::createInstance(icu::Locale::getEnglish(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    if (!formatter) return {};
    icu::UnicodeString name;
    formatter->format(UTZFMT_STYLE_SPECIFIC_SHORT, zone, date, name, nullptr);
    return toUtf8(name);
}

}  // namespace

bool isDatabaseZone(std::string_view id) {
    return database().ids.count(std::string(id)) != 0;
}

const std::vector<std::string>& canonicalZoneIds() { return database().canonicalIds; }

std::unique_ptr<icu::TimeZone> createZone(std::string_view id) {
    // Loading a zone reads ICU's resource data, which takes longer than the formatting it serves;
    // a table of timestamps asks for the same zone once per cell, so the last one is kept.
    thread_local std::string lastId;
    thread_local std::unique_ptr<icu::TimeZone> last;
    if (!last || lastId != id) {
        if (!isDatabaseZone(id)) return nullptr;
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(fromUtf8(id)));
        if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
        last = std::move(zone);
        lastId = id;
    }
    return std::unique_ptr<icu::TimeZone>(last->clone());
}

std::unique_ptr<icu::TimeZone> createLocalZone() {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

long long offsetMilliseconds(const icu::TimeZone& zone, Moment instant) {
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(toUDate(instant), false, raw, dst, status);
    if (U_FAILURE(status)) throw std::runtime_error("No offset for the time zone.");
    return static_cast<long long>(raw) + dst;
}

date_pattern::DateTimeFields fieldsAt(const icu::TimeZone& zone, Moment instant) {
    date_pattern::DateTimeFields fields = date_pattern::fieldsOfWallClock(
        instant + std::chrono::milliseconds(offsetMilliseconds(zone, instant)));
    fields.zoneAbbreviation = shortName(zone, toUDate(instant));
    return fields;
}

Moment instantOfWallClock(const icu::TimeZone& zone, Moment wallClock) {
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    if (const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone)) {
        basic->getOffsetFromLocal(toUDate(wallClock), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER,
                                  raw, dst, status);
    } else {
        zone.getOffset(toUDate(wallClock), true, raw, dst, status);
    }
    if (U_FAILURE(status)) throw std::runtime_error("No offset for the time zone.");
    return wallClock - std::chrono::milliseconds(static_cast<long long>(raw) + dst);
}

}  // namespace shelvora::zone_time

namespace shelvora {


CalendarDate calendarDayInZone(std::string_view zoneId, std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    auto zone = zone_time::createZone(zoneId.empty() ? std::string_view("UTC") : zoneId);
    if (!zone) zone = zone_time::createZone("UTC");
    try {
        if (zone) {
            const auto moment = time_point_cast<microseconds>(instant);
            const auto fields = zone_time::fieldsAt(*zone, date_pattern::Moment{moment.time_since_epoch()});
            return {fields.year, fields.month, fields.day};
        }
    } catch (const std::exception&) {
    }
    const year_month_day date{floor<days>(instant)};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::string calendarDayText(const CalendarDate& day) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", day.year, day.month, day.day);
    return buffer;
}

}  // namespace shelvora
