// The record actions of the circulation records views: the selection bar's batch return and
// renewal, notifications, rental and deposit charges, reservation cancelling, issuing a reserved
// copy at the desk, and the details dialog. Every service call runs on a worker; each answer
// checks that the view still stands before it shows anything.
#include <QCheckBox>

#include "core/services/caller_failure_text.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/errors/errors.h"
#include "core/localization/circulation_desk_texts.h"
#include "core/models/model_value_readers.h"
#include "core/localization/circulation_records_texts.h"
#include "core/localization/plural_forms.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/return_queue_helpers.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"
#include "features/circulation_manager/presentation/circulation_records_view.h"
#include "features/circulation_manager/presentation/desk_special_approval_dialog.h"
#include "features/circulation_manager/presentation/desk_widgets.h"
#include "features/circulation_manager/presentation/return_resolution_run.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace circulation_records;

constexpr const char* kRecordActionSource = "CirculationManagerPage";

const CirculationRecordsTexts& recordActionTexts() { return circulationRecordsTexts(LocalizationScope::current()); }
QString recordActionText(std::string_view text) { return LocalizationScope::text(text); }

std::vector<std::string> recordIdsOf(const std::vector<Json>& rows) {
    std::vector<std::string> ids;
    for (const Json& row : rows) {
        std::string id = recordRowId(row);
        if (!id.empty()) ids.push_back(std::move(id));
    }
    return ids;
}

// Copy states from which a reserved copy may still be issued.
bool reservedCopyIssuable(const Json& copy, const std::string& reservationId) {
    std::string status = toLowerAscii(circulationRowText(copy, "status"));
    std::string normalised;
    for (const char c : status) {
        const bool gap = c == ' ' || c == '-';
        if (gap && !normalised.empty() && normalised.back() == '_') continue;
        normalised.push_back(gap ? '_' : c);
    }
    static const char* const kIssuable[] = {"available", "in_stock", "ready", "active", "reference",
                                            "reference_only", "reading_room_only", "not_for_loan"};
    if (std::none_of(std::begin(kIssuable), std::end(kIssuable), [&](const char* s) { return normalised == s; })) {
        return false;
    }
    if (copy.contains("activeLoanTransactionId") && !copy["activeLoanTransactionId"].is_null()) return false;
    const std::string active = circulationRowText(copy, "activeTransactionId");
    if (active.empty()) return true;
    return toLowerAscii(circulationRowText(copy, "activeTransactionType")) == "reservation" && active == reservationId;
}

}  // namespace

bool CirculationRecordsView::ask(const QString& title, const QString& body, const QString& yes, const QString& no) {
    if (confirm) return confirm(title);
    QMessageBox box(QMessageBox::Question, title, body, QMessageBox::NoButton, this);
    box.addButton(no, QMessageBox::RejectRole);
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == accept;
}

void CirculationRecordsView::finishAction() { setActionBusy(false); }

// A successful record action: its message, then the rows and the summary again.
void CirculationRecordsView::afterChange(const QString& message, bool error) {
    _desk.showFeedback(message, error);
    setActionBusy(false);
    loadRows();
    _desk.loadSummary();
}

// One service call on a row: busy while it runs; success reloads with its message, a failure is
// logged under `logName` and shown as `failure` (the service's own words are not shown).
void CirculationRecordsView::runRecordCall(RecordCall call, const std::string& rowId, const char* logName,
                                           const QString& success, const QString& failure, bool clearsSelection) {
    setActionBusy(true);
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    runInBackground(
        this,
        [service, tenant, rowId, call = std::move(call)] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return call(*service, tenant, rowId);
        },
        [this, success, clearsSelection](Json) {
            if (clearsSelection) _state.clearSelection();
            afterChange(success);
        },
        [this, failure, logName](std::exception_ptr error) {
            SupportLogger::error(kRecordActionSource, logName, failureLogText(error));
            _desk.showFeedback(failure, true);
            finishAction();
        });
}

// --- Batch return and renewal ----------------------------------------------------------------

void CirculationRecordsView::runSelectedAction(const std::string& action) {
    const std::vector<std::string> selectedIds = _state.selectedIds();
    if (selectedIds.empty() || _state.anyBusy()) return;
    setActionBusy(true);
    const std::vector<Json> rows = _state.selectedRows();
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    if (action == "renew") {
        // The service renews at most 100 loans a call: the selection goes in slices, one after another.
        sendRenewSlices(recordBatchSlices(recordIdsOf(rows)), {}, selectedIds.size(), rows.size());
        return;
    }
    const auto library = _desk.activeLibraryId();
    runInBackground(
        this,
        [service, tenant, library, rows] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return hydrateManagerReturnRows(rows, *service, tenant, library);
        },
        [this, selected = selectedIds.size()](std::vector<Json> hydrated) {
            const Json answer = resolveReturnsSequentially(hydrated, _desk);
            if (!_desk.isMounted()) return;
            _state.removeSelected(completedTransactionIds(answer));
            reportBatch("return", selected, hydrated.size(), answer);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kRecordActionSource, "runSelectedAction", failureLogText(failure));
            _desk.showFeedback(recordActionText(recordActionTexts().unableToCompleteAction), true);
            finishAction();
        });
}

void CirculationRecordsView::sendRenewSlices(std::vector<std::vector<std::string>> slices, std::vector<Json> answers,
                                             std::size_t selected, std::size_t handled) {
    if (answers.size() == slices.size()) {
        reportBatch("renew", selected, handled, mergeRecordBatchAnswers(answers));
        return;
    }
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    const std::vector<std::string> slice = slices[answers.size()];
    runInBackground(
        this,
        [service, tenant, slice] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->batchRenew(tenant, slice);
        },
        [this, slices, answers, selected, handled](Json answer) mutable {
            answers.push_back(std::move(answer));
            sendRenewSlices(std::move(slices), std::move(answers), selected, handled);
        },
        [this, answers, selected, handled](std::exception_ptr failure) {
            SupportLogger::error(kRecordActionSource, "runSelectedAction", failureLogText(failure));
            // Slices already renewed still count: they are reported before the failure message.
            if (!answers.empty()) reportBatch("renew", selected, handled, mergeRecordBatchAnswers(answers));
            _desk.showFeedback(recordActionText(recordActionTexts().unableToCompleteAction), true);
            finishAction();
        });
}

void CirculationRecordsView::reportBatch(const std::string& action, std::size_t selected, std::size_t handled,
                                         const Json& answer) {
    using Kind = RecordBatchFeedback::Kind;
    const RecordBatchFeedback feedback = recordBatchFeedback(action, selected, handled, answer,
                                                             LocalizationScope::current().language());
    const auto& desk = circulationDeskTexts(LocalizationScope::current());
    QString message;
    switch (feedback.kind) {
        case Kind::failureMessage: message = QString::fromStdString(feedback.message); break;
        case Kind::partialReturn:
            message = recordActionText(recordActionTexts().completedRemaining).arg(feedback.success).arg(feedback.remaining);
            break;
        case Kind::renewedOne: message = recordActionText(desk.renewedOne); break;
        case Kind::returnedOne: message = recordActionText(desk.returnedOne); break;
        case Kind::returnedAll: message = recordActionText(desk.returnedAll); break;
        case Kind::renewedAll: message = recordActionText(desk.renewedAll); break;
        case Kind::counts: message = recordActionText(desk.batchCounts).arg(feedback.success).arg(feedback.failed); break;
    }
    afterChange(message, feedback.error);
}

// --- Notifications ---------------------------------------------------------------------------

void CirculationRecordsView::sendReminders(const Json* row) {
    if (!maySendRecordNotifications([this](std::string_view key) { return holds(key); })) return;
    const std::vector<Json> targets = row ? std::vector<Json>{*row} : _state.selectedRows();
    std::vector<Json> notifiable;
    std::copy_if(targets.begin(), targets.end(), std::back_inserter(notifiable), isNotifiableRow);
    const std::vector<std::string> ids = recordIdsOf(notifiable);
    if (ids.empty()) return;

    std::optional<ReminderChoice> choice;
    if (askReminderChannels) {
        choice = askReminderChannels(row != nullptr, static_cast<int>(ids.size()));
    } else {
        const auto& t = recordActionTexts();
        const bool cloud = _desk.isCloudMode();
        QDialog dialog(this);
        dialog.setObjectName(QStringLiteral("records-reminder-dialog"));
        const QString title = recordActionText(row ? t.sendNotification : t.sendBulkNotification);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        const QString body =
            row ? recordActionText(t.singleNotificationBody)
                      .arg(desk_widgets::cellText(*row, {"memberName", "memberVisibleId"}),
                           desk_widgets::cellText(*row, {"title", "accessionNumber"}))
                : recordActionText(t.bulkNotificationBody).arg(ids.size());
        auto* message = new QLabel(body, &dialog);
        message->setWordWrap(true);
        layout->addWidget(message);
        layout->addWidget(new QLabel(recordActionText(t.notificationChannels), &dialog));
        std::vector<std::string> chosen = offeredReminderChannels(cloud);
        QCheckBox* consent = nullptr;
        QPushButton* send = nullptr;
        const auto refresh = [&] {
            const bool shown = reminderConsentShown(cloud, chosen);
            if (consent) {
                consent->setVisible(shown);
                if (!shown) consent->setChecked(false);
            }
            if (send) send->setEnabled(reminderSendEnabled(cloud, chosen, consent && consent->isChecked()));
        };
        const std::pair<const char*, QString> channels[] = {
            {"app", recordActionText(t.appNotification) + (cloud ? QString() : QStringLiteral(" (") + recordActionText(t.notAvailable) + QStringLiteral(")"))},
            {"email", recordActionText(t.email)},
            {"sms", recordActionText(t.sms)},
            {"whatsapp", recordActionText(t.whatsapp)}};
        const std::vector<std::string> offered = chosen;
        for (const auto& [key, label] : channels) {
            auto* box = new QCheckBox(label, &dialog);
            box->setObjectName(QStringLiteral("reminder-channel-") + QString::fromLatin1(key));
            const bool isOffered = std::find(offered.begin(), offered.end(), key) != offered.end();
            box->setEnabled(isOffered);
            box->setChecked(isOffered);
            QObject::connect(box, &QCheckBox::toggled, &dialog, [&, key = std::string(key)](bool on) {
                chosen.erase(std::remove(chosen.begin(), chosen.end(), key), chosen.end());
                if (on) chosen.push_back(key);
                refresh();
            });
            layout->addWidget(box);
        }
        if (!cloud) {
            consent = new QCheckBox(recordActionText(t.whatsappConsent), &dialog);
            QObject::connect(consent, &QCheckBox::toggled, &dialog, [&] { refresh(); });
            layout->addWidget(consent);
        }
        auto* buttons = new QDialogButtonBox(&dialog);
        buttons->addButton(recordActionText(t.cancel), QDialogButtonBox::RejectRole);
        send = buttons->addButton(title, QDialogButtonBox::AcceptRole);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        layout->addWidget(buttons);
        refresh();
        if (dialog.exec() == QDialog::Accepted) {
            choice = ReminderChoice{chosen, reminderConsentShown(cloud, chosen) && consent && consent->isChecked()};
        }
    }
    if (!choice || choice->channels.empty() || !_desk.isMounted()) return;
    setActionBusy(true);
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    runInBackground(
        this,
        [service, tenant, choice = *choice, ids] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->sendOverdueReminders(tenant, choice.channels, ids, choice.whatsappConsent);
        },
        [this, ids](Json answer) {
            const long long members = model_values::readWholeNumber(answer, "members", 0);
            const long long queued = model_values::readWholeNumber(answer, "queued", 0);
            if (queued != 0) {
                const auto& t = recordActionTexts();
                const AppLanguage language = LocalizationScope::current().language();
                _desk.showFeedback(recordActionText(t.notificationQueued)
                                       .arg(QString::fromStdString(pluralText(language, t.queuedMembers, members)),
                                            QString::fromStdString(pluralText(language, t.queuedChannels, queued))),
                                   false);
                _state.removeSelected(ids);
            } else {
                _desk.showFeedback(recordActionText(recordActionTexts().nothingQueued), true);
            }
            finishAction();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kRecordActionSource, "sendOverdueReminders", failureLogText(failure));
            _desk.showFeedback(recordActionText(recordActionTexts().unableToSendNotification), true);
            finishAction();
        });
}

// --- Charges ---------------------------------------------------------------------------------

void CirculationRecordsView::waiveCharge(const Json& row, const std::string& chargeType) {
    SupportLogger::action(kRecordActionSource, "openWaiveCharge", "type=" + chargeType);
    const auto& t = recordActionTexts();
    std::optional<QString> reason;
    if (askWaiverReason) {
        reason = askWaiverReason();
    } else {
        QDialog dialog(this);
        dialog.setWindowTitle(recordActionText(t.waiveChargeTitle));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(recordActionText(t.reasonForWaiver), &dialog));
        auto* field = new QPlainTextEdit(&dialog);
        field_limits::limitField(field, "Reason", field_bounds::TextKind::Notes);
        field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
        layout->addWidget(field);
        auto* buttons = new QDialogButtonBox(&dialog);
        buttons->addButton(recordActionText(t.cancel), QDialogButtonBox::RejectRole);
        QPushButton* waive = buttons->addButton(recordActionText(t.waive), QDialogButtonBox::AcceptRole);
        waive->setEnabled(false);
        QObject::connect(field, &QPlainTextEdit::textChanged, &dialog,
                         [field, waive] { waive->setEnabled(!field->toPlainText().trimmed().isEmpty()); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        layout->addWidget(buttons);
        field->setFocus();
        if (dialog.exec() == QDialog::Accepted) reason = field->toPlainText().trimmed();
    }
    if (!reason || reason->trimmed().isEmpty() || !_desk.isMounted()) return;
    const double amount = circulation_amounts::majorUnits(recordChargeAmountMinor(row, chargeType).value_or(0));
    const std::string text = reason->trimmed().toStdString();
    runRecordCall(
        [amount, chargeType, text](CirculationService& service, const std::string& tenant, const std::string& id) {
            return service.updateChargeDecision(tenant, id, amount, chargeType, "waived", text);
        },
        recordRowId(row), "waiveCharge", recordActionText(t.chargeWaived), recordActionText(t.unableToWaiveCharge));
}

void CirculationRecordsView::collectCharge(const Json& row, const std::string& chargeType) {
    SupportLogger::action(kRecordActionSource, "openCollectCharge", "type=" + chargeType);
    const auto& t = recordActionTexts();
    // A collection of an unknown amount would record that nothing was collected.
    const auto amountMinor = recordChargeAmountMinor(row, chargeType);
    if (!amountMinor) {
        _desk.showFeedback(recordActionText(t.chargeAmountUnknown), true);
        return;
    }
    const QString amountText = QString::fromStdString(circulation_amounts::formatMinorUnitsShort(*amountMinor));
    if (!ask(recordActionText(t.confirmCollectionTitle),
             recordActionText(t.confirmCollectionBody).arg(QString::fromStdString(chargeType), amountText),
             recordActionText(t.markCollected), recordActionText(t.cancel)) ||
        !_desk.isMounted()) {
        return;
    }
    const double amount = circulation_amounts::majorUnits(*amountMinor);
    runRecordCall(
        [amount, chargeType](CirculationService& service, const std::string& tenant, const std::string& id) {
            return service.updateChargeDecision(tenant, id, amount, chargeType, "collected");
        },
        recordRowId(row), "collectCharge", recordActionText(t.chargeCollected), recordActionText(t.unableToUpdateCharge));
}

// --- Reservations ----------------------------------------------------------------------------

void CirculationRecordsView::cancelReservation(const Json& row) {
    SupportLogger::action(kRecordActionSource, "openCancelReservation");
    const auto& t = recordActionTexts();
    if (!ask(recordActionText(t.cancelReservationTitle), recordActionText(t.cancelReservationBody), recordActionText(t.cancelReservation),
             recordActionText(t.keepReservation)) ||
        !_desk.isMounted()) {
        return;
    }
    runRecordCall([](CirculationService& service, const std::string& tenant,
                     const std::string& id) { return service.cancelReservation(tenant, id); },
                  recordRowId(row), "cancelReservation", recordActionText(t.reservationCancelled),
                  recordActionText(t.unableToCancelReservation), /*clearsSelection=*/true);
}

void CirculationRecordsView::issueReservedItem(const Json& row) {
    const std::string memberId = circulationRowText(row, "memberId");
    const std::string copyId = circulationRowText(row, "copyId");
    if (memberId.empty() || copyId.empty()) return;
    setActionBusy(true);
    auto service = _desk.circulation();
    const std::string tenant = _desk.tenantId();
    std::string library = circulationRowText(row, "libraryId");
    if (library.empty()) library = _desk.activeLibraryId().value_or("");
    const std::string reservationId = recordRowId(row);
    struct Prepared {
        Json member;
        Json copy;
        Json preview;
    };
    runInBackground(
        this,
        [service, tenant, library, memberId, copyId, reservationId] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            const auto& t = circulationRecordsTextsEnglish();
            const auto members = service->lookupMembers(tenant, memberId, library);
            const auto copies = service->lookupCopies(tenant, copyId, library);
            const auto member = std::find_if(members.begin(), members.end(),
                                             [&](const Json& m) { return circulationRowText(m, "memberId") == memberId; });
            const auto copy = std::find_if(copies.begin(), copies.end(),
                                           [&](const Json& c) { return circulationRowText(c, "copyId") == copyId; });
            if (member == members.end() || copy == copies.end()) throw StateError(std::string(t.reservedNotLoaded));
            if (!reservedCopyIssuable(*copy, reservationId)) throw StateError(std::string(t.reservedUnavailable));
            const Json preview = service->previewPolicy(tenant, {copyId}, library, memberId, "issue");
            const auto items = preview.is_object() ? preview.find("items") : preview.end();
            if (items == preview.end() || !items->is_array() || items->empty()) {
                throw StateError(std::string(t.cannotBeIssued));
            }
            return Prepared{*member, *copy, items->front()};
        },
        [this](Prepared prepared) {
            const Json& preview = prepared.preview;
            const bool allowed = preview.value("allowed", false) == true;
            const bool special = preview.value("specialApprovalRequired", false) == true;
            std::optional<std::string> approval;
            if (!allowed && special && holds("circulation.override")) {
                // The desk's own approval dialog; a test may answer in its place.
                QPointer<CirculationRecordsView> self(this);
                std::optional<std::string> given;
                if (askApprovalReason) {
                    const auto answer = askApprovalReason();
                    if (answer && !answer->trimmed().isEmpty()) given = answer->trimmed().toStdString();
                } else if (_desk.isMounted()) {
                    given = requestSpecialApprovalReason(this);
                }
                if (!self) return;
                if (!given || !_desk.isMounted()) {
                    finishAction();
                    return;
                }
                approval = std::move(given);
            }
            if (!allowed && !approval) {
                const auto& t = recordActionTexts();
                QString refusal = recordActionText(special ? t.needsSpecialApproval : t.cannotBeIssued);
                if (!special) {
                    const std::string warning = desk_widgets::cellText(preview, {"lendingRestriction"}).toStdString();
                    if (warning != "-") refusal = QString::fromStdString(warning);
                }
                SupportLogger::error(kRecordActionSource, "issueReservedItem", refusal.toStdString());
                _desk.showFeedback(refusal, true);
                finishAction();
                return;
            }
            Json entry = prepared.copy;
            entry["returnDate"] = preview.contains("dueAt") ? preview["dueAt"] : Json();
            entry["readingRoomOnly"] = preview.value("readingRoomOnly", false) == true;
            entry["specialApprovalReason"] = approval ? Json(*approval) : Json();
            finishAction();
            if (_navigation.issueReserved) _navigation.issueReserved(prepared.member, entry);
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kRecordActionSource, "issueReservedItem", failureLogText(failure));
            QString message = recordActionText(recordActionTexts().unableToPrepareReservation);
            try {
                std::rethrow_exception(failure);
            } catch (const StateError& refusal) {
                // The refusal was worded in English on the worker; show it in the current language.
                const auto& english = circulationRecordsTextsEnglish();
                const auto& t = recordActionTexts();
                const std::string what = refusal.what();
                if (what == english.reservedNotLoaded) message = recordActionText(t.reservedNotLoaded);
                if (what == english.reservedUnavailable) message = recordActionText(t.reservedUnavailable);
                if (what == english.cannotBeIssued) message = recordActionText(t.cannotBeIssued);
            } catch (const std::exception& error) {
                message = QString::fromStdString(callerFailureText(error, "CirculationRecords"));
            } catch (...) {
            }
            _desk.showFeedback(message, true);
            finishAction();
        });
}

// --- Details ---------------------------------------------------------------------------------

void CirculationRecordsView::showRowDetails(const Json& row) {
    const auto& t = recordActionTexts();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("records-row-details"));
    dialog.setWindowTitle(recordActionText(t.circulation360));
    dialog.setMinimumWidth(520);
    auto* layout = new QVBoxLayout(&dialog);
    const std::pair<std::string_view, QString> lines[] = {
        {t.memberLabel, desk_widgets::cellText(row, {"memberName", "memberVisibleId"})},
        {t.catalogLabel, desk_widgets::cellText(row, {"title"})},
        {t.accessionLabel, desk_widgets::cellText(row, {"accessionNumber"})},
        {t.statusLabel, desk_widgets::cellText(row, {"status"})},
        {t.openedLabel, desk_widgets::cellText(row, {"openedAt"})},
        {t.dueLabel, desk_widgets::cellText(row, {"dueAt"})}};
    for (const auto& [label, value] : lines) layout->addWidget(new QLabel(recordActionText(label) + value, &dialog));
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(recordActionText(t.close), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (confirm) return;  // tests do not open the dialog
    dialog.exec();
}

}  // namespace shelvora
