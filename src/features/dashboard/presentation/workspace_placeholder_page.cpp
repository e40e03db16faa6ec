#include "features/dashboard/presentation/workspace_placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/navigation_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"

namespace shelvora {

WorkspacePlaceholderPage::WorkspacePlaceholderPage(AppConfig& config, const QString& title, const QString& pageType,
                                                   std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), _pageType(pageType) {
    setObjectName(QStringLiteral("workspace-placeholder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainPageHeaderOptions options;
    options.onBack = std::move(onBack);
    layout->addWidget(new MainPageHeader(config, std::move(options), this));

    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("workspace-placeholder-title"));
    heading->setAlignment(Qt::AlignCenter);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    const auto notice = navigationTexts(LocalizationScope::current().language()).pageNotAvailable;
    auto* body = new QLabel(LocalizationScope::text(notice).arg(title));
    body->setObjectName(QStringLiteral("workspace-placeholder-notice"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    layout->addStretch(1);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addWidget(body);
    layout->addStretch(2);
}

}  // namespace shelvora

#include "moc_workspace_placeholder_page.cpp"
