#pragma once
// Keystrokes in the classic notation sent to a window of this program: plain characters are
// typed as they are, key names in braces ({ENTER}, {TAB}, {DOWN}, {UP}, {LEFT}, {RIGHT},
// {ESC}, {HOME}, {END}, {DEL}, {BS}, {F1}..{F12}) press that key, and "{+}", "{^}", "{%}",
// "{{}", "{}}" type the character. The events are posted to the widget that has the focus (or
// the one given), so they arrive once the caller returns to the event loop. Other programs'
// windows are out of reach.
#include <QString>

class QWidget;

namespace kstr {

// False when the text holds an unknown key name (nothing is sent then) or no widget has the
// focus.
bool EnviaTeclas(const QString& teclas, QWidget* destino = nullptr);

}  // namespace kstr
