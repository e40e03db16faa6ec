#include "features/collection_manager/presentation/entry_forms/isbn_entry_field.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QStringList>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/collection_manager/domain/isbn_value.h"
#include "features/collection_manager/presentation/entry_forms/field_search_button.h"

namespace shelvora {
namespace {

IsbnValue isbnOfText(const QString& text) { return normalizeIsbnValue(nlohmann::ordered_json(text.toStdString())); }

QLabel* isbnPreviewBox(QWidget* parent, const QString& caption, QLabel** valueLabel) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("isbnVersionPreview"));
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    box->setStyleSheet(QStringLiteral("QFrame#isbnVersionPreview{border:1px solid %1;border-radius:10px;}")
                           .arg(QColor::fromRgba(colours.border).name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    auto* captionLabel = new QLabel(caption, box);
    captionLabel->setStyleSheet(QStringLiteral("color:%1;font-size:10px;font-weight:600;")
                                    .arg(QColor::fromRgba(colours.mutedText).name()));
    *valueLabel = new QLabel(QStringLiteral("-"), box);
    layout->addWidget(captionLabel);
    layout->addWidget(*valueLabel);
    return captionLabel;
}

}  // namespace

IsbnEntryField::IsbnEntryField(Options options, const nlohmann::ordered_json& value, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    _lastExternalInput = QString::fromStdString(normalizeIsbnValue(value).input);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new RequiredFieldLabel(_options.label, _options.required, this));

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    _line = new QLineEdit(_lastExternalInput, this);
    _line->setPlaceholderText(QStringLiteral("978..."));
    _badge = new QLabel(_line);
    _badge->setObjectName(QStringLiteral("isbnBadge"));
    _badge->setStyleSheet(QStringLiteral("QLabel#isbnBadge{background:%1;color:white;border-radius:8px;padding:1px 6px;"
                                         "font-size:10px;font-weight:700;}")
                              .arg(QColor::fromRgba(AppColors::brandTeal).name()));
    auto* badgeLayout = new QHBoxLayout(_line);
    badgeLayout->setContentsMargins(kBadgeInset, 0, kBadgeInset, 0);
    badgeLayout->addStretch(1);
    badgeLayout->addWidget(_badge);
    row->addWidget(_line, 1);
    if (_options.onSearch) {
        _search = new FieldSearchButton(LocalizationScope::text(texts.search), [this] { searchCurrentValue(); }, this);
        row->addWidget(_search);
    }
    column->addLayout(row);

    _notes = new QLabel(this);
    _notes->setWordWrap(true);
    _notes->setTextFormat(Qt::RichText);
    column->addWidget(_notes);

    auto* previews = new QHBoxLayout();
    previews->setSpacing(8);
    isbnPreviewBox(this, QStringLiteral("ISBN-10"), &_isbn10);
    isbnPreviewBox(this, QStringLiteral("ISBN-13"), &_isbn13);
    previews->addWidget(_isbn10->parentWidget(), 1);
    previews->addWidget(_isbn13->parentWidget(), 1);
    column->addLayout(previews);

    connect(_line, &QLineEdit::textEdited, this, [this] { scheduleCommit(); });
    connect(_line, &QLineEdit::returnPressed, this, [this] {
        if (_options.onSearch) searchCurrentValue();
    });
    setFocusProxy(_line);
    refreshFeedback();
}

QString IsbnEntryField::text() const { return _line->text(); }
QString IsbnEntryField::isbn10Preview() const { return _isbn10->text(); }
QString IsbnEntryField::isbn13Preview() const { return _isbn13->text(); }

void IsbnEntryField::setSearching(bool searching) {
    if (_search) _search->setBusy(searching);
}

void IsbnEntryField::scheduleCommit() {
    _lastExternalInput = _line->text();
    _commitTimer.start(kCommitDelayMs, [this] { commitPendingValue(); });
    refreshFeedback();
}

void IsbnEntryField::commitPendingValue() {
    _commitTimer.cancel();
    _lastExternalInput = _line->text();
    if (_options.onChanged) _options.onChanged(isbnOfText(_line->text()).toJson());
}

void IsbnEntryField::searchCurrentValue() {
    commitPendingValue();
    const IsbnValue isbn = isbnOfText(_line->text());
    if (_options.onSearch) _options.onSearch(QString::fromStdString(isbn.clean.empty() ? isbn.input : isbn.clean));
}

void IsbnEntryField::setValue(const nlohmann::ordered_json& value) {
    if (_commitTimer.isActive()) return;
    const QString external = QString::fromStdString(normalizeIsbnValue(value).input);
    if (external != _lastExternalInput && external != _line->text()) {
        _line->setText(external);
        _line->setCursorPosition(static_cast<int>(external.size()));
        refreshFeedback();
    }
    _lastExternalInput = external;
}

// The badge sits inside the input at its trailing end (the left in right-to-left): the text keeps
// clear of that end so a long number is never drawn under the badge.
void IsbnEntryField::reserveBadgeSpace() {
    const int reserved = _badge->isVisibleTo(_line) ? _badge->sizeHint().width() + kBadgeInset : 0;
    if (layoutDirection() == Qt::RightToLeft) {
        _line->setTextMargins(reserved, 0, 0, 0);
    } else {
        _line->setTextMargins(0, 0, reserved, 0);
    }
}

void IsbnEntryField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) reserveBadgeSpace();
}

void IsbnEntryField::refreshFeedback() {
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    const IsbnValue isbn = isbnOfText(_line->text());
    const QString version = QString::fromStdString(isbn.version);
    _badge->setVisible(isbn.isValid());
    _badge->setText(QStringLiteral("ISBN-") + version);
    reserveBadgeSpace();

    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    QStringList notes;
    if (isbn.isValid()) {
        notes << QStringLiteral("<span style='color:%1'>%2%3</span>")
                     .arg(QColor::fromRgba(AppColors::brandTeal).name(), LocalizationScope::text(texts.detectedIsbn), version);
        QString other;
        if (isbn.version == "10") other = QStringLiteral("ISBN-13: ") + QString::fromStdString(isbn.isbn13);
        if (isbn.version == "13" && !isbn.isbn10.empty()) other = QStringLiteral("ISBN-10: ") + QString::fromStdString(isbn.isbn10);
        if (!other.isEmpty()) {
            notes << QStringLiteral("<span style='color:%1'>%2</span>").arg(QColor::fromRgba(colours.mutedText).name(), other);
        }
    } else if (!_line->text().isEmpty() && isbn.clean.size() >= 10) {
        notes << QStringLiteral("<span style='color:%1'>%2</span>")
                     .arg(QColor::fromRgba(AppColors::error).name(), LocalizationScope::text(texts.checkIsbn));
    }
    _notes->setText(QStringLiteral("<b>") + notes.join(QStringLiteral("&nbsp;&nbsp;")) + QStringLiteral("</b>"));
    _notes->setVisible(!notes.isEmpty());
    _isbn10->setText(isbn.isbn10.empty() ? QStringLiteral("-") : QString::fromStdString(isbn.isbn10));
    _isbn13->setText(isbn.isbn13.empty() ? QStringLiteral("-") : QString::fromStdString(isbn.isbn13));
}

}  // namespace shelvora

#include "moc_isbn_entry_field.cpp"
