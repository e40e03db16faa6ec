// The export of the selected members: the format and file are chosen on the UI thread; the
// members are gathered, the file built and written on a worker.
#include <QDateTime>
#include <QFileDialog>
#include <QPointer>

#include "core/config/app_config.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "features/members/domain/member_export.h"
#include "features/members/domain/member_table_columns.h"
#include "features/members/presentation/member_export_format_dialog.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

std::optional<std::string> chooseMemberExportFormat(QWidget* parent) {
    MemberExportFormatDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFormat();
}

}  // namespace

void MembersPage::exportSelection() {
    if (_load.exporting || _selection.isEmpty()) return;
    const auto extension = _services.chooseExportFormat ? _services.chooseExportFormat() : chooseMemberExportFormat(this);
    if (!extension) return;
    _load.exporting = true;
    _reloading = true;
    showStatus(membersText(&MemberPageTexts::preparingExport));
    renderSelection();

    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    const MemberSelection selection = _selection;
    const long long total = _load.total;
    const std::vector<Member> currentPage = _model->members();
    const MemberListQuery query = _query.listQuery(fieldColumns(), _config.activeLibraryId(), false);
    const auto columns = memberExportColumns(fieldColumns(), _columnOrder.empty() ? memberAvailableColumnKeys(fieldColumns()) : _columnOrder,
                                             LocalizationScope::current().language());
    const std::string datePattern = _config.dateTimeFormat();
    const std::string format = *extension;

    struct Built {
        std::size_t count = 0;
        std::string bytes;
    };
    const auto finish = [this](bool success, const QString& message) {
        _load.exporting = false;
        _reloading = false;
        if (success) {
            showStatus(message);
        } else {
            showError(message);
        }
        renderMembers();
        emit exportFinished(success);
    };
    const auto fail = [this, finish](std::exception_ptr failure) {
        SupportLogger::error("MembersPage", "exportSelection", failureLogText(failure));
        finish(false, membersText(&MemberPageTexts::unableToExport));
    };
    runInBackground(
        this,
        [=]() {
            const std::string tenant = resolveTenant(*library, *config);
            const auto chosen =
                collectSelectedMembers(selection, total, currentPage, memberQueryPageFetch(members, tenant, query));
            Built built;
            built.count = chosen.size();
            if (!chosen.empty()) built.bytes = memberExportBytes(buildMemberExportTable(columns, datePattern, chosen), format);
            return built;
        },
        [this, format, finish, fail](Built built) {
            if (built.count == 0) {
                finish(true, {});
                return;
            }
            const QDateTime now = QDateTime::currentDateTime();
            const QDate day = now.date();
            const std::string suggested = memberExportFileName(day.year(), day.month(), day.day(), now.time().hour(),
                                                               now.time().minute(), format);
            std::optional<std::string> path;
            QPointer<MembersPage> self(this);
            if (_services.chooseExportPath) {
                path = _services.chooseExportPath(suggested, format);
            } else {
                const QString chosen = QFileDialog::getSaveFileName(
                    this, membersText(&MemberPageTexts::exportTitle), QString::fromStdString(suggested),
                    QStringLiteral("*.") + QString::fromStdString(format));
                if (!chosen.isEmpty()) path = chosen.toStdString();
            }
            // The page may have closed while the save dialog was open.
            if (!self) return;
            if (!path) {
                finish(true, {});
                return;
            }
            const std::string target = memberExportPathWithExtension(*path, format);
            const std::size_t count = built.count;
            auto bytes = std::make_shared<std::string>(std::move(built.bytes));
            runInBackground(
                this,
                // Member data: the file is readable by its owner only.
                [target, bytes] { writeFileAtomically(target, *bytes, FilePermissions::OwnerOnly); },
                [this, format, count, finish] {
                    SupportLogger::action("MembersPage", "exportSelection",
                                          "format=" + format + "; count=" + std::to_string(count));
                    finish(true, membersFormat(&MemberPageTexts::exported, QString::number(count)));
                },
                fail);
        },
        fail);
}

}  // namespace shelvora
