#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/iso_time.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

// The Library Cards page's rules that need no screen: which templates it shows and selects, how
// the card lists filter and sort, where a list detail keeps its members, and the step counts and
// texts of a generation run.
namespace shelvora::library_cards {

// A user key as the page's log lines show it: trimmed, "missing" when empty, longer than 6
// characters cut to its first 3, "..." and last 3, then "(len=N)".
std::string maskedUserKey(std::string_view key);

// The stored template records read one by one: a record that cannot be read is reported through
// `skipped` (its index and the reason) and left out, archived ones are dropped, and the starters
// fill in what the organization has not stored. No readable record: the starters alone.
std::vector<CardTemplate> templatesFromRecords(const std::vector<Json>& records,
                                               const std::function<void(std::size_t, const std::string&)>& skipped = {});

// Copies of the templates with exactly one marked as the selected default: the one named by `id`
// (blank counts as none), else the first already marked, else the first. An id that names no
// template falls straight to the first.
std::vector<CardTemplate> applySelectedDefaultTemplate(std::vector<CardTemplate> templates,
                                                       std::optional<std::string> id);
// The template to keep selected after a load: `current` while a template has it, else the marked
// default, else the first; none for no templates.
std::optional<std::string> selectionAfterLoad(const std::vector<CardTemplate>& templates,
                                              const std::optional<std::string>& current);
// The template with the id, else the first, else none.
const CardTemplate* selectedTemplate(const std::vector<CardTemplate>& templates, const std::optional<std::string>& id);

// A name no template in the list has yet, ignoring case: the trimmed base ("Card Template Copy"
// when blank), else the base followed by " 2", " 3" and so on, in the base's own case.
std::string uniqueTemplateDraftName(const std::vector<CardTemplate>& templates, std::string_view base);
// "template-" and the time in whole milliseconds.
std::string newTemplateDraftId(SystemTime now);
// The list once `stored` is saved in place of the template with `passedId` (at the top when the
// list has none).
std::vector<CardTemplate> templatesWithSaved(const std::vector<CardTemplate>& templates, const std::string& passedId,
                                             const CardTemplate& stored);
// Copies marked default exactly for `newDefault`'s id, that entry replaced by `newDefault`.
std::vector<CardTemplate> templatesWithDefault(const std::vector<CardTemplate>& templates,
                                               const CardTemplate& newDefault);
// The list without any template with the id.
std::vector<CardTemplate> templatesWithout(const std::vector<CardTemplate>& templates, const std::string& id);

// A card list's (or any record's) value as text: strings as they are, numbers written out, "" for
// none.
std::string recordText(const Json& record, std::string_view key);

struct CardListSort {
    std::string column = "updated_at";
    bool ascending = false;
};
// The same column turns the direction round; another column sorts ascending.
CardListSort sortToggled(const CardListSort& sort, const std::string& column);
// The lists whose name holds the query (trimmed, any letter case), sorted by the column: the
// member count by number, the other columns as text.
std::vector<Json> filteredCardLists(const std::vector<Json>& lists, std::string_view query, const CardListSort& sort);
// The lists whose id is ticked, in the order of `lists`.
std::vector<Json> selectedCardLists(const std::vector<Json>& lists, const std::vector<std::string>& ids);
// The sum of the lists' "members_count" (0 for one that is not a whole number).
long long totalCardListMembers(const std::vector<Json>& lists);
// Ticks an unticked id and unticks a ticked one, keeping the order of ticking.
std::vector<std::string> toggledSelection(std::vector<std::string> ids, const std::string& id);
// The ticked ids that some list still carries.
std::vector<std::string> prunedSelection(const std::vector<std::string>& ids, const std::vector<Json>& lists);

// The members of a card-list detail: the first of "members", "items" and "data" that is a list
// holding a map, else the same keys under "data" and then "list".
std::vector<Json> cardMembersFromDetail(const Json& detail);

// A stored time as the organization's date, "YYYY-MM-DD"; "-" for none or unreadable text. A
// date without a time is taken as written.
std::string cardListDate(const Json& value, std::string_view timezone);

// The steps of a run: S sides, R finishing steps (at least 4, else 12 % of S rounded up), T in all.
struct GenerationTotals {
    int sides = 0;
    int reserved = 0;
    int total = 1;
};
GenerationTotals generationTotals(long long members, bool hasBack);

// The output of the last run read back from the card settings: "png" or "print", else "pdf".
std::string initialOutputType(const Json& cardSettings);
// The error of a run as the dialog shows it: trimmed, without a leading "Exception:" or
// "Bad state:".
std::string friendlyGenerationError(std::string_view error);
// The name of a list, "Card Member List" for none.
std::string cardListName(const Json& list);
// A member's name for the progress line: "name", "full_name", "library_card_number", else "*".
std::string progressMemberName(const Json& member);

}  // namespace shelvora::library_cards
