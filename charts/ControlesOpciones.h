#pragma once
// The controls of the option dialogs, named as the windows name them: a control of kind W
// with its object name and text, a titled frame, and the check of a box that must hold a
// number.
#include "charts/DialGVarProc.h"
#include "mainwin/Contexto.h"

#include <QLineEdit>

#include <QGroupBox>
#include <QString>

namespace kstr {

template <class W>
W* Nuevo(QWidget* padre, const char* nombre, const QString& texto = QString()) {
    W* w = new W(padre);
    w->setObjectName(nombre);
    if constexpr (requires { w->setText(texto); })
        if (!texto.isNull()) w->setText(texto);
    return w;
}

inline QGroupBox* Marco(QWidget* padre, const char* nombre, const QString& titulo) {
    auto* g = new QGroupBox(titulo, padre);
    g->setObjectName(nombre);
    return g;
}

// A box of an option dialog that must hold a number within lo..hi (whole with `entero`):
// true when it does (a decimal comma then turned into a point); otherwise the user is told the field `campo` (its label's text) and the
// range, the box gets the keyboard with its text selected, and the answer is false: the
// caller keeps the dialog open and stores nothing.
inline bool CampoEnRango(KstrContexto& ctx, QLineEdit* caja, const QString& campo, double lo, double hi,
                         bool entero) {
    if (!caja->isEnabled()) return true;
    if (NumeroEnRango(caja->text(), lo, hi, entero)) {
        // A decimal comma is read as the point by what takes the text on.
        if (caja->text().contains(',')) caja->setText(caja->text().replace(',', '.'));
        return true;
    }
    QString nombre = campo.trimmed();
    while (nombre.endsWith(':')) nombre.chop(1);
    // A label that gives the range in brackets is named without them: the message gives it.
    if (nombre.endsWith(')') && nombre.lastIndexOf('(') > 0) nombre = nombre.left(nombre.lastIndexOf('(')).trimmed();
    const QString aviso = ctx.Lang.T(entero ? 91 : 90, 13)
                              .replace("%1", nombre)
                              .replace("%2", QString::number(lo))
                              .replace("%3", QString::number(hi));
    ctx.ui->Mensaje(aviso, mb::Exclamation);
    caja->setFocus();
    caja->selectAll();
    return false;
}

// The column record an option dialog stands on: column `colAbs` of the open sheet, or an empty
// record of subgroup size 1 when there is no such column.
inline ColCarac& ColumnaDialogo(KstrContexto& ctx, int colAbs) {
    static ColCarac vacia;
    if (colAbs < 1 || colAbs > ctx.Hoja.NumColumnas()) {
        vacia = ColCarac();
        vacia.TSubG = 1;
        return vacia;
    }
    return ctx.Hoja.Columnas[size_t(colAbs)];
}

}  // namespace kstr
