#include "core/localization/data_quality_texts.h"

namespace shelvora {
namespace {

constexpr DataQualityTexts kQualityEnglish{
    .categoryTitles = {"Duplicate members", "Duplicate catalog records", "Invalid identifiers", "Missing covers",
                       "Inconsistent names", "Unlinked copies"},
    .categoryGuidance =
        {"Compare Member ID, contact information and membership details. Open each record to correct inaccurate "
         "information. Similar names alone do not establish identity.",
         "Compare title, edition, publisher and material type. Different editions or formats can legitimately share "
         "a title. Open a record to correct its details.",
         "Check the identifier against the physical item or trusted catalog, then correct the existing record. A "
         "missing ISBN is not itself an invalid identifier.",
         "Open the record and use its existing cover control to add or replace the cover. This check detects absent "
         "cover values; it does not test remote image availability.",
         "Compare the original spellings before editing. Preserve intentional accents, script and name order; do not "
         "standardize names automatically.",
         "The copy's catalog or library link needs investigation. Contact your organization admin with these "
         "findings. Do not guess a replacement link or delete the record."},
    .ruleTitles = {"Member ID conflict", "Matching member emails", "Matching member phone numbers",
                   "Matching member names", "Matching ISBNs", "Matching titles", "Invalid ISBN", "Invalid ISSN",
                   "Missing cover", "Member name variations", "Publisher name variations", "Missing copy record link",
                   "Missing catalog link", "Copy library mismatch"},
    .review = "Review",
    .statusRunning = "Checks in progress.",
    .statusCompleted = "Checks completed.",
    .statusCancelled = "Checks stopped. Results may be incomplete.",
    .statusFailed = "Checks failed. Run a new scan.",
    .title = "Data-quality center",
    .stop = "Stop",
    .stopping = "Stopping…",
    .resume = "Resume checks",
    .run = "Run checks",
    .checking = "Checking records…",
    .note = "Checks cover your permitted records in the selected library. Possible duplicates need review; matching "
            "names do not prove that records belong to the same person or edition.",
    .checkedOf = "Checked %1 of %2",
    .observed = "Observed: ",
    .filterLabel = "Data-quality checks",
    .allChecks = "All checks",
    .refresh = "Refresh results",
    .loadFailed = "Could not load the findings. Retry to refresh this page.",
    .retry = "Retry",
    .emptyNoScan = "Run checks to review the selected library.",
    .emptyCompleted = "No findings for this check in the completed scan.",
    .emptyPage = "No findings are available on this page yet.",
    .confirmedIssue = "Confirmed issue",
    .possibleMatch = "Possible match",
    .records = "Records",
    .findings = "Findings",
    .notAllowed = "Your role cannot review member or collection data.",
    .chooseLibrary = "Choose a library in the main header.",
    .findingsCount = {"{count} finding", "{count} findings"},
    .recordsCount = "Records: %1",
    .previous = "Previous",
    .next = "Next",
    .close = "Close",
    .evidence = "Evidence",
    .reviewAdvice = "Review the records before changing anything. After saving a correction, return here and run "
                    "checks again to see whether the finding remains.",
    .unnamedRecord = "Unnamed record",
    .actions = "Actions",
    .openRecord = "Open record",
    .edit = "Edit",
};

constexpr DataQualityTexts kQualityBengali{
    .categoryTitles = {"সদস্যের অনুলিপি", "ক্যাটালগ রেকর্ডের অনুলিপি", "অবৈধ শনাক্তকারী", "অনুপস্থিত প্রচ্ছদ",
                       "অসংগত নাম", "সংযোগহীন কপি"},
    .categoryGuidance =
        {"সদস্য আইডি, যোগাযোগের তথ্য ও সদস্যপদের বিবরণ মিলিয়ে দেখুন। ভুল তথ্য সংশোধন করতে প্রতিটি রেকর্ড খুলুন। শুধু "
         "নামের মিল পরিচয় প্রমাণ করে না।",
         "শিরোনাম, সংস্করণ, প্রকাশক ও উপকরণের ধরন মিলিয়ে দেখুন। ভিন্ন সংস্করণ বা বিন্যাসের একই শিরোনাম থাকা স্বাভাবিক। "
         "বিবরণ সংশোধন করতে রেকর্ডটি খুলুন।",
         "শনাক্তকারীটি মূল বস্তু বা নির্ভরযোগ্য ক্যাটালগের সঙ্গে মিলিয়ে দেখুন, তারপর বিদ্যমান রেকর্ডটি সংশোধন করুন। ISBN "
         "না থাকা নিজে কোনো অবৈধ শনাক্তকারী নয়।",
         "রেকর্ডটি খুলে তার বিদ্যমান প্রচ্ছদ নিয়ন্ত্রণ দিয়ে প্রচ্ছদ যোগ বা প্রতিস্থাপন করুন। এই পরীক্ষা শুধু অনুপস্থিত "
         "প্রচ্ছদ খোঁজে; দূরের ছবি পাওয়া যায় কি না তা যাচাই করে না।",
         "সম্পাদনার আগে মূল বানানগুলো মিলিয়ে দেখুন। ইচ্ছাকৃত উচ্চারণচিহ্ন, লিপি ও নামের ক্রম বজায় রাখুন; নাম স্বয়ংক্রিয়ভাবে "
         "একরূপ করবেন না।",
         "কপির ক্যাটালগ বা লাইব্রেরির সংযোগ খতিয়ে দেখা দরকার। এই ফলাফল নিয়ে আপনার প্রতিষ্ঠানের অ্যাডমিনের সঙ্গে যোগাযোগ "
         "করুন। বিকল্প সংযোগ অনুমান করবেন না বা রেকর্ড মুছবেন না।"},
    .ruleTitles = {"সদস্য আইডির দ্বন্দ্ব", "মিলে যাওয়া সদস্য ইমেইল", "মিলে যাওয়া সদস্য ফোন নম্বর", "মিলে যাওয়া সদস্যের নাম",
                   "মিলে যাওয়া ISBN", "মিলে যাওয়া শিরোনাম", "অবৈধ ISBN", "অবৈধ ISSN", "অনুপস্থিত প্রচ্ছদ",
                   "সদস্যের নামের ভিন্নতা", "প্রকাশকের নামের ভিন্নতা", "কপির রেকর্ড সংযোগ নেই", "ক্যাটালগ সংযোগ নেই",
                   "কপির লাইব্রেরি মেলে না"},
    .review = "পর্যালোচনা",
    .statusRunning = "পরীক্ষা চলছে।",
    .statusCompleted = "পরীক্ষা সম্পন্ন হয়েছে।",
    .statusCancelled = "পরীক্ষা থামানো হয়েছে। ফলাফল অসম্পূর্ণ হতে পারে।",
    .statusFailed = "পরীক্ষা ব্যর্থ হয়েছে। নতুন স্ক্যান চালান।",
    .title = "ডেটা-গুণমান কেন্দ্র",
    .stop = "থামান",
    .stopping = "থামানো হচ্ছে…",
    .resume = "পরীক্ষা আবার শুরু করুন",
    .run = "পরীক্ষা চালান",
    .checking = "রেকর্ড পরীক্ষা করা হচ্ছে…",
    .note = "পরীক্ষা নির্বাচিত লাইব্রেরিতে আপনার অনুমোদিত রেকর্ডগুলো জুড়ে চলে। সম্ভাব্য অনুলিপি পর্যালোচনা করা দরকার; নামের "
            "মিল প্রমাণ করে না যে রেকর্ডগুলো একই ব্যক্তি বা সংস্করণের।",
    .checkedOf = "%2টির মধ্যে %1টি পরীক্ষা করা হয়েছে",
    .observed = "পর্যবেক্ষণ: ",
    .filterLabel = "ডেটা-গুণমান পরীক্ষা",
    .allChecks = "সব পরীক্ষা",
    .refresh = "ফলাফল হালনাগাদ করুন",
    .loadFailed = "ফলাফল লোড করা যায়নি। পৃষ্ঠাটি হালনাগাদ করতে আবার চেষ্টা করুন।",
    .retry = "আবার চেষ্টা করুন",
    .emptyNoScan = "নির্বাচিত লাইব্রেরি পর্যালোচনা করতে পরীক্ষা চালান।",
    .emptyCompleted = "সম্পন্ন স্ক্যানে এই পরীক্ষার কোনো ফলাফল নেই।",
    .emptyPage = "এই পৃষ্ঠায় এখনো কোনো ফলাফল নেই।",
    .confirmedIssue = "নিশ্চিত সমস্যা",
    .possibleMatch = "সম্ভাব্য মিল",
    .records = "রেকর্ড",
    .findings = "ফলাফল",
    .notAllowed = "আপনার ভূমিকা সদস্য বা সংগ্রহের ডেটা পর্যালোচনা করতে পারে না।",
    .chooseLibrary = "প্রধান শিরোনামে একটি লাইব্রেরি বেছে নিন।",
    .findingsCount = {"{count}টি ফলাফল", "{count}টি ফলাফল"},
    .recordsCount = "রেকর্ড: %1",
    .previous = "আগের",
    .next = "পরের",
    .close = "বন্ধ করুন",
    .evidence = "প্রমাণ",
    .reviewAdvice = "কিছু পরিবর্তনের আগে রেকর্ডগুলো পর্যালোচনা করুন। সংশোধন সংরক্ষণের পর এখানে ফিরে আবার পরীক্ষা চালান, "
                    "ফলাফলটি থেকে যায় কি না দেখতে।",
    .unnamedRecord = "নামহীন রেকর্ড",
    .actions = "কার্যক্রম",
    .openRecord = "রেকর্ড খুলুন",
    .edit = "সম্পাদনা",
};

constexpr DataQualityTexts kQualityArabic{
    .categoryTitles = {"أعضاء مكررون", "سجلات فهرسة مكررة", "معرّفات غير صالحة", "أغلفة مفقودة", "أسماء غير متسقة",
                       "نسخ غير مرتبطة"},
    .categoryGuidance =
        {"قارن رقم العضوية ومعلومات الاتصال وتفاصيل العضوية. افتح كل سجل لتصحيح المعلومات غير الدقيقة. تشابه الأسماء وحده "
         "لا يثبت الهوية.",
         "قارن العنوان والطبعة والناشر ونوع المادة. قد تشترك الطبعات أو الأشكال المختلفة في عنوان واحد بشكل مشروع. افتح "
         "السجل لتصحيح تفاصيله.",
         "تحقق من المعرّف مقابل المادة الفعلية أو فهرس موثوق، ثم صحّح السجل الموجود. غياب رقم ISBN ليس في حد ذاته معرّفًا "
         "غير صالح.",
         "افتح السجل واستخدم أداة الغلاف الموجودة فيه لإضافة الغلاف أو استبداله. يكشف هذا الفحص قيم الأغلفة الغائبة ولا "
         "يختبر توفر الصور البعيدة.",
         "قارن التهجئات الأصلية قبل التعديل. حافظ على علامات التشكيل المقصودة والخط وترتيب الاسم، ولا توحّد الأسماء "
         "تلقائيًا.",
         "يحتاج ارتباط النسخة بالفهرس أو المكتبة إلى فحص. تواصل مع مسؤول مؤسستك بهذه النتائج. لا تخمّن ارتباطًا بديلًا "
         "ولا تحذف السجل."},
    .ruleTitles = {"تعارض رقم العضوية", "بريد إلكتروني متطابق للأعضاء", "أرقام هواتف متطابقة للأعضاء",
                   "أسماء أعضاء متطابقة", "أرقام ISBN متطابقة", "عناوين متطابقة", "رقم ISBN غير صالح",
                   "رقم ISSN غير صالح", "غلاف مفقود", "اختلافات أسماء الأعضاء", "اختلافات أسماء الناشرين",
                   "ارتباط سجل النسخة مفقود", "ارتباط الفهرس مفقود", "عدم تطابق مكتبة النسخة"},
    .review = "مراجعة",
    .statusRunning = "الفحوصات قيد التنفيذ.",
    .statusCompleted = "اكتملت الفحوصات.",
    .statusCancelled = "أُوقفت الفحوصات. قد تكون النتائج غير مكتملة.",
    .statusFailed = "فشلت الفحوصات. شغّل فحصًا جديدًا.",
    .title = "مركز جودة البيانات",
    .stop = "إيقاف",
    .stopping = "جارٍ الإيقاف…",
    .resume = "استئناف الفحوصات",
    .run = "تشغيل الفحوصات",
    .checking = "جارٍ فحص السجلات…",
    .note = "تشمل الفحوصات السجلات المسموح لك بها في المكتبة المحددة. تحتاج التكرارات المحتملة إلى مراجعة، وتطابق الأسماء "
            "لا يثبت أن السجلات تخص الشخص نفسه أو الطبعة نفسها.",
    .checkedOf = "تم فحص %1 من %2",
    .observed = "وقت الملاحظة: ",
    .filterLabel = "فحوصات جودة البيانات",
    .allChecks = "كل الفحوصات",
    .refresh = "تحديث النتائج",
    .loadFailed = "تعذّر تحميل النتائج. أعد المحاولة لتحديث هذه الصفحة.",
    .retry = "إعادة المحاولة",
    .emptyNoScan = "شغّل الفحوصات لمراجعة المكتبة المحددة.",
    .emptyCompleted = "لا توجد نتائج لهذا الفحص في الفحص المكتمل.",
    .emptyPage = "لا توجد نتائج متاحة في هذه الصفحة بعد.",
    .confirmedIssue = "مشكلة مؤكدة",
    .possibleMatch = "تطابق محتمل",
    .records = "السجلات",
    .findings = "النتائج",
    .notAllowed = "لا يمكن لدورك مراجعة بيانات الأعضاء أو المجموعات.",
    .chooseLibrary = "اختر مكتبة من الترويسة الرئيسية.",
    .findingsCount = {.one = "نتيجة واحدة", .other = "{count} نتيجة", .zero = "لا نتائج", .two = "نتيجتان", .few = "{count} نتائج", .many = "{count} نتيجة"},
    .recordsCount = "السجلات: %1",
    .previous = "السابق",
    .next = "التالي",
    .close = "إغلاق",
    .evidence = "الدليل",
    .reviewAdvice = "راجع السجلات قبل تغيير أي شيء. بعد حفظ التصحيح، عد إلى هنا وشغّل الفحوصات مرة أخرى لمعرفة ما إذا كانت "
                    "النتيجة باقية.",
    .unnamedRecord = "سجل بلا اسم",
    .actions = "الإجراءات",
    .openRecord = "فتح السجل",
    .edit = "تعديل",
};

}  // namespace

const DataQualityTexts& dataQualityTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kQualityEnglish;
        case AppLanguage::Bengali: return kQualityBengali;
        case AppLanguage::Arabic: break;
    }
    return kQualityArabic;
}

}  // namespace shelvora
