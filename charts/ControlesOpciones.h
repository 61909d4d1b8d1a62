#pragma once
// The controls of the option dialogs, named as the windows name them: a control of kind W
// with its object name and text, and a titled frame.
#include "mainwin/Contexto.h"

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
