#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "features/settings/presentation/software_release_notes_list.h"
#include "features/settings/presentation/software_update_dialogs.h"
#include "features/settings/presentation/software_update_progress.h"
#include "support/ui_test_support.h"
#include "fake_software_update_backend.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsFor;
using testing::processEventsUntil;

class SoftwareUpdateViewsTest : public testing::UiStateFixture {};

// --- Progress ----------------------------------------------------------------------------------

TEST_F(SoftwareUpdateViewsTest, ProgressLineAndBarFollowTheFraction) {
    struct Case {
        std::optional<double> fraction;
        QString text;
        int barValue;  // of 1000; -1: running without end
    };
    const QString complete =
        QStringLiteral("Downloading update 100% · Download complete. Verifying and opening installer...");
    const std::vector<Case> cases{
        {std::nullopt, QStringLiteral("Preparing update..."), -1},
        {0.0, QStringLiteral("Downloading update 0%"), 0},
        {0.5, QStringLiteral("Downloading update 50%"), 500},
        {0.257, QStringLiteral("Downloading update 25%"), 257},  // rounded down
        {0.999999, QStringLiteral("Downloading update 99%"), 1000},
        {1.0, complete, 1000},
        // Out of range: limited to 0 to 1.
        {1.7, complete, 1000},
        {-0.3, QStringLiteral("Downloading update 0%"), 0},
        {std::numeric_limits<double>::quiet_NaN(), QStringLiteral("Downloading update 0%"), 0},
    };
    SoftwareUpdateProgress view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction ? std::to_string(*c.fraction) : std::string("none"));
        view.setProgress(c.fraction);
        EXPECT_EQ(view.text(), c.text);
        EXPECT_EQ(SoftwareUpdateProgress::progressText(c.fraction), c.text);
        auto* bar = view.findChild<QProgressBar*>();
        if (c.barValue < 0) {
            EXPECT_EQ(bar->maximum(), 0);  // Qt's busy bar
        } else {
            EXPECT_EQ(bar->maximum(), 1000);
            EXPECT_EQ(bar->value(), c.barValue);
        }
    }
}

TEST_F(SoftwareUpdateViewsTest, ProgressSpeaksTheActiveLanguageAndFollowsAChange) {
    SoftwareUpdateProgress view(0.42);
    EXPECT_EQ(view.text(), QStringLiteral("Downloading update 42%"));
    LocalizationScope::setLanguage("bn");
    processEventsFor(10);
    EXPECT_EQ(view.text(), QStringLiteral("আপডেট ডাউনলোড হচ্ছে 42%"));
    LocalizationScope::setLanguage("ar");
    processEventsFor(10);
    EXPECT_EQ(view.text(), QStringLiteral("جارٍ تنزيل التحديث 42%"));
    view.setProgress(1.0);
    EXPECT_EQ(view.text(), QStringLiteral("جارٍ تنزيل التحديث 100% · اكتمل التنزيل. جارٍ التحقق وفتح المثبّت..."));
    view.setProgress(std::nullopt);
    EXPECT_EQ(view.text(), QStringLiteral("جارٍ تحضير التحديث..."));
}

// --- Release notes -----------------------------------------------------------------------------

struct ShownEntry {
    QString version;
    QString notes;
    bool operator==(const ShownEntry&) const = default;
};

std::vector<ShownEntry> shownEntries(const SoftwareReleaseNotesList& list) {
    std::vector<ShownEntry> entries;
    for (QWidget* entry : list.widget()->findChildren<QWidget*>(QStringLiteral("releaseEntry"))) {
        entries.push_back({entry->findChild<QLabel*>(QStringLiteral("releaseVersion"))->text(),
                           entry->findChild<QLabel*>(QStringLiteral("releaseNotes"))->text()});
    }
    return entries;
}

void PrintTo(const ShownEntry& entry, std::ostream* out) {
    *out << "{" << entry.version.toStdString() << ", " << entry.notes.toStdString() << "}";
}

TEST_F(SoftwareUpdateViewsTest, NotesListShowsThePendingReleasesOrTheLatestOne) {
    const QString unavailable = QStringLiteral("Release notes are not available for this update.");
    struct Case {
        const char* name;
        SoftwareReleaseInfo release;
        std::vector<ShownEntry> expected;
    };
    auto release = [](std::optional<std::string> latest, std::string notes, std::vector<SoftwareReleaseNote> pending) {
        SoftwareReleaseInfo info = testing::updateRelease();
        info.latestVersion = std::move(latest);
        info.releaseNotes = std::move(notes);
        info.pendingReleases = std::move(pending);
        return info;
    };
    const std::vector<Case> cases{
        {"no pending, blank notes", release("26.2.0", " \n\t ", {}), {{QStringLiteral("26.2.0"), unavailable}}},
        {"no pending, no version", release(std::nullopt, "Fixes", {}), {{QString(), QStringLiteral("Fixes")}}},
        {"pending in the order received",
         release("26.3.0", "Ignored when releases are listed",
                 {{"26.3.0", "Third"}, {"26.1.0", "First"}, {"26.2.0", ""}}),
         {{QStringLiteral("26.3.0"), QStringLiteral("Third")},
          {QStringLiteral("26.1.0"), QStringLiteral("First")},
          {QStringLiteral("26.2.0"), unavailable}}},
        // Text from the release service is shown as it is, never as markup.
        {"markup stays text", release("26.2.0", "<b>Bold</b> & <img src=x>", {}),
         {{QStringLiteral("26.2.0"), QStringLiteral("<b>Bold</b> & <img src=x>")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareReleaseNotesList list(c.release);
        EXPECT_EQ(shownEntries(list), c.expected);
        const auto dividers = list.widget()->findChildren<QFrame*>(QStringLiteral("releaseDivider"));
        EXPECT_EQ(dividers.size(), static_cast<qsizetype>(c.expected.size() - 1));
        for (QLabel* label : list.widget()->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        }
    }
}

TEST_F(SoftwareUpdateViewsTest, DividersSitBetweenEntriesAndEachVersionIsAHeading) {
    SoftwareReleaseInfo info = testing::updateRelease();
    info.pendingReleases = {{"26.3.0", "Third"}, {"26.2.0", "Second"}, {"26.1.0", "First"}};
    SoftwareReleaseNotesList list(info);
    list.resize(480, 360);
    list.show();
    processEventsFor(20);

    std::vector<int> entryTops;
    for (QWidget* entry : list.widget()->findChildren<QWidget*>(QStringLiteral("releaseEntry"))) {
        entryTops.push_back(entry->y());
    }
    std::vector<int> dividerTops;
    for (QFrame* divider : list.widget()->findChildren<QFrame*>(QStringLiteral("releaseDivider"))) {
        dividerTops.push_back(divider->y());
    }
    ASSERT_EQ(entryTops.size(), 3u);
    ASSERT_EQ(dividerTops.size(), 2u);
    EXPECT_LT(entryTops[0], dividerTops[0]);
    EXPECT_LT(dividerTops[0], entryTops[1]);
    EXPECT_LT(entryTops[1], dividerTops[1]);
    EXPECT_LT(dividerTops[1], entryTops[2]);

    for (QLabel* heading : list.widget()->findChildren<QLabel*>(QStringLiteral("releaseVersion"))) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(heading);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Heading);
        EXPECT_EQ(accessible->text(QAccessible::Name), heading->text());
        EXPECT_TRUE(heading->font().bold() || heading->styleSheet().contains(QStringLiteral("700")));
    }
}

TEST_F(SoftwareUpdateViewsTest, NotesListGrowsWithItsEntriesAndScrollsBeyond360) {
    auto host = [](const SoftwareReleaseInfo& info) {
        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        auto* list = new SoftwareReleaseNotesList(info, window);
        layout->addWidget(list);
        layout->addStretch();
        window->resize(520, 900);
        window->show();
        processEventsFor(30);
        return list;
    };

    SoftwareReleaseInfo shortInfo = testing::updateRelease();
    shortInfo.pendingReleases = {{"26.2.0", "One line"}, {"26.1.0", "Another line"}};
    SoftwareReleaseNotesList* shortList = host(shortInfo);
    EXPECT_LT(shortList->height(), SoftwareReleaseNotesList::kMaxHeight);
    EXPECT_EQ(shortList->verticalScrollBar()->maximum(), 0);  // everything in view
    shortList->window()->close();

    SoftwareReleaseInfo longInfo = testing::updateRelease();
    for (int i = 0; i < 12; ++i) {
        longInfo.pendingReleases.push_back(
            {"26." + std::to_string(i) + ".0", "A longer note that says what changed in this release of the program."});
    }
    SoftwareReleaseNotesList* longList = host(longInfo);
    EXPECT_EQ(longList->height(), SoftwareReleaseNotesList::kMaxHeight);
    EXPECT_GT(longList->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(longList->verticalScrollBar()->isVisible());
    longList->window()->close();
    processEventsFor(10);
}

// --- Confirmation ------------------------------------------------------------------------------

TEST_F(SoftwareUpdateViewsTest, ConfirmationAnswersTrueOnlyForUpdateNow) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        bool expected;
    };
    const std::vector<Case> cases{
        {"update now", [](QDialog* d) { d->findChild<BrandButton*>(QStringLiteral("updateNowButton"))->click(); }, true},
        {"cancel", [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click(); }, false},
        {"dismissed", [](QDialog* d) { d->reject(); }, false},
        {"window closed", [](QDialog* d) { d->close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.show();
        std::vector<bool> answers;
        QDialog* dialog = confirmSoftwareUpdate(&parent, [&answers](bool confirmed) { answers.push_back(confirmed); });
        ASSERT_TRUE(processEventsUntil([dialog] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Install update?"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
                  QStringLiteral("Finish any current work before continuing. Shelvora will close while the update is "
                                 "installed and reopen when it is ready."));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(dialog->findChild<BrandButton*>(QStringLiteral("updateNowButton"))->text(),
                  QStringLiteral("Update now"));
        c.act(dialog);
        ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }));
        processEventsFor(20);
        EXPECT_EQ(answers, std::vector<bool>{c.expected});  // exactly once
    }
}

TEST_F(SoftwareUpdateViewsTest, ConfirmationAnswersNobodyOnceItsParentIsGone) {
    auto* parent = new QWidget;
    parent->show();
    int answers = 0;
    QPointer<QDialog> dialog = confirmSoftwareUpdate(parent, [&answers](bool) { ++answers; });
    ASSERT_TRUE(processEventsUntil([&] { return dialog && dialog->isVisible(); }));
    delete parent;
    processEventsFor(30);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(answers, 0);
}

TEST_F(SoftwareUpdateViewsTest, DialogsSpeakArabicRightToLeft) {
    AppTheme::apply(*qApp, ThemeMode::Light, "ar");
    LocalizationScope::setLanguage("ar");
    QWidget parent;
    parent.show();
    QDialog* confirm = confirmSoftwareUpdate(&parent, [](bool) {});
    EXPECT_TRUE(confirm->isRightToLeft());
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("تثبيت التحديث؟"));
    EXPECT_EQ(confirm->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("إلغاء"));
    confirm->reject();

    SoftwareReleaseInfo info = testing::updateRelease();
    info.releaseNotes.clear();
    QDialog* notes = showSoftwareReleaseNotes(&parent, info);
    EXPECT_TRUE(notes->isRightToLeft());
    EXPECT_EQ(notes->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("ما الجديد"));
    EXPECT_EQ(notes->findChild<QPushButton*>(QStringLiteral("closeButton"))->text(), QStringLiteral("إغلاق"));
    EXPECT_EQ(notes->findChild<QLabel*>(QStringLiteral("releaseNotes"))->text(),
              QStringLiteral("ملاحظات الإصدار غير متاحة لهذا التحديث."));
    // English versions still start on the right, like the lines around them.
    EXPECT_TRUE(notes->findChild<QLabel*>(QStringLiteral("releaseVersion"))->alignment().testFlag(Qt::AlignRight));
    notes->reject();
    processEventsFor(10);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
