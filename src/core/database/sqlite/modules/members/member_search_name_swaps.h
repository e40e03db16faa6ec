#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::members {
struct MemberListFilters;
struct MemberScope;
}  // namespace shelvora::members

// While a renamed type's or plan's members still hold its old name and code in their search
// texts (a rename note waits for the background rewrite), a search of all fields reads each text
// that holds them with the new name and code in their place, as the rewrite will write it: a
// member is found by the same needles before its batch is written as after it.
//
// The swap reads the text alone, so that a walk of the organization's texts stays on the search
// text's indexes (a read of each member's row would make the walk of 200,000 members take a
// second): a text holding the old name and code side by side (blanks about them) has their first
// such place swapped. A member of another type whose own text holds that pair too is read the
// same way until the rewrite ends.
namespace shelvora::members {

class MemberSearchNameSwaps {
public:
    // The waiting renames of the organization whose old names are known (notes of the upgrade,
    // which knows none, are left out). Empty when none waits.
    static MemberSearchNameSwaps pending(sqlite::Connection& db, const std::string& organization);

    bool empty() const { return _swaps.empty(); }
    // Whether the word occurs in the new names of a renamed row: every member of that row holds it
    // once its text is swapped, whatever the full-text index holds.
    bool inRenamedNames(std::string_view word) const;
    // The text with each renamed row's old names swapped for the new ones where they stand.
    std::string textNow(std::string_view stored) const;
    // The same into `text` when the stored text holds some old names; false (and `text` as it
    // was) when it holds none.
    bool swapInto(std::string_view stored, std::string& text) const;

    // The swaps as one text, for a statement's bound value, and back.
    std::string encoded() const;
    static MemberSearchNameSwaps decoded(std::string_view text);

private:
    std::vector<std::pair<std::string, std::string>> _swaps;  // old names, new names (text forms)
};

// Registers on the connection, once, member_search_text_now(swaps, search_index): the text as
// MemberSearchNameSwaps::textNow reads it; and member_search_text_has(swaps, search_index, part):
// text_contains of that text and part, without building the text but where it holds old names.
// `swaps` is the encoded() form, bound once per statement.
void ensureMemberSearchTextFunction(sqlite::Connection& db);

// For a search of all fields: reads the swaps of the scope's organization into `kept` and has the
// scope's statements read the texts through them; nothing for another search or when none waits.
void searchThroughNameSwaps(MemberScope& scope, const MemberListFilters& filters, MemberSearchNameSwaps& kept);

}  // namespace shelvora::members
