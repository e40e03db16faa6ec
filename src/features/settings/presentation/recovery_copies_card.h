#pragma once

#include <QDialog>
#include <QFrame>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "features/cloud_backup/data/recovery_copies.h"

class QLabel;
class QVBoxLayout;

namespace shelvora {

struct RecoveryCopyTexts;

// The copies of the data that restores set aside, on the Database page: what each one is, when it
// was made and how large it is, with its folder to open and a deletion for every copy but the
// newest of the data before a restore. Hidden while there is none. Reading and deleting run off
// the UI thread.
class RecoveryCopiesCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<bool(const QString& folder)> openFolder;
        std::function<QString(std::chrono::system_clock::time_point)> dateText;
    };

    RecoveryCopiesCard(std::shared_ptr<RecoveryCopies> copies, Actions actions, QWidget* parent = nullptr);

    void reload();
    bool isLoading() const { return _loading; }
    bool isDeleting() const { return _deleting; }
    const std::vector<RecoveryCopy>& copies() const { return _copies; }
    // Asks, then deletes the copy.
    void confirmRemove(const RecoveryCopy& copy);

private:
    void showCopies(std::vector<RecoveryCopy> copies);
    QWidget* row(const RecoveryCopy& copy, const RecoveryCopyTexts& texts);
    void remove(const RecoveryCopy& copy);

    std::shared_ptr<RecoveryCopies> _copiesStore;
    Actions _actions;
    std::vector<RecoveryCopy> _copies;
    bool _loading = false;
    bool _deleting = false;
    QVBoxLayout* _rows = nullptr;
};

// "Delete recovery copy": asks before a copy is removed.
class RecoveryCopyDeleteDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecoveryCopyDeleteDialog(const RecoveryCopyTexts& texts, QWidget* parent = nullptr);
};

}  // namespace shelvora
