// The visitor desk's scan: the member preview while a code is typed, the queued scans of a
// scanner, and the entry or exit each records; the guest entry beside it.
#include "features/visitor_manager/presentation/visitor_manager_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/localization/visitor_desk_texts.h"
#include "core/services/interfaces/visitor_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"
#include "features/visitor_manager/presentation/visitor_page_support.h"

namespace shelvora {

void VisitorManagerPage::scheduleScanResolution() {
    _fieldScanCode.reset();
    _scanResolutionTimer.cancel();
    const std::uint64_t generation = ++_scanGeneration;
    const std::string code = trim(_scanField->text().toStdString());
    _scanPreviewMember.reset();
    _scanPreviewCode.reset();
    _resolvingScan = false;
    refreshView();
    if (code.empty()) return;
    QPointer<VisitorManagerPage> self(this);
    _scanResolutionTimer.start(visitor_desk::kScanPreviewDelayMs, [self, code, generation] {
        if (self) self->resolveScanMember(code, generation);
    });
}

void VisitorManagerPage::resolveScanMember(const std::string& code, std::uint64_t generation) {
    const std::string libraryId = library();
    if (libraryId.empty()) return;
    auto service = _services.visitors ? _services.visitors() : nullptr;
    if (!service) return;
    _resolvingScan = true;
    refreshView();
    const std::string tenant = organization();
    QPointer<VisitorManagerPage> self(this);
    const auto settle = [self, generation] {
        if (self && self->_scanGeneration == generation) {
            self->_resolvingScan = false;
            self->refreshView();
        }
    };
    runInBackground(
        this, [service, tenant, libraryId, code] { return service->lookupMembers(tenant, libraryId, code, 10); },
        [self, code, generation, settle](std::vector<Json> candidates) {
            if (!self) return;
            if (self->_scanGeneration == generation && trim(self->_scanField->text().toStdString()) == code) {
                self->_scanPreviewMember = visitor_desk::resolveVisitorScanMember(code, candidates);
                if (self->_scanPreviewMember) {
                    self->_scanPreviewCode = code;
                } else {
                    self->_scanPreviewCode.reset();
                }
            }
            settle();
        },
        // A failed preview changes nothing; the scan itself looks the member up again.
        [settle](std::exception_ptr) { settle(); });
}

void VisitorManagerPage::scanMember() {
    const std::string code = trim(_scanField->text().toStdString());
    if (code.empty()) return;
    // Enter pressed again on the code being recorded is the same reading, not a new card.
    if (_loading && _fieldScanCode == code) return;
    if (_loading || !_queuedScans.empty()) {
        // Behind the cards already waiting, so they are recorded in the order they were read.
        _queuedScans.push_back(code);
        _scanField->clear();
        return;
    }
    recordScan(code, true);
}

void VisitorManagerPage::scheduleQueuedScan() {
    if (_queuedScans.empty()) return;
    // On the next pass, once whatever ended the busy state has finished.
    QPointer<VisitorManagerPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->_loading || self->_queuedScans.empty()) return;
        const std::string code = self->_queuedScans.front();
        self->_queuedScans.pop_front();
        self->recordScan(code, false);
        // Without a library nothing was started: the rest waits for no one.
        if (!self->_loading) self->scheduleQueuedScan();
    });
}

void VisitorManagerPage::recordScan(const std::string& code, bool fromField) {
    if (fromField) {
        _scanResolutionTimer.cancel();
        ++_scanGeneration;
        _resolvingScan = false;
    }
    const std::string libraryId = library();
    if (libraryId.empty()) return;
    _loading = true;
    _error.reset();
    _message.reset();
    // The next card's first key replaces the code being recorded instead of running on from it.
    if (fromField) {
        _scanField->selectAll();
        _fieldScanCode = code;
    }
    if (_scanPreviewCode && *_scanPreviewCode == code && _scanPreviewMember) {
        refreshView();
        continueScan(code, {*_scanPreviewMember});
        return;
    }
    refreshView();
    auto service = _services.visitors ? _services.visitors() : nullptr;
    const std::string tenant = organization();
    QPointer<VisitorManagerPage> self(this);
    runInBackground(
        this,
        [service, tenant, libraryId, code] {
            if (!service) throw std::runtime_error("The visitor service is not available.");
            return service->lookupMembers(tenant, libraryId, code, 10);
        },
        [self, code](std::vector<Json> candidates) {
            if (self) self->continueScan(code, std::move(candidates));
        },
        [self](std::exception_ptr error) {
            if (self) self->failScan(error);
        });
}

void VisitorManagerPage::continueScan(const std::string& code, std::vector<Json> candidates) {
    const VisitorDeskTexts& t = visitorPageTexts();
    if (candidates.empty()) {
        _error = visitorPageText(t.noMember);
        finishScan();
        return;
    }
    const std::optional<Json> exact = visitor_desk::exactScanMember(code, candidates);
    std::optional<Json> member = exact;
    if (!member && candidates.size() == 1) member = candidates.front();
    if (!member) {
        QPointer<VisitorManagerPage> self(this);
        member = _services.chooseMember(this, candidates);
        if (!self) return;
    }
    if (!member) {
        finishScan();
        return;
    }
    if (!can(visitor_desk::scanPermission(*member))) {
        _error = visitorPageText(t.noPermission);
        finishScan();
        return;
    }
    auto service = _services.visitors ? _services.visitors() : nullptr;
    const std::string tenant = organization();
    const std::string libraryId = library();
    const std::string memberId = visitor_desk::textForm(visitor_desk::valueAt(*member, "id"));
    const std::string method = exact ? "card_scan" : "manual";
    const QString name = visitorPageQs(visitor_desk::textForm(visitor_desk::valueAt(*member, "full_name")));
    QPointer<VisitorManagerPage> self(this);
    runInBackground(
        this,
        [service, tenant, libraryId, memberId, method] {
            if (!service) throw std::runtime_error("The visitor service is not available.");
            return service->toggleMember(tenant, libraryId, memberId, method);
        },
        [self, name, code](Json result) {
            if (!self) return;
            const VisitorDeskTexts& texts = visitorPageTexts();
            if (visitor_desk::valueAt(result, "duplicateIgnored") == Json(true)) {
                self->_message = visitorPageText(texts.duplicateScan);
            } else if (visitor_desk::textForm(visitor_desk::valueAt(result, "action")) == "out") {
                self->_message = visitorPageText(texts.exitRecorded).arg(name);
            } else {
                self->_message = visitorPageText(texts.entryRecorded).arg(name);
            }
            // A card read meanwhile is already in the field or waiting: only this scan's code is cleared.
            if (trim(self->_scanField->text().toStdString()) == code) {
                self->_scanPreviewMember.reset();
                self->_scanPreviewCode.reset();
                self->refreshView();
                self->_scanField->clear();
            } else {
                self->refreshView();
            }
            self->load(false, [self] {
                if (self) self->finishScan();
            });
        },
        [self](std::exception_ptr error) {
            if (self) self->failScan(error);
        });
}

void VisitorManagerPage::failScan(std::exception_ptr error) {
    SupportLogger::error(kLogSource, "scanMember", visitorFailureWhat(error));
    _error = visitorActionError(error);
    finishScan();
}

void VisitorManagerPage::finishScan() {
    _loading = false;
    _fieldScanCode.reset();
    refreshView();
    _scanField->setFocus();
    scheduleQueuedScan();
}

void VisitorManagerPage::guest() {
    QPointer<VisitorManagerPage> self(this);
    const std::string tenant = organization();
    const std::string libraryId = library();
    auto service = _services.visitors ? _services.visitors() : nullptr;
    // The dialog records the entry itself and stays open with the store's reason when refused.
    const auto save = [self, service, tenant, libraryId](const GuestEntryValues& guest,
                                                         std::function<void(std::optional<std::string>)> reply) {
        const std::string failed = visitorPageText(visitorPageTexts().recordFailed).toStdString();
        if (!self || libraryId.empty() || !service) {
            SupportLogger::error(kLogSource, "guest", libraryId.empty() ? "No library is active." : "No visitor service.");
            return reply(failed);
        }
        runInBackground(
            self, [service, tenant, libraryId, guest] {
                return service->createGuest(tenant, libraryId, guest.name, guest.purpose, guest.phone, guest.notes);
            },
            [reply](Json) { reply(std::nullopt); },
            [reply](std::exception_ptr error) {
                SupportLogger::error(kLogSource, "guest", visitorFailureWhat(error));
                reply(visitorSaveRefusal(error));
            });
    };
    const auto values = _services.askGuest(this, save);
    if (!self || !values) return;
    showSavedAndReload(visitorPageText(visitorPageTexts().entryRecorded).arg(visitorPageQs(values->name)));
}

}  // namespace shelvora
