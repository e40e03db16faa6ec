#include "features/members/presentation/member_import_date_format_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

#include "core/localization/member_import_texts.h"
#include "core/utils/holiday_spreadsheet_parser.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace {

const MemberImportTexts& importTexts() {
    return memberImportTexts(appLanguageFromCode(LocalizationScope::currentLanguage()));
}

QString importText(std::string_view MemberImportTexts::*text) { return LocalizationScope::text(importTexts().*text); }

}  // namespace

QString memberImportDatePatternLabel(const std::string& pattern) {
    using namespace std::chrono;
    const date_pattern::Moment christmas{sys_days{year{2025} / December / 25}};
    return QString::fromStdString(pattern) + QStringLiteral(" (") +
           QString::fromStdString(holidayTemplateDate(christmas, pattern)) + QStringLiteral(")");
}

MemberImportDateFormatDialog::MemberImportDateFormatDialog(const MemberImportDateDecision& decision,
                                                           const std::string& organizationFormat, QWidget* parent)
    : QDialog(parent),
      _selected(QString::fromStdString(decision.organizationFormat.value_or(organizationFormat))) {
    setObjectName(QStringLiteral("member-import-date-format-dialog"));
    setWindowTitle(importText(&MemberImportTexts::dateDialogTitle));
    setModal(true);
    setFixedWidth(520);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(importText(&MemberImportTexts::dateDialogTitle), this);
    title->setObjectName(QStringLiteral("member-import-date-format-title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* text = new QLabel(importText(&MemberImportTexts::dateDialogText), this);
    text->setWordWrap(true);
    layout->addWidget(text);

    std::vector<AppSelectItem<QString>> items;
    for (const std::string& option : decision.options) {
        items.push_back({QString::fromStdString(option), memberImportDatePatternLabel(option)});
    }
    _field = new AppSelectField<QString>({.label = importText(&MemberImportTexts::dateFormatLabel), .labelAbove = true},
                                         std::move(items), _selected,
                                         [this](std::optional<QString> value) {
                                             if (value && !value->isEmpty()) select(*value);
                                         },
                                         this);
    _field->setObjectName(QStringLiteral("member-import-date-format-field"));
    layout->addWidget(_field);

    auto* organization = new QLabel(importText(&MemberImportTexts::organizationFormat) +
                                        QString::fromStdString(organizationFormat),
                                    this);
    organization->setObjectName(QStringLiteral("member-import-date-format-organization"));
    QFont small = organization->font();
    small.setBold(true);
    small.setPointSizeF(small.pointSizeF() * 0.9);
    organization->setFont(small);
    layout->addWidget(organization);

    auto* samples = new QWidget(this);
    auto* sampleLayout = new QVBoxLayout(samples);
    sampleLayout->setContentsMargins(0, 0, 0, 0);
    for (const MemberImportDateSample& sample : decision.samples) {
        const std::string heading = fillMemberImportText(
            importTexts().sampleTitle, {{"row", std::to_string(sample.rowNumber)}, {"label", sample.fieldLabel}});
        auto* head = new QLabel(QString::fromStdString(heading), samples);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        sampleLayout->addWidget(head);
        auto* value = new QLabel(QString::fromStdString(sample.rawValue), samples);
        value->setObjectName(QStringLiteral("member-import-date-format-sample"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sampleLayout->addWidget(value);
    }
    sampleLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(samples);
    scroll->setMaximumHeight(220);
    layout->addWidget(scroll);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(importText(&MemberImportTexts::cancel), this);
    cancel->setObjectName(QStringLiteral("member-import-date-format-cancel"));
    _apply = new QPushButton(importText(&MemberImportTexts::applyDateFormat), this);
    _apply->setObjectName(QStringLiteral("member-import-date-format-apply"));
    _apply->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(_apply);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_apply, &QPushButton::clicked, this, &MemberImportDateFormatDialog::apply);
    _keys = new DialogKeyboardScope(this, {.onConfirm = [this] { apply(); }, .onCancel = [this] { reject(); }});
}

void MemberImportDateFormatDialog::select(const QString& pattern) {
    _selected = pattern;
    _field->setValue(pattern);
}

void MemberImportDateFormatDialog::apply() {
    _answer = _selected.toStdString();
    accept();
}

std::optional<std::string> MemberImportDateFormatDialog::ask(QWidget* parent, const MemberImportDateDecision& decision,
                                                             const std::string& organizationFormat) {
    SupportLogger::action("MemberImportDialog", "openDateFormatDecisionDialog");
    MemberImportDateFormatDialog dialog(decision, organizationFormat, parent);
    dialog.exec();
    return dialog.answer();
}

}  // namespace shelvora

#include "moc_member_import_date_format_dialog.cpp"
