/*
 * Builds the check boxes of the data-sheet report and writes the report's body from them. The
 * constructor creates the boxes with their starting states, and Opciones copies the states into a
 * plain struct at the moment it is called. Cuerpo gathers the texts and each column's limits, then
 * hands them with the open recordset and those options to CuerpoRHoja, which does the writing.
 */
#include "reports/RHoja.h"

#include "core/sheet/HistoriaLimites.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kstr {

RHoja::RHoja(KstrContexto& ctx, KSTRMain& principal) : ReporteHoja(ctx, principal, "RHoja", 34) {
    const TablaIdioma& l = ctx.Lang;
    auto* fila = new QHBoxLayout;
    auto* opciones = new QGroupBox(l.T(1, 34), this);
    auto* co = new QVBoxLayout(opciones);
    auto* habilidad = new QGroupBox(l.T(13, 13), this);
    auto* ch = new QVBoxLayout(habilidad);
    auto caja = [this](QGroupBox* g, QVBoxLayout* c, const char* nombre, const QString& texto, bool on) {
        auto* k = new QCheckBox(texto, g);
        k->setObjectName(nombre);
        k->setChecked(on);
        c->addWidget(k);
        return k;
    };
    chkDatos = caja(opciones, co, "chkDatos", l.T(15, 34), true);
    chkBitacora = caja(opciones, co, "chkBitacora", l.T(2, 34), false);
    chkResumen = caja(opciones, co, "chkResumen", l.T(16, 34), true);
    chkSumas = caja(opciones, co, "chkSumas", l.T(3, 34), false);
    // Trimmed and upper-cased, so " 1/pp " also starts with chkPp on and chkCp off; a value other
    // than these two starts with chkCp on. Nothing here makes the boxes exclusive afterwards.
    const QString ih = ctx.GrafParm.IndiceHab.trimmed().toUpper();
    const bool pp = ih == "PP" || ih == "1/PP";
    chkCp = caja(habilidad, ch, "chkCp", l.T(14, 13), !pp);
    chkPp = caja(habilidad, ch, "chkPp", l.T(15, 13), pp);
    ch->addStretch();
    fila->addWidget(opciones);
    fila->addWidget(habilidad);
    Propias->addLayout(fila);
}

OpcionesRHoja RHoja::Opciones() const {
    OpcionesRHoja o;
    o.Datos = chkDatos->isChecked();
    o.Bitacora = chkBitacora->isChecked();
    o.Resumen = chkResumen->isChecked();
    o.Sumas = chkSumas->isChecked();
    o.Cp = chkCp->isChecked();
    o.Pp = chkPp->isChecked();
    return o;
}

void RHoja::Cuerpo(QTextStream& f, ado::Recordset& rs) {
    TextosRHoja t;
    t.N = Texto(44, 0);
    t.Fecha = Texto(45, 0);
    t.Turno = Texto(47, 0);
    t.Operador = Texto(48, 0);
    t.Bitacora = Texto(2, 34);
    for (int i = 0; i < 18; ++i) t.Item[size_t(i)] = Texto(i, 34);
    const EstadoHoja& h = ctx_.Hoja;
    // One slot more than the columns, so that lim[j] belongs to column j and slot 0 stays unused.
    std::vector<LimitesReporte> lim(size_t(h.NumColumnas() + 1));
    const QDateTime fin = ctx_.SeleData.FechaFin;
    // Columns without specification history keep default limits. The others take those in force at
    // the end of the date selection, whatever each row's date.
    for (int j = 1; j <= h.NumColumnas(); ++j)
        if (size_t(j) < h.TablaSpecs.Columna.size() && !h.TablaSpecs.Columna[size_t(j)].empty())
            lim[size_t(j)] = {LSupE(h.TablaSpecs, j, fin), LMedE(h.TablaSpecs, j, fin), LInfE(h.TablaSpecs, j, fin)};
    CuerpoRHoja(f, rs, h, ctx_.ListaColumnas, Opciones(), t, lim);
}

}  // namespace kstr
