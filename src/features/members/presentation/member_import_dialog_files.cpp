// The documents of the member import dialog (template, errors file, import report) and its guide.
#include <chrono>
#include <ctime>

#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "features/members/domain/member_import_failure_report.h"
#include "features/members/presentation/member_import_dialog.h"
#include "features/members/presentation/member_import_dialog_texts.h"

namespace shelvora {
namespace {

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

void MemberImportDialog::downloadTemplate() {
    if (_busy || !ready()) return;
    const auto rows =
        memberImportTemplateRows(_inputs.memberTypes, _inputs.membershipPlans, _inputs.libraries, _inputs.dateFormat);
    const auto path = _platform.chooseSavePath(this, qtext(screenTexts().saveTemplateTitle),
                                               std::string(kMemberImportTemplateFileName));
    if (!path) return;
    try {
        writeFileAtomically(*path, memberImportCsv(rows));
    } catch (const std::exception& error) {
        SupportLogger::error("MemberImportDialog", "downloadTemplate", error.what());
    }
}

void MemberImportDialog::openGuide() {
    if (_busy) return;
    _platform.openUrl(guideUrl());
}

void MemberImportDialog::exportErrors() {
    std::vector<const MemberPreviewRow*> problems;
    for (const MemberPreviewRow& row : _previewRows) {
        if (!row.errors.empty() || !row.warnings.empty()) problems.push_back(&row);
    }
    if (problems.empty()) return;
    const auto report = buildMemberImportFailureReport(std::string(screenTexts().errorReason), _sheet.headers,
                                                       memberImportFailureRows(problems));
    const std::string count = std::to_string(report.size() - 1);
    SupportLogger::action("MemberImportDialog", "exportMemberImportErrors", "failedRows=" + count);
    const auto path = _platform.chooseSavePath(this, qtext(screenTexts().saveErrorsTitle),
                                               "member-import-errors-" + today() + ".csv");
    if (!path) return;
    try {
        writeFileAtomically(*path, memberImportCsv(report));
        SupportLogger::log("MemberImportDialog: exportMemberImportErrors SUCCESS rows=" + count);
    } catch (const std::exception& error) {
        SupportLogger::error("MemberImportDialog", "exportMemberImportErrors", error.what());
    }
}

void MemberImportDialog::saveImportReport() {
    // One save at a time: a second press while the first runs does nothing.
    if (_isSavingReport) return;
    _isSavingReport = true;
    renderProgress();
    std::vector<const MemberPreviewRow*> rows;
    for (const MemberPreviewRow& row : _previewRows) rows.push_back(&row);
    const auto report = buildMemberImportFailureReport(std::string(screenTexts().errorReason), _sheet.headers,
                                                       memberImportFailureRows(rows));
    const std::string count = std::to_string(report.size() - 1);
    SupportLogger::action("MemberImportDialog", "saveMemberImportFailureReport", "failedRows=" + count);
    QPointer<MemberImportDialog> self(this);
    try {
        const auto path = _platform.chooseSavePath(this, qtext(screenTexts().saveReportTitle),
                                                   "member-import-report-" + today() + ".csv");
        if (path) {
            writeFileAtomically(*path, memberImportCsv(report));
            SupportLogger::log("MemberImportDialog: saveMemberImportFailureReport SUCCESS rows=" + count);
        }
    } catch (const std::exception& error) {
        SupportLogger::error("MemberImportDialog", "saveMemberImportFailureReport", error.what());
    }
    if (!self) return;
    _isSavingReport = false;
    renderProgress();
}

}  // namespace shelvora
