#include "features/members/presentation/member_export_format_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "features/members/domain/member_export.h"
#include "features/members/presentation/members_page_texts.h"

namespace shelvora {

MemberExportFormatDialog::MemberExportFormatDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("member-export-format-dialog");
    setWindowTitle(membersText(&MemberPageTexts::exportTitle));
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(8);
    auto* title = new QLabel(membersText(&MemberPageTexts::exportTitle), this);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:900;"));
    layout->addWidget(title);
    const std::vector<std::string_view MemberPageTexts::*> labels{&MemberPageTexts::formatCsv, &MemberPageTexts::formatXlsx,
                                                                  &MemberPageTexts::formatXls, &MemberPageTexts::formatOds};
    auto* group = new QButtonGroup(this);
    const auto& keys = memberExportExtensions();
    for (std::size_t i = 0; i < keys.size() && i < labels.size(); ++i) {
        // The whole row is the radio button, so a tap anywhere on it picks the format.
        auto* row = new QRadioButton(membersText(labels[i]), this);
        row->setObjectName(QStringLiteral("member-export-format-") + QString::fromStdString(keys[i]));
        row->setMinimumHeight(40);
        row->setStyleSheet(QStringLiteral("QRadioButton{padding:6px 10px;border:1px solid rgba(100,116,139,0.35);"
                                          "border-radius:10px;font-weight:700;}"
                                          "QRadioButton:checked{border-color:#14b8a6;}"));
        group->addButton(row);
        const std::string key = keys[i];
        connect(row, &QRadioButton::toggled, this, [this, key](bool on) {
            if (on) _selected = key;
        });
        layout->addWidget(row);
        _rows.emplace_back(key, row);
    }
    layout->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    _cancel = new QPushButton(membersText(&MemberPageTexts::cancel), this);
    _cancel->setObjectName("member-export-cancel");
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    _export = new QPushButton(membersText(&MemberPageTexts::exportAction), this);
    _export->setObjectName("member-export-confirm");
    _export->setIcon(ControlIcons::icon(ControlIcons::download(16, Qt::white)));
    _export->setDefault(true);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_export, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(_cancel);
    actions->addWidget(_export);
    layout->addLayout(actions);
    select(keys.front());
}

void MemberExportFormatDialog::select(const std::string& format) {
    for (const auto& [key, row] : _rows) {
        if (key == format) row->setChecked(true);
    }
}

}  // namespace shelvora

#include "moc_member_export_format_dialog.cpp"
