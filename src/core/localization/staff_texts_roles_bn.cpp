#include "core/localization/staff_texts_roles.h"

namespace shelvora {

const StaffRoleTexts& staffRoleTextsBengali() {
    static constexpr StaffRoleTexts kTexts{
        .title = "স্টাফ ভূমিকা",
        .refresh = "রিফ্রেশ",
        .addRole = "ভূমিকা যোগ করুন",
        .roleName = "ভূমিকার নাম",
        .description = "বিবরণ",
        .permissions = "অনুমতি",
        .status = "অবস্থা",
        .actions = "কার্যক্রম",
        .notAvailable = "প্রযোজ্য নয়",
        .empty = "এখনও কোনো স্টাফ ভূমিকা নেই।",
        .builtInRole = "অন্তর্নির্মিত ভূমিকা",
        .active = "সক্রিয়",
        .inactive = "নিষ্ক্রিয়",
        .viewHistory = "ইতিহাস দেখুন",
        .edit = "সম্পাদনা",
        .deleteAction = "মুছুন",
        .builtInLocked = "অন্তর্নির্মিত ভূমিকা পরিবর্তন করা যায় না।",
        .close = "বন্ধ করুন",
        .auditTitle = "অডিট ইতিহাস: %1",
        .loadFailed = "স্টাফ ভূমিকা লোড করা যায়নি।",
        .created = "স্টাফ ভূমিকা সফলভাবে তৈরি হয়েছে।",
        .updated = "স্টাফ ভূমিকা সফলভাবে হালনাগাদ হয়েছে।",
        .deleted = "স্টাফ ভূমিকা সফলভাবে মুছে ফেলা হয়েছে।",
        .saveFailed = "স্টাফ ভূমিকা সংরক্ষণ করা যায়নি।",
        .deleteFailed = "স্টাফ ভূমিকা মুছে ফেলা যায়নি।",
        .deleteTitle = "ভূমিকা মুছুন",
        .deleteMessage = "%1 মুছবেন? এই ভূমিকার স্টাফদের পরে নতুন ভূমিকা দিতে হতে পারে।",
        .cancel = "বাতিল",
        .editRole = "ভূমিকা সম্পাদনা",
        .roleActive = "ভূমিকা সক্রিয়",
        .checkAll = "সব চিহ্নিত করুন",
        .uncheckAll = "সব চিহ্ন তুলে দিন",
        .checkSection = "অংশ চিহ্নিত করুন",
        .uncheckSection = "অংশের চিহ্ন তুলে দিন",
        .menuTicked = "ভূমিকাটি যাতে এই অংশ খুলতে পারে তাই এগুলোও চিহ্নিত হয়েছে: %1।",
        .save = "সংরক্ষণ",
        .nameRequired = "ভূমিকার নাম আবশ্যক।",
    };
    return kTexts;
}

}  // namespace shelvora
