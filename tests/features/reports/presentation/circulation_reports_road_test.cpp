#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "core/services/implementations/sqlite/sqlite_reporting_service.h"
#include "core/services/user_preference_backend.h"
#include "core/utils/atomic_file.h"
#include "core/utils/xlsx_reader.h"
#include "features/circulation_manager/local_desk_fixture.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/navigation_sidebar.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/reports/presentation/report_export_dialog.h"
#include "features/reports/presentation/report_workspace.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class QuietPreferences final : public UserPreferenceBackend {
public:
    UserPreferenceResult get(std::string_view, std::string_view) override { return {}; }
    UserPreferenceResult save(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return {}; }
};

NavigationSidebarRow* rowLabelled(NavigationSidebar* sidebar, const QString& label) {
    for (auto* row : sidebar->findChildren<NavigationSidebarRow*>()) {
        if (row->look().label == label && row->isVisible()) return row;
    }
    return nullptr;
}

// The librarian's road from the desk to the committee's file over the real local store: two loans
// are issued on the desk, Circulation reports open from the sidebar, "Current Loans" runs for this
// month and is exported to Excel; the workbook lists the two loans.
class CirculationReportsRoad : public testing::LocalDeskFixture {
protected:
    void TearDown() override {
        dashboard.reset();
        LocalDeskFixture::TearDown();
    }

    std::unique_ptr<DashboardScreen> dashboard;
    QuietPreferences preferences;
};

TEST_F(CirculationReportsRoad, TwoDeskLoansReachTheExcelExportOfCurrentLoans) {
    exec("INSERT INTO users (uuid, name, role, is_system_admin) VALUES ('desk-admin', 'Desk Admin', 'admin', 1)");
    store().setCurrentActorContext(true, {}, std::string("desk-admin"), std::nullopt, std::string(kTenant));
    openDesk();
    scan(page->memberBox(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));
    for (const char* code : {"B-001", "B-002"}) scan(page->itemBox(), QString::fromLatin1(code));
    ASSERT_TRUE(processEventsUntil([&] { return page->deskQueue().size() == 2 && !page->admitting(); }));
    QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->deskQueue().empty() && !page->busy(); }))
        << page->feedbackMessage().toStdString();
    ASSERT_EQ(openLoans(), 2);
    page.reset();

    DashboardScreenOptions options;
    auto library = std::make_shared<testing::StubLibraryService>();
    library->tenants = {{kTenant, "City Library", std::nullopt}};
    options.library = [library] { return library; };
    auto auth = std::make_shared<testing::StubAuthService>();
    options.auth = [auth] { return auth; };
    options.session = [] { return std::shared_ptr<CloudSessionService>(); };
    options.preferences = [this]() -> UserPreferenceBackend& { return preferences; };
    options.inbox = [] {
        DashboardInboxPort port;
        port.loadItems = [](const std::string&) { return std::vector<DashboardNotificationItem>{}; };
        port.loadLastSeen = [](const std::string&) { return std::optional<SystemTime>(); };
        port.markSeen = [](const std::string&, SystemTime) {};
        return port;
    };
    auto reporting = std::make_shared<SqliteReportingService>(store());
    options.reporting = [reporting]() -> std::shared_ptr<ReportingService> { return reporting; };
    dashboard = std::make_unique<DashboardScreen>(*config, options);
    dashboard->resize(1440, 900);
    dashboard->show();

    NavigationSidebar* sidebar = dashboard->navigation();
    ASSERT_NE(rowLabelled(sidebar, QStringLiteral("Circulation Manager")), nullptr);
    rowLabelled(sidebar, QStringLiteral("Circulation Manager"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return rowLabelled(sidebar, QStringLiteral("Reports")) != nullptr; }));
    rowLabelled(sidebar, QStringLiteral("Reports"))->click();
    auto* reports = qobject_cast<ModuleReportsPage*>(dashboard->currentPage());
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->module(), "circulation");
    ReportWorkspace* workspace = reports->workspace();
    ASSERT_TRUE(processEventsUntil([&] { return workspace->definitionsLoaded(); }));

    QListWidgetItem* currentLoans = nullptr;
    for (int row = 0; row < workspace->reportList()->count(); ++row) {
        QListWidgetItem* item = workspace->reportList()->item(row);
        if (item->text() == QStringLiteral("Current Loans")) currentLoans = item;
    }
    ASSERT_NE(currentLoans, nullptr);
    emit workspace->reportList()->itemClicked(currentLoans);
    ASSERT_TRUE(workspace->selected().has_value());
    EXPECT_EQ((*workspace->selected())["key"], "circulation.current_loans");
    workspace->setPeriodPreset("this_month");
    workspace->runButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running() && !workspace->result().empty(); }, 10000))
        << workspace->message().toStdString();
    EXPECT_EQ(workspace->result()["pagination"]["total"], 2);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("current-loans.xlsx"));
    bool chosen = false;
    testing::answerModalDialog<ReportExportDialog>([](ReportExportDialog* dialog) {
        dialog->setFormat("excel");
        const bool loaded = processEventsUntil([&] { return !dialog->previewLoading(); }, 30000);
        EXPECT_TRUE(loaded) << "the export preview never finished loading";
        if (loaded) {
            EXPECT_EQ(dialog->previewModel()->rowCount(), 2);
            dialog->saveButton()->click();
        }
        // A dialog left open would hold the road until the runner's time-out; closing it turns a
        // stuck export into a failure that names its cause.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the export dialog stayed open after Save";
            dialog->reject();
        }
    });
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            // Answered again on every tick while it stays open: on a busy machine the dialog may
            // still be reading the folder and clear the chosen name before the accept arrives.
            if (!dialog || !dialog->isVisible()) continue;
            chosen = true;
            dialog->selectFile(target);
            // The full path typed as the name: the dialog may put its suggested name back while it
            // still lists the folder, and takes a typed path as it stands.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(target);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    answers.start(20);
    workspace->exportButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->lastExportPath().isEmpty(); }, 20000));
    answers.stop();
    EXPECT_TRUE(chosen);

    const auto bytes = readWholeFile(target.toStdString());
    ASSERT_TRUE(bytes.has_value()) << "written to " << workspace->lastExportPath().toStdString();
    XlsxReader reader(*bytes);
    int last = 0;
    std::string sheet;
    for (const auto& entry : reader.fileEntryNames()) {
        int number = 0;
        if (std::sscanf(entry.c_str(), "xl/worksheets/sheet%d.xml", &number) == 1 && number > last) {
            last = number;
            sheet = entry;
        }
    }
    const auto rows = reader.sheetRows(sheet);
    ASSERT_EQ(rows.size(), 3u);
    std::set<std::string> accessions;
    const auto heading = std::find(rows[0].begin(), rows[0].end(), "Accession Number");
    ASSERT_NE(heading, rows[0].end());
    const auto column = static_cast<std::size_t>(heading - rows[0].begin());
    for (std::size_t r = 1; r < rows.size(); ++r) accessions.insert(rows[r][column]);
    EXPECT_EQ(accessions, (std::set<std::string>{"ACC-1", "ACC-2"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
