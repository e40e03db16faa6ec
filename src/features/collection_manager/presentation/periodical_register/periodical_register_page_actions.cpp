// The register's per-issue views (details, history, copies, audit history), copying accession
// numbers, the export, and the actions that change an issue's copies (edit, delete, condition).
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <memory>

#include "core/reports/report_export_builder.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/accession_register_query.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/periodical_register_export.h"
#include "features/collection_manager/domain/periodical_register_texts.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_dialogs.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_page.h"

namespace shelvora {

namespace {

namespace reg = periodical_register;
constexpr const char* kRegisterActionSource = "PeriodicalRegisterPage";

QString registerActionText(std::string_view text) { return LocalizationScope::text(text); }

// Shows a dialog modally and deletes it afterwards.
void execRegisterDialog(QDialog* dialog) {
    dialog->exec();
    delete dialog;
}

}  // namespace

// --- Row actions ----------------------------------------------------------------------------

TableActionItems PeriodicalRegisterPage::rowActions(const Json& row) {
    const auto& t = texts();
    const bool admin = _services.isAdmin && _services.isAdmin();
    QPointer<PeriodicalRegisterPage> self(this);
    TableActionItems items;
    // One copy of the row serves all of its actions.
    const auto shared = std::make_shared<const Json>(row);
    for (const reg::RowAction action : reg::rowActions(row, _services.hasPermission, admin)) {
        TableActionItem item;
        item.label = registerActionText(reg::actionLabel(action, t));
        item.destructive = reg::isDestructive(action);
        item.onSelected = [self, action, shared] {
            if (!self) return;
            const Json& row = *shared;
            switch (action) {
                case reg::RowAction::ViewDetails: self->showDetails(row); break;
                case reg::RowAction::ViewIssueHistory: self->openTimeline(row); break;
                case reg::RowAction::ViewHistory: self->openAuditLog(row); break;
                case reg::RowAction::CopyAccession: self->copyAccessions(row); break;
                case reg::RowAction::CopyInformation: self->showIssueCopies(row); break;
                case reg::RowAction::EditCopyDetails: self->editIssue(row); break;
                case reg::RowAction::ReportLost: self->reportIssueCondition(row, "lost"); break;
                case reg::RowAction::ReportDamaged: self->reportIssueCondition(row, "damaged"); break;
                case reg::RowAction::DeleteEntry: self->deleteIssue(row); break;
            }
        };
        items.push_back(std::move(item));
    }
    return items;
}

// --- Views ----------------------------------------------------------------------------------

void PeriodicalRegisterPage::showDetails(const Json& row) {
    SupportLogger::action(kRegisterActionSource, "viewIssueDetails", "issue=" + reg::text(row, "id"));
    execRegisterDialog(makePeriodicalRegisterDetailDialog(row, datePattern(), this));
}

void PeriodicalRegisterPage::openTimeline(const Json& row) {
    if (!_services.loadTimeline) return;
    auto load = _services.loadTimeline;
    const std::string copyId = reg::text(row, "copyId");
    std::string heading = reg::text(row, "accessionNumber");
    if (heading.empty()) heading = reg::text(row, "title");
    QPointer<PeriodicalRegisterPage> self(this);
    runInBackground(
        this, [load, copyId] { return load(copyId); },
        [self, copyId, heading](Json answer) {
            SupportLogger::action(kRegisterActionSource, "viewIssueHistory", "copy=" + copyId);
            execRegisterDialog(
                makePeriodicalRegisterTimelineDialog(QString::fromStdString(heading), accessionAnswerItems(answer), self));
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kRegisterActionSource, "openTimeline", failureDetail(failure));
            self->showFeedback(registerActionText(self->texts().timelineFailed), true);
        });
}

void PeriodicalRegisterPage::showIssueCopies(const Json& row) {
    SupportLogger::action(kRegisterActionSource, "viewIssueCopies",
                          "issue=" + reg::text(row, "id") + " count=" + std::to_string(reg::accessions(row).size()));
    execRegisterDialog(makePeriodicalRegisterCopiesDialog(row, this));
}

void PeriodicalRegisterPage::copyAccessions(const Json& row) {
    const auto numbers = reg::accessions(row);
    if (numbers.empty()) {
        showFeedback(registerActionText(texts().noAccessionToCopy), true);
        return;
    }
    QStringList lines;
    for (const auto& number : numbers) lines << QString::fromStdString(number);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        SupportLogger::error(kRegisterActionSource, "copyAccessions", "no clipboard");
        showFeedback(QString::fromStdString(fillCollectionsText(texts().actionFailed, {{"action", std::string(texts().copyAccession)}})),
                     true);
        return;
    }
    clipboard->setText(lines.join(QLatin1Char('\n')));
    SupportLogger::action(kRegisterActionSource, "copyAccessions", "count=" + std::to_string(numbers.size()));
    showFeedback(registerActionText(texts().accessionCopied));
}

void PeriodicalRegisterPage::openAuditLog(const Json& row) {
    if (!can("audit_logs.view") || !_services.openAuditHistory) return;
    const std::string record = reg::text(row, "libraryCatalogId");
    if (record.empty()) return;
    const QString title = registerActionText(texts().auditHistory) + QStringLiteral(": ") + QString::fromStdString(reg::text(row, "title"));
    _services.openAuditHistory(this, record, title);
}

// --- Export ---------------------------------------------------------------------------------

void PeriodicalRegisterPage::exportRows(const std::string& format) {
    if (_load.exporting || _load.loading || _rows.empty()) return;
    if (format == "pdf" && !ReportExportBuilder::pdfWriter()) return;
    // At most the loaded page: the selection, or every row when nothing is selected.
    const Json rows = _selection.exportRows(_rows);
    _load.exporting = true;
    rebuild();
    Json payload;
    try {
        payload = reg::exportPayload(rows, showAccessions(), texts(), datePattern(), LocalizationScope::currentLanguage());
    } catch (const std::exception& failure) {
        SupportLogger::error(kRegisterActionSource, "exportVisible", failure.what());
        showFeedback(registerActionText(texts().exportFailed), true);
        finishExport();
        return;
    }
    SupportLogger::action(kRegisterActionSource, "exportVisible",
                          "count=" + std::to_string(rows.size()) + " format=" + format);
    writeExport(std::move(payload), format, rows.size());
}

void PeriodicalRegisterPage::writeExport(Json payload, const std::string& format, std::size_t count) {
    QPointer<PeriodicalRegisterPage> self(this);
    const auto fail = [self](std::exception_ptr failure) {
        SupportLogger::error(kRegisterActionSource, "exportVisible", failureDetail(failure));
        self->showFeedback(registerActionText(self->texts().exportFailed), true);
        self->finishExport();
    };
    // The file is built on a worker while the page stays usable; then the user picks where it goes.
    runInBackground(
        this,
        [payload = std::move(payload), format] {
            return ReportExportBuilder::generate(payload, reg::builderFormat(format));
        },
        [self, format, count, fail](std::string bytes) {
            std::optional<std::string> path;
            if (self->_services.chooseSavePath) {
                path = self->_services.chooseSavePath(self, registerActionText(self->texts().title), reg::exportFileName(format),
                                                      format);
            }
            // The page may have closed while the save dialog was open.
            if (!self) return;
            if (!path) {
                self->finishExport();
                return;
            }
            const std::string target = reportExportPathWithExtension(*path, format);
            runInBackground(
                self, [bytes = std::move(bytes), target] { writeFileAtomically(target, bytes, FilePermissions::OwnerOnly); },
                [self, count] {
                    SupportLogger::action(kRegisterActionSource, "exportVisibleSuccess", "count=" + std::to_string(count));
                    self->showFeedback(registerActionText(self->texts().exportReady));
                    self->finishExport();
                },
                fail);
        },
        fail);
}

void PeriodicalRegisterPage::finishExport() {
    _load.exporting = false;
    rebuild();
}

// --- Edit and delete ------------------------------------------------------------------------

void PeriodicalRegisterPage::runIssueBatch(QObject* dialog, const Json& row, const std::string& action,
                                           const CollectionCopyBatchOptions& options, const std::string& logText,
                                           std::function<void(Json)> done, std::function<void(const QString&)> failed) {
    const std::vector<std::string> ids = reg::copyIds(row);
    if (!_services.batchCopyAction || ids.empty()) {
        failed(registerActionText(texts().copiesUnavailable));
        return;
    }
    auto batch = _services.batchCopyAction;
    const std::string issueId = reg::text(row, "id");
    runInBackground(
        dialog,
        [batch, action, ids, options, issueId, logText] {
            Json result = batch(action, ids, options);
            SupportLogger::action(kRegisterActionSource, logText,
                                  "issue=" + issueId + " affected=" + std::to_string(reg::batchAffected(result)) +
                                      " skipped=" + std::to_string(reg::batchSkipped(result)));
            return result;
        },
        [done](Json result) { done(std::move(result)); },
        [failed](std::exception_ptr failure) { failed(QString::fromStdString(describeFailure(failure))); });
}

void PeriodicalRegisterPage::editIssue(const Json& row) {
    QPointer<PeriodicalRegisterPage> self(this);
    PeriodicalRegisterEditDialog dialog(
        row, datePattern(),
        [self, row](const Json& changed, std::function<void(Json)> done, std::function<void(const QString&)> failed) {
            if (!self) return failed(registerActionText(periodicalRegisterTexts(LocalizationScope::current()).copiesUnavailable));
            // Only the values the user changed go to every copy of the issue.
            CollectionCopyBatchOptions options;
            options.reason = "periodical_register_issue_edit";
            options.updates = changed;
            self->runIssueBatch(self, row, "update", options, "editIssue", std::move(done), std::move(failed));
        },
        organizationToday(), this);
    dialog.exec();
    if (!self || !dialog.result()) return;
    const auto outcome = reg::editOutcome(*dialog.result(), reg::copyIds(row).size(), texts());
    showFeedback(QString::fromStdString(outcome.message), outcome.error);
    load(true);
}

void PeriodicalRegisterPage::deleteIssue(const Json& row) {
    QPointer<PeriodicalRegisterPage> self(this);
    PeriodicalRegisterDeleteDialog dialog(
        reg::deleteConfirmText(row),
        [self, row](std::function<void(Json)> done, std::function<void(const QString&)> failed) {
            if (!self) return failed(registerActionText(periodicalRegisterTexts(LocalizationScope::current()).copiesUnavailable));
            // Copies with any circulation history refuse the whole delete.
            CollectionCopyBatchOptions options;
            options.reason = "periodical_register_issue_delete";
            options.unusedOnly = true;
            self->runIssueBatch(self, row, "delete", options, "deleteIssue", std::move(done), std::move(failed));
        },
        this);
    dialog.exec();
    if (!self || !dialog.result()) return;
    const auto outcome = reg::deleteOutcome(*dialog.result(), texts());
    showFeedback(QString::fromStdString(outcome.message), outcome.error);
    load(true);
}

// --- Condition report -----------------------------------------------------------------------

void PeriodicalRegisterPage::reportIssueCondition(const Json& row, const std::string& condition) {
    // The circulation service refuses without the key; the menu offers the reports only with it.
    if (!can("circulation.return") || !_services.reportCondition) return;
    const auto& t = texts();
    const std::string label(condition == "lost" ? t.conditionLost : t.conditionDamaged);
    const QString question = QString::fromStdString(fillCollectionsText(t.reportConfirm, {{"label", label}}));
    std::string number = reg::text(row, "accessionNumber");
    if (number.empty()) number = reg::text(row, "copyId");
    if (!_services.confirm ||
        !_services.confirm(this, registerActionText(t.reportCondition), question, QString::fromStdString(number),
                           registerActionText(t.cancel), registerActionText(t.reportCondition))) {
        return;
    }
    auto report = _services.reportCondition;
    const std::string copyId = reg::text(row, "copyId");
    QPointer<PeriodicalRegisterPage> self(this);
    // Only the issue's first copy is reported.
    runInBackground(
        this,
        [report, condition, copyId] {
            Json answer = report(condition, copyId);
            SupportLogger::action(kRegisterActionSource, "reportIssueCondition", "copy=" + copyId + " condition=" + condition);
            return answer;
        },
        [self, label](Json) {
            self->showFeedback(QString::fromStdString(fillCollectionsText(self->texts().reportSaved, {{"label", label}})));
            self->load(true);
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kRegisterActionSource, "reportIssueCondition", failureDetail(failure));
            self->showFeedback(registerActionText(self->texts().reportFailed), true);
        });
}

}  // namespace shelvora
