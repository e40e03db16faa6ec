#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace shelvora {

// The question before a custom material type is deleted: the title, the question, "Cancel" and a
// filled "Delete". Only its buttons (or Esc for Cancel) answer it.
class MaterialTypeDeleteQuestion : public QDialog {
    Q_OBJECT
public:
    MaterialTypeDeleteQuestion(const QString& title, const QString& question, QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* deleteButton() const { return _delete; }

private:
    QPushButton* _cancel = nullptr;
    QPushButton* _delete = nullptr;
};

// Shows the question modally; true when "Delete" was chosen.
bool askMaterialTypeDeleteQuestion(QWidget* parent, const QString& title, const QString& question);

}  // namespace shelvora
