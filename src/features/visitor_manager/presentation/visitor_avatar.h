#pragma once

#include <QLabel>

#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// A person mark (head and shoulders) in `colour`, `size` logical pixels square.
QPixmap visitorPersonMark(int size, const QColor& colour, qreal ratio);

// A visitor's round avatar: a teal person mark, with the member's picture drawn over it once it
// has been read and decoded off the UI thread. A picture that cannot be read leaves the mark.
class VisitorAvatar : public QLabel {
    Q_OBJECT
public:
    VisitorAvatar(const nlohmann::ordered_json& member, int side, QWidget* parent = nullptr);

    bool hasPicture() const { return _hasPicture; }

private:
    void showPicture(const QImage& image);

    int _side;
    bool _hasPicture = false;
};

// An assigned item's cover, 34 × 48 with rounded corners, read by the avatar's picture rules off
// the UI thread; a book mark on a tinted tile while there is none.
class VisitorItemCover : public QLabel {
    Q_OBJECT
public:
    VisitorItemCover(const std::string& source, QWidget* parent = nullptr);

    bool hasPicture() const { return _hasPicture; }

private:
    void showPicture(const QImage& image);

    bool _hasPicture = false;
};

}  // namespace shelvora
