/*
 * Runs the window for two pages of small histograms, chosen by TipGra. Dibuja clears Res and goes
 * to Colectiva, where one recordset serves all the panels, or to Estratificada, which runs one
 * query per stratum. Both fix the number of panels first, because each panel's place depends on
 * the grid, then let Calcula fill in the statistics and store the panel in Res. Pinta comes last
 * and draws only what Res holds.
 */
#include "analysis/collective/HistoCol.h"

#include "analysis/histogram/DialHCol.h"
#include "charts/EstratoPropio.h"
#include "charts/GVarDibujo.h"
#include "charts/MarcoGrafica.h"
#include "core/sheet/HistoriaLimites.h"

namespace kstr {

HistoCol::HistoCol(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoAnalisis(ctx, principal, numero, *EntradaAnalisisDe("HistoCol")) {
    TipGra = numero == 16 ? "HEST" : "HCOL";
}

void HistoCol::Muestra() {
    // On the collective page ClavePagina answers this title, so a change here changes the page's
    // key too.
    setWindowTitle(ctx_.Lang.T(Estratos() ? 3 : 0, 29));
    MarcoAnalisis::Muestra();
}

bool HistoCol::AbreOpciones() {
    MuestraDialHCol(ctx_, this, TipGra.trimmed().toUpper(), ColAbs);
    return true;
}

bool HistoCol::ComparaConsigo() const {
    return Estratos() && !EnInforme() && EstratificaPorSiMisma(ctx_.GrafParm, ctx_.Hoja, ColAbs);
}

// Outside a search the limits of the record are replaced by those looked up in TablaSpecs at the
// selection's end date, so `indice` must be the column's position in the sheet. In a search the
// record's own limits are used.
void HistoCol::Calcula(Panel& q, const PasoValores& paso, const ColCarac& c, int indice, int filas) {
    try {
        double lie = c.LimInfE, nom = c.LimMedE, lse = c.LimSupE;
        if (!EnBusqueda()) {
            const QDateTime fin = ctx_.SeleData.FechaFin;
            lie = LInfE(ctx_.Hoja.TablaSpecs, indice, fin);
            nom = LMedE(ctx_.Hoja.TablaSpecs, indice, fin);
            lse = LSupE(ctx_.Hoja.TablaSpecs, indice, fin);
        }
        // The statistics only: the place and the titles stay.
        Panel r = CalculaPanel(paso, c, lie, nom, lse, ctx_.GrafParm, EntornoDat::De(ctx_));
        // r is a new Panel with default coordinates; assigning it whole would lose the place and
        // titles set by the caller.
        q.R = std::move(r.R);
        q.Vacio = r.Vacio;
    } catch (const std::exception& e) {
        // An ErrorInformado gets no message here; any other exception is told with the panel's
        // arguments and blanks the cell.
        if (dynamic_cast<const ErrorInformado*>(&e)) return;
        const QString uni = c.Limit.trimmed() == "B" ? "HistoColBil(" : "HistoColUni(";
        const QStringList a{QString::number(q.x1), QString::number(q.y1), QString::number(q.x2), QString::number(q.y2),
                            QString::number(indice), QString::number(filas), q.Titulo};
        ctx_.ui->Mensaje("HistoCol. " + uni + a.join(", ") + ").\n\n" + TextoError(QString(), e), mb::Exclamation);
        q.Vacio = true;
    }
}

void HistoCol::Pinta(Salida& s, const QString& titulo, const ColCarac& col) {
    // Monitor mode counts only on screen: a printed page keeps its header.
    const bool monitor = ctx_.Poder.Monitor && !s.Imprimiendo;
    DibujaColectiva(
        s, Res, monitor,
        [&] { HeadGraf(s, Fuente, SeleccionDe(ctx_, titulo), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam); },
        ctx_.GrafParm.IdiomaGraf, Estratos());
}

void HistoCol::Dibuja(Salida& s) {
    // Panels are appended to Res.Celdas, so without this reset a redraw would add to those of the
    // last draw.
    Res = PaginaColectiva{};
    if (Estratos()) Estratificada(s);
    else Colectiva(s);
}

void HistoCol::Colectiva(Salida& s) {
    // The window's own copy of the records: the search's from the tenth on, else the sheet's.
    std::vector<std::pair<int, ColCarac>> registros;
    if (EnBusqueda()) {
        if (ColumnasBusca)
            for (size_t i = 10; i < ColumnasBusca->size(); ++i) registros.push_back({int(i), (*ColumnasBusca)[i]});
    } else {
        for (int i = 1; i <= ctx_.Hoja.NumColumnas(); ++i) registros.push_back({i, ctx_.Hoja.Columnas[size_t(i)]});
    }
    const QString elegidas = ctx_.ListaColumnas;
    // These point into registros, which must not grow or be reordered from here on. The position
    // stored beside each record survives the filtering and reaches Calcula.
    std::vector<std::pair<int, ColCarac>*> paneles;
    for (auto& r : registros) {
        const QString a = r.second.Anali.trimmed();
        const QString clave = r.second.Clave.trimmed();
        // An empty list chooses every column. The "?" and the space delimit the key, so D1 is not
        // found inside "?D10 ".
        const bool elegida = elegidas.trimmed().isEmpty() || elegidas.contains("?" + clave + " ");
        if ((a == "V" || a == "A") && elegida) paneles.push_back(&r);
    }
    PunteroOcupado ocupado(*ctx_.ui);
    const int idioma = ctx_.GrafParm.IdiomaGraf;
    const QString titulo = ctx_.Lang.Texto(idioma, 0, 29);
    ado::Recordset* rs = Datos("*");
    if (!rs) return;
    Res.Paneles = std::min<int>(int(paneles.size()), kMaxPaneles);
    // With 260 chosen columns, 256 are drawn and Fuera is 4, which the page prints.
    Res.Fuera = int(paneles.size()) - Res.Paneles;
    const Rejilla g = RejillaColectiva(Res.Paneles);
    const int t = TopeRejilla(ctx_.Poder.Monitor && !s.Imprimiendo);
    for (int p = 1; p <= Res.Paneles; ++p) {
        const auto& [indice, c] = *paneles[size_t(p - 1)];
        Panel q;
        LugarPanelColectivo(q, p, g, t);
        q.Titulo = c.Desc[size_t(std::clamp(idioma, 1, 7))].trimmed();
        q.Clave = c.Clave.trimmed();
        Calcula(q, PasoRecordset(*rs, c.Clave.trimmed()), c, indice, g.Filas);
        Res.Celdas.push_back(std::move(q));
    }
    // The page has no single characteristic, so the header gets an empty column record.
    Pinta(s, titulo, ColCarac{});
    if (!EnInforme()) CierraConsulta();
}

void HistoCol::Estratificada(Salida& s) {
    const ColCarac& col = ColumnaAnalisis();
    if (LineaNoNumerica(s, col)) return;
    PunteroOcupado ocupado(*ctx_.ui);
    const int idioma = ctx_.GrafParm.IdiomaGraf;
    const QString titulo = ctx_.Lang.Texto(idioma, 3, 29);
    if (!AbreConsulta("*")) return;
    // This may rewrite GrafParm.ColEstrato, so it has to run before LeeEstratos and
    // ConsultaEstrato, which both group by that field.
    const QString columna = ColumnaEstrato(ctx_.GrafParm, ctx_.Hoja);
    const QString tipo = ctx_.Cnx.TipoCnx;
    const QString clave = col.Clave.trimmed();
    const long m = std::max<long>(1, col.TSubG);
    std::vector<Estrato> estratos;
    try {
        estratos = LeeEstratos(CnxDatos, tipo, ctx_.Hoja, ctx_.SeleData, ctx_.GrafParm, Ren.RenIni, Ren.RenFin);
    } catch (const std::exception& e) {
        CierraConsulta();
        ctx_.ui->Mensaje(TextoError("HistoCol. DibujaHistoCol.", e), mb::Exclamation);
        return;
    }
    std::vector<const Estrato*> validos;
    for (const Estrato& e : estratos)
        if (e.Cuenta >= 2 && e.Cuenta >= m) validos.push_back(&e);
    // With a subgroup size of 5, a stratum of 4 rows is left out; with size 1 the minimum is still
    // 2. Cuenta counts rows, not values of the characteristic.
    Res.Paneles = std::min<int>(int(validos.size()), kMaxEstratos);
    if (validos.empty()) Res.Motivo = clave + ": " + MotivoSinEstratos(s, columna, int(std::max(2L, m)));
    const Rejilla g = RejillaColectiva(Res.Paneles);
    const int t = TopeRejilla(ctx_.Poder.Monitor && !s.Imprimiendo);
    int p = 0;
    for (const Estrato* e : validos) {
        if (p >= kMaxEstratos) break;
        try {
            const ConsultaAnalisis q = ConsultaEstrato(clave, ctx_.Hoja, tipo, ctx_.SeleData, ctx_.GrafParm, e->Valor);
            // The same recordset serves every stratum, so the previous query is closed before the
            // next one opens.
            if (RsDatos.IsOpen()) RsDatos.Close();
            RsDatos.Open(q.Sql, CnxDatos, q.Params);
        } catch (const std::exception& err) {
            ctx_.ui->Mensaje(TextoError("HistoCol. DibujaHistoCol.", err), mb::Exclamation);
            // A failed query ends the reading, but the panels already computed are still drawn.
            break;
        }
        // Passing over an empty stratum before p advances leaves no hole between panels.
        if (RsDatos.Eof()) continue;
        ++p;
        Panel q;
        LugarPanelEstrato(q, p, g, t);
        q.Titulo = columna + " " + e->Valor.toString();
        q.Fijo = e->Valor.toString();
        q.Clave = q.Titulo;
        // Each panel shows the same characteristic, so all of them take the limits of ColAbs.
        Calcula(q, PasoRecordset(RsDatos, clave), col, ColAbs, g.Filas);
        Res.Celdas.push_back(std::move(q));
    }
    Pinta(s, titulo, col);
    CierraConsulta();
}

}  // namespace kstr
