#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/currency_service.h"
#include "core/utils/clock.h"

namespace shelvora {

// One row of a settings selection dialog.
struct SelectionOption {
    std::string value;  // what a choice stores
    std::string title;
    std::string subtitle;
};

// Answers whether an option matches the trimmed search text.
using SelectionPredicate = std::function<bool(const SelectionOption&, std::string_view query)>;

// Every zone with its label and its current time as a subtitle, in the zone list's order; built
// once per opening of the page (several hundred zones).
std::vector<SelectionOption> timezoneSelectionOptions(const Clock& clock);
// The supported date (or time) formats, each titled with the time now in `zone` written that
// way and subtitled with the format spelled for people.
std::vector<SelectionOption> dateFormatSelectionOptions(std::string_view zone, const Clock& clock);
std::vector<SelectionOption> timeFormatSelectionOptions(std::string_view zone, const Clock& clock);
// Every currency of the table: label, then "symbol - code".
std::vector<SelectionOption> currencySelectionOptions();
// Matches the currency's code and name, never its symbol.
bool currencyOptionMatches(const SelectionOption& option, std::string_view query);
// The currency a choice sets: the table's row for the code, else USD.
CurrencyOption currencyForChoice(std::string_view code);

// The indexes of the options the search text lists, in their order: all for a blank text; else
// those the predicate accepts, or without one those whose title, subtitle and value contain it
// (letter case ignored).
std::vector<std::size_t> filterSelectionOptions(const std::vector<SelectionOption>& options, std::string_view query,
                                                const SelectionPredicate& predicate = {});

}  // namespace shelvora
