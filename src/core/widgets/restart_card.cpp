#include "core/widgets/restart_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/status_icons.h"

namespace shelvora {

RestartCard RestartCard::build(QWidget* parent, const QString& name) {
    RestartCard parts;
    parts.card = new QFrame(parent);
    parts.card->setObjectName(name + QStringLiteral("Card"));
    AppTheme::setCard(parts.card);
    parts.card->setMaximumWidth(kMaxWidth);
    parts.card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    parts.card->setGraphicsEffect(
        AppDesignTokens::createShadowEffect(AppDesignTokens::shadowM(AppTheme::isDarkActive()), parts.card));
    parts.layout = new QVBoxLayout(parts.card);
    parts.layout->setContentsMargins(32, 32, 32, 32);
    parts.layout->setSpacing(14);

    auto* icon = new QLabel(parts.card);
    icon->setPixmap(StatusIcons::restart(56, QColor::fromRgba(AppColors::brandTeal)));
    icon->setAlignment(Qt::AlignCenter);
    parts.title = new QLabel(parts.card);
    parts.title->setObjectName(name + QStringLiteral("Title"));
    parts.title->setAlignment(Qt::AlignCenter);
    parts.title->setWordWrap(true);
    AppTheme::setTextRole(parts.title, TextRole::TitleLarge);
    parts.body = new QLabel(parts.card);
    parts.body->setObjectName(name + QStringLiteral("Body"));
    parts.body->setAlignment(Qt::AlignCenter);
    parts.body->setWordWrap(true);
    AppTheme::setTextRole(parts.body, TextRole::BodyMedium);
    parts.button = new QPushButton(parts.card);
    parts.button->setObjectName(QStringLiteral("restartButton"));
    parts.button->setIcon(QIcon(StatusIcons::restart(20, QColor::fromRgba(AppColors::white))));
    parts.button->setIconSize(QSize(20, 20));
    parts.button->setCursor(Qt::PointingHandCursor);

    parts.layout->addWidget(icon);
    parts.layout->addWidget(parts.title);
    parts.layout->addWidget(parts.body);
    parts.layout->addSpacing(8);
    parts.layout->addWidget(parts.button);
    return parts;
}

void RestartCard::centreIn(QVBoxLayout* column) const {
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(card, 1);
    centred->addStretch();
    column->addStretch();
    column->addLayout(centred);
    column->addStretch();
}

}  // namespace shelvora
