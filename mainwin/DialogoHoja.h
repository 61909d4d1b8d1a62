#pragma once
// What the small modal dialogs of the open sheet's row tools share: text boxes that select
// their whole text when they get the focus, a form of labelled boxes, and the place beside
// the main window where each opens.
#include "core/Contexto.h"

#include <QDialog>
#include <functional>

class QBoxLayout;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

class KSTRMain;

class DialogoHoja : public QDialog {
    Q_OBJECT
public:
    DialogoHoja(KstrContexto& ctx, KSTRMain& principal, const char* nombre);

protected:
    // A box named `nombre` of at most `largo` characters, with its label, in `forma`.
    QLineEdit* Caja(QFormLayout* forma, QLabel*& etiqueta, const char* nombre, int largo);
    // The accept button (text 0 of table 2) named `nombre`, the default one, at the end of
    // `capa`; a click runs `accion`.
    QPushButton* BotonAceptar(QBoxLayout* capa, const char* nombre, std::function<void()> accion);
    // Places the dialog `abajo` and `derecha` twips from the main window's corner.
    void Coloca(double abajo, double derecha);
    // N of the grid's current row; 0 on the add-new row or with no rows.
    long NActual() const;
    // Rereads the grid and stands on the row of sample `n` (the last row when it is gone).
    void RefrescaEn(long n);
    bool eventFilter(QObject* o, QEvent* e) override;

    KstrContexto& ctx_;
    KSTRMain& w_;
};

}  // namespace kstr
