#include "features/circulation_manager/presentation/return_resolution_run.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/models/model_value_readers.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/lost_item_rules.h"
#include "features/circulation_manager/domain/replacement_copy_fields.h"
#include "features/circulation_manager/domain/return_queue_helpers.h"
#include "features/circulation_manager/domain/return_resolution_rules.h"
#include "features/circulation_manager/domain/return_resolution_submitter.h"
#include "features/circulation_manager/domain/sequential_return_runner.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"
#include "features/circulation_manager/presentation/lost_item_resolution_dialog.h"
#include "features/circulation_manager/presentation/return_resolution_dialog.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Text = CirculationText;

constexpr const char* kPageSource = "CirculationManagerPage";

// Runs a blocking call on a thread of its own while the UI keeps handling events; answers its
// value or throws what it threw.
template <typename Result>
Result awaitOffUiThread(std::function<Result()> work) {
    QEventLoop loop;
    std::optional<Result> value;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            value.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

std::string runRowText(const Json& row, const char* key) { return circulationRowText(row, key); }

long long microsecondsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(systemClockInstance().now().time_since_epoch())
        .count();
}

}  // namespace

std::optional<std::string> chooseReturnCondition(const Json& row, CirculationDeskState& desk) {
    if (!desk.isMounted()) return std::nullopt;
    QDialog dialog(desk.dialogParent());
    dialog.setObjectName(QStringLiteral("returnConditionDialog"));
    dialog.setWindowTitle(circulationText(Text::resolveReturn));
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(circulationText(Text::resolveReturn), &dialog);
    layout->addWidget(title);
    auto* line = new QHBoxLayout();
    auto* dateColumn = new QVBoxLayout();
    dateColumn->addWidget(new QLabel(circulationText(Text::returnDate), &dialog));
    Json due = row.contains("dueAt") && !row["dueAt"].is_null() ? row["dueAt"] : row.value("returnDate", Json());
    auto* dueLabel = new QLabel(QString::fromStdString(circulationDateDisplay(due, desk.datePattern())), &dialog);
    QFont bold = dueLabel->font();
    bold.setBold(true);
    dueLabel->setFont(bold);
    dateColumn->addWidget(dueLabel);
    line->addLayout(dateColumn, 1);
    auto* selector = new QWidget(&dialog);
    selector->setAccessibleName(circulationText(Text::condition));
    auto* parts = new QHBoxLayout(selector);
    auto* group = new QButtonGroup(&dialog);
    group->setExclusive(true);
    const std::pair<const char*, Text> choices[] = {
        {"ok", Text::conditionOk}, {"lost", Text::conditionLost}, {"damaged", Text::conditionDamaged}};
    for (const auto& [value, text] : choices) {
        auto* part = new QPushButton(circulationText(text), selector);
        part->setObjectName(QStringLiteral("condition_") + QString::fromLatin1(value));
        part->setCheckable(true);
        part->setChecked(std::string(value) == "ok");
        part->setProperty("conditionValue", QString::fromLatin1(value));
        group->addButton(part);
        parts->addWidget(part);
    }
    line->addWidget(selector, 2);
    layout->addLayout(line);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(circulationText(Text::cancel), &dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* confirm = new QPushButton(circulationText(Text::continueAction), &dialog);
    confirm->setObjectName(QStringLiteral("continueButton"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return group->checkedButton()->property("conditionValue").toString().toStdString();
}

Json resolveReturnsSequentially(std::vector<Json>& rows, CirculationDeskState& desk) {
    const std::shared_ptr<CirculationService> circulation = desk.circulation();
    const ReplacementResourceContext resourceContext = desk.replacementResourceContext();
    ReturnRunServices services;
    services.circulation = circulation.get();
    services.cloudMode = desk.isCloudMode();
    services.tenantId = desk.tenantId();
    services.activeLibraryId = desk.activeLibraryId();
    services.prepareReplacementCopy = [resourceContext, tenant = services.tenantId](
                                          const Json& row, const ReturnResolutionRequest& request) {
        return std::shared_ptr<PreparedReplacementCopy>(CopyResourcePreparer::prepareReplacementCopy(
            resourceContext, effectiveReplacementCopyDefinitions(row), runRowText(row, "materialType"),
            request.idempotencyKey, tenant, *request.replacementCopy));
    };
    services.rotateReplacementSources = CopyResourcePreparer::rotateReplacementSourceAttempts;
    auto submitter = std::make_shared<ReturnResolutionSubmitter>(services, rows);

    SequentialReturnSteps steps;
    steps.onFailure = [&desk](const Json&, std::size_t, std::exception_ptr error) {
        SupportLogger::error(kPageSource, "resolveReturn", returnRunErrorText(error));
        if (desk.isMounted()) desk.showFeedback(circulationText(Text::unableToResolveReturn), true);
    };
    steps.onResolved = [](const Json&, std::size_t, const Json&, const ReturnResolutionRequest& request) {
        SupportLogger::action(kPageSource, "return item resolved",
                              "transaction=" + request.transactionId +
                                  " condition=" + returnItemConditionName(request.condition) +
                                  " action=" + returnResolutionActionWireValue(request.action));
    };
    steps.submit = [submitter](const ReturnResolutionRequest& request) {
        return awaitOffUiThread<Json>([submitter, request] { return submitter->submit(request); });
    };
    steps.buildRequest = [&, submitter](Json& row, std::size_t index) -> std::optional<ReturnResolutionRequest> {
        if (!desk.isMounted()) return std::nullopt;
        desk.showFeedback(circulationText(Text::resolvingReturnOf)
                              .arg(static_cast<qulonglong>(index + 1))
                              .arg(static_cast<qulonglong>(rows.size())),
                          false);
        if (auto held = submitter->pendingRequestFor(row)) return held;

        std::string conditionText = trim(runRowText(row, "returnCondition"));
        if (conditionText.empty()) {
            const auto chosen = chooseReturnCondition(row, desk);
            if (!chosen) return std::nullopt;
            conditionText = *chosen;
        }
        const ReturnItemCondition condition = returnItemConditionFromText(conditionText);
        if (condition == ReturnItemCondition::ok && returnRowFineDueMinor(row) <= 0) {
            return plainReturnRequest(row, desk.deskMetadata());
        }
        const bool mayCollect = desk.hasPermission("accounts.invoice.create") && desk.hasPermission("accounts.payment.record");
        const bool mayOverride = desk.hasPermission("circulation.override");
        const bool mayReplace = desk.hasPermission("collections.update");
        if (permittedReturnResolutionActions(mayReplace, mayCollect, mayOverride, condition).empty()) {
            throw std::runtime_error(circulationText(Text::noPermissionForAction).toStdString());
        }
        if (!desk.isMounted()) return std::nullopt;
        ReturnResolutionDialogInputs inputs{row, returnRowTransactionId(row), condition, desk.deskMetadata(),
                                            returnResolutionIdempotencyKey(row), mayCollect, mayOverride, mayReplace,
                                            desk.datePattern()};
        Json* rowInRun = &row;
        ReturnResolutionDialog dialog(std::move(inputs),
                                      [submitter, rowInRun](ReturnResolutionRequest& request) {
                                          submitter->submitFromDialog(*rowInRun, request);
                                      },
                                      desk.dialogParent());
        const int answer = dialog.exec();
        row = dialog.row();
        if (answer != QDialog::Accepted) return std::nullopt;
        return dialog.result();
    };
    return runSequentialReturnResolutions(rows, steps).toJson();
}

void resolveLostItem(const Json& row, const std::string& resolution, CirculationDeskState& desk) {
    if (!desk.hasPermission("circulation.return")) return;
    const bool allowed = resolution == "waived"
                             ? desk.hasPermission("circulation.override")
                             : desk.hasPermission("accounts.invoice.create") && desk.hasPermission("accounts.payment.record");
    if (!allowed) return;
    const std::string transactionId = trim(runRowText(row, "id"));
    if (transactionId.empty()) return;

    auto firstText = [&row](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            const std::string text = runRowText(row, key);
            if (!text.empty()) return trim(text);
        }
        return std::string("-");
    };
    LostItemResolutionInputs inputs;
    inputs.resolution = resolution;
    if (row.contains("replacementCostSuggestion")) {
        inputs.suggestedReplacementMinor = circulation_amounts::minorUnitsOf(row["replacementCostSuggestion"]);
    }
    inputs.overdueFineMinor =
        row.contains("effectiveOverdueFine") ? circulation_amounts::minorUnitsOr0(row["effectiveOverdueFine"]) : 0;
    inputs.currencyCode = desk.currencyCode();
    inputs.itemLabel = firstText({"accessionNumber", "title"});
    inputs.memberLabel = firstText({"memberName", "memberVisibleId"});

    const std::shared_ptr<CirculationService> circulation = desk.circulation();
    const std::string tenantId = desk.tenantId();
    const std::string currency = desk.currencyCode();
    const std::string detail = "transaction=" + transactionId + " resolution=" + resolution;
    // One key for this settlement while its entered values stay the same (see LostItemRetryKeys).
    auto retryKeys = std::make_shared<lost_item_rules::LostItemRetryKeys>(transactionId);
    LostItemResolutionDialog dialog(
        inputs,
        [=](const Json& values) {
            SupportLogger::action(kPageSource, "resolveLostItem", detail);
            auto optionalText = [&values](const char* key) {
                return values.contains(key) ? std::optional<std::string>(values[key].get<std::string>()) : std::nullopt;
            };
            try {
                circulation->resolveLostItem(
                    tenantId, transactionId, resolution,
                    circulation_amounts::majorUnits(values["replacementCostMinor"].get<long long>()),
                    circulation_amounts::majorUnits(values["overdueFineMinor"].get<long long>()), currency,
                    optionalText("paymentMethod"), optionalText("reference"), optionalText("reason"),
                    formatUtcIsoTime(systemClockInstance().now()),
                    retryKeys->keyFor(values, microsecondsNow()));
            } catch (const std::exception& error) {
                SupportLogger::error(kPageSource, "resolveLostItem", error.what());
                throw;
            }
            retryKeys->succeeded();
            SupportLogger::action(kPageSource, "resolveLostItemSuccess", detail);
        },
        desk.dialogParent());
    if (dialog.exec() != QDialog::Accepted || !desk.isMounted()) return;
    desk.setBusy(true);
    desk.showFeedback(circulationText(Text::lostItemResolved), false);
    desk.clearSelection();
    desk.loadRows();
    desk.loadSummary();
    if (desk.isMounted()) desk.setBusy(false);
}

void recoverLostItem(const Json& row, CirculationDeskState& desk) {
    if (!desk.hasPermission("circulation.return")) return;
    const std::string transactionId = trim(runRowText(row, "id"));
    if (transactionId.empty()) return;
    std::string label = runRowText(row, "accessionNumber");
    if (label.empty()) label = runRowText(row, "title");
    if (label.empty()) label = "-";

    QMessageBox confirm(QMessageBox::Question, circulationText(Text::checkInFoundItem),
                        circulationText(Text::checkInFoundItemQuestion).arg(QString::fromStdString(label)),
                        QMessageBox::NoButton, desk.dialogParent());
    confirm.setObjectName(QStringLiteral("recoverLostItemConfirmation"));
    confirm.addButton(circulationText(Text::cancel), QMessageBox::RejectRole);
    QPushButton* yes = confirm.addButton(circulationText(Text::checkInFoundItem), QMessageBox::AcceptRole);
    confirm.exec();
    if (confirm.clickedButton() != yes || !desk.isMounted()) return;

    SupportLogger::action(kPageSource, "recoverLostItem", transactionId);
    desk.setBusy(true);
    try {
        const std::shared_ptr<CirculationService> circulation = desk.circulation();
        const std::string tenantId = desk.tenantId();
        awaitOffUiThread<Json>([circulation, tenantId, transactionId] {
            return circulation->recoverLostItem(tenantId, transactionId);
        });
        SupportLogger::action(kPageSource, "recoverLostItemSuccess", transactionId);
        if (desk.isMounted()) {
            desk.showFeedback(circulationText(Text::foundItemCheckedIn), false);
            desk.clearSelection();
            desk.loadRows();
            desk.loadSummary();
        }
    } catch (const std::exception& error) {
        SupportLogger::error(kPageSource, "recoverLostItem", error.what());
        if (desk.isMounted()) desk.showFeedback(circulationText(Text::unableToCheckInLostItem), true);
    }
    if (desk.isMounted()) desk.setBusy(false);
}

}  // namespace shelvora
