// A library card list of the selected members: the members are gathered on a worker, the name
// and description asked on the UI thread, and the list created on a worker.
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/support_logger.h"
#include "features/members/domain/member_row_actions.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_table_model.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

std::optional<std::pair<QString, QString>> askMemberCardList(QWidget* parent, long long count, const QString& name) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("member-card-list-dialog"));
    dialog.setWindowTitle(memberFormText(&MemberFormTexts::createCardList));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::number(count), &dialog));
    layout->addWidget(new QLabel(memberFormText(&MemberFormTexts::cardListName), &dialog));
    auto* nameInput = new QLineEdit(name, &dialog);
    field_limits::limitField(nameInput, "Card list name", field_bounds::TextKind::Name);
    layout->addWidget(nameInput);
    layout->addWidget(new QLabel(memberFormText(&MemberFormTexts::cardListDescription), &dialog));
    auto* description = new QLineEdit(&dialog);
    field_limits::limitField(description, "Description", field_bounds::TextKind::Notes);
    layout->addWidget(description);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(memberFormText(&MemberFormTexts::cancel), QDialogButtonBox::RejectRole);
    buttons->addButton(memberFormText(&MemberFormTexts::create), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (!nameInput->text().trimmed().isEmpty()) dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{nameInput->text().trimmed(), description->text().trimmed()};
}

}  // namespace

void MembersPage::openCreateCardList() {
    if (_selection.isEmpty()) return;
    auto members = memberService();
    auto library = libraryService();
    const AppConfig* config = &_config;
    const MemberSelection selection = _selection;
    const long long total = _total;
    const std::vector<Member> currentPage = _model->members();
    const MemberListQuery query = _query.listQuery(fieldColumns(), _config.activeLibraryId(), false);
    struct Chosen {
        std::string tenantId;
        std::vector<std::string> memberIds;
    };
    const auto fail = [this](std::exception_ptr failure) {
        const std::string message = describeFailure(failure);
        SupportLogger::error("MembersPage", "createCardList", message);
        showError(QString::fromStdString(message));
    };
    runInBackground(
        this,
        [=] {
            Chosen chosen;
            chosen.tenantId = resolveTenant(*library, *config);
            for (const auto& member : collectSelectedMembers(selection, total, currentPage,
                                                             memberQueryPageFetch(members, chosen.tenantId, query))) {
                chosen.memberIds.push_back(member.id);
            }
            return chosen;
        },
        [this, fail](Chosen chosen) {
            if (chosen.memberIds.empty()) return;
            const QDate today = QDate::currentDate();
            const QString suggested =
                QString::fromStdString(defaultMemberCardListName(today.year(), today.month(), today.day()));
            const long long count = static_cast<long long>(chosen.memberIds.size());
            const auto answer = _services.askCardList ? _services.askCardList(this, count, suggested)
                                                      : askMemberCardList(this, count, suggested);
            if (!answer) return;
            std::shared_ptr<LibraryCardService> cards;
            if (_services.libraryCards) {
                cards = _services.libraryCards();
            } else if (auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
                cards = manager->libraryCards();
            }
            if (!cards) return;
            const std::string createdBy = _config.currentUserKey();
            SupportLogger::action("MembersPage", "createCardList", "count=" + std::to_string(count));
            runInBackground(
                this,
                [cards, chosen, createdBy, name = answer->first.toStdString(), description = answer->second.toStdString()] {
                    return cards->createCardList(chosen.tenantId, name, description, chosen.memberIds, createdBy);
                },
                [this](nlohmann::ordered_json list) {
                    const auto name = list.is_object() ? list.value("name", nlohmann::ordered_json()) : nlohmann::ordered_json();
                    showStatus(memberFormFormat(&MemberFormTexts::cardListCreated,
                                                QString::fromStdString(name.is_string() ? name.get<std::string>() : "")));
                    _selection.clear();
                    renderSelection();
                },
                fail);
        },
        fail);
}

}  // namespace shelvora
