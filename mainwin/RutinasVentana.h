#pragma once
// Small routines that act on the program's windows: select the text of the focused box, size
// a control's font from its window's print font, and tile the open windows.
#include "core/base/Rutinas.h"
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"

#include <QList>
#include <QRect>
#include <optional>
#include <vector>

class QAbstractButton;
class QListWidget;
class QWidget;

namespace kstr {

// Selects the whole text of the focused text box (the focus handler of the program's boxes).
void SeleccionaTodo();
// The control's font takes the window's font, sized by the control's size; a step that
// cannot be done is skipped.
void AplicaFuente(const FuenteVentana& f, QWidget* control);

// Raised while windows are tiled: resize handlers do not re-lay themselves out meanwhile.
bool MosaicoEnCurso();

// Where the tiling puts N windows (index 0 the main window) in `area`: the main window spans
// the width with a height by N (beyond 13 windows it keeps `altoPrincipal`); the others form
// a grid below it. An entry without value is not moved.
std::vector<std::optional<QRect>> DisposicionMosaico(const QRect& area, int n, int altoPrincipal);
// Tiles `otras` (in opening order) in the desktop's work area where the layout puts them below
// the main window's band, and brings the main window to the front; the main window itself keeps
// its place, size and state (maximised, it stays so), so closing the others leaves it as it was.
void Mosaico(QWidget* principal, const QList<QWidget*>& otras);

// Brings the suite's own top-level window whose title is `titulo` (or begins with it) to the
// front; other programs' windows are out of reach and get the warning.
bool AppActivaOK(const QString& titulo, const TablaIdioma& lang, Interaccion& ui);
// Brings the spreadsheet window to the front when there is one; then the main window.
bool ActivaExcel(const TablaIdioma& lang, Interaccion& ui);
// The button shows the font in itself and names it ("Arial-8").
void MuestraFuente(const FuenteVentana& f, QAbstractButton& boton);
// The seven language names (texts 8..14 of table 0), entry idiomaGraf - 1 selected.
void ListaIdiomas(QListWidget& lista, const TablaIdioma& lang, int idiomaGraf);

}  // namespace kstr
