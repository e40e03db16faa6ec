// Queue admission at the desk: every found item passes one gate, one at a time in the order it
// was found. Issue mode asks the circulation policy first; return and renew modes find the
// borrower and select that member with the loan ticked.
#include <QPointer>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/localization/circulation_desk_texts.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/return_queue_helpers.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_special_approval_dialog.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using desk_queue::Note;
using desk_queue::Step;

QString admissionText(std::string_view text) { return LocalizationScope::text(text); }
const CirculationDeskTexts& admissionTexts() { return circulationDeskTexts(LocalizationScope::current()); }

}  // namespace

// Until queue admission exists a found item is only shown; now it is also offered to the queue.
void CirculationManagerPage::takeItem(const Json& item) {
    _shownItem = item;
    _shownItemRefused = false;
    refreshDesk();
    admitItem(item);
}

void CirculationManagerPage::admitItem(const Json& item) {
    if (_admissions.offer(item)) startAdmission(item);
}

void CirculationManagerPage::endAdmission() {
    if (auto next = _admissions.finished()) startAdmission(std::move(*next));
}

void CirculationManagerPage::startAdmission(Json item) {
    _admittingCopyId = desk_status::firstText(item, {"copyId"});
    const std::string mode = _preferences.mode();
    if (mode == "return" || mode == "renew") {
        admitForLoans(std::move(item));
        return;
    }
    const Json* member = _selectedMember ? &*_selectedMember : nullptr;
    const desk_queue::Admission answer =
        desk_queue::checkBeforePreview(item, _deskQueue, member, mode, _preferences.isOn("globalIgnoreDuplicateScans"));
    if (answer.step == Step::preview) {
        previewForIssue(std::move(item), std::nullopt);
        return;
    }
    commitAdmission(answer);
    endAdmission();
}

void CirculationManagerPage::previewForIssue(Json item, std::optional<std::string> reason) {
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string library = _config.activeLibraryId().value_or("");
    const std::string memberId = desk_status::firstText(*_selectedMember, {"memberId"});
    const std::string copyId = desk_status::firstText(item, {"copyId"});
    const int generation = _deskGeneration;
    runInBackground(
        this,
        [service, tenant, copyId, library, memberId] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->previewPolicy(tenant, {copyId}, library, memberId, "issue");
        },
        [this, item, generation, reason](Json preview) {
            // The member or the mode changed while the policy was asked: admit the scan afresh.
            if (generation != _deskGeneration) {
                startAdmission(item);
                return;
            }
            try {
                const bool mayOverride = _config.hasPermission("circulation.override");
                desk_queue::Admission answer = desk_queue::judgePreview(item, preview, _deskQueue, mayOverride, reason);
                if (answer.step == Step::approve) {
                    QPointer<CirculationManagerPage> self(this);
                    const auto given = requestSpecialApprovalReason(this);
                    if (!self) return;
                    if (!given) {
                        endAdmission();
                        return;
                    }
                    answer = desk_queue::judgePreview(item, preview, _deskQueue, mayOverride, given);
                }
                commitAdmission(answer);
            } catch (const std::exception& failure) {
                SupportLogger::error(kLogSource, "preview issue policy", failure.what());
                _itemBox->setMessage(admissionText(admissionTexts().unableToValidate));
            }
            endAdmission();
        },
        [this, item, generation](std::exception_ptr failure) {
            if (generation != _deskGeneration) {
                startAdmission(item);
                return;
            }
            SupportLogger::error(kLogSource, "preview issue policy", failureLogText(failure));
            _itemBox->setMessage(admissionText(admissionTexts().unableToValidate));
            endAdmission();
        });
}

void CirculationManagerPage::commitAdmission(const desk_queue::Admission& answer) {
    const QString note = queueNoteText(answer);
    if (answer.step == Step::refuse) {
        _itemBox->setMessage(note);
        playAlert(_preferences.isOn("globalErrorSound"));
        if (_shownItem && !_admittingCopyId.empty() && desk_status::firstText(*_shownItem, {"copyId"}) == _admittingCopyId) {
            _shownItemRefused = true;
            refreshDesk();
        }
        return;
    }
    if (answer.step == Step::ignore) {
        if (answer.note == Note::titleReservationOffered) {
            _itemBox->setMessage(note);
        }
        return;
    }
    _deskQueue.push_back(answer.entry);
    _renewEligibility.reset();
    _itemBox->setMessage(note);
    if (answer.note == Note::none) playClick(_preferences.isOn("globalSuccessSound"));
    refreshQueue();
    focusItemBox();
}

QString CirculationManagerPage::queueNoteText(const desk_queue::Admission& answer) const {
    const auto& texts = admissionTexts();
    const QString detail = QString::fromStdString(answer.detail);
    switch (answer.note) {
        case Note::none: return {};
        case Note::selectMember: return admissionText(texts.selectMemberFirst);
        case Note::alreadyQueued: return admissionText(texts.alreadyQueued);
        case Note::queueFull: return admissionText(texts.queueFull).arg(detail);
        case Note::notLinkedToTitle: return admissionText(texts.notLinkedToTitle);
        case Note::alreadyIssuedToMember: return admissionText(texts.alreadyIssuedToMember);
        case Note::completeIssueQueueFirst: return admissionText(texts.completeIssueQueueFirst);
        case Note::titleReservationOffered: return admissionText(texts.titleReservationOffered);
        case Note::activeCirculation: return admissionText(texts.activeCirculation);
        case Note::statusRefused: return admissionText(texts.statusRefused).arg(detail);
        case Note::cannotIssue: return admissionText(texts.cannotIssue);
        case Note::policyWarning: return detail;
        case Note::referenceOnly: return admissionText(texts.referenceOnlyRefusal);
        case Note::needsSpecialApproval: return admissionText(texts.needsSpecialApproval);
        case Note::sameTitleQueued: return admissionText(texts.sameTitleQueued);
        case Note::sameTitleLimitReached: return admissionText(texts.sameTitleLimit).arg(detail);
    }
    return {};
}

// Return and renew: the scanned copy's borrower is looked up (only an exact id match counts) and
// selected with the loan ticked; renew asks the policy first.
void CirculationManagerPage::admitForLoans(Json item) {
    const std::string mode = _preferences.mode();
    const auto& texts = admissionTexts();
    const std::string loanType = toLowerAscii(desk_status::firstText(item, {"activeLoanTransactionType", "activeTransactionType"}));
    const std::string loanId = desk_status::firstText(item, {"activeLoanTransactionId", "activeTransactionId"});
    const std::string borrowerId = desk_status::firstText(item, {"borrowerMemberId"});
    const std::string visibleId = desk_status::firstText(item, {"borrowerVisibleMemberId"});
    const std::string borrower = borrowerId.empty() ? visibleId : borrowerId;
    if (loanId.empty() || (loanType != "issue" && loanType != "renewal") || borrower.empty()) {
        _itemBox->setMessage(admissionText(mode == "renew" ? texts.noLoanToRenew : texts.noIssueToReturn));
        endAdmission();
        return;
    }
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string library = _config.activeLibraryId().value_or("");
    const std::string copyId = desk_status::firstText(item, {"copyId"});
    const int generation = _deskGeneration;
    runInBackground(
        this,
        [service, tenant, library, borrower, borrowerId, visibleId, copyId, mode] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            Json found;
            for (const Json& member : service->lookupMembers(tenant, borrower, library, 10)) {
                if ((!borrowerId.empty() && desk_status::firstText(member, {"memberId"}) == borrowerId) ||
                    (!visibleId.empty() && desk_status::firstText(member, {"visibleMemberId"}) == visibleId)) {
                    found = member;
                    break;
                }
            }
            Json answer{{"member", found}};
            if (!found.is_null() && mode == "renew") {
                answer["preview"] = service->previewPolicy(tenant, {copyId}, library,
                                                           desk_status::firstText(found, {"memberId"}), "renew");
            }
            return answer;
        },
        [this, item, copyId, mode, generation](Json answer) {
            if (generation != _deskGeneration || mode != _preferences.mode()) {
                startAdmission(item);
                return;
            }
            const auto& texts = admissionTexts();
            const Json& member = answer["member"];
            if (!member.is_object()) {
                _itemBox->setMessage(admissionText(texts.borrowerNotLoaded));
                endAdmission();
                return;
            }
            if (mode == "renew") {
                const Json& preview = answer["preview"];
                const Json items = preview.is_object() ? preview.value("items", Json::array()) : Json::array();
                const Json first = items.is_array() && !items.empty() && items.front().is_object() ? items.front()
                                                                                                  : Json::object();
                const auto allowed = first.find("allowed");
                if (allowed == first.end() || !allowed->is_boolean() || !allowed->get<bool>()) {
                    const std::string warnings = desk_queue::joinedWarnings(first);
                    _itemBox->setMessage(warnings.empty() ? admissionText(texts.cannotRenew) : QString::fromStdString(warnings));
                    endAdmission();
                    return;
                }
                selectMember(member, {}, copyId);
            } else {
                selectMember(mergeReturnLookupContext(member, item), copyId);
            }
            _itemBox->setMessage({});
            focusItemBox();
            endAdmission();
        },
        [this, item, generation](std::exception_ptr failure) {
            if (generation != _deskGeneration) {
                startAdmission(item);
                return;
            }
            SupportLogger::error(kLogSource, "load borrower", failureLogText(failure));
            _itemBox->setMessage(admissionText(admissionTexts().borrowerNotLoaded));
            endAdmission();
        });
}

// Another member at an issue desk: what was admitted for the previous one is previewed again.
void CirculationManagerPage::readmitForMember() {
    if (_preferences.mode() != "issue" || _deskQueue.empty()) return;
    std::vector<Json> records = desk_queue::recordsToReadmit(_deskQueue);
    _deskQueue.clear();
    refreshQueue();
    for (Json& record : records) admitItem(record);
}

}  // namespace shelvora
