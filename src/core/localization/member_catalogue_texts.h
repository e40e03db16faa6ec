#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the member types and membership plans pages and their editors, and of the pending
// registrations and member service requests pages: one constant table per language.
struct MemberCatalogueTexts {
    // Shared
    std::string_view refresh, search, allStatuses, active, inactive, status, actions, auditHistory, activate,
        deactivate, edit, del, cancel, save, close, working, view, approve, reject;

    // Member types
    std::string_view typesTitle, addType, editType, typesSearchHint, typesEmpty, typeColumn, templateColumn,
        fieldsColumn, requiredColumn, typeTemplate, tabGeneral, tabDataFields, tabCustom, typeName, typeCode,
        description, defaultPassword, defaultPasswordChange, addCustomField, customFieldPrefix, fieldLabel,
        fieldType, required, unique, helpText, helpHint, selectionOptions, optionsNote, defaultValue,
        checkedByDefault, moveUp, moveDown, typeNameRequired, typePasswordRequired, typeLoadFailed, typeSaveFailed,
        typeCreated, typeUpdated, typeStatusUpdated, typeDeleted;

    // Membership plans
    std::string_view plansTitle, addPlan, editPlan, plansSearchHint, plansEmpty, planColumn, librariesColumn,
        borrowLimitColumn, validityColumn, clone, tabBasic, tabValidity, tabPricing, tabBorrowing, tabCollection,
        tabFacility, planName, planCode, libraries, planNameRequired, planCodeRequired, planLibraryRequired,
        planLoadFailed, planSaveFailed, planCreated, planUpdated, planStatusUpdated, planCloned, planDeleted;

    // Pending registrations
    std::string_view registrationsTitle, localModeNotice, allowNewRegistration, registrationsSearchHint,
        registrationsEmpty, applicant, contact, registrationDetails, message, approveTitle, approveNotice,
        memberIdOptional, fullName, email, phone, gender, dateOfBirth, address, selectMemberType, selectPlan,
        selectLibrary, internalNotes, rejectTitle, rejectPrompt, rejectReason, rejectHint, registrationApproved,
        registrationRejected, registrationSettingsSaved;

    // Member service requests
    std::string_view requestsTitle, requestType, allRequestTypes, requestsEmpty, member, subject, library, submitted,
        reviewRequest, deleteRequest, saveReview, replyToMember, reviewNote, deleteTitle, deleteWarning,
        deleteReason, typeToConfirm, requestUpdated, requestDeleted, requestsLoadFailed, reviewFailed, deleteFailed;

    // Request review panels and the registrations photo
    std::string_view memberNumber, updated, requestHistory, historyTruncated, noHistory, viewMemberDetails,
        noSubject, photo, loading, copy, copied, requestedLibrary, country;
};

const MemberCatalogueTexts& memberCatalogueTexts(AppLanguage language);

// The plan editor's caption of a rule in the language; `english` (the rule table's own caption)
// for English and for a key the catalogue does not know.
// A member service request's type or status label in the language ("enquiry", "in_review", ...);
// `english` for English and for a value the catalogue does not know.
std::string_view serviceRequestLabel(std::string_view value, std::string_view english, AppLanguage language);

std::string_view membershipRuleCaption(std::string_view ruleKey, std::string_view english, AppLanguage language);

}  // namespace shelvora
