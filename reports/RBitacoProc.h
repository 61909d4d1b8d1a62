#pragma once
// The logbook report over a scope (RBitaco), without widgets: for every sheet with samples in
// the date window, the samples the user asked for (with a logbook text, bad, good, with a
// missing value), each with its number, date, shift and operator, the chosen columns' values
// (outside the control limits "*" in dark yellow, outside the tolerance or a rejected
// verdict "!" in red) and its logbook text. The chosen columns are resolved against each
// format's own columns.
#include "reports/MarcoAlcance.h"

#include <array>

namespace kstr {

class TablaIdioma;

// Which samples are listed: choices 1 to 4 of the window.
struct IncluirMuestras {
    bool Bitacora = true, Malas = true, Buenas = false, Faltantes = false;
};

// What one sample is, over the judged columns.
struct JuicioMuestra {
    bool ConBitacora = false, Mala = false, Faltante = false;
};
bool Listada(const JuicioMuestra& j, const IncluirMuestras& i);

// A value's cell: the value (kinds V and A in the column's display format) followed by its
// mark, trimmed, with "class=rojo" for "!" and "class=amarillo" for "*".
QString SacaCampo(const QVariant& valor, const ColCarac& c, QChar marca);

struct OpcionesBitaco : OpcionesInforme {
    IncluirMuestras Incluir;
};

class InformeBitaco : public InformeAlcance {
public:
    explicit InformeBitaco(OpcionesBitaco o) : o_(std::move(o)) {}
    QString Nombre() const override { return "RBitaco"; }
    QString Procedimiento() const override { return "BitacoProc"; }
    QString Titulo() const override;
    QStringList Estilos() const override;
    void Formato(QTextStream& f, const FormatoInforme& formato) override;
    void Hoja(QTextStream& f, HojaInforme& h) override;

private:
    QString T(int item, int tabla) const;
    OpcionesBitaco o_;
    QString elegidas_;            // the "?key " list of the current format
};

}  // namespace kstr
