#include "features/startup/presentation/repair_screen.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/config/paths.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Requirement = RepairScreen::Requirement;
using testing::processEventsFor;
using testing::processEventsUntil;

// The repair screen in a window of screens, with the support log on and the outside actions
// recorded instead of carried out.
class RepairScreenTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
        SupportLogger::init();
        _stack.setRoute(QString::fromLatin1(AppRoutes::home), [] {
            auto* splash = new QWidget;
            splash->setObjectName(QStringLiteral("newSplash"));
            return splash;
        });
        _options.window = WindowControl::inert();
        _options.window.updateTitle = [this](const QString& title) { titles.push_back(title); };
        _options.openUrl = [this](const QUrl& link) {
            opened.push_back(link);
            return browserOpens;
        };
        _options.exitApplication = [this](int code) { exitCode = code; };
    }

    RepairScreen* show(EnvironmentStatus status) {
        auto* screen = new RepairScreen(status, _options);
        _stack.addWidget(screen);
        _stack.setCurrentWidget(screen);
        return screen;
    }

    RepairScreen* show(StoreOpenFailure failure) {
        auto* screen = new RepairScreen(std::move(failure), _options);
        _stack.addWidget(screen);
        _stack.setCurrentWidget(screen);
        return screen;
    }

    std::vector<std::string> repairLog() const {
        std::vector<std::string> lines;
        for (const std::string& line : testing::logMessages(*SupportLogger::logFilePath())) {
            if (line.starts_with("RepairScreen:")) lines.push_back(line);
        }
        return lines;
    }

    testing::IsolatedDataFolder _folder;
    ScreenStack _stack;
    RepairOptions _options;
    std::vector<QString> titles;
    std::vector<QUrl> opened;
    bool browserOpens = true;
    std::optional<int> exitCode;
};

TEST_F(RepairScreenTest, EachRequirementShowsMetOrMissingWithItsHelpAndDownload) {
    struct Expected {
        bool met;
        bool download;
    };
    struct Case {
        EnvironmentStatus status;
        Expected vcRedist, webView2, write;
    };
    const std::vector<Case> cases{
        // Only the write check failed: two green rows; the red one has help but no download.
        {{true, true, false}, {true, false}, {true, false}, {false, false}},
        {{false, true, true}, {false, true}, {true, false}, {true, false}},
        {{true, false, true}, {true, false}, {false, true}, {true, false}},
        {{false, false, false}, {false, true}, {false, true}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toString());
        RepairScreen* screen = show(c.status);
        const std::vector<std::pair<Requirement, Expected>> rows{
            {Requirement::VcRedist, c.vcRedist}, {Requirement::WebView2, c.webView2},
            {Requirement::WritePermissions, c.write}};
        for (const auto& [requirement, expected] : rows) {
            SCOPED_TRACE(RepairScreen::rowName(requirement).toStdString());
            QWidget* row = screen->row(requirement);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->property("met").toBool(), expected.met);
            EXPECT_EQ(row->findChild<QToolButton*>(QStringLiteral("howToFixButton")) != nullptr, !expected.met);
            EXPECT_EQ(row->findChild<QPushButton*>(QStringLiteral("downloadButton")) != nullptr, expected.download);
        }
        _stack.removeWidget(screen);
        delete screen;
    }
}

TEST_F(RepairScreenTest, ShowsTheRequirementsInTheirOrderWithTheirTexts) {
    RepairScreen* screen = show({false, true, false});
    _stack.resize(800, 600);
    _stack.show();
    processEventsFor(20);
    const std::vector<std::pair<Requirement, QString>> titlesInOrder{
        {Requirement::VcRedist, QStringLiteral("Visual C++ Redistributable")},
        {Requirement::WebView2, QStringLiteral("WebView2 Runtime")},
        {Requirement::WritePermissions, QStringLiteral("Write Permissions")},
    };
    int previousTop = -1;
    for (const auto& [requirement, title] : titlesInOrder) {
        QWidget* row = screen->row(requirement);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("requirementTitle"))->text(), title);
        EXPECT_GT(row->mapTo(screen, QPoint(0, 0)).y(), previousTop);
        previousTop = row->mapTo(screen, QPoint(0, 0)).y();
    }
    EXPECT_EQ(screen->row(Requirement::WritePermissions)
                  ->findChild<QLabel*>(QStringLiteral("requirementDescription"))
                  ->text(),
              QStringLiteral("The application needs permission to save data in its directory."));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("repairHeading"))->text(),
              QStringLiteral("Repairing Environment"));
    EXPECT_EQ(repairLog(), std::vector<std::string>{"RepairScreen: ACTION screen displayed | "
                                                    "EnvironmentStatus(VCRedist: false, WebView2: true, Writable: false)"});
}

TEST_F(RepairScreenTest, DownloadOpensMicrosoftsInstallerLinkAndLogsTheOutcome) {
    RepairScreen* screen = show({false, false, true});
    screen->row(Requirement::VcRedist)->findChild<QPushButton*>(QStringLiteral("downloadButton"))->click();
    screen->row(Requirement::WebView2)->findChild<QPushButton*>(QStringLiteral("downloadButton"))->click();
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://aka.ms/vs/17/release/vc_redist.x64.exe")),
                                         QUrl(QStringLiteral("https://go.microsoft.com/fwlink/p/?LinkId=2124703"))}));

    // The system does not open it: logged as an error, the screen stays as it is.
    browserOpens = false;
    screen->row(Requirement::VcRedist)->findChild<QPushButton*>(QStringLiteral("downloadButton"))->click();
    EXPECT_THROW(screen->launchUrl(QUrl(QString::fromLatin1(RepairScreen::kVcRedistDownloadUrl))), std::runtime_error);
    EXPECT_EQ(_stack.currentWidget(), screen);

    const auto lines = repairLog();
    const std::vector<std::string> expected{
        "RepairScreen: ACTION screen displayed | EnvironmentStatus(VCRedist: false, WebView2: false, Writable: true)",
        "RepairScreen: ACTION open dependency download",
        "RepairScreen: ACTION open dependency download succeeded",
        "RepairScreen: ACTION open dependency download",
        "RepairScreen: ACTION open dependency download succeeded",
        "RepairScreen: ACTION open dependency download",
        "RepairScreen: ERROR open dependency download | Dependency download could not be opened.",
        "RepairScreen: ACTION open dependency download",
        "RepairScreen: ERROR open dependency download | Dependency download could not be opened.",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(RepairScreenTest, TheInformationButtonExplainsTheFixUntilGotIt) {
    RepairScreen* screen = show({true, true, false});
    screen->row(Requirement::WritePermissions)->findChild<QToolButton*>(QStringLiteral("howToFixButton"))->click();
    auto* dialog = screen->findChild<QDialog*>(QStringLiteral("howToFixDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("howToFixTitle"))->text(),
              QStringLiteral("How to fix: Write Permissions"));
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("howToFixText"))
                    ->text()
                    .startsWith(QStringLiteral("Brevant Shelvora needs permission to write to its data directory.")));
    auto* gotIt = dialog->findChild<QPushButton*>(QStringLiteral("gotItButton"));
    ASSERT_NE(gotIt, nullptr);
    EXPECT_EQ(gotIt->text(), QStringLiteral("Got it"));
    gotIt->click();
    EXPECT_TRUE(processEventsUntil([&] { return !screen->findChild<QDialog*>(QStringLiteral("howToFixDialog")); }));
}

TEST_F(RepairScreenTest, CloseEndsTheApplicationAndRecheckStartsOverFromTheSplash) {
    RepairScreen* screen = show({true, true, false});
    screen->findChild<QPushButton*>(QStringLiteral("closeApplicationButton"))->click();
    EXPECT_EQ(exitCode, 0);

    screen->findChild<QPushButton*>(QStringLiteral("recheckSystemButton"))->click();
    EXPECT_EQ(_stack.currentWidget()->objectName(), QStringLiteral("newSplash"));
    EXPECT_EQ(_stack.count(), 1);
    const auto lines = repairLog();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"RepairScreen: ACTION close application", "RepairScreen: ACTION recheck system"}));
}

TEST_F(RepairScreenTest, TheWindowTitleAndTextsFollowTheLanguage) {
    RepairScreen* screen = show({true, true, false});
    _stack.show();
    LocalizationScope::setLanguage("ar");
    LocalizationScope::setLanguage("bn");
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Brevant Shelvora - Environment Repair"),
                                            QStringLiteral("Brevant Shelvora - إصلاح البيئة"),
                                            QStringLiteral("Brevant Shelvora - পরিবেশ মেরামত")}));
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("recheckSystemButton"))->text(),
              QStringLiteral("সিস্টেম পুনরায় পরীক্ষা করুন"));
    EXPECT_EQ(screen->row(Requirement::WritePermissions)->findChild<QLabel*>(QStringLiteral("requirementTitle"))->text(),
              QStringLiteral("রাইট পারমিশন"));

    // A title that cannot be set is logged and the screen goes on.
    _options.window.updateTitle = [](const QString&) { throw std::runtime_error("no window"); };
    RepairScreen* second = show({true, true, false});
    EXPECT_EQ(_stack.currentWidget(), second);
    const auto lines = repairLog();
    EXPECT_EQ(lines.back(), "RepairScreen: ERROR update window title | no window");
    (void)screen;
}

TEST_F(RepairScreenTest, ADatabaseFailureSaysWhatHappenedAndWhatTheUserCanDo) {
    using Kind = StoreOpenFailure::Kind;
    const QString checkKey = QStringLiteral(
        "\u2022 Check the database key setting of this computer: it must be the key this database was created with "
        "(the recovery key shown at the end of setup).");
    const QString restore = QStringLiteral("\u2022 Restore your most recent backup of the library.");
    const QString support = QStringLiteral("\u2022 Copy the details and send them to your support contact.");
    struct Case {
        Kind kind;
        bool untouched;  // refused before anything was written
        QStringList advice;
    };
    const std::vector<Case> cases{
        {Kind::Unreadable, true, {checkKey, restore, support}},
        {Kind::Damaged, true, {restore, support}},
        {Kind::NewerSchema, true,
         {QStringLiteral("\u2022 Install the newer version of Shelvora that last used this database."), support}},
        {Kind::MigrationFailed, false, {support, restore}},
        // Any other failure of the opening (the key store, say) still shows, with its own words.
        {Kind::Other, false, {checkKey, restore, support}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(StoreOpenFailure::code(c.kind)));
        RepairScreen* screen = show(StoreOpenFailure{c.kind, "engine says no", std::nullopt, std::nullopt});
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("repairHeading"))->text(),
                  QStringLiteral("The library database cannot be opened"));
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("storeFailureUntouched")) != nullptr, c.untouched);
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("storeFailureAdvice"))->text(), c.advice.join(QLatin1Char('\n')));
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("storeFailureDetails"))->text(),
                  QStringLiteral("Details: \u2068engine says no\u2069"));
        // No machine requirements, and no re-check: the opening is not repeated on this run.
        EXPECT_EQ(screen->row(Requirement::VcRedist), nullptr);
        EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("recheckSystemButton")), nullptr);
        _stack.removeWidget(screen);
        delete screen;
    }
    EXPECT_EQ(titles.back(), QStringLiteral("Brevant Shelvora - Database Repair"));
}

TEST_F(RepairScreenTest, CopyDetailsPutsAPlainReportForSupportOnTheClipboard) {
    QCoreApplication::setApplicationVersion(QStringLiteral("26.0.1"));
    RepairScreen* screen = show(StoreOpenFailure{StoreOpenFailure::Kind::MigrationFailed, "no such column: shelf",
                                                 "2026_05_21_000001_step", "/data/local/shelvora.sqlite"});
    _stack.show();
    QGuiApplication::clipboard()->clear();
    screen->findChild<QPushButton*>(QStringLiteral("copyDetailsButton"))->click();

    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("Shelvora start-up report"),
                                            QStringLiteral("Problem: database_migration_failed"),
                                            QStringLiteral("Message: no such column: shelf"),
                                            QStringLiteral("Failed update step: 2026_05_21_000001_step"),
                                            QStringLiteral("Database file: /data/local/shelvora.sqlite"),
                                            QStringLiteral("Application version: 26.0.1")}));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Time (UTC): ")));
    ASSERT_NE(SnackBar::current(screen), nullptr);
    EXPECT_EQ(SnackBar::current(screen)->text(), QStringLiteral("Details copied to the clipboard"));

    screen->findChild<QPushButton*>(QStringLiteral("closeApplicationButton"))->click();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(repairLog(), (std::vector<std::string>{
                               "RepairScreen: ACTION screen displayed | database_migration_failed: no such column: shelf",
                               "RepairScreen: ACTION copy details", "RepairScreen: ACTION close application"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
