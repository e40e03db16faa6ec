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
#include "core/localization/plural_forms.h"
#include "core/utils/field_bounds.h"
#include "core/utils/support_logger.h"
#include "core/widgets/dialog_fit.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"
#include "features/members/domain/member_row_actions.h"
#include "features/members/presentation/member_form_texts_access.h"
#include "features/members/presentation/members_page.h"
#include "features/members/presentation/members_table_model.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

std::optional<std::pair<QString, QString>> askMemberCardList(QWidget* parent, long long count, const QString& name) {
    const auto& texts = memberFormTexts(LocalizationScope::current());
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("member-card-list-dialog"));
    const QString title = memberFormText(&MemberFormTexts::createCardList);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("member-card-list-title"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* countLine = new QLabel(QString::fromStdString(pluralText(LocalizationScope::current().language(),
                                                                   texts.cardListMembers, count)),
                                 &dialog);
    countLine->setObjectName(QStringLiteral("member-card-list-count"));
    countLine->setWordWrap(true);
    layout->addWidget(countLine);
    layout->addSpacing(8);
    const QString nameLabel = memberFormText(&MemberFormTexts::cardListName);
    layout->addWidget(new QLabel(nameLabel, &dialog));
    auto* nameInput = new QLineEdit(name, &dialog);
    nameInput->setObjectName(QStringLiteral("member-card-list-name"));
    field_limits::limitField(nameInput, nameLabel.toStdString(), field_bounds::TextKind::Name);
    layout->addWidget(nameInput);
    const QString descriptionLabel = memberFormText(&MemberFormTexts::cardListDescription);
    layout->addWidget(new QLabel(descriptionLabel, &dialog));
    auto* description = new QLineEdit(&dialog);
    description->setObjectName(QStringLiteral("member-card-list-description"));
    field_limits::limitField(description, descriptionLabel.toStdString(), field_bounds::TextKind::Notes);
    layout->addWidget(description);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* create = buttons->button(QDialogButtonBox::Ok);
    create->setText(memberFormText(&MemberFormTexts::create));
    create->setObjectName(QStringLiteral("member-card-list-create"));
    create->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(memberFormText(&MemberFormTexts::cancel));
    const auto refresh = [create, nameInput] { create->setEnabled(!nameInput->text().trimmed().isEmpty()); };
    QObject::connect(nameInput, &QLineEdit::textChanged, &dialog, refresh);
    refresh();
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (!nameInput->text().trimmed().isEmpty()) dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    fitAndPlaceDialog(&dialog, parent, QSize(440, 0));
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
    const long long total = _load.total;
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
                    const auto id = list.is_object() ? list.value("id", nlohmann::ordered_json()) : nlohmann::ordered_json();
                    const QString notice = memberFormFormat(
                        &MemberFormTexts::cardListCreated, QString::fromStdString(name.is_string() ? name.get<std::string>() : ""));
                    _selection.clear();
                    renderSelection();
                    if (_services.cardListCreated && id.is_string() && !id.get<std::string>().empty()) {
                        // Back to Library Cards, where the list is printed; this page may close.
                        _services.cardListCreated(id.get<std::string>(), notice);
                        return;
                    }
                    showStatus(notice);
                },
                fail);
        },
        fail);
}

}  // namespace shelvora
