#include "features/settings/presentation/notifications/notification_templates_section.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "features/settings/domain/notification_template_form.h"
#include "features/settings/presentation/notifications/notification_channel_choice_chip.h"
#include "features/settings/presentation/notifications/notification_create_template_dialog.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "features/settings/presentation/notifications/notification_template_editor.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using namespace notification_management;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("notification-divider"));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
    return line;
}

// A list row: a leading glyph, a bold title over a muted subtitle, and a trailing chevron.
QPushButton* listRow(QWidget* parent, const QString& glyph, const QString& title, const QString& subtitle, bool chevron) {
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("notification-list-row"));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(subtitle.isEmpty() ? 48 : 60);
    row->setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; background: transparent; text-align: left; }"
                                      " QPushButton:hover { background: %1; }")
                           .arg(AppColors::withOpacity(AppColors::brandTeal, 0.07).name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    const auto passThrough = [](QWidget* widget) {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        return widget;
    };
    if (!glyph.isEmpty()) {
        auto* leading = new QLabel(glyph, row);
        leading->setStyleSheet(QStringLiteral("color: #14B8A6; font-size: 18px;"));
        layout->addWidget(passThrough(leading));
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, row);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    texts->addWidget(passThrough(titleLabel));
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new QLabel(subtitle, row);
        subtitleLabel->setWordWrap(true);
        AppTheme::setTextRole(subtitleLabel, TextRole::LabelSmall);
        texts->addWidget(passThrough(subtitleLabel));
    }
    layout->addLayout(texts, 1);
    if (chevron) {
        auto* trailing = new QLabel(row);
        trailing->setPixmap(ControlIcons::chevronForward(
            18, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText), parent->layoutDirection()));
        layout->addWidget(passThrough(trailing));
    }
    return row;
}

}  // namespace

NotificationTemplatesSection::NotificationTemplatesSection(NotificationManagementPage& page, QWidget* parent)
    : QWidget(parent), _page(page) {
    setObjectName(QStringLiteral("notification-templates"));
    const NotificationManagementTexts& t = notificationTexts();
    const bool canManage = _page.config().hasPermission("notifications.templates.manage");
    const std::string channel = _page.templateChannel();
    const bool appInLocal = channel == "app" && !_page.isCloud();

    QVBoxLayout* column = makeNotificationSectionPanel(this, "notification-templates-panel");
    QWidget* content = column->parentWidget();
    column->setSpacing(8);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    for (const std::string_view each : kChannels) {
        const std::string value(each);
        auto* chip = new NotificationChannelChoiceChip(value, value == channel, [this, value] {
            _page.setTemplateChannel(value);
        }, content);
        _chips.push_back(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    column->addSpacing(8);

    if (appInLocal) {
        auto* info = listRow(content, QStringLiteral("ⓘ"), notificationText(t.appTitle), notificationText(t.appCloudOnly), false);
        info->setObjectName(QStringLiteral("notification-app-info"));
        info->setEnabled(false);
        auto* dim = new QGraphicsOpacityEffect(info);
        dim->setOpacity(0.62);
        info->setGraphicsEffect(dim);
        _appInfo = info;
        column->addWidget(info);
    } else {
        _create = listRow(content, QStringLiteral("+"), notificationText(t.createTemplate), QString(), false);
        _create->setObjectName(QStringLiteral("notification-create-template"));
        _create->setEnabled(canManage);
        connect(_create, &QPushButton::clicked, this, [this] { createTemplate(); });
        column->addWidget(_create);
    }
    column->addWidget(divider(content));

    const std::vector<Map> shown = templatesOfChannel(listAt(_page.overview(), "templates"), channel);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Map& entry = shown[i];
        if (i > 0) column->addWidget(divider(content));
        auto* row = listRow(content, QString(), QString::fromStdString(textAt(entry, "name")),
                            QString::fromStdString(templateSubtitle(entry)), true);
        row->setObjectName(QStringLiteral("notification-template-row"));
        row->setEnabled(canManage && !appInLocal);
        connect(row, &QPushButton::clicked, this, [this, entry] { editTemplate(entry); });
        _rows.push_back(row);
        column->addWidget(row);
    }
    if (shown.empty()) {
        auto* empty = new QLabel(notificationText(t.noTemplates), content);
        empty->setObjectName(QStringLiteral("notification-no-templates"));
        empty->setAlignment(Qt::AlignCenter);
        AppTheme::setTextRole(empty, TextRole::LabelSmall);
        empty->setContentsMargins(0, 16, 0, 16);
        column->addWidget(empty);
    }
    column->addStretch(1);
}

NotificationCreateTemplateDialog* NotificationTemplatesSection::createTemplate() {
    const Map& events = listAt(_page.overview(), "events");
    if (events.empty()) return nullptr;
    NotificationManagementPage* page = &_page;
    auto* dialog = new NotificationCreateTemplateDialog(events, _page.templateChannel(), page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<NotificationManagementPage> alive(page);
    connect(dialog, &QDialog::accepted, page, [alive, dialog] {
        if (!alive) return;
        NotificationTemplateEditor::open(*alive, newTemplate(dialog->eventKey(), dialog->channel()));
    });
    dialog->open();
    return dialog;
}

NotificationTemplateEditor* NotificationTemplatesSection::editTemplate(const Map& notificationTemplate) {
    return NotificationTemplateEditor::open(_page, notificationTemplate);
}

}  // namespace shelvora
