#include "features/interlibrary_loans/domain/ill_page_rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace shelvora::ill_page {
namespace {

using Actions = std::vector<std::string>;

const std::map<std::string, std::string>& illPermissionTable() {
    static const std::map<std::string, std::string> table{
        {"borrowing", "ill.requests.manage"}, {"lending", "ill.requests.manage"},
        {"shipments", "ill.shipments.manage"}, {"renewals", "ill.renewals.manage"},
        {"fees", "ill.fees.manage"},          {"partners", "ill.partners.manage"},
        {"history", "ill.view"},              {"settings", "ill.settings.manage"}};
    return table;
}

const std::map<std::string, std::string>& illStatusLabels() {
    static const std::map<std::string, std::string> labels{
        {"draft", "Draft"},
        {"requested", "Requested"},
        {"approved", "Approved"},
        {"rejected", "Rejected"},
        {"awaiting_shipment", "Awaiting shipment"},
        {"shipped", "Shipped"},
        {"in_transit", "In transit"},
        {"received", "Received"},
        {"issued_to_member", "Issued to member"},
        {"returned_to_borrowing_library", "Returned to borrowing library"},
        {"completed", "Completed"},
        {"cancelled", "Cancelled"},
        {"lost", "Lost"},
        {"damaged", "Damaged"},
        {"pending", "Pending"},
        {"ready_to_ship", "Ready to ship"},
        {"delivered", "Delivered"},
        {"returned", "Returned"},
        {"delayed", "Delayed"},
        {"unpaid", "Unpaid"},
        {"paid", "Paid"},
        {"upcoming", "Upcoming"},
        {"overdue", "Overdue"},
        {"returned_awaiting_shipment", "Returned awaiting shipment"}};
    return labels;
}

const std::map<std::string, std::string>& illActionLabels() {
    static const std::map<std::string, std::string> labels{
        {"submit", "Submit request"}, {"approve", "Approve"},
        {"reject", "Reject"},         {"cancel", "Cancel"},
        {"await-shipment", "Await shipment"}, {"mark-shipped", "Mark shipped"},
        {"receive", "Mark received"}, {"issue-member", "Issue to member"},
        {"return-member", "Member returned"}, {"complete", "Complete"},
        {"lost", "Mark lost"},        {"damaged", "Mark damaged"},
        {"ready", "Ready to ship"},   {"ship", "Ship"},
        {"transit", "In transit"},    {"deliver", "Delivered"},
        {"return", "Returned"},       {"delay", "Delayed"},
        {"pay", "Record payment"},    {"add-note", "Add communication note"},
        {"save", "Save"}};
    return labels;
}

// (section, status) → actions, in menu order.
const std::map<std::pair<std::string, std::string>, Actions>& illWorkflow() {
    static const std::map<std::pair<std::string, std::string>, Actions> table{
        {{"borrowing", "draft"}, {"submit", "cancel"}},
        {{"borrowing", "requested"}, {"approve", "reject", "cancel"}},
        {{"borrowing", "approved"}, {"await-shipment", "cancel"}},
        {{"borrowing", "awaiting_shipment"}, {"mark-shipped", "cancel"}},
        {{"borrowing", "shipped"}, {"receive", "lost"}},
        {{"borrowing", "received"}, {"issue-member", "complete", "damaged"}},
        {{"borrowing", "issued_to_member"}, {"return-member", "lost", "damaged"}},
        {{"borrowing", "returned_to_borrowing_library"}, {"complete"}},
        {{"lending", "draft"}, {"submit", "cancel"}},
        {{"lending", "requested"}, {"approve", "reject", "cancel"}},
        {{"lending", "approved"}, {"mark-shipped", "cancel"}},
        {{"lending", "shipped"}, {"receive", "lost"}},
        {{"lending", "received"}, {"complete", "damaged"}},
        {{"shipments", "pending"}, {"ready"}},
        {{"shipments", "ready_to_ship"}, {"ship"}},
        {{"shipments", "shipped"}, {"deliver", "delay", "lost"}},
        {{"shipments", "in_transit"}, {"deliver", "delay", "lost"}},
        {{"shipments", "delayed"}, {"deliver", "delay", "lost"}},
        {{"shipments", "delivered"}, {"return"}},
        {{"renewals", "requested"}, {"approve", "reject"}},
        {{"fees", "unpaid"}, {"pay"}}};
    return table;
}

}  // namespace

const std::vector<std::string>& sections() {
    static const std::vector<std::string> list{"borrowing", "lending", "shipments", "renewals",
                                               "fees",      "partners", "history",  "settings"};
    return list;
}

std::string permissionOf(const std::string& section) {
    const auto it = illPermissionTable().find(section);
    return it == illPermissionTable().end() ? "ill.view" : it->second;
}

bool isManaged(const std::string& section) { return section != "history" && section != "settings"; }

bool offersPartnerFilter(const std::string& section) { return section != "partners" && section != "history"; }

const std::vector<std::string>& statuses() {
    static const std::vector<std::string> list{"draft",
                                               "requested",
                                               "approved",
                                               "rejected",
                                               "awaiting_shipment",
                                               "shipped",
                                               "in_transit",
                                               "received",
                                               "issued_to_member",
                                               "returned_to_borrowing_library",
                                               "completed",
                                               "cancelled",
                                               "lost",
                                               "damaged",
                                               "pending",
                                               "ready_to_ship",
                                               "delivered",
                                               "returned",
                                               "delayed",
                                               "unpaid",
                                               "paid",
                                               "upcoming",
                                               "overdue",
                                               "returned_awaiting_shipment"};
    return list;
}

std::string statusLabel(const std::string& status) {
    const auto it = illStatusLabels().find(status);
    return it == illStatusLabels().end() ? status : it->second;
}

std::string actionLabel(const std::string& action) {
    const auto it = illActionLabels().find(action);
    return it == illActionLabels().end() ? action : it->second;
}

std::vector<std::string> availableActions(const std::string& section, const std::string& status, bool mayApprove) {
    const auto it = illWorkflow().find({section, status});
    if (it == illWorkflow().end()) return {};
    Actions actions;
    for (const std::string& action : it->second) {
        if (!mayApprove && (action == "approve" || action == "reject")) continue;
        actions.push_back(action);
    }
    return actions;
}

bool isDestructive(const std::string& action) {
    return action == "cancel" || action == "reject" || action == "lost" || action == "damaged";
}

bool takesNotes(const std::string& section, const std::string& status) {
    return (section == "borrowing" || section == "lending") && status != "completed" && status != "cancelled";
}

bool isTrue(const nlohmann::ordered_json& value) {
    return (value.is_boolean() && value.get<bool>()) || (value.is_number() && value.get<double>() == 1);
}

std::string fieldLabel(const std::string& key) {
    static const std::map<std::string, std::string> labels{
        {"name", "Library name"},
        {"code", "Code"},
        {"contact_person", "Contact person"},
        {"email", "Email"},
        {"phone", "Phone"},
        {"address", "Address"},
        {"website", "Website"},
        {"notes", "Notes"},
        {"lending_conditions", "Notes"},
        {"item_title", "Requested item"},
        {"item_identifier", "ISBN / Identifier"},
        {"quantity", "Quantity"},
        {"required_by", "Required by"},
        {"priority", "Priority"},
        {"shipment_type", "Shipment type"},
        {"direction", "Direction"},
        {"carrier", "Carrier"},
        {"tracking_number", "Tracking number"},
        {"expected_arrival_date", "Expected arrival"},
        {"requested_due_date", "Requested due date"},
        {"due_date", "Requested due date"},
        {"approved_due_date", "Requested due date"},
        {"reason", "Reason"},
        {"fee_type", "Fee type"},
        {"amount_minor", "Amount in minor units"},
        {"shipment_date", "Required by"},
        {"actual_arrival_date", "Required by"}};
    if (const auto it = labels.find(key); it != labels.end()) return it->second;
    std::string label = key;
    std::replace(label.begin(), label.end(), '_', ' ');
    return label;
}

std::vector<std::string> actionFields(const std::string& action) {
    if (action == "approve") return {"due_date", "lending_conditions"};
    if (action == "reject" || action == "cancel" || action == "lost" || action == "damaged") return {"reason"};
    if (action == "pay") return {"paid_date", "method", "payment_reference", "notes"};
    if (action == "add-note") return {"notes"};
    if (action == "ship") return {"shipment_date"};
    if (action == "deliver" || action == "return") return {"actual_arrival_date"};
    return {};
}

bool isDateField(const std::string& key) {
    static const std::set<std::string> dates{"due_date",      "paid_date",           "shipment_date",
                                             "actual_arrival_date", "required_by",   "expected_arrival_date",
                                             "requested_due_date"};
    return dates.count(key) > 0;
}

std::vector<CreateField> createFields(const std::string& resource) {
    if (resource == "partners") {
        return {{"name", "", true},  {"code", "", true},    {"contact_person", "", false}, {"email", "", false},
                {"phone", "", false}, {"address", "", false}, {"website", "", false},       {"notes", "", false}};
    }
    if (resource == "borrowing" || resource == "lending") {
        // Lending sends one of the library's own copies; a borrowing request is made before the
        // partner's item is catalogued here, so its copy is linked when there is one.
        std::vector<CreateField> fields{{"partner_id", "", true}, {"copy_id", "", resource == "lending"}};
        if (resource == "borrowing") fields.push_back({"member_id", "", false});
        for (CreateField field : std::vector<CreateField>{{"item_title", "", true},
                                                          {"item_identifier", "", false},
                                                          {"quantity", "1", false},
                                                          {"required_by", "", false},
                                                          {"priority", "normal", false},
                                                          {"notes", "", false}}) {
            fields.push_back(field);
        }
        return fields;
    }
    if (resource == "shipments") {
        return {{"request_id", "", true},    {"shipment_type", "outbound", false}, {"direction", "outgoing", false},
                {"carrier", "", false},      {"tracking_number", "", false},        {"expected_arrival_date", "", false},
                {"notes", "", false}};
    }
    if (resource == "renewals") return {{"request_id", "", true}, {"requested_due_date", "", true}, {"reason", "", false}};
    if (resource == "fees") {
        return {{"request_id", "", true},
                {"fee_type", "borrowing", false},
                {"amount_minor", "", true},
                {"currency_code", "{currency}", true},
                {"notes", "", false}};
    }
    return {};
}

std::optional<long long> wholeNumber(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    const std::string digits = text.substr(first, last - first);
    std::size_t start = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (digits.size() == start || digits.size() - start > 18) return std::nullopt;
    for (std::size_t index = start; index < digits.size(); ++index) {
        if (!std::isdigit(static_cast<unsigned char>(digits[index]))) return std::nullopt;
    }
    return std::stoll(digits);
}

std::string lookupTitle(bool member, const nlohmann::ordered_json& result) {
    const auto text = [&result](const char* key) -> std::string {
        const auto it = result.find(key);
        if (it == result.end() || it->is_null()) return "";
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    if (member) {
        for (const char* key : {"name", "fullName", "memberId"}) {
            if (!text(key).empty()) return text(key);
        }
        return "";
    }
    std::string code = text("accessionNumber");
    if (code.empty()) code = text("barcode");
    return code.empty() ? text("title") : text("title") + " · " + code;
}

bool isHiddenDetailField(const std::string& key, const nlohmann::ordered_json& value) {
    static const std::set<std::string> hidden{"id",          "tenant_id",       "library_id",
                                              "partner_id",  "request_id",      "catalog_id",
                                              "copy_id",     "member_id",       "circulation_transaction_id",
                                              "account_record_id", "created_by", "updated_by",
                                              "version",     "previous_json",   "current_json"};
    return hidden.count(key) > 0 || value.is_null() || value.is_array() || value.is_object();
}

const std::vector<std::string>& contextPermissions() {
    static const std::vector<std::string> keys{"ill.view",           "ill.requests.manage", "ill.requests.approve",
                                               "ill.shipments.manage", "ill.renewals.manage", "ill.fees.manage",
                                               "ill.partners.manage", "ill.settings.manage", "accounts.payment.record"};
    return keys;
}

}  // namespace shelvora::ill_page
