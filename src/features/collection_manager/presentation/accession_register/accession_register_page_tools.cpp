// The accession register's tools: gap finder, duplicates, Accession 360, copy information, copy
// accession, export and the lost or damaged report.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "core/reports/report_export_builder.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/accession_register_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/presentation/accession_register/accession_register_dialogs.h"
#include "features/collection_manager/presentation/accession_register/accession_register_page.h"

namespace shelvora {

namespace {

constexpr const char* kAccessionToolsSource = "AccessionRegisterPage";

QString accessionToolText(std::string_view text) { return LocalizationScope::text(text); }

// Shows a dialog modally and deletes it afterwards.
void execAccessionDialog(QDialog* dialog) {
    dialog->exec();
    delete dialog;
}

}  // namespace

void AccessionRegisterPage::openGaps() {
    if (!_services.findGaps) return;
    auto* dialog = new AccessionGapDialog(_libraries, effectiveLibraryId(), _services.findGaps, this);
    dialog->setObjectName(QStringLiteral("accession-gap-dialog"));
    // Deleted when closed, so an answer still under way is dropped.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AccessionRegisterPage::openDuplicates() {
    if (!_services.findDuplicates) return;
    auto find = _services.findDuplicates;
    const std::string library = effectiveLibraryId();
    QPointer<AccessionRegisterPage> self(this);
    runInBackground(
        this, [find, library] { return find(library); },
        [self](Json answer) { execAccessionDialog(makeAccessionDuplicatesDialog(accessionAnswerItems(answer), self)); },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kAccessionToolsSource, "openDuplicates", failureLogText(failure));
            self->showFeedback(accessionToolText(self->texts().duplicatesFailed), true);
        });
}

void AccessionRegisterPage::openTimeline(const Json& row) {
    if (!_services.loadTimeline) return;
    auto load = _services.loadTimeline;
    const std::string copyId = accessionCopyId(row);
    std::string heading = accessionCellText(row, "accessionNumber");
    if (heading == "-") heading = accessionCellText(row, "title");
    if (heading == "-") heading.clear();
    QPointer<AccessionRegisterPage> self(this);
    runInBackground(
        this, [load, copyId] { return load(copyId); },
        [self, heading](Json answer) {
            execAccessionDialog(makeAccessionTimelineDialog(QString::fromStdString(heading), accessionAnswerItems(answer), self));
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kAccessionToolsSource, "openTimeline", failureLogText(failure));
            self->showFeedback(accessionToolText(self->texts().timelineFailed), true);
        });
}

void AccessionRegisterPage::openDetail(const Json& row) { execAccessionDialog(makeAccessionDetailDialog(row, this)); }

void AccessionRegisterPage::copyAccession(const Json& row) {
    const auto number = row.is_object() ? row.find("accessionNumber") : row.end();
    const std::string value = number != row.end() && number->is_string() ? number->get<std::string>() : std::string();
    if (QString::fromStdString(value).trimmed().isEmpty()) {
        showFeedback(accessionToolText(texts().noAccessionToCopy), true);
        return;
    }
    // Copied as stored, blanks included.
    QGuiApplication::clipboard()->setText(QString::fromStdString(value));
    showFeedback(accessionToolText(texts().accessionCopied));
}

bool AccessionRegisterPage::canReportCondition() const {
    return _services.reportCondition && _services.hasPermission && _services.hasPermission("collections.update");
}

// --- Export ---------------------------------------------------------------------------------

void AccessionRegisterPage::exportRows(const std::string& format, bool selectionOnly) {
    if (_load.exporting || _load.loading) return;
    if (format == "pdf" && !ReportExportBuilder::pdfWriter()) return;
    _load.exporting = true;
    rebuild();
    QPointer<AccessionRegisterPage> self(this);
    const auto fail = [self](std::exception_ptr failure) {
        SupportLogger::error(kAccessionToolsSource, "exportVisible", failureLogText(failure));
        self->showFeedback(accessionToolText(self->texts().exportFailed), true);
        self->finishExport();
    };
    const auto chooseAndWrite = [self, format](Json rows) {
        SupportLogger::action(kAccessionToolsSource, "exportSelection",
                              "format=" + format + " count=" + std::to_string(rows.size()));
        const std::string extension = accessionExportExtension(format);
        std::optional<std::string> path;
        if (self->_services.chooseSavePath) {
            path = self->_services.chooseSavePath(self, accessionToolText(self->texts().title), accessionExportFileName(format),
                                                  extension);
        }
        // The page may have closed while the save dialog was open.
        if (!self) return;
        if (!path) {
            self->finishExport();
            return;
        }
        self->writeExport(std::move(rows), format, reportExportPathWithExtension(*path, extension));
    };
    if (!selectionOnly) {
        chooseAndWrite(_rows);
        return;
    }
    // The selection spans pages: read the whole request again, 100 rows at a time, on a worker.
    auto list = _services.listRegister;
    if (!list) {
        chooseAndWrite(Json::array());
        return;
    }
    const AccessionRegisterQuery query = _query;
    const std::string library = effectiveLibraryId();
    const std::int64_t total = _load.total;
    const AccessionRegisterSelection selection = _selection;
    runInBackground(
        this,
        [list, query, library, total, selection] {
            const AccessionRegisterPageReader read = [&](int limit, int offset) {
                return list(query, library, limit, offset);
            };
            return collectSelectedAccessionRows(read, total, selection);
        },
        chooseAndWrite, fail);
}

void AccessionRegisterPage::writeExport(Json rows, const std::string& format, const std::string& path) {
    Json payload = accessionExportPayload(rows, texts());
    // The PDF is laid out right to left in Arabic.
    payload["locale"] = LocalizationScope::currentLanguage();
    const std::size_t count = rows.size();
    QPointer<AccessionRegisterPage> self(this);
    // The file is built and written on a worker; the page stays usable meanwhile.
    runInBackground(
        this,
        [payload = std::move(payload), format, path] {
            const std::string bytes = ReportExportBuilder::generate(payload, accessionExportExtension(format));
            writeFileAtomically(path, bytes, FilePermissions::OwnerOnly);
        },
        [self, count] {
            SupportLogger::action(kAccessionToolsSource, "exportSelectionSuccess", "count=" + std::to_string(count));
            self->showFeedback(QString::fromStdString(
                fillCollectionsText(self->texts().exportSaved, {{"count", std::to_string(count)}})));
            self->finishExport();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kAccessionToolsSource, "exportVisible", failureLogText(failure));
            self->showFeedback(accessionToolText(self->texts().exportFailed), true);
            self->finishExport();
        });
}

void AccessionRegisterPage::finishExport() {
    _load.exporting = false;
    rebuild();
}

// --- Condition report -----------------------------------------------------------------------

void AccessionRegisterPage::reportLibraryCondition(const Json& row, const std::string& condition) {
    if (!canReportCondition()) return;
    const auto& t = texts();
    const std::string label(condition == "lost" ? t.conditionLost : t.conditionDamaged);
    const QString question = QString::fromStdString(fillCollectionsText(t.reportConfirm, {{"label", label}}));
    if (!_services.confirm ||
        !_services.confirm(this, accessionToolText(t.reportCondition), question, accessionToolText(t.cancel), accessionToolText(t.reportCondition))) {
        return;
    }
    auto report = _services.reportCondition;
    const std::string copyId = accessionCopyId(row);
    QPointer<AccessionRegisterPage> self(this);
    runInBackground(
        this, [report, condition, copyId] { return report(condition, copyId); },
        [self, label](Json) {
            self->showFeedback(QString::fromStdString(fillCollectionsText(self->texts().reportSaved, {{"label", label}})));
            self->loadRows();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kAccessionToolsSource, "reportLibraryCondition", failureLogText(failure));
            self->showFeedback(accessionToolText(self->texts().reportFailed), true);
        });
}

}  // namespace shelvora
