#include "features/settings/domain/organization_selection_options.h"

#include <span>

#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"
#include "features/settings/domain/organization_settings_form.h"

namespace shelvora {
namespace {

std::vector<SelectionOption> formatOptions(std::span<const std::string_view> formats, std::string_view zone,
                                           const Clock& clock) {
    std::vector<SelectionOption> options;
    options.reserve(formats.size());
    for (std::string_view format : formats) {
        options.push_back({std::string(format), TimezoneUtils::getTimeInTimezone(zone, format, clock),
                           TimezoneUtils::toReadableDateTimeFormat(format)});
    }
    return options;
}

// Lower-casing that leaves non-ASCII letters as they are; the zone and currency texts are Latin.
bool containsNoCase(std::string_view text, std::string_view needle) {
    return toLowerAscii(text).find(toLowerAscii(needle)) != std::string::npos;
}

}  // namespace

std::vector<SelectionOption> timezoneSelectionOptions(const Clock& clock) {
    std::vector<SelectionOption> options;
    for (const std::string& zone : TimezoneUtils::getAllTimezones(clock)) {
        options.push_back({zone, TimezoneUtils::getTimezoneSelectionLabel(zone, clock),
                           TimezoneUtils::getTimezoneSelectionSubtitle(zone, clock)});
    }
    return options;
}

std::vector<SelectionOption> dateFormatSelectionOptions(std::string_view zone, const Clock& clock) {
    return formatOptions(TimezoneUtils::allowedDateFormats(), zone, clock);
}

std::vector<SelectionOption> timeFormatSelectionOptions(std::string_view zone, const Clock& clock) {
    return formatOptions(TimezoneUtils::allowedTimeFormats(), zone, clock);
}

std::vector<SelectionOption> currencySelectionOptions() {
    std::vector<SelectionOption> options;
    for (const CurrencyOption& currency : CurrencyService::currencies()) {
        options.push_back({currency.code, currency.label(), currency.symbol + " - " + currency.code});
    }
    return options;
}

CurrencyOption currencyForChoice(std::string_view code) {
    if (auto found = CurrencyService::findByCode(code)) return *found;
    return OrganizationSettingsForm::defaultCurrency();
}

bool currencyOptionMatches(const SelectionOption& option, std::string_view query) {
    return containsNoCase(currencyForChoice(option.value).searchText(), query);
}

std::vector<std::size_t> filterSelectionOptions(const std::vector<SelectionOption>& options, std::string_view query,
                                                const SelectionPredicate& predicate) {
    const std::string wanted = trim(query);
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const SelectionOption& option = options[i];
        bool matches = wanted.empty();
        if (!matches && predicate) {
            matches = predicate(option, wanted);
        } else if (!matches) {
            matches = containsNoCase(option.title + " " + option.subtitle + " " + option.value, wanted);
        }
        if (matches) shown.push_back(i);
    }
    return shown;
}

}  // namespace shelvora
