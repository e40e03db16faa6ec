#include "features/collection_manager/presentation/print_labels/print_labels_generate_tab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

#include "core/localization/stored_value_names.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/destructive_batch_action_button.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_row_context_menu.h"
#include "core/domain/print_labels/label_sheet_grid.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/print_labels/label_generation_job.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "features/collection_manager/presentation/print_labels/label_preview_panel.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using print_labels::Json;

QString generateTabFill(std::string_view pattern, const std::string& count) {
    return QString::fromStdString(fillCollectionsText(pattern, {{"count", count}}));
}

QString listCellText(const Json& row, const char* key) {
    const std::string text = print_labels::labelTextAt(row, key);
    return text.empty() ? QStringLiteral("-") : QString::fromStdString(text);
}

// A stored source or job status ("collections", "completed") by its name in the interface language.
QString listStoredName(StoredVocabulary vocabulary, const std::string& stored) {
    if (trimView(stored).empty()) return QStringLiteral("-");
    return QString::fromStdString(storedValueName(vocabulary, stored, LocalizationScope::current().language()));
}

QColor generateTabMuted() { return QColor::fromRgb(AppColors::forTheme(AppTheme::isDarkActive()).mutedText); }

constexpr int kWideGenerateTab = 960;

}  // namespace

GenerationProgressCard::GenerationProgressCard(const Json& job, QWidget* parent) : QFrame(parent) {
    const auto figures = print_labels::generationProgress(job);
    const auto& t = printLabelsTexts();
    _failed = figures.failed;
    const QColor colour = QColor::fromRgb(_failed ? print_labels_style::kDanger : print_labels_style::kAccent);
    setObjectName(QStringLiteral("printLabelProgressCard"));
    QColor tint = colour;
    tint.setAlphaF(0.08);
    QColor border = colour;
    border.setAlphaF(0.45);
    setStyleSheet(QStringLiteral("QFrame#printLabelProgressCard { background: %1; border: 1px solid %2; border-radius: 22px; }")
                      .arg(tint.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    _title = printLabelsText(_failed ? t.generationFailed : t.generationStatus);
    auto* title = print_labels_style::titleLabel(_title, 15, this);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(_failed ? colour.name() : QString()));
    head->addWidget(title);
    head->addStretch(1);
    _figures = QStringLiteral("%1 / %2 - %3%").arg(figures.processed).arg(figures.total).arg(figures.progress);
    auto* numbers = print_labels_style::titleLabel(_figures, 14, this);
    numbers->setObjectName(QStringLiteral("progressFigures"));
    numbers->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    head->addWidget(numbers);
    column->addLayout(head);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(static_cast<int>(figures.progress));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                           .arg(tint.name(QColor::HexArgb), colour.name()));
    column->addWidget(bar);
    auto* facts = new QWidget(this);
    auto* flow = new FlowLayout(facts, 16, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const std::pair<std::string_view, QString> shown[] = {{t.output, QString::fromStdString(figures.output)},
                                                          {t.status, listStoredName(StoredVocabulary::LabelListStatus, figures.status)},
                                                          {t.success, QString::number(figures.success)},
                                                          {t.failed, QString::number(figures.failedCount)}};
    for (const auto& [label, value] : shown) {
        auto* fact = new QLabel(printLabelsText(label) + QStringLiteral(": ") + value, facts);
        fact->setTextFormat(Qt::PlainText);
        fact->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 12px;").arg(generateTabMuted().name()));
        flow->addWidget(fact);
    }
    column->addWidget(facts);
    if (!figures.note.empty()) {
        auto* note = new QLabel(QString::fromStdString(figures.note), this);
        note->setObjectName(QStringLiteral("progressNote"));
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        note->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px;"));
        column->addWidget(note);
    }
}

LabelListTable::LabelListTable(const std::vector<Json>& rows, const std::vector<std::string>& ticked, bool busy,
                               Actions actions, const Dates& dates, QWidget* parent)
    : QWidget(parent), _rows(rows), _actions(std::move(actions)), _busy(busy) {
    const auto& t = printLabelsTexts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    std::vector<std::string> visible;
    for (const Json& row : _rows) {
        const std::string id = print_labels::labelTextAt(row, "id");
        if (!id.empty()) visible.push_back(id);
    }
    const auto isTicked = [&](const std::string& id) {
        return !id.empty() && std::find(ticked.begin(), ticked.end(), id) != ticked.end();
    };
    const long long tickedVisible = std::count_if(visible.begin(), visible.end(), isTicked);

    if (!ticked.empty()) {
        auto* bar = new QFrame(this);
        bar->setObjectName(QStringLiteral("print-label-selected-lists-toolbar"));
        QColor tint = QColor::fromRgb(print_labels_style::kAccent);
        tint.setAlphaF(0.08);
        bar->setStyleSheet(QStringLiteral("QFrame#print-label-selected-lists-toolbar { background: %1; border-radius: 14px; }")
                               .arg(tint.name(QColor::HexArgb)));
        auto* barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(14, 6, 8, 6);
        auto* count = new QLabel(QStringLiteral("<b>%1</b>: %2").arg(printLabelsText(t.selectedListsBar).toHtmlEscaped()).arg(ticked.size()), bar);
        barRow->addWidget(count);
        barRow->addStretch(1);
        _deleteSelected = new DestructiveBatchActionButton(printLabelsText(t.deleteSelected), [this] {
            if (_actions.deleteSelected) _actions.deleteSelected();
        }, busy, 36, bar);
        _deleteSelected->setAccessibleDescription(QStringLiteral("print-label-delete-selected-lists"));
        _deleteSelected->setEnabled(!busy);
        barRow->addWidget(_deleteSelected);
        column->addWidget(bar);
    }

    _table = new QTableWidget(static_cast<int>(_rows.size()), 6, this);
    _table->setObjectName(QStringLiteral("print-label-list-table"));
    _table->setHorizontalHeaderLabels({QString(), printLabelsText(t.columnName), printLabelsText(t.columnItems), printLabelsText(t.columnSource),
                                       printLabelsText(t.columnLastGenerated), printLabelsText(t.columnActions)});
    _table->verticalHeader()->hide();
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setFocusPolicy(Qt::NoFocus);
    _table->setShowGrid(false);
    _table->horizontalHeader()->setFixedHeight(42);
    _table->verticalHeader()->setDefaultSectionSize(50);
    const int widths[] = {56, 160, 90, 130, 170, 110};
    for (int c = 0; c < 6; ++c) _table->setColumnWidth(c, widths[c]);
    _table->horizontalHeader()->setMinimumSectionSize(56);
    _table->viewport()->installEventFilter(this);
    QColor heading = QColor::fromRgb(print_labels_style::kAccent);
    heading.setAlphaF(0.06);
    _table->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; border: none; padding: 0 8px; font-weight: 700; }"
                                         "QTableWidget { border: none; background: transparent; }")
                              .arg(heading.name(QColor::HexArgb)));
    _table->setFixedHeight(std::min(188, 50 * static_cast<int>(_rows.size())) + 42 + 4);

    _heading = new QCheckBox(_table->horizontalHeader());
    _heading->setObjectName(QStringLiteral("print-label-tick-all"));
    _heading->setAccessibleName(printLabelsText(t.tickAll));
    _heading->setTristate(true);
    _heading->setCheckState(tickedVisible == 0 ? Qt::Unchecked
                            : tickedVisible == static_cast<long long>(visible.size()) ? Qt::Checked
                                                                                       : Qt::PartiallyChecked);
    _heading->setEnabled(!busy && !visible.empty());
    // Over the tick column, on whichever side it stands.
    auto* header = _table->horizontalHeader();
    auto placeHeading = [header, heading = _heading] {
        const int left = header->sectionViewportPosition(0);
        const int width = header->sectionSize(0);
        heading->move(left + (width - heading->sizeHint().width()) / 2, (header->height() - heading->sizeHint().height()) / 2);
    };
    connect(header, &QHeaderView::geometriesChanged, _heading, placeHeading);
    connect(header, &QHeaderView::sectionResized, _heading, placeHeading);
    placeHeading();
    connect(_heading, &QCheckBox::clicked, this, [this, visible, tickedVisible] {
        if (_actions.tickLists) _actions.tickLists(visible, tickedVisible == 0);
    });

    for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
        const Json& row = _rows[r];
        const std::string id = print_labels::labelTextAt(row, "id");
        const bool on = isTicked(id);
        // The tick is the item's check mark: the row's click ticks or unticks it.
        auto* tick = new QTableWidgetItem;
        tick->setFlags(id.empty() || busy ? Qt::ItemFlags() : Qt::ItemIsEnabled);
        tick->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        tick->setData(Qt::AccessibleTextRole, listCellText(row, "name"));
        _table->setItem(r, 0, tick);
        auto* name = new QTableWidgetItem(listCellText(row, "name"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        _table->setItem(r, 1, name);
        _table->setItem(r, 2, new QTableWidgetItem(QString::number(print_labels::printLabelIntValue(row.value("items_count", Json())))));
        _table->setItem(r, 3, new QTableWidgetItem(listStoredName(StoredVocabulary::LabelListSource,
                                                                         print_labels::labelTextAt(row, "source_type"))));
        const std::string generated = print_labels::labelListGeneratedText(row, dates.timezone, dates.datePattern);
        _table->setItem(r, 4, new QTableWidgetItem(generated.empty() ? QStringLiteral("-") : QString::fromStdString(generated)));
        if (on) {
            QColor selected = QColor::fromRgb(print_labels_style::kAccent);
            selected.setAlphaF(0.10);
            for (int c = 1; c <= 4; ++c) _table->item(r, c)->setBackground(selected);
        }
    }
    // A right-click anywhere on a row opens the same entries.
    new TableRowContextMenu(_table, [this](int r) -> std::optional<TableRowMenu> {
        if (r < 0 || r >= static_cast<int>(_rows.size())) return std::nullopt;
        return TableRowMenu{rowActions(r), false};
    });
    // The menus of the rows in view are made as they scroll in: a workspace may hold hundreds.
    connect(_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { addVisibleMenus(); });
    addVisibleMenus();
    // A click on a row ticks or unticks it.
    connect(_table, &QTableWidget::cellClicked, this, [this, ticked](int r, int c) {
        if (_busy || c == 5 || r < 0 || r >= static_cast<int>(_rows.size())) return;
        const std::string id = print_labels::labelTextAt(_rows[r], "id");
        if (id.empty()) return;
        const bool on = std::find(ticked.begin(), ticked.end(), id) != ticked.end();
        if (_actions.tickList) _actions.tickList(id, !on);
    });
    _table->setMinimumWidth(0);
    column->addWidget(_table);
}

bool LabelListTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _table->viewport() && event->type() == QEvent::Resize) {
        // The name takes the room the other columns leave, never less than 160; narrower tables
        // scroll sideways.
        int others = 0;
        for (int c = 0; c < _table->columnCount(); ++c) {
            if (c != 1) others += _table->columnWidth(c);
        }
        _table->setColumnWidth(1, std::max(160, _table->viewport()->width() - others));
        addVisibleMenus();
    }
    return QWidget::eventFilter(watched, event);
}

void LabelListTable::addVisibleMenus() {
    const int first = std::max(0, _table->rowAt(0));
    int last = _table->rowAt(_table->viewport()->height());
    if (last < 0) last = std::min(static_cast<int>(_rows.size()) - 1, first + 8);
    for (int r = first; r <= last + 1 && r < static_cast<int>(_rows.size()); ++r) addRowMenu(r);
}

TableActionItems LabelListTable::rowActions(int r) const {
    const auto& t = printLabelsTexts();
    const Json& row = _rows[r];
    const std::string id = print_labels::labelTextAt(row, "id");
    TableActionItems items;
    items.push_back(TableActionItem{printLabelsText(t.openList), {}, [this, id] {
                                        if (_actions.openList) _actions.openList(id);
                                    }, false, !_busy, {}});
    items.push_back(TableActionItem{printLabelsText(t.renameList), {}, [this, row] {
                                        if (_actions.renameList) _actions.renameList(row);
                                    }, false, !_busy, {}});
    items.push_back(TableActionItem{printLabelsText(t.deleteAction), {}, [this, row] {
                                        if (_actions.deleteList) _actions.deleteList(row);
                                    }, true, !_busy, {}});
    return items;
}

TableActionMenu* LabelListTable::addRowMenu(int r) {
    if (auto* existing = qobject_cast<TableActionMenu*>(_table->cellWidget(r, 5))) return existing;
    TableActionMenu::Options options;
    options.label = printLabelsText(printLabelsTexts().columnActions) + QStringLiteral(": ") + listCellText(_rows[r], "name");
    auto* menu = new TableActionMenu(rowActions(r), options);
    _table->setCellWidget(r, 5, menu);
    return menu;
}

bool LabelListTable::rowTicked(int row) const {
    const QTableWidgetItem* tick = _table->item(row, 0);
    return tick && tick->checkState() == Qt::Checked;
}

void LabelListTable::clickRow(int row) { emit _table->cellClicked(row, 1); }

std::vector<QString> LabelListTable::rowActionLabels(int row) {
    std::vector<QString> labels;
    if (row < 0 || row >= static_cast<int>(_rows.size())) return labels;
    if (auto* menu = addRowMenu(row)) {
        for (const auto& item : presentTableActions(menu->items())) labels.push_back(item.label);
    }
    return labels;
}

void LabelListTable::triggerRowAction(int row, int action) {
    if (row < 0 || row >= static_cast<int>(_rows.size())) return;
    auto* menu = addRowMenu(row);
    const auto items = presentTableActions(menu->items());
    if (action < 0 || action >= static_cast<int>(items.size()) || !items[action].enabled) return;
    items[action].onSelected();
}

PrintLabelsGenerateTab::PrintLabelsGenerateTab(Actions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
    _columns = new QBoxLayout(QBoxLayout::TopToBottom, this);
    _columns->setContentsMargins(0, 0, 0, 0);
    _columns->setSpacing(16);
    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("printLabelWorkflowPanel"));
    print_labels_style::decorateCard(_panel);
    auto* panelColumn = new QVBoxLayout(_panel);
    panelColumn->setContentsMargins(20, 18, 20, 20);
    panelColumn->setSpacing(14);
    _top = new QVBoxLayout;
    _top->setContentsMargins(0, 0, 0, 0);
    panelColumn->addLayout(_top);
    _search = new QLineEdit(_panel);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("print-label-search"));
    _search->setPlaceholderText(printLabelsText(printLabelsTexts().searchHint));
    _search->setClearButtonEnabled(true);
    connect(_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    panelColumn->addWidget(_search);
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(12);
    panelColumn->addLayout(_body);
    panelColumn->addStretch(1);
    _side = new QWidget(this);
    _sideLayout = new QVBoxLayout(_side);
    _sideLayout->setContentsMargins(0, 0, 0, 0);
    _sideLayout->setSpacing(16);
    _columns->addWidget(_panel, 3);
    _columns->addWidget(_side, 2);
}

void PrintLabelsGenerateTab::show(const View& view) {
    _view = view;
    rebuild();
}

void PrintLabelsGenerateTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeColumns();
}

void PrintLabelsGenerateTab::placeColumns() {
    const bool wide = width() > kWideGenerateTab;
    const auto direction = wide ? (layoutDirection() == Qt::RightToLeft ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight)
                                : QBoxLayout::TopToBottom;
    if (_columns->direction() != direction) _columns->setDirection(direction);
    _columns->setAlignment(_side, wide ? Qt::AlignTop : Qt::Alignment());
}

void PrintLabelsGenerateTab::rebuild() {
    if (!_view.state) return;
    const auto& state = *_view.state;
    const auto& t = printLabelsTexts();
    placeColumns();

    // The parts are made again only when what they show changed: a workspace holds hundreds of
    // lists and templates.
    std::string topKey = std::to_string(_view.busy) + std::to_string(_view.canGenerate) + "|" +
                         state.selectedTemplateId.value_or("\x01") + "|";
    for (const Json& row : print_labels::activeLabelTemplateRows(state.templates)) {
        topKey += print_labels::labelTextAt(row, "id") + "\x1f" + print_labels::labelTextAt(row, "name") + "\x1e";
    }
    if (!_topContent || topKey != _topKey) {
        _topKey = std::move(topKey);
        rebuildTop();
    }
    rebuildBody();
    rebuildSide();
}

void PrintLabelsGenerateTab::rebuildTop() {
    const auto& state = *_view.state;
    const auto& t = printLabelsTexts();
    if (_topContent) _topContent->deleteLater();
    _topContent = new QWidget(_panel);
    auto* top = new QVBoxLayout(_topContent);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(14);
    auto* head = new QWidget(_topContent);
    auto* headFlow = new FlowLayout(head, 10, 8);
    headFlow->setContentsMargins(0, 0, 0, 0);
    auto* titleBox = new QWidget(head);
    auto* titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    titleRow->addWidget(print_labels_style::iconTile(QStringLiteral("✦"), QColor::fromRgb(print_labels_style::kAccent), titleBox));
    titleRow->addWidget(print_labels_style::titleLabel(printLabelsText(t.generateTitle), 17, titleBox));
    headFlow->addWidget(titleBox);
    _guide = new QPushButton(QStringLiteral("?  ") + printLabelsText(t.guide), head);
    _guide->setObjectName(QStringLiteral("print-label-guide"));
    print_labels_style::styleOutlinedButton(_guide);
    connect(_guide, &QPushButton::clicked, this, [this] {
        if (_actions.openGuide) _actions.openGuide();
    });
    headFlow->addWidget(_guide);
    _createList = new QPushButton(QStringLiteral("+  ") + printLabelsText(t.createList), head);
    _createList->setObjectName(QStringLiteral("print-label-create-list"));
    print_labels_style::styleOutlinedButton(_createList);
    _createList->setEnabled(!_view.busy);
    connect(_createList, &QPushButton::clicked, this, [this] {
        if (_actions.createList) _actions.createList();
    });
    headFlow->addWidget(_createList);
    top->addWidget(head);

    auto* templateRow = new QHBoxLayout;
    templateRow->setSpacing(12);
    std::vector<AppSelectItem<std::string>> items;
    for (const Json& row : print_labels::activeLabelTemplateRows(state.templates)) {
        items.push_back({print_labels::labelTextAt(row, "id"), QString::fromStdString(print_labels::labelTextAt(row, "name"))});
    }
    AppSelectFieldOptions options;
    options.label = printLabelsText(t.templateField);
    options.labelAbove = true;
    options.searchable = items.size() > 8;
    _template = new AppSelectField<std::string>(options, std::move(items), state.selectedTemplateId,
                                                [this](std::optional<std::string> id) {
                                                    if (id && _actions.selectTemplate) _actions.selectTemplate(*id);
                                                },
                                                _topContent);
    _template->setObjectName(QStringLiteral("print-label-template"));
    templateRow->addWidget(_template, 1);
    _generate = new QPushButton(_view.busy ? QStringLiteral("…  ") + printLabelsText(t.generating) : QStringLiteral("✦  ") + printLabelsText(t.generate),
                                _topContent);
    _generate->setObjectName(QStringLiteral("print-label-generate"));
    print_labels_style::styleFilledButton(_generate);
    _generate->setEnabled(!_view.busy && state.selectedTemplateId.has_value());
    _generate->setVisible(_view.canGenerate);
    _generate->setMinimumHeight(44);
    connect(_generate, &QPushButton::clicked, this, [this] {
        if (_actions.generate) _actions.generate();
    });
    templateRow->addWidget(_generate, 0, Qt::AlignBottom);
    top->addLayout(templateRow);
    _top->addWidget(_topContent);
}

void PrintLabelsGenerateTab::rebuildBody() {
    const auto& state = *_view.state;
    const auto& t = printLabelsTexts();
    const std::vector<Json> matching = print_labels::filterLabelLists(state.labelLists, _search->text().toStdString());
    std::string tableKey = std::to_string(_view.busy) + std::to_string(state.labelLists.empty()) + "|" +
                           _view.dates.timezone + "|" + _view.dates.datePattern + "|";
    for (const std::string& id : state.selectedListIds) tableKey += id + "\x1f";
    tableKey += "|";
    for (const Json& row : matching) tableKey += row.dump() + "\x1e";
    if (!_tableContent || tableKey != _tableKey) {
        _tableKey = std::move(tableKey);
        if (_tableContent) _tableContent->deleteLater();
        _tableContent = new QWidget(_panel);
        auto* tableColumn = new QVBoxLayout(_tableContent);
        tableColumn->setContentsMargins(0, 0, 0, 0);
        _table = nullptr;
        _empty = nullptr;
        if (state.labelLists.empty() || matching.empty()) {
            _empty = print_labels_style::titleLabel(
                printLabelsText(state.labelLists.empty() ? t.emptyLists : t.noMatches), 13, _tableContent);
            _empty->setObjectName(QStringLiteral("print-label-empty"));
            _empty->setAlignment(Qt::AlignCenter);
            _empty->setWordWrap(true);
            _empty->setMinimumHeight(90);
            _empty->setStyleSheet(
                QStringLiteral("QLabel#print-label-empty { border: 1px solid %1; border-radius: 16px; padding: 16px; }")
                    .arg(print_labels_style::softBorderColor().name(QColor::HexArgb)));
            tableColumn->addWidget(_empty);
        } else {
            _table = new LabelListTable(matching, state.selectedListIds, _view.busy, _actions.lists, _view.dates,
                                        _tableContent);
            tableColumn->addWidget(_table);
        }
        _body->insertWidget(0, _tableContent);
    }
    if (_bodyContent) _bodyContent->deleteLater();
    _bodyContent = new QWidget(_panel);
    auto* body = new QVBoxLayout(_bodyContent);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    _count = print_labels_style::mutedLabel(generateTabFill(t.listsFound, std::to_string(matching.size())), _bodyContent);
    _count->setObjectName(QStringLiteral("print-label-count"));
    body->addWidget(_count);
    auto* chips = new QWidget(_bodyContent);
    auto* chipFlow = new FlowLayout(chips, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    _selectedFigure = QString::number(state.selectedListIds.size());
    _totalFigure = QString::number(print_labels::selectedListsTotalItems(state));
    chipFlow->addWidget(print_labels_style::metricChip(printLabelsText(t.selectedLists), _selectedFigure, chips));
    chipFlow->addWidget(print_labels_style::metricChip(printLabelsText(t.totalItems), _totalFigure, chips));
    body->addWidget(chips);
    _body->addWidget(_bodyContent);
}

void PrintLabelsGenerateTab::rebuildSide() {
    const auto& state = *_view.state;
    // The side column: the progress of the last run, then the preview.
    while (QLayoutItem* item = _sideLayout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    _progress = nullptr;
    if (state.generationJob) {
        _progress = new GenerationProgressCard(*state.generationJob, _side);
        _sideLayout->addWidget(_progress);
    }
    LabelPreviewPanel::Inputs inputs;
    inputs.rows = {print_labels::previewSampleForMode(state.previewSamples, state.previewMode)};
    inputs.labelTemplate = print_labels::selectedLabelTemplate(state);
    inputs.activeListId = state.activeListId;
    inputs.mode = state.previewMode;
    inputs.refreshing = _view.refreshingSamples;
    inputs.onMode = _actions.setPreviewMode;
    inputs.onRefresh = _actions.refreshSamples;
    _preview = new LabelPreviewPanel(std::move(inputs), _side);
    _sideLayout->addWidget(_preview);
    _sideLayout->addStretch(1);
}

}  // namespace shelvora

#include "moc_print_labels_generate_tab.cpp"
