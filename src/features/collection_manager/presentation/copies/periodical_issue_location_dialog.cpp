#include "features/collection_manager/presentation/copies/periodical_issue_location_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

QString issueLocationText(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace

PeriodicalIssueLocationDialog::PeriodicalIssueLocationDialog(Action action, std::size_t issueCount,
                                                             const QString& libraryId, const CopyCellContext* context,
                                                             QWidget* parent)
    : QDialog(parent) {
    const CopiesDialogTexts& texts = copiesDialogTexts(LocalizationScope::current());
    const bool archive = action == Action::Archive;
    setObjectName(archive ? QStringLiteral("periodical-archive-dialog") : QStringLiteral("periodical-restore-dialog"));
    setWindowTitle(issueLocationText(archive ? texts.archiveIssues : texts.restoreIssues));
    setModal(true);
    setMinimumWidth(440);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(issueLocationText(archive ? texts.archiveIssues : texts.restoreIssues), this);
    title->setFont(AppTheme::textFont(17, QFont::Bold));
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("×"));
    close->setToolTip(issueLocationText(texts.close));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    auto* line = new QLabel(issueLocationText(archive ? texts.archive : texts.restore) + QStringLiteral(" ") +
                                QString::number(issueCount),
                            this);
    line->setObjectName(QStringLiteral("periodical-issue-count-line"));
    column->addWidget(line);

    CompactCopyField::Options options;
    options.field = nlohmann::ordered_json{{"key", "shelfLocation"},
                                           {"label", std::string(texts.shelfLocation)},
                                           {"type", "Text"},
                                           {"required", true}};
    options.value = "";
    options.context = context;
    options.shelfLibraryId = libraryId;
    options.onChanged = [this](const nlohmann::ordered_json& value) {
        _location = QString::fromStdString(value.is_string() ? value.get<std::string>() : std::string());
        refresh();
    };
    _field = new CompactCopyField(std::move(options), this);
    _field->setObjectName(QStringLiteral("periodical-issue-location"));
    column->addWidget(_field);
    _remarks = new QLineEdit(this);
    field_limits::limitField(_remarks, "Remarks", field_bounds::TextKind::Notes);
    _remarks->setObjectName(QStringLiteral("periodical-issue-remarks"));
    _remarks->setPlaceholderText(issueLocationText(texts.remarks));
    _remarks->setAccessibleName(issueLocationText(texts.remarks));
    column->addWidget(_remarks);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(issueLocationText(texts.cancel), this);
    cancel->setAutoDefault(false);
    AppTheme::setButtonVariant(cancel, ButtonVariant::Text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    _submit = new QPushButton(issueLocationText(archive ? texts.archive : texts.restore), this);
    _submit->setObjectName(QStringLiteral("periodical-issue-submit"));
    _submit->setAutoDefault(false);
    connect(_submit, &QPushButton::clicked, this, &PeriodicalIssueLocationDialog::submit);
    footer->addWidget(_submit);
    column->addLayout(footer);
    _keys = new DialogKeyboardScope(this, {.onConfirm = [this] { submit(); }, .onCancel = [this] { reject(); }});
    refresh();
}

bool PeriodicalIssueLocationDialog::canSubmit() const { return !_location.trimmed().isEmpty(); }

void PeriodicalIssueLocationDialog::setLocation(const QString& location) {
    _location = location;
    _field->setValue(location.toStdString());
    refresh();
}

void PeriodicalIssueLocationDialog::submit() {
    if (!canSubmit()) return;
    _answer = Answer{_location.trimmed(), _remarks->text().trimmed()};
    accept();
}

void PeriodicalIssueLocationDialog::refresh() {
    _submit->setEnabled(canSubmit());
    _keys->setConfirmEnabled(canSubmit());
}

}  // namespace shelvora

#include "moc_periodical_issue_location_dialog.cpp"
