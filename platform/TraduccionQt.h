#pragma once
// Qt's own texts (standard buttons, its dialogs) in the interface language of the suite.
namespace kstr {

// Spanish for language 1, English for 2 and the others, from the system's Qt translations,
// with the few texts of the file dialog they lack; Qt's names of days and months (calendars,
// the file dialog) follow the interface language too. False when the translation is not
// installed (Qt's English stays).
bool InstalaTraduccionQt(int idioma);

}  // namespace kstr
