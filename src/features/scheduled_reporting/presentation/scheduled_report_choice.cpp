#include "features/scheduled_reporting/presentation/scheduled_report_choice.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/table_icons.h"
#include "features/scheduled_reporting/domain/scheduled_list_answer.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_ui_text.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

std::string choiceItemText(const Json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

ScheduledReportChoice::ScheduledReportChoice(ScheduledReportingRepository repository, std::string kind, Json filters,
                                             QWidget* parent)
    : QDialog(parent), _repository(std::move(repository)), _kind(std::move(kind)), _filters(std::move(filters)) {
    setObjectName(QStringLiteral("scheduled-report-choice"));
    setModal(true);
    setWindowTitle(scheduledReportingUiText("actions_choose"));
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("scheduled-report-choice-close"));
    close->setIcon(ControlIcons::icon(ControlIcons::close(20, QColor::fromRgba(colours.mutedText))));
    close->setToolTip(scheduledReportingUiText("actions_close"));
    close->setAccessibleName(close->toolTip());
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    _search = new QLineEdit(this);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("scheduled-report-choice-search"));
    _search->setPlaceholderText(scheduledReportingUiText("actions_search"));
    _search->setAccessibleName(_search->placeholderText());
    _search->setMinimumHeight(40);
    connect(_search, &QLineEdit::returnPressed, this, &ScheduledReportChoice::search);
    searchRow->addWidget(_search, 1);
    _searchButton = new QToolButton(this);
    _searchButton->setIcon(ControlIcons::icon(ControlIcons::search(20, QColor::fromRgba(AppColors::brandTeal))));
    _searchButton->setToolTip(scheduledReportingUiText("actions_search"));
    _searchButton->setAccessibleName(_searchButton->toolTip());
    _searchButton->setMinimumSize(40, 40);
    connect(_searchButton, &QToolButton::clicked, this, &ScheduledReportChoice::search);
    searchRow->addWidget(_searchButton);
    column->addLayout(searchRow);

    _progress = new QProgressBar(this);
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    column->addWidget(_progress);

    _error = new QPushButton(scheduledReportingUiText("help_loadFailed"), this);
    _error->setObjectName(QStringLiteral("scheduled-report-choice-error"));
    AppTheme::setButtonVariant(_error, ButtonVariant::Text);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::error).name()));
    connect(_error, &QPushButton::clicked, this, &ScheduledReportChoice::load);
    column->addWidget(_error);

    _empty = new QLabel(scheduledReportingUiText("help_noOptions"), this);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.mutedText).name()));
    column->addWidget(_empty);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("scheduled-report-choice-list"));
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { pick(_list->row(item)); });
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(_list->row(item)); });
    column->addWidget(_list, 1);

    auto* footer = new QHBoxLayout;
    _count = new QLabel(this);
    _count->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colours.mutedText).name()));
    footer->addWidget(_count, 1);
    const QColor iconColour = QColor::fromRgba(colours.mutedText);
    _previous = new QPushButton(scheduledReportingUiText("actions_previous"), this);
    _previous->setObjectName(QStringLiteral("scheduled-report-choice-previous"));
    _previous->setIcon(ControlIcons::icon(rtl ? TableIcons::chevronEnd(18, iconColour) : TableIcons::chevronStart(18, iconColour)));
    AppTheme::setButtonVariant(_previous, ButtonVariant::Text);
    connect(_previous, &QPushButton::clicked, this, [this] { showPage(_page - 1); });
    footer->addWidget(_previous);
    _pageLabel = new QLabel(this);
    _pageLabel->setAlignment(Qt::AlignCenter);
    _pageLabel->setMinimumWidth(28);
    footer->addWidget(_pageLabel);
    _next = new QPushButton(scheduledReportingUiText("actions_next"), this);
    _next->setObjectName(QStringLiteral("scheduled-report-choice-next"));
    _next->setIcon(ControlIcons::icon(rtl ? TableIcons::chevronStart(18, iconColour) : TableIcons::chevronEnd(18, iconColour)));
    _next->setLayoutDirection(rtl ? Qt::LeftToRight : Qt::RightToLeft);  // the chevron after the word
    AppTheme::setButtonVariant(_next, ButtonVariant::Text);
    connect(_next, &QPushButton::clicked, this, [this] { showPage(_page + 1); });
    footer->addWidget(_next);
    column->addLayout(footer);

    QSize room(560, 650);
    if (QWidget* window = parent ? parent->window() : nullptr) {
        room = room.boundedTo(window->size() - QSize(24, 24));
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        room = room.boundedTo(screen->availableSize() - QSize(24, 24));
    }
    resize(room.expandedTo(QSize(320, 360)));
    load();
}

ScheduledReportChoice::~ScheduledReportChoice() { _generation.invalidate(); }

void ScheduledReportChoice::done(int result) {
    // An answer still on its way no longer belongs anywhere.
    _generation.invalidate();
    QDialog::done(result);
}

void ScheduledReportChoice::search() {
    if (_loading) return;
    _page = 1;
    load();
}

void ScheduledReportChoice::showPage(int page) {
    if (_loading || page < 1) return;
    if (page > _page && static_cast<long long>(_page) * kPerPage >= _total) return;
    _page = page;
    load();
}

void ScheduledReportChoice::pick(int row) {
    if (_loading || row < 0 || row >= static_cast<int>(_items.size())) return;
    _picked = _items[static_cast<std::size_t>(row)];
    accept();
}

void ScheduledReportChoice::load() {
    Json payload{{"kind", _kind}};
    for (const auto& [key, value] : _filters.items()) payload[key] = value;
    payload["page"] = _page;
    payload["perPage"] = kPerPage;
    payload["search"] = _search->text().trimmed().toStdString();
    _loading = true;
    _failed = false;
    refresh();
    QPointer<ScheduledReportChoice> self(this);
    runInBackground(
        this, [repository = _repository, payload] { return repository.call("options", payload); },
        [self](Json answer) {
            if (!self) return;
            ScheduledListAnswer page = ScheduledListAnswer::read(answer);
            self->_items = std::move(page.items);
            self->_total = page.total;
            self->_loading = false;
            self->showItems();
        },
        [self](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error("ScheduledReportChoice", "load choices", failureDetail(failure));
            self->_loading = false;
            self->_failed = true;
            self->refresh();
        },
        BackgroundOptions{&_generation});
}

void ScheduledReportChoice::showItems() {
    _list->clear();
    const QFontMetrics metrics(_list->font());
    const QColor muted = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText);
    for (const Json& item : _items) {
        // The name, and the address beneath it in the muted ink when the item has one.
        const QString name = QString::fromStdString(choiceItemText(item, "name"));
        const QString email = QString::fromStdString(choiceItemText(item, "email"));
        const QString shown = email.isEmpty() ? name : name + QLatin1Char('\n') + email;
        auto* row = new QListWidgetItem(_list);
        row->setData(Qt::AccessibleTextRole, shown);
        row->setToolTip(shown);
        row->setSizeHint(QSize(0, metrics.lineSpacing() * (email.isEmpty() ? 1 : 2) + 20));
        auto* cell = new QWidget;
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* lines = new QVBoxLayout(cell);
        lines->setContentsMargins(10, 6, 10, 6);
        lines->setSpacing(0);
        auto* nameLine = new QLabel(name, cell);
        nameLine->setObjectName(QStringLiteral("scheduled-report-choice-name"));
        lines->addWidget(nameLine);
        if (!email.isEmpty()) {
            auto* emailLine = new QLabel(email, cell);
            emailLine->setObjectName(QStringLiteral("scheduled-report-choice-email"));
            QPalette palette = emailLine->palette();
            palette.setColor(QPalette::WindowText, muted);
            emailLine->setPalette(palette);
            lines->addWidget(emailLine);
        }
        _list->setItemWidget(row, cell);
    }
    refresh();
}

void ScheduledReportChoice::refresh() {
    _progress->setVisible(_loading);
    _searchButton->setEnabled(!_loading);
    _error->setVisible(_failed);
    _empty->setVisible(!_loading && _items.empty());
    _list->setEnabled(!_loading);
    _count->setText(QString::number(_total));
    _pageLabel->setText(QString::number(_page));
    _previous->setEnabled(!_loading && _page > 1);
    _next->setEnabled(!_loading && static_cast<long long>(_page) * kPerPage < _total);
}

}  // namespace shelvora

#include "moc_scheduled_report_choice.cpp"
