#include "core/localization/member_catalogue_texts.h"

#include <array>

namespace shelvora {

namespace {

constexpr MemberCatalogueTexts kMemberCatalogueEnglish{
    "Refresh", "Search", "All statuses", "Active", "Inactive", "Status", "Actions", "Audit History", "Activate",
    "Deactivate", "Edit", "Delete", "Cancel", "Save", "Close", "Working on your request...", "View", "Approve",
    "Reject",
    // Member types
    "Member Types", "Add Type", "Edit Type", "Search member types...", "No member types are available yet.", "Type",
    "Template", "Fields", "Required", "Template", "General", "Data Fields", "Custom", "Type Name", "Type Code",
    "Description", "Default Password", "Default Password (enter to change)", "Add Custom Field", "Custom Field",
    "Field Label", "Field Type", "Required", "Unique", "Help Text", "Shown below this field during member entry.",
    "Selection Options", "Separate each selection option with quotes and commas.", "Default Value",
    "Checked by default", "Move up", "Move down", "Member type name is required.",
    "Default password is required for member types.", "Unable to load member types.", "Unable to save member type.",
    "Member type created successfully.", "Member type updated successfully.",
    "Member type status updated successfully.", "Member type deleted successfully.",
    // Membership plans
    "Membership Plans", "Add Plan", "Edit Plan", "Search plans...", "No membership plans are available yet.", "Plan",
    "Libraries", "Borrow Limit", "Validity", "Clone", "Basic Information", "Membership Validity", "Pricing & Billing",
    "Borrowing Rules", "Collection Access", "Facility Access", "Plan Name", "Plan Code", "Libraries",
    "Plan name is required.", "Plan code is required.", "Select at least one library.",
    "Unable to load membership plans.", "Unable to save membership plan.", "Membership plan created successfully.",
    "Membership plan updated successfully.", "Membership plan status updated successfully.",
    "Membership plan cloned successfully.", "Membership plan deleted successfully.",
    // Pending registrations
    "Pending Registrations",
    "Currently this feature is not available in Local Mode. Please use Cloud Mode to use this feature.",
    "Allow New Registration", "Search pending registrations...", "No pending registration requests found.",
    "Applicant", "Contact", "Registration Details", "Message", "Add Member from Registration",
    "The password entered by the applicant will be used for this member account. It will not be replaced by member "
    "type defaults.",
    "Member ID (optional)", "Full name", "Email", "Phone", "Gender", "Date of birth", "Address", "Select member type",
    "Select membership plan", "Select library access", "Internal approval notes", "Reject Application",
    "Provide a clear reason for rejecting this application.", "Rejection reason", "Enter a clear rejection reason",
    "Registration request approved and member account created.",
    "Registration request rejected and removed from this section.", "Pending registration settings saved.",
    // Member service requests
    "Member service requests", "Request type", "All request types", "No member service requests match these filters.",
    "Member", "Subject", "Library", "Submitted", "Review request", "Delete request", "Save review", "Reply to member",
    "This records the staff review only. It does not automatically lend an item, purchase a title or issue a "
    "certificate.",
    "Delete service request?",
    "This permanently removes the request and its visible history. This action cannot be undone.",
    "Reason for deletion", "Type %1 to confirm", "The service request was updated.", "The service request was deleted.",
    "Member service requests could not be loaded.", "The service request could not be updated.",
    "The service request could not be deleted. Refresh the list and try again.",
    // Request review panels and the registrations photo
    "Member ID", "Updated", "Request history", "Showing the latest request history.",
    "No request history is available.", "View member details", "Member service requests", "Photo", "Loading...", "Copy", "Copied", "Requested Library", "Country"};

constexpr MemberCatalogueTexts kMemberCatalogueBengali{
    "রিফ্রেশ", "খুঁজুন", "সব অবস্থা", "সক্রিয়", "নিষ্ক্রিয়", "অবস্থা", "কার্যক্রম", "অডিট ইতিহাস", "সক্রিয় করুন",
    "নিষ্ক্রিয় করুন", "সম্পাদনা", "মুছুন", "বাতিল", "সংরক্ষণ", "বন্ধ করুন", "আপনার অনুরোধ প্রক্রিয়া হচ্ছে...", "দেখুন",
    "অনুমোদন", "প্রত্যাখ্যান",
    // Member types
    "সদস্যের ধরন", "ধরন যোগ করুন", "ধরন সম্পাদনা", "সদস্যের ধরন খুঁজুন...", "এখনও কোনো সদস্যের ধরন নেই।", "ধরন",
    "টেমপ্লেট", "ফিল্ড", "আবশ্যক", "টেমপ্লেট", "সাধারণ", "ডেটা ফিল্ড", "কাস্টম", "ধরনের নাম", "ধরনের কোড", "বিবরণ",
    "Default Password", "Default Password (enter to change)", "কাস্টম ফিল্ড যোগ করুন", "কাস্টম ফিল্ড", "ফিল্ডের লেবেল",
    "ফিল্ডের ধরন", "আবশ্যক", "অনন্য", "সহায়ক লেখা", "সদস্য এন্ট্রির সময় এই ফিল্ডের নিচে দেখানো হবে।",
    "নির্বাচনের বিকল্প", "প্রতিটি বিকল্প উদ্ধৃতিচিহ্ন ও কমা দিয়ে আলাদা করুন।", "ডিফল্ট মান", "ডিফল্টভাবে চিহ্নিত",
    "উপরে সরান", "নিচে সরান", "সদস্যের ধরনের নাম আবশ্যক।", "সদস্যের ধরনের জন্য ডিফল্ট পাসওয়ার্ড আবশ্যক।",
    "সদস্যের ধরন লোড করা যায়নি।", "সদস্যের ধরন সংরক্ষণ করা যায়নি।", "সদস্যের ধরন তৈরি হয়েছে।",
    "সদস্যের ধরন হালনাগাদ হয়েছে।", "সদস্যের ধরনের অবস্থা হালনাগাদ হয়েছে।", "সদস্যের ধরন মুছে ফেলা হয়েছে।",
    // Membership plans
    "সদস্যপদ প্ল্যান", "প্ল্যান যোগ করুন", "প্ল্যান সম্পাদনা", "প্ল্যান খুঁজুন...", "এখনও কোনো সদস্যপদ প্ল্যান নেই।",
    "প্ল্যান", "লাইব্রেরি", "ধার সীমা", "মেয়াদ", "ক্লোন", "মূল তথ্য", "সদস্যপদের মেয়াদ", "মূল্য ও বিলিং", "ধারের নিয়ম",
    "সংগ্রহে প্রবেশাধিকার", "সুবিধায় প্রবেশাধিকার", "প্ল্যানের নাম", "প্ল্যানের কোড", "লাইব্রেরি", "প্ল্যানের নাম আবশ্যক।",
    "প্ল্যানের কোড আবশ্যক।", "অন্তত একটি লাইব্রেরি নির্বাচন করুন।", "সদস্যপদ প্ল্যান লোড করা যায়নি।",
    "সদস্যপদ প্ল্যান সংরক্ষণ করা যায়নি।", "সদস্যপদ প্ল্যান তৈরি হয়েছে।", "সদস্যপদ প্ল্যান হালনাগাদ হয়েছে।",
    "সদস্যপদ প্ল্যানের অবস্থা হালনাগাদ হয়েছে।", "সদস্যপদ প্ল্যান ক্লোন হয়েছে।", "সদস্যপদ প্ল্যান মুছে ফেলা হয়েছে।",
    // Pending registrations
    "অপেক্ষমাণ নিবন্ধন", "এই সুবিধা লোকাল মোডে পাওয়া যায় না। এটি ব্যবহার করতে ক্লাউড মোড ব্যবহার করুন।",
    "নতুন নিবন্ধন অনুমতি দিন", "অপেক্ষমাণ নিবন্ধন খুঁজুন...", "কোনো অপেক্ষমাণ নিবন্ধন অনুরোধ পাওয়া যায়নি।", "আবেদনকারী",
    "যোগাযোগ", "নিবন্ধনের বিবরণ", "বার্তা", "নিবন্ধন থেকে সদস্য যোগ করুন",
    "আবেদনকারীর দেওয়া পাসওয়ার্ডই এই সদস্য অ্যাকাউন্টে ব্যবহার হবে। সদস্যের ধরনের ডিফল্ট এটি বদলাবে না।",
    "সদস্য আইডি (ঐচ্ছিক)", "পূর্ণ নাম", "ইমেইল", "ফোন", "লিঙ্গ", "জন্ম তারিখ", "ঠিকানা", "সদস্যের ধরন নির্বাচন করুন",
    "সদস্যপদ প্ল্যান নির্বাচন করুন", "লাইব্রেরি নির্বাচন করুন", "অনুমোদনের অভ্যন্তরীণ নোট", "আবেদন প্রত্যাখ্যান",
    "আবেদন প্রত্যাখ্যানের একটি স্পষ্ট কারণ লিখুন।", "প্রত্যাখ্যানের কারণ", "স্পষ্ট কারণ লিখুন",
    "নিবন্ধন অনুমোদিত হয়েছে এবং সদস্য অ্যাকাউন্ট তৈরি হয়েছে।", "নিবন্ধন প্রত্যাখ্যাত হয়েছে এবং এখান থেকে সরানো হয়েছে।",
    "অপেক্ষমাণ নিবন্ধনের সেটিংস সংরক্ষিত হয়েছে।",
    // Member service requests
    "সদস্যদের সেবা অনুরোধ", "অনুরোধের ধরন", "সব অনুরোধের ধরন", "এই ফিল্টারে কোনো সেবা অনুরোধ নেই।", "সদস্য", "বিষয়",
    "লাইব্রেরি", "জমা দেওয়া", "অনুরোধ পর্যালোচনা", "অনুরোধ মুছুন", "পর্যালোচনা সংরক্ষণ", "সদস্যকে উত্তর",
    "এটি শুধু কর্মীদের পর্যালোচনা রেকর্ড করে। এটি নিজে থেকে বই ধার দেয় না, কেনে না বা সনদ দেয় না।",
    "সেবা অনুরোধ মুছবেন?", "এটি অনুরোধ ও এর ইতিহাস স্থায়ীভাবে মুছে দেয়। এটি ফেরানো যাবে না।", "মুছে ফেলার কারণ",
    "নিশ্চিত করতে %1 লিখুন", "সেবা অনুরোধ হালনাগাদ হয়েছে।", "সেবা অনুরোধ মুছে ফেলা হয়েছে।",
    "সদস্যদের সেবা অনুরোধ লোড করা যায়নি।", "সেবা অনুরোধ হালনাগাদ করা যায়নি।",
    "সেবা অনুরোধ মুছে ফেলা যায়নি। তালিকা রিফ্রেশ করে আবার চেষ্টা করুন।",
    // Request review panels and the registrations photo
    "সদস্য আইডি", "হালনাগাদ", "অনুরোধের ইতিহাস", "অনুরোধের সাম্প্রতিক ইতিহাস দেখানো হচ্ছে।",
    "অনুরোধের কোনো ইতিহাস নেই।", "সদস্যের বিবরণ দেখুন", "সদস্য সেবা অনুরোধ", "ছবি", "লোড হচ্ছে...", "কপি করুন", "কপি হয়েছে", "অনুরোধকৃত লাইব্রেরি", "দেশ"};

constexpr MemberCatalogueTexts kMemberCatalogueArabic{
    "تحديث", "بحث", "جميع الحالات", "نشط", "غير نشط", "الحالة", "الإجراءات", "سجل التدقيق", "تفعيل", "إلغاء التفعيل",
    "تعديل", "حذف", "إلغاء", "حفظ", "إغلاق", "جارٍ تنفيذ طلبك...", "عرض", "موافقة", "رفض",
    // Member types
    "أنواع الأعضاء", "إضافة نوع", "تعديل النوع", "ابحث في أنواع الأعضاء...", "لا توجد أنواع أعضاء بعد.", "النوع",
    "القالب", "الحقول", "مطلوب", "القالب", "عام", "حقول البيانات", "مخصص", "اسم النوع", "رمز النوع", "الوصف",
    "Default Password", "Default Password (enter to change)", "إضافة حقل مخصص", "حقل مخصص", "تسمية الحقل",
    "نوع الحقل", "مطلوب", "فريد", "نص المساعدة", "يظهر أسفل هذا الحقل عند إدخال العضو.", "خيارات الاختيار",
    "افصل كل خيار بعلامات اقتباس وفواصل.", "القيمة الافتراضية", "محدد افتراضيًا", "نقل لأعلى", "نقل لأسفل",
    "اسم نوع العضو مطلوب.", "كلمة المرور الافتراضية مطلوبة لأنواع الأعضاء.", "تعذر تحميل أنواع الأعضاء.",
    "تعذر حفظ نوع العضو.", "تم إنشاء نوع العضو بنجاح.", "تم تحديث نوع العضو بنجاح.", "تم تحديث حالة نوع العضو بنجاح.",
    "تم حذف نوع العضو بنجاح.",
    // Membership plans
    "خطط العضوية", "إضافة خطة", "تعديل الخطة", "ابحث في الخطط...", "لا توجد خطط عضوية بعد.", "الخطة", "المكتبات",
    "حد الاستعارة", "الصلاحية", "نسخ", "المعلومات الأساسية", "صلاحية العضوية", "التسعير والفوترة", "قواعد الاستعارة",
    "الوصول إلى المجموعات", "الوصول إلى المرافق", "اسم الخطة", "رمز الخطة", "المكتبات", "اسم الخطة مطلوب.",
    "رمز الخطة مطلوب.", "اختر مكتبة واحدة على الأقل.", "تعذر تحميل خطط العضوية.", "تعذر حفظ خطة العضوية.",
    "تم إنشاء خطة العضوية بنجاح.", "تم تحديث خطة العضوية بنجاح.", "تم تحديث حالة خطة العضوية بنجاح.",
    "تم نسخ خطة العضوية بنجاح.", "تم حذف خطة العضوية بنجاح.",
    // Pending registrations
    "التسجيلات المعلقة", "هذه الميزة غير متاحة حاليًا في الوضع المحلي. يرجى استخدام الوضع السحابي لاستخدامها.",
    "السماح بالتسجيل الجديد", "ابحث في التسجيلات المعلقة...", "لا توجد طلبات تسجيل معلقة.", "مقدم الطلب", "التواصل",
    "تفاصيل التسجيل", "الرسالة", "إضافة عضو من التسجيل",
    "ستُستخدم كلمة المرور التي أدخلها مقدم الطلب لحساب هذا العضو. لن تستبدلها الإعدادات الافتراضية لنوع العضو.",
    "رقم العضو (اختياري)", "الاسم الكامل", "البريد الإلكتروني", "الهاتف", "الجنس", "تاريخ الميلاد", "العنوان",
    "اختر نوع العضو", "اختر خطة العضوية", "اختر المكتبة", "ملاحظات الموافقة الداخلية", "رفض الطلب",
    "اكتب سببًا واضحًا لرفض هذا الطلب.", "سبب الرفض", "أدخل سببًا واضحًا للرفض",
    "تمت الموافقة على طلب التسجيل وإنشاء حساب العضو.", "تم رفض طلب التسجيل وإزالته من هذا القسم.",
    "تم حفظ إعدادات التسجيل المعلق.",
    // Member service requests
    "طلبات خدمة الأعضاء", "نوع الطلب", "جميع أنواع الطلبات", "لا توجد طلبات خدمة تطابق هذه المرشحات.", "العضو",
    "الموضوع", "المكتبة", "تاريخ الإرسال", "مراجعة الطلب", "حذف الطلب", "حفظ المراجعة", "الرد على العضو",
    "يسجل هذا مراجعة الموظف فقط. لا يعير مادة أو يشتري عنوانًا أو يصدر شهادة تلقائيًا.", "حذف طلب الخدمة؟",
    "يزيل هذا الطلب وسجله المرئي نهائيًا. لا يمكن التراجع عن هذا الإجراء.", "سبب الحذف", "اكتب %1 للتأكيد",
    "تم تحديث طلب الخدمة.", "تم حذف طلب الخدمة.", "تعذر تحميل طلبات خدمة الأعضاء.", "تعذر تحديث طلب الخدمة.",
    "تعذر حذف طلب الخدمة. حدّث القائمة وحاول مرة أخرى.",
    // Request review panels and the registrations photo
    "رقم العضو", "آخر تحديث", "سجل الطلب", "يُعرض أحدث سجل للطلب.", "لا يتوفر سجل لهذا الطلب.",
    "عرض تفاصيل العضو", "طلبات خدمة الأعضاء", "الصورة", "جارٍ التحميل...", "نسخ", "تم النسخ", "المكتبة المطلوبة", "البلد"};

// A stored key with its Bengali and Arabic names; English is the caller's own text.
struct KeyedTranslation {
    std::string_view key, bengali, arabic;
};

template <std::size_t N>
std::string_view translatedOr(const std::array<KeyedTranslation, N>& rows, std::string_view key,
                              std::string_view english, AppLanguage language) {
    if (language == AppLanguage::English) return english;
    for (const auto& row : rows) {
        if (row.key == key) return language == AppLanguage::Bengali ? row.bengali : row.arabic;
    }
    return english;
}

constexpr std::array<KeyedTranslation, 8> kServiceRequestLabels{{
    {"enquiry", "গ্রন্থাগারিককে জিজ্ঞাসা", "اسأل أمين المكتبة"},
    {"title_request", "বই কেনার অনুরোধ", "طلب عنوان"},
    {"interlibrary_loan", "আন্তঃগ্রন্থাগার ধার", "الإعارة بين المكتبات"},
    {"clearance", "ছাড়পত্র বা বকেয়া-মুক্তির অনুরোধ", "طلب براءة ذمة"},
    {"submitted", "জমা দেওয়া হয়েছে", "مُرسل"},
    {"in_review", "পর্যালোচনাধীন", "قيد المراجعة"},
    {"resolved", "সমাধান হয়েছে", "تمت المعالجة"},
    {"declined", "প্রত্যাখ্যাত", "مرفوض"},
}};

constexpr std::array<KeyedTranslation, 38> kMembershipRuleCaptions{{
    {"duration_days", "মেয়াদ (দিন)", "مدة العضوية (بالأيام)"},
    {"grace_days", "অতিরিক্ত সময় (দিন)", "فترة السماح"},
    {"auto_renewal", "স্বয়ংক্রিয় নবায়ন", "التجديد التلقائي"},
    {"registration_fee", "নিবন্ধন ফি", "رسوم التسجيل"},
    {"membership_fee", "সদস্যপদ ফি", "رسوم العضوية"},
    {"renewal_fee", "নবায়ন ফি", "رسوم التجديد"},
    {"security_deposit", "জামানত", "مبلغ التأمين"},
    {"refundable_deposit", "ফেরতযোগ্য জামানত", "تأمين قابل للاسترداد"},
    {"fine_applicable", "জরিমানা প্রযোজ্য", "تطبيق الغرامات"},
    {"late_fine_per_day", "দৈনিক বিলম্ব জরিমানা", "غرامة التأخير اليومية"},
    {"maximum_fine_limit", "জরিমানার সর্বোচ্চ সীমা", "الحد الأقصى للغرامة"},
    {"tax_applicable", "কর প্রযোজ্য", "تطبيق الضريبة"},
    {"tax_percentage", "করের হার (%)", "نسبة الضريبة (%)"},
    {"unlimited_borrowing", "সীমাহীন ধার", "إعارة غير محدودة"},
    {"borrow_limit", "সর্বোচ্চ ধারের সীমা", "الحد الأقصى للإعارة"},
    {"borrow_duration_days", "ধারের স্বাভাবিক মেয়াদ (দিন)", "مدة الإعارة الافتراضية (بالأيام)"},
    {"unlimited_renewals_per_collection", "প্রতি উপকরণে সীমাহীন নবায়ন", "تجديد غير محدود لكل مادة"},
    {"renewal_limit", "প্রতি উপকরণে নবায়নের সীমা", "حد التجديد لكل مادة"},
    {"reservation_limit", "সংরক্ষণের সীমা", "حد الحجوزات"},
    {"hold_reservation_days", "সংরক্ষিত উপকরণ ধরে রাখার দিন", "أيام الاحتفاظ بالمادة المحجوزة"},
    {"allow_self_circulation", "স্ব-ইস্যু ও ফেরতের অনুমতি", "السماح بالإعارة الذاتية"},
    {"general_collection_access", "সাধারণ সংগ্রহ", "المجموعة العامة"},
    {"premium_collection_access", "বিশেষ সংগ্রহ", "المجموعة المميزة"},
    {"rare_collection_access", "দুর্লভ সংগ্রহ", "المجموعة النادرة"},
    {"research_collection_access", "গবেষণা সংগ্রহ", "مجموعة البحث"},
    {"journal_access", "সাময়িকী পাঠের সুযোগ", "الوصول إلى الدوريات"},
    {"ebook_access", "ই-বুক পাঠের সুযোগ", "الوصول إلى الكتب الإلكترونية"},
    {"audiobook_access", "অডিওবুক শোনার সুযোগ", "الوصول إلى الكتب الصوتية"},
    {"multimedia_access", "ভিডিও/মাল্টিমিডিয়ার সুযোগ", "الوصول إلى الفيديو والوسائط المتعددة"},
    {"reference_only_access", "শুধু রেফারেন্স পাঠের সুযোগ", "الوصول إلى المراجع فقط"},
    {"digital_library_access", "ডিজিটাল লাইব্রেরি", "المكتبة الرقمية"},
    {"reading_room_access", "পাঠকক্ষ", "قاعة المطالعة"},
    {"silent_zone_access", "নীরব পাঠ এলাকা", "المنطقة الهادئة"},
    {"study_cabin_access", "পাঠ কেবিন", "مقصورة الدراسة"},
    {"computer_wifi_access", "কম্পিউটার/ওয়াই-ফাই", "الحاسوب/الواي فاي"},
    {"locker_facility", "লকার সুবিধা", "خدمة الخزائن"},
    {"printing_photocopy_access", "মুদ্রণ/ফটোকপি", "الطباعة/النسخ"},
    {"extended_hours_access", "বর্ধিত সময়ে প্রবেশ", "الساعات الممتدة"},
}};

}  // namespace

const MemberCatalogueTexts& memberCatalogueTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::Bengali: return kMemberCatalogueBengali;
        case AppLanguage::Arabic: return kMemberCatalogueArabic;
        case AppLanguage::English: break;
    }
    return kMemberCatalogueEnglish;
}

std::string_view serviceRequestLabel(std::string_view value, std::string_view english, AppLanguage language) {
    return translatedOr(kServiceRequestLabels, value, english, language);
}

std::string_view membershipRuleCaption(std::string_view ruleKey, std::string_view english, AppLanguage language) {
    return translatedOr(kMembershipRuleCaptions, ruleKey, english, language);
}

}  // namespace shelvora
