#pragma once

class QWidget;

namespace shelvora {

// The height a one-line text box takes under the style in effect, in the font `context` uses (the
// application's when none): a choice or picker box standing beside text boxes takes it too, so
// the row's boxes line up whatever the theme's padding and the font.
int textBoxHeight(const QWidget* context = nullptr);

}  // namespace shelvora
