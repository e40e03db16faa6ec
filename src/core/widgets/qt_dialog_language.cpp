#include "core/widgets/qt_dialog_language.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>
#include <string_view>

namespace shelvora {
namespace {

struct QtDialogWording {
    const char* context;
    const char* source;
    const char* bengali;
    const char* arabic;
};

// The texts a librarian meets in Qt's file chooser and calendar. Qt ships none for Bengali; for
// Arabic they stand in where Qt's own file is missing or lacks a text, and Qt's wording comes first.
constexpr QtDialogWording kQtDialogWordings[] = {
    {"QFileDialog", "Look in:", "এখানে দেখুন:", "البحث في:"},
    {"QFileDialog", "File &name:", "ফাইলের &নাম:", "ا&سم الملف:"},
    {"QFileDialog", "Files of type:", "ফাইলের ধরন:", "نوع الملفات:"},
    {"QFileDialog", "&Open", "&খুলুন", "&فتح"},
    {"QFileDialog", "Open", "খুলুন", "فتح"},
    {"QFileDialog", "&Save", "&সংরক্ষণ", "&حفظ"},
    {"QFileDialog", "Save As", "এই নামে সংরক্ষণ", "حفظ باسم"},
    {"QFileDialog", "&Choose", "&বেছে নিন", "ا&ختيار"},
    {"QFileDialog", "Back", "পেছনে", "رجوع"},
    {"QFileDialog", "Forward", "সামনে", "تقدّم"},
    {"QFileDialog", "Parent Directory", "উপরের ফোল্ডার", "المجلد الأعلى"},
    {"QFileDialog", "Create New Folder", "নতুন ফোল্ডার তৈরি করুন", "إنشاء مجلد جديد"},
    {"QFileDialog", "List View", "তালিকা দৃশ্য", "عرض القائمة"},
    {"QFileDialog", "Detail View", "বিস্তারিত দৃশ্য", "عرض التفاصيل"},
    {"QFileDialog", "All Files (*)", "সব ফাইল (*)", "كل الملفات (*)"},
    {"QFileDialog", "Directory:", "ফোল্ডার:", "المجلد:"},
    {"QFileDialog", "New Folder", "নতুন ফোল্ডার", "مجلد جديد"},
    {"QFileDialog", "&Delete", "&মুছুন", "&حذف"},
    {"QFileDialog", "&Rename", "&নাম বদলান", "إعادة ت&سمية"},
    {"QFileDialog", "My Computer", "আমার কম্পিউটার", "جهاز الحاسوب"},
    {"QFileSystemModel", "Name", "নাম", "الاسم"},
    {"QFileSystemModel", "Size", "আকার", "الحجم"},
    {"QFileSystemModel", "Type", "ধরন", "النوع"},
    {"QFileSystemModel", "Date Modified", "পরিবর্তনের তারিখ", "تاريخ التعديل"},
    {"QFileSystemModel", "Folder", "ফোল্ডার", "مجلد"},
    {"QFileSystemModel", "Computer", "কম্পিউটার", "الحاسوب"},
    {"QPlatformTheme", "Cancel", "বাতিল", "إلغاء"},
    {"QPlatformTheme", "OK", "ঠিক আছে", "موافق"},
    {"QPlatformTheme", "&Yes", "&হ্যাঁ", "&نعم"},
    {"QPlatformTheme", "&No", "&না", "&لا"},
    {"QPlatformTheme", "Open", "খুলুন", "فتح"},
    {"QPlatformTheme", "Save", "সংরক্ষণ", "حفظ"},
    {"QPlatformTheme", "Close", "বন্ধ করুন", "إغلاق"},
    {"QPlatformTheme", "Apply", "প্রয়োগ করুন", "تطبيق"},
    {"QCalendarWidget", "Previous Month", "আগের মাস", "الشهر السابق"},
    {"QCalendarWidget", "Next Month", "পরের মাস", "الشهر التالي"},
    {"QCalendarWidget", "Today", "আজ", "اليوم"},
    {"QCalendarWidget", "Week", "সপ্তাহ", "الأسبوع"},
};

class BundledQtDialogTranslator final : public QTranslator {
public:
    explicit BundledQtDialogTranslator(bool arabic) : _arabic(arabic) {}

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!context || !sourceText) return {};
        for (const QtDialogWording& wording : kQtDialogWordings) {
            if (std::string_view(context) == wording.context && std::string_view(sourceText) == wording.source) {
                return QString::fromUtf8(_arabic ? wording.arabic : wording.bengali);
            }
        }
        return {};
    }
    bool isEmpty() const override { return false; }

private:
    bool _arabic;
};

// Only touched on the UI thread. Qt asks the translator installed last first.
struct InstalledQtDialogTranslators {
    std::unique_ptr<QTranslator> bundled;
    std::unique_ptr<QTranslator> shipped;
};

InstalledQtDialogTranslators& installedQtDialogTranslators() {
    static InstalledQtDialogTranslators translators;
    return translators;
}

}  // namespace

void applyQtDialogLanguage(std::string_view language) {
    const QString code = QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size()));
    // English keeps the locale the process started with (number and date forms as before).
    static const QLocale initial;
    const QLocale locale(code == QLatin1String("bn")   ? QLocale(QLocale::Bengali, QLocale::Bangladesh)
                         : code == QLatin1String("ar") ? QLocale(QLocale::Arabic)
                                                       : initial);
    QLocale::setDefault(locale);
    auto& installed = installedQtDialogTranslators();
    for (std::unique_ptr<QTranslator>* translator : {&installed.shipped, &installed.bundled}) {
        if (*translator) QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
    const bool arabic = code == QLatin1String("ar");
    if (arabic || code == QLatin1String("bn")) {
        installed.bundled = std::make_unique<BundledQtDialogTranslator>(arabic);
        QCoreApplication::installTranslator(installed.bundled.get());
        auto shipped = std::make_unique<QTranslator>();
        if (shipped->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            installed.shipped = std::move(shipped);
            QCoreApplication::installTranslator(installed.shipped.get());
        }
    }
    // Open windows keep the locale they were made with until told: a date picker built before
    // the switch showed English month names.
    if (QCoreApplication::instance() != nullptr) {
        QEvent changed(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &changed);
    }
}

}  // namespace shelvora
