#pragma once
// Qt's own texts (standard buttons, its dialogs) in the interface language of the suite.
namespace kstr {

// Spanish for language 1, English for 2 and the others, from the system's Qt translations.
// False when the translation is not installed (Qt's English stays).
bool InstalaTraduccionQt(int idioma);

}  // namespace kstr
