#include "features/member_types/presentation/member_catalogue_ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/widgets/async_task.h"

namespace shelvora {

MemberCatalogueServices MemberCatalogueServices::withDefaults(AppConfig& config) const {
    MemberCatalogueServices out = *this;
    AppConfig* owner = &config;
    const auto manager = [owner] { return dynamic_cast<ServiceBackendManager*>(&owner->backendManager()); };
    if (!out.library) {
        out.library = [manager]() -> std::shared_ptr<LibraryService> {
            auto* backend = manager();
            return backend ? backend->library() : nullptr;
        };
    }
    if (!out.memberTypes) {
        out.memberTypes = [manager]() -> std::shared_ptr<MemberTypeService> {
            auto* backend = manager();
            return backend ? backend->memberTypes() : nullptr;
        };
    }
    if (!out.membershipPlans) {
        out.membershipPlans = [manager]() -> std::shared_ptr<MembershipPlanService> {
            auto* backend = manager();
            return backend ? backend->membershipPlans() : nullptr;
        };
    }
    return out;
}

QString cleanCatalogueError(const std::exception_ptr& failure, std::string_view fallback) {
    QString text = QString::fromStdString(describeFailure(failure));
    const int at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0) text.remove(at, 11);
    text = text.trimmed();
    const QString lower = text.toLower();
    if (text.isEmpty() || lower.contains(QStringLiteral("sqlite")) || lower.contains(QStringLiteral("sqflite")) ||
        lower.contains(QStringLiteral("databaseexception"))) {
        return LocalizationScope::text(fallback);
    }
    return text;
}

void showCatalogueMessage(QLabel* label, const QString& success, const QString& error) {
    const QString& shown = error.isEmpty() ? success : error;
    label->setVisible(!shown.isEmpty());
    label->setText(shown);
    label->setStyleSheet(error.isEmpty() ? QStringLiteral("color:#0f766e;") : QStringLiteral("color:#b91c1c;"));
}

CataloguePageHeader makeCataloguePageHeader(QWidget* page, const QString& title, const QString& addLabel,
                                            std::function<void()> onClose) {
    CataloguePageHeader header;
    header.layout = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("←"), page);
    QObject::connect(back, &QPushButton::clicked, page, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    header.layout->addWidget(back);
    auto* heading = new QLabel(title, page);
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    header.layout->addWidget(heading);
    header.count = new QLabel(QStringLiteral("0"), page);
    header.count->setObjectName(QStringLiteral("catalogue-count"));
    header.layout->addWidget(header.count);
    header.layout->addStretch(1);
    header.refresh = new QPushButton(catalogueText(&MemberCatalogueTexts::refresh), page);
    header.layout->addWidget(header.refresh);
    if (!addLabel.isEmpty()) {
        header.add = new QPushButton(QStringLiteral("+ ") + addLabel, page);
        header.layout->addWidget(header.add);
    }
    return header;
}

QComboBox* makeCatalogueStatusFilter(QWidget* parent) {
    auto* filter = new QComboBox(parent);
    filter->addItem(catalogueText(&MemberCatalogueTexts::allStatuses), QStringLiteral("all"));
    filter->addItem(catalogueText(&MemberCatalogueTexts::active), QStringLiteral("active"));
    filter->addItem(catalogueText(&MemberCatalogueTexts::inactive), QStringLiteral("inactive"));
    return filter;
}

QToolButton* makeCatalogueActionButton(QMenu** menu) {
    auto* button = new QToolButton;
    button->setText(catalogueText(&MemberCatalogueTexts::actions));
    button->setPopupMode(QToolButton::InstantPopup);
    *menu = new QMenu(button);
    button->setMenu(*menu);
    return button;
}

}  // namespace shelvora
