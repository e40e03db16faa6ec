#include "features/collection_manager/presentation/copies/periodical_issue_views.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"

namespace shelvora {
namespace {

constexpr const char* kIssueScopes[] = {"current", "past", "archived", "all"};

const CopiesDialogTexts& issueViewTexts() { return copiesDialogTexts(LocalizationScope::current()); }
QString issueViewText(std::string_view text) { return LocalizationScope::text(text); }

QString issueOrNotSet(const std::string& value) {
    return value.empty() ? issueViewText(issueViewTexts().notSet) : QString::fromStdString(value);
}

}  // namespace

PeriodicalIssueControls::PeriodicalIssueControls(QWidget* parent) : QFrame(parent) {
    const CopiesDialogTexts& texts = issueViewTexts();
    setObjectName(QStringLiteral("periodical-issue-controls"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#periodical-issue-controls { border: 1px solid %1; border-radius: 14px; }")
                      .arg(AppColors::withOpacity(AppColors::forTheme(AppTheme::isDarkActive()).mutedText, 0.35)
                               .name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const std::string_view labels[] = {texts.scopeCurrent, texts.scopePast, texts.scopeArchived, texts.scopeAll};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* button = new QPushButton(buttons);
        button->setObjectName(QStringLiteral("periodical-scope-%1").arg(QLatin1String(kIssueScopes[i])));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setAccessibleDescription(issueViewText(labels[i]));
        // The label and its count in bold: a rich text over the button, which lets clicks through.
        auto* text = new QLabel(button);
        text->setObjectName(QStringLiteral("periodical-scope-text"));
        text->setTextFormat(Qt::RichText);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* inside = new QHBoxLayout(button);
        inside->setContentsMargins(14, 0, 14, 0);
        inside->addWidget(text, 0, Qt::AlignCenter);
        _scopeTexts[i] = text;
        const std::string scope = kIssueScopes[i];
        connect(button, &QPushButton::clicked, this, [this, scope] {
            if (onScope) onScope(scope);
        });
        flow->addWidget(button);
        _scopes[i] = button;
    }
    top->addWidget(buttons, 1);
    _fields = new QWidget(this);
    auto* fields = new QHBoxLayout(_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    AppSelectFieldOptions viewOptions;
    viewOptions.label = issueViewText(texts.view);
    viewOptions.dense = true;
    _view = new AppSelectField<QString>(viewOptions,
                                        {{QStringLiteral("issues"), issueViewText(texts.issueList)},
                                         {QStringLiteral("copies"), issueViewText(texts.copyRows)}},
                                        QStringLiteral("issues"),
                                        [this](std::optional<QString> value) {
                                            if (value && onView) onView(value->toStdString());
                                        },
                                        _fields);
    _view->setObjectName(QStringLiteral("periodical-view"));
    AppSelectFieldOptions sortOptions;
    sortOptions.label = issueViewText(texts.sort);
    sortOptions.dense = true;
    _sort = new AppSelectField<QString>(sortOptions,
                                        {{QStringLiteral("newest"), issueViewText(texts.newestIssue)},
                                         {QStringLiteral("oldest"), issueViewText(texts.oldestIssue)},
                                         {QStringLiteral("issue"), issueViewText(texts.volumeIssue)}},
                                        QStringLiteral("newest"),
                                        [this](std::optional<QString> value) {
                                            if (value && onSort) onSort(value->toStdString());
                                        },
                                        _fields);
    _sort->setObjectName(QStringLiteral("periodical-sort"));
    fields->addWidget(_view);
    fields->addWidget(_sort);
    top->addWidget(_fields);
    column->addLayout(top);
    arrange(1000);
    WidthWatch::follow(this, [this](int width) { arrange(width); });
}

void PeriodicalIssueControls::arrange(int width) {
    // From 760 wide the selects stand beside the buttons (190 and 210 wide); narrower they go
    // under them, one above the other at full width.
    const bool wide = width >= 760;
    auto* fields = static_cast<QHBoxLayout*>(_fields->layout());
    auto* top = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (wide == _wide && _view->parentWidget() == _fields && (wide ? top->indexOf(_fields) >= 0 : column->indexOf(_fields) >= 0)) {
        return;
    }
    _wide = wide;
    top->removeWidget(_fields);
    column->removeWidget(_fields);
    fields->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _view->setFixedWidth(wide ? 190 : QWIDGETSIZE_MAX);
    _sort->setFixedWidth(wide ? 210 : QWIDGETSIZE_MAX);
    if (!wide) {
        _view->setMinimumWidth(0);
        _sort->setMinimumWidth(0);
    }
    if (wide) {
        top->addWidget(_fields);
    } else {
        column->addWidget(_fields);
    }
}

void PeriodicalIssueControls::present(const std::string& scope, const std::string& view, const std::string& sort,
                                   const std::array<std::int64_t, 4>& counts) {
    const CopiesDialogTexts& texts = issueViewTexts();
    const std::string_view labels[] = {texts.scopeCurrent, texts.scopePast, texts.scopeArchived, texts.scopeAll};
    for (std::size_t i = 0; i < 4; ++i) {
        const bool active = scope == kIssueScopes[i];
        const QString label = issueViewText(labels[i]);
        _scopeTexts[i]->setText(QStringLiteral("%1 <b>%2</b>").arg(label.toHtmlEscaped()).arg(counts[i]));
        _scopeTexts[i]->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: %1; }")
                                          .arg(active ? QStringLiteral("#FFFFFF") : QStringLiteral("palette(text)")));
        _scopes[i]->setAccessibleName(QStringLiteral("%1 %2").arg(label).arg(counts[i]));
        _scopes[i]->setMinimumSize(_scopeTexts[i]->sizeHint().width() + 28, 36);
        _scopes[i]->setChecked(active);
        // The active scope in the accent colour, the others plain.
        AppTheme::setButtonVariant(_scopes[i], active ? ButtonVariant::Primary : ButtonVariant::Text);
    }
    _view->setValue(QString::fromStdString(view));
    _sort->setValue(QString::fromStdString(sort));
}

QLabel* PeriodicalIssueControls::scopeText(const std::string& scope) const {
    for (std::size_t i = 0; i < 4; ++i) {
        if (scope == kIssueScopes[i]) return _scopeTexts[i];
    }
    return nullptr;
}

QPushButton* PeriodicalIssueControls::scopeButton(const std::string& scope) const {
    for (std::size_t i = 0; i < 4; ++i) {
        if (scope == kIssueScopes[i]) return _scopes[i];
    }
    return nullptr;
}

PeriodicalIssueGroupsTable::PeriodicalIssueGroupsTable(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("periodical-issue-groups-table"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setFixedHeight(42);
    // Rows of 58 to 72: a title on two lines grows its row within those.
    verticalHeader()->setMinimumSectionSize(58);
    verticalHeader()->setMaximumSectionSize(72);
    verticalHeader()->setDefaultSectionSize(58);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    horizontalScrollBar()->setVisible(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTableWidget::cellClicked, this, [this](int line, int) {
        if (_filling || line < 0 || line >= static_cast<int>(_keys.size()) || _keys[static_cast<std::size_t>(line)].empty()) return;
        if (onSelect) onSelect(_keys[static_cast<std::size_t>(line)]);
    });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (_filling || !_tickColumn || item->column() != 0 || item->row() >= static_cast<int>(_keys.size())) return;
        if (onTick) onTick(_keys[static_cast<std::size_t>(item->row())], item->checkState() == Qt::Checked);
    });
}

void PeriodicalIssueGroupsTable::setGroups(const std::vector<periodicals::PeriodicalIssueGroup>& groups, bool loading,
                                           const std::string& dateFormat, const std::string& scope,
                                           const std::string& highlightedKey, const std::set<std::string>& ticked) {
    const CopiesDialogTexts& texts = issueViewTexts();
    _filling = true;
    _tickColumn = scope == "past" || scope == "archived";
    const int offset = _tickColumn ? 1 : 0;
    clear();
    QStringList headings;
    if (_tickColumn) headings << QString();
    for (const std::string_view heading : {texts.issue, texts.issueDate, texts.publicationDate, texts.volume,
                                           texts.issueNumber, texts.copies, texts.shelfLocation, texts.status,
                                           texts.vendor, texts.price}) {
        headings << issueViewText(heading);
    }
    setColumnCount(static_cast<int>(headings.size()));
    setHorizontalHeaderLabels(headings);
    // 2240 wide in all: "Issue" 332 and nine columns of 212; the tick column adds 80.
    if (_tickColumn) setColumnWidth(0, 80);
    setColumnWidth(offset, 332);
    for (int column = offset + 1; column < columnCount(); ++column) setColumnWidth(column, 212);
    _keys.clear();
    if (loading) {
        setRowCount(1);
        _keys.emplace_back();
        setItem(0, offset, new QTableWidgetItem(issueViewText(texts.loading)));
        _filling = false;
        return;
    }
    setRowCount(static_cast<int>(groups.size()));
    const QColor accent(AppColors::brandTeal);
    for (int line = 0; line < static_cast<int>(groups.size()); ++line) {
        const auto& group = groups[static_cast<std::size_t>(line)];
        _keys.push_back(group.issueGroupKey);
        if (_tickColumn) {
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tick->setCheckState(ticked.count(group.issueGroupKey) ? Qt::Checked : Qt::Unchecked);
            setItem(line, 0, tick);
        }
        const QString mark = group.archived ? QStringLiteral("▣ ") : (group.current ? QStringLiteral("★ ") : QStringLiteral("• "));
        auto* title = new QTableWidgetItem(mark + QString::fromStdString(group.title));
        QFont bold = font();
        bold.setBold(true);
        title->setFont(bold);
        title->setToolTip(QString::fromStdString(group.title));
        if (group.current) title->setForeground(accent);
        setItem(line, offset, title);
        const auto date = [&dateFormat, &texts](const std::string& value) {
            return value.empty() ? issueViewText(texts.notSet)
                                 : QString::fromStdString(collectionCopyDateDisplay(value, dateFormat));
        };
        const QString cells[] = {date(group.issueDate),
                                 date(group.publicationDate),
                                 issueOrNotSet(group.volume),
                                 issueOrNotSet(group.issueNumber),
                                 QString::number(periodicals::periodicalGroupsCopyCount({group})),
                                 issueOrNotSet(group.shelfLocation),
                                 issueOrNotSet(group.status),
                                 issueOrNotSet(group.vendor),
                                 issueOrNotSet(group.price)};
        for (int c = 0; c < 9; ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            cell->setTextAlignment(Qt::AlignCenter);
            setItem(line, offset + 1 + c, cell);
        }
        if (group.issueGroupKey == highlightedKey) selectRow(line);
    }
    _filling = false;
}

int PeriodicalIssueGroupsTable::contentWidth() const {
    int width = 0;
    for (int column = 0; column < columnCount(); ++column) width += columnWidth(column);
    return width;
}

namespace {

constexpr int kScopeEmptyTile = 56;
constexpr int kScopeEmptyGap = 10;
constexpr int kScopeEmptyPadding = 24;
constexpr int kScopeEmptyLineWidth = 440;

QFont scopeEmptyTitleFont() { return AppTheme::textFont(16, QFont::Bold); }
QFont scopeEmptyLineFont() { return AppTheme::textFont(14); }

}  // namespace

PeriodicalScopeEmptyState::PeriodicalScopeEmptyState(QWidget* parent) : QFrame(parent) {
    setMinimumHeight(224);
    setAccessibleDescription(QString());
    _line = issueViewText(issueViewTexts().noRecordsInSection);
}

QRect PeriodicalScopeEmptyState::lineBox(int width) const {
    const int room = std::min(kScopeEmptyLineWidth, std::max(1, width - 2 * kScopeEmptyPadding));
    return QFontMetrics(scopeEmptyLineFont()).boundingRect(QRect(0, 0, room, 10000), Qt::AlignCenter | Qt::TextWordWrap, _line);
}

int PeriodicalScopeEmptyState::heightForWidth(int width) const {
    const int content = kScopeEmptyTile + kScopeEmptyGap + QFontMetrics(scopeEmptyTitleFont()).height() + kScopeEmptyGap +
                        lineBox(width).height();
    return std::max(224, content + 2 * kScopeEmptyPadding);
}

QSize PeriodicalScopeEmptyState::sizeHint() const { return {kScopeEmptyLineWidth + 2 * kScopeEmptyPadding, heightForWidth(width())}; }

void PeriodicalScopeEmptyState::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkActive();
    painter.setPen(QPen(AppColors::withOpacity(AppColors::forTheme(dark).mutedText, 0.35), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const QRect line = lineBox(width());
    const int titleHeight = QFontMetrics(scopeEmptyTitleFont()).height();
    const int content = kScopeEmptyTile + kScopeEmptyGap + titleHeight + kScopeEmptyGap + line.height();
    int top = std::max(kScopeEmptyPadding, (height() - content) / 2);
    const QRect tile((width() - kScopeEmptyTile) / 2, top, kScopeEmptyTile, kScopeEmptyTile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(AppColors::brandTeal, 0.14));
    painter.drawRoundedRect(tile, 16, 16);
    painter.setPen(QColor::fromRgba(AppColors::brandTeal));
    painter.setFont(AppTheme::textFont(24));
    painter.drawText(tile, Qt::AlignCenter, QStringLiteral("\u25A4"));
    top += kScopeEmptyTile + kScopeEmptyGap;
    const QColor text = QColor::fromRgba(AppColors::forTheme(dark).text);
    painter.setPen(text);
    painter.setFont(scopeEmptyTitleFont());
    painter.drawText(QRect(kScopeEmptyPadding, top, std::max(1, width() - 2 * kScopeEmptyPadding), titleHeight),
                     Qt::AlignCenter, _title);
    top += titleHeight + kScopeEmptyGap;
    painter.setPen(AppColors::withOpacity(AppColors::forTheme(dark).mutedText, 1.0));
    painter.setFont(scopeEmptyLineFont());
    painter.drawText(QRect((width() - line.width()) / 2, top, line.width(), line.height()), Qt::AlignCenter | Qt::TextWordWrap,
                     _line);
}

void PeriodicalScopeEmptyState::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    announce();
}

void PeriodicalScopeEmptyState::announce() {
    _announcements += 1;
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void PeriodicalScopeEmptyState::setScope(const std::string& scope) {
    const CopiesDialogTexts& texts = issueViewTexts();
    const QString name = QStringLiteral("periodical-scope-empty-state-%1").arg(QString::fromStdString(scope));
    const QString title = issueViewText(scope == "past"       ? texts.noPastIssues
                                        : scope == "archived" ? texts.noArchivedIssues
                                                              : texts.noCurrentIssue);
    const bool changed = title != _title || objectName() != name;
    setObjectName(name);
    _title = title;
    _line = issueViewText(texts.noRecordsInSection);
    setAccessibleName(_title + QStringLiteral(". ") + _line);
    updateGeometry();
    update();
    if (changed && isVisible()) announce();
}

}  // namespace shelvora

#include "moc_periodical_issue_views.cpp"
