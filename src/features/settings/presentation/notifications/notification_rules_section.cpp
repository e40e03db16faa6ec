#include "features/settings/presentation/notifications/notification_rules_section.h"

#include <QCheckBox>
#include <QFontMetrics>

#include <algorithm>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using namespace notification_management;

constexpr int kEventColumnWidth = 260;
constexpr int kChannelColumnWidth = 190;
constexpr int kRowMinimumHeight = 116;

// Fonts and palettes rather than style sheets: a grid of a hundred cells polishes each one.
QFrame* rowDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border));
    line->setPalette(palette);
    return line;
}

QLabel* boldLabel(const QString& text, QWidget* parent, QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    // At the start edge of the page, whatever script the text is in (a wrapping label would
    // otherwise follow the text's own direction).
    const bool rightToLeft = parent->layoutDirection() == Qt::RightToLeft;
    label->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

std::optional<std::string> ruleTemplateId(const Map* rule) {
    if (!rule) return std::nullopt;
    return notification_management::textOf(fieldOf(*rule, "templateId"));
}

}  // namespace

NotificationRulesSection::NotificationRulesSection(NotificationManagementPage& page, QWidget* parent)
    : QWidget(parent), _page(page) {
    setObjectName(QStringLiteral("notification-rules"));
    const NotificationManagementTexts& t = notificationTexts();
    QVBoxLayout* column = makeNotificationSectionPanel(this, "notification-rules-panel");
    QWidget* content = column->parentWidget();
    column->setSpacing(12);

    auto* note = new QLabel(notificationText(t.rulesNote), content);
    note->setObjectName(QStringLiteral("notification-rules-note"));
    note->setWordWrap(true);
    AppTheme::setTextRole(note, TextRole::BodyMedium);
    column->addWidget(note);

    _gridHolder = new QWidget(content);
    _gridLayout = new QVBoxLayout(_gridHolder);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_gridHolder);

    auto* saveRow = new QHBoxLayout();
    saveRow->addStretch(1);
    _save = new QPushButton(content);
    _save->setObjectName(QStringLiteral("notification-save-rules"));
    _save->setMinimumHeight(40);
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, [this] { _page.saveRules(); });
    saveRow->addWidget(_save);
    column->addLayout(saveRow);
    column->addStretch(1);

    rebuildGrid();
    refresh();
}

NotificationRulesSection::~NotificationRulesSection() = default;

void NotificationRulesSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool grid = width() >= kGridBreakpoint;
    if (grid == _grid && _built) return;
    _grid = grid;
    rebuildGrid();
    refresh();
}

void NotificationRulesSection::rebuildGrid() {
    _built = true;
    const NotificationManagementTexts& t = notificationTexts();
    if (_gridView) _gridView->deleteLater();
    _cells.clear();
    const Map& events = listAt(_page.overview(), "events");
    if (events.empty()) {
        auto* empty = new QLabel(notificationText(t.noEvents), _gridHolder);
        empty->setAlignment(Qt::AlignCenter);
        AppTheme::setTextRole(empty, TextRole::LabelSmall);
        _gridView = empty;
        _gridLayout->addWidget(empty);
        return;
    }
    if (_grid) {
        auto* scroll = new QScrollArea(_gridHolder);
        scroll->setObjectName(QStringLiteral("notification-rules-grid"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* table = new QWidget(scroll);
        auto* grid = new QGridLayout(table);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(0);
        const auto header = [&](const QString& text, int column, int width) {
            auto* label = boldLabel(text, table, QFont::ExtraBold);
            label->setFixedWidth(width);
            label->setContentsMargins(10, 8, 10, 8);
            grid->addWidget(label, 0, column);
        };
        header(notificationText(t.eventColumn), 0, kEventColumnWidth);
        for (int c = 0; c < 4; ++c) header(notificationText(t.channels[c]), c + 1, kChannelColumnWidth);
        grid->setColumnStretch(5, 1);
        scroll->setWidget(table);
        _table = table;
        _tableLayout = grid;
        _tableScroll = scroll;
        appendGridRows();
        _gridView = scroll;
    } else {
        auto* cards = new QWidget(_gridHolder);
        cards->setObjectName(QStringLiteral("notification-rules-cards"));
        auto* list = new QVBoxLayout(cards);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(8);
        // One sheet for every card.
        cards->setStyleSheet(QStringLiteral("#notification-rule-card { border: 1px solid %1; border-radius: 10px; }")
                                 .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
        for (const Map& event : events) {
            auto* card = new QFrame(cards);
            card->setObjectName(QStringLiteral("notification-rule-card"));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(10, 6, 10, 6);
            auto* title = new QToolButton(card);
            title->setObjectName(QStringLiteral("notification-rule-card-title"));
            title->setText(QString::fromStdString(eventLabel(event)));
            title->setCheckable(true);
            title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            const Qt::ArrowType closed = layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow;
            title->setArrowType(closed);
            title->setAutoRaise(true);
            QFont titleFont = title->font();
            titleFont.setWeight(QFont::Bold);
            title->setFont(titleFont);
            title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            cardColumn->addWidget(title);
            auto* body = new QWidget(card);
            auto* lines = new QVBoxLayout(body);
            lines->setContentsMargins(0, 0, 0, 0);
            for (const std::string_view each : kChannels) {
                auto* line = new QHBoxLayout();
                auto* channel = boldLabel(QString::fromStdString(toUpperAscii(each)), body, QFont::ExtraBold);
                // 64 wide, or as wide as the longest channel name in bold.
                channel->setFixedWidth(
                    std::max(64, QFontMetrics(channel->font()).horizontalAdvance(QStringLiteral("WHATSAPP")) + 8));
                line->addWidget(channel);
                line->addWidget(ruleControl(body, event, std::string(each)), 1);
                lines->addLayout(line);
            }
            body->hide();
            connect(title, &QToolButton::toggled, body, [title, body, closed](bool open) {
                title->setArrowType(open ? Qt::DownArrow : closed);
                body->setVisible(open);
            });
            cardColumn->addWidget(body);
            list->addWidget(card);
        }
        _gridView = cards;
    }
    _gridLayout->addWidget(_gridView);
}

void NotificationRulesSection::appendGridRows() {
    const Map& events = listAt(_page.overview(), "events");
    for (std::size_t index = 0; index < events.size(); ++index) {
        const Map& event = events[index];
        const int row = 1 + 2 * static_cast<int>(index);
        _tableLayout->addWidget(rowDivider(_table), row, 0, 1, 5);
        auto* name = boldLabel(QString::fromStdString(eventLabel(event)), _table, QFont::Bold);
        name->setFixedWidth(kEventColumnWidth);
        name->setMinimumHeight(kRowMinimumHeight);
        name->setWordWrap(true);
        name->setContentsMargins(10, 8, 10, 8);
        _tableLayout->addWidget(name, row + 1, 0);
        for (int c = 0; c < 4; ++c) {
            QWidget* control = ruleControl(_table, event, std::string(kChannels[c]));
            control->setFixedWidth(kChannelColumnWidth);
            _tableLayout->addWidget(control, row + 1, c + 1);
        }
    }
    _tableScroll->setMinimumHeight(_table->sizeHint().height() + 4);
}

QWidget* NotificationRulesSection::ruleControl(QWidget* parent, const Map& event, const std::string& channel) {
    const NotificationManagementTexts& t = notificationTexts();
    const std::string eventKey = textAt(event, "key");
    Cell& cell = _cells[{eventKey, channel}];
    if (!channelAvailable(channel, _page.isCloud())) {
        auto* info = new QLabel(parent);
        info->setObjectName(QStringLiteral("notification-rule-info"));
        info->setPixmap(ControlIcons::infoCircle(20, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText)));
        info->setToolTip(notificationText(t.appCloudOnly));
        info->setAccessibleName(notificationText(t.appCloudOnly));
        info->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        info->setContentsMargins(10, 0, 10, 0);
        auto* dim = new QGraphicsOpacityEffect(info);
        dim->setOpacity(0.58);
        info->setGraphicsEffect(dim);
        cell.info = info;
        return info;
    }
    auto* control = new QWidget(parent);
    auto* row = new QHBoxLayout(control);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    cell.box = new QCheckBox(control);
    cell.box->setObjectName(QStringLiteral("notification-rule-box"));
    cell.box->setAccessibleName(QString::fromStdString(eventLabel(event) + " " + toUpperAscii(channel)));
    connect(cell.box, &QCheckBox::toggled, this, [this, eventKey, channel](bool ticked) {
        Map* rule = findRule(_page.rules(), eventKey, channel);
        if (!rule) return;
        (*rule)["enabled"] = ticked;
        refresh();
    });
    std::vector<AppSelectItem<std::string>> items;
    for (const TemplateChoice& choice :
         ruleTemplateChoices(listAt(_page.overview(), "templates"), eventKey, channel)) {
        items.push_back({choice.id, QString::fromStdString(choice.name)});
    }
    AppSelectFieldOptions options;
    options.label = notificationText(t.templates);
    options.dense = true;
    options.hideLabel = true;
    cell.templates = new AppSelectField<std::string>(
        options, std::move(items), ruleTemplateId(findRule(std::as_const(_page.rules()), eventKey, channel)), {}, control);
    cell.templates->setObjectName(QStringLiteral("notification-rule-template"));
    cell.templates->setOnChanged([this, eventKey, channel](std::optional<std::string> value) {
        Map* rule = findRule(_page.rules(), eventKey, channel);
        if (!value || !rule) return;
        (*rule)["templateId"] = *value;
        refresh();
    });
    row->addWidget(cell.box);
    row->addWidget(cell.templates, 1);
    return control;
}

void NotificationRulesSection::refresh() {
    const NotificationManagementTexts& t = notificationTexts();
    const bool canManage = _page.config().hasPermission("notifications.rules.manage");
    const bool saving = _page.isSavingRules();
    for (auto& [key, cell] : _cells) {
        if (!cell.box) continue;
        const Map* rule = findRule(std::as_const(_page.rules()), key.first, key.second);
        const bool enabled = rule && notification_management::isEnabled(fieldOf(*rule, "enabled"));
        {
            const QSignalBlocker quiet(cell.box);
            cell.box->setChecked(enabled);
        }
        cell.box->setEnabled(rule && canManage);
        const std::optional<std::string> templateId = ruleTemplateId(rule);
        if (cell.templates->value() != templateId) cell.templates->setValue(templateId);
        cell.templates->setEnabled(canManage && enabled);
    }
    _save->setEnabled(maySaveRules(_page.rules(), _page.savedRuleFingerprint(), canManage, saving));
    if (saving) {
        _save->setText(notificationText(t.saving));
        if (!_spinner) _spinner = std::make_unique<ButtonIconSpinner>(_save, QColor(Qt::white));
    } else {
        _spinner.reset();
        _save->setText(notificationText(t.saveRules));
    }
}

QCheckBox* NotificationRulesSection::checkBox(const std::string& eventKey, const std::string& channel) const {
    const auto found = _cells.find({eventKey, channel});
    return found != _cells.end() ? found->second.box : nullptr;
}

AppSelectField<std::string>* NotificationRulesSection::templateField(const std::string& eventKey,
                                                                      const std::string& channel) const {
    const auto found = _cells.find({eventKey, channel});
    return found != _cells.end() ? found->second.templates : nullptr;
}

QLabel* NotificationRulesSection::infoIcon(const std::string& eventKey, const std::string& channel) const {
    const auto found = _cells.find({eventKey, channel});
    return found != _cells.end() ? found->second.info : nullptr;
}

}  // namespace shelvora

#include "moc_notification_rules_section.cpp"
