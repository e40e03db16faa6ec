#include "features/library_locations/presentation/location_dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/shelf_location_texts.h"
#include "core/theme/app_theme.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/library_locations/domain/shelf_location_rules.h"
#include "features/library_locations/presentation/location_picture.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

// The preview spans the form's 560 less its margins.
constexpr int kLocationPreviewWidth = 536;

}  // namespace

const ShelfLocationTexts& shelfScreenTexts() { return shelfLocationTexts(LocalizationScope::current().language()); }
QString shelfScreenText(std::string_view text) { return LocalizationScope::text(text); }

QString shelfFailureText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        QString text = QString::fromUtf8(failure.what());
        if (text.startsWith(QStringLiteral("Bad state: "))) text = text.mid(11);
        return text;
    } catch (...) {
    }
    return {};
}

std::string shelfOrganizationId(AppConfig& config) {
    try {
        return collectionRepositoryOrganizationId(CollectionRepositoryBackend::forAppConfig(config, nullptr));
    } catch (const std::exception&) {
        return std::string();
    }
}

LocationFormDialog::LocationFormDialog(std::optional<nlohmann::ordered_json> location, ChooseImage chooseImage,
                                       QWidget* parent)
    : QDialog(parent), _location(std::move(location)), _chooseImage(std::move(chooseImage)) {
    const ShelfLocationTexts& t = shelfScreenTexts();
    setObjectName(QStringLiteral("shelf-location-form"));
    setWindowTitle(shelfScreenText(_location ? t.editTitle : t.addTitle));
    setMinimumWidth(560);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(shelfScreenText(_location ? t.editTitle : t.addTitle), this);
    title->setObjectName(QStringLiteral("shelf-location-form-title"));
    QFont heading = title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    heading.setBold(true);
    title->setFont(heading);
    column->addWidget(title);
    const nlohmann::ordered_json original = _location.value_or(nlohmann::ordered_json::object());
    const auto field = [&](std::string_view label, QWidget* editor) {
        column->addWidget(new QLabel(shelfScreenText(label), this));
        column->addWidget(editor);
    };
    _code = new QLineEdit(QString::fromStdString(shelf_locations::memberText(original, "code")), this);
    field_limits::limitField(_code, "Code", field_bounds::TextKind::Name);
    _code->setObjectName(QStringLiteral("shelf-location-code"));
    field(t.codeLabel, _code);
    _name = new QLineEdit(QString::fromStdString(shelf_locations::memberText(original, "name")), this);
    field_limits::limitField(_name, "Name", field_bounds::TextKind::Name);
    _name->setObjectName(QStringLiteral("shelf-location-name"));
    field(t.nameLabel, _name);
    _description = new QPlainTextEdit(QString::fromStdString(shelf_locations::memberText(original, "description")), this);
    field_limits::limitField(_description, "Description", field_bounds::TextKind::Notes);
    _description->setObjectName(QStringLiteral("shelf-location-description"));
    _description->setFixedHeight(_description->fontMetrics().lineSpacing() * 4 + 16);
    field(t.descriptionLabel, _description);
    _picture = new QPushButton(this);
    _picture->setObjectName(QStringLiteral("shelf-location-picture"));
    column->addWidget(_picture, 0, Qt::AlignLeading);
    _previewBox = new QWidget(this);
    _previewBox->setObjectName(QStringLiteral("shelf-location-preview"));
    _previewBox->setFixedHeight(220);
    auto* previewLayout = new QVBoxLayout(_previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_previewBox);
    _remove = new QPushButton(shelfScreenText(t.removeImage), this);
    _remove->setObjectName(QStringLiteral("shelf-location-remove-picture"));
    _remove->setFlat(true);
    _remove->setStyleSheet(QStringLiteral("color: #DC2626;"));
    column->addWidget(_remove, 0, Qt::AlignLeading);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(shelfScreenText(t.cancel), this);
    cancel->setObjectName(QStringLiteral("shelf-location-cancel"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    _save = new QPushButton(shelfScreenText(t.save), this);
    _save->setObjectName(QStringLiteral("shelf-location-save"));
    _save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);

    connect(_code, &QLineEdit::textChanged, this, &LocationFormDialog::refresh);
    connect(_name, &QLineEdit::textChanged, this, &LocationFormDialog::refresh);
    connect(_description, &QPlainTextEdit::textChanged, this, &LocationFormDialog::refresh);
    connect(_picture, &QPushButton::clicked, this, &LocationFormDialog::choosePicture);
    connect(_remove, &QPushButton::clicked, this, &LocationFormDialog::removePicture);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, &LocationFormDialog::save);
    _code->setFocus();
    refresh();
}

void LocationFormDialog::choosePicture() {
    if (!_chooseImage) return;
    const auto chosen = _chooseImage(this);
    if (!chosen || chosen->trimmed().isEmpty()) return;
    _imagePath = *chosen;
    _removeImage = false;
    refresh();
}

void LocationFormDialog::removePicture() {
    _removeImage = true;
    _imagePath.reset();
    refresh();
}

void LocationFormDialog::save() {
    shelf_locations::LocationFormState state{_code->text().toStdString(), _name->text().toStdString(),
                                             _description->toPlainText().toStdString(), _imagePath.has_value(),
                                             _removeImage};
    if (!shelf_locations::locationFormCanSave(_location, state)) return;
    _values = LocationFormValues{_code->text().trimmed().toStdString(), _name->text().trimmed().toStdString(),
                                 _description->toPlainText().trimmed().toStdString(),
                                 _imagePath ? std::optional<std::string>(_imagePath->toStdString()) : std::nullopt,
                                 _removeImage};
    accept();
}

void LocationFormDialog::refresh() {
    const ShelfLocationTexts& t = shelfScreenTexts();
    shelf_locations::LocationFormState state{_code->text().toStdString(), _name->text().toStdString(),
                                             _description->toPlainText().toStdString(), _imagePath.has_value(),
                                             _removeImage};
    _save->setEnabled(shelf_locations::locationFormCanSave(_location, state));
    // The last segment of the chosen path, blanks kept.
    _picture->setText(_imagePath ? QFileInfo(*_imagePath).fileName() : shelfScreenText(t.chooseImage));
    const QString stored =
        _location ? QString::fromStdString(shelf_locations::memberText(*_location, "imageUrl")) : QString();
    _remove->setVisible(_location && !stored.isEmpty() && !_removeImage);
    const bool hidden = _removeImage || (!_imagePath && stored.isEmpty());
    _previewBox->setVisible(!hidden);
    const QString source = hidden ? QString() : _imagePath ? QStringLiteral("file:") + *_imagePath : stored;
    if (source == _previewSource) return;
    // Only a change of picture rebuilds the preview (typing in the fields keeps it and its zoom).
    _previewSource = source;
    delete _preview;
    _preview = nullptr;
    if (hidden) return;
    // Decoded large enough to stay sharp at the highest zoom.
    const QSize bound(kLocationPreviewWidth * 4, 220 * 4);
    _preview = _imagePath ? LocationPictureView::chosenFile(*_imagePath, LocationPictureView::Fit::Contain, 14,
                                                            _previewBox, bound)
                          : new LocationPictureView(stored, LocationPictureView::Fit::Contain, nullptr, 14,
                                                    _previewBox, bound);
    _preview->setZoomable(true);
    _previewBox->layout()->addWidget(_preview);
}

LocationDeleteDialog::LocationDeleteDialog(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent) {
    const ShelfLocationTexts& t = shelfScreenTexts();
    setObjectName(QStringLiteral("shelf-delete-dialog"));
    setWindowTitle(title);
    setMinimumWidth(400);
    setMaximumWidth(520);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    column->addWidget(heading);
    auto* body = new QLabel(message, this);
    body->setObjectName(QStringLiteral("shelf-delete-message"));
    body->setWordWrap(true);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(shelfScreenText(t.cancel), this);
    _confirm = new QPushButton(shelfScreenText(t.deleteAction), this);
    _confirm->setObjectName(QStringLiteral("shelf-confirm-delete-action"));
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    AppTheme::setButtonVariant(_confirm, ButtonVariant::Error);
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
}

LocationBulkDeleteDialog::LocationBulkDeleteDialog(const QString& subtitle, QString code, DeleteAction action,
                                                   QWidget* parent)
    : QDialog(parent), _code(std::move(code)), _action(std::move(action)) {
    const ShelfLocationTexts& t = shelfScreenTexts();
    setObjectName(QStringLiteral("shelf-bulk-delete-dialog"));
    setWindowTitle(shelfScreenText(t.deleteSelectedTitle));
    setMinimumWidth(400);
    setMaximumWidth(520);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(shelfScreenText(t.deleteSelectedTitle), this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(new QLabel(subtitle, this));
    auto* prompt = new QLabel(shelfScreenText(t.typeToConfirm), this);
    QFont bold = prompt->font();
    bold.setBold(true);
    prompt->setFont(bold);
    column->addWidget(prompt);
    _codeLabel = new QLabel(_code, this);
    _codeLabel->setObjectName(QStringLiteral("shelf-delete-challenge"));
    _codeLabel->setAlignment(Qt::AlignCenter);
    _codeLabel->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(100,116,139,0.14); border-radius: 10px; padding: 10px; font-size: 18pt; "
        "font-weight: 900; letter-spacing: 4px; }"));
    column->addWidget(_codeLabel);
    _input = new QLineEdit(this);
    field_limits::limitField(_input, "Confirmation", field_bounds::TextKind::Name);
    _input->setObjectName(QStringLiteral("shelf-delete-challenge-input"));
    _input->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(_input);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("shelf-delete-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: #DC2626; font-weight: bold;"));
    _error->hide();
    column->addWidget(_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(shelfScreenText(t.cancel), this);
    _confirm = new QPushButton(shelfScreenText(t.confirmSelected), this);
    _confirm->setObjectName(QStringLiteral("shelf-confirm-delete-selected-action"));
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    AppTheme::setButtonVariant(_confirm, ButtonVariant::Error);
    buttons->addWidget(_cancel);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);
    connect(_input, &QLineEdit::textChanged, this, &LocationBulkDeleteDialog::refresh);
    connect(_input, &QLineEdit::returnPressed, this, &LocationBulkDeleteDialog::confirm);
    connect(_confirm, &QPushButton::clicked, this, &LocationBulkDeleteDialog::confirm);
    connect(_cancel, &QPushButton::clicked, this, &LocationBulkDeleteDialog::reject);
    _input->setFocus();
    refresh();
}

bool LocationBulkDeleteDialog::canConfirm() const {
    return !_busy && shelf_locations::matchesDeleteCode(_input->text().toStdString(), _code.toStdString());
}

void LocationBulkDeleteDialog::confirm() {
    if (!canConfirm()) return;
    _busy = true;
    _error->hide();
    refresh();
    QPointer<LocationBulkDeleteDialog> self(this);
    runInBackground(
        this, [action = _action] { action(); },
        [self] {
            if (!self) return;
            self->_busy = false;
            self->accept();
        },
        [self](std::exception_ptr error) {
            if (!self) return;
            self->_busy = false;
            self->_error->setText(
                shelfScreenText(shelfScreenTexts().deleteSelectedFailed).arg(shelfFailureText(error)));
            self->_error->show();
            self->refresh();
        });
}

void LocationBulkDeleteDialog::reject() {
    // Held open while the deletion runs (Esc included).
    if (_busy) return;
    QDialog::reject();
}

void LocationBulkDeleteDialog::refresh() {
    const ShelfLocationTexts& t = shelfScreenTexts();
    _confirm->setEnabled(canConfirm());
    _confirm->setText(shelfScreenText(_busy ? t.deleting : t.confirmSelected));
    _input->setEnabled(!_busy);
    _cancel->setEnabled(!_busy);
}

}  // namespace shelvora

#include "moc_location_dialogs.cpp"
