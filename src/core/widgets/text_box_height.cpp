#include "core/widgets/text_box_height.h"

#include <QLineEdit>
#include <QWidget>

namespace shelvora {

int textBoxHeight(const QWidget* context) {
    QLineEdit sample;
    if (context) sample.setFont(context->font());
    sample.ensurePolished();
    return sample.sizeHint().height();
}

}  // namespace shelvora
