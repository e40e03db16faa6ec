#include "features/libraries/presentation/library_form_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/table_icons.h"
#include "core/widgets/typed_date_notice.h"
#include "features/libraries/presentation/library_manager_parts.h"
#include "features/member_types/presentation/catalogue_page_parts.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using libraries::LibraryFieldProblem;
using LibraryTexts = LibraryManagerTexts;

constexpr int kLibraryFormMaxWidth = 820;
constexpr int kLibraryFormMaxHeight = 760;
constexpr int kLibraryFormWindowMargin = 20;
constexpr int kLibraryFormTwoColumnsFrom = 620;

QString libraryFieldMessage(LibraryFieldProblem problem) {
    switch (problem) {
        case LibraryFieldProblem::InvalidDate: return libraryText(&LibraryTexts::invalidDate);
        case LibraryFieldProblem::DateOutsideWindow: return typedDateWindowText(libraryText(&LibraryTexts::closureDate));
        case LibraryFieldProblem::InvalidTime: return libraryText(&LibraryTexts::invalidTime);
        case LibraryFieldProblem::OpensNotBeforeCloses: return libraryText(&LibraryTexts::opensBeforeCloses);
        case LibraryFieldProblem::InvalidLatitude: return libraryText(&LibraryTexts::invalidLatitude);
        case LibraryFieldProblem::InvalidLongitude: return libraryText(&LibraryTexts::invalidLongitude);
        case LibraryFieldProblem::InvalidTimezone: return libraryText(&LibraryTexts::invalidTimezone);
        case LibraryFieldProblem::InvalidEmail: return libraryText(&LibraryTexts::invalidEmail);
    }
    return {};
}

// The label slot of a refused field: a weekday's two times share the day's line.
std::string libraryErrorSlot(const std::string& field) {
    const auto dot = field.find('.');
    if (dot != std::string::npos && !field.starts_with("closure.")) return field.substr(0, dot);
    return field;
}

QLabel* librarySectionHeading(std::string_view LibraryTexts::*text, QWidget* parent) {
    auto* heading = new QLabel(libraryText(text), parent);
    AppTheme::setTextRole(heading, TextRole::TitleMedium);
    heading->setAlignment(readingSideAlignment());
    return heading;
}

// The bound of a profile field: the address and links are longer than a name.
field_bounds::TextKind libraryProfileFieldKind(std::string_view key) {
    if (key == "address") return field_bounds::TextKind::PostalAddress;
    if (key == "phone") return field_bounds::TextKind::Phone;
    if (key == "email") return field_bounds::TextKind::Email;
    if (key == "website") return field_bounds::TextKind::WebAddress;
    return field_bounds::TextKind::Name;
}

QLineEdit* libraryLineEdit(const QString& text, const QString& accessible, const char* objectName, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setAccessibleName(accessible);
    return field;
}

// The profile fields in the order the form shows them, with their labels and input kinds.
struct LibraryProfileFieldShape {
    const char* key;
    std::string_view LibraryTexts::*label;
    Qt::InputMethodHints hints;
};
constexpr LibraryProfileFieldShape kLibraryProfileShapes[] = {
    {"address", &LibraryTexts::address, Qt::ImhNone},
    {"phone", &LibraryTexts::phone, Qt::ImhDialableCharactersOnly},
    {"email", &LibraryTexts::email, Qt::ImhEmailCharactersOnly},
    {"website", &LibraryTexts::website, Qt::ImhUrlCharactersOnly},
    {"timezone", &LibraryTexts::timezone, Qt::ImhNone},
    {"public_status_message", &LibraryTexts::statusMessage, Qt::ImhNone},
    {"latitude", &LibraryTexts::latitude, Qt::ImhFormattedNumbersOnly},
    {"longitude", &LibraryTexts::longitude, Qt::ImhFormattedNumbersOnly},
};

}  // namespace

LibraryFormDialog::LibraryFormDialog(const std::optional<Library>& library, const QString& descriptionHint,
                                     SaveCallback save, PickImage pickImage, QWidget* parent)
    : QDialog(parent), _state(library), _save(std::move(save)), _pickImage(std::move(pickImage)) {
    setObjectName(QStringLiteral("library-form"));
    setModal(true);
    const QString title = libraryText(library ? &LibraryTexts::editTitle : &LibraryTexts::addTitle);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(0);
    _close = addCatalogueDialogHeader(this, outer, title, nullptr, 0);
    _close->setObjectName(QStringLiteral("library-form-close"));

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("library-form-error"));
    _error->setWordWrap(true);
    _error->setTextFormat(Qt::PlainText);
    _error->setAlignment(readingSideAlignment());
    _error->setStyleSheet(QStringLiteral("color:#dc2626;font-weight:700;"));
    _error->setContentsMargins(0, 0, 0, 10);
    _error->hide();
    outer->addSpacing(12);
    outer->addWidget(_error);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("library-form-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 6, 0);
    column->setSpacing(0);

    column->addWidget(new RequiredFieldLabel(libraryText(&LibraryTexts::name), true, content));
    column->addSpacing(6);
    _name = libraryLineEdit(QString::fromStdString(_state.name()), libraryText(&LibraryTexts::name), "library-form-name", content);
    field_limits::limitField(_name, field_bounds::TextKind::Name);
    _name->setEnabled(!_state.isMainLibrary());
    column->addWidget(_name);
    column->addSpacing(14);
    column->addWidget(new RequiredFieldLabel(libraryText(&LibraryTexts::description), false, content));
    column->addSpacing(6);
    _description = new QPlainTextEdit(QString::fromStdString(_state.description()), content);
    field_limits::limitField(_description, "Description", field_bounds::TextKind::Notes);
    _description->setObjectName(QStringLiteral("library-form-description"));
    _description->setAccessibleName(libraryText(&LibraryTexts::description));
    _description->setPlaceholderText(descriptionHint);
    _description->setTabChangesFocus(true);
    const int line = _description->fontMetrics().lineSpacing();
    _description->setMinimumHeight(line * 3 + 18);
    _description->setMaximumHeight(line * 5 + 18);
    column->addWidget(_description);
    column->addSpacing(20);

    column->addWidget(librarySectionHeading(&LibraryTexts::publicProfile, content));
    column->addSpacing(12);
    column->addWidget(buildBannerBlock(content));
    column->addSpacing(14);
    column->addWidget(buildProfileFields(content));
    column->addSpacing(20);

    column->addWidget(librarySectionHeading(&LibraryTexts::weeklyHours, content));
    column->addSpacing(8);
    for (const auto weekday : libraries::kWeekdays) column->addWidget(buildDayRow(weekday, content));
    column->addSpacing(20);

    auto* closuresHeading = new QHBoxLayout;
    closuresHeading->addWidget(librarySectionHeading(&LibraryTexts::closures, content), 1);
    _addClosure = new QPushButton(libraryText(&LibraryTexts::addClosure), content);
    _addClosure->setObjectName(QStringLiteral("library-form-add-closure"));
    _addClosure->setAutoDefault(false);
    _addClosure->setStyleSheet(catalogueOutlinedButtonStyle());
    connect(_addClosure, &QPushButton::clicked, this, [this] {
        _state.addClosure();
        rebuildClosures();
        inputChanged();
        if (!_closureRows.empty()) _closureRows.back().date->setFocus();
    });
    closuresHeading->addWidget(_addClosure);
    column->addLayout(closuresHeading);
    column->addSpacing(8);
    _closureColumn = new QVBoxLayout;
    _closureColumn->setSpacing(8);
    column->addLayout(_closureColumn);
    column->addStretch(1);
    _scroll->setWidget(content);
    outer->addWidget(_scroll, 1);

    outer->addSpacing(18);
    const auto footer = addCatalogueDialogFooter(this, outer, libraryText(&LibraryTexts::cancel), libraryText(&LibraryTexts::save));
    _cancel = footer.cancel;
    _cancel->setObjectName(QStringLiteral("library-form-cancel"));
    _saveButton = footer.save;
    _saveButton->setObjectName(QStringLiteral("library-form-save"));
    connect(_saveButton, &QPushButton::clicked, this, &LibraryFormDialog::submit);

    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        _state.setName(text.toStdString());
        inputChanged();
    });
    connect(_description, &QPlainTextEdit::textChanged, this, [this] {
        _state.setDescription(_description->toPlainText().toStdString());
        inputChanged();
    });
    rebuildClosures();
    refreshImage();
    refreshButtons();
    fitToWindow();
    if (_name->isEnabled()) _name->setFocus();
}

QWidget* LibraryFormDialog::buildBannerBlock(QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(libraryText(&LibraryTexts::bannerTitle), block);
    title->setAlignment(readingSideAlignment());
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(title);
    _banner = new LibraryBannerPreview(block);
    _banner->setObjectName(QStringLiteral("library-form-banner"));
    _banner->setAccessibleName(libraryText(&LibraryTexts::chooseBanner));
    connect(_banner, &LibraryBannerPreview::clicked, this, [this] {
        if (!_saving) pickImage();
    });
    column->addWidget(_banner);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    _chooseImage = new QPushButton(libraryText(&LibraryTexts::chooseBanner), block);
    _chooseImage->setObjectName(QStringLiteral("library-form-choose-image"));
    _chooseImage->setAutoDefault(false);
    _chooseImage->setStyleSheet(catalogueOutlinedButtonStyle());
    connect(_chooseImage, &QPushButton::clicked, this, &LibraryFormDialog::pickImage);
    buttons->addWidget(_chooseImage);
    _removeImage = new QPushButton(libraryText(&LibraryTexts::removeBanner), block);
    _removeImage->setObjectName(QStringLiteral("library-form-remove-image"));
    _removeImage->setAutoDefault(false);
    AppTheme::setButtonVariant(_removeImage, ButtonVariant::Text);
    connect(_removeImage, &QPushButton::clicked, this, [this] {
        _state.removeImage();
        setError({});
        refreshImage();
        inputChanged();
    });
    buttons->addWidget(_removeImage);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return block;
}

QLabel* LibraryFormDialog::addFieldError(QVBoxLayout* column, const std::string& field, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("library-form-field-error"));
    label->setWordWrap(true);
    label->setAlignment(readingSideAlignment());
    label->setStyleSheet(QStringLiteral("color:#dc2626;font-size:12px;"));
    label->hide();
    column->addWidget(label);
    _fieldErrors[field] = label;
    return label;
}

QWidget* LibraryFormDialog::buildProfileFields(QWidget* parent) {
    auto* host = new QWidget(parent);
    _profileGrid = new QGridLayout(host);
    _profileGrid->setContentsMargins(0, 0, 0, 0);
    _profileGrid->setHorizontalSpacing(12);
    _profileGrid->setVerticalSpacing(12);
    for (const auto& shape : kLibraryProfileShapes) {
        auto* cell = new QWidget(host);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(new RequiredFieldLabel(libraryText(shape.label), false, cell));
        const std::string objectName = std::string("library-form-field-") + shape.key;
        auto* field = libraryLineEdit(QString::fromStdString(_state.profileField(shape.key)), libraryText(shape.label),
                                      objectName.c_str(), cell);
        field_limits::limitField(field, libraryProfileFieldKind(shape.key));
        field->setInputMethodHints(shape.hints);
        if (std::string_view(shape.key) == "timezone") field->setPlaceholderText(QStringLiteral("Asia/Dhaka"));
        const std::string key = shape.key;
        connect(field, &QLineEdit::textChanged, this, [this, key](const QString& text) {
            _state.setProfileField(key, text.toStdString());
            inputChanged();
        });
        column->addWidget(field);
        addFieldError(column, key, cell);
        _profileFields[key] = field;
        _profileCells.push_back(cell);
    }
    layoutProfileFields();
    return host;
}

void LibraryFormDialog::layoutProfileFields() {
    for (QWidget* cell : _profileCells) _profileGrid->removeWidget(cell);
    const int columns = _twoColumns ? 2 : 1;
    for (int index = 0; index < static_cast<int>(_profileCells.size()); ++index) {
        _profileGrid->addWidget(_profileCells[index], index / columns, index % columns);
    }
    _profileGrid->setColumnStretch(0, 1);
    _profileGrid->setColumnStretch(1, _twoColumns ? 1 : 0);
}

QWidget* LibraryFormDialog::buildDayRow(std::string_view weekday, QWidget* parent) {
    const std::string key(weekday);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("library-form-day"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    // The day's name is the same in every language, as the stored keys are.
    QString label = QString::fromStdString(key);
    label[0] = label[0].toUpper();
    auto* name = new QLabel(label, row);
    name->setMinimumWidth(110);
    name->setStyleSheet(QStringLiteral("font-weight:700;"));
    line->addWidget(name);
    DayRow day;
    day.open = new QCheckBox(row);
    day.open->setObjectName(QString::fromStdString("library-form-day-" + key));
    day.open->setChecked(_state.isOpen(key));
    day.open->setMinimumWidth(96);
    line->addWidget(day.open);
    day.times = new QWidget(row);
    auto* times = new QHBoxLayout(day.times);
    times->setContentsMargins(0, 0, 0, 0);
    times->setSpacing(8);
    const auto timeField = [&](std::string_view LibraryTexts::*caption, const std::string& value, const std::string& objectName) {
        auto* title = new QLabel(libraryText(caption), day.times);
        times->addWidget(title);
        auto* field = libraryLineEdit(QString::fromStdString(value), libraryText(caption) + QStringLiteral(" ") + label,
                                      objectName.c_str(), day.times);
        field_limits::limitField(field, field_bounds::TextKind::Number);
        field->setPlaceholderText(QStringLiteral("HH:MM"));
        field->setMaxLength(5);
        field->setFixedWidth(86);
        field->setInputMethodHints(Qt::ImhTime);
        times->addWidget(field);
        return field;
    };
    day.opens = timeField(&LibraryTexts::opens, _state.opens(key), "library-form-opens-" + key);
    day.closes = timeField(&LibraryTexts::closes, _state.closes(key), "library-form-closes-" + key);
    line->addWidget(day.times);
    line->addStretch(1);
    column->addLayout(line);
    addFieldError(column, key, row);
    connect(day.open, &QCheckBox::toggled, this, [this, key](bool open) {
        _state.setOpen(key, open);
        DayRow& shown = _days[key];
        if (open) {
            // The times typed before the day was closed come back.
            const QSignalBlocker opensBlocker(shown.opens);
            const QSignalBlocker closesBlocker(shown.closes);
            shown.opens->setText(QString::fromStdString(_state.opens(key)));
            shown.closes->setText(QString::fromStdString(_state.closes(key)));
        }
        inputChanged();
    });
    connect(day.opens, &QLineEdit::textChanged, this, [this, key](const QString& text) {
        _state.setOpens(key, text.toStdString());
        inputChanged();
    });
    connect(day.closes, &QLineEdit::textChanged, this, [this, key](const QString& text) {
        _state.setCloses(key, text.toStdString());
        inputChanged();
    });
    _days[key] = day;
    return row;
}

void LibraryFormDialog::rebuildClosures() {
    for (ClosureRow& row : _closureRows) {
        row.row->hide();
        row.row->deleteLater();
    }
    _closureRows.clear();
    std::erase_if(_fieldErrors, [](const auto& entry) { return entry.first.starts_with("closure."); });
    QWidget* parent = _closureColumn->parentWidget();
    for (std::size_t index = 0; index < _state.closureCount(); ++index) {
        ClosureRow row;
        row.row = new QWidget(parent);
        row.row->setObjectName(QStringLiteral("library-form-closure"));
        auto* column = new QVBoxLayout(row.row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        const std::string suffix = std::to_string(index);
        auto* dateColumn = new QVBoxLayout;
        dateColumn->setSpacing(4);
        dateColumn->addWidget(new RequiredFieldLabel(libraryText(&LibraryTexts::closureDate), false, row.row));
        row.date = libraryLineEdit(QString::fromStdString(_state.closureDate(index)), libraryText(&LibraryTexts::closureDate),
                                   ("library-form-closure-date-" + suffix).c_str(), row.row);
        row.date->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        row.date->setMaxLength(10);
        dateColumn->addWidget(row.date);
        line->addLayout(dateColumn, 1);
        auto* reasonColumn = new QVBoxLayout;
        reasonColumn->setSpacing(4);
        reasonColumn->addWidget(new RequiredFieldLabel(libraryText(&LibraryTexts::reason), false, row.row));
        row.reason = libraryLineEdit(QString::fromStdString(_state.closureReason(index)), libraryText(&LibraryTexts::reason),
                                     ("library-form-closure-reason-" + suffix).c_str(), row.row);
        field_limits::limitField(row.reason, field_bounds::TextKind::Name);
        reasonColumn->addWidget(row.reason);
        line->addLayout(reasonColumn, 2);
        row.remove = new QPushButton(row.row);
        row.remove->setObjectName(QString::fromStdString("library-form-closure-remove-" + suffix));
        row.remove->setToolTip(libraryText(&LibraryTexts::removeClosure));
        row.remove->setAccessibleName(libraryText(&LibraryTexts::removeClosure));
        row.remove->setAutoDefault(false);
        row.remove->setIcon(QIcon(TableIcons::deleteBin(18, QColor(0xEF, 0x44, 0x44))));
        AppTheme::setButtonVariant(row.remove, ButtonVariant::Text);
        line->addWidget(row.remove, 0, Qt::AlignBottom);
        column->addLayout(line);
        addFieldError(column, "closure." + suffix, row.row);
        connect(row.date, &QLineEdit::textChanged, this, [this, index](const QString& text) {
            _state.setClosureDate(index, text.toStdString());
            inputChanged();
        });
        connect(row.reason, &QLineEdit::textChanged, this, [this, index](const QString& text) {
            _state.setClosureReason(index, text.toStdString());
            inputChanged();
        });
        connect(row.remove, &QPushButton::clicked, this, [this, index] {
            _state.removeClosure(index);
            rebuildClosures();
            inputChanged();
        });
        _closureColumn->addWidget(row.row);
        _closureRows.push_back(row);
    }
}

QString LibraryFormDialog::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

QString LibraryFormDialog::fieldError(const std::string& field) const {
    const auto found = _fieldErrors.find(libraryErrorSlot(field));
    return found == _fieldErrors.end() || found->second->isHidden() ? QString() : found->second->text();
}

QLineEdit* LibraryFormDialog::profileField(const std::string& key) const {
    const auto found = _profileFields.find(key);
    return found == _profileFields.end() ? nullptr : found->second;
}
QCheckBox* LibraryFormDialog::daySwitch(const std::string& weekday) const {
    const auto found = _days.find(weekday);
    return found == _days.end() ? nullptr : found->second.open;
}
QLineEdit* LibraryFormDialog::opensField(const std::string& weekday) const {
    const auto found = _days.find(weekday);
    return found == _days.end() ? nullptr : found->second.opens;
}
QLineEdit* LibraryFormDialog::closesField(const std::string& weekday) const {
    const auto found = _days.find(weekday);
    return found == _days.end() ? nullptr : found->second.closes;
}
QLineEdit* LibraryFormDialog::closureDateField(std::size_t index) const {
    return index < _closureRows.size() ? _closureRows[index].date : nullptr;
}
QLineEdit* LibraryFormDialog::closureReasonField(std::size_t index) const {
    return index < _closureRows.size() ? _closureRows[index].reason : nullptr;
}
QPushButton* LibraryFormDialog::closureRemoveButton(std::size_t index) const {
    return index < _closureRows.size() ? _closureRows[index].remove : nullptr;
}

void LibraryFormDialog::inputChanged() {
    setError({});
    // Marked fields are checked again as they are corrected.
    const bool marked = std::any_of(_fieldErrors.begin(), _fieldErrors.end(),
                                    [](const auto& entry) { return !entry.second->isHidden(); });
    if (marked) showFieldErrors(_state.fieldErrors());
    refreshButtons();
}

void LibraryFormDialog::showFieldErrors(const std::vector<libraries::LibraryFieldError>& errors) {
    for (auto& [slot, label] : _fieldErrors) {
        label->clear();
        label->hide();
    }
    for (const auto& error : errors) {
        const auto found = _fieldErrors.find(libraryErrorSlot(error.field));
        if (found == _fieldErrors.end() || !found->second->isHidden()) continue;
        found->second->setText(libraryFieldMessage(error.problem));
        found->second->show();
    }
}

void LibraryFormDialog::refreshButtons() {
    _cancel->setEnabled(!_saving);
    _saveButton->setEnabled(!_saving && _state.hasChanges());
    _saveButton->setText(_saving ? QString() : libraryText(&LibraryTexts::save));
    showCatalogueButtonBusy(_saveButton, _saving);
    _chooseImage->setEnabled(!_saving);
    _removeImage->setEnabled(!_saving);
    _removeImage->setVisible(_state.image().has_value());
    _banner->setEnabled(!_saving);
    for (auto& [key, day] : _days) day.times->setVisible(_state.isOpen(key));
    for (auto& [key, day] : _days) {
        day.open->setText(libraryText(_state.isOpen(key) ? &LibraryTexts::open : &LibraryTexts::closed));
    }
}

void LibraryFormDialog::refreshImage() { _banner->showImage(_state.image()); }

void LibraryFormDialog::setError(const QString& error) {
    _error->setText(error);
    _error->setVisible(!error.isEmpty());
}

void LibraryFormDialog::pickImage() {
    if (_saving || !_pickImage) return;
    const QString refused = libraryText(&LibraryTexts::imageRefused);
    QPointer<LibraryFormDialog> self(this);
    try {
        const std::optional<QString> chosen = _pickImage(this);
        if (!self || !chosen || chosen->isEmpty()) return;
        const std::filesystem::path path(chosen->toStdString());
        if (std::filesystem::file_size(path) > libraries::kMaxBannerBytes) {
            setError(refused);
            return;
        }
        _state.chooseImage(path.string());
        setError({});
        refreshImage();
        inputChanged();
    } catch (const std::exception& error) {
        SupportLogger::error("LibraryManagerPage", "pickLibraryImage", error.what());
        if (self) setError(refused);
    }
}

void LibraryFormDialog::submit() {
    if (_saving || !_state.hasChanges()) return;
    if (_state.nameToSave().empty()) {
        setError(libraryText(&LibraryTexts::nameRequired));
        return;
    }
    const auto errors = _state.fieldErrors();
    showFieldErrors(errors);
    if (!errors.empty()) {
        setError(libraryText(&LibraryTexts::fixFields));
        return;
    }
    _saving = true;
    setError({});
    refreshButtons();
    if (!_save) return;
    std::weak_ptr<bool> alive = _alive;
    _save(_state.result(), [this, alive](LibrarySaveResponse response) {
        if (alive.expired()) return;
        if (response.library && !response.error) {
            _saved = std::move(response.library);
            accept();
            return;
        }
        _saving = false;
        const QString message = response.error ? QString::fromStdString(*response.error).trimmed() : QString();
        setError(message.isEmpty() ? libraryText(&LibraryTexts::saveFailed) : message);
        refreshButtons();
    });
}

void LibraryFormDialog::showEvent(QShowEvent* event) {
    fitToWindow();
    QDialog::showEvent(event);
}

void LibraryFormDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const bool two = _scroll->viewport()->width() >= kLibraryFormTwoColumnsFrom;
    if (two == _twoColumns) return;
    _twoColumns = two;
    layoutProfileFields();
}

void LibraryFormDialog::fitToWindow() {
    // At most 820 by 760, and 20 clear of the window's edges.
    QSize room(kLibraryFormMaxWidth, kLibraryFormMaxHeight);
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize available = host ? host->size() : (screen() ? screen()->availableSize() : room);
    room = room.boundedTo(available - QSize(2 * kLibraryFormWindowMargin, 2 * kLibraryFormWindowMargin));
    room = room.expandedTo(QSize(300, 340));
    setMaximumSize(room);
    resize(room.width(), room.height());
}

}  // namespace shelvora

#include "moc_library_form_dialog.cpp"
