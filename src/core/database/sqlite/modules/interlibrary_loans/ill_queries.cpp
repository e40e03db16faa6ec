#include <array>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/interlibrary_loans/ill_store.h"
#include "core/utils/text.h"

namespace shelvora::ill {
namespace {

constexpr std::array<const char*, 11> kNotificationEvents = {
    "ill_request_created",  "ill_request_approved",  "ill_request_rejected", "ill_shipment_sent",
    "ill_shipment_received", "ill_due_approaching",  "ill_overdue",          "ill_renewal_requested",
    "ill_renewal_approved", "ill_renewal_rejected", "ill_transaction_completed"};

struct PageWindow {
    long long page = 1;
    long long perPage = 25;
};

PageWindow pageWindow(const Json& payload) {
    PageWindow window;
    if (const Json& page = member(payload, "page"); !page.is_null()) window.page = integer(page, 1);
    if (const Json& perPage = member(payload, "per_page"); !perPage.is_null()) window.perPage = integer(perPage, 10, 100);
    return window;
}

Json listAnswer(Json items, long long total, const PageWindow& window) {
    Json answer = Json::object();
    answer["items"] = std::move(items);
    answer["total"] = total;
    answer["page"] = window.page;
    answer["perPage"] = window.perPage;
    return answer;
}

// A search text as a prefix pattern with its wildcards taken literally.
std::string prefixPattern(const std::string& search) { return sqlite::escapeLike(search) + "%"; }

const char* searchColumn(const std::string& resource) {
    if (resource == "partners") return "t.name";
    if (resource == "history") return "t.action";
    if (resource == "shipments") return "t.tracking_number";
    if (resource == "fees") return "t.fee_type";
    return "t.request_number";
}

// The sort column among those the table has; any other name sorts by creation.
std::string sortColumn(const std::string& resource, const std::string& sort) {
    if (resource == "partners") return sort == "name" ? sort : "created_at";
    if (sort == "status") return sort;
    if (isRequestResource(resource) && (sort == "due_date" || sort == "request_number")) return sort;
    return "created_at";
}

// Moves the joined request and partner columns into the row under the names the screens read.
Json completedRow(Json row) {
    auto take = [&](const char* joined) {
        Json value = row.contains(joined) ? row[joined] : Json();
        row.erase(joined);
        return value;
    };
    const Json number = take("ill_request_number");
    const Json title = take("ill_item_title");
    const Json partner = take("ill_partner_name");
    Json item = decodedRow(row);
    if (!number.is_null() && !item.contains("request_number")) item["request_number"] = number;
    if (!title.is_null() && !item.contains("item_title")) item["item_title"] = title;
    if (!partner.is_null()) item["partner_name"] = partner;
    return item;
}

Json decodedRows(const std::vector<sqlite::Row>& rows) {
    Json items = Json::array();
    for (const auto& row : rows) items.push_back(decodedRow(row));
    return items;
}

}  // namespace

std::optional<Json> settingsRow(sqlite::Connection& db, const Scope& scope) {
    return db.queryOne("SELECT * FROM ill_settings WHERE tenant_id = ? AND library_id = ?", {scope.tenant, scope.library});
}

std::optional<Json> recordOf(sqlite::Connection& db, const Scope& scope, const char* table, const std::string& id) {
    return db.queryOne(std::string("SELECT * FROM ") + table + " WHERE tenant_id = ? AND library_id = ? AND id = ?",
                       {scope.tenant, scope.library, id});
}

Json settingsItem(sqlite::Connection& db, const Scope& scope, const Json& payload) {
    const std::string currency = toUpperAscii(text(member(payload, "currency_code"), 3));
    Json item = Json::object();
    if (const auto row = settingsRow(db, scope)) {
        item = decodedRow(*row);
        Json events = Json::array();
        if (item["notification_events_json"].is_array()) {
            for (const auto& name : item["notification_events_json"]) {
                if (name.is_string()) events.push_back(name);
            }
        }
        item["notification_events"] = std::move(events);
    } else {
        item["enabled"] = true;
        item["request_validity_days"] = 30;
        item["default_due_days"] = 21;
        item["allow_renewals"] = true;
        item["maximum_renewals"] = 1;
        item["renewal_approval_required"] = true;
        item["default_borrowing_fee_minor"] = 0;
        item["default_lending_fee_minor"] = 0;
        item["default_shipping_fee_minor"] = 0;
        item["currency_code"] = currency.empty() ? "USD" : currency;
        item["tracking_number_required"] = false;
        item["notification_events"] = kNotificationEvents;
        item["version"] = 0;
    }
    return Json{{"item", std::move(item)}};
}

Json listPage(sqlite::Connection& db, const Scope& scope, const std::string& resource, const Json& payload,
              std::chrono::system_clock::time_point now) {
    (void)now;
    const std::string table = tableOf(resource);
    const bool requests = isRequestResource(resource);
    std::string where = "t.tenant_id = ? AND t.library_id = ?";
    sqlite::Params args{scope.tenant, scope.library};
    if (requests) {
        where += " AND t.direction = ?";
        args.emplace_back(resource);
    }
    if (const std::string status = text(member(payload, "status"));
        !status.empty() && resource != "history" && resource != "partners") {
        where += " AND t.status = ?";
        args.emplace_back(status);
    }
    if (const std::string partner = text(member(payload, "partner_id"), 80); !partner.empty()) {
        if (requests) {
            where += " AND t.partner_id = ?";
            args.emplace_back(partner);
        } else if (resource != "partners") {
            // Partners have no partner column of their own: the filter means nothing there.
            where += " AND t.request_id IN (SELECT id FROM ill_requests WHERE tenant_id = ? AND library_id = ? AND "
                     "partner_id = ?)";
            args.insert(args.end(), {scope.tenant, scope.library, partner});
        }
    }
    // Creation days are the organization's days, as the librarian reads them.
    if (const auto from = day(member(payload, "date_from"))) {
        where += " AND t.created_at >= ?";
        args.emplace_back(organizationDayStart(db, *from));
    }
    if (const auto to = day(member(payload, "date_to"))) {
        where += " AND t.created_at < ?";
        args.emplace_back(organizationDayStart(db, *to, true));
    }
    if (const std::string search = text(member(payload, "search"), 120); !search.empty()) {
        where += std::string(" AND ") + searchColumn(resource) + " LIKE ? ESCAPE '\\'";
        args.emplace_back(prefixPattern(search));
        if (requests) {
            // Request numbers are upper case: the same prefix as a range reaches them by index.
            const std::string prefix = toUpperAscii(search);
            where += " AND t.request_number >= ? AND t.request_number < ?";
            args.insert(args.end(), {prefix, prefix + "\xF4\x8F\xBF\xBF"});
        }
    }

    const PageWindow window = pageWindow(payload);
    const std::string order = resource == "history"
                                  ? "t.id DESC"
                                  : "t." + sortColumn(resource, text(member(payload, "sort"), 40)) + " DESC, t.id";
    const auto total = db.queryValue("SELECT COUNT(*) FROM " + table + " t WHERE " + where, args);

    // The page is cut first, so only its rows meet the request and partner look-ups.
    std::string select = "SELECT t.*";
    std::string from = " FROM (SELECT * FROM " + table + " t WHERE " + where + " ORDER BY " + order +
                       " LIMIT ? OFFSET ?) t";
    if (requests) {
        select += ", p.name AS ill_partner_name";
        from += " LEFT JOIN ill_partners p ON p.tenant_id = t.tenant_id AND p.library_id = t.library_id AND "
                "p.id = t.partner_id";
    } else if (resource != "partners") {
        select += ", r.request_number AS ill_request_number, r.item_title AS ill_item_title, p.name AS ill_partner_name";
        from += " LEFT JOIN ill_requests r ON r.tenant_id = t.tenant_id AND r.library_id = t.library_id AND "
                "r.id = t.request_id LEFT JOIN ill_partners p ON p.tenant_id = t.tenant_id AND "
                "p.library_id = t.library_id AND p.id = r.partner_id";
    }
    sqlite::Params pageArgs = args;
    pageArgs.insert(pageArgs.end(), {window.perPage, window.perPage * (window.page - 1)});
    Json items = Json::array();
    for (auto& row : db.query(select + from + " ORDER BY " + order, pageArgs)) {
        items.push_back(completedRow(std::move(row)));
    }
    return listAnswer(std::move(items), total ? total->toJson().get<long long>() : 0, window);
}

Json dueWorklist(sqlite::Connection& db, const Scope& scope, const Json& payload,
                 std::chrono::system_clock::time_point now) {
    const std::string today = collection::organizationDateText(db, now);
    std::string where = "1 = 1";
    sqlite::Params filters;
    // Whether a filter names a value of the request (then a renewal count needs its request).
    bool requestFilter = false;
    if (const std::string search = text(member(payload, "search"), 120); !search.empty()) {
        where += " AND (due.request_number LIKE ? ESCAPE '\\' OR due.item_title LIKE ? ESCAPE '\\')";
        filters.insert(filters.end(), {prefixPattern(search), prefixPattern(search)});
        requestFilter = true;
    }
    const std::string status = text(member(payload, "status"));
    if (!status.empty()) {
        where += " AND due.status = ?";
        filters.emplace_back(status);
    }
    if (const std::string partner = text(member(payload, "partner_id"), 80); !partner.empty()) {
        where += " AND due.partner_id = ?";
        filters.emplace_back(partner);
        requestFilter = true;
    }
    if (const auto from = day(member(payload, "date_from"))) {
        where += " AND due.due_date >= ?";
        filters.emplace_back(*from);
        requestFilter = true;
    }
    if (const auto to = day(member(payload, "date_to"))) {
        where += " AND due.due_date <= ?";
        filters.emplace_back(*to);
        requestFilter = true;
    }
    const PageWindow window = pageWindow(payload);

    // Renewal requests of every status, and the loans that are out or on their way back, in four
    // parts that each keep their own order: overdue loans, loans back from the member, loans not
    // yet due, renewals. Each part gives at most the rows up to the end of the page, and only those
    // are merged, so a page never sorts the whole worklist. A status filter skips the parts that
    // cannot hold that status.
    struct Part {
        std::string select;
        int group;
        const char* status;  // the one status of a due part; none for renewals
        bool withToday;
    };
    const std::string requestColumns =
        "SELECT id, id AS request_id, 'due' AS record_kind, direction, request_number, item_title, partner_id, '";
    const std::string requestTail =
        "' AS status, due_date, NULL AS requested_due_date, created_at, version, ? AS ill_group FROM ill_requests "
        "WHERE tenant_id = ? AND library_id = ? AND ";
    const std::string renewalColumns =
        "SELECT rn.id AS id, rn.request_id AS request_id, 'renewal' AS record_kind, rq.direction AS direction, "
        "rq.request_number AS request_number, rq.item_title AS item_title, rq.partner_id AS partner_id, "
        "rn.status AS status, rq.due_date AS due_date, rn.requested_due_date AS requested_due_date, "
        "rn.created_at AS created_at, rn.version AS version, ? AS ill_group ";
    // Without a status the renewals are read request by request in due-date order (the index of
    // the requests serves the order, so a page stops early); with one, from the renewals of that
    // status.
    const std::string renewalSource =
        status.empty()
            ? "FROM ill_requests rq CROSS JOIN ill_renewals rn ON rn.tenant_id = rq.tenant_id AND "
              "rn.library_id = rq.library_id AND rn.request_id = rq.id WHERE rq.tenant_id = ? AND rq.library_id = ?"
            : "FROM ill_renewals rn JOIN ill_requests rq ON rq.tenant_id = rn.tenant_id AND "
              "rq.library_id = rn.library_id AND rq.id = rn.request_id WHERE rn.tenant_id = ? AND rn.library_id = ?";
    const Part parts[] = {
        {requestColumns + "overdue" + requestTail +
             "status IN ('received', 'issued_to_member') AND due_date <> '' AND due_date < ?",
         0, "overdue", true},
        {requestColumns + "returned_awaiting_shipment" + requestTail + "status = 'returned_to_borrowing_library'", 1,
         "returned_awaiting_shipment", false},
        {requestColumns + "upcoming" + requestTail + "status IN ('received', 'issued_to_member') AND due_date >= ?", 2,
         "upcoming", true},
        {renewalColumns + renewalSource, 2, nullptr, false}};
    auto included = [&](const Part& part) {
        if (status.empty()) return true;
        if (part.status) return status == part.status;
        return status != "overdue" && status != "returned_awaiting_shipment" && status != "upcoming";
    };
    auto partArgs = [&](const Part& part) {
        sqlite::Params values{part.group, scope.tenant, scope.library};
        if (part.withToday) values.emplace_back(today);
        values.insert(values.end(), filters.begin(), filters.end());
        return values;
    };

    long long total = 0;
    for (const auto& part : parts) {
        if (!included(part)) continue;
        std::optional<sqlite::Value> counted;
        if (!part.status && !requestFilter) {
            // Every renewal names a request (made only for an existing one, and requests are
            // never deleted): the renewals alone give the count.
            sqlite::Params values{scope.tenant, scope.library};
            std::string sql = "SELECT COUNT(*) FROM ill_renewals WHERE tenant_id = ? AND library_id = ?";
            if (!status.empty()) {
                sql += " AND status = ?";
                values.emplace_back(status);
            }
            counted = db.queryValue(sql, values);
        } else {
            counted = db.queryValue("SELECT COUNT(*) FROM (" + part.select + ") due WHERE " + where, partArgs(part));
        }
        if (counted) total += counted->toJson().get<long long>();
    }

    const long long end = window.perPage * window.page;
    std::string merged;
    sqlite::Params pageArgs;
    for (const auto& part : parts) {
        if (!included(part)) continue;
        if (!merged.empty()) merged += " UNION ALL ";
        merged += "SELECT * FROM (SELECT * FROM (" + part.select + ") due WHERE " + where +
                  " ORDER BY due.due_date, due.created_at DESC LIMIT ?)";
        const sqlite::Params values = partArgs(part);
        pageArgs.insert(pageArgs.end(), values.begin(), values.end());
        pageArgs.emplace_back(end);
    }
    pageArgs.insert(pageArgs.end(), {scope.tenant, scope.library, window.perPage, window.perPage * (window.page - 1)});
    Json items = Json::array();
    for (auto& row : db.query("SELECT due.*, p.name AS ill_partner_name FROM (" + merged +
                                  ") due LEFT JOIN ill_partners p ON p.tenant_id = ? AND p.library_id = ? AND "
                                  "p.id = due.partner_id ORDER BY due.ill_group, due.due_date, due.created_at DESC "
                                  "LIMIT ? OFFSET ?",
                              pageArgs)) {
        row.erase("ill_group");
        items.push_back(completedRow(std::move(row)));
    }
    return listAnswer(std::move(items), total, window);
}

Json detailItem(sqlite::Connection& db, const Scope& scope, const std::string& resource, const std::string& id) {
    const std::string table = tableOf(resource);
    const bool requests = isRequestResource(resource);
    // The settings record is named by its library.
    std::string sql = "SELECT * FROM " + table + " WHERE tenant_id = ? AND library_id = ? AND " +
                      (resource == "settings" ? "library_id" : "id") + " = ?";
    sqlite::Params args{scope.tenant, scope.library, id};
    if (requests) {
        sql += " AND direction = ?";
        args.emplace_back(resource);
    }
    const auto row = db.queryOne(sql, args);
    if (!row) fail("not_found");
    Json item = decodedRow(*row);

    std::string requestId;
    if (requests) {
        requestId = id;
    } else if (item.contains("request_id") && item["request_id"].is_string()) {
        requestId = item["request_id"].get<std::string>();
    }
    const sqlite::Params scoped{scope.tenant, scope.library};
    if (!requestId.empty()) {
        const sqlite::Params byRequest{scope.tenant, scope.library, requestId};
        const std::string where = " WHERE tenant_id = ? AND library_id = ? AND request_id = ?";
        item["shipments"] = decodedRows(db.query("SELECT * FROM ill_shipments" + where + " ORDER BY created_at DESC", byRequest));
        item["renewals"] = decodedRows(db.query("SELECT * FROM ill_renewals" + where + " ORDER BY created_at DESC", byRequest));
        item["fees"] = decodedRows(db.query("SELECT * FROM ill_fees" + where + " ORDER BY created_at DESC", byRequest));
        item["history"] = decodedRows(db.query("SELECT * FROM ill_events" + where + " ORDER BY id DESC", byRequest));
    } else if (resource == "partners") {
        const sqlite::Params byPartner{scope.tenant, scope.library, id};
        const std::string latest =
            "SELECT * FROM ill_requests WHERE tenant_id = ? AND library_id = ? AND partner_id = ? "
            "ORDER BY created_at DESC LIMIT 100";
        item["requests"] = decodedRows(db.query(latest, byPartner));
        sqlite::Params historyArgs{scope.tenant, scope.library, scope.tenant, scope.library, id};
        item["history"] = decodedRows(db.query(
            "SELECT * FROM ill_events WHERE tenant_id = ? AND library_id = ? AND request_id IN (SELECT id FROM "
            "ill_requests WHERE tenant_id = ? AND library_id = ? AND partner_id = ? ORDER BY created_at DESC LIMIT 100) "
            "ORDER BY id DESC LIMIT 250",
            historyArgs));
    }
    return Json{{"item", std::move(item)}};
}

}  // namespace shelvora::ill
