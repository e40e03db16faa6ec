#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/errors/errors.h"
#include "core/errors/refusal.h"
#include "core/localization/app_language.h"

namespace shelvora {

// The one list of refusal codes the stores, services and pages raise. Each has an English sentence
// (the store's, byte for byte) and its Bengali and Arabic forms in the catalogue below.
#define SHELVORA_REFUSAL_CODES(X)                 \
    X(unexpected_failure)                         \
    X(database_disk_full)                         \
    X(role_forbidden)                             \
    X(cloud_unavailable)                          \
    X(database_not_open)                          \
    X(renewal_fine_unresolved)                    \
    X(renewal_fine_resolution_invalid)            \
    X(renewal_fine_payment_method_required)       \
    X(renewal_fine_reason_required)               \
    X(renewal_limit_reached)                      \
    X(renewal_disabled)                           \
    X(item_cannot_be_renewed)                     \
    X(no_active_loan)                             \
    X(borrowing_limit_reached)                    \
    X(reservation_limit_reached)                  \
    X(reservations_not_allowed)                   \
    X(reservation_already_active)                 \
    X(member_inactive)                            \
    X(membership_expired)                         \
    X(item_already_issued_to_member)              \
    X(copy_reserved_for_other)                    \
    X(copy_already_circulating)                   \
    X(due_date_in_past)                           \
    X(security_deposit_insufficient)              \
    X(payment_method_invalid)                     \
    X(payment_not_reversible)                     \
    X(policy_blocks_issue)                        \
    X(reading_room_only)                          \
    X(member_type_in_use)                         \
    X(membership_plan_in_use)                     \
    X(member_not_found)                           \
    X(member_id_required)                         \
    X(member_id_not_unique)                       \
    X(member_type_inactive)                       \
    X(membership_plan_inactive)                   \
    X(library_selection_required)                 \
    X(libraries_unavailable)                      \
    X(member_library_required)                    \
    X(copy_not_found)                             \
    X(inventory_session_inactive)                 \
    X(ill_partner_code_conflict)                  \
    X(ill_copy_unavailable)                       \
    X(ill_copy_required)                          \
    X(ill_renewal_unavailable)                    \
    X(ill_partner_unavailable)                    \
    X(ill_invalid_transition)                     \
    X(ill_invalid_payload)                        \
    X(ill_invalid_action)                         \
    X(ill_invalid_resource)                       \
    X(ill_not_found)                              \
    X(ill_forbidden)                              \
    X(ill_disabled)                               \
    X(ill_idempotency_conflict)                   \
    X(ill_version_conflict)                       \
    X(scheduled_access_revoked)                   \
    X(scheduled_recipient_unavailable)            \
    X(scheduled_invalid_recurrence)               \
    X(scheduled_saved_report_unavailable)         \
    X(scheduled_saved_scope_mismatch)             \
    X(scheduled_scope_changed)                    \
    X(scheduled_invalid_payload)                  \
    X(scheduled_not_found)                        \
    X(scheduled_invalid_action)                   \
    X(scheduled_run_not_retryable)                \
    X(backup_no_free_space)                       \
    X(backup_work_folder_full)                    \
    X(backup_destination_full)                    \
    X(backup_history_disk_full)                   \
    X(member_unavailable_for_library)             \
    X(member_lookup_not_found)                    \
    X(assigned_plan_inactive)                     \
    X(plan_excludes_collection)                   \
    X(plan_excludes_reading_room)                 \
    X(plan_excludes_digital_library)              \
    X(copy_identifier_ambiguous)                  \
    X(renewal_fine_reference_required)            \
    X(charge_waiver_reason_required)              \
    X(charge_not_pending)                         \
    X(membership_plan_not_found)                  \
    X(member_type_not_found)                      \
    X(membership_plan_name_taken)                 \
    X(membership_plan_code_taken)                 \
    X(account_email_taken)                        \
    X(account_phone_taken)                        \
    X(email_invalid)                              \
    X(member_plan_not_renewable)                  \
    X(member_type_default_password_required)      \
    X(invoice_not_found)                          \
    X(invoice_cancelled)                          \
    X(invoice_payments_reverse_first)             \
    X(invoice_locked)                             \
    X(amount_not_positive)                        \
    X(invoice_items_required)                     \
    X(account_library_inaccessible)               \
    X(account_record_not_found)                   \
    X(text_too_long)                              \
    X(text_too_long_unnamed)                      \
    X(search_text_too_long)                       \
    X(choice_not_listed)                          \
    X(seat_count_over_bound)                      \
    X(display_order_out_of_range)                 \
    X(reading_room_minutes_out_of_range)          \
    X(advance_booking_over_bound)                 \
    X(active_reservations_over_bound)             \
    X(loan_days_over_bound)                       \
    X(borrowing_limit_over_bound)                 \
    X(date_outside_window)                        \
    X(copy_status_not_issuable)                   \
    X(member_required)                            \
    X(return_condition_invalid)                   \
    X(return_date_invalid)                        \
    X(resolution_not_for_condition)               \
    X(amount_two_decimals)                        \
    X(settlement_reference_and_note_required)     \
    X(waiver_reason_required)                     \
    X(damaged_copy_state_required)                \
    X(replacement_copy_required)                  \
    X(fine_currencies_differ)                     \
    X(fine_currency_differs)                      \
    X(loan_already_completed)                     \
    X(return_fine_unresolved)                     \
    X(return_fine_amount_mismatch)                \
    X(loan_already_lost)                          \
    X(lost_resolution_invalid)                    \
    X(resolution_amount_negative)                 \
    X(resolution_amount_required)                 \
    X(collection_payment_method_required)         \
    X(resolution_date_in_future)                  \
    X(lost_record_changed)                        \
    X(lost_copy_no_longer_lost)                   \
    X(lost_item_no_longer_lost)                   \
    X(lost_copy_status_changed)                   \
    X(lost_copy_on_other_loan)                    \
    X(import_member_exists)                       \
    X(import_member_missing)                      \
    X(field_required)                             \
    X(field_not_number)                           \
    X(field_not_date)                             \
    X(field_not_unique)                           \
    X(phone_country_code_included)                \
    X(field_choice_invalid)                       \
    X(field_choices_invalid)                      \
    X(member_type_name_required)                  \
    X(member_type_password_required)              \
    X(member_type_name_taken)                     \
    X(member_type_code_taken)                     \
    X(plan_fee_not_collectible)                   \
    X(member_login_email_required)                \
    X(reset_default_password_missing)             \
    X(member_login_not_found)                     \
    X(member_unavailable)                         \
    X(member_unavailable_in_organization)         \
    X(copy_delete_reason_required)                \
    X(copy_delete_code_required)                  \
    X(copy_deletions_changed)                     \
    X(collection_item_not_found)                  \
    X(target_library_required)                    \
    X(target_library_not_found)                   \
    X(import_material_type_required)              \
    X(import_library_required)                    \
    X(import_job_closed)                          \
    X(import_staging_finished)                    \
    X(import_record_not_found)                    \
    X(invoice_total_negative)                     \
    X(account_item_type_required)                 \
    X(account_quantity_out_of_range)              \
    X(payment_date_invalid)                       \
    X(collection_amount_not_positive)             \
    X(expense_amount_not_positive)                \
    X(invoice_lines_total_mismatch)               \
    X(account_record_not_cancellable)             \
    X(account_document_not_found)                 \
    X(item_restricted)                            \
    X(title_copy_already_on_loan)                 \
    X(item_reserved_for_other)                    \
    X(circulation_transaction_not_found)          \
    X(lost_record_unavailable)                    \
    X(resolution_amount_over_limit)               \
    X(resolution_date_invalid)                    \
    X(lost_copy_unavailable)                      \
    X(selected_copy_unavailable)                  \
    X(copy_on_loan_report_from_desk)              \
    X(active_loan_unavailable)                    \
    X(return_permission_missing)                  \
    X(payment_permission_missing)                 \
    X(return_override_permission_missing)         \
    X(replacement_permission_missing)             \
    X(lost_condition_invalid)                     \
    X(payment_exceeds_balance)                    \
    X(invoice_changed_elsewhere)                  \
    X(amount_too_large)                           \
    X(amounts_negative)                           \
    X(material_title_required)                    \
    X(responsible_staff_required)                 \
    X(import_job_not_found)                       \
    X(import_job_cancelled)                       \
    X(import_job_finished)                        \
    X(catalog_record_required)                    \
    X(library_not_in_local_data)                  \
    X(copy_updates_required)                      \
    X(page_count_out_of_range)                    \
    X(member_id_generation_failed)                \
    X(member_email_generation_failed)             \
    X(membership_fee_context_required)            \
    X(stock_check_name_required)                  \
    X(stock_check_shelves_unknown)                \
    X(stock_check_shelf_required)                 \
    X(stock_check_shelf_busy)                     \
    X(stock_check_scan_required)                  \
    X(stock_check_shelf_choice_required)          \
    X(stock_check_identifier_ambiguous)           \
    X(stock_check_discrepancy_not_found)          \
    X(stock_check_unknown_identifier)             \
    X(stock_check_item_on_loan)                   \
    X(stock_check_verify_shelf_first)             \
    X(stock_check_session_not_found)              \
    X(shelf_code_required)                        \
    X(shelf_code_taken)                           \
    X(staff_library_required)                     \
    X(own_role_unchangeable)                      \
    X(staff_role_name_taken)                      \
    X(library_not_found)                          \
    X(member_image_not_saved)                 \
    X(reading_room_closing_before_opening)    \
    X(reading_room_weekly_hours_invalid)      \
    X(reading_room_weekly_hours_invalid_day)  \
    X(reading_room_hours_unreadable)          \
    X(reading_room_crosses_midnight)          \
    X(reading_room_closed_for_holiday)        \
    X(reading_room_closed_on_day)             \
    X(reading_room_closed_on_date)            \
    X(reading_room_outside_hours)             \
    X(reading_room_not_found)                 \
    X(reading_room_table_not_found)           \
    X(reading_room_seat_not_found)            \
    X(reading_room_identifier_taken)          \
    X(reading_room_position_unavailable)      \
    X(reading_room_seat_required)             \
    X(reading_room_scan_required)             \
    X(reading_room_member_not_present)        \
    X(reading_room_no_matching_copy)          \
    X(reading_room_not_in_house_item)         \
    X(reading_room_item_in_circulation)       \
    X(reading_room_item_already_lent)         \
    X(reading_room_in_house_loan_inactive)    \
    X(reading_room_name_required)             \
    X(reading_room_table_identifier_required) \
    X(reading_room_seat_identifier_required)  \
    X(reading_room_closure_date_invalid)      \
    X(reading_room_closure_date_out_of_reach) \
    X(reading_room_seat_count_invalid)        \
    X(reading_room_display_order_invalid)     \
    X(reading_room_membership_expired)        \
    X(reading_room_plan_excludes_access)      \
    X(reading_room_active_member_required)    \
    X(reading_room_reservation_time_invalid)  \
    X(reading_room_duration_outside_policy)   \
    X(reading_room_duration_off_slots)        \
    X(reading_room_reservations_unavailable)  \
    X(reading_room_start_in_past)             \
    X(reading_room_same_day_not_allowed)      \
    X(reading_room_outside_advance_period)    \
    X(reading_room_member_reservation_limit)  \
    X(reading_room_member_reservation_overlap) \
    X(reading_room_position_just_taken)       \
    X(reading_room_reservation_not_cancellable) \
    X(reading_room_reservation_not_checkable) \
    X(reading_room_payment_before_check_in)   \
    X(reading_room_already_checked_in)        \
    X(reading_room_library_member_required)   \
    X(reading_room_reserve_before_paid_check_in) \
    X(reading_room_use_current_reservation)   \
    X(reading_room_seated_or_reserved)        \
    X(reading_room_session_not_active)        \
    X(reading_room_item_still_attached)       \
    X(reading_room_durations_off_slot)        \
    X(reading_room_settings_not_whole)        \
    X(reading_room_setting_unknown)           \
    X(reading_room_rate_invalid)              \
    X(reading_room_date_invalid)              \
    X(reading_room_length_too_short)          \
    X(backup_local_mode_only)                 \
    X(backup_retention_out_of_range)          \
    X(backup_interval_out_of_range)           \
    X(backup_time_invalid)                    \
    X(backup_weekday_invalid)                 \
    X(backup_location_missing)                \
    X(backup_location_relative)               \
    X(backup_location_too_long)               \
    X(backup_location_inside_app_data)        \
    X(backup_location_system_root)            \
    X(backup_location_not_writable)           \
    X(backup_in_progress)                     \
    X(backup_file_gone)                       \
    X(backup_only_valid_kept)                 \
    X(notification_test_email_invalid)        \
    X(notification_mobile_not_international)  \
    X(notification_action_forbidden)          \
    X(notification_gateway_test_failed)       \
    X(notification_test_channel_mismatch)     \
    X(notification_test_not_sent)             \
    X(notification_whatsapp_consent_required) \
    X(notification_whatsapp_template_required) \
    X(notification_smtp_port_invalid)         \
    X(notification_smtp_host_invalid)         \
    X(notification_smtp_encryption_required)  \
    X(notification_recipient_email_invalid)   \
    X(library_picture_required)               \
    X(replacement_field_value_invalid)        \
    X(replacement_field_check_required)       \
    X(replacement_field_file_invalid)         \
    X(replacement_field_image_invalid)        \
    X(replacement_field_not_text)             \
    X(replacement_field_too_long)             \
    X(replacement_field_option_invalid)       \
    X(replacement_file_unprepared)            \
    X(replacement_image_unprepared)           \
    X(replacement_files_unprepared)           \
    X(replacement_hidden_field_locked)        \
    X(lost_loan_required)                     \
    X(lost_reference_too_long)                \
    X(lost_reason_too_long)                   \
    X(lost_retry_details_differ)              \
    X(lost_resolve_not_lost_loan)             \
    X(lost_check_in_not_lost_loan)            \
    X(copy_relation_exists)                   \
    X(retry_key_invalid)                      \
    X(return_retry_details_differ)            \
    X(charge_type_invalid)                    \
    X(charge_decision_unsupported)            \
    X(charge_reason_too_long)                 \
    X(card_list_not_found)                    \
    X(card_list_forbidden)                    \
    X(card_librarian_unknown)                 \
    X(card_list_name_required)                \
    X(card_list_members_required)             \
    X(card_list_name_taken)                   \
    X(printer_calibration_user_required)      \
    X(printer_profile_unavailable)            \
    X(printer_profile_name_too_long)          \
    X(printer_profile_name_taken)             \
    X(card_members_outside_scope)             \
    X(card_template_name_required)            \
    X(template_not_found)                     \
    X(card_template_name_taken)               \
    X(card_default_template_locked)           \
    X(print_label_job_not_found)              \
    X(material_type_name_required)            \
    X(material_type_name_taken)               \
    X(material_type_key_taken)                \
    X(material_type_not_found)                \
    X(calendar_date_invalid)                  \
    X(calendar_update_forbidden)              \
    X(calendar_reason_too_long)               \
    X(holiday_not_found)                      \
    X(calendar_no_working_day)                \
    X(staff_role_not_found)                   \
    X(built_in_role_unchangeable)             \
    X(built_in_role_undeletable)              \
    X(visitor_record_not_found)               \
    X(visitor_member_not_attached)            \
    X(visitor_already_checked_out)            \
    X(visitor_correction_reason_required)     \
    X(visitor_deletion_reason_required)       \
    X(visitor_guest_name_required)            \
    X(visitor_exit_before_entry)

enum class RefusalCode {
#define SHELVORA_REFUSAL_ENUM(name) name,
    SHELVORA_REFUSAL_CODES(SHELVORA_REFUSAL_ENUM)
#undef SHELVORA_REFUSAL_ENUM
};

// Every code, in table order, so tests can walk them.
std::span<const RefusalCode> allRefusalCodes();
// The code's stable text ("membership_plan_in_use").
std::string_view refusalCodeName(RefusalCode code);
std::optional<RefusalCode> refusalCodeNamed(std::string_view name);
// The names of the values the code's sentence takes ("count" for a plural one).
std::span<const std::string_view> refusalValueNames(RefusalCode code);

// The code's sentence in `language` with its named values filled in; a count value picks the
// language's plural form. A value left out stays as its "{name}".
std::string refusalText(AppLanguage language, RefusalCode code, const RefusalValues& values = {});
// The same for a code given as text; nothing for a code not in the table.
std::optional<std::string> refusalText(AppLanguage language, std::string_view code, const RefusalValues& values);

// A store error carrying the code, its values and its English sentence.
StateError refusalError(RefusalCode code, RefusalValues values = {});

// A refusal in `language`: by its code and values, else by its sentence (a "Bad state: " label
// before it dropped once translated), else as it came. English reads the sentence unchanged.
std::string localizedRefusalText(AppLanguage language, std::string_view code, const RefusalValues& values,
                                 std::string sentence);

// The sentence of a refusal that came without a code, in `language`, when it is one of the
// catalogue's fixed English sentences; nothing otherwise.
std::optional<std::string> refusalTextForSentence(AppLanguage language, std::string_view english);

}  // namespace shelvora
