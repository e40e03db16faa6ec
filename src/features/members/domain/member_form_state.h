#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Member form and row actions: domain/member_form_state is the form without widgets (start values,
// fields of the chosen type, fees in minor units and the payment tab, the unsaved-changes
// fingerprint, the ordered save checks, the record and fee collection a save sends, the reset for
// the next member, numbered member-id settings requests); member_field_validation,
// member_generation_settings (member-id and e-mail cleaning and previews, over the member store's
// own cleaning functions), member_plan_fees (a plan rule as an amount, missing or unreadable) and
// member_row_actions (delete label, status switch, payment slip number, renewal offer and
// confirmation). presentation/member_form_dialog* shows the state on tabs; a new photo is
// compressed on a worker and written under a file name of its own, and the member's earlier photo
// is removed only after a successful save (a cancelled form removes the new file instead).
// members_page_rows.cpp holds the page's openers and row actions; texts are in
// core/localization/member_form_texts_*.

#include <optional>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/models/member.h"
#include "core/utils/calendar_date.h"
#include "features/members/domain/member_plan_fees.h"

// The state of the member form (add or edit one member) without any widget: what it starts
// with, the fields of the chosen type, fees and the payment tab, the unsaved-changes
// fingerprint, the save checks and the record a save sends. The dialog reads and writes it.
namespace shelvora {

// What the form is opened with.
struct MemberFormInputs {
    std::optional<Member> member;  // none: a new member
    std::string tenantId;
    std::vector<MemberType> memberTypes;
    std::vector<MembershipPlan> membershipPlans;
    std::vector<Library> libraries;
    std::optional<std::vector<std::string>> initialLibraryIds;
    MemberIdSettingsPreview memberIdSettings;
    MemberEmailSettingsPreview memberEmailSettings;
};

// What the form reads from the application's state.
struct MemberFormContext {
    std::optional<std::string> activeLibraryId;
    std::string adminDialingCode;
    std::string adminCountryIso;
    std::string adminCountry;
    bool mayRecordPayment = false;  // "accounts.payment.record"
    AppLanguage language = AppLanguage::English;
};

// The payment methods the form and the renewal dialog offer, in this order.
const std::vector<std::string>& memberPaymentMethods();

// The upload path a save hands to the member service: none unless the member is new or the
// photo changed, none for a blank path, else the path unchanged.
std::optional<std::string> memberProfileImageUploadPath(bool isNewMember, bool imageChanged,
                                                        const std::optional<std::string>& imagePath);

class MemberFormState {
public:
    enum Tab { SetupTab = 0, CommonDataTab, MoreDetailsTab, CustomDataTab, LibraryAccessTab, PaymentTab };

    // A failed save check: its message and the tab it makes current (when any).
    struct SaveProblem {
        std::string message;
        std::optional<int> tab;
    };

    MemberFormState(MemberFormInputs inputs, MemberFormContext context);

    // --- Edited state (the dialog writes these through the operations below or directly) ---
    std::optional<std::string> memberTypeId;
    std::optional<std::string> planId;
    std::string status = "active";
    std::vector<std::string> libraryIds;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    std::optional<std::string> imagePath;
    bool imageChanged = false;
    bool collectMembershipFee = false;
    std::string paymentMethod = "cash";
    std::optional<std::string> paymentLibraryId;
    std::string paymentReference;
    int tabIndex = 0;
    std::optional<std::string> errorMessage;
    std::optional<std::string> notice;

    const MemberFormInputs& inputs() const { return _inputs; }
    bool isEditing() const { return _inputs.member.has_value(); }

    // --- Derived values ---
    const MemberType& type() const;
    std::vector<MemberTypeField> fields() const;         // enabled, by display order
    std::vector<MemberTypeField> visibleFields() const;  // without "profile_image"
    std::vector<MemberTypeField> commonDataFields() const;
    std::vector<MemberTypeField> optionalFields() const;
    std::vector<MemberTypeField> customFields() const;
    const MembershipPlan* plan() const;
    MemberInitialFees fees() const;
    bool showPaymentTab() const;
    int tabCount() const;
    std::vector<Library> memberLibraries() const;  // the chosen libraries, in the page's order
    const MemberIdSettingsPreview& memberIdSettings() const { return _memberIdSettings; }
    const MemberEmailSettingsPreview& memberEmailSettings() const { return _memberEmailSettings; }
    bool memberIdIsAuto() const;
    bool emailIsAuto() const;
    // The member id the form shows, checks and sends.
    std::string effectiveMemberId() const;
    // The address the e-mail input shows in auto mode.
    std::string emailPreview() const;
    // The "Expiry Date" text: the member's own date while editing with the same plan, else today
    // plus the plan's "duration_days" (365 when missing or unreadable) as "YYYY-MM-DD".
    std::string expiryPreview(const CalendarDate& today) const;
    // The organization of the form's service calls.
    std::string tenantId() const;

    // --- Changes ---
    void changeMemberType(const std::string& id);
    void changePlan(const std::string& id);
    void setLibraryIds(std::vector<std::string> ids);
    void moveTab(int step);
    void setValue(const std::string& key, nlohmann::ordered_json value);
    // A photo taken over (already stored): the form holds its path.
    void setImage(const std::string& path);
    void setStatus(const std::string& value) { status = value.empty() ? "active" : value; }

    // --- Unsaved changes and checks ---
    std::string fingerprint() const;
    bool dirty() const { return fingerprint() != _initial; }
    std::optional<SaveProblem> saveProblem() const;
    bool formValid() const { return !saveProblem(); }

    // --- Save ---
    // The record to create or update.
    Member memberToSave() const;
    // The financial collection of a new member ("library_id", "payment_date", "method",
    // "reference"), only while the payment tab exists and the fee is collected. The responsible
    // staff member is the session's; the local services never read one from here.
    std::optional<nlohmann::ordered_json> financialCollection(const std::string& today) const;
    std::optional<std::string> uploadPath() const;
    // After an add: cleared for the next member of the same type and plan.
    void resetForNextMember(const std::string& createdNotice);

    // --- Settings ---
    // Numbers a member-id settings request; only the answer of the newest number is applied.
    int beginMemberIdSettingsRequest() { return ++_memberIdSettingsRequest; }
    bool isNewestMemberIdSettingsRequest(int request) const { return request == _memberIdSettingsRequest; }
    // Applies a member-id settings answer; false (and nothing changes) for an outdated one.
    bool applyMemberIdSettings(int request, const MemberIdSettingsPreview& preview);
    void applyMemberEmailSettings(const MemberEmailSettingsPreview& preview);

    // Helpers of the state, public for the dialog and tests.
    std::optional<std::string> preferredPaymentLibraryId() const;
    std::vector<std::string> defaultLibraries(const std::optional<std::string>& planId) const;
    void ensureDefaults();

private:
    nlohmann::ordered_json phonePayload(const std::string& phone, const std::string& dialingCode,
                                        const std::string& iso, const std::string& country) const;

    MemberFormInputs _inputs;
    MemberFormContext _context;
    MemberIdSettingsPreview _memberIdSettings;
    MemberEmailSettingsPreview _memberEmailSettings;
    int _memberIdSettingsRequest = 0;
    std::string _initial;
};

// Values compared for unsaved changes: texts trimmed, lists sorted by their JSON text, map keys
// sorted, recursively.
nlohmann::ordered_json normalizeMemberDraftValue(const nlohmann::ordered_json& value);

}  // namespace shelvora
