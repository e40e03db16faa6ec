#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/modules/accounts/account_values.h"
#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/collection_items/periodical_register.h"
#include "core/database/sqlite/modules/interlibrary_loans/ill_exception.h"
#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/refusal_fields.h"
#include "core/localization/refusal_catalogue.h"
#include "core/localization/service_message_localizer.h"
#include "core/services/backend/unavailable_library_staff_services.h"
#include "core/services/backup_configuration.h"
#include "core/services/caller_failure_text.h"
#include "core/services/implementations/cloud/cloud_member_service_request_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/services/implementations/sqlite/sqlite_organization_calendar_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/file_credential_store.h"
#include "core/services/installation_key_store.h"
#include "core/services/software_update_service.h"
#include "core/services/storage_failure.h"
#include "core/utils/bounded_zip.h"
#include "core/utils/typed_date.h"
#include "core/utils/xlsx_reader.h"
#include "features/collection_manager/data/collection_import_file_reader.h"
#include "core/utils/field_bounds.h"
#include "support/memory_credential_store.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

constexpr AppLanguage kLanguages[] = {AppLanguage::English, AppLanguage::Bengali, AppLanguage::Arabic};
constexpr long long kSampleCounts[] = {0, 1, 2, 3, 11, 100, 101};

RefusalValues sampleValues(RefusalCode code, long long count) {
    RefusalValues values;
    for (std::string_view name : refusalValueNames(code)) {
        values.emplace_back(std::string(name), name == "count" ? std::to_string(count) : "V" + std::string(name));
    }
    return values;
}

// Whether the text holds a Latin letter outside the sample values it was given and the product's
// name, which every language's screens write as it is.
bool hasLatinLetterOutside(std::string text, RefusalValues values) {
    values.emplace_back("product", "Shelvora");
    for (const auto& value : values) {
        for (auto at = text.find(value.second); at != std::string::npos; at = text.find(value.second)) {
            text.erase(at, value.second.size());
        }
    }
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

TEST(RefusalCatalogue, EveryCodeReadsInEveryLanguageWithItsValuesAndNoEnglishLeftOver) {
    std::set<std::string_view> names;
    for (RefusalCode code : allRefusalCodes()) {
        const std::string_view name = refusalCodeName(code);
        SCOPED_TRACE(std::string(name));
        EXPECT_TRUE(names.insert(name).second) << "code named twice";
        EXPECT_EQ(refusalCodeNamed(name), code);
        for (long long count : kSampleCounts) {
            const RefusalValues values = sampleValues(code, count);
            const std::string english = refusalText(AppLanguage::English, code, values);
            for (AppLanguage language : kLanguages) {
                const std::string text = refusalText(language, code, values);
                EXPECT_FALSE(text.empty());
                EXPECT_EQ(text.find('{'), std::string::npos) << text;
                for (const auto& value : values) {
                    // A named value other than the count may not be dropped by a translation.
                    if (value.first != "count") EXPECT_NE(text.find(value.second), std::string::npos) << text;
                }
                if (language != AppLanguage::English) {
                    EXPECT_NE(text, english);
                    EXPECT_FALSE(hasLatinLetterOutside(text, values)) << text;
                }
            }
        }
    }
}

TEST(RefusalCatalogue, EnglishRenderingsAreTheStoresSentencesByteForByte) {
    struct Case {
        RefusalCode code;
        RefusalValues values;
        std::string sentence;
    };
    const std::vector<Case> cases{
        {RefusalCode::membership_plan_in_use, {{"count", "1"}},
         "This membership plan is assigned to 1 member and cannot be deleted."},
        {RefusalCode::membership_plan_in_use, {{"count", "3"}},
         "This membership plan is assigned to 3 members and cannot be deleted."},
        {RefusalCode::member_type_in_use, {{"count", "0"}}, "This member type is assigned to 0 members and cannot be deleted."},
        {RefusalCode::member_type_in_use, {{"count", "1"}}, "This member type is assigned to 1 member and cannot be deleted."},
        {RefusalCode::renewal_fine_unresolved, {}, "Resolve the outstanding overdue fine before renewing this item."},
        {RefusalCode::unexpected_failure, {}, kUnexpectedFailureText},
        {RefusalCode::database_disk_full, {}, kDatabaseDiskFullText},
        {RefusalCode::copy_already_circulating, {}, collection::kActiveCirculationMessage},
        {RefusalCode::policy_blocks_issue, {}, "Borrowing rule blocks issue for this item."},
        {RefusalCode::reading_room_only, {}, "Reading-room use only. This item must be returned today."},
        {RefusalCode::backup_no_free_space, {}, BackupMessages::kNoFreeSpace},
        {RefusalCode::backup_work_folder_full, {}, BackupMessages::kWorkFolderFull},
        {RefusalCode::backup_destination_full, {}, BackupMessages::kDestinationFull},
        {RefusalCode::backup_history_disk_full, {}, BackupMessages::kHistoryDiskFull},
        {RefusalCode::member_unavailable_for_library, {}, "Member is not available for this library."},
        {RefusalCode::assigned_plan_inactive, {},
         "The assigned Membership Plan is not active. Select an active plan before continuing."},
        {RefusalCode::copy_identifier_ambiguous, {},
         "This copy identifier exists in more than one library. Select a library or use the internal copy ID."},
        {RefusalCode::charge_not_pending, {}, "This charge is no longer pending. Refresh the row before continuing."},
        {RefusalCode::membership_plan_name_taken, {}, "A membership plan with this name already exists."},
        {RefusalCode::account_email_taken, {}, "An account with this email already exists."},
        {RefusalCode::member_type_default_password_required, {},
         "Set a default password in the selected member type before adding members."},
        {RefusalCode::invoice_payments_reverse_first, {}, "Reverse the payments of this invoice before cancelling it."},
        {RefusalCode::account_library_inaccessible, {}, "Select an accessible library for this account operation."},
        {RefusalCode::copy_status_not_issuable, {{"copy_status", "under repair"}},
         "This copy cannot be issued because its status is under repair."},
        {RefusalCode::field_required, {{"label", "Full Name"}}, "Full Name is required."},
        {RefusalCode::phone_country_code_included, {{"label", "Phone"}}, "Do not include the country code inside Phone."},
        {RefusalCode::field_choice_invalid, {{"label", "Gender"}}, "Select a valid Gender."},
        {RefusalCode::text_too_long, {{"label", "Address"}, {"max", "20,000"}}, "Address cannot exceed 20,000 characters."},
        {RefusalCode::import_member_exists, {}, "Member already exists for this import row."},
        {RefusalCode::return_fine_unresolved, {}, "Resolve the current overdue fine before completing this return."},
        {RefusalCode::copy_deletions_changed, {},
         "The staged copy deletions changed. Reload Copy Information and select the copies again."},
        {RefusalCode::account_quantity_out_of_range, {}, "Quantity must be between 1 and 10000."},
        // Sentences the stores also keep as named texts for other uses (preview warnings, bulk rows).
        {RefusalCode::item_restricted, {}, collection::kRestrictedItemMessage},
        {RefusalCode::item_reserved_for_other, {}, collection::kReservedForAnotherMemberMessage},
        {RefusalCode::circulation_transaction_not_found, {}, collection::kTransactionNotFoundMessage},
        {RefusalCode::import_job_not_found, {}, collection::kImportJobNotFoundMessage},
        {RefusalCode::import_job_cancelled, {}, collection::kImportJobCancelledMessage},
        {RefusalCode::import_job_finished, {}, collection::kImportJobFinishedMessage},
        {RefusalCode::library_not_in_local_data, {}, collection::kLibraryNotAvailableMessage},
        {RefusalCode::amounts_negative, {}, accounts::kNegativeRefused},
        {RefusalCode::responsible_staff_required, {}, accounts::kActorRequired},
        {RefusalCode::amount_too_large, {}, accounts::kTooLargeRefused},
        {RefusalCode::staff_library_required, {}, SqliteStaffAccountService::kNoLibrary},
        {RefusalCode::own_role_unchangeable, {}, SqliteStaffAccountService::kOwnRole},
        {RefusalCode::member_image_not_saved, {}, SqliteMemberService::kImageNotSaved},
        {RefusalCode::stock_check_shelf_busy, {}, "A selected shelf already has an open stock check. Continue that check first."},
        {RefusalCode::reading_room_closed_on_day, {}, reading_room::kClosedOnThisDay},
        {RefusalCode::reading_room_rate_invalid, {}, reading_room::kRateRefused},
        {RefusalCode::reading_room_item_still_attached, {{"accession", "ACC-77"}},
         "Active item attached! Please return/clear book ACC-77 before checking out the member."},
        {RefusalCode::backup_local_mode_only, {}, BackupMessages::kLocalModeOnly},
        {RefusalCode::backup_retention_out_of_range, {}, BackupMessages::kRetention},
        {RefusalCode::backup_interval_out_of_range, {}, BackupMessages::kInterval},
        {RefusalCode::backup_time_invalid, {}, BackupMessages::kTime},
        {RefusalCode::backup_weekday_invalid, {}, BackupMessages::kWeekday},
        {RefusalCode::backup_location_missing, {}, BackupMessages::kLocationMissing},
        {RefusalCode::backup_location_relative, {}, BackupMessages::kLocationRelative},
        {RefusalCode::backup_location_too_long, {}, BackupMessages::kLocationTooLong},
        {RefusalCode::backup_location_inside_app_data, {}, BackupMessages::kInsideAppData},
        {RefusalCode::backup_location_system_root, {}, BackupMessages::kSystemRoot},
        {RefusalCode::backup_location_not_writable, {}, BackupMessages::kNotWritable},
        {RefusalCode::backup_in_progress, {}, BackupMessages::kInProgress},
        {RefusalCode::backup_file_gone, {}, BackupMessages::kFileGone},
        {RefusalCode::backup_only_valid_kept, {}, BackupMessages::kOnlyValid},
        // Catalogue, imports and the shared refusals the stores also keep as named texts.
        {RefusalCode::organization_required, {}, collection::kTenantRequiredMessage},
        {RefusalCode::organization_and_library_required, {}, collection::kTenantAndLibraryRequiredMessage},
        {RefusalCode::copy_table_rows_limit, {}, collection::kCopyRowLimitMessage},
        {RefusalCode::marc_file_unparsable, {}, collection::kFatalMarcStagingMessage},
        {RefusalCode::marc_source_record_invalid, {}, collection::kInvalidMarcSourceMessage},
        {RefusalCode::collection_import_processing_limit, {}, collection::kImportProcessLimitMessage},
        {RefusalCode::periodical_register_forbidden, {}, collection::kPeriodicalRegisterRefusal},
        {RefusalCode::local_mode_unavailable, {}, kLocalServiceUnavailable},
        {RefusalCode::member_batch_delete_confirm_required, {{"word", "confirm"}}, SqliteMemberService::kBatchConfirmMessage},
        {RefusalCode::calendar_update_forbidden, {}, SqliteOrganizationCalendarService::kNoPermission},
        {RefusalCode::calendar_view_forbidden, {}, SqliteOrganizationCalendarService::kNoViewPermission},
        {RefusalCode::update_start_unsafe, {}, SoftwareUpdateService::kStartRefused},
        {RefusalCode::update_verification_failed, {}, SoftwareUpdateService::kVerificationFailed},
        {RefusalCode::backup_snapshot_not_created, {}, BackupSnapshot::kNotCreated},
        {RefusalCode::backup_snapshot_missing, {}, BackupSnapshot::kMissingOrEmpty},
        {RefusalCode::collection_import_file_kind_unsupported, {}, kCollectionImportUnsupportedFile},
        {RefusalCode::collection_import_json_without_rows, {}, kCollectionImportJsonWithoutRows},
        {RefusalCode::member_service_request_deletion_invalid, {}, CloudMemberServiceRequestService::kInvalidDeletion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(refusalText(AppLanguage::English, c.code, c.values), c.sentence);
        const StateError error = refusalError(c.code, c.values);
        EXPECT_STREQ(error.what(), c.sentence.c_str());
        EXPECT_EQ(error.refusalCode(), refusalCodeName(c.code));
    }
}

TEST(RefusalCatalogue, ArabicCountsTakeTheirOwnFormsAndBengaliOneForm) {
    const auto plan = [](AppLanguage language, long long count) {
        return refusalText(language, RefusalCode::membership_plan_in_use, {{"count", std::to_string(count)}});
    };
    EXPECT_EQ(plan(AppLanguage::Arabic, 1), "خطة العضوية هذه مسندة إلى عضو واحد ولا يمكن حذفها.");
    EXPECT_EQ(plan(AppLanguage::Arabic, 2), "خطة العضوية هذه مسندة إلى عضوين ولا يمكن حذفها.");
    EXPECT_EQ(plan(AppLanguage::Arabic, 3), "خطة العضوية هذه مسندة إلى 3 أعضاء ولا يمكن حذفها.");
    EXPECT_EQ(plan(AppLanguage::Arabic, 11), "خطة العضوية هذه مسندة إلى 11 عضوًا ولا يمكن حذفها.");
    EXPECT_EQ(plan(AppLanguage::Arabic, 100), "خطة العضوية هذه مسندة إلى 100 عضو ولا يمكن حذفها.");
    EXPECT_EQ(plan(AppLanguage::Bengali, 3), "এই মেম্বারশিপ প্ল্যানটি 3 জন সদস্যকে দেওয়া আছে, তাই মুছে ফেলা যাবে না।");
}

// A copy's stored status inside a refusal reads by its shown name; English keeps the store's word.
TEST(RefusalCatalogue, AStoredCopyStatusInsideARefusalReadsByItsName) {
    struct Case {
        AppLanguage language;
        const char* status;
        const char* expected;
    };
    const Case cases[] = {
        {AppLanguage::English, "under repair", "This copy cannot be issued because its status is under repair."},
        {AppLanguage::Arabic, "under repair", "لا يمكن إعارة هذه النسخة لأن حالتها قيد الإصلاح."},
        {AppLanguage::Bengali, "lost", "এই কপিটি ইস্যু করা যাবে না, কারণ এর অবস্থা হারানো।"},
        // A status the list does not hold stays as the store wrote it.
        {AppLanguage::Arabic, "in bindery", "لا يمكن إعارة هذه النسخة لأن حالتها in bindery."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(refusalText(c.language, RefusalCode::copy_status_not_issuable, {{"copy_status", c.status}}), c.expected);
    }
}

// A batch item's refusal travels as its sentence with its code and values beside it, and the screen
// says it by code, else by sentence (a "Bad state: " label dropped once translated), else as it came.
TEST(RefusalCatalogue, ABatchItemsRefusalReadsByCodeThenSentenceThenAsItCame) {
    nlohmann::ordered_json item{{"message", "Full Name is required."}};
    writeRefusalFields(item, refusalError(RefusalCode::field_required, {{"label", "Full Name"}}));
    EXPECT_EQ(item["code"], "field_required");
    EXPECT_EQ(refusalValuesAt(item), (RefusalValues{{"label", "Full Name"}}));
    nlohmann::ordered_json plain{{"message", "x"}};
    writeRefusalFields(plain, StateError("Member not found."));
    EXPECT_FALSE(plain.contains("code"));
    EXPECT_TRUE(refusalValuesAt(plain).empty());

    struct Case {
        AppLanguage language;
        std::string code;
        RefusalValues values;
        std::string sentence;
        std::string expected;
    };
    const std::vector<Case> cases{
        {AppLanguage::Arabic, "field_required", refusalValuesAt(item), "Full Name is required.", "Full Name مطلوب."},
        {AppLanguage::English, "field_required", refusalValuesAt(item), "Full Name is required.", "Full Name is required."},
        {AppLanguage::Bengali, "", {}, "Bad state: Member not found.", "সদস্য পাওয়া যায়নি।"},
        {AppLanguage::Arabic, "not_a_code", {}, "Member not found.", "لم يتم العثور على العضو."},
        {AppLanguage::Arabic, "", {}, "Bad state: A sentence nobody translated yet.", "Bad state: A sentence nobody translated yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(localizedRefusalText(c.language, c.code, c.values, c.sentence), c.expected);
    }
}

TEST(RefusalCatalogue, EveryInterlibraryLoanStoreCodeHasASentenceInEveryLanguage) {
    for (std::string_view code : kIllFailureCodes) {
        SCOPED_TRACE(std::string(code));
        const IllException refusal{std::string(code)};
        EXPECT_EQ(refusal.code(), code);
        for (AppLanguage language : kLanguages) {
            const auto text = refusalText(language, refusal.refusalCode(), {});
            ASSERT_TRUE(text.has_value());
            EXPECT_NE(*text, code);
        }
    }
}

TEST(RefusalCatalogue, FailureTextsSayCodedUncodedTechnicalAndUnknownFailuresInTheLanguage) {
    const StateError coded = refusalError(RefusalCode::membership_plan_in_use, {{"count", "2"}});
    const StateError uncodedKnown("Member not found.");
    const StateError unknown("A sentence nobody translated yet.");
    const sqlite::SqliteError technical(1, 1, "no such column: secret_column");
    const std::invalid_argument authentication("Current password is incorrect.");
    struct Case {
        const std::exception* error;
        AppLanguage language;
        std::string expected;
    };
    const std::vector<Case> cases{
        {&coded, AppLanguage::English, "This membership plan is assigned to 2 members and cannot be deleted."},
        {&coded, AppLanguage::Arabic, "خطة العضوية هذه مسندة إلى عضوين ولا يمكن حذفها."},
        {&coded, AppLanguage::Bengali, "এই মেম্বারশিপ প্ল্যানটি 2 জন সদস্যকে দেওয়া আছে, তাই মুছে ফেলা যাবে না।"},
        {&uncodedKnown, AppLanguage::English, "Member not found."},
        {&uncodedKnown, AppLanguage::Arabic, "لم يتم العثور على العضو."},
        {&unknown, AppLanguage::Bengali, "A sentence nobody translated yet."},
        {&technical, AppLanguage::English, kUnexpectedFailureText},
        {&technical, AppLanguage::Arabic, "حدث خطأ ما. يرجى المحاولة مرة أخرى."},
        {&authentication, AppLanguage::Bengali, "বর্তমান পাসওয়ার্ড ভুল।"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error->what());
        EXPECT_EQ(localizedFailureText(c.language, *c.error, "Test"), c.expected);
    }
    EXPECT_EQ(refusalCodeOf(coded), "membership_plan_in_use");
    EXPECT_FALSE(refusalCodeOf(uncodedKnown).has_value());
}

// Refusals thrown as error types that carry no code (a migration step, an archive check, an
// argument check) read in the screen's language by their sentence, and stay as thrown in English.
TEST(RefusalCatalogue, RefusalsOfOtherErrorTypesReadByTheirSentence) {
    const std::runtime_error migrated("This legacy database has already been migrated.");
    const std::runtime_error changed(
        "The legacy database changed while it was being copied. Close the previous program and try again.");
    const std::invalid_argument rows("Import must contain between 1 and 5000 rows.");
    const std::runtime_error zip("The selected image ZIP contains duplicate paths.");
    struct Case {
        const std::exception* error;
        AppLanguage language;
        std::string expected;
    };
    const std::vector<Case> cases{
        {&migrated, AppLanguage::English, "This legacy database has already been migrated."},
        {&migrated, AppLanguage::Arabic, "رُحّلت قاعدة البيانات السابقة هذه من قبل."},
        {&changed, AppLanguage::Bengali, "কপি করার সময় আগের ডাটাবেসটি বদলে গেছে। আগের প্রোগ্রামটি বন্ধ করে আবার চেষ্টা করুন।"},
        {&rows, AppLanguage::Arabic, "يجب أن يحتوي الاستيراد على 1 إلى 5000 صف."},
        {&zip, AppLanguage::Bengali, "বেছে নেওয়া ছবির জিপ ফাইলে একই পথ একাধিকবার আছে।"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error->what());
        EXPECT_EQ(localizedFailureText(c.language, *c.error, "Test"), c.expected);
    }
}

// The start-up refusals of the installation's key store, raised by the real store, read in the
// screen's language with the product's name kept.
TEST(RefusalCatalogue, KeyStoreRefusalsAtStartUpReadInTheScreensLanguage) {
    testing::TemporaryDirectory dir;
    auto keychain = std::make_shared<testing::MemoryCredentialStore>();
    InstallationKeyStore store(keychain, std::make_shared<FileCredentialStore>(dir.path() / "credentials.json"));
    const auto failureOf = [](const auto& attempt) -> std::string {
        try {
            attempt();
        } catch (const CredentialStoreError& error) {
            return error.what();
        }
        return {};
    };
    // A database that holds data and no key anywhere: nothing is minted.
    const std::string keyMissing = failureOf([&] { store.getOrCreate("database-key", false); });
    store.getOrCreate("database-key");  // recorded in the keychain
    keychain->failAll(true);
    const std::string keychainSilent = failureOf([&] { store.getOrCreate("database-key"); });
    ASSERT_FALSE(keyMissing.empty());
    ASSERT_FALSE(keychainSilent.empty());

    for (const std::string& sentence : {keyMissing, keychainSilent}) {
        SCOPED_TRACE(sentence);
        ASSERT_TRUE(refusalTextForSentence(AppLanguage::English, sentence));
        const std::runtime_error error(sentence);
        EXPECT_EQ(localizedFailureText(AppLanguage::English, error, "Test"), sentence);
        for (AppLanguage language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
            const std::string text = localizedFailureText(language, error, "Test");
            EXPECT_NE(text, sentence);
            EXPECT_FALSE(hasLatinLetterOutside(text, {}));
        }
    }
    const std::string bengali = localizedFailureText(AppLanguage::Bengali, std::runtime_error(keychainSilent), "Test");
    EXPECT_NE(bengali.find("Shelvora"), std::string::npos);
}

// The file readers' own refusals, raised by the real readers, read in the screen's language by
// their sentence while keeping their error types.
TEST(RefusalCatalogue, FileReaderRefusalsReadInTheScreensLanguage) {
    const auto failureOf = [](const auto& read) {
        try {
            read();
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr{};
    };
    const std::exception_ptr notWorkbook = failureOf([] { XlsxReader reader(std::string_view("plain text")); });
    const std::exception_ptr noArchive = failureOf([] {
        BoundedZip zip(std::filesystem::path("/nonexistent-shelvora-folder/photos.zip"), BoundedZipLimits{});
    });
    const std::exception_ptr wrongKind = failureOf([] { parseCollectionImportRows("rows.txt", "a,b"); });
    const std::exception_ptr noRows = failureOf([] { parseCollectionImportRows("rows.json", "{}"); });
    struct Case {
        std::exception_ptr failure;
        AppLanguage language;
        std::string expected;
    };
    const std::vector<Case> cases{
        {notWorkbook, AppLanguage::English, "The file is not an XLSX workbook (it is not a ZIP archive)."},
        {notWorkbook, AppLanguage::Arabic, "الملف ليس مصنف إكس إل إس إكس (ليس ملفًا مضغوطًا)."},
        {noArchive, AppLanguage::Bengali, "আর্কাইভটি পড়ার যোগ্য কোনো ফাইল নয়।"},
        {wrongKind, AppLanguage::Bengali, "সংগ্রহ আমদানির জন্য সিএসভি, জেসন, এক্সএলএসএক্স অথবা ওডিএস ফাইল ব্যবহার করুন।"},
        {wrongKind, AppLanguage::Arabic, "استخدم ملف سي إس في أو جيسون أو إكس إل إس إكس أو أو دي إس لاستيراد المجموعة."},
        {noRows, AppLanguage::Arabic, "يجب أن يحتوي استيراد جيسون على صفوف."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.failure);
        EXPECT_EQ(localizedFailureText(c.language, c.failure, "Test"), c.expected);
    }
    EXPECT_THROW(std::rethrow_exception(notWorkbook), XlsxReadError);
    EXPECT_THROW(std::rethrow_exception(noArchive), BoundedZipError);
}

// The refusals of the shared bounds (text length, search, closed lists, counts, date windows) read
// in the screen's language; in English they stay the bounds' own sentences byte for byte.
TEST(RefusalCatalogue, TheSharedBoundsRefusalsReadInEveryLanguage) {
    const auto failure = [](auto refuse) -> std::exception_ptr {
        try {
            refuse();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    struct Case {
        std::exception_ptr error;
        const char* english;
        const char* bengali;
        const char* arabic;
    };
    const std::vector<Case> cases{
        {failure([] { field_bounds::requireText("Guest name", field_bounds::TextKind::Name, std::string(256, 'a')); }),
         "Guest name cannot exceed 255 characters.", "Guest name 255 অক্ষরের বেশি হতে পারে না।",
         "لا يمكن أن يتجاوز Guest name 255 من الأحرف."},
        {failure([] {
             field_bounds::requireFields(nlohmann::ordered_json{{"notes", std::string(20001, 'n')}},
                                         {{"notes", "Notes", field_bounds::TextKind::Notes}});
         }),
         "Notes cannot exceed 20,000 characters.", "Notes 20,000 অক্ষরের বেশি হতে পারে না।",
         "لا يمكن أن يتجاوز Notes 20,000 من الأحرف."},
        {failure([] {
             const std::optional<std::string> search(std::string(501, 's'));
             field_bounds::requireSearchTexts({&search});
         }),
         "Search text can be at most 500 characters.", "অনুসন্ধানের লেখা সর্বোচ্চ 500 অক্ষরের হতে পারে।",
         "يمكن أن يتكون نص البحث من 500 حرف على الأكثر."},
        {failure([] { field_bounds::requireChoice("Status", std::optional<std::string>("nope"), {"active"}); }),
         "Status is not one of its choices.", "Status এর মানটি তালিকার কোনো বিকল্প নয়।",
         "قيمة Status ليست من الخيارات المتاحة."},
        {failure([] { field_bounds::requireCount(field_bounds::CountKind::SeatsPerTable, 501); }),
         "A table can have at most 500 seats.", "একটি টেবিলে সর্বোচ্চ 500টি আসন থাকতে পারে।",
         "يمكن أن تضم الطاولة 500 مقعد على الأكثر."},
        {failure([] { field_bounds::requireCount(field_bounds::CountKind::LoanDays, 90000); }),
         "A loan period can be at most 3,650 days.", "ধারের মেয়াদ সর্বোচ্চ 3,650 দিনের হতে পারে।",
         "يمكن أن تكون مدة الإعارة 3,650 يومًا على الأكثر."},
        {failure([] { typed_date::requireInWindow("Birthday", "1899-12-31"); }), "Birthday must fall from 1900 to 2199.",
         "Birthday অবশ্যই 1900 থেকে 2199 সালের মধ্যে হতে হবে।", "يجب أن يقع Birthday بين عامي 1900 و2199."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        ASSERT_TRUE(c.error);
        EXPECT_EQ(localizedFailureText(AppLanguage::English, c.error, "Test"), c.english);
        EXPECT_EQ(localizedFailureText(AppLanguage::Bengali, c.error, "Test"), c.bengali);
        EXPECT_EQ(localizedFailureText(AppLanguage::Arabic, c.error, "Test"), c.arabic);
    }
    // Every count's sentence is the catalogue's, so each one reads in the screen's language.
    for (auto kind : {field_bounds::CountKind::SeatsPerTable, field_bounds::CountKind::DisplayOrder,
                      field_bounds::CountKind::ReadingRoomMinutes, field_bounds::CountKind::AdvanceBookingDays,
                      field_bounds::CountKind::ActiveReservations, field_bounds::CountKind::LoanDays,
                      field_bounds::CountKind::ItemsPerMember}) {
        const std::string_view sentence = field_bounds::countRange(kind).sentence;
        SCOPED_TRACE(std::string(sentence));
        EXPECT_TRUE(refusalTextForSentence(AppLanguage::Arabic, sentence).has_value());
    }
}

TEST(RefusalCatalogue, TheServiceLocalizerKnowsRefusalCodesAndSentencesButKeepsEnglishMessages) {
    EXPECT_EQ(ServiceMessageLocalizer::localize(AppLanguage::Arabic, "whatever", std::string("role_forbidden")),
              "لا يسمح دور الموظف الحالي بتنفيذ هذا الإجراء.");
    EXPECT_EQ(ServiceMessageLocalizer::localize(AppLanguage::English, "Server words.", std::string("role_forbidden")),
              "Server words.");
    EXPECT_EQ(ServiceMessageLocalizer::localize(AppLanguage::Bengali, "Copy was not found."), "কপিটি পাওয়া যায়নি।");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
