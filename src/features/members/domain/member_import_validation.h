#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/localization/member_import_texts.h"
#include "core/models/member.h"
#include "core/services/country_service.h"
#include "features/members/domain/member_import_dates.h"
#include "features/members/domain/member_import_rows.h"
#include "features/members/domain/member_import_spreadsheet.h"

namespace shelvora {

// What the rows are checked against: the organization's lists and settings the members page gave
// the import.
struct MemberImportContext {
    std::vector<MemberType> memberTypes;
    std::vector<MembershipPlan> membershipPlans;
    std::vector<Library> libraries;
    MemberIdSettingsPreview memberIdSettings;
    MemberEmailSettingsPreview memberEmailSettings;
    Country country;
    std::string dateFormat = "d/m/Y";

    // At least one member type and one membership plan.
    bool ready() const { return !memberTypes.empty() && !membershipPlans.empty(); }
};

// The members a file's rows may already name, found by Member ID or e-mail in lookup form. Also
// answers which members hold a unique value, so that a row is not a duplicate of the very member
// it updates.
class MemberImportExistingMembers {
public:
    MemberImportExistingMembers() = default;
    // The members a page has loaded, with all their field values; the first member in the given
    // order wins a key.
    explicit MemberImportExistingMembers(const std::vector<Member>& members);
    // The members the store found by Member ID, held under it (the one value they hold); a row's
    // Member ID then counts before its e-mail.
    explicit MemberImportExistingMembers(const std::vector<MemberImportMatch>& byMemberId);
    // The members the store found by e-mail, for the rows whose Member ID names nobody: each is
    // held under its e-mail too.
    void addEmailMatches(const std::vector<MemberImportMatch>& byEmail);

    // The id of the member the row names, or none.
    const std::string* find(const std::string& memberIdLookup, const std::string& emailLower) const;
    // Whether a member other than `exceptMemberId` holds the token for the field.
    bool heldByOther(const std::string& fieldKey, const std::string& token, const std::string& exceptMemberId) const;
    std::size_t size() const { return _ids.size(); }

private:
    // The first two members holding a token: enough to tell whether one other than a given
    // member holds it.
    struct Holders {
        std::size_t first = 0;
        std::optional<std::size_t> second;
    };
    using HolderMap = std::unordered_map<std::string, Holders>;
    void add(std::string id, std::string_view memberId);
    static void hold(HolderMap& holders, std::string token, std::size_t at);

    std::vector<std::string> _ids;
    bool _memberIdFirst = false;
    HolderMap _byMemberId;
    std::unordered_map<std::string, std::size_t> _byEmail;
    // Other field keys -> lookup token -> holders.
    std::unordered_map<std::string, HolderMap> _values;
};

// Finds the stored members with any of the Member IDs or e-mails; none when the mode has no such
// look-up (the page's loaded members stand in then).
using MemberImportMatchLookup = std::function<std::optional<std::vector<MemberImportMatch>>(
    const std::vector<std::string>& memberIds, const std::vector<std::string>& emails)>;

// The state of one check of all rows: the mode, the fixes and the images.
struct MemberImportPassState {
    std::string mode = "create";  // "create", "update" or "upsert"
    std::map<long long, MemberImportRowFix> fixes;
    std::vector<std::pair<std::string, MemberImportImage>> images;  // key -> image, archive order
    std::optional<std::string> importDateFormat;                   // settled for this spreadsheet
};

// Called with the percent after the first row, every 1000th row and the last.
using MemberImportPassProgress = std::function<void(int percent)>;

// Builds the preview rows of a spreadsheet. One object serves every pass over one dialog's
// inputs; a pass runs on a worker and answers the whole list.
class MemberImportValidator {
public:
    MemberImportValidator(MemberImportContext context, const MemberImportTexts& texts,
                          std::vector<Member> pageMembers = {}, MemberImportMatchLookup lookup = {});

    const MemberImportContext& context() const { return _context; }
    const MemberImportFieldCatalog& fields() const { return _fields; }

    // The date pattern of the spreadsheet: the settled one, else what the file's dates decide;
    // a decision that needs the user comes back with needsDecision set.
    MemberImportDateDecision resolveDateFormat(const MemberImportSpreadsheet& sheet,
                                               const std::optional<std::string>& importDateFormat) const;

    // Every row checked with a fresh duplicate set; the existing members are looked up once for
    // the whole file. `state.importDateFormat` must be settled (see resolveDateFormat).
    std::vector<MemberPreviewRow> buildRows(const MemberImportSpreadsheet& sheet, const MemberImportPassState& state,
                                            const MemberImportPassProgress& onProgress = {}) const;

    // The members of the file's Member IDs and e-mails (after fixes): through the look-up when
    // the mode has one, else the page's loaded members.
    MemberImportExistingMembers existingMembers(const MemberImportSpreadsheet& sheet,
                                                const MemberImportPassState& state) const;

    // The member type a cell names by id, code or name in lookup form; none for an empty cell.
    const MemberType* findType(std::string_view text) const;
    // An empty cell takes the first plan.
    const MembershipPlan* findPlan(std::string_view text) const;
    struct LibrarySelection {
        std::vector<const Library*> matched;
        std::vector<std::string> unmatched;
    };
    LibrarySelection resolveLibraries(std::string_view text) const;

private:
    struct PassData;
    MemberPreviewRow previewRow(const MemberImportRowFix* fix, const std::vector<std::string>& cells, long long rowNumber,
                                PassData& pass) const;

    MemberImportContext _context;
    const MemberImportTexts* _texts;
    std::vector<Member> _pageMembers;
    MemberImportMatchLookup _lookup;
    MemberImportFieldCatalog _fields;
};

}  // namespace shelvora
