#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "features/acquisition_manager/domain/acquisition_item.h"

// What the acquisition manager page shows of a record and which actions it offers, kept apart
// from the widgets so the rules read and test as plain functions.
namespace shelvora::acquisition_page {

// The eight tabs in the strip's order.
const std::vector<std::string>& resources();
bool isResource(std::string_view resource);
// "Add" belongs to vendors, requests, budgets and bills.
bool offersCreate(std::string_view resource);
// "acquisitions." + resource + ".manage".
std::string manageKey(std::string_view resource);

// Minor units as the whole units with exactly two decimals: 12550 → "125.50", -5 → "-0.05".
std::string minorUnitsText(long long units);
// "USD 1250.00" from "total_minor", else "allocated_minor"; empty when neither is a number.
std::string amountText(const AcquisitionItem& item);
// The status word's text; without one, Active/Inactive from "active"; else empty.
std::string statusText(AppLanguage language, const AcquisitionItem& item);
// The number, a line break and the title; only the title when there is no number.
std::string numberAndTitle(const AcquisitionItem& item);
// The trimmed e-mail and phone that are not blank, one per line.
std::string vendorContact(const AcquisitionItem& item);
// A receipt's order number, else its reference, else "Unavailable".
std::string receiptNumber(AppLanguage language, const AcquisitionItem& item);
// The number of pages for a total at a page size, rounded up (0 for no records).
int pageCount(long long total, int pageSize);

// One row action: the action word the editor runs ("print" and "delete" are the page's own),
// the label's text and whether it is the destructive entry.
struct RowAction {
    std::string action;
    std::string label;
    bool destructive = false;
};

// The row's menu for the tab, the listed status and the user's keys, in the menu's order.
std::vector<RowAction> rowActions(AppLanguage language, std::string_view resource, const AcquisitionItem& item,
                                  const std::function<bool(const std::string&)>& can);

}  // namespace shelvora::acquisition_page
