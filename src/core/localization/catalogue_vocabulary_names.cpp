#include <array>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/language_row.h"
#include "core/utils/text.h"

// The names users see throughout the catalogue: built-in field labels, category names and
// material type names, each in English, Bengali and Arabic.
namespace shelvora {
namespace {

using VocabularyRow = LanguageRow;

constexpr std::array<VocabularyRow, 97> kFieldLabels{{
    {"title", "Title", "শিরোনাম", "العنوان"},
    {"subtitle", "Subtitle", "উপশিরোনাম", "العنوان الفرعي"},
    {"author", "Author", "লেখক", "المؤلف"},
    {"contributors", "Contributors", "অবদানকারী", "المساهمون"},
    {"publisher", "Publisher", "প্রকাশক", "الناشر"},
    {"subject", "Subject", "বিষয়", "الموضوع"},
    {"language", "Language", "ভাষা", "اللغة"},
    {"description", "Description", "বিবরণ", "الوصف"},
    {"isbn", "ISBN", "ISBN", "ISBN"},
    {"issn", "ISSN", "ISSN", "ISSN"},
    {"rniPrgi", "RNI / PRGI", "RNI / PRGI", "RNI / PRGI"},
    {"oclc", "OCLC", "OCLC", "OCLC"},
    {"doi", "DOI", "DOI", "DOI"},
    {"url", "External URL", "বাহ্যিক URL", "الرابط الخارجي"},
    {"keywords", "Keywords", "মূলশব্দ", "الكلمات المفتاحية"},
    {"coverImage", "Cover Image", "প্রচ্ছদের ছবি", "صورة الغلاف"},
    {"artworkImage", "Artwork Image", "শিল্পকর্মের ছবি", "صورة العمل الفني"},
    {"itemImage", "Item Image", "আইটেমের ছবি", "صورة العنصر"},
    {"primaryImage", "Primary Image", "প্রধান ছবি", "الصورة الرئيسية"},
    {"classification", "Local Classification", "স্থানীয় শ্রেণিবিন্যাস", "التصنيف المحلي"},
    {"ddcNumber", "DDC Number", "DDC নম্বর", "رقم DDC"},
    {"lccNumber", "LCC Number", "LCC নম্বর", "رقم LCC"},
    {"udcNumber", "UDC Number", "UDC নম্বর", "رقم UDC"},
    {"cutterNumber", "Cutter Number", "কাটার নম্বর", "رقم كتر"},
    {"callNumber", "Call Number", "কল নম্বর", "رقم الطلب"},
    {"subjectHeading", "Subject Heading", "বিষয় শিরোনাম", "رأس الموضوع"},
    {"edition", "Edition", "সংস্করণ", "الطبعة"},
    {"numberOfPages", "Number of Pages", "পৃষ্ঠা সংখ্যা", "عدد الصفحات"},
    {"volume", "Volume", "খণ্ড", "المجلد"},
    {"volumeNumber", "Volume Number", "খণ্ড নম্বর", "رقم المجلد"},
    {"issue", "Issue", "সংখ্যা", "العدد"},
    {"issueNumber", "Issue Number", "সংখ্যা নম্বর", "رقم العدد"},
    {"part", "Part", "অংশ", "الجزء"},
    {"publicationYear", "Publication Year", "প্রকাশের বছর", "سنة النشر"},
    {"releaseYear", "Release Year", "মুক্তির বছর", "سنة الإصدار"},
    {"publicationDate", "Publication Date", "প্রকাশের তারিখ", "تاريخ النشر"},
    {"placeOfPublication", "Place of Publication", "প্রকাশের স্থান", "مكان النشر"},
    {"frequency", "Frequency", "প্রকাশের হার", "دورية الصدور"},
    {"seriesName", "Series Name", "সিরিজের নাম", "اسم السلسلة"},
    {"seriesNumber", "Series Number", "সিরিজ নম্বর", "رقم السلسلة"},
    {"accessionNumber", "Accession Number", "অ্যাক্সেশন নম্বর", "رقم التزويد"},
    {"barcode", "Barcode / QR Code", "বারকোড / QR কোড", "الباركود / رمز QR"},
    {"qrCode", "QR Code", "QR কোড", "رمز QR"},
    {"rfidUid", "RFID UID", "RFID UID", "معرّف RFID"},
    {"branch", "Branch", "শাখা", "الفرع"},
    {"collection", "Collection", "সংগ্রহ", "المجموعة"},
    {"shelfLocation", "Shelf Location", "তাকের অবস্থান", "موقع الرف"},
    {"acquisitionDate", "Acquisition Date", "সংগ্রহের তারিখ", "تاريخ الاقتناء"},
    {"acquisitionSource", "Acquisition Source", "সংগ্রহের উৎস", "مصدر الاقتناء"},
    {"purchasePrice", "Purchase Price", "ক্রয়মূল্য", "سعر الشراء"},
    {"pricePerCopy", "Price Per Copy", "প্রতি কপির মূল্য", "سعر النسخة"},
    {"vendor", "Vendor", "বিক্রেতা", "المورّد"},
    {"subscriptionVendor", "Vendor", "বিক্রেতা", "المورّد"},
    {"condition", "Condition", "অবস্থা", "الحالة المادية"},
    {"status", "Status", "স্ট্যাটাস", "الحالة"},
    {"lendingRestriction", "Lending Restriction", "ধার দেওয়ার সীমাবদ্ধতা", "قيود الإعارة"},
    {"remarks", "Remarks", "মন্তব্য", "ملاحظات"},
    {"fileName", "File Name", "ফাইলের নাম", "اسم الملف"},
    {"fileType", "File Type", "ফাইলের ধরন", "نوع الملف"},
    {"externalUrl", "External URL", "বাহ্যিক URL", "الرابط الخارجي"},
    {"accessPermission", "Access Permission", "প্রবেশাধিকার", "إذن الوصول"},
    {"downloadPermission", "Download Permission", "ডাউনলোডের অনুমতি", "إذن التنزيل"},
    {"issueDate", "Issue Date", "সংখ্যার তারিখ", "تاريخ العدد"},
    {"receivedDate", "Received Date", "প্রাপ্তির তারিখ", "تاريخ الاستلام"},
    {"assetTag", "Asset Tag", "সম্পদ ট্যাগ", "وسم الأصل"},
    {"storageLocation", "Storage Location", "সংরক্ষণের স্থান", "موقع التخزين"},
    {"piecesIncluded", "Pieces Included", "অন্তর্ভুক্ত অংশ", "القطع المرفقة"},
    {"replacementCost", "Replacement Cost", "প্রতিস্থাপন খরচ", "تكلفة الاستبدال"},
    {"archiveId", "Archive ID", "আর্কাইভ আইডি", "معرّف الأرشيف"},
    {"location", "Archive Location", "আর্কাইভের অবস্থান", "موقع الأرشيف"},
    {"preservationNote", "Preservation Note", "সংরক্ষণ নোট", "ملاحظة الحفظ"},
    {"documentId", "Document ID", "নথি আইডি", "معرّف الوثيقة"},
    {"university", "University", "বিশ্ববিদ্যালয়", "الجامعة"},
    {"department", "Department", "বিভাগ", "القسم"},
    {"degree", "Degree", "ডিগ্রি", "الدرجة العلمية"},
    {"supervisor", "Guide / Supervisor", "গাইড / তত্ত্বাবধায়ক", "المرشد / المشرف"},
    {"creator", "Creator", "স্রষ্টা", "المنشئ"},
    {"manufacturer", "Manufacturer", "প্রস্তুতকারক", "الشركة المصنّعة"},
    {"duration", "Duration", "সময়কাল", "المدة"},
    {"mediaFormat", "Media Format", "মিডিয়া ফরম্যাট", "صيغة الوسائط"},
    {"category", "Category", "শ্রেণি", "الفئة"},
    {"brand", "Brand", "ব্র্যান্ড", "العلامة التجارية"},
    {"modelNumber", "Model Number", "মডেল নম্বর", "رقم الطراز"},
    {"serialNumber", "Serial Number", "সিরিয়াল নম্বর", "الرقم التسلسلي"},
    {"ageGroup", "Age Group", "বয়সসীমা", "الفئة العمرية"},
    {"subjectArea", "Subject Area", "বিষয়ক্ষেত্র", "المجال الموضوعي"},
    {"cartographer", "Cartographer", "মানচিত্রকার", "رسام الخرائط"},
    {"scale", "Scale", "স্কেল", "مقياس الرسم"},
    {"region", "Region", "অঞ্চল", "المنطقة"},
    {"handlingNote", "Handling Note", "ব্যবহার নির্দেশনা", "ملاحظة المناولة"},
    {"accessRestriction", "Access Restriction", "প্রবেশ সীমাবদ্ধতা", "قيود الوصول"},
    // Stamps and shelf details the store adds to a listed copy.
    {"createdAt", "Created At", "তৈরির সময়", "تاريخ الإنشاء"},
    {"updatedAt", "Updated At", "হালনাগাদের সময়", "تاريخ التحديث"},
    {"rackId", "Rack ID", "র‍্যাক আইডি", "معرّف الرف"},
    {"rackName", "Rack", "র‍্যাক", "الرف"},
    {"rackDescription", "Rack Description", "র‍্যাকের বিবরণ", "وصف الرف"},
    {"rackImageUrl", "Rack Image", "র‍্যাকের ছবি", "صورة الرف"},
}};

constexpr std::array<VocabularyRow, 133> kCategoryNames{{
    {"GEN", "General", "সাধারণ", "عام"},
    {"LGLT", "Language & Literature", "ভাষা ও সাহিত্য", "اللغة والأدب"},
    {"MATH", "Mathematics", "গণিত", "الرياضيات"},
    {"PHYS", "Physics", "পদার্থবিজ্ঞান", "الفيزياء"},
    {"CHEM", "Chemistry", "রসায়ন", "الكيمياء"},
    {"BIOL", "Biology", "জীববিজ্ঞান", "الأحياء"},
    {"CS", "Computer Science", "কম্পিউটার বিজ্ঞান", "علوم الحاسوب"},
    {"HSTY", "History", "ইতিহাস", "التاريخ"},
    {"GEOG", "Geography", "ভূগোল", "الجغرافيا"},
    {"POLS", "Political Science", "রাষ্ট্রবিজ্ঞান", "العلوم السياسية"},
    {"ECON", "Economics & Commerce", "অর্থনীতি ও বাণিজ্য", "الاقتصاد والتجارة"},
    {"EDUC", "Education", "শিক্ষা", "التربية والتعليم"},
    {"PHPS", "Philosophy & Psychology", "দর্শন ও মনোবিজ্ঞান", "الفلسفة وعلم النفس"},
    {"ARTM", "Arts & Music", "শিল্পকলা ও সংগীত", "الفنون والموسيقى"},
    {"REL", "Religion", "ধর্ম", "الدين"},
    {"SCI", "Science", "বিজ্ঞান", "العلوم"},
    {"TECH", "Technology", "প্রযুক্তি", "التكنولوجيا"},
    {"MED", "Medicine", "চিকিৎসাবিজ্ঞান", "الطب"},
    {"BUS", "Business", "ব্যবসা", "الأعمال"},
    {"LAW", "Law", "আইন", "القانون"},
    {"AGRI", "Agriculture", "কৃষি", "الزراعة"},
    {"SOCS", "Social Science", "সমাজবিজ্ঞান", "العلوم الاجتماعية"},
    {"ENGR", "Engineering", "প্রকৌশল", "الهندسة"},
    {"RES", "Research", "গবেষণা", "البحث"},
    {"NEWS", "News", "সংবাদ", "الأخبار"},
    {"LIFE", "Lifestyle", "জীবনধারা", "أسلوب الحياة"},
    {"FASH", "Fashion", "ফ্যাশন", "الأزياء"},
    {"SPRT", "Sports", "খেলাধুলা", "الرياضة"},
    {"ENTR", "Entertainment", "বিনোদন", "الترفيه"},
    {"TRVL", "Travel", "ভ্রমণ", "السفر"},
    {"HLTH", "Health", "স্বাস্থ্য", "الصحة"},
    {"CHLD", "Children", "শিশু", "الأطفال"},
    {"NATL", "National", "জাতীয়", "وطني"},
    {"REGL", "Regional", "আঞ্চলিক", "إقليمي"},
    {"LOCL", "Local", "স্থানীয়", "محلي"},
    {"GOVT", "Government", "সরকারি", "حكومي"},
    {"EMPL", "Employment", "কর্মসংস্থান", "التوظيف"},
    {"INTL", "International", "আন্তর্জাতিক", "دولي"},
    {"COMM", "Community", "সম্প্রদায়", "المجتمع"},
    {"UNDG", "Undergraduate", "স্নাতক", "المرحلة الجامعية"},
    {"POST", "Postgraduate", "স্নাতকোত্তর", "الدراسات العليا"},
    {"DOCT", "Doctoral", "ডক্টরাল", "الدكتوراه"},
    {"HUMN", "Humanities", "মানবিক", "العلوم الإنسانية"},
    {"MDCL", "Medical", "চিকিৎসা", "طبي"},
    {"ANNU", "Annual", "বার্ষিক", "سنوي"},
    {"FIN", "Financial", "আর্থিক", "مالي"},
    {"PROJ", "Project", "প্রকল্প", "مشروع"},
    {"STAT", "Statistical", "পরিসংখ্যানগত", "إحصائي"},
    {"AUDT", "Audit", "নিরীক্ষা", "تدقيق"},
    {"TECN", "Technical", "কারিগরি", "تقني"},
    {"SURV", "Survey", "জরিপ", "مسح"},
    {"INST", "Institutional", "প্রাতিষ্ঠানিক", "مؤسسي"},
    {"MUSC", "Music", "সংগীত", "الموسيقى"},
    {"SPCH", "Speech", "বক্তৃতা", "الخطابة"},
    {"LECT", "Lecture", "লেকচার", "محاضرة"},
    {"POD", "Podcast", "পডকাস্ট", "بودكاست"},
    {"INTV", "Interview", "সাক্ষাৎকার", "مقابلة"},
    {"LGLN", "Language Learning", "ভাষা শিক্ষা", "تعلم اللغات"},
    {"STRY", "Storytelling", "গল্প বলা", "رواية القصص"},
    {"RELG", "Religious", "ধর্মীয়", "ديني"},
    {"TRNG", "Training", "প্রশিক্ষণ", "تدريب"},
    {"REFR", "Reference", "রেফারেন্স", "مرجع"},
    {"EDUL", "Educational", "শিক্ষামূলক", "تعليمي"},
    {"DOCU", "Documentary", "প্রামাণ্যচিত্র", "وثائقي"},
    {"TUTR", "Tutorial", "টিউটোরিয়াল", "درس تعليمي"},
    {"HSTR", "Historical", "ঐতিহাসিক", "تاريخي"},
    {"PROM", "Promotional", "প্রচারমূলক", "ترويجي"},
    {"MOVI", "Movie", "চলচ্চিত্র", "فيلم"},
    {"ARCH", "Archive", "আর্কাইভ", "أرشيف"},
    {"STEM", "STEM", "STEM", "STEM"},
    {"PUZZ", "Puzzle", "ধাঁধা", "ألغاز"},
    {"BLDG", "Building", "নির্মাণ", "البناء"},
    {"CREA", "Creative", "সৃজনশীল", "إبداعي"},
    {"ROLE", "Role Play", "ভূমিকাভিনয়", "لعب الأدوار"},
    {"MOTO", "Motor Skills", "চলন দক্ষতা", "المهارات الحركية"},
    {"COMP", "Computer Science", "কম্পিউটার বিজ্ঞান", "علوم الحاسوب"},
    {"CMPT", "Computer", "কম্পিউটার", "الحاسوب"},
    {"AV", "Audio Visual", "অডিও ভিজ্যুয়াল", "سمعي بصري"},
    {"LAB", "Laboratory", "পরীক্ষাগার", "المختبر"},
    {"OFFC", "Office", "অফিস", "المكتب"},
    {"TAID", "Teaching Aid", "শিক্ষা উপকরণ", "وسيلة تعليمية"},
    {"NETW", "Networking", "নেটওয়ার্কিং", "الشبكات"},
    {"PHOT", "Photography", "আলোকচিত্র", "التصوير الفوتوغرافي"},
    {"MAIN", "Maintenance", "রক্ষণাবেক্ষণ", "الصيانة"},
    {"INNO", "Innovation", "উদ্ভাবন", "الابتكار"},
    {"ACAD", "Academic", "একাডেমিক", "أكاديمي"},
    {"PLCY", "Policy", "নীতি", "السياسات"},
    {"LEGI", "Legislation", "আইন প্রণয়ন", "التشريعات"},
    {"CENS", "Census", "আদমশুমারি", "التعداد"},
    {"GAZT", "Gazette", "গেজেট", "الجريدة الرسمية"},
    {"ADMN", "Administrative", "প্রশাসনিক", "إداري"},
    {"BUDG", "Budget", "বাজেট", "الميزانية"},
    {"PUBS", "Public Service", "জনসেবা", "الخدمة العامة"},
    {"POLT", "Political", "রাজনৈতিক", "سياسي"},
    {"PHYC", "Physical", "প্রাকৃতিক", "طبيعي"},
    {"TOPO", "Topographical", "ভূসংস্থানিক", "طبوغرافي"},
    {"GEOL", "Geological", "ভূতাত্ত্বিক", "جيولوجي"},
    {"TOUR", "Tourist", "পর্যটন", "سياحي"},
    {"THME", "Thematic", "বিষয়ভিত্তিক", "موضوعي"},
    {"NAVI", "Navigation", "নৌচলাচল", "الملاحة"},
    {"LITR", "Literary", "সাহিত্যিক", "أدبي"},
    {"PPRS", "Personal Papers", "ব্যক্তিগত কাগজপত্র", "أوراق شخصية"},
    {"CORR", "Correspondence", "চিঠিপত্র", "المراسلات"},
    {"CULT", "Cultural", "সাংস্কৃতিক", "ثقافي"},
    {"ADMR", "Administrative Records", "প্রশাসনিক নথি", "سجلات إدارية"},
    {"HREC", "Historical Records", "ঐতিহাসিক নথি", "سجلات تاريخية"},
    {"PHTS", "Photographs", "আলোকচিত্রসমূহ", "صور فوتوغرافية"},
    {"LGDC", "Legal Documents", "আইনি দলিল", "وثائق قانونية"},
    {"RPAP", "Research Papers", "গবেষণাপত্র", "أوراق بحثية"},
    {"IREC", "Institutional Records", "প্রাতিষ্ঠানিক নথি", "سجلات مؤسسية"},
    {"FREC", "Financial Records", "আর্থিক নথি", "سجلات مالية"},
    {"MAPS", "Maps", "মানচিত্র", "خرائط"},
    {"SPCS", "Special Collections", "বিশেষ সংগ্রহসমূহ", "مجموعات خاصة"},
    {"EVNT", "Events", "অনুষ্ঠান", "الفعاليات"},
    {"PEOP", "People", "ব্যক্তিবর্গ", "الأشخاص"},
    {"PLCS", "Places", "স্থানসমূহ", "الأماكن"},
    {"CLTH", "Cultural Heritage", "সাংস্কৃতিক ঐতিহ্য", "التراث الثقافي"},
    {"NATU", "Nature", "প্রকৃতি", "الطبيعة"},
    {"ARCT", "Architecture", "স্থাপত্য", "العمارة"},
    {"LANG", "Language", "ভাষা", "اللغة"},
    {"ROBO", "Robotics", "রোবোটিক্স", "الروبوتات"},
    {"ART", "Art", "শিল্পকলা", "الفن"},
    {"ERLY", "Early Learning", "প্রারম্ভিক শিক্ষা", "التعلم المبكر"},
    {"TRES", "Teacher Resource", "শিক্ষক সহায়িকা", "مصادر المعلم"},
    {"LDEF", "Library Defined", "গ্রন্থাগার নির্ধারিত", "محدد من المكتبة"},
    {"SPCO", "Special Collection", "বিশেষ সংগ্রহ", "مجموعة خاصة"},
    {"LCOL", "Local Collection", "স্থানীয় সংগ্রহ", "مجموعة محلية"},
    {"RMAT", "Research Material", "গবেষণা উপকরণ", "مواد بحثية"},
    {"IRES", "Institutional Resource", "প্রাতিষ্ঠানিক সম্পদ", "مورد مؤسسي"},
    {"TMAT", "Training Material", "প্রশিক্ষণ উপকরণ", "مواد تدريبية"},
    {"CRES", "Community Resource", "কমিউনিটি সম্পদ", "مورد مجتمعي"},
    {"AMAT", "Archive Material", "আর্কাইভ উপকরণ", "مواد أرشيفية"},
    {"OTHR", "Other", "অন্যান্য", "أخرى"},
}};

constexpr std::array<VocabularyRow, 22> kMaterialTypeNames{{
    {"book", "Book", "বই", "كتاب"},
    {"ebook", "eBook", "ই-বুক", "كتاب إلكتروني"},
    {"journal", "Journal", "জার্নাল", "مجلة علمية"},
    {"magazine", "Magazine", "ম্যাগাজিন", "مجلة"},
    {"newspaper", "Newspaper", "সংবাদপত্র", "صحيفة"},
    {"thesis", "Thesis", "থিসিস", "أطروحة"},
    {"report", "Report", "প্রতিবেদন", "تقرير"},
    {"map", "Map", "মানচিত্র", "خريطة"},
    {"audio", "Audio", "অডিও", "صوت"},
    {"video", "Video", "ভিডিও", "فيديو"},
    {"dvd", "DVD", "ডিভিডি", "DVD"},
    {"toy", "Toy", "খেলনা", "لعبة"},
    {"audiobook", "Audio Book", "অডিও বই", "كتاب صوتي"},
    {"dissertation", "Dissertation", "অভিসন্দর্ভ", "رسالة جامعية"},
    {"conference_proceeding", "Conference Proceeding", "সম্মেলন কার্যবিবরণী", "وقائع مؤتمر"},
    {"government_document", "Government Document", "সরকারি নথি", "وثيقة حكومية"},
    {"manuscript", "Manuscript", "পাণ্ডুলিপি", "مخطوطة"},
    {"archive_box", "Archive Box", "আর্কাইভ বাক্স", "صندوق أرشيف"},
    {"photograph", "Photograph", "আলোকচিত্র", "صورة فوتوغرافية"},
    {"equipment", "Equipment", "সরঞ্জাম", "معدات"},
    {"learning_kit", "Learning Kit", "শিক্ষা কিট", "حقيبة تعليمية"},
    {"rare_book", "Rare Book", "দুর্লভ বই", "كتاب نادر"},
}};

// The built-in choices of the copy fields status, condition, acquisition source and lending
// restriction. The English text is the stored value in every language; only the shown name changes.
constexpr std::array<VocabularyRow, 26> kChoiceNames{{
    {"Available", "Available", "উপলব্ধ", "متاح"},
    {"Issued", "Issued", "ইস্যু করা", "معار"},
    {"Lost", "Lost", "হারানো", "مفقود"},
    {"Damaged", "Damaged", "ক্ষতিগ্রস্ত", "تالف"},
    {"Retired", "Retired", "অবসরপ্রাপ্ত", "مستبعد"},
    {"Withdrawn", "Withdrawn", "প্রত্যাহৃত", "مسحوب"},
    {"Donated", "Donated", "দান করা", "متبرع به"},
    {"Under Repair", "Under Repair", "মেরামতাধীন", "قيد الإصلاح"},
    {"Archived", "Archived", "সংরক্ষণাগারভুক্ত", "مؤرشف"},
    {"New", "New", "নতুন", "جديد"},
    {"Good", "Good", "ভালো", "جيد"},
    {"Fair", "Fair", "মোটামুটি", "مقبول"},
    {"Needs Repair", "Needs Repair", "মেরামত প্রয়োজন", "يحتاج إلى إصلاح"},
    {"Preserved", "Preserved", "সংরক্ষিত", "محفوظ"},
    {"Purchase", "Purchase", "ক্রয়", "شراء"},
    {"Donation", "Donation", "দান", "تبرع"},
    {"Exchange", "Exchange", "বিনিময়", "تبادل"},
    {"Subscription", "Subscription", "সাবস্ক্রিপশন", "اشتراك"},
    {"Government Supply", "Government Supply", "সরকারি সরবরাহ", "توريد حكومي"},
    {"Institutional Deposit", "Institutional Deposit", "প্রাতিষ্ঠানিক জমা", "إيداع مؤسسي"},
    {"Open Access", "Open Access", "উন্মুক্ত প্রবেশাধিকার", "وصول مفتوح"},
    {"Self Generated", "Self Generated", "স্ব-উৎপাদিত", "إنتاج ذاتي"},
    {"No Restriction", "No Restriction", "কোনো সীমাবদ্ধতা নেই", "بلا قيود"},
    {"Reference Only", "Reference Only", "শুধু রেফারেন্স", "للاطلاع فقط"},
    {"Restricted", "Restricted", "সীমাবদ্ধ", "مقيد"},
    {"Special Approval", "Special Approval", "বিশেষ অনুমোদন", "موافقة خاصة"},
}};

template <std::size_t N>
std::optional<std::string_view> vocabularyLookup(const std::array<VocabularyRow, N>& rows, std::string_view key,
                                                 AppLanguage language) {
    for (const VocabularyRow& row : rows) {
        if (row.key == key) return row.in(language);
    }
    return std::nullopt;
}

}  // namespace

const CatalogueEntryTexts& catalogueEntryTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return catalogueEntryTextsEnglish();
        case AppLanguage::Bengali: return catalogueEntryTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return catalogueEntryTextsArabic();
}

std::optional<std::string_view> catalogueFieldLabel(std::string_view key, AppLanguage language) {
    return vocabularyLookup(kFieldLabels, key, language);
}

std::optional<std::string_view> catalogueCategoryName(std::string_view code, AppLanguage language) {
    return vocabularyLookup(kCategoryNames, trimView(code), language);
}

std::optional<std::string_view> builtInMaterialTypeName(std::string_view key, AppLanguage language) {
    return vocabularyLookup(kMaterialTypeNames, key, language);
}

std::vector<std::string_view> builtInMaterialTypeKeys() {
    std::vector<std::string_view> keys;
    for (const VocabularyRow& row : kMaterialTypeNames) keys.push_back(row.key);
    return keys;
}

std::optional<std::string_view> catalogueChoiceName(std::string_view value, AppLanguage language) {
    return vocabularyLookup(kChoiceNames, trimView(value), language);
}

}  // namespace shelvora
