#pragma once
// What the grid editors of the configurator's lookup tables share: design twips to pixels, the
// listing button that opens a catalog listing by name, and a double click on a grid's rows.
#include <QString>
#include <functional>

class QEvent;
class QObject;
class QPushButton;
class QWidget;

namespace kstr {

struct KstrContexto;
class DBGrid;

namespace editor {

// Pixels of a length in design twips (15 twips a pixel).
int Px(double twips);
double Twips(int px);

// The listing button of window `w` at (x, y) in twips: Tahoma 8.25, text 0 of table 46,
// enabled when the listings window is in this build. A click opens listing `reporte`
// modally, then runs `despues` (may be empty); a failure is shown under `lugar`.
QPushButton* BotonListado(QWidget* w, KstrContexto& ctx, const QString& reporte, double x, double y,
                          const QString& lugar, std::function<void()> despues = {});

// Makes `filtro` see the mouse events of the rows of grid `g` (again after its panes change).
void ObservaDobleClic(DBGrid* g, QObject* filtro);
// True when `e`, seen by the filter on `o`, is a left double click on the rows of `g`.
bool EsDobleClic(DBGrid* g, QObject* o, QEvent* e);

}  // namespace editor
}  // namespace kstr
