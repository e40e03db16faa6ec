#include "core/localization/legacy_migration_finding_texts.h"

#include <array>

#include "core/localization/plural_forms.h"

namespace shelvora {
namespace {

// One finding in the three languages. A counted finding has forms with "{count}"; the others one
// sentence each (in `other`).
struct LegacyFindingEntry {
    std::string_view code;
    bool counted;
    PluralForms english;
    PluralForms bengali;
    PluralForms arabic;
};

constexpr std::array<LegacyFindingEntry, 10> kLegacyFindings{{
    {"legacy_duplicate_accessions", true,
     {.one = "{count} duplicate accession group requires deterministic preservation.",
      .other = "{count} duplicate accession groups require deterministic preservation."},
     {.one = "একই অ্যাক্সেশনের {count}টি গ্রুপ নির্ধারিত নিয়মে সংরক্ষণ করতে হবে।",
      .other = "একই অ্যাক্সেশনের {count}টি গ্রুপ নির্ধারিত নিয়মে সংরক্ষণ করতে হবে।"},
     {.one = {}, .other = "عدد مجموعات أرقام التزويد المكررة: {count}. ستُحفظ بترتيب ثابت."}},
    {"legacy_blank_accessions", true,
     {.one = "{count} physical item has no accession and will receive a clearly marked migration identifier.",
      .other = "{count} physical items have no accession and will receive a clearly marked migration identifier."},
     {.one = "{count}টি ভৌত কপির অ্যাক্সেশন নেই; এগুলো স্পষ্টভাবে চিহ্নিত একটি মাইগ্রেশন শনাক্তকারী পাবে।",
      .other = "{count}টি ভৌত কপির অ্যাক্সেশন নেই; এগুলো স্পষ্টভাবে চিহ্নিত একটি মাইগ্রেশন শনাক্তকারী পাবে।"},
     {.one = {}, .other = "عدد النسخ المادية التي ليس لها رقم تزويد: {count}. ستحصل على معرّف ترحيل مميز بوضوح."}},
    {"legacy_blank_titles", true,
     {.one = "{count} physical item has no title and will use a clearly marked fallback catalogue record.",
      .other = "{count} physical items have no title and will use a clearly marked fallback catalogue record."},
     {.one = "{count}টি ভৌত কপির শিরোনাম নেই; এগুলো স্পষ্টভাবে চিহ্নিত একটি বিকল্প ক্যাটালগ রেকর্ড ব্যবহার করবে।",
      .other = "{count}টি ভৌত কপির শিরোনাম নেই; এগুলো স্পষ্টভাবে চিহ্নিত একটি বিকল্প ক্যাটালগ রেকর্ড ব্যবহার করবে।"},
     {.one = {}, .other = "عدد النسخ المادية التي ليس لها عنوان: {count}. ستستخدم سجل فهرسة بديلًا مميزًا بوضوح."}},
    {"legacy_orphan_circulation_members", true,
     {.one = "{count} circulation row references a missing member and cannot become an active loan.",
      .other = "{count} circulation rows reference a missing member and cannot become active loans."},
     {.one = "{count}টি সার্কুলেশন সারি এমন সদস্যকে নির্দেশ করে যিনি নেই; এগুলো সক্রিয় ধার হতে পারবে না।",
      .other = "{count}টি সার্কুলেশন সারি এমন সদস্যকে নির্দেশ করে যিনি নেই; এগুলো সক্রিয় ধার হতে পারবে না।"},
     {.one = {}, .other = "عدد سجلات الإعارة التي تشير إلى عضو غير موجود: {count}. لا يمكن أن تصبح إعارات نشطة."}},
    {"legacy_orphan_circulation_items", true,
     {.one = "{count} circulation row references a missing physical item and will be retained only in migration "
             "diagnostics.",
      .other = "{count} circulation rows reference a missing physical item and will be retained only in migration "
               "diagnostics."},
     {.one = "{count}টি সার্কুলেশন সারি এমন ভৌত কপিকে নির্দেশ করে যা নেই; এগুলো শুধু মাইগ্রেশনের ডায়াগনস্টিকে রাখা হবে।",
      .other = "{count}টি সার্কুলেশন সারি এমন ভৌত কপিকে নির্দেশ করে যা নেই; এগুলো শুধু মাইগ্রেশনের ডায়াগনস্টিকে রাখা হবে।"},
     {.one = {},
      .other = "عدد سجلات الإعارة التي تشير إلى نسخة مادية غير موجودة: {count}. ستُحفظ في تشخيصات الترحيل فقط."}},
    {"legacy_schema_unknown", false,
     {.one = {}, .other = "This legacy database structure is not recognized. No data was changed."},
     {.one = {}, .other = "আগের এই ডাটাবেসের কাঠামো চেনা যায়নি। কোনো ডেটা পরিবর্তন করা হয়নি।"},
     {.one = {}, .other = "بنية قاعدة البيانات السابقة هذه غير معروفة. لم تُغيَّر أي بيانات."}},
    {"legacy_schema_required_columns_missing", false,
     {.one = {},
      .other = "This database resembles a supported model but required structural fields are missing. No data was "
               "changed."},
     {.one = {},
      .other = "এই ডাটাবেস একটি সমর্থিত মডেলের মতো, কিন্তু প্রয়োজনীয় কাঠামোগত ফিল্ড নেই। কোনো ডেটা পরিবর্তন করা হয়নি।"},
     {.one = {}, .other = "تشبه قاعدة البيانات هذه نموذجًا مدعومًا، لكن حقولًا بنيوية مطلوبة مفقودة. لم تُغيَّر أي بيانات."}},
    {"legacy_item_table_missing", false,
     {.one = {},
      .other = "The legacy item table is missing. Members and supported history can still be analyzed, but item-linked "
               "records require review."},
     {.one = {},
      .other = "আগের ডাটাবেসে আইটেমের টেবিল নেই। সদস্য ও সমর্থিত ইতিহাস তবুও বিশ্লেষণ করা যায়, তবে আইটেমের সঙ্গে যুক্ত "
               "রেকর্ড পর্যালোচনা করতে হবে।"},
     {.one = {},
      .other = "جدول المواد في قاعدة البيانات السابقة مفقود. لا يزال من الممكن تحليل الأعضاء والسجل المدعوم، لكن السجلات "
               "المرتبطة بالمواد تحتاج إلى مراجعة."}},
    {"legacy_table_without_rowid", false,
     {.one = {}, .other = "A legacy table cannot be read in row order. No data was changed."},
     {.one = {}, .other = "আগের ডাটাবেসের একটি টেবিল সারির ক্রমে পড়া যায় না। কোনো ডেটা পরিবর্তন করা হয়নি।"},
     {.one = {}, .other = "تعذّرت قراءة جدول من قاعدة البيانات السابقة بترتيب صفوفه. لم تُغيَّر أي بيانات."}},
    {"legacy_auxiliary_table_without_rowid", false,
     {.one = {}, .other = "A legacy settings or activity table cannot be read in row order and will not be preserved."},
     {.one = {}, .other = "আগের ডাটাবেসের একটি সেটিংস বা কার্যকলাপের টেবিল সারির ক্রমে পড়া যায় না, তাই সংরক্ষণ করা হবে না।"},
     {.one = {}, .other = "تعذّرت قراءة جدول إعدادات أو نشاط من قاعدة البيانات السابقة بترتيب صفوفه، ولن يُحفظ."}},
}};

}  // namespace

std::optional<std::string> legacyMigrationFindingText(AppLanguage language, std::string_view code,
                                                      std::optional<long long> count) {
    for (const auto& entry : kLegacyFindings) {
        if (entry.code != code) continue;
        if (entry.counted && !count) return std::nullopt;
        const PluralForms& forms = language == AppLanguage::English   ? entry.english
                                   : language == AppLanguage::Bengali ? entry.bengali
                                                                      : entry.arabic;
        if (!entry.counted) return std::string(forms.other);
        return pluralText(language, forms, *count);
    }
    return std::nullopt;
}

}  // namespace shelvora
