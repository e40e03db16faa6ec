#include "core/widgets/data_pagination.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/pagination_rules.h"
#include "core/widgets/table_icons.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

QString pagerText(std::string_view text) { return LocalizationScope::text(text); }

QToolButton* pagerArrow(bool next, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(next ? QStringLiteral("data-pagination-next") : QStringLiteral("data-pagination-previous"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// "Previous" points to the start side of the reading direction. The buttons themselves stay
// left-to-right so that no style mirrors the glyph a second time.
void pagerArrowIcons(QToolButton* previous, QToolButton* next) {
    const QColor colour = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text);
    const QWidget* owner = previous->parentWidget() ? previous->parentWidget() : previous;
    const bool rtl = owner->layoutDirection() == Qt::RightToLeft;
    previous->setLayoutDirection(Qt::LeftToRight);
    next->setLayoutDirection(Qt::LeftToRight);
    previous->setIcon(ControlIcons::icon(rtl ? TableIcons::chevronEnd(20, colour) : TableIcons::chevronStart(20, colour)));
    next->setIcon(ControlIcons::icon(rtl ? TableIcons::chevronStart(20, colour) : TableIcons::chevronEnd(20, colour)));
}

QLabel* pagerCountLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(AppTheme::textFont(14, static_cast<QFont::Weight>(800)));
    return label;
}

}  // namespace

DataPagination::DataPagination(DataPaginationState state, DataPaginationOptions options, QWidget* parent)
    : QWidget(parent), _state(state), _options(std::move(options)) {
    setObjectName(QStringLiteral("dataPagination"));
    // The offered width picks the layout, so the parts must not hold the pager open.
    setMinimumWidth(1);
    _total = pagerCountLabel(this);
    _compactTotal = pagerCountLabel(this);
    _page = new QLabel(this);
    _page->setAlignment(Qt::AlignCenter);
    _compactPage = new QLabel(this);

    std::vector<AppSelectItem<int>> sizes;
    for (const int size : _options.pageSizeOptions) sizes.push_back({size, QString::number(size)});
    _pageSize = new AppSelectField<int>({.label = pagerText(LocalizationScope::current().controls_rowsPerPage()), .dense = true}, sizes, _state.perPage, [this](std::optional<int> chosen) {
        if (_state.loading) return;
        if (_options.onPerPageChanged) _options.onPerPageChanged(chosen.value_or(_state.perPage));
    }, this);
    _pageSize->setFixedWidth(150);
    _compactPageSize = new QComboBox(this);
    for (const int size : _options.pageSizeOptions) _compactPageSize->addItem(QString::number(size), size);
    connect(_compactPageSize, &QComboBox::activated, this, [this](int index) {
        if (_state.loading || !_options.onPerPageChanged) return;
        _options.onPerPageChanged(_compactPageSize->itemData(index).toInt());
    });

    _jumpBox = new QWidget(this);
    auto* jumpRow = new QHBoxLayout(_jumpBox);
    jumpRow->setContentsMargins(0, 0, 0, 0);
    jumpRow->setSpacing(6);
    _jumpField = new QLineEdit(_jumpBox);
    field_limits::limitField(_jumpField, field_bounds::TextKind::Number);
    _jumpField->setObjectName(QStringLiteral("data-pagination-jump"));
    _jumpField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*[0-9]*\\s*")), _jumpField));
    _jumpField->setInputMethodHints(Qt::ImhDigitsOnly);
    _goButton = new QPushButton(_jumpBox);
    _goButton->setObjectName(QStringLiteral("data-pagination-go"));
    AppTheme::setButtonVariant(_goButton, ButtonVariant::Text);
    jumpRow->addWidget(_jumpField, 1);
    jumpRow->addWidget(_goButton);
    connect(_jumpField, &QLineEdit::returnPressed, this, &DataPagination::submitJump);
    connect(_goButton, &QPushButton::clicked, this, &DataPagination::submitJump);

    _previous = pagerArrow(false, this);
    _next = pagerArrow(true, this);
    connect(_previous, &QToolButton::clicked, this, [this] { goToPage(shownPage() - 1, Pending::Previous); });
    connect(_next, &QToolButton::clicked, this, [this] { goToPage(shownPage() + 1, Pending::Next); });
    _navBox = new QWidget(this);
    auto* nav = new QHBoxLayout(_navBox);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(4);

    refreshTexts();
    arrange();
    refresh();
}

DataPagination::~DataPagination() = default;

int DataPagination::pageCount() const { return PaginationRules::pageCount(_state.lastPage); }
int DataPagination::shownPage() const { return PaginationRules::clampedPage(_state.page, _state.lastPage); }

QString DataPagination::pageLabel() const {
    return QString::fromStdString(LocalizationScope::current().controls_pageOf(shownPage() + 1, pageCount()));
}

QString DataPagination::totalLabel() const {
    return QString::fromStdString(LocalizationScope::current().controls_records(_state.total));
}

void DataPagination::setState(const DataPaginationState& state) {
    const DataPaginationState old = _state;
    _state = state;
    if (!_state.loading && _pending != Pending::None &&
        (old.loading || old.page != _state.page || old.perPage != _state.perPage)) {
        _pending = Pending::None;
    }
    refresh();
}

void DataPagination::submitJump() {
    if (_state.loading) return;
    const auto target = PaginationRules::jumpTarget(_jumpField->text().toStdString(), _state.lastPage);
    if (target) goToPage(*target, Pending::Jump);
}

void DataPagination::goToPage(int target, Pending action) {
    if (_state.loading) return;
    target = PaginationRules::clampedPage(target, _state.lastPage);
    if (target != shownPage()) {
        _pending = action;
        refresh();
        if (_options.onPageChanged) _options.onPageChanged(target);
    }
    _jumpField->clear();
}

void DataPagination::refresh() {
    const bool idle = !_state.loading;
    _total->setText(totalLabel());
    _compactTotal->setText(totalLabel());
    _page->setText(pageLabel());
    _compactPage->setText(pageLabel());
    setAccessibleName(pageLabel());
    _pageSize->setValue(_state.perPage);
    _pageSize->setEnabled(idle);
    _compactPageSize->setCurrentIndex(_compactPageSize->findData(_state.perPage));
    _compactPageSize->setEnabled(idle);
    _jumpField->setEnabled(idle);
    _goButton->setEnabled(idle);
    _previous->setEnabled(idle && shownPage() >= 1);
    _next->setEnabled(idle && shownPage() < pageCount() - 1);

    _spinner.reset();
    pagerArrowIcons(_previous, _next);
    _goButton->setText(pagerText(LocalizationScope::current().controls_go()));
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    if (_pending == Pending::Previous) _spinner = std::make_unique<ButtonIconSpinner>(_previous, teal);
    if (_pending == Pending::Next) _spinner = std::make_unique<ButtonIconSpinner>(_next, teal);
    if (_pending == Pending::Jump) {
        _goButton->setText(QString());
        _spinner = std::make_unique<ButtonIconSpinner>(_goButton, teal);
    }
}

void DataPagination::refreshTexts() {
    const auto& texts = LocalizationScope::current();
    _pageSize->setLabel(pagerText(texts.controls_rowsPerPage()));
    _pageSize->setToolTip(pagerText(texts.controls_rowsPerPage()));
    _compactPageSize->setToolTip(pagerText(texts.controls_rowsPerPage()));
    _jumpField->setPlaceholderText(pagerText(texts.controls_goToPage()));
    _jumpField->setAccessibleName(pagerText(texts.controls_goToPage()));
    _previous->setToolTip(pagerText(texts.controls_previousPage()));
    _next->setToolTip(pagerText(texts.controls_nextPage()));
}

void DataPagination::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        refreshTexts();
        refresh();
    }
    if (event->type() == QEvent::LayoutDirectionChange) refresh();
    QWidget::changeEvent(event);
}

void DataPagination::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void DataPagination::arrange() {
    const bool narrow = width() < PaginationRules::kNarrowWidth;
    if (_arrangedNarrow == narrow) return;
    _arrangedNarrow = narrow;
    _compact = narrow && _options.compactOnNarrow;
    delete layout();
    delete _navBox->layout();
    auto* nav = new QHBoxLayout(_navBox);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(4);

    // The wide page label too: until a wide arrangement moves it into the navigation box it sits
    // on the pager itself, where it would cover the compact labels.
    for (QWidget* part : {static_cast<QWidget*>(_total), static_cast<QWidget*>(_pageSize), _jumpBox, _navBox,
                          static_cast<QWidget*>(_page)}) {
        part->setVisible(!_compact);
    }
    for (QWidget* part : {static_cast<QWidget*>(_compactTotal), static_cast<QWidget*>(_compactPage),
                          static_cast<QWidget*>(_compactPageSize)}) {
        part->setVisible(_compact);
    }
    if (_compact) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(2);
        labels->addWidget(_compactTotal);
        labels->addWidget(_compactPage);
        row->addLayout(labels, 1);
        row->addWidget(_compactPageSize);
        row->addWidget(_previous);
        row->addWidget(_next);
        setFixedHeight(PaginationRules::kCompactHeight);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    nav->addWidget(_previous);
    nav->addWidget(_page);
    nav->addWidget(_next);
    if (narrow) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(_total, 0, Qt::AlignHCenter);
        column->addWidget(_pageSize, 0, Qt::AlignHCenter);
        _jumpBox->setMinimumWidth(0);
        _jumpBox->setMaximumWidth(QWIDGETSIZE_MAX);
        column->addWidget(_jumpBox);
        column->addWidget(_navBox, 0, Qt::AlignHCenter);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _jumpBox->setFixedWidth(_options.jumpFieldWidth + _goButton->sizeHint().width() + 6);
    if (!_options.spreadOnWide) row->addStretch(1);
    const QWidget* parts[] = {_total, _pageSize, _jumpBox, _navBox};
    for (std::size_t i = 0; i < 4; ++i) {
        row->addWidget(const_cast<QWidget*>(parts[i]), 0, Qt::AlignVCenter);
        if (_options.spreadOnWide && i < 3) row->addStretch(1);
    }
}

DataCursorPagination::DataCursorPagination(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("dataCursorPagination"));
    _count = pagerCountLabel(this);
    _count->setObjectName(QStringLiteral("data-cursor-visible-count"));
    _count->setText(QString::fromStdString(LocalizationScope::current().controls_records(_options.visibleCount)));
    _previous = pagerArrow(false, this);
    _previous->setObjectName(QStringLiteral("data-cursor-previous-page"));
    _previous->setToolTip(_options.previousTooltip);
    _previous->setEnabled(static_cast<bool>(_options.onPrevious));
    _next = pagerArrow(true, this);
    _next->setObjectName(QStringLiteral("data-cursor-next-page"));
    _next->setToolTip(_options.nextTooltip);
    _next->setEnabled(static_cast<bool>(_options.onNext));
    connect(_previous, &QToolButton::clicked, this, [this] { if (_options.onPrevious) _options.onPrevious(); });
    connect(_next, &QToolButton::clicked, this, [this] { if (_options.onNext) _options.onNext(); });
    pagerArrowIcons(_previous, _next);
    _pageBox = new QLabel(QString::number(_options.pageIndex + 1), this);
    _pageBox->setObjectName(QStringLiteral("data-cursor-current-page"));
    _pageBox->setAlignment(Qt::AlignCenter);
    _pageBox->setMinimumSize(40, 40);
    _pageBox->setFont(AppTheme::textFont(14, static_cast<QFont::Weight>(800)));
    _pageBox->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px;")
                                .arg(QColor::fromRgba(AppColors::brandTeal).name(),
                                     AppColors::withOpacity(AppColors::brandTeal, 0.10).name(QColor::HexArgb),
                                     AppColors::withOpacity(AppColors::brandTeal, 0.24).name(QColor::HexArgb)));
    setAccessibleName(_count->text());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch(1);
    row->addWidget(_count);
    row->addStretch(0);
    auto* nav = new QHBoxLayout;
    nav->setSpacing(4);
    nav->addWidget(_previous);
    nav->addWidget(_pageBox);
    nav->addWidget(_next);
    row->addLayout(nav);
    row->addStretch(1);
}

void DataCursorPagination::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Spread over the width from 600, centred below.
    auto* row = static_cast<QHBoxLayout*>(layout());
    const bool wide = width() >= PaginationRules::kNarrowWidth;
    row->setStretch(0, wide ? 0 : 1);
    row->setStretch(2, wide ? 1 : 0);
    row->setStretch(4, wide ? 0 : 1);
}

}  // namespace shelvora

#include "moc_data_pagination.cpp"
