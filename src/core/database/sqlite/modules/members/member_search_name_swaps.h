#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::members {
struct MemberListFilters;
struct MemberScope;
}  // namespace shelvora::members

// While a renamed type's or plan's members still hold its old name and code in their search
// texts (a rename note waits for the background rewrite), a search of all fields reads each such
// text as the rewrite will write it: the names part swapped for the current one, the rest as it
// stands. The swap is the rewrite's own (memberTextWithNames), so a member is found by the same
// needles before its batch is written as after it.
namespace shelvora::members {

// A member's text with the names part replaced: `stored` begins with the member's own pieces,
// then its type's and plan's names as `typeHeld` and `planHeld` say (blanks between, empty
// pieces left out); that head becomes the same with `typeNow` and `planNow`, the rest kept byte
// for byte. A text that begins with the current head already is answered as it is; one of
// another shape (none): nothing.
std::optional<std::string> memberTextWithNames(const std::optional<std::string>& stored, const std::string& ownText,
                                               const std::string& typeHeld, const std::string& typeNow,
                                               const std::string& planHeld, const std::string& planNow);

class MemberSearchNameSwaps {
public:
    // The names as a member's text holds them, by row id: now, and before the waiting rename.
    struct Names {
        std::string now;
        std::optional<std::string> held;
    };

    // The organization's types and plans with their current names, the renamed ones with the
    // names their members' texts held (notes of the upgrade, which knows none, are left out).
    // Empty when no such note waits.
    static MemberSearchNameSwaps pending(sqlite::Connection& db, const std::string& organization);

    bool empty() const { return _held.empty(); }
    // The names the renamed rows' members' texts may still hold: a text holding none of them
    // needs no swap.
    const std::vector<std::string>& heldNames() const { return _held; }
    // Whether the word occurs in the current names of a renamed row: every member of that row
    // holds it once its text is swapped.
    bool inRenamedNames(std::string_view word) const;

    // The text of a member of the type and plan (ids; "" for none) with own pieces `ownText`.
    std::string textNow(const std::string& stored, const std::string& ownText, const std::string& typeId,
                        const std::string& planId) const;

    // The swaps as one text, for a statement's bound value, and back.
    std::string encoded() const;
    static MemberSearchNameSwaps decoded(std::string_view text);

private:
    std::map<std::string, Names> _types;
    std::map<std::string, Names> _plans;
    std::vector<std::string> _held;
};

// Registers member_search_text_now(swaps, search_index, member_type_id, membership_plan_id,
// full_name, email, phone, phone_identity, status) on the connection, once: the member's text as
// MemberSearchNameSwaps::textNow reads it, `swaps` its encoded() form (bound once per statement).
void ensureMemberSearchTextFunction(sqlite::Connection& db);

// For a search of all fields: reads the swaps of the scope's organization into `kept` and has the
// scope's statements read the texts through them; nothing for another search or when none waits.
void searchThroughNameSwaps(MemberScope& scope, const MemberListFilters& filters, MemberSearchNameSwaps& kept);

}  // namespace shelvora::members
