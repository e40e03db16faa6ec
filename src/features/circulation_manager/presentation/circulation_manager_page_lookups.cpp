// The desk's lookups, the member selection and the membership renewal of the circulation page.
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/localization/circulation_desk_texts.h"
#include "core/models/member.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_lookup_rules.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"
#include "features/circulation_manager/domain/desk_member_rules.h"
#include "features/circulation_manager/domain/desk_renew_eligibility.h"
#include "features/circulation_manager/domain/return_queue_helpers.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "core/services/barcode_decoder.h"
#include "features/circulation_manager/presentation/desk_code_scanner_dialog.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "platform/camera.h"
#include "features/circulation_manager/presentation/desk_lookup_selection_dialog.h"
#include "features/circulation_manager/presentation/desk_member_renewal_dialog.h"
#include "features/circulation_manager/presentation/desk_row_look.h"

namespace shelvora {
namespace {

QString deskLookupText(std::string_view text) { return LocalizationScope::text(text); }
const CirculationDeskTexts& deskLookupTexts() { return circulationDeskTexts(LocalizationScope::current()); }

}  // namespace

void CirculationManagerPage::lookupMember() {
    const std::string query = _memberBox->field()->text().trimmed().toStdString();
    if (query.empty()) return;
    _memberBox->setMessage({});
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string library = _config.activeLibraryId().value_or("");
    BackgroundOptions options;
    options.sequence = &_memberRequests;
    runInBackground(
        this,
        [service, tenant, query, library] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->lookupMembers(tenant, query, library, 10);
        },
        [this, query](std::vector<Json> rows) { handleMemberRows(rows, query); },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "lookup member", failureLogText(failure));
            playAlert(_preferences.isOn("memberErrorSound"));
            _memberBox->setMessage(deskLookupText(deskLookupTexts().unableToFindMember));
        },
        options);
}

void CirculationManagerPage::handleMemberRows(const std::vector<Json>& rows, const std::string& query) {
    const auto kept = desk_lookup::keepMembers(rows, _preferences.mode(), _preferences, query);
    if (kept.empty()) {
        playAlert(_preferences.isOn("memberErrorSound"));
        _memberBox->setMessage(deskLookupText(deskLookupTexts().noMembersMatch));
        return;
    }
    if (const auto taken = desk_lookup::pick(kept, true, _preferences, query)) {
        selectMember(kept[*taken]);
        return;
    }
    showLookupSelection(kept, true);
}

// Every scan counts: the codes are looked up one after another, in the order they were read, and
// each found item goes on to admission before the next code is looked up.
void CirculationManagerPage::lookupCopy() {
    const std::string query = _itemBox->field()->text().trimmed().toStdString();
    if (query.empty()) return;
    // The code is taken at once, so that the next scan starts in an empty box.
    _itemBox->field()->clear();
    _itemBox->setMessage({});
    _itemScans.push_back(query);
    if (!_itemLookupRunning) lookupNextCopy();
}

void CirculationManagerPage::lookupNextCopy() {
    if (_itemScans.empty()) {
        _itemLookupRunning = false;
        return;
    }
    _itemLookupRunning = true;
    const std::string query = std::move(_itemScans.front());
    _itemScans.pop_front();
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string library = _config.activeLibraryId().value_or("");
    const std::string mode = _preferences.mode();
    const int epoch = _itemScanEpoch;
    runInBackground(
        this,
        [service, tenant, query, library, mode] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->lookupCopies(tenant, query, library, mode);
        },
        [this, query, epoch](std::vector<Json> rows) {
            if (epoch == _itemScanEpoch) handleItemRows(rows, query);
            lookupNextCopy();
        },
        [this, epoch](std::exception_ptr failure) {
            if (epoch == _itemScanEpoch) {
                SupportLogger::error(kLogSource, "lookup circulation item", failureLogText(failure));
                _itemBox->setMessage(deskLookupText(deskLookupTexts().unableToFindItem));
                afterItemLookup();
            }
            lookupNextCopy();
        });
}

void CirculationManagerPage::handleItemRows(const std::vector<Json>& rows, const std::string& query) {
    const std::string& mode = _preferences.mode();
    const auto kept = desk_lookup::keepItems(rows, mode, _preferences, query);
    if (kept.empty()) {
        const bool loansMode = mode == "return" || mode == "renew";
        _itemBox->setMessage(deskLookupText(loansMode ? deskLookupTexts().noLoansMatch : deskLookupTexts().noItemsMatch));
        afterItemLookup();
        return;
    }
    if (const auto taken = desk_lookup::pick(kept, false, _preferences, query)) {
        takeItem(kept[*taken]);
        afterItemLookup();
        return;
    }
    showLookupSelection(kept, false);
}

void CirculationManagerPage::afterItemLookup() {
    const std::string& mode = _preferences.mode();
    if (mode == "return" || mode == "renew") focusItemBox();
}

void CirculationManagerPage::showLookupSelection(std::vector<Json> rows, bool members) {
    const DeskRowLook look = rowLook();
    auto* dialog = new DeskLookupSelectionDialog(std::move(rows), members, look, _preferences, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog, members](int) {
        const auto chosen = dialog->chosen();
        if (chosen) {
            if (members) {
                selectMember(*chosen);
            } else {
                takeItem(*chosen);
            }
        }
        if (!members) afterItemLookup();
        if (dialog->wantsResultSettings()) {
            QTimer::singleShot(0, this, [this, members] { showCirculationSettings(members ? "memberResults" : "itemResults"); });
        }
    });
    dialog->open();
}

void CirculationManagerPage::selectMember(const Json& member, const std::string& selectedReturnCopyId,
                                          const std::string& selectedRenewCopyId) {
    const std::string& mode = _preferences.mode();
    const bool namesCopy = (mode == "return" && !selectedReturnCopyId.empty()) ||
                           (mode == "renew" && !selectedRenewCopyId.empty());
    if (_preferences.isOn("ignoreDuplicateMemberScan") && _selectedMember && !namesCopy &&
        desk_status::firstText(member, {"memberId"}) == desk_status::firstText(*_selectedMember, {"memberId"})) {
        // The card stays as it is, but the scanned code leaves the box so the next scan is an item.
        if (_preferences.isOn("autoClearMemberSearch")) _memberBox->field()->clear();
        _memberBox->setMessage({});
        focusItemBox();
        return;
    }
    const bool otherMember = !_selectedMember || desk_status::firstText(member, {"memberId"}) !=
                                                     desk_status::firstText(*_selectedMember, {"memberId"});
    _selectedMember = member;
    if (otherMember) {
        // An admission asked for the previous member is admitted afresh, and so is the queue.
        ++_deskGeneration;
        readmitForMember();
    }
    if (mode == "return" || mode == "renew") {
        _deskQueue = preserveReturnQueueState(activeReturnLoans(member), _deskQueue, {},
                                              mode == "return" ? selectedReturnCopyId : selectedRenewCopyId);
        _renewEligibility.reset();
    }
    if (_preferences.isOn("autoClearMemberSearch")) _memberBox->field()->clear();
    _memberBox->setMessage({});
    _resetMemberTab = true;
    refreshDesk();
    if (mode == "renew") loadRenewEligibility(member);
    playClick(_preferences.isOn("memberSuccessSound"));
    const Json chosen = member;
    QTimer::singleShot(0, this, [this, chosen] {
        if (desk_member::isExpired(chosen, DateFormatter::today(_config.timezone())) &&
            _preferences.isOn("openRenewPopupForExpired")) {
            showRenewSelectedMemberDialog();
        } else {
            _itemBox->field()->setFocus();
        }
    });
}

// Asks the policy which of the member's loans may be renewed; an answer for a member or mode that
// is no longer at the desk is dropped.
void CirculationManagerPage::loadRenewEligibility(const Json& member) {
    const std::string memberId = desk_status::firstText(member, {"memberId"});
    std::vector<std::string> copyIds;
    for (const Json& loan : activeReturnLoans(member)) {
        std::string copyId = desk_status::firstText(loan, {"copyId"});
        if (!copyId.empty()) copyIds.push_back(std::move(copyId));
    }
    if (memberId.empty() || copyIds.empty()) return;
    auto service = circulation();
    const std::string tenant = tenantId();
    const std::string library = _config.activeLibraryId().value_or("");
    const auto stillAsked = [this, memberId] {
        return _preferences.mode() == "renew" && _selectedMember &&
               desk_status::firstText(*_selectedMember, {"memberId"}) == memberId;
    };
    runInBackground(
        this,
        [service, tenant, copyIds, library, memberId] {
            if (!service) throw std::runtime_error("the circulation service is not available");
            return service->previewPolicy(tenant, copyIds, library, memberId, "renew");
        },
        [this, stillAsked](Json answer) {
            if (!stillAsked()) return;
            auto outcome = desk_renewal::applyRenewEligibility(answer, _deskQueue);
            _renewEligibility = std::move(outcome.eligibility);
            _deskQueue = std::move(outcome.queue);
            refreshQueue();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "load renew eligibility", failureLogText(failure));
            if (_preferences.mode() != "renew") return;
            _deskQueue = desk_renewal::blockAllRenewals(std::move(_deskQueue));
            refreshQueue();
        });
}

void CirculationManagerPage::clearMember() {
    _selectedMember.reset();
    ++_deskGeneration;
    _resetMemberTab = true;
    refreshDesk();
}

DeskMemberRenewalDialog* CirculationManagerPage::renewalDialog() const { return _renewalDialog; }

void CirculationManagerPage::showRenewSelectedMemberDialog() {
    if (!_selectedMember || _renewalDialog) return;
    auto* dialog = new DeskMemberRenewalDialog(*_selectedMember, [this] { renewSelectedMember(); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setRenewing(_renewingMember);
    _renewalDialog = dialog;
    dialog->open();
}

void CirculationManagerPage::renewSelectedMember() {
    if (!_selectedMember || _renewingMember) return;
    const std::string id = desk_member::renewalId(*_selectedMember);
    if (id.empty()) return;
    _renewingMember = true;
    if (_renewalDialog) _renewalDialog->setRenewing(true);
    SupportLogger::action(kLogSource, "renew expired member", "member=" + id);
    auto service = members();
    runInBackground(
        this,
        [service, id] {
            if (!service) throw std::runtime_error("the member service is not available");
            return service->renewMember(id);
        },
        [this](Member renewed) {
            if (_selectedMember) _selectedMember = desk_member::renewedRecord(*_selectedMember, renewed);
            _renewingMember = false;
            if (_renewalDialog) _renewalDialog->accept();
            showFeedback(deskLookupText(deskLookupTexts().membershipRenewed));
            refreshDesk();
            focusItemBox();
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error(kLogSource, "renew expired member", message);
            _renewingMember = false;
            if (_renewalDialog) _renewalDialog->setRenewing(false);
            showFeedback(QString::fromStdString(message), true);
        });
}

void CirculationManagerPage::scanWithCamera(bool memberBox) {
    const std::string label = memberBox ? "Member" : "Item";
    SupportLogger::action(kLogSource, "open camera scanner", label);
    if (!_options.cameras) _options.cameras = makeQtCameraProvider();
    if (!_options.decoder) _options.decoder = makeZxingBarcodeDecoder();
    QPointer<CirculationManagerPage> self(this);
    _options.cameras->availableCameras([self, memberBox, label](const std::vector<CameraDescription>& cameras) {
        if (!self) return;
        if (cameras.empty()) {
            self->showFeedback(deskLookupText(deskLookupTexts().noCamera), true);
            return;
        }
        auto* dialog = new DeskCodeScannerDialog(*self->_options.cameras, cameras, self->_options.decoder, self);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QDialog::finished, self, [self, dialog, memberBox, label](int) {
            const auto code = dialog->code();
            if (!self || !code || code->empty()) return;
            DeskLookupBox* box = memberBox ? self->_memberBox : self->_itemBox;
            box->field()->setText(QString::fromStdString(*code));
            SupportLogger::action(kLogSource, "camera code detected", label);
            if (memberBox) {
                self->lookupMember();
            } else {
                self->lookupCopy();
            }
        });
        dialog->open();
    });
}

}  // namespace shelvora
