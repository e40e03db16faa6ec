#include "features/member_types/presentation/member_catalogue_ui.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QDialog>
#include <QGridLayout>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/services/backend/backend_manager.h"
#include "core/api/remote_image_bytes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/width_watch.h"
#include "core/widgets/reading_side.h"
#include "features/member_types/presentation/catalogue_lazy_table.h"

namespace shelvora {

MemberCatalogueServices MemberCatalogueServices::withDefaults(AppConfig& config) const {
    MemberCatalogueServices out = *this;
    AppConfig* owner = &config;
    const auto manager = [owner] { return dynamic_cast<ServiceBackendManager*>(&owner->backendManager()); };
    if (!out.library) {
        out.library = [manager]() -> std::shared_ptr<LibraryService> {
            auto* backend = manager();
            return backend ? backend->library() : nullptr;
        };
    }
    if (!out.memberTypes) {
        out.memberTypes = [manager]() -> std::shared_ptr<MemberTypeService> {
            auto* backend = manager();
            return backend ? backend->memberTypes() : nullptr;
        };
    }
    if (!out.membershipPlans) {
        out.membershipPlans = [manager]() -> std::shared_ptr<MembershipPlanService> {
            auto* backend = manager();
            return backend ? backend->membershipPlans() : nullptr;
        };
    }
    return out;
}

QString cleanCatalogueError(const std::exception_ptr& failure, std::string_view fallback) {
    QString text = QString::fromStdString(describeFailure(failure));
    const int at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0) text.remove(at, 11);
    text = text.trimmed();
    const QString lower = text.toLower();
    if (text.isEmpty() || lower.contains(QStringLiteral("sqlite")) || lower.contains(QStringLiteral("sqflite")) ||
        lower.contains(QStringLiteral("databaseexception"))) {
        return LocalizationScope::text(fallback);
    }
    return text;
}

void showCatalogueMessage(QLabel* label, const QString& success, const QString& error) {
    const QString& shown = error.isEmpty() ? success : error;
    label->setVisible(!shown.isEmpty());
    label->setText(shown);
    label->setStyleSheet(error.isEmpty() ? QStringLiteral("color:#0f766e;") : QStringLiteral("color:#b91c1c;"));
}

QWidget* makeCatalogueIdentity(const QString& name, const QString& code) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    column->addStretch(1);
    auto* title = new QLabel(name, cell);
    title->setObjectName(QStringLiteral("catalogue-name"));
    title->setWordWrap(true);
    title->setAlignment(readingSideAlignment());
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(title);
    if (!code.isEmpty()) {
        auto* line = new QLabel(code, cell);
        line->setObjectName(QStringLiteral("catalogue-code"));
        line->setAlignment(readingSideAlignment());
        line->setStyleSheet(QStringLiteral("color:#14b8a6;font-size:12px;font-weight:600;"));
        column->addWidget(line);
    }
    column->addStretch(1);
    return cell;
}

QWidget* makeCatalogueText(const QString& text, int maxLines) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    // No start margin: the text lines up with its column's title.
    column->setContentsMargins(0, 6, 0, 6);
    auto* label = new QLabel(cell);
    label->setObjectName(QStringLiteral("catalogue-cell-text"));
    label->setAlignment(readingSideAlignment());
    label->setToolTip(text);
    label->setWordWrap(maxLines > 1);
    label->setText(text);
    // Longer text is cut after the last line that fits; the tooltip holds it in full.
    if (maxLines > 1) label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines);
    column->addWidget(label, 0, Qt::AlignVCenter);
    return cell;
}

void loadCataloguePhoto(QWidget* owner, QLabel* target, const QString& url, int size, bool round,
                        QHash<QString, QPixmap>* cache) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || trimmed == QStringLiteral("-")) return;
    const QString key = trimmed + (round ? QStringLiteral("#round") : QString()) + QString::number(size);
    if (const auto cached = cache->constFind(key); cached != cache->cend()) {
        if (!cached->isNull()) target->setPixmap(*cached);
        return;
    }
    QPointer<QLabel> shown(target);
    const std::string address = trimmed.toStdString();
    const int pixels = size * 2;
    runInBackground(
        owner,
        [address, pixels, round] {
            QImage image;
            if (const auto bytes = RemoteImageBytes::shared().fetch(address)) {
                image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
            }
            if (image.isNull()) return image;
            // Scaled to cover the square and cut to it (and to a circle), off the UI thread.
            image = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            image = image.copy((image.width() - pixels) / 2, (image.height() - pixels) / 2, pixels, pixels);
            if (!round) return image;
            QImage circle(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            circle.fill(Qt::transparent);
            QPainter painter(&circle);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addEllipse(0, 0, pixels, pixels);
            painter.setClipPath(path);
            painter.drawImage(0, 0, image);
            painter.end();
            return circle;
        },
        [cache, key, shown](QImage image) {
            QPixmap pixmap;
            if (!image.isNull()) {
                pixmap = QPixmap::fromImage(image);
                pixmap.setDevicePixelRatio(2.0);
            }
            cache->insert(key, pixmap);
            if (shown && !pixmap.isNull()) shown->setPixmap(pixmap);
        });
}

SmallDataTable* makeCatalogueTable(const CatalogueTableShape& shape, std::vector<CatalogueTableRow> rows,
                                   const QString& emptyText, QWidget* parent) {
    const int columns = static_cast<int>(shape.columns.size());
    auto* model = new QStandardItemModel(static_cast<int>(rows.size()), columns);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int column = 0; column < columns; ++column) model->setItem(row, column, new QStandardItem);
    }
    SmallDataTableOptions options;
    options.columns = shape.columns;
    options.minTableWidth = shape.minTableWidth;
    options.rowHeight = shape.rowHeight;
    options.compactBreakpoint = shape.compactBreakpoint;
    options.rowHeights = shape.rowHeights;
    options.virtualized = shape.rowHeights.empty();
    options.maxBodyHeight = 560;
    std::vector<QWidget*> cards;
    for (const auto& row : rows) {
        if (row.card) cards.push_back(row.card);
    }
    // Cards only when every row has one; a partial set would hide rows.
    if (cards.size() != rows.size()) {
        for (QWidget* card : cards) delete card;
        cards.clear();
    }
    auto* empty = new QLabel(emptyText);
    empty->setObjectName(QStringLiteral("catalogue-table-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    auto* table = new SmallDataTable(model, options, empty, std::move(cards), nullptr, parent);
    model->setParent(table);
    int sticky = -1;
    for (int column = 0; column < columns; ++column) {
        if (shape.columns[static_cast<std::size_t>(column)].sticky) sticky = column;
    }
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const auto& cells = rows[static_cast<std::size_t>(row)].cells;
        for (int column = 0; column < columns && column < static_cast<int>(cells.size()); ++column) {
            QWidget* cell = cells[static_cast<std::size_t>(column)];
            if (!cell) continue;
            OperationalTableView* view =
                column == sticky && table->stickyView() ? table->stickyView() : table->scrollingView();
            view->setIndexWidget(model->index(row, column), cell);
        }
    }
    return table;
}

QWidget* catalogueTableCell(const SmallDataTable* table, int row, int column) {
    if (!table) return nullptr;
    // A lazy table makes the row when it is asked for.
    if (auto* lazy = table->findChild<CatalogueLazyRows*>(QString(), Qt::FindDirectChildrenOnly)) lazy->ensureRow(row);
    for (OperationalTableView* view : {table->stickyView(), table->scrollingView()}) {
        if (!view || !view->model()) continue;
        if (QWidget* cell = view->indexWidget(view->model()->index(row, column))) return cell;
    }
    return nullptr;
}

QWidget* makeCataloguePill(const QString& text, CataloguePillTone tone) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    auto* pill = new QLabel(text, cell);
    pill->setObjectName(QStringLiteral("catalogue-status-pill"));
    pill->setAlignment(Qt::AlignCenter);
    const bool dark = AppTheme::isDarkActive();
    QString colour;
    QString fill;
    switch (tone) {
        case CataloguePillTone::Teal:
            colour = dark ? QStringLiteral("#5eead4") : QStringLiteral("#0f766e");
            fill = QStringLiteral("rgba(20,184,166,0.14)");
            break;
        case CataloguePillTone::Amber:
            colour = dark ? QStringLiteral("#fbbf24") : QStringLiteral("#b45309");
            fill = QStringLiteral("rgba(245,158,11,0.16)");
            break;
        case CataloguePillTone::Slate:
            colour = dark ? QStringLiteral("#cbd5e1") : QStringLiteral("#475569");
            fill = QStringLiteral("rgba(100,116,139,0.16)");
            break;
    }
    pill->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:11px;padding:3px 12px;font-weight:700;}")
                            .arg(colour, fill));
    line->addWidget(pill, 0, Qt::AlignLeading | Qt::AlignVCenter);
    line->addStretch(1);
    return cell;
}

QWidget* makeCatalogueStatusPill(bool active) {
    // Teal for active, amber for anything else.
    QWidget* cell = makeCataloguePill(
        catalogueText(active ? &MemberCatalogueTexts::active : &MemberCatalogueTexts::inactive),
        active ? CataloguePillTone::Teal : CataloguePillTone::Amber);
    cell->findChild<QLabel*>()->setProperty("active", active);
    return cell;
}

AppSelectField<std::string>* makeCatalogueStatusFilter(QWidget* parent) {
    AppSelectFieldOptions options;
    options.label = catalogueText(&MemberCatalogueTexts::status);
    std::vector<AppSelectItem<std::string>> items{
        {"all", catalogueText(&MemberCatalogueTexts::allStatuses)},
        {"active", catalogueText(&MemberCatalogueTexts::active)},
        {"inactive", catalogueText(&MemberCatalogueTexts::inactive)}};
    auto* filter = new AppSelectField<std::string>(options, std::move(items), std::string("all"), {}, parent);
    // Choosing sets the value; clearing gives "all".
    filter->setOnChanged([filter](std::optional<std::string> value) { filter->setValue(value.value_or("all")); });
    return filter;
}

QPushButton* addCatalogueDialogHeader(QDialog* dialog, QBoxLayout* column, const QString& title, QWidget* extra,
                                      int extraWidth) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("catalogue-dialog-title"));
    AppTheme::setTextRole(heading, TextRole::TitleLarge);
    grid->addWidget(heading, 0, 0);
    grid->setColumnStretch(0, 1);
    auto* close = new QPushButton(dialog);
    close->setObjectName(QStringLiteral("catalogue-dialog-close"));
    close->setIcon(ControlIcons::icon(ControlIcons::close(18, QColor(0x64, 0x74, 0x8b))));
    close->setToolTip(catalogueText(&MemberCatalogueTexts::close));
    close->setAutoDefault(false);
    AppTheme::setButtonVariant(close, ButtonVariant::Text);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    grid->addWidget(close, 0, 2, Qt::AlignTop);
    column->addLayout(grid);
    if (!extra) return close;
    extra->setParent(dialog);
    grid->addWidget(extra, 0, 1);
    QPointer<QWidget> held(extra);
    WidthWatch::follow(dialog, [grid, held, extraWidth](int width) {
        if (!held) return;
        const bool narrow = width < 640;
        grid->removeWidget(held);
        if (narrow) {
            held->setMinimumWidth(0);
            held->setMaximumWidth(QWIDGETSIZE_MAX);
            grid->addWidget(held, 1, 0, 1, 3);
        } else {
            held->setFixedWidth(extraWidth);
            grid->addWidget(held, 0, 1);
        }
    });
    return close;
}

QWidget* makeCatalogueActionMenu(TableActionItems items, const QString& rowTitle) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    TableActionMenuOptions options;
    options.label = catalogueText(&MemberCatalogueTexts::actions) + QStringLiteral(": ") + rowTitle;
    line->addWidget(new TableActionMenu(std::move(items), options, cell), 0, Qt::AlignCenter);
    return cell;
}

namespace {

// A checkable pill (a chip) or a wide box (a tile) with a check mark while selected.
QPushButton* makeCatalogueChoice(const QString& label, bool selected, bool tile, QWidget* parent) {
    auto* choice = new QPushButton(label, parent);
    choice->setCheckable(true);
    choice->setChecked(selected);
    choice->setAutoDefault(false);
    choice->setCursor(Qt::PointingHandCursor);
    choice->setSizePolicy(tile ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    const bool dark = AppTheme::isDarkActive();
    const QString teal = dark ? QStringLiteral("#5eead4") : QStringLiteral("#0f766e");
    const QString border = dark ? QStringLiteral("#2E394D") : QStringLiteral("#CBD5E1");
    const QString text = dark ? QStringLiteral("#E2E8F0") : QStringLiteral("#334155");
    // A tile's caption starts on the reading side ("left" is mirrored in right-to-left); a chip's is
    // centred.
    const QString align = tile ? QStringLiteral("left") : QStringLiteral("center");
    const QString shape = tile ? QStringLiteral("border-radius: 12px; padding: 10px 14px; min-height: 22px;"
                                                " background: rgba(100,116,139,0.07);")
                               : QStringLiteral("border-radius: 14px; padding: 4px 12px; min-height: 18px;");
    const QString focusPadding = tile ? QStringLiteral("9px 13px") : QStringLiteral("3px 11px");
    choice->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; %4 font-weight: 600;"
                       " text-align: %5; }"
                       " QPushButton:checked { background: rgba(20,184,166,0.16); color: %3; border-color: %3; }"
                       " QPushButton:disabled { color: rgba(100,116,139,0.55); border-color: rgba(100,116,139,0.25); }"
                       " QPushButton:checked:disabled { color: %3; background: rgba(20,184,166,0.10); }"
                       " QPushButton:focus { border: 2px solid %3; padding: %6; }")
            .arg(text, border, teal, shape, align, focusPadding));
    // The check mark follows the state (a tile draws its own mark).
    if (!tile) {
        const auto mark = [choice, teal] {
            choice->setIcon(choice->isChecked() ? ControlIcons::icon(ControlIcons::check(14, QColor(teal))) : QIcon());
        };
        QObject::connect(choice, &QPushButton::toggled, choice, mark);
        mark();
    }
    return choice;
}

}  // namespace

QPushButton* makeCatalogueChip(const QString& label, bool selected, QWidget* parent) {
    return makeCatalogueChoice(label, selected, false, parent);
}

QPushButton* makeCatalogueTile(const QString& label, bool on, QWidget* parent) {
    // The caption and the mark are labels of their own, so both start on the reading side in
    // either direction; the button's own text stays empty.
    QPushButton* tile = makeCatalogueChoice(QString(), on, true, parent);
    tile->setAccessibleName(label);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    auto* mark = new QLabel(tile);
    mark->setObjectName(QStringLiteral("catalogue-tile-mark"));
    auto* caption = new QLabel(label, tile);
    caption->setObjectName(QStringLiteral("catalogue-tile-caption"));
    caption->setAlignment(readingSideAlignment());
    for (QLabel* part : {mark, caption}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark);
    row->addWidget(caption, 1);
    const bool dark = AppTheme::isDarkActive();
    const QColor teal = dark ? QColor(0x5e, 0xea, 0xd4) : QColor(0x0f, 0x76, 0x6e);
    const QString text = dark ? QStringLiteral("#E2E8F0") : QStringLiteral("#334155");
    // A check mark and teal while on; an empty box while off, so the tile reads as a switch.
    const auto follow = [tile, mark, caption, teal, text] {
        const bool checked = tile->isChecked();
        if (checked) {
            mark->setPixmap(ControlIcons::check(16, teal));
        } else {
            QPixmap box(32, 32);
            box.fill(Qt::transparent);
            QPainter painter(&box);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(0x94, 0xa3, 0xb8), 3));
            painter.drawRoundedRect(QRectF(4, 4, 24, 24), 6, 6);
            painter.end();
            box.setDevicePixelRatio(2.0);
            mark->setPixmap(box);
        }
        caption->setStyleSheet(QStringLiteral("color:%1;font-weight:600;background:transparent;")
                                   .arg(checked ? teal.name() : text));
    };
    QObject::connect(tile, &QPushButton::toggled, tile, follow);
    follow();
    return tile;
}

CatalogueEditorTabs::CatalogueEditorTabs(const QString& semanticLabel, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _strip = new WorkspaceSectionTabs(semanticLabel, {}, QStringLiteral("0"),
                                      [this](const QString& value) { setCurrentIndex(value.toInt()); }, this);
    _strip->setObjectName(QStringLiteral("catalogue-editor-tabs"));
    column->addWidget(_strip);
    _pages = new QStackedWidget(this);
    column->addWidget(_pages, 1);
}

void CatalogueEditorTabs::addTab(QWidget* page, const QString& label) {
    _items.push_back({QString::number(_pages->count()), label});
    // Each tab's content scrolls on its own, so a short dialog keeps the strip and its buttons in view.
    auto* area = new QScrollArea(_pages);
    area->setObjectName(QStringLiteral("catalogue-editor-tab-scroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(page);
    _pages->addWidget(area);
    _strip->setItems(_items);
}

void CatalogueEditorTabs::setCurrentIndex(int index) {
    if (index < 0 || index >= _pages->count()) return;
    _pages->setCurrentIndex(index);
    _strip->setValue(QString::number(index));
}

int CatalogueEditorTabs::currentIndex() const { return _pages->currentIndex(); }

int CatalogueEditorTabs::count() const { return _pages->count(); }

}  // namespace shelvora
