#include "features/dashboard/presentation/no_menu_access_page.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/navigation_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/notice_card.h"

namespace shelvora {

NoMenuAccessPage::NoMenuAccessPage(QString roleName, std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), _roleName(std::move(roleName)) {
    setObjectName(QStringLiteral("no-menu-access"));
    auto* column = new QVBoxLayout(this);
    auto* area = new NoticeCardArea(this);
    QFrame* card = area->card();
    card->setObjectName(QStringLiteral("no-menu-access-card"));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(28, 28, 28, 28);
    lines->setSpacing(12);
    _title = new QLabel(card);
    _title->setObjectName(QStringLiteral("no-menu-access-title"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    AppTheme::setTextRole(_title, TextRole::TitleMedium);
    _title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _body = new QLabel(card);
    _body->setObjectName(QStringLiteral("no-menu-access-text"));
    _body->setAlignment(Qt::AlignCenter);
    _body->setWordWrap(true);
    _signOut = new QPushButton(card);
    _signOut->setObjectName(QStringLiteral("no-menu-access-sign-out"));
    AppDesignTokens::applyButtonSoft(_signOut, QColor::fromRgba(AppColors::brandTeal));
    connect(_signOut, &QPushButton::clicked, this, [onSignOut = std::move(onSignOut)] {
        if (onSignOut) onSignOut();
    });
    lines->addWidget(_title);
    lines->addWidget(_body);
    lines->addWidget(_signOut, 0, Qt::AlignHCenter);
    column->addWidget(area, 1);
    refresh();
}

void NoMenuAccessPage::refresh() {
    const auto& texts = navigationTexts(LocalizationScope::current().language());
    _title->setText(LocalizationScope::text(texts.noMenuAccessTitle));
    _body->setText(LocalizationScope::text(texts.noMenuAccessBody).arg(_roleName));
    _signOut->setText(LocalizationScope::text(texts.signOut));
}

void NoMenuAccessPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
}

}  // namespace shelvora

#include "moc_no_menu_access_page.cpp"
