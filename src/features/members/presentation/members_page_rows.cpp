// The member form and the actions on one member row of the members page. Each action asks its
// question, runs its one service call on a worker and changes only its own row and the banner.
#include <nlohmann/json.hpp>

#include <QTableView>

#include "core/config/app_config.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/members/domain/member_row_actions.h"
#include "features/members/presentation/member_form_dialog.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "features/members/presentation/member_renew_dialog.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_page_texts.h"
#include "features/members/presentation/members_table_model.h"

namespace shelvora {

namespace {

// "Payment recorded ... Document: <number>" when the answer carries a payment slip, else `plain`.
QString memberSavedMessage(const Member& member, std::string_view MemberFormTexts::*plain) {
    if (const auto number = memberPaymentDocumentNumber(member)) {
        return memberFormFormat(&MemberFormTexts::paymentRecorded, QString::fromStdString(*number));
    }
    return memberFormText(plain);
}

}  // namespace

void MembersPage::putMember(const Member& member) {
    _model->putMember(member);
    renderMembers();
}

void MembersPage::openForm(const std::optional<Member>& member) {
    const bool adding = !member;
    MemberFormInputs inputs;
    inputs.member = member;
    inputs.tenantId = _lookupTenantId;
    inputs.memberTypes = _memberTypes;
    inputs.membershipPlans = _membershipPlans;
    inputs.libraries = _libraries;
    if (adding) {
        const std::string active = trim(_config.activeLibraryId().value_or(""));
        if (!active.empty()) inputs.initialLibraryIds = std::vector<std::string>{active};
    }
    inputs.memberIdSettings = _memberIdSettingsPreview;
    inputs.memberEmailSettings = _memberEmailSettingsPreview;

    MemberFormContext context;
    context.activeLibraryId = _config.activeLibraryId();
    context.adminDialingCode = _config.adminDialingCode();
    context.adminCountryIso = _config.adminCountryIso();
    context.adminCountry = _config.adminCountry();
    context.mayRecordPayment = _config.hasPermission("accounts.payment.record");
    context.language = LocalizationScope::current().language();

    MemberFormServices services;
    services.members = memberService();
    services.currencyCode = _config.currencyCode();
    services.actorKey = _config.currentUserKey();
    services.cloud = _config.mode() == AppMode::Cloud;
    services.datePattern = _config.dateTimeFormat();
    if (_services.memberForm) _services.memberForm(services);

    MemberFormCallbacks callbacks;
    callbacks.onMemberIdSettingsChanged = [this](const MemberIdSettingsPreview& preview) { _memberIdSettingsPreview = preview; };
    callbacks.onMemberEmailSettingsChanged = [this](const MemberEmailSettingsPreview& preview) {
        _memberEmailSettingsPreview = preview;
    };
    callbacks.onMemberCreated = [this](const Member& created) {
        putMember(created);
        showStatus(memberSavedMessage(created, &MemberFormTexts::memberCreated));
        load(false);
    };
    callbacks.onCreateMemberType = _services.openMemberTypes;
    callbacks.onCreateMembershipPlan = _services.openMembershipPlans;
    auto* dialog = new MemberFormDialog(std::move(inputs), std::move(context), std::move(services),
                                        std::move(callbacks), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (!dialog->savedMember()) return;
        putMember(*dialog->savedMember());
        showStatus(memberSavedMessage(*dialog->savedMember(), &MemberFormTexts::memberUpdated));
    });
    dialog->open();
}

std::optional<TableRowMenu> MembersPage::rowMenu(int row) {
    const auto& members = _model->members();
    if (row < 0 || row >= static_cast<int>(members.size())) return std::nullopt;
    TableRowMenu menu;
    menu.items = rowActions(members[static_cast<std::size_t>(row)]);
    return menu;
}

TableActionItems MembersPage::rowActions(const Member& shown) {
    const Member member = shown;  // the actions keep their own copy: the row may be replaced
    const bool busy = isBusy(member.id);
    const auto item = [&](std::string_view MemberFormTexts::*label, std::function<void()> run, bool destructive = false) {
        TableActionItem action;
        action.label = memberFormText(label);
        action.onSelected = std::move(run);
        action.destructive = destructive;
        action.enabled = !busy;
        return std::optional<TableActionItem>(std::move(action));
    };
    TableActionItems items;
    TableActionItem overview;
    overview.label = membersText(&MemberPageTexts::member360);
    overview.onSelected = [this, member] { openMember360(member); };
    items.push_back(std::move(overview));
    if (_config.hasPermission("members.update")) items.push_back(item(&MemberFormTexts::edit, [this, member] { openForm(member); }));
    items.push_back(item(&MemberFormTexts::renewMembership, [this, member] { renewMember(member); }));
    if (_config.hasPermission("members.activate")) {
        items.push_back(item(member.status == "active" ? &MemberFormTexts::deactivate : &MemberFormTexts::activate,
                                  [this, member] { changeMemberStatus(member); }));
    }
    items.push_back(item(&MemberFormTexts::resetPassword, [this, member] { resetMemberPassword(member); }));
    if (_config.hasPermission("members.delete")) {
        items.push_back(item(&MemberFormTexts::deleteMember, [this, member] { deleteMember(member); }, true));
    }
    return items;
}

void MembersPage::deleteMember(const Member& member) {
    const QString label = QString::fromStdString(deleteMemberLabel(member));
    TypedConfirmationTexts texts;
    texts.title = memberFormText(&MemberFormTexts::deleteMember);
    texts.message = memberFormFormat(&MemberFormTexts::deleteMessage, label);
    texts.confirmationText = label;
    texts.confirmLabel = memberFormText(&MemberFormTexts::deleteConfirm);
    texts.cancelLabel = memberFormText(&MemberFormTexts::cancel);
    const bool confirmed = _services.confirmDelete ? _services.confirmDelete(this, texts)
                                                   : TypedConfirmationDialog::ask(this, texts);
    if (!confirmed) return;
    const std::string id = member.id;
    _busyMemberIds.insert(id);
    renderBusy();
    showStatus(memberFormText(&MemberFormTexts::deleting));
    SupportLogger::action("MembersPage", "delete", "member=" + id);
    auto members = memberService();
    runInBackground(
        this, [members, id] { members->deleteMember(id); },
        [this, id] {
            _busyMemberIds.erase(id);
            renderBusy();
            _model->removeMember(id);
            showStatus(memberFormText(&MemberFormTexts::deleted));
            renderMembers();
        },
        [this, id](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("MembersPage", "delete", message);
            _busyMemberIds.erase(id);
            renderBusy();
            showError(QString::fromStdString(message));
        });
}

void MembersPage::changeMemberStatus(const Member& member) {
    const std::string id = member.id;
    const std::string status = nextMemberStatus(member.status);
    _busyMemberIds.insert(id);
    renderBusy();
    showStatus(memberFormText(&MemberFormTexts::updatingStatus));
    SupportLogger::action("MembersPage", "status", "member=" + id + "; status=" + status);
    auto members = memberService();
    runInBackground(
        this, [members, id, status] { return members->updateMemberStatus(id, status); },
        [this, id](Member updated) {
            _busyMemberIds.erase(id);
            renderBusy();
            putMember(updated);
            showStatus(memberFormText(&MemberFormTexts::statusUpdated));
        },
        [this, id](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("MembersPage", "status", message);
            _busyMemberIds.erase(id);
            renderBusy();
            showError(QString::fromStdString(message));
        });
}

void MembersPage::resetMemberPassword(const Member& member) {
    const QString name = QString::fromStdString(memberDisplayName(member));
    const bool confirmed = _services.confirmPasswordReset ? _services.confirmPasswordReset(this, name)
                                                          : confirmMemberPasswordReset(this, name);
    if (!confirmed) return;
    const std::string id = member.id;
    SupportLogger::action("MembersPage", "resetPasswordToDefault", "member=" + id);
    auto members = memberService();
    runInBackground(
        this, [members, id] { return members->resetMemberPasswordToDefault(id); },
        [this](Member updated) {
            putMember(updated);
            showStatus(memberFormText(&MemberFormTexts::passwordReset));
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("MembersPage", "resetPasswordToDefault", message);
            showError(QString::fromStdString(message));
        });
}

void MembersPage::renewMember(const Member& member) {
    const MemberRenewalOffer offer = memberRenewalOffer(member, _membershipPlans, _libraries, _config.activeLibraryId(),
                                                        _config.hasPermission("accounts.payment.record"));
    std::optional<MemberRenewalAnswer> answer;
    if (_services.confirmRenewal) {
        answer = _services.confirmRenewal(this, offer);
    } else {
        const std::string expiry = member.membershipExpiryDate.value_or("");
        MemberRenewDialog dialog(offer, QString::fromStdString(_config.currencyCode()),
                                 expiry.empty() ? QStringLiteral("-")
                                                : QString::fromStdString(DateFormatter::formatDateOnly(expiry, _config.dateTimeFormat())),
                                 this);
        if (dialog.exec() == QDialog::Accepted) answer = dialog.answer();
    }
    if (!answer) return;
    const std::string id = member.id;
    SupportLogger::action("MembersPage", "renew", "member=" + id);
    std::optional<nlohmann::ordered_json> collection = answer->payment;
    // The local services take the responsible staff member from the session; the cloud service
    // is told who collected.
    if (collection) (*collection)["actor_id"] = _config.currentUserKey();
    auto members = memberService();
    runInBackground(
        this, [members, id, collection] { return members->renewMember(id, collection); },
        [this](Member renewed) {
            putMember(renewed);
            showStatus(memberSavedMessage(renewed, &MemberFormTexts::renewed));
        },
        [this](std::exception_ptr failure) {
            const std::string message = describeFailure(failure);
            SupportLogger::error("MembersPage", "renew", message);
            showError(QString::fromStdString(message));
        });
}

}  // namespace shelvora
