#include "features/acquisition_manager/presentation/acquisition_page_rules.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "core/utils/money_amount.h"
#include "core/utils/text.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"

namespace shelvora::acquisition_page {
namespace {

using Json = AcquisitionItem::Json;

std::string acqCellText(const Json& values, const char* key) {
    const auto it = values.find(key);
    if (it == values.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool acqOneOf(std::string_view value, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), value) != words.end();
}

}  // namespace

std::string minorUnitsText(long long units) { return moneyMinorText(units); }

const std::vector<std::string>& resources() {
    static const std::vector<std::string> tabs{"vendors", "requests", "orders", "receipts",
                                               "budgets", "bills",    "events", "settings"};
    return tabs;
}

bool isResource(std::string_view resource) {
    const auto& tabs = resources();
    return std::find(tabs.begin(), tabs.end(), resource) != tabs.end();
}

bool offersCreate(std::string_view resource) { return acqOneOf(resource, {"vendors", "requests", "budgets", "bills"}); }

std::string manageKey(std::string_view resource) { return "acquisitions." + std::string(resource) + ".manage"; }

std::string amountText(const AcquisitionItem& item) {
    const Json& values = item.values();
    const Json* minor = nullptr;
    for (const char* key : {"total_minor", "allocated_minor"}) {
        const auto it = values.find(key);
        if (it != values.end() && it->is_number()) {
            minor = &*it;
            break;
        }
    }
    if (!minor) return {};
    const long long units = minor->is_number_float() ? static_cast<long long>(minor->get<double>()) : minor->get<long long>();
    return acqCellText(values, "currency_code") + " " + minorUnitsText(units);
}

std::string statusText(AppLanguage language, const AcquisitionItem& item) {
    const std::string status = item.status();
    if (!status.empty()) return std::string(acquisitionText(language, "statuses_" + status));
    const auto active = item.values().find("active");
    if (active == item.values().end()) return {};
    const bool on = active->is_boolean() ? active->get<bool>() : (active->is_number() && active->get<double>() != 0);
    return std::string(acquisitionText(language, on ? "statuses_active" : "statuses_inactive"));
}

std::string numberAndTitle(const AcquisitionItem& item) {
    const std::string number = acqCellText(item.values(), "number");
    return number.empty() ? item.title() : number + "\n" + item.title();
}

std::string vendorContact(const AcquisitionItem& item) {
    std::string lines;
    for (const char* key : {"email", "phone"}) {
        const std::string value = trim(acqCellText(item.values(), key));
        if (value.empty()) continue;
        if (!lines.empty()) lines += "\n";
        lines += value;
    }
    return lines;
}

std::string receiptNumber(AppLanguage language, const AcquisitionItem& item) {
    for (const char* key : {"order_number", "reference"}) {
        const std::string value = acqCellText(item.values(), key);
        if (!value.empty()) return value;
    }
    return std::string(acquisitionText(language, "prompts_unavailable"));
}

int pageCount(long long total, int pageSize) {
    if (total <= 0 || pageSize <= 0) return 0;
    return static_cast<int>((total + pageSize - 1) / pageSize);
}

std::vector<RowAction> rowActions(AppLanguage language, std::string_view resource, const AcquisitionItem& item,
                                  const std::function<bool(const std::string&)>& can) {
    const std::string status = item.status();
    const AcquisitionPageWords& words = acquisitionPageWords(language);
    std::vector<RowAction> menu;
    const auto add = [&](const std::string& action, const std::string& labelWord) {
        menu.push_back({action, std::string(acquisitionText(language, "actions_" + labelWord))});
    };
    // A workflow entry: shown when its status rule holds and the user holds its key.
    const auto step = [&](const char* action, const char* labelWord, const char* key, bool when) {
        if (when && can(key)) add(action, labelWord);
    };
    add("view", "view");
    if ((resource == "bills" && acqOneOf(status, {"recorded", "linked"})) || resource == "receipts") {
        menu.push_back({"print", std::string(words.printDocument)});
    }
    const bool editable = acqOneOf(resource, {"vendors", "budgets"}) ||
                          (resource == "requests" && acqOneOf(status, {"draft", "rejected"})) ||
                          (resource == "bills" && status == "draft");
    if (editable && can(manageKey(resource))) add("update", "edit");
    if (resource == "vendors" && can("acquisitions.vendors.manage")) {
        menu.push_back({"delete", std::string(words.deleteAction), true});
    }
    if (resource == "requests") {
        step("submit", "submit", "acquisitions.requests.manage", status == "draft");
        step("approve", "approve", "acquisitions.requests.approve", status == "submitted");
        step("reject", "reject", "acquisitions.requests.approve", status == "submitted");
        step("order", "createOrder", "acquisitions.orders.manage", status == "approved");
        step("cancel", "cancelDocument", "acquisitions.requests.manage",
             acqOneOf(status, {"draft", "submitted", "approved", "rejected"}));
    } else if (resource == "orders") {
        step("issue", "issue", "acquisitions.orders.manage", status == "draft");
        step("receive", "receive", "acquisitions.receipts.manage", acqOneOf(status, {"issued", "partially_received"}));
        step("complete", "complete", "acquisitions.orders.manage",
             acqOneOf(status, {"issued", "partially_received", "received"}));
        step("cancel", "cancelDocument", "acquisitions.orders.manage",
             acqOneOf(status, {"draft", "issued", "partially_received"}));
    } else if (resource == "bills") {
        step("record", "record", "acquisitions.bills.manage", status == "draft");
        step("cancel", "cancelDocument", "acquisitions.bills.manage", acqOneOf(status, {"draft", "recorded"}));
        step("link-expense", "linkExpense", "acquisitions.bills.manage", status == "recorded" && can("accounts.view"));
    } else if (resource == "receipts") {
        step("handoff", "handoff", "acquisitions.handoff.manage", true);
    }
    return menu;
}

}  // namespace shelvora::acquisition_page
