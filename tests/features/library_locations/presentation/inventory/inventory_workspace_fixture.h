#pragma once

#include <QTest>
#include <QThreadPool>

#include <atomic>

#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/library_locations/location_store_seed.h"
#include "core/printing/recording_document_printer.h"
#include "core/widgets/snack_bar.h"
#include "features/library_locations/presentation/inventory/inventory_workspace.h"
#include "support/fake_clock.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora::testing {

// The workspace over a real local store with shelves A-1 (two copies, one on loan) and B-2 (one
// copy); the dialogs are answered by the test and every store call can be held at a gate.
class InventoryWorkspaceTest : public LocationStoreTest {
protected:
    using Json = nlohmann::ordered_json;

    InventoryWorkspaceTest() {
        createLocation("A-1", kLibrary, {{"name", "Fiction"}});
        createLocation("B-2");
        shelvedCopy("a1", "A-1");
        shelvedCopy("a2", "A-1");
        addLoan("h-a2", "a2");
        shelvedCopy("b1", "B-2");
    }
    ~InventoryWorkspaceTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InventoryWorkspaceServices services() {
        InventoryWorkspaceServices services;
        services.repository = [this] {
            CollectionRepositoryBackend backend;
            backend.mode = [] { return AppMode::Local; };
            backend.localDatabase = [this]() -> SqliteDatabase& {
                ++storeCalls;
                gate.pass();
                return store();
            };
            backend.localDataDirectory = [this] { return folder.path(); };
            return std::make_shared<LibraryLocationRepository>(std::move(backend));
        };
        services.organizationId = [] { return std::string(kTenant); };
        services.libraryId = [] { return std::string(kLibrary); };
        services.datePattern = [] { return std::string("d/m/Y"); };
        services.timezone = [] { return std::string("UTC"); };
        services.clock = clock;
        services.printer = printer;
        // Confirms `startAnswer` (when set) and waits for the dialog's answer, as the dialog would.
        services.chooseStart = [this](QWidget*, const std::vector<Json>& shelves, const QString& name,
                                      InventoryStartSave save) {
            offeredShelves = shelves;
            offeredName = name;
            startRefusal.clear();
            if (!startAnswer) return;
            auto answer = std::make_shared<std::optional<InPlaceSave::Answer>>();
            save(*startAnswer, [answer](InPlaceSave::Answer given) { *answer = std::move(given); });
            EXPECT_TRUE(processEventsUntil([&] { return answer->has_value(); }));
            if (answer->has_value() && answer->value()) startRefusal = QString::fromStdString(*answer->value());
        };
        services.confirm = [this](QWidget*, const QString& title, const QString& text, const QString&) {
            questions.push_back(title + " | " + text);
            return confirmAnswer;
        };
        services.openCheck = [this](QWidget*, const Json& session, const std::vector<Json>&, InventoryOpenAction action) {
            opened.push_back(session);
            openedFor.push_back(action);
        };
        return services;
    }

    Json startSession(const Json& codes, const std::string& name = "Spring check") {
        return locations().createInventorySessionRow(
            {{"tenant_id", kTenant}, {"library_id", kLibrary}, {"name", name}, {"location_codes", codes}});
    }

    std::unique_ptr<InventoryWorkspace> open(std::optional<Json> session = std::nullopt) {
        auto workspace = std::make_unique<InventoryWorkspace>(services(), std::vector<Json>{}, session);
        workspace->resize(1100, 900);
        workspace->show();
        settle(*workspace);
        return workspace;
    }
    static void settle(InventoryWorkspace& workspace) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(processEventsUntil([&] { return !workspace.isBusy(); }));
        QCoreApplication::processEvents();
    }
    static QString notice(QWidget& widget) {
        const SnackBar* bar = SnackBar::current(&widget);
        return bar ? bar->text() : QString();
    }
    static void typeScan(InventoryWorkspace& workspace, const QString& code) {
        QTest::keyClicks(workspace.scanField(), code);
        QTest::keyClick(workspace.scanField(), Qt::Key_Return);
    }
    std::vector<std::string> scannedIdentifiers(const Json& session) {
        std::vector<std::string> identifiers;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& row : db.query("SELECT identifier FROM inventory_session_items WHERE session_id = ? AND "
                                            "scanned_at IS NOT NULL ORDER BY rowid",
                                            {session["id"].get<std::string>()})) {
                identifiers.push_back(row["identifier"]);
            }
        });
        return identifiers;
    }

    Gate gate;
    std::atomic<int> storeCalls = 0;
    TemporaryDirectory folder;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(
        std::chrono::system_clock::time_point{std::chrono::seconds(1797638400)});  // 2026-12-19T00:00:00Z
    std::shared_ptr<RecordingDocumentPrinter> printer = std::make_shared<RecordingDocumentPrinter>();
    std::optional<InventoryStartChoice> startAnswer;
    bool confirmAnswer = true;
    std::vector<QString> questions;
    std::vector<Json> offeredShelves;
    QString offeredName;
    QString startRefusal;  // what the start dialog was answered with, when refused
    std::vector<Json> opened;
    std::vector<InventoryOpenAction> openedFor;
};

}  // namespace shelvora::testing
