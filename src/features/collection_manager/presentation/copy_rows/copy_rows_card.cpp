#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "features/collection_manager/domain/copy_rows_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_copy_entry.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

QString cardText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const CopyRowsTexts& cardTexts() { return copyRowsTexts(LocalizationScope::current()); }

QString fieldKeyOf(const Json& field) { return QString::fromStdString(material_json::trimmedText(field, "key")); }

// Catches Up and Down in the count box.
class CountKeys : public QObject {
public:
    CountKeys(std::function<void(int)> step, QObject* parent) : QObject(parent), _step(std::move(step)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                _step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> _step;
};

// Moves the focus to the next control after `from` that takes the Tab key.
void focusNextCopyControl(QWidget* from) {
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace

std::vector<Json> copyRowsColumns(const std::vector<Json>& copyFields, const std::vector<CopyLibraryOption>& libraries,
                                  const QString& libraryLabel) {
    std::vector<Json> columns;
    if (!libraries.empty()) {
        Json items = Json::array();
        for (const auto& library : libraries) items.push_back(Json{{"value", library.id}, {"label", library.name}});
        columns.push_back(Json{{"key", "libraryId"},
                               {"label", libraryLabel.toStdString()},
                               {"type", "Dropdown"},
                               {"required", true},
                               {"optionItems", std::move(items)}});
    }
    for (const Json& field : copyFields) {
        const std::string key = material_json::trimmedText(field, "key");
        if (material_json::member(field, "visible") == Json(false) || key == "branch" || key == "collection") continue;
        columns.push_back(field);
    }
    return columns;
}

CopyRowsCard::CopyRowsCard(AddItemCopyRows& rows, Options options, QWidget* parent)
    : QFrame(parent), _rows(rows), _options(std::move(options)) {
    const CopyRowsTexts& texts = cardTexts();
    setObjectName(QStringLiteral("copy-rows-card"));
    AppTheme::setCard(this);
    _columns = copyRowsColumns(_options.copyFields, _rows.libraries(), cardText(texts.library));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto* title = new QLabel(_options.title, this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    column->addWidget(title);
    auto* shared = new QLabel(cardText(texts.sharedDetails), this);
    QFont bold = shared->font();
    bold.setBold(true);
    shared->setFont(bold);
    column->addWidget(shared);
    auto* hint = new QLabel(cardText(texts.sharedHint), this);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint);

    _sharedArea = new QWidget(this);
    _sharedGrid = new QGridLayout(_sharedArea);
    _sharedGrid->setContentsMargins(0, 0, 0, 0);
    _sharedGrid->setHorizontalSpacing(10);
    _sharedGrid->setVerticalSpacing(10);
    column->addWidget(_sharedArea);
    buildSharedGrid();

    auto* previewRow = new QHBoxLayout;
    _previewMessage = new QLabel(this);
    _previewMessage->setObjectName(QStringLiteral("copy-rows-preview-message"));
    _previewMessage->setWordWrap(true);
    previewRow->addWidget(_previewMessage, 1);
    _retryPreview = new QPushButton(cardText(texts.retryPreview), this);
    AppTheme::setButtonVariant(_retryPreview, ButtonVariant::Text);
    connect(_retryPreview, &QPushButton::clicked, this, &CopyRowsCard::runPreview);
    previewRow->addWidget(_retryPreview);
    column->addLayout(previewRow);

    CopyRowsTable::Callbacks callbacks;
    callbacks.onCellChanged = [this](std::size_t row, const std::string& key, const Json& value) {
        if (_rows.rows().size() == 1) {
            _rows.updateCopyDefaults(key, value);
        } else {
            _rows.updateCopyRow(row, key, value);
        }
        changed();
    };
    callbacks.onDuplicate = [this](std::size_t row) {
        _rows.duplicateCopyRow(row);
        changed();
    };
    callbacks.onClear = [this](std::size_t row) {
        _rows.clearCopyRow(row);
        changed();
    };
    callbacks.onDelete = [this](std::size_t row) {
        _rows.deleteCopyRow(row);
        changed();
    };
    callbacks.onAppendRow = [this] {
        _rows.appendCopyRowFromDefaults();
        changed();
    };
    callbacks.onAccessionSettings = _options.onAccessionSettings;
    callbacks.onBarcodeSettings = _options.onBarcodeSettings;
    _table = new CopyRowsTable(_columns, &_options.context, std::move(callbacks), this);
    _table->setMinimumHeight(360);
    column->addWidget(_table, 1);
    refresh();
}

void CopyRowsCard::buildSharedGrid() {
    const CopyRowsTexts& texts = cardTexts();
    for (const Json& field : _columns) {
        const QString key = fieldKeyOf(field);
        auto* holder = new QWidget(_sharedArea);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        CompactCopyField::Options options;
        options.field = field;
        options.value = Json("");
        options.accession = _rows.accessionSettings();
        options.barcode = _rows.barcodeSettings();
        options.onChanged = [this, key](const Json& value) {
            _rows.updateCopyDefaults(key.toStdString(), value);
            changed();
        };
        options.onAccessionSettings = _options.onAccessionSettings;
        options.onBarcodeSettings = _options.onBarcodeSettings;
        options.onSubmitted = [holder](const QString&) {
            if (QWidget* current = QApplication::focusWidget(); current && holder->isAncestorOf(current)) {
                focusNextCopyControl(current);
            }
        };
        options.context = &_options.context;
        auto* cell = new CompactCopyField(std::move(options));
        cell->setObjectName(QStringLiteral("shared:") + key);
        stack->addWidget(new CopyFieldValidation(cell, holder));
        auto* apply = new QPushButton(cardText(texts.applyToAll), holder);
        apply->setObjectName(QStringLiteral("apply-to-all-") + key);
        AppTheme::setButtonVariant(apply, ButtonVariant::Text);
        apply->hide();
        connect(apply, &QPushButton::clicked, this, [this, key] {
            QPointer<CopyRowsCard> self(this);
            const bool confirmed = _options.confirmApplyToAll
                                       ? _options.confirmApplyToAll(this)
                                       : QMessageBox::question(this, cardText(cardTexts().applyToAll),
                                                               cardText(cardTexts().applyToAll)) == QMessageBox::Yes;
            if (!self || !confirmed) return;
            const Json shared = _rows.sharedValues();
            const std::string name = key.toStdString();
            _rows.updateCopyDefaults(name, shared.contains(name) ? shared.at(name) : Json(""), true);
            changed();
        });
        stack->addWidget(apply);
        _sharedFields[key] = cell;
        _applyButtons[key] = apply;
        _sharedCells.push_back(holder);
    }

    _countControls = new QWidget(_sharedArea);
    _countControls->setObjectName(QStringLiteral("copy-count-controls"));
    auto* row = new QHBoxLayout(_countControls);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    const QString countLabel = cardText(texts.copyCount);
    _decrease = new QToolButton(_countControls);
    _decrease->setObjectName(QStringLiteral("copy-count-decrease"));
    _decrease->setText(QStringLiteral("\u2212"));
    _decrease->setToolTip(countLabel + QStringLiteral(" \u2212"));
    connect(_decrease, &QToolButton::clicked, this, [this] { stepCount(-1); });
    _count = new QLineEdit(_countControls);
    field_limits::limitField(_count, field_bounds::TextKind::Number);
    _count->setObjectName(QStringLiteral("copy-entry-count"));
    _count->setAccessibleName(countLabel);
    _count->setPlaceholderText(countLabel);
    _count->setFixedWidth(136);
    _count->setAlignment(Qt::AlignCenter);
    _count->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), _count));
    _count->installEventFilter(new CountKeys([this](int delta) { stepCount(delta); }, _count));
    connect(_count, &QLineEdit::textEdited, this, &CopyRowsCard::countTyped);
    connect(_count, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const long long typed = _count->text().toLongLong(&ok);
        const long long count = std::clamp(ok ? typed : _rows.copyCount(), AddItemCopyRows::kMinimumCopyCount,
                                           AddItemCopyRows::kMaximumCopyCount);
        _count->setText(QString::number(count));
        _rows.updateCopyCount(count);
        changed();
        focusNextCopyControl(_count);
    });
    _increase = new QToolButton(_countControls);
    _increase->setObjectName(QStringLiteral("copy-count-increase"));
    _increase->setText(QStringLiteral("+"));
    _increase->setToolTip(countLabel + QStringLiteral(" +"));
    connect(_increase, &QToolButton::clicked, this, [this] { stepCount(1); });
    for (QToolButton* button : {_decrease, _increase}) {
        button->setFixedSize(36, 36);
        button->setAccessibleName(button->toolTip());
    }
    row->addWidget(_decrease);
    row->addWidget(_count);
    row->addWidget(_increase);
    layoutSharedGrid();
}

void CopyRowsCard::layoutSharedGrid() {
    const int w = _sharedArea->width() > 0 ? _sharedArea->width() : width();
    const int columns = w >= 760 ? 3 : (w >= 480 ? 2 : 1);
    if (columns == _sharedColumns) return;
    _sharedColumns = columns;
    for (QWidget* cell : _sharedCells) _sharedGrid->removeWidget(cell);
    _sharedGrid->removeWidget(_countControls);
    int index = 0;
    for (QWidget* cell : _sharedCells) {
        _sharedGrid->addWidget(cell, index / columns, index % columns, Qt::AlignTop);
        ++index;
    }
    // Empty places fill the last line, so the count controls always take its last column.
    _sharedGrid->addWidget(_countControls, index / columns, columns - 1, Qt::AlignBottom);
    for (int c = 0; c < 3; ++c) _sharedGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

void CopyRowsCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutSharedGrid();
}

CompactCopyField* CopyRowsCard::sharedCell(const QString& key) const {
    const auto found = _sharedFields.find(key);
    return found == _sharedFields.end() ? nullptr : found->second;
}

QPushButton* CopyRowsCard::applyToAllButton(const QString& key) const {
    const auto found = _applyButtons.find(key);
    return found == _applyButtons.end() ? nullptr : found->second;
}

void CopyRowsCard::refreshShared() {
    const Json rows = _rows.rows();
    const Json shared = _rows.sharedValues();
    const Json& shown = rows.size() == 1 ? rows[0] : shared;
    for (const auto& [key, cell] : _sharedFields) {
        const std::string name = key.toStdString();
        const Json value = shown.contains(name) ? shown.at(name) : Json("");
        cell->setValue(value);
        bool differs = false;
        if (rows.size() >= 2 && !collection_entry::isCopyIdentifierField(name)) {
            const Json sharedValue = shared.contains(name) ? shared.at(name) : Json(nullptr);
            for (const Json& row : rows) {
                if (collection_entry::copyValueDiffers(row.contains(name) ? row.at(name) : Json(nullptr), sharedValue)) {
                    differs = true;
                    break;
                }
            }
        }
        _applyButtons[key]->setVisible(differs);
    }
    const long long count = _rows.copyCount();
    // While the user types in the box its text stays (0 typed changes nothing until Enter).
    if (!_count->hasFocus()) _count->setText(QString::number(count));
    _decrease->setEnabled(count > AddItemCopyRows::kMinimumCopyCount);
    _increase->setEnabled(count < AddItemCopyRows::kMaximumCopyCount);
}

void CopyRowsCard::refresh() {
    refreshShared();
    _table->setRows(_rows.rows(), _rows.accessionSettings(), _rows.barcodeSettings(), _rows.copyFieldErrors());
    const CopyRowsTexts& texts = cardTexts();
    const bool failed = _rows.previewFailed() && _rows.accessionSettings().autoGenerate;
    _previewMessage->setText(failed ? cardText(texts.previewFailed)
                                    : (_rows.previewLoading() ? cardText(texts.loading) : QString()));
    _previewMessage->setStyleSheet(failed ? QStringLiteral("color: %1;").arg(QColor(AppColors::error).name()) : QString());
    _previewMessage->setVisible(!_previewMessage->text().isEmpty());
    _retryPreview->setVisible(failed);
}

void CopyRowsCard::changed() {
    emit edited();
    if (_rows.takePreviewDue()) {
        runPreview();
    } else {
        refresh();
    }
    emit valuesChanged();
}

void CopyRowsCard::runPreview() {
    auto request = _rows.refreshAccessionPreview();
    refresh();
    if (!request || !_options.previewNumbers) {
        if (request) {
            _rows.failAccessionPreview(request->generation);
            refresh();
        }
        emit valuesChanged();
        return;
    }
    const std::uint64_t generation = request->generation;
    QPointer<CopyRowsCard> self(this);
    _previewRunning = true;
    runInBackground(
        this, [numbers = _options.previewNumbers, request = *request] { return numbers(request); },
        [self, generation](std::vector<std::string> numbers) {
            if (!self) return;
            self->_previewRunning = false;
            if (numbers.size() != self->_rows.rows().size()) {
                SupportLogger::log("Accession preview did not return one nonblank value per copy row.");
            }
            self->_rows.acceptAccessionPreview(generation, numbers);
            self->refresh();
            emit self->valuesChanged();
        },
        [self, generation](std::exception_ptr failure) {
            if (!self) return;
            self->_previewRunning = false;
            SupportLogger::log("Accession preview refresh failed: " + failureLogText(failure));
            self->_rows.failAccessionPreview(generation);
            self->refresh();
            emit self->valuesChanged();
        },
        {.sequence = &_previews});
}

void CopyRowsCard::countTyped(const QString& text) {
    bool ok = false;
    const long long typed = text.toLongLong(&ok);
    if (!ok || typed < AddItemCopyRows::kMinimumCopyCount || typed > AddItemCopyRows::kMaximumCopyCount) return;
    if (typed == _rows.copyCount() && static_cast<long long>(_rows.rows().size()) == typed) return;
    _rows.updateCopyCount(typed);
    changed();
}

void CopyRowsCard::stepCount(int delta) {
    const long long count = std::clamp(_rows.copyCount() + delta, AddItemCopyRows::kMinimumCopyCount,
                                       AddItemCopyRows::kMaximumCopyCount);
    _count->setText(QString::number(count));
    _rows.updateCopyCount(count);
    changed();
}

void CopyRowsCard::editCopy(std::size_t row, const QString& key) {
    QPointer<CopyRowsCard> self(this);
    QTimer::singleShot(0, this, [self, row, key] {
        if (self) self->_table->focusField(row, key);
    });
}

}  // namespace shelvora

#include "moc_copy_rows_card.cpp"
