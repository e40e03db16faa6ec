#include "features/member_types/presentation/member_catalogue_header.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSizePolicy>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/width_watch.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/dashboard/presentation/navigation_sidebar_row.h"
#include "features/member_types/presentation/member_catalogue_ui.h"

namespace shelvora {

namespace {

QColor catalogueHeaderTeal() { return QColor::fromRgba(AppColors::brandTeal); }

QLabel* catalogueIconBox(const QString& key, QWidget* parent) {
    auto* box = new QLabel(parent);
    box->setObjectName(QStringLiteral("catalogue-icon"));
    box->setFixedSize(44, 44);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(navigationIcon(key, 24, catalogueHeaderTeal()));
    box->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);border-radius:14px;}"));
    return box;
}

}  // namespace

QString catalogueOutlinedButtonStyle() {
    const bool dark = AppTheme::isDarkActive();
    const QColor border = QColor::fromRgba(AppColors::forTheme(dark).border);
    return QStringLiteral("QPushButton{color:%1;background-color:transparent;border:1px solid %2;margin:1px;}"
                          "QPushButton:hover{background-color:rgba(20,184,166,0.10);}"
                          "QPushButton:disabled{color:rgba(100,116,139,0.7);}")
        .arg(catalogueHeaderTeal().name(), border.name(QColor::HexArgb));
}

CataloguePageFrame makeCataloguePageFrame(QWidget* page, AppConfig& config, CataloguePageFrameOptions options) {
    CataloguePageFrame frame;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions headerOptions;
    headerOptions.onBack = [onClose = std::move(options.onClose)] {
        if (onClose) onClose();
    };
    headerOptions.library = std::move(options.library);
    frame.workspaceHeader = new MainPageHeader(config, std::move(headerOptions), page);
    // The header never holds the page wider than the window: narrow windows show the cards.
    frame.workspaceHeader->setSizePolicy(QSizePolicy::Ignored, frame.workspaceHeader->sizePolicy().verticalPolicy());
    outer->addWidget(frame.workspaceHeader);
    frame.body = new QVBoxLayout;
    frame.body->setContentsMargins(16, 12, 16, 16);
    frame.body->setSpacing(10);
    outer->addLayout(frame.body, 1);

    frame.card = new QFrame(page);
    frame.card->setObjectName(QStringLiteral("catalogue-header-card"));
    AppTheme::setCard(frame.card);
    frame.card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    auto* cardLayout = new QBoxLayout(QBoxLayout::LeftToRight, frame.card);
    cardLayout->setContentsMargins(18, 14, 18, 14);
    cardLayout->setSpacing(12);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(12);
    identity->addWidget(catalogueIconBox(options.iconKey, frame.card));
    frame.title = new QLabel(options.title, frame.card);
    frame.title->setObjectName(QStringLiteral("catalogue-title"));
    AppTheme::setTextRole(frame.title, TextRole::TitleLarge);
    identity->addWidget(frame.title);
    frame.count = new QLabel(QStringLiteral("0"), frame.card);
    frame.count->setObjectName(QStringLiteral("catalogue-count"));
    frame.count->setAlignment(Qt::AlignCenter);
    frame.count->setMinimumWidth(28);
    frame.count->setStyleSheet(QStringLiteral(
        "QLabel{color:%1;background:rgba(20,184,166,0.14);border-radius:11px;padding:2px 10px;font-weight:700;}")
                                   .arg(AppTheme::isDarkActive() ? QStringLiteral("#5eead4") : QStringLiteral("#0f766e")));
    frame.count->setFixedHeight(26);
    identity->addWidget(frame.count, 0, Qt::AlignVCenter);
    identity->addStretch(1);
    cardLayout->addLayout(identity, 1);

    auto* actionsHost = new QWidget(frame.card);
    frame.actions = new QHBoxLayout(actionsHost);
    frame.actions->setContentsMargins(0, 0, 0, 0);
    frame.actions->setSpacing(10);
    frame.refresh = new QPushButton(catalogueText(&MemberCatalogueTexts::refresh), actionsHost);
    frame.refresh->setObjectName(QStringLiteral("catalogue-refresh"));
    frame.refresh->setIcon(ControlIcons::icon(ControlIcons::refresh(18, catalogueHeaderTeal())));
    frame.refresh->setStyleSheet(catalogueOutlinedButtonStyle());
    frame.actions->addWidget(frame.refresh);
    if (!options.addLabel.isEmpty()) {
        frame.add = new QPushButton(QStringLiteral("+  ") + options.addLabel, actionsHost);
        AppTheme::setButtonVariant(frame.add, ButtonVariant::Primary);
        frame.actions->addWidget(frame.add);
    }
    cardLayout->addWidget(actionsHost);
    frame.body->addWidget(frame.card);

    // Narrow cards put the actions under the title, each taking an equal share of the width.
    QPointer<QWidget> host(actionsHost);
    QPointer<QLabel> title(frame.title);
    const int narrowBelow = options.narrowBelow;
    WidthWatch::follow(frame.card, [cardLayout, host, title, narrowBelow](int width) {
        if (!host || !title) return;
        const bool narrow = width < narrowBelow;
        cardLayout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        AppTheme::setTextRole(title, narrow ? TextRole::TitleMedium : TextRole::TitleLarge);
        auto* row = static_cast<QHBoxLayout*>(host->layout());
        for (int index = 0; index < row->count(); ++index) {
            if (QWidget* widget = row->itemAt(index)->widget()) {
                widget->setSizePolicy(narrow ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
                row->setStretch(index, narrow ? 1 : 0);
            }
        }
    });
    return frame;
}

void showCatalogueButtonBusy(QPushButton* button, bool running) {
    auto* spinner = button->findChild<ButtonIconSpinner*>(QString(), Qt::FindDirectChildrenOnly);
    if (running && !spinner) {
        new ButtonIconSpinner(button, catalogueHeaderTeal());
    } else if (!running && spinner) {
        delete spinner;
    }
}

QFrame* makeCatalogueFilterCard(QWidget* page, QWidget* search, QWidget* select, int narrowBelow, int selectWidth) {
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("catalogue-filter-card"));
    AppTheme::setCard(card);
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    search->setParent(card);
    select->setParent(card);
    layout->addWidget(search, selectWidth > 0 ? 1 : 2);
    layout->addWidget(select, selectWidth > 0 ? 0 : 1);
    QPointer<QWidget> chosen(select);
    WidthWatch::follow(card, [layout, chosen, narrowBelow, selectWidth](int width) {
        if (!chosen) return;
        const bool narrow = width < narrowBelow;
        layout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        if (selectWidth > 0) {
            chosen->setMinimumWidth(narrow ? 0 : selectWidth);
            chosen->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : selectWidth);
        }
    });
    return card;
}

}  // namespace shelvora
