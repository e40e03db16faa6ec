#include "core/localization/refusal_catalogue.h"

#include <array>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "core/localization/plural_forms.h"
#include "core/localization/service_message_localizer.h"
#include "core/localization/stored_value_names.h"

namespace shelvora {
namespace {

// One code's sentence in the three languages. A sentence that names "{count}" gives every form
// its language needs; the others give only `other`.
struct RefusalEntry {
    RefusalCode code;
    PluralForms english;
    PluralForms bengali;
    PluralForms arabic;

    const PluralForms& in(AppLanguage language) const {
        switch (language) {
            case AppLanguage::English: return english;
            case AppLanguage::Bengali: return bengali;
            case AppLanguage::Arabic: break;
        }
        return arabic;
    }
};

using C = RefusalCode;

// One form for every count: `other` holds the sentence.
constexpr PluralForms fixed(std::string_view sentence) { return PluralForms{{}, sentence}; }

constexpr std::array kRefusalEntries{
    RefusalEntry{C::unexpected_failure, fixed("Something went wrong. Please try again."),
                 fixed("কিছু একটা সমস্যা হয়েছে। অনুগ্রহ করে আবার চেষ্টা করুন।"),
                 fixed("حدث خطأ ما. يرجى المحاولة مرة أخرى.")},
    RefusalEntry{C::database_disk_full,
                 fixed("The disk holding the library database is full. Free some space, then try again."),
                 fixed("লাইব্রেরির ডাটাবেস যে ডিস্কে আছে সেটি পূর্ণ। কিছু জায়গা খালি করে আবার চেষ্টা করুন।"),
                 fixed("القرص الذي يحفظ قاعدة بيانات المكتبة ممتلئ. أفرغ بعض المساحة ثم حاول مرة أخرى.")},
    RefusalEntry{C::role_forbidden, fixed("The current staff role cannot perform this action."),
                 fixed("বর্তমান কর্মী ভূমিকা এই কাজটি করতে পারে না।"),
                 fixed("لا يسمح دور الموظف الحالي بتنفيذ هذا الإجراء.")},
    RefusalEntry{C::cloud_unavailable, fixed("The cloud service is not available."),
                 fixed("ক্লাউড পরিষেবা উপলভ্য নয়।"), fixed("الخدمة السحابية غير متاحة.")},
    RefusalEntry{C::database_not_open, fixed("The local database is not open."),
                 fixed("স্থানীয় ডাটাবেস খোলা নেই।"), fixed("قاعدة البيانات المحلية غير مفتوحة.")},
    RefusalEntry{C::renewal_fine_unresolved, fixed("Resolve the outstanding overdue fine before renewing this item."),
                 fixed("এই আইটেমটি নবায়নের আগে বকেয়া বিলম্ব জরিমানার নিষ্পত্তি করুন।"),
                 fixed("قم بتسوية غرامة التأخير المستحقة قبل تجديد هذه المادة.")},
    RefusalEntry{C::renewal_fine_resolution_invalid, fixed("Select a valid overdue fine resolution."),
                 fixed("বিলম্ব জরিমানা নিষ্পত্তির একটি সঠিক উপায় বেছে নিন।"),
                 fixed("اختر طريقة صحيحة لتسوية غرامة التأخير.")},
    RefusalEntry{C::renewal_fine_payment_method_required, fixed("Select how the overdue fine was collected."),
                 fixed("বিলম্ব জরিমানা কীভাবে আদায় করা হয়েছে তা বেছে নিন।"),
                 fixed("اختر طريقة تحصيل غرامة التأخير.")},
    RefusalEntry{C::renewal_fine_reason_required, fixed("Enter the reason for this fine resolution."),
                 fixed("এই জরিমানা নিষ্পত্তির কারণ লিখুন।"), fixed("أدخل سبب تسوية هذه الغرامة.")},
    RefusalEntry{C::renewal_limit_reached,
                 fixed("This item has reached the renewal limit in the member\u2019s Membership Plan."),
                 fixed("সদস্যের মেম্বারশিপ প্ল্যানে এই আইটেমের নবায়নের সীমা পূর্ণ হয়েছে।"),
                 fixed("بلغت هذه المادة حد التجديد في خطة عضوية العضو.")},
    RefusalEntry{C::renewal_disabled, fixed("Renewal is disabled by this Membership Plan."),
                 fixed("এই মেম্বারশিপ প্ল্যানে নবায়ন বন্ধ রয়েছে।"), fixed("التجديد معطل في خطة العضوية هذه.")},
    RefusalEntry{C::item_cannot_be_renewed, fixed("This item cannot be renewed."),
                 fixed("এই আইটেমটি নবায়ন করা যাবে না।"), fixed("لا يمكن تجديد هذه المادة.")},
    RefusalEntry{C::no_active_loan, fixed("No active loan was found for this item and member."),
                 fixed("এই আইটেম ও সদস্যের কোনো চলমান ধার পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على إعارة نشطة لهذه المادة وهذا العضو.")},
    RefusalEntry{C::borrowing_limit_reached,
                 fixed("This member has reached the borrowing limit in their Membership Plan."),
                 fixed("এই সদস্য তাঁর মেম্বারশিপ প্ল্যানের ধারের সীমায় পৌঁছেছেন।"),
                 fixed("بلغ هذا العضو حد الإعارة في خطة عضويته.")},
    RefusalEntry{C::reservation_limit_reached,
                 fixed("This member has reached the reservation limit in their Membership Plan."),
                 fixed("এই সদস্য তাঁর মেম্বারশিপ প্ল্যানের সংরক্ষণের সীমায় পৌঁছেছেন।"),
                 fixed("بلغ هذا العضو حد الحجز في خطة عضويته.")},
    RefusalEntry{C::reservations_not_allowed, fixed("Reservations are not allowed by this Membership Plan."),
                 fixed("এই মেম্বারশিপ প্ল্যানে সংরক্ষণের অনুমতি নেই।"), fixed("لا تسمح خطة العضوية هذه بالحجوزات.")},
    RefusalEntry{C::reservation_already_active,
                 fixed("This member already has an active reservation for this title."),
                 fixed("এই শিরোনামের জন্য এই সদস্যের ইতিমধ্যে একটি সক্রিয় সংরক্ষণ আছে।"),
                 fixed("لدى هذا العضو حجز نشط لهذا العنوان بالفعل.")},
    RefusalEntry{C::member_inactive, fixed("This member is not active and cannot use circulation services."),
                 fixed("এই সদস্য সক্রিয় নন, তাই ধার ও ফেরতের পরিষেবা ব্যবহার করতে পারবেন না।"),
                 fixed("هذا العضو غير نشط ولا يمكنه استخدام خدمات الإعارة.")},
    RefusalEntry{C::membership_expired, fixed("This membership has expired. Renew the membership before continuing."),
                 fixed("এই সদস্যপদের মেয়াদ শেষ হয়েছে। এগিয়ে যাওয়ার আগে সদস্যপদ নবায়ন করুন।"),
                 fixed("انتهت صلاحية هذه العضوية. جدّد العضوية قبل المتابعة.")},
    RefusalEntry{C::item_already_issued_to_member,
                 fixed("This item is already issued to this member. You can renew it instead."),
                 fixed("এই আইটেমটি ইতিমধ্যে এই সদস্যকে দেওয়া আছে। এর বদলে আপনি এটি নবায়ন করতে পারেন।"),
                 fixed("هذه المادة معارة لهذا العضو بالفعل. يمكنك تجديدها بدلًا من ذلك.")},
    RefusalEntry{C::copy_reserved_for_other, fixed("This copy is reserved for another member."),
                 fixed("এই কপিটি অন্য একজন সদস্যের জন্য সংরক্ষিত।"), fixed("هذه النسخة محجوزة لعضو آخر.")},
    RefusalEntry{C::copy_already_circulating, fixed("This copy already has an active circulation."),
                 fixed("এই কপিটির একটি চলমান লেনদেন আগে থেকেই আছে।"), fixed("لهذه النسخة إعارة نشطة بالفعل.")},
    RefusalEntry{C::due_date_in_past, fixed("The requested due date cannot be earlier than now."),
                 fixed("অনুরোধ করা ফেরতের তারিখ এখনকার আগে হতে পারে না।"),
                 fixed("لا يمكن أن يكون تاريخ الاستحقاق المطلوب قبل الآن.")},
    RefusalEntry{C::security_deposit_insufficient, fixed("The member security deposit balance is insufficient."),
                 fixed("সদস্যের জামানতের ব্যালান্স যথেষ্ট নয়।"), fixed("رصيد تأمين العضو غير كافٍ.")},
    RefusalEntry{C::payment_method_invalid, fixed("Select a valid payment method."),
                 fixed("একটি সঠিক পেমেন্ট পদ্ধতি বেছে নিন।"), fixed("اختر طريقة دفع صحيحة.")},
    RefusalEntry{C::payment_not_reversible, fixed("Payment cannot be reversed."), fixed("পেমেন্টটি ফেরানো যাবে না।"),
                 fixed("لا يمكن عكس الدفعة.")},
    RefusalEntry{C::policy_blocks_issue, fixed("Borrowing rule blocks issue for this item."),
                 fixed("ধারের নিয়ম এই আইটেমটি দেওয়া আটকে দিয়েছে।"), fixed("تمنع قاعدة الإعارة إعارة هذه المادة.")},
    RefusalEntry{C::reading_room_only, fixed("Reading-room use only. This item must be returned today."),
                 fixed("শুধু পাঠকক্ষে ব্যবহারের জন্য। এই আইটেমটি আজই ফেরত দিতে হবে।"),
                 fixed("للاستخدام في قاعة المطالعة فقط. يجب إرجاع هذه المادة اليوم.")},
    RefusalEntry{C::member_type_in_use,
                 {"This member type is assigned to {count} member and cannot be deleted.",
                  "This member type is assigned to {count} members and cannot be deleted."},
                 fixed("এই সদস্যের ধরনটি {count} জন সদস্যকে দেওয়া আছে, তাই মুছে ফেলা যাবে না।"),
                 {"نوع العضو هذا مسند إلى عضو واحد ولا يمكن حذفه.", "نوع العضو هذا مسند إلى {count} عضو ولا يمكن حذفه.",
                  {}, "نوع العضو هذا مسند إلى عضوين ولا يمكن حذفه.",
                  "نوع العضو هذا مسند إلى {count} أعضاء ولا يمكن حذفه.",
                  "نوع العضو هذا مسند إلى {count} عضوًا ولا يمكن حذفه."}},
    RefusalEntry{C::membership_plan_in_use,
                 {"This membership plan is assigned to {count} member and cannot be deleted.",
                  "This membership plan is assigned to {count} members and cannot be deleted."},
                 fixed("এই মেম্বারশিপ প্ল্যানটি {count} জন সদস্যকে দেওয়া আছে, তাই মুছে ফেলা যাবে না।"),
                 {"خطة العضوية هذه مسندة إلى عضو واحد ولا يمكن حذفها.",
                  "خطة العضوية هذه مسندة إلى {count} عضو ولا يمكن حذفها.", {},
                  "خطة العضوية هذه مسندة إلى عضوين ولا يمكن حذفها.",
                  "خطة العضوية هذه مسندة إلى {count} أعضاء ولا يمكن حذفها.",
                  "خطة العضوية هذه مسندة إلى {count} عضوًا ولا يمكن حذفها."}},
    RefusalEntry{C::member_not_found, fixed("Member not found."), fixed("সদস্য পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على العضو.")},
    RefusalEntry{C::member_id_required, fixed("Member ID is required."), fixed("সদস্য আইডি আবশ্যক।"),
                 fixed("معرّف العضو مطلوب.")},
    RefusalEntry{C::member_id_not_unique, fixed("Member ID must be unique."), fixed("সদস্য আইডি অনন্য হতে হবে।"),
                 fixed("يجب أن يكون معرّف العضو فريدًا.")},
    RefusalEntry{C::member_type_inactive, fixed("Please select an active member type."),
                 fixed("অনুগ্রহ করে একটি সক্রিয় সদস্যের ধরন বেছে নিন।"), fixed("يرجى اختيار نوع عضو نشط.")},
    RefusalEntry{C::membership_plan_inactive, fixed("Please select an active membership plan."),
                 fixed("অনুগ্রহ করে একটি সক্রিয় মেম্বারশিপ প্ল্যান বেছে নিন।"), fixed("يرجى اختيار خطة عضوية نشطة.")},
    RefusalEntry{C::library_selection_required, fixed("Please select at least one library."),
                 fixed("অনুগ্রহ করে অন্তত একটি লাইব্রেরি বেছে নিন।"), fixed("يرجى اختيار مكتبة واحدة على الأقل.")},
    RefusalEntry{C::libraries_unavailable, fixed("One or more selected libraries are unavailable."),
                 fixed("বেছে নেওয়া এক বা একাধিক লাইব্রেরি উপলভ্য নয়।"),
                 fixed("مكتبة واحدة أو أكثر من المكتبات المختارة غير متاحة.")},
    RefusalEntry{C::member_library_required, fixed("Select a library assigned to this member."),
                 fixed("এই সদস্যকে দেওয়া একটি লাইব্রেরি বেছে নিন।"), fixed("اختر مكتبة مسندة إلى هذا العضو.")},
    RefusalEntry{C::copy_not_found, fixed("Copy was not found."), fixed("কপিটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على النسخة.")},
    RefusalEntry{C::inventory_session_inactive, fixed("This inventory session is no longer active."),
                 fixed("এই স্টক যাচাই সেশনটি আর সক্রিয় নেই।"), fixed("جلسة الجرد هذه لم تعد نشطة.")},
    RefusalEntry{C::ill_partner_code_conflict, fixed("Another partner already uses this code. Enter a different code."),
                 fixed("অন্য একটি অংশীদার এই কোডটি ইতিমধ্যে ব্যবহার করছে। অন্য একটি কোড দিন।"),
                 fixed("يستخدم شريك آخر هذا الرمز بالفعل. أدخل رمزًا مختلفًا.")},
    RefusalEntry{C::ill_copy_unavailable, fixed("The chosen copy is not available to lend. Choose another copy."),
                 fixed("বেছে নেওয়া কপিটি ধার দেওয়ার জন্য উপলভ্য নয়। অন্য একটি কপি বেছে নিন।"),
                 fixed("النسخة المختارة غير متاحة للإعارة. اختر نسخة أخرى.")},
    RefusalEntry{C::ill_copy_required, fixed("Choose the copy to lend."), fixed("ধার দেওয়ার কপিটি বেছে নিন।"),
                 fixed("اختر النسخة المراد إعارتها.")},
    RefusalEntry{C::ill_renewal_unavailable, fixed("This loan cannot be renewed now."),
                 fixed("এই ধারটি এখন নবায়ন করা যাবে না।"), fixed("لا يمكن تجديد هذه الإعارة الآن.")},
    RefusalEntry{C::ill_partner_unavailable, fixed("The chosen partner is not active. Choose an active partner."),
                 fixed("বেছে নেওয়া অংশীদারটি সক্রিয় নয়। একটি সক্রিয় অংশীদার বেছে নিন।"),
                 fixed("الشريك المختار غير نشط. اختر شريكًا نشطًا.")},
    RefusalEntry{C::ill_invalid_transition,
                 fixed("This action does not fit the request's current status. Refresh to see its latest status."),
                 fixed("অনুরোধটির বর্তমান অবস্থায় এই কাজটি করা যায় না। সর্বশেষ অবস্থা দেখতে রিফ্রেশ করুন।"),
                 fixed("لا يناسب هذا الإجراء الحالة الحالية للطلب. حدّث الصفحة لرؤية أحدث حالة له.")},
    RefusalEntry{C::ill_invalid_payload, fixed("Some details are missing or not valid. Check the form and try again."),
                 fixed("কিছু তথ্য অনুপস্থিত বা সঠিক নয়। ফর্মটি পরীক্ষা করে আবার চেষ্টা করুন।"),
                 fixed("بعض التفاصيل ناقصة أو غير صالحة. راجع النموذج وحاول مرة أخرى.")},
    RefusalEntry{C::ill_invalid_action, fixed("This action is not available here."), fixed("এই কাজটি এখানে করা যায় না।"),
                 fixed("هذا الإجراء غير متاح هنا.")},
    RefusalEntry{C::ill_invalid_resource, fixed("This list is not available."), fixed("এই তালিকাটি উপলভ্য নয়।"),
                 fixed("هذه القائمة غير متاحة.")},
    RefusalEntry{C::ill_not_found, fixed("This record no longer exists. Refresh the list."),
                 fixed("এই রেকর্ডটি আর নেই। তালিকাটি রিফ্রেশ করুন।"), fixed("لم يعد هذا السجل موجودًا. حدّث القائمة.")},
    RefusalEntry{C::ill_forbidden, fixed("The current staff role cannot perform this action."),
                 fixed("বর্তমান কর্মী ভূমিকা এই কাজটি করতে পারে না।"),
                 fixed("لا يسمح دور الموظف الحالي بتنفيذ هذا الإجراء.")},
    RefusalEntry{C::ill_disabled, fixed("Interlibrary loans are turned off for this library."),
                 fixed("এই লাইব্রেরির জন্য আন্তঃলাইব্রেরি ধার বন্ধ রয়েছে।"),
                 fixed("الإعارة بين المكتبات معطلة لهذه المكتبة.")},
    RefusalEntry{C::ill_idempotency_conflict,
                 fixed("This action was already sent with different details. Refresh and try again."),
                 fixed("এই কাজটি ভিন্ন তথ্যসহ আগেই পাঠানো হয়েছে। রিফ্রেশ করে আবার চেষ্টা করুন।"),
                 fixed("أُرسل هذا الإجراء من قبل بتفاصيل مختلفة. حدّث الصفحة وحاول مرة أخرى.")},
    RefusalEntry{C::ill_version_conflict,
                 fixed("Someone else changed this record. Refresh to see the latest version, then try again."),
                 fixed("অন্য কেউ এই রেকর্ডটি পরিবর্তন করেছেন। সর্বশেষ সংস্করণ দেখতে রিফ্রেশ করুন, তারপর আবার চেষ্টা করুন।"),
                 fixed("غيّر شخص آخر هذا السجل. حدّث الصفحة لرؤية أحدث نسخة ثم حاول مرة أخرى.")},
    RefusalEntry{C::scheduled_access_revoked,
                 fixed("You no longer have permission for this report or one of its libraries."),
                 fixed("এই প্রতিবেদন বা এর কোনো গ্রন্থাগারের অনুমতি আপনার আর নেই।"),
                 fixed("لم تعد لديك صلاحية لهذا التقرير أو لإحدى مكتباته.")},
    RefusalEntry{C::scheduled_recipient_unavailable,
                 fixed("A recipient can no longer receive this report. Choose recipients who have access."),
                 fixed("একজন প্রাপক আর এই প্রতিবেদন পেতে পারেন না। যাঁদের অনুমতি আছে এমন প্রাপক বেছে নিন।"),
                 fixed("لم يعد بإمكان أحد المستلمين تلقي هذا التقرير. اختر مستلمين لديهم صلاحية.")},
    RefusalEntry{C::scheduled_invalid_recurrence, fixed("Choose a valid repeat setting for this schedule."),
                 fixed("এই সময়সূচির জন্য পুনরাবৃত্তির একটি সঠিক বিকল্প বেছে নিন।"),
                 fixed("اختر إعداد تكرار صالحًا لهذا الجدول.")},
    RefusalEntry{C::scheduled_saved_report_unavailable,
                 fixed("The saved report is no longer available. Choose another saved report."),
                 fixed("সংরক্ষিত প্রতিবেদনটি আর উপলভ্য নয়। অন্য একটি সংরক্ষিত প্রতিবেদন বেছে নিন।"),
                 fixed("لم يعد التقرير المحفوظ متاحًا. اختر تقريرًا محفوظًا آخر.")},
    RefusalEntry{C::scheduled_saved_scope_mismatch,
                 fixed("The libraries of this schedule do not match the saved report. Review the selected libraries."),
                 fixed("এই সময়সূচির গ্রন্থাগারগুলো সংরক্ষিত প্রতিবেদনের সঙ্গে মেলে না। বেছে নেওয়া গ্রন্থাগারগুলো দেখে নিন।"),
                 fixed("مكتبات هذا الجدول لا تطابق التقرير المحفوظ. راجع المكتبات المختارة.")},
    RefusalEntry{C::scheduled_scope_changed,
                 fixed("The libraries you may report on have changed. Review the selected libraries."),
                 fixed("যেসব গ্রন্থাগারের প্রতিবেদন আপনি দেখতে পারেন তা বদলেছে। বেছে নেওয়া গ্রন্থাগারগুলো দেখে নিন।"),
                 fixed("تغيرت المكتبات التي يمكنك إعداد تقارير عنها. راجع المكتبات المختارة.")},
    RefusalEntry{C::scheduled_invalid_payload,
                 fixed("Some details are missing or not valid. Check the form and try again."),
                 fixed("কিছু তথ্য অনুপস্থিত বা সঠিক নয়। ফর্মটি পরীক্ষা করে আবার চেষ্টা করুন।"),
                 fixed("بعض التفاصيل ناقصة أو غير صالحة. راجع النموذج وحاول مرة أخرى.")},
    RefusalEntry{C::scheduled_not_found, fixed("This schedule no longer exists. Refresh the list."),
                 fixed("এই সময়সূচিটি আর নেই। তালিকাটি রিফ্রেশ করুন।"), fixed("لم يعد هذا الجدول موجودًا. حدّث القائمة.")},
    RefusalEntry{C::scheduled_invalid_action, fixed("This action is not available here."),
                 fixed("এই কাজটি এখানে করা যায় না।"), fixed("هذا الإجراء غير متاح هنا.")},
    RefusalEntry{C::scheduled_run_not_retryable, fixed("This run cannot be retried."),
                 fixed("এই রানটি আবার চালানো যাবে না।"), fixed("لا يمكن إعادة محاولة هذا التشغيل.")},
    RefusalEntry{C::backup_no_free_space,
                 fixed("Backup cannot start because the destination may not have enough free space."),
                 fixed("গন্তব্যে যথেষ্ট খালি জায়গা না থাকতে পারে, তাই ব্যাকআপ শুরু করা যাচ্ছে না।"),
                 fixed("لا يمكن بدء النسخ الاحتياطي لأن الوجهة قد لا تحتوي على مساحة فارغة كافية.")},
    RefusalEntry{C::backup_work_folder_full,
                 fixed("The backup failed because the disk holding Shelvora's temporary backup folder is full. Free "
                       "some space, then try again."),
                 fixed("শেলভোরার অস্থায়ী ব্যাকআপ ফোল্ডার যে ডিস্কে আছে সেটি পূর্ণ হওয়ায় ব্যাকআপ ব্যর্থ হয়েছে। কিছু "
                       "জায়গা খালি করে আবার চেষ্টা করুন।"),
                 fixed("فشل النسخ الاحتياطي لأن القرص الذي يحفظ مجلد النسخ الاحتياطي المؤقت لشيلفورا ممتلئ. أفرغ "
                       "بعض المساحة ثم حاول مرة أخرى.")},
    RefusalEntry{C::backup_destination_full,
                 fixed("The backup failed because the disk holding the backup folder is full. Free some space, then "
                       "try again."),
                 fixed("ব্যাকআপ ফোল্ডার যে ডিস্কে আছে সেটি পূর্ণ হওয়ায় ব্যাকআপ ব্যর্থ হয়েছে। কিছু জায়গা খালি করে "
                       "আবার চেষ্টা করুন।"),
                 fixed("فشل النسخ الاحتياطي لأن القرص الذي يحفظ مجلد النسخ الاحتياطي ممتلئ. أفرغ بعض المساحة ثم حاول "
                       "مرة أخرى.")},
    RefusalEntry{C::backup_history_disk_full,
                 fixed("The backup could not be recorded: the disk holding the library data is full. Free some "
                       "space, then try again."),
                 fixed("ব্যাকআপটি লিপিবদ্ধ করা যায়নি: লাইব্রেরির ডেটা যে ডিস্কে আছে সেটি পূর্ণ। কিছু জায়গা খালি করে "
                       "আবার চেষ্টা করুন।"),
                 fixed("تعذّر تسجيل النسخة الاحتياطية: القرص الذي يحفظ بيانات المكتبة ممتلئ. أفرغ بعض المساحة ثم حاول "
                       "مرة أخرى.")},
    RefusalEntry{C::member_unavailable_for_library, fixed("Member is not available for this library."),
                 fixed("এই লাইব্রেরিতে সদস্যটি উপলভ্য নয়।"),
                 fixed("العضو غير متاح لهذه المكتبة.")},
    RefusalEntry{C::member_lookup_not_found, fixed("Member was not found."),
                 fixed("সদস্যকে পাওয়া যায়নি।"),
                 fixed("لم يُعثر على العضو.")},
    RefusalEntry{C::assigned_plan_inactive, fixed("The assigned Membership Plan is not active. Select an active plan before continuing."),
                 fixed("নির্ধারিত মেম্বারশিপ প্ল্যানটি সক্রিয় নয়। এগিয়ে যাওয়ার আগে একটি সক্রিয় প্ল্যান বেছে নিন।"),
                 fixed("خطة العضوية المسندة غير نشطة. اختر خطة نشطة قبل المتابعة.")},
    RefusalEntry{C::plan_excludes_collection, fixed("This Membership Plan does not allow access to this collection."),
                 fixed("এই মেম্বারশিপ প্ল্যানে এই সংগ্রহে প্রবেশের অনুমতি নেই।"),
                 fixed("لا تسمح خطة العضوية هذه بالوصول إلى هذه المجموعة.")},
    RefusalEntry{C::plan_excludes_reading_room, fixed("This Membership Plan does not include Reading Room access."),
                 fixed("এই মেম্বারশিপ প্ল্যানে রিডিং রুমে প্রবেশ অন্তর্ভুক্ত নেই।"),
                 fixed("لا تشمل خطة العضوية هذه الوصول إلى قاعة المطالعة.")},
    RefusalEntry{C::plan_excludes_digital_library, fixed("This Membership Plan does not include Digital Library access."),
                 fixed("এই মেম্বারশিপ প্ল্যানে ডিজিটাল লাইব্রেরিতে প্রবেশ অন্তর্ভুক্ত নেই।"),
                 fixed("لا تشمل خطة العضوية هذه الوصول إلى المكتبة الرقمية.")},
    RefusalEntry{C::copy_identifier_ambiguous, fixed("This copy identifier exists in more than one library. Select a library or use the internal copy ID."),
                 fixed("এই কপি শনাক্তকারী একাধিক লাইব্রেরিতে আছে। একটি লাইব্রেরি বেছে নিন অথবা কপির অভ্যন্তরীণ আইডি ব্যবহার করুন।"),
                 fixed("معرّف النسخة هذا موجود في أكثر من مكتبة. اختر مكتبة أو استخدم المعرّف الداخلي للنسخة.")},
    RefusalEntry{C::renewal_fine_reference_required, fixed("Enter the external settlement reference."),
                 fixed("বাইরের নিষ্পত্তির রেফারেন্স লিখুন।"),
                 fixed("أدخل مرجع التسوية الخارجية.")},
    RefusalEntry{C::charge_waiver_reason_required, fixed("A reason is required when a charge is waived."),
                 fixed("কোনো চার্জ মওকুফ করলে একটি কারণ দিতে হবে।"),
                 fixed("يلزم ذكر سبب عند الإعفاء من رسم.")},
    RefusalEntry{C::charge_not_pending, fixed("This charge is no longer pending. Refresh the row before continuing."),
                 fixed("এই চার্জটি আর অপেক্ষমাণ নেই। এগিয়ে যাওয়ার আগে সারিটি রিফ্রেশ করুন।"),
                 fixed("لم يعد هذا الرسم معلّقًا. حدّث الصف قبل المتابعة.")},
    RefusalEntry{C::membership_plan_not_found, fixed("Membership plan not found."),
                 fixed("মেম্বারশিপ প্ল্যান পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على خطة العضوية.")},
    RefusalEntry{C::member_type_not_found, fixed("Member type not found."),
                 fixed("সদস্যের ধরন পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على نوع العضو.")},
    RefusalEntry{C::membership_plan_name_taken, fixed("A membership plan with this name already exists."),
                 fixed("এই নামে একটি মেম্বারশিপ প্ল্যান আগে থেকেই আছে।"),
                 fixed("توجد خطة عضوية بهذا الاسم بالفعل.")},
    RefusalEntry{C::membership_plan_code_taken, fixed("A membership plan with this code already exists."),
                 fixed("এই কোডে একটি মেম্বারশিপ প্ল্যান আগে থেকেই আছে।"),
                 fixed("توجد خطة عضوية بهذا الرمز بالفعل.")},
    RefusalEntry{C::account_email_taken, fixed("An account with this email already exists."),
                 fixed("এই ইমেইলে একটি অ্যাকাউন্ট আগে থেকেই আছে।"),
                 fixed("يوجد حساب بهذا البريد الإلكتروني بالفعل.")},
    RefusalEntry{C::account_phone_taken, fixed("An account with this phone number already exists."),
                 fixed("এই ফোন নম্বরে একটি অ্যাকাউন্ট আগে থেকেই আছে।"),
                 fixed("يوجد حساب برقم الهاتف هذا بالفعل.")},
    RefusalEntry{C::email_invalid, fixed("Enter a valid email address."),
                 fixed("একটি সঠিক ইমেইল ঠিকানা লিখুন।"),
                 fixed("أدخل عنوان بريد إلكتروني صالحًا.")},
    RefusalEntry{C::member_plan_not_renewable, fixed("This member does not have an active membership plan to renew."),
                 fixed("এই সদস্যের নবায়নযোগ্য কোনো সক্রিয় মেম্বারশিপ প্ল্যান নেই।"),
                 fixed("ليس لدى هذا العضو خطة عضوية نشطة لتجديدها.")},
    RefusalEntry{C::member_type_default_password_required, fixed("Set a default password in the selected member type before adding members."),
                 fixed("সদস্য যোগ করার আগে নির্বাচিত সদস্যের ধরনে একটি ডিফল্ট পাসওয়ার্ড নির্ধারণ করুন।"),
                 fixed("عيّن كلمة مرور افتراضية في نوع العضو المحدد قبل إضافة الأعضاء.")},
    RefusalEntry{C::invoice_not_found, fixed("Invoice not found."),
                 fixed("ইনভয়েস পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على الفاتورة.")},
    RefusalEntry{C::invoice_cancelled, fixed("This invoice is cancelled."),
                 fixed("এই ইনভয়েসটি বাতিল করা হয়েছে।"),
                 fixed("هذه الفاتورة ملغاة.")},
    RefusalEntry{C::invoice_payments_reverse_first, fixed("Reverse the payments of this invoice before cancelling it."),
                 fixed("এই ইনভয়েসটি বাতিল করার আগে এর পেমেন্টগুলো ফেরত নিন।"),
                 fixed("اعكس مدفوعات هذه الفاتورة قبل إلغائها.")},
    RefusalEntry{C::invoice_locked, fixed("An invoice cannot be edited after payment or cancellation."),
                 fixed("পেমেন্ট বা বাতিলের পরে ইনভয়েস সম্পাদনা করা যায় না।"),
                 fixed("لا يمكن تعديل الفاتورة بعد الدفع أو الإلغاء.")},
    RefusalEntry{C::amount_not_positive, fixed("Amount must be greater than zero."),
                 fixed("পরিমাণ শূন্যের বেশি হতে হবে।"),
                 fixed("يجب أن يكون المبلغ أكبر من صفر.")},
    RefusalEntry{C::invoice_items_required, fixed("At least one invoice item is required."),
                 fixed("অন্তত একটি ইনভয়েস আইটেম প্রয়োজন।"),
                 fixed("يلزم بند واحد على الأقل في الفاتورة.")},
    RefusalEntry{C::account_library_inaccessible, fixed("Select an accessible library for this account operation."),
                 fixed("এই হিসাবের কাজের জন্য আপনার প্রবেশাধিকার আছে এমন একটি লাইব্রেরি বেছে নিন।"),
                 fixed("اختر مكتبة يمكنك الوصول إليها لعملية الحساب هذه.")},
    RefusalEntry{C::account_record_not_found, fixed("Account record not found."),
                 fixed("হিসাবের রেকর্ড পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على سجل الحساب.")},
    RefusalEntry{C::text_too_long, fixed("{label} cannot exceed {max} characters."),
                 fixed("{label} {max} অক্ষরের বেশি হতে পারে না।"),
                 fixed("لا يمكن أن يتجاوز {label} {max} من الأحرف.")},
    RefusalEntry{C::text_too_long_unnamed, fixed("This field cannot exceed {max} characters."),
                 fixed("এই ঘরটি {max} অক্ষরের বেশি হতে পারে না।"),
                 fixed("لا يمكن أن يتجاوز هذا الحقل {max} من الأحرف.")},
    RefusalEntry{C::search_text_too_long, fixed("Search text can be at most 500 characters."),
                 fixed("অনুসন্ধানের লেখা সর্বোচ্চ 500 অক্ষরের হতে পারে।"),
                 fixed("يمكن أن يتكون نص البحث من 500 حرف على الأكثر.")},
    RefusalEntry{C::choice_not_listed, fixed("{label} is not one of its choices."),
                 fixed("{label} এর মানটি তালিকার কোনো বিকল্প নয়।"),
                 fixed("قيمة {label} ليست من الخيارات المتاحة.")},
    RefusalEntry{C::seat_count_over_bound, fixed("A table can have at most 500 seats."),
                 fixed("একটি টেবিলে সর্বোচ্চ 500টি আসন থাকতে পারে।"),
                 fixed("يمكن أن تضم الطاولة 500 مقعد على الأكثر.")},
    RefusalEntry{C::display_order_out_of_range, fixed("Display order must be a whole number from 0 to 99,999."),
                 fixed("প্রদর্শনের ক্রম 0 থেকে 99,999 পর্যন্ত একটি পূর্ণসংখ্যা হতে হবে।"),
                 fixed("يجب أن يكون ترتيب العرض عددًا صحيحًا من 0 إلى 99,999.")},
    RefusalEntry{C::reading_room_minutes_out_of_range, fixed("Reading room times must be from 0 to 1,440 minutes."),
                 fixed("পাঠকক্ষের সময় 0 থেকে 1,440 মিনিটের মধ্যে হতে হবে।"),
                 fixed("يجب أن تكون أوقات قاعة المطالعة من 0 إلى 1,440 دقيقة.")},
    RefusalEntry{C::advance_booking_over_bound, fixed("Advance booking can be at most 365 days."),
                 fixed("আগাম বুকিং সর্বোচ্চ 365 দিনের হতে পারে।"),
                 fixed("يمكن أن يكون الحجز المسبق 365 يومًا على الأكثر.")},
    RefusalEntry{C::active_reservations_over_bound, fixed("A member can hold at most 100 active reservations."),
                 fixed("একজন সদস্য সর্বোচ্চ 100টি সক্রিয় সংরক্ষণ রাখতে পারেন।"),
                 fixed("يمكن للعضو الاحتفاظ بـ 100 حجز نشط على الأكثر.")},
    RefusalEntry{C::loan_days_over_bound, fixed("A loan period can be at most 3,650 days."),
                 fixed("ধারের মেয়াদ সর্বোচ্চ 3,650 দিনের হতে পারে।"),
                 fixed("يمكن أن تكون مدة الإعارة 3,650 يومًا على الأكثر.")},
    RefusalEntry{C::borrowing_limit_over_bound, fixed("A borrowing limit can be at most 9,999 items."),
                 fixed("ধারের সীমা সর্বোচ্চ 9,999টি আইটেম হতে পারে।"),
                 fixed("يمكن أن يكون حد الإعارة 9,999 مادة على الأكثر.")},
    RefusalEntry{C::date_outside_window, fixed("{label} must fall from {first} to {last}."),
                 fixed("{label} অবশ্যই {first} থেকে {last} সালের মধ্যে হতে হবে।"),
                 fixed("يجب أن يقع {label} بين عامي {first} و{last}.")},
    RefusalEntry{C::copy_status_not_issuable, fixed("This copy cannot be issued because its status is {copy_status}."),
                 fixed("এই কপিটি ইস্যু করা যাবে না, কারণ এর অবস্থা {copy_status}।"),
                 fixed("لا يمكن إعارة هذه النسخة لأن حالتها {copy_status}.")},
    RefusalEntry{C::member_required, fixed("Member is required."),
                 fixed("সদস্য আবশ্যক।"),
                 fixed("العضو مطلوب.")},
    RefusalEntry{C::return_condition_invalid, fixed("Select a valid return condition and resolution."),
                 fixed("ফেরতের একটি সঠিক অবস্থা ও নিষ্পত্তি বেছে নিন।"),
                 fixed("اختر حالة إرجاع وتسوية صحيحتين.")},
    RefusalEntry{C::return_date_invalid, fixed("Return date is invalid."),
                 fixed("ফেরতের তারিখটি সঠিক নয়।"),
                 fixed("تاريخ الإرجاع غير صالح.")},
    RefusalEntry{C::resolution_not_for_condition, fixed("This resolution is not valid for the selected condition."),
                 fixed("বেছে নেওয়া অবস্থার জন্য এই নিষ্পত্তি সঠিক নয়।"),
                 fixed("هذه التسوية غير صالحة للحالة المختارة.")},
    RefusalEntry{C::amount_two_decimals, fixed("Enter a valid amount with no more than two decimals."),
                 fixed("দুই দশমিক ঘরের বেশি নয় এমন একটি সঠিক পরিমাণ লিখুন।"),
                 fixed("أدخل مبلغًا صحيحًا بخانتين عشريتين على الأكثر.")},
    RefusalEntry{C::settlement_reference_and_note_required, fixed("External settlement reference and note are required."),
                 fixed("বাইরের নিষ্পত্তির রেফারেন্স ও নোট দুটোই আবশ্যক।"),
                 fixed("مرجع التسوية الخارجية والملاحظة مطلوبان.")},
    RefusalEntry{C::waiver_reason_required, fixed("A waiver reason is required."),
                 fixed("মওকুফের একটি কারণ আবশ্যক।"),
                 fixed("سبب الإعفاء مطلوب.")},
    RefusalEntry{C::damaged_copy_state_required, fixed("Select whether the damaged copy is available or under repair."),
                 fixed("ক্ষতিগ্রস্ত কপিটি উপলভ্য নাকি মেরামতাধীন তা বেছে নিন।"),
                 fixed("اختر ما إذا كانت النسخة التالفة متاحة أم قيد الإصلاح.")},
    RefusalEntry{C::replacement_copy_required, fixed("Replacement copy details are required."),
                 fixed("প্রতিস্থাপন কপির বিবরণ আবশ্যক।"),
                 fixed("تفاصيل النسخة البديلة مطلوبة.")},
    RefusalEntry{C::fine_currencies_differ, fixed("Open fines use different currencies and must be resolved separately."),
                 fixed("খোলা জরিমানাগুলো ভিন্ন ভিন্ন মুদ্রায়, তাই আলাদাভাবে নিষ্পত্তি করতে হবে।"),
                 fixed("الغرامات المفتوحة بعملات مختلفة ويجب تسوية كل منها على حدة.")},
    RefusalEntry{C::fine_currency_differs, fixed("Open fines use a different currency and must be resolved separately."),
                 fixed("খোলা জরিমানাগুলো অন্য মুদ্রায়, তাই আলাদাভাবে নিষ্পত্তি করতে হবে।"),
                 fixed("الغرامات المفتوحة بعملة مختلفة ويجب تسويتها على حدة.")},
    RefusalEntry{C::loan_already_completed, fixed("This loan has already been completed. Refresh and try again."),
                 fixed("এই ধারটি ইতিমধ্যে সম্পন্ন হয়েছে। রিফ্রেশ করে আবার চেষ্টা করুন।"),
                 fixed("اكتملت هذه الإعارة بالفعل. حدّث الصفحة وحاول مرة أخرى.")},
    RefusalEntry{C::return_fine_unresolved, fixed("Resolve the current overdue fine before completing this return."),
                 fixed("এই ফেরত সম্পন্ন করার আগে বর্তমান বিলম্ব জরিমানার নিষ্পত্তি করুন।"),
                 fixed("قم بتسوية غرامة التأخير الحالية قبل إتمام هذا الإرجاع.")},
    RefusalEntry{C::return_fine_amount_mismatch, fixed("The amount must match the current effective overdue fine."),
                 fixed("পরিমাণটি বর্তমান কার্যকর বিলম্ব জরিমানার সমান হতে হবে।"),
                 fixed("يجب أن يطابق المبلغ غرامة التأخير السارية حاليًا.")},
    RefusalEntry{C::loan_already_lost, fixed("This loan is already marked lost."),
                 fixed("এই ধারটি ইতিমধ্যে হারানো হিসেবে চিহ্নিত।"),
                 fixed("هذه الإعارة معلّمة بالفعل كمفقودة.")},
    RefusalEntry{C::lost_resolution_invalid, fixed("Select a valid lost-item resolution."),
                 fixed("হারানো আইটেমের একটি সঠিক নিষ্পত্তি বেছে নিন।"),
                 fixed("اختر تسوية صحيحة للمادة المفقودة.")},
    RefusalEntry{C::resolution_amount_negative, fixed("Resolution amounts cannot be negative."),
                 fixed("নিষ্পত্তির পরিমাণ ঋণাত্মক হতে পারে না।"),
                 fixed("لا يمكن أن تكون مبالغ التسوية سالبة.")},
    RefusalEntry{C::resolution_amount_required, fixed("A positive amount is required for this resolution."),
                 fixed("এই নিষ্পত্তির জন্য শূন্যের বেশি একটি পরিমাণ আবশ্যক।"),
                 fixed("تتطلب هذه التسوية مبلغًا أكبر من صفر.")},
    RefusalEntry{C::collection_payment_method_required, fixed("Payment method is required when collecting payment."),
                 fixed("পেমেন্ট আদায়ের সময় পেমেন্ট পদ্ধতি আবশ্যক।"),
                 fixed("طريقة الدفع مطلوبة عند تحصيل الدفعة.")},
    RefusalEntry{C::resolution_date_in_future, fixed("Resolution date cannot be in the future."),
                 fixed("নিষ্পত্তির তারিখ ভবিষ্যতের হতে পারে না।"),
                 fixed("لا يمكن أن يكون تاريخ التسوية في المستقبل.")},
    RefusalEntry{C::lost_record_changed, fixed("This lost-item record has already changed. Refresh and try again."),
                 fixed("এই হারানো আইটেমের রেকর্ডটি ইতিমধ্যে বদলে গেছে। রিফ্রেশ করে আবার চেষ্টা করুন।"),
                 fixed("تغيّر سجل المادة المفقودة هذا بالفعل. حدّث الصفحة وحاول مرة أخرى.")},
    RefusalEntry{C::lost_copy_no_longer_lost, fixed("The copy is no longer marked lost. Refresh first."),
                 fixed("কপিটি আর হারানো হিসেবে চিহ্নিত নেই। আগে রিফ্রেশ করুন।"),
                 fixed("لم تعد النسخة معلّمة كمفقودة. حدّث الصفحة أولًا.")},
    RefusalEntry{C::lost_item_no_longer_lost, fixed("This item is no longer marked lost. Refresh the list and try again."),
                 fixed("এই আইটেমটি আর হারানো হিসেবে চিহ্নিত নেই। তালিকাটি রিফ্রেশ করে আবার চেষ্টা করুন।"),
                 fixed("لم تعد هذه المادة معلّمة كمفقودة. حدّث القائمة وحاول مرة أخرى.")},
    RefusalEntry{C::lost_copy_status_changed, fixed("The copy status changed after this loss was recorded. Refresh before checking it in."),
                 fixed("এই হারানোর তথ্য রাখার পরে কপিটির অবস্থা বদলেছে। ফেরত নেওয়ার আগে রিফ্রেশ করুন।"),
                 fixed("تغيّرت حالة النسخة بعد تسجيل فقدانها. حدّث الصفحة قبل استلامها.")},
    RefusalEntry{C::lost_copy_on_other_loan, fixed("This copy has another active loan and cannot be recovered from this record."),
                 fixed("এই কপিটির অন্য একটি চলমান ধার আছে, তাই এই রেকর্ড থেকে এটি ফিরিয়ে আনা যাবে না।"),
                 fixed("لهذه النسخة إعارة نشطة أخرى ولا يمكن استردادها من هذا السجل.")},
    RefusalEntry{C::import_member_exists, fixed("Member already exists for this import row."),
                 fixed("এই ইমপোর্ট সারির সদস্য আগে থেকেই আছেন।"),
                 fixed("العضو موجود بالفعل لصف الاستيراد هذا.")},
    RefusalEntry{C::import_member_missing, fixed("No existing member was found for this import row."),
                 fixed("এই ইমপোর্ট সারির জন্য কোনো বিদ্যমান সদস্য পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على عضو موجود لصف الاستيراد هذا.")},
    RefusalEntry{C::field_required, fixed("{label} is required."),
                 fixed("{label} আবশ্যক।"),
                 fixed("{label} مطلوب.")},
    RefusalEntry{C::field_not_number, fixed("{label} must be a number."),
                 fixed("{label} অবশ্যই একটি সংখ্যা হতে হবে।"),
                 fixed("يجب أن يكون {label} رقمًا.")},
    RefusalEntry{C::field_not_date, fixed("{label} must be a valid date."),
                 fixed("{label} অবশ্যই একটি সঠিক তারিখ হতে হবে।"),
                 fixed("يجب أن يكون {label} تاريخًا صحيحًا.")},
    RefusalEntry{C::field_not_unique, fixed("{label} must be unique."),
                 fixed("{label} অনন্য হতে হবে।"),
                 fixed("يجب أن يكون {label} فريدًا.")},
    RefusalEntry{C::phone_country_code_included, fixed("Do not include the country code inside {label}."),
                 fixed("{label} এর ভেতরে দেশের কোড দেবেন না।"),
                 fixed("لا تُدرج رمز الدولة داخل {label}.")},
    RefusalEntry{C::field_choice_invalid, fixed("Select a valid {label}."),
                 fixed("একটি সঠিক {label} বেছে নিন।"),
                 fixed("اختر قيمة صحيحة لـ {label}.")},
    RefusalEntry{C::field_choices_invalid, fixed("Select valid options for {label}."),
                 fixed("{label} এর জন্য সঠিক বিকল্পগুলো বেছে নিন।"),
                 fixed("اختر خيارات صحيحة لـ {label}.")},
    RefusalEntry{C::member_type_name_required, fixed("Member type name is required."),
                 fixed("সদস্যের ধরনের নাম আবশ্যক।"),
                 fixed("اسم نوع العضو مطلوب.")},
    RefusalEntry{C::member_type_password_required, fixed("Default password is required for member types."),
                 fixed("সদস্যের ধরনের জন্য ডিফল্ট পাসওয়ার্ড আবশ্যক।"),
                 fixed("كلمة المرور الافتراضية مطلوبة لأنواع الأعضاء.")},
    RefusalEntry{C::member_type_name_taken, fixed("A member type with this name already exists."),
                 fixed("এই নামে একটি সদস্যের ধরন আগে থেকেই আছে।"),
                 fixed("يوجد نوع عضو بهذا الاسم بالفعل.")},
    RefusalEntry{C::member_type_code_taken, fixed("A member type with this code already exists."),
                 fixed("এই কোডে একটি সদস্যের ধরন আগে থেকেই আছে।"),
                 fixed("يوجد نوع عضو بهذا الرمز بالفعل.")},
    RefusalEntry{C::plan_fee_not_collectible, fixed("This Membership Plan does not define a collectible fee for this action."),
                 fixed("এই মেম্বারশিপ প্ল্যানে এই কাজের জন্য আদায়যোগ্য কোনো ফি নির্ধারিত নেই।"),
                 fixed("لا تحدد خطة العضوية هذه رسمًا قابلًا للتحصيل لهذا الإجراء.")},
    RefusalEntry{C::member_login_email_required, fixed("Email is required to create member login."),
                 fixed("সদস্যের লগইন তৈরি করতে ইমেইল আবশ্যক।"),
                 fixed("البريد الإلكتروني مطلوب لإنشاء حساب دخول العضو.")},
    RefusalEntry{C::reset_default_password_missing, fixed("Set a default password in the selected member type before resetting password."),
                 fixed("পাসওয়ার্ড রিসেট করার আগে নির্বাচিত সদস্যের ধরনে একটি ডিফল্ট পাসওয়ার্ড দিন।"),
                 fixed("عيّن كلمة مرور افتراضية في نوع العضو المختار قبل إعادة تعيين كلمة المرور.")},
    RefusalEntry{C::member_login_not_found, fixed("Member login account not found."),
                 fixed("সদস্যের লগইন অ্যাকাউন্ট পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على حساب دخول العضو.")},
    RefusalEntry{C::member_unavailable, fixed("Member is not available."),
                 fixed("সদস্যটি উপলভ্য নয়।"),
                 fixed("العضو غير متاح.")},
    RefusalEntry{C::member_unavailable_in_organization, fixed("Member is not available in this organization."),
                 fixed("এই প্রতিষ্ঠানে সদস্যটি উপলভ্য নয়।"),
                 fixed("العضو غير متاح في هذه المؤسسة.")},
    RefusalEntry{C::copy_delete_reason_required, fixed("Enter a reason before deleting copies."),
                 fixed("কপি মুছে ফেলার আগে একটি কারণ লিখুন।"),
                 fixed("أدخل سببًا قبل حذف النسخ.")},
    RefusalEntry{C::copy_delete_code_required, fixed("Enter the shown confirmation code before deleting copies."),
                 fixed("কপি মুছে ফেলার আগে দেখানো নিশ্চিতকরণ কোডটি লিখুন।"),
                 fixed("أدخل رمز التأكيد المعروض قبل حذف النسخ.")},
    RefusalEntry{C::copy_deletions_changed, fixed("The staged copy deletions changed. Reload Copy Information and select the copies again."),
                 fixed("মুছে ফেলার জন্য রাখা কপিগুলো বদলে গেছে। কপির তথ্য আবার লোড করে কপিগুলো আবার বেছে নিন।"),
                 fixed("تغيّرت النسخ المعدّة للحذف. أعد تحميل معلومات النسخ واختر النسخ مرة أخرى.")},
    RefusalEntry{C::collection_item_not_found, fixed("Collection item was not found."),
                 fixed("সংগ্রহের আইটেমটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على مادة المجموعة.")},
    RefusalEntry{C::target_library_required, fixed("Target library is required."),
                 fixed("গন্তব্য লাইব্রেরি আবশ্যক।"),
                 fixed("المكتبة الهدف مطلوبة.")},
    RefusalEntry{C::target_library_not_found, fixed("Target library was not found."),
                 fixed("গন্তব্য লাইব্রেরিটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على المكتبة الهدف.")},
    RefusalEntry{C::import_material_type_required, fixed("Material type is required."),
                 fixed("উপকরণের ধরন আবশ্যক।"),
                 fixed("نوع المادة مطلوب.")},
    RefusalEntry{C::import_library_required, fixed("At least one library is required."),
                 fixed("অন্তত একটি লাইব্রেরি আবশ্যক।"),
                 fixed("يلزم اختيار مكتبة واحدة على الأقل.")},
    RefusalEntry{C::import_job_closed, fixed("This import job can no longer accept rows."),
                 fixed("এই ইমপোর্ট কাজটি আর কোনো সারি নিতে পারবে না।"),
                 fixed("لم تعد مهمة الاستيراد هذه تقبل صفوفًا.")},
    RefusalEntry{C::import_staging_finished, fixed("Import staging is already finished."),
                 fixed("ইমপোর্টের প্রস্তুতি ইতিমধ্যে শেষ হয়েছে।"),
                 fixed("انتهى تجهيز الاستيراد بالفعل.")},
    RefusalEntry{C::import_record_not_found, fixed("Import record was not found."),
                 fixed("ইমপোর্টের রেকর্ডটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على سجل الاستيراد.")},
    RefusalEntry{C::invoice_total_negative, fixed("Invoice total cannot be negative."),
                 fixed("ইনভয়েসের মোট ঋণাত্মক হতে পারে না।"),
                 fixed("لا يمكن أن يكون إجمالي الفاتورة سالبًا.")},
    RefusalEntry{C::account_item_type_required, fixed("An item type is required."),
                 fixed("একটি আইটেমের ধরন আবশ্যক।"),
                 fixed("نوع البند مطلوب.")},
    RefusalEntry{C::account_quantity_out_of_range, fixed("Quantity must be between 1 and 10000."),
                 fixed("সংখ্যা 1 থেকে 10000 এর মধ্যে হতে হবে।"),
                 fixed("يجب أن تكون الكمية بين 1 و10000.")},
    RefusalEntry{C::payment_date_invalid, fixed("Payment date must be a valid date."),
                 fixed("পেমেন্টের তারিখ একটি সঠিক তারিখ হতে হবে।"),
                 fixed("يجب أن يكون تاريخ الدفع تاريخًا صحيحًا.")},
    RefusalEntry{C::collection_amount_not_positive, fixed("Collection amount must be greater than zero."),
                 fixed("আদায়ের পরিমাণ শূন্যের বেশি হতে হবে।"),
                 fixed("يجب أن يكون مبلغ التحصيل أكبر من صفر.")},
    RefusalEntry{C::expense_amount_not_positive, fixed("Expense amount must be greater than zero."),
                 fixed("খরচের পরিমাণ শূন্যের বেশি হতে হবে।"),
                 fixed("يجب أن يكون مبلغ المصروف أكبر من صفر.")},
    RefusalEntry{C::invoice_lines_total_mismatch, fixed("Account invoice line items must match the total."),
                 fixed("ইনভয়েসের লাইন আইটেমগুলোর যোগফল মোটের সমান হতে হবে।"),
                 fixed("يجب أن تطابق بنود الفاتورة الإجمالي.")},
    RefusalEntry{C::account_record_not_cancellable, fixed("Account record cannot be cancelled."),
                 fixed("হিসাবের রেকর্ডটি বাতিল করা যাবে না।"),
                 fixed("لا يمكن إلغاء سجل الحساب.")},
    RefusalEntry{C::account_document_not_found, fixed("Account document not found."),
                 fixed("হিসাবের নথি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على مستند الحساب.")},
    RefusalEntry{C::item_restricted, fixed("Item is restricted. Cannot be issued."),
                 fixed("আইটেমটি সীমাবদ্ধ। ইস্যু করা যাবে না।"),
                 fixed("المادة مقيدة. لا يمكن إعارتها.")},
    RefusalEntry{C::title_copy_already_on_loan, fixed("This member already has an active copy of this title. Return it before issuing another copy."),
                 fixed("এই সদস্যের কাছে এই শিরোনামের একটি কপি ইতিমধ্যে ধারে আছে। আরেকটি কপি ইস্যুর আগে সেটি ফেরত দিন।"),
                 fixed("لدى هذا العضو نسخة معارة من هذا العنوان بالفعل. أعدها قبل إعارة نسخة أخرى.")},
    RefusalEntry{C::item_reserved_for_other, fixed("This item is reserved for another member."),
                 fixed("এই আইটেমটি অন্য একজন সদস্যের জন্য সংরক্ষিত।"),
                 fixed("هذه المادة محجوزة لعضو آخر.")},
    RefusalEntry{C::circulation_transaction_not_found, fixed("Circulation transaction was not found."),
                 fixed("লেনদেনটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على معاملة الإعارة.")},
    RefusalEntry{C::lost_record_unavailable, fixed("The lost-item record is no longer available."),
                 fixed("হারানো আইটেমের রেকর্ডটি আর উপলভ্য নয়।"),
                 fixed("لم يعد سجل المادة المفقودة متاحًا.")},
    RefusalEntry{C::resolution_amount_over_limit, fixed("Resolution amounts exceed the supported limit."),
                 fixed("নিষ্পত্তির পরিমাণ অনুমোদিত সীমা ছাড়িয়ে গেছে।"),
                 fixed("تتجاوز مبالغ التسوية الحد المسموح به.")},
    RefusalEntry{C::resolution_date_invalid, fixed("Resolution date is invalid."),
                 fixed("নিষ্পত্তির তারিখটি সঠিক নয়।"),
                 fixed("تاريخ التسوية غير صالح.")},
    RefusalEntry{C::lost_copy_unavailable, fixed("The copy for this lost-item record is unavailable."),
                 fixed("এই হারানো আইটেমের রেকর্ডের কপিটি উপলভ্য নয়।"),
                 fixed("نسخة سجل المادة المفقودة هذا غير متاحة.")},
    RefusalEntry{C::selected_copy_unavailable, fixed("The selected copy is unavailable."),
                 fixed("বেছে নেওয়া কপিটি উপলভ্য নয়।"),
                 fixed("النسخة المختارة غير متاحة.")},
    RefusalEntry{C::copy_on_loan_report_from_desk, fixed("This copy is on loan. Report it from Circulation Desk so the member responsibility is preserved."),
                 fixed("এই কপিটি ধারে আছে। সদস্যের দায় বজায় রাখতে সার্কুলেশন ডেস্ক থেকে এটি জানান।"),
                 fixed("هذه النسخة معارة. أبلغ عنها من مكتب الإعارة ليبقى العضو مسؤولًا عنها.")},
    RefusalEntry{C::active_loan_unavailable, fixed("The active loan is no longer available."),
                 fixed("চলমান ধারটি আর উপলভ্য নয়।"),
                 fixed("لم تعد الإعارة النشطة متاحة.")},
    RefusalEntry{C::return_permission_missing, fixed("You do not have permission to return items."),
                 fixed("আপনার আইটেম ফেরত নেওয়ার অনুমতি নেই।"),
                 fixed("ليست لديك صلاحية إرجاع المواد.")},
    RefusalEntry{C::payment_permission_missing, fixed("You do not have permission to record this payment."),
                 fixed("আপনার এই পেমেন্ট রেকর্ড করার অনুমতি নেই।"),
                 fixed("ليست لديك صلاحية تسجيل هذه الدفعة.")},
    RefusalEntry{C::return_override_permission_missing, fixed("You do not have permission to override this return."),
                 fixed("আপনার এই ফেরতের নিয়ম অগ্রাহ্য করার অনুমতি নেই।"),
                 fixed("ليست لديك صلاحية تجاوز قواعد هذا الإرجاع.")},
    RefusalEntry{C::replacement_permission_missing, fixed("You do not have permission to add the replacement copy."),
                 fixed("আপনার প্রতিস্থাপন কপি যোগ করার অনুমতি নেই।"),
                 fixed("ليست لديك صلاحية إضافة النسخة البديلة.")},
    RefusalEntry{C::lost_condition_invalid, fixed("Condition must be lost or damaged."),
                 fixed("অবস্থা হারানো বা ক্ষতিগ্রস্ত হতে হবে।"),
                 fixed("يجب أن تكون الحالة مفقودة أو تالفة.")},
    RefusalEntry{C::payment_exceeds_balance, fixed("Payment must not exceed the invoice balance."),
                 fixed("পেমেন্ট ইনভয়েসের বকেয়ার বেশি হতে পারে না।"),
                 fixed("يجب ألا تتجاوز الدفعة رصيد الفاتورة.")},
    RefusalEntry{C::invoice_changed_elsewhere, fixed("This invoice was updated elsewhere. Reload and try again."),
                 fixed("এই ইনভয়েসটি অন্য কোথাও হালনাগাদ হয়েছে। আবার লোড করে চেষ্টা করুন।"),
                 fixed("حُدّثت هذه الفاتورة في مكان آخر. أعد التحميل وحاول مرة أخرى.")},
    RefusalEntry{C::amount_too_large, fixed("The amount is too large."),
                 fixed("পরিমাণটি অনেক বড়।"),
                 fixed("المبلغ كبير جدًا.")},
    RefusalEntry{C::amounts_negative, fixed("Amounts and quantities cannot be negative."),
                 fixed("পরিমাণ ও সংখ্যা ঋণাত্মক হতে পারে না।"),
                 fixed("لا يمكن أن تكون المبالغ والكميات سالبة.")},
    RefusalEntry{C::material_title_required, fixed("A material title between 1 and 500 characters is required."),
                 fixed("1 থেকে 500 অক্ষরের একটি উপকরণের শিরোনাম আবশ্যক।"),
                 fixed("يلزم عنوان مادة من 1 إلى 500 حرف.")},
    RefusalEntry{C::responsible_staff_required, fixed("A responsible staff user is required."),
                 fixed("একজন দায়িত্বপ্রাপ্ত কর্মী আবশ্যক।"),
                 fixed("يلزم موظف مسؤول.")},
    RefusalEntry{C::import_job_not_found, fixed("Collection import job was not found."),
                 fixed("সংগ্রহ ইমপোর্টের কাজটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على مهمة استيراد المجموعة.")},
    RefusalEntry{C::import_job_cancelled, fixed("This import job has been cancelled."),
                 fixed("এই ইমপোর্ট কাজটি বাতিল করা হয়েছে।"),
                 fixed("أُلغيت مهمة الاستيراد هذه.")},
    RefusalEntry{C::import_job_finished, fixed("This import job is already finished."),
                 fixed("এই ইমপোর্ট কাজটি ইতিমধ্যে শেষ হয়েছে।"),
                 fixed("انتهت مهمة الاستيراد هذه بالفعل.")},
    RefusalEntry{C::catalog_record_required, fixed("Catalog record is required."),
                 fixed("ক্যাটালগ রেকর্ড আবশ্যক।"),
                 fixed("سجل الفهرس مطلوب.")},
    RefusalEntry{C::library_not_in_local_data, fixed("Selected library is not available in local data."),
                 fixed("বেছে নেওয়া লাইব্রেরিটি স্থানীয় তথ্যে উপলভ্য নয়।"),
                 fixed("المكتبة المختارة غير متاحة في البيانات المحلية.")},
    RefusalEntry{C::copy_updates_required, fixed("Updates are required."),
                 fixed("পরিবর্তন দেওয়া আবশ্যক।"),
                 fixed("يلزم تحديد التغييرات.")},
    RefusalEntry{C::page_count_out_of_range, fixed("Number of Pages must be a whole number from 1 to 100,000."),
                 fixed("পৃষ্ঠার সংখ্যা 1 থেকে 100,000 পর্যন্ত একটি পূর্ণসংখ্যা হতে হবে।"),
                 fixed("يجب أن يكون عدد الصفحات عددًا صحيحًا من 1 إلى 100,000.")},
    RefusalEntry{C::member_id_generation_failed, fixed("Unable to generate a unique Member ID."),
                 fixed("একটি অনন্য সদস্য আইডি তৈরি করা যায়নি।"),
                 fixed("تعذّر إنشاء معرّف عضو فريد.")},
    RefusalEntry{C::member_email_generation_failed, fixed("Unable to generate a unique local email address."),
                 fixed("একটি অনন্য স্থানীয় ইমেইল ঠিকানা তৈরি করা যায়নি।"),
                 fixed("تعذّر إنشاء عنوان بريد إلكتروني محلي فريد.")},
    RefusalEntry{C::membership_fee_context_required, fixed("Tenant, library, and responsible staff are required to collect a membership fee."),
                 fixed("সদস্যপদ ফি আদায়ের জন্য প্রতিষ্ঠান, লাইব্রেরি ও দায়িত্বপ্রাপ্ত কর্মী আবশ্যক।"),
                 fixed("يلزم تحديد المؤسسة والمكتبة والموظف المسؤول لتحصيل رسم العضوية.")},
    RefusalEntry{C::stock_check_name_required, fixed("Shelf location and session name are required."),
                 fixed("শেলফের অবস্থান ও সেশনের নাম আবশ্যক।"),
                 fixed("موقع الرف واسم الجلسة مطلوبان.")},
    RefusalEntry{C::stock_check_shelves_unknown, fixed("Choose existing shelf locations."),
                 fixed("বিদ্যমান শেলফের অবস্থান বেছে নিন।"),
                 fixed("اختر مواقع رفوف موجودة.")},
    RefusalEntry{C::stock_check_shelf_required, fixed("Choose at least one shelf location."),
                 fixed("অন্তত একটি শেলফের অবস্থান বেছে নিন।"),
                 fixed("اختر موقع رف واحدًا على الأقل.")},
    RefusalEntry{C::stock_check_shelf_busy, fixed("A selected shelf already has an open stock check. Continue that check first."),
                 fixed("বেছে নেওয়া একটি শেলফে ইতিমধ্যে একটি খোলা স্টক যাচাই আছে। আগে সেই যাচাইটি চালিয়ে যান।"),
                 fixed("يوجد على أحد الرفوف المختارة جرد مفتوح بالفعل. أكمل ذلك الجرد أولًا.")},
    RefusalEntry{C::stock_check_scan_required, fixed("Scan an item identifier."),
                 fixed("আইটেমের একটি শনাক্তকারী স্ক্যান করুন।"),
                 fixed("امسح معرّف مادة ضوئيًا.")},
    RefusalEntry{C::stock_check_shelf_choice_required, fixed("Choose the shelf you are checking."),
                 fixed("যে শেলফটি যাচাই করছেন সেটি বেছে নিন।"),
                 fixed("اختر الرف الذي تجرده.")},
    RefusalEntry{C::stock_check_identifier_ambiguous, fixed("This identifier matches multiple copies. Use a unique accession number."),
                 fixed("এই শনাক্তকারীটি একাধিক কপির সঙ্গে মেলে। একটি অনন্য অ্যাকসেশন নম্বর ব্যবহার করুন।"),
                 fixed("يطابق هذا المعرّف عدة نسخ. استخدم رقم تسجيل فريدًا.")},
    RefusalEntry{C::stock_check_discrepancy_not_found, fixed("Inventory discrepancy not found."),
                 fixed("স্টক যাচাইয়ের অমিলটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على فرق الجرد.")},
    RefusalEntry{C::stock_check_unknown_identifier, fixed("This unknown identifier cannot update an item record."),
                 fixed("এই অজানা শনাক্তকারী দিয়ে কোনো আইটেমের রেকর্ড হালনাগাদ করা যায় না।"),
                 fixed("لا يمكن لهذا المعرّف المجهول تحديث سجل مادة.")},
    RefusalEntry{C::stock_check_item_on_loan, fixed("An item with an active loan cannot be marked missing or moved by stock verification."),
                 fixed("চলমান ধারে থাকা আইটেম স্টক যাচাইয়ে হারানো চিহ্নিত বা সরানো যায় না।"),
                 fixed("لا يمكن في الجرد تعليم مادة معارة كمفقودة أو نقلها.")},
    RefusalEntry{C::stock_check_verify_shelf_first, fixed("Verify the physical shelf before moving this copy."),
                 fixed("এই কপিটি সরানোর আগে আসল শেলফটি যাচাই করুন।"),
                 fixed("تحقق من الرف الفعلي قبل نقل هذه النسخة.")},
    RefusalEntry{C::stock_check_session_not_found, fixed("Inventory session not found."),
                 fixed("স্টক যাচাই সেশনটি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على جلسة الجرد.")},
    RefusalEntry{C::shelf_code_required, fixed("Shelf location code is required."),
                 fixed("শেলফের অবস্থানের কোড আবশ্যক।"),
                 fixed("رمز موقع الرف مطلوب.")},
    RefusalEntry{C::shelf_code_taken, fixed("This shelf location code already exists."),
                 fixed("এই শেলফের অবস্থানের কোডটি আগে থেকেই আছে।"),
                 fixed("رمز موقع الرف هذا موجود بالفعل.")},
    RefusalEntry{C::staff_library_required, fixed("Select at least one library."),
                 fixed("অন্তত একটি লাইব্রেরি বেছে নিন।"),
                 fixed("اختر مكتبة واحدة على الأقل.")},
    RefusalEntry{C::own_role_unchangeable, fixed("You cannot change the role of your own account."),
                 fixed("আপনি নিজের অ্যাকাউন্টের ভূমিকা বদলাতে পারবেন না।"),
                 fixed("لا يمكنك تغيير دور حسابك الخاص.")},
    RefusalEntry{C::staff_role_name_taken, fixed("A staff role with this name already exists."),
                 fixed("এই নামে একটি কর্মী ভূমিকা আগে থেকেই আছে।"),
                 fixed("يوجد دور موظف بهذا الاسم بالفعل.")},
    RefusalEntry{C::library_not_found, fixed("Library not found."),
                 fixed("লাইব্রেরি পাওয়া যায়নি।"),
                 fixed("لم يتم العثور على المكتبة.")},
    RefusalEntry{C::member_image_not_saved, fixed("Unable to save member profile image."),
                 fixed("সদস্যের প্রোফাইল ছবি সংরক্ষণ করা যায়নি।"),
                 fixed("تعذّر حفظ صورة الملف الشخصي للعضو.")},
};

constexpr std::array kRefusalCodes{
#define SHELVORA_REFUSAL_VALUE(name) RefusalCode::name,
    SHELVORA_REFUSAL_CODES(SHELVORA_REFUSAL_VALUE)
#undef SHELVORA_REFUSAL_VALUE
};

constexpr std::array<std::string_view, kRefusalCodes.size()> kRefusalCodeNames{
#define SHELVORA_REFUSAL_NAME(name) std::string_view(#name),
    SHELVORA_REFUSAL_CODES(SHELVORA_REFUSAL_NAME)
#undef SHELVORA_REFUSAL_NAME
};

static_assert(kRefusalEntries.size() == kRefusalCodes.size(), "every refusal code has one catalogue row");

constexpr bool entriesFollowCodes() {
    for (std::size_t i = 0; i < kRefusalCodes.size(); ++i) {
        if (kRefusalEntries[i].code != kRefusalCodes[i]) return false;
    }
    return true;
}

// The names a sentence's "{name}" placeholders hold, in order of first use.
std::vector<std::string_view> placeholderNames(std::string_view text) {
    std::vector<std::string_view> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        bool seen = false;
        for (std::string_view known : names) seen = seen || known == name;
        if (!seen) names.push_back(name);
    }
    return names;
}

// Built once: the value names of each code and the codes of the fixed English sentences.
struct RefusalIndex {
    std::array<std::vector<std::string_view>, kRefusalCodes.size()> valueNames;
    std::unordered_map<std::string_view, RefusalCode> bySentence;
    std::unordered_map<std::string_view, RefusalCode> byName;

    RefusalIndex() {
        for (std::size_t i = 0; i < kRefusalEntries.size(); ++i) {
            const RefusalEntry& entry = kRefusalEntries[i];
            valueNames[i] = placeholderNames(entry.english.other);
            // The first code of a sentence used twice wins; both render alike.
            if (valueNames[i].empty()) bySentence.emplace(entry.english.other, entry.code);
            byName.emplace(kRefusalCodeNames[i], entry.code);
        }
    }
};

const RefusalIndex& refusalIndex() {
    static const RefusalIndex index;
    return index;
}

std::optional<long long> countValue(const RefusalValues& values) {
    for (const auto& [name, text] : values) {
        if (name != "count") continue;
        long long count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error == std::errc() && end == text.data() + text.size()) return count;
    }
    return std::nullopt;
}

// A value that is a stored word ("under repair") reads by its shown name outside English, where
// the store's sentence carries the word itself.
std::string shownValue(AppLanguage language, std::string_view name, const std::string& value) {
    if (language == AppLanguage::English || name != "copy_status") return value;
    const auto known = knownStoredValueName(StoredVocabulary::CopyStatus, value, language);
    return known ? std::string(*known) : value;
}

void fillValues(std::string& text, AppLanguage language, const RefusalValues& values) {
    for (const auto& [name, stored] : values) {
        const std::string value = shownValue(language, name, stored);
        const std::string placeholder = "{" + name + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
}

}  // namespace

static_assert(entriesFollowCodes(), "catalogue rows follow the order of the refusal codes");

std::span<const RefusalCode> allRefusalCodes() { return kRefusalCodes; }

std::string_view refusalCodeName(RefusalCode code) { return kRefusalCodeNames[static_cast<std::size_t>(code)]; }

std::optional<RefusalCode> refusalCodeNamed(std::string_view name) {
    const auto& byName = refusalIndex().byName;
    const auto it = byName.find(name);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}

std::span<const std::string_view> refusalValueNames(RefusalCode code) {
    return refusalIndex().valueNames[static_cast<std::size_t>(code)];
}

std::string refusalText(AppLanguage language, RefusalCode code, const RefusalValues& values) {
    const PluralForms& forms = kRefusalEntries[static_cast<std::size_t>(code)].in(language);
    const auto count = countValue(values);
    std::string text(count ? pluralForm(language, forms, *count) : forms.other);
    fillValues(text, language, values);
    return text;
}

std::optional<std::string> refusalText(AppLanguage language, std::string_view code, const RefusalValues& values) {
    const auto known = refusalCodeNamed(code);
    if (!known) return std::nullopt;
    return refusalText(language, *known, values);
}

StateError refusalError(RefusalCode code, RefusalValues values) {
    std::string english = refusalText(AppLanguage::English, code, values);
    return StateError(std::string(refusalCodeName(code)), std::move(values), english);
}

std::optional<std::string> refusalTextForSentence(AppLanguage language, std::string_view english) {
    const auto& bySentence = refusalIndex().bySentence;
    const auto it = bySentence.find(english);
    if (it == bySentence.end()) return std::nullopt;
    return refusalText(language, it->second);
}

std::string localizedRefusalText(AppLanguage language, std::string_view code, const RefusalValues& values,
                                 std::string sentence) {
    constexpr std::string_view kBadStatePrefix = "Bad state: ";
    if (language == AppLanguage::English) return sentence;
    if (!code.empty()) {
        if (auto coded = refusalText(language, code, values)) return *coded;
    }
    std::string_view plain = sentence;
    if (plain.substr(0, kBadStatePrefix.size()) == kBadStatePrefix) plain.remove_prefix(kBadStatePrefix.size());
    if (auto known = ServiceMessageLocalizer::translate(language, plain)) return *known;
    return sentence;
}

}  // namespace shelvora
