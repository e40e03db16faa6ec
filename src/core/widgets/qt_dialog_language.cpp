#include "core/widgets/qt_dialog_language.h"

#include <QCoreApplication>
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
};

// The texts a librarian meets in Qt's file chooser and calendar, for a language Qt does not ship.
constexpr QtDialogWording kBengaliQtWordings[] = {
    {"QFileDialog", "Look in:", "এখানে দেখুন:"},
    {"QFileDialog", "File &name:", "ফাইলের &নাম:"},
    {"QFileDialog", "Files of type:", "ফাইলের ধরন:"},
    {"QFileDialog", "&Open", "&খুলুন"},
    {"QFileDialog", "Open", "খুলুন"},
    {"QFileDialog", "&Save", "&সংরক্ষণ"},
    {"QFileDialog", "Save As", "এই নামে সংরক্ষণ"},
    {"QFileDialog", "&Choose", "&বেছে নিন"},
    {"QFileDialog", "Back", "পেছনে"},
    {"QFileDialog", "Forward", "সামনে"},
    {"QFileDialog", "Parent Directory", "উপরের ফোল্ডার"},
    {"QFileDialog", "Create New Folder", "নতুন ফোল্ডার তৈরি করুন"},
    {"QFileDialog", "List View", "তালিকা দৃশ্য"},
    {"QFileDialog", "Detail View", "বিস্তারিত দৃশ্য"},
    {"QFileDialog", "All Files (*)", "সব ফাইল (*)"},
    {"QFileDialog", "Directory:", "ফোল্ডার:"},
    {"QFileDialog", "New Folder", "নতুন ফোল্ডার"},
    {"QFileDialog", "&Delete", "&মুছুন"},
    {"QFileDialog", "&Rename", "&নাম বদলান"},
    {"QFileDialog", "My Computer", "আমার কম্পিউটার"},
    {"QFileSystemModel", "Name", "নাম"},
    {"QFileSystemModel", "Size", "আকার"},
    {"QFileSystemModel", "Type", "ধরন"},
    {"QFileSystemModel", "Date Modified", "পরিবর্তনের তারিখ"},
    {"QFileSystemModel", "Folder", "ফোল্ডার"},
    {"QFileSystemModel", "Computer", "কম্পিউটার"},
    {"QPlatformTheme", "Cancel", "বাতিল"},
    {"QPlatformTheme", "OK", "ঠিক আছে"},
    {"QPlatformTheme", "&Yes", "&হ্যাঁ"},
    {"QPlatformTheme", "&No", "&না"},
    {"QPlatformTheme", "Open", "খুলুন"},
    {"QPlatformTheme", "Save", "সংরক্ষণ"},
    {"QPlatformTheme", "Close", "বন্ধ করুন"},
    {"QPlatformTheme", "Apply", "প্রয়োগ করুন"},
    {"QCalendarWidget", "Previous Month", "আগের মাস"},
    {"QCalendarWidget", "Next Month", "পরের মাস"},
    {"QCalendarWidget", "Today", "আজ"},
    {"QCalendarWidget", "Week", "সপ্তাহ"},
};

class BundledQtDialogTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!context || !sourceText) return {};
        for (const QtDialogWording& wording : kBengaliQtWordings) {
            if (std::string_view(context) == wording.context && std::string_view(sourceText) == wording.source) {
                return QString::fromUtf8(wording.bengali);
            }
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

// Only touched on the UI thread.
std::unique_ptr<QTranslator>& installedQtDialogTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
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
    auto& installed = installedQtDialogTranslator();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (code != QLatin1String("bn") && code != QLatin1String("ar")) return;
    auto shipped = std::make_unique<QTranslator>();
    if (shipped->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installed = std::move(shipped);
    } else if (code == QLatin1String("bn")) {
        installed = std::make_unique<BundledQtDialogTranslator>();
    }
    if (installed) QCoreApplication::installTranslator(installed.get());
}

}  // namespace shelvora
