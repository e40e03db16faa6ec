#include "core/widgets/qt_dialog_language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/widgets/localization_scope.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// Whether `text` (mnemonic marks and punctuation aside) is written in `script` and carries no
// Latin letter: "en" wants Latin letters only.
bool readsIn(const QString& text, const std::string& language) {
    if (text.trimmed().isEmpty()) return false;
    bool anyLetter = false;
    for (const QChar c : text) {
        if (!c.isLetter()) continue;
        anyLetter = true;
        const QChar::Script script = c.script();
        if (language == "ar" && script != QChar::Script_Arabic) return false;
        if (language == "bn" && script != QChar::Script_Bengali) return false;
        if (language == "en" && script != QChar::Script_Latin) return false;
    }
    return anyLetter;
}

// The month the calendar's month button shows, or (`menu`) the first month of the list it opens.
QString calendarMonth(const QCalendarWidget& calendar, bool menu) {
    auto* button = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    if (button == nullptr) return QStringLiteral("(missing)");
    if (!menu) return button->text();
    return button->menu() && !button->menu()->actions().isEmpty() ? button->menu()->actions().first()->text()
                                                                   : QStringLiteral("(missing)");
}

// The texts of Qt's own file chooser and calendar a librarian reads, by what they name.
std::vector<std::pair<std::string, QString>> qtDialogTexts() {
    std::vector<std::pair<std::string, QString>> texts;
    QFileDialog chooser(nullptr, QString(), QString(), QStringLiteral("*.csv"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = chooser.findChild<QLabel*>(QString::fromLatin1(name));
        texts.emplace_back(name, label ? label->text() : QStringLiteral("(missing)"));
    }
    auto* buttons = chooser.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    texts.emplace_back("open button", buttons && buttons->button(QDialogButtonBox::Open)
                                          ? buttons->button(QDialogButtonBox::Open)->text()
                                          : QStringLiteral("(missing)"));
    texts.emplace_back("cancel button", buttons && buttons->button(QDialogButtonBox::Cancel)
                                            ? buttons->button(QDialogButtonBox::Cancel)->text()
                                            : QStringLiteral("(missing)"));

    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 4));
    calendar.setCurrentPage(2026, 12);
    texts.emplace_back("month", calendarMonth(calendar, false));
    texts.emplace_back("month list", calendarMonth(calendar, true));
    // The heading row of the day grid; the first column holds week numbers.
    auto* grid = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    texts.emplace_back("weekday", grid ? grid->model()->index(0, 1).data().toString() : QStringLiteral("(missing)"));
    return texts;
}

}  // namespace

class QtDialogLanguageTest : public testing::UiStateFixture {};

// Qt's own file chooser and calendar read in the interface language: Qt's translations where
// Debian ships them, the application's own texts where it does not (Bengali).
TEST_F(QtDialogLanguageTest, TheFileChooserAndCalendarReadInTheInterfaceLanguage) {
    for (const char* language : {"ar", "bn", "en"}) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        for (const auto& [part, text] : qtDialogTexts()) {
            EXPECT_TRUE(readsIn(text, language)) << part << ": " << text.toStdString();
        }
    }
    LocalizationScope::setLanguage("en");
    const auto english = qtDialogTexts();
    const auto find = [&](const std::string& part) {
        for (const auto& [name, text] : english) {
            if (name == part) return text;
        }
        return QString();
    };
    EXPECT_EQ(find("lookInLabel"), "Look in:");
    EXPECT_EQ(find("month"), "December");
}

// A calendar already open when the language changes takes the new month names, as a page built
// before the switch keeps its date pickers.
TEST_F(QtDialogLanguageTest, AnOpenCalendarTakesTheNewLanguage) {
    QWidget page;
    auto* calendar = new QCalendarWidget(&page);
    calendar->setCurrentPage(2026, 12);
    page.show();
    EXPECT_EQ(calendarMonth(*calendar, false), "December");
    LocalizationScope::setLanguage("ar");
    EXPECT_TRUE(readsIn(calendarMonth(*calendar, false), "ar"));
    EXPECT_TRUE(readsIn(calendarMonth(*calendar, true), "ar"));
    LocalizationScope::setLanguage("bn");
    EXPECT_TRUE(readsIn(calendarMonth(*calendar, false), "bn"));
    LocalizationScope::setLanguage("en");
    EXPECT_EQ(calendarMonth(*calendar, false), "December");
    EXPECT_EQ(calendarMonth(*calendar, true), "January");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
