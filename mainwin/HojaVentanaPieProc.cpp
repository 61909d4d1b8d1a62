/*
 * Works out the texts and colour codes of the panel that describes the current column, and the
 * colours of rows and cells in the sheet. PieColumna builds the whole panel and calls PieFila for
 * the part that depends on the row's date, since the limits are looked up by date. Row and cell
 * styles come from flag bits or from the value set against those limits. ColorDeCodigo turns the
 * codes into colours: 1 to 5 background, 11 to 15 foreground.
 */
#include "mainwin/HojaVentanaPieProc.h"

#include "core/sheet/HistoriaLimites.h"
#include "core/base/Rutinas.h"
#include "core/settings/Configuracion.h"
#include "core/output/Salida.h"
#include "core/stats/TablasEstadisticas.h"

namespace kstr {

namespace {

bool Inferior(const ColCarac& c) { return c.Limit == "B" || c.Limit == "I"; }
bool Superior(const ColCarac& c) { return c.Limit == "B" || c.Limit == "S"; }

// A number as the standard conversion to text writes it.
QString Numero(double x) { return QString::number(x, 'g', 15); }

QString Clave(const QString& k) { return k.toLower(); }

QString Formulario(const KstrContexto& ctx, const ColCarac& c, bool capturaDirecta) {
    QString f;
    if (c.Captura == "M") {
        f = c.Catal.trimmed();
    } else if (c.Captura == "A") {
        f = " " + c.Equipo;
        // An instrument MX8S on channel 2 and port 3, not TCP/IP, reads MX8S-2 COM3: followed by
        // Parametros.
        if (!c.Canal.trimmed().isEmpty()) f += "-" + c.Canal.trimmed();
        f += (c.TipoCom.trimmed() == "TCP/IP" ? " SCK" : " COM") + QString::number(c.Puerto) + ":" + c.Parametros;
        if (c.Multicanal) f += " " + ctx.Lang.T(43, 44);
        if (!capturaDirecta) f += " " + ctx.Lang.T(68, 0);
    } else if (c.Captura == "C") {
        f = " " + c.Formu.trimmed();
    }
    if (!c.TeclaFinal.isEmpty() && c.TeclaFinal != "RIGHT") f += " {" + Clave(c.TeclaFinal) + "}";
    if (!c.Replica.isEmpty() && c.Replica != "NO") f += " " + c.Formu + " {" + Clave(c.Replica) + "}";
    return f;
}

}  // namespace

QColor ColorDeCodigo(const KstrContexto& ctx, int codigo) {
    if (codigo >= 1 && codigo <= 5) return ColorQt(ctx.ColoresFondo[size_t(codigo)]);
    // Code 12 reads ColoresFrente[2]. A code outside both ranges, such as 0, ends in an invalid
    // QColor.
    if (codigo >= 11 && codigo <= 15) return ColorQt(ctx.ColoresFrente[size_t(codigo - 10)]);
    return {};
}

void PieFila(PieHoja& p, const KstrContexto& ctx, int c, const QDateTime& d) {
    const EstadoHoja& h = ctx.Hoja;
    // An unknown column leaves p as it was, so the caller must not expect a cleared panel.
    if (c < 1 || c > h.NumColumnas()) return;
    const ColCarac& k = h.Columnas[size_t(c)];
    const TablaSpecsRec& t = h.TablaSpecs;
    const int idioma = std::clamp(ctx.Lang.Idioma, 1, 7);
    const QString nombre =
        k.Desc[size_t(idioma)].trimmed() + " (" + Numero(LMedE(t, c, d)) + " " + k.Unidad + ")";
    p.TextoCara = k.Clave + "  " + nombre;
    p.Nomb = " " + QString::number(k.Posic) + ". " + nombre;

    const double infE = LInfE(t, c, d), supE = LSupE(t, c, d), infN = LInfN(t, c, d), supN = LSupN(t, c, d);
    p.LSpL = {FormatoNum(infE, k.FmtDato), Inferior(k), 12, 0};
    p.USpL = {FormatoNum(supE, k.FmtDato), Superior(k), 12, 0};
    p.LCoL = {FormatoNum(infN, k.FmtDato), k.Anali != "L", 11, 0};
    p.UCoL = {FormatoNum(supN, k.FmtDato), k.Anali != "L", 11, 0};
    if (k.Anali == "D") {
        p.LInL.texto = "R";
        p.UInL.texto = "A";
    } else {
        p.LInL.texto = FormatoNum(k.LimInfC, k.FmtDato);
        p.UInL.texto = FormatoNum(k.LimSupC, k.FmtDato);
    }
    // Colours a control limit by where it falls against the specification. With infE 10 and supE
    // 20, an infN of 9 gives 15, 21 gives 14 and 12 gives 12, the codes EstiloCeldaHoja uses for
    // values.
    if (Inferior(k)) p.LCoL.frente = infE > infN ? 15 : supE < infN ? 14 : 12;
    if (Superior(k)) p.UCoL.frente = infE > supN ? 15 : supE < supN ? 14 : 12;
    if (k.Etapa == "C") {
        p.LCoL.fondo = p.UCoL.fondo = 2;
        // A specification limit strictly inside its control limit gets 2, otherwise 3: with infN
        // 8, infE 10 gives 2 and infE 7 gives 3.
        p.LSpL.fondo = infN < infE ? 2 : 3;
        p.USpL.fondo = supN > supE ? 2 : 3;
    } else {
        p.LCoL.fondo = p.UCoL.fondo = p.LSpL.fondo = p.USpL.fondo = 1;
    }
}

PieHoja PieColumna(const KstrContexto& ctx, int k, const QDateTime& d, bool capturaDirecta) {
    PieHoja p;
    const TablaIdioma& l = ctx.Lang;
    const int c = k - 5;
    p.Nume = QString::number(c);
    const EstadoHoja& h = ctx.Hoja;
    if (c < 1 || c > h.NumColumnas()) {
        const int titulos[] = {0, 72, 74, 48, 0, 0};
        p.Nomb = k >= 0 && k <= 5 && titulos[k] ? l.T(titulos[k], 0) + " " : QStringLiteral(" ");
        p.Capt = l.T(36, 44).left(3);
        for (EtiquetaPie* e : {&p.USpL, &p.LSpL, &p.UCoL, &p.LCoL, &p.UInL, &p.LInL}) e->texto.clear();
        return p;
    }
    const ColCarac& x = h.Columnas[size_t(c)];
    PieFila(p, ctx, c, d);
    const int capt = x.Captura == "M" ? 36 : x.Captura == "A" ? 37 : x.Captura == "C" ? 38 : 0;
    p.Capt = capt ? l.T(capt, 44).left(3) : QString();
    const QString kinds = "VADL";
    // The length test matters: an empty Anali would be found at index 0 and pass for V, and VA
    // would match too. The index then picks texts 24 to 27.
    const qsizetype a = x.Anali.size() == 1 ? kinds.indexOf(x.Anali) : -1;
    p.Anal = a >= 0 ? l.T(24 + int(a), 44) : QString();
    p.TMue = x.Anali == "V" ? "n = " + QString::number(x.TSubG) : QString();
    p.Etap = a >= 0 && a <= 2 ? l.T(x.Etapa == "C" ? 81 : 80, 44) : QString();
    p.Crit = x.Criti >= 1 && x.Criti <= 3 ? l.T(49 - x.Criti, 44) : QString();
    p.Form = Formulario(ctx, x, capturaDirecta);
    p.Origen = x.Origen;
    return p;
}

ColoresEstado ColoresDeEstado(int flags, bool celda) {
    // Indexed by the three low flag bits, so higher bits do not alter the colour: flags 12 reads
    // entry 4. With none of the three set, a cell gets 12 where a row gets 11.
    static const ColoresEstado tabla[8] = {{11, 1}, {12, 3}, {13, 1}, {13, 3}, {12, 4}, {12, 5}, {13, 4}, {13, 5}};
    ColoresEstado r = tabla[flags & 7];
    if ((flags & 7) == 0 && celda) r.frente = 12;
    return r;
}

std::optional<ColoresEstado> EstiloFilaHoja(int flags, int bitRevision) {
    // A row whose review bit is set gets no style: with bit 8, flags 1 takes entry 1 and flags 9
    // takes none.
    if (bitRevision <= 0 || (flags & bitRevision)) return std::nullopt;
    return ColoresDeEstado(flags, false);
}

std::optional<ColoresEstado> EstiloCeldaHoja(const KstrContexto& ctx, int k, const QString& texto, int flags,
                                             const QDateTime& fecha) {
    if (texto.isEmpty()) return std::nullopt;
    if (k == 0) return ColoresDeEstado(flags, true);
    const EstadoHoja& h = ctx.Hoja;
    const int c = k - 5;
    if (c < 1 || c > h.NumColumnas() || !fecha.isValid()) return std::nullopt;
    const ColCarac& x = h.Columnas[size_t(c)];
    const TablaSpecsRec& t = h.TablaSpecs;
    const bool estable = x.Etapa == "C";
    if (x.Anali == "D") return ColoresEstado{texto.trimmed().startsWith('R') ? 13 : 12, estable ? 2 : 1};
    if (x.Anali != "V" && x.Anali != "A") return std::nullopt;
    const double v = ValNum(texto);
    const bool abajo = Inferior(x) && v < LInfE(t, c, fecha);
    const bool arriba = Superior(x) && v > LSupE(t, c, fecha);
    ColoresEstado r{abajo ? 15 : arriba ? 14 : 12, 1};
    if (!estable) return r;
    if (ctx.Inst.PerfilCliente == "Brevia" && x.Formu.startsWith("TSTV")) {
        // A window too short for the t statistic cannot be out of control.
        const int ventana = int(ValNum(x.Formu.section(',', 1)));
        r.fondo = 2;
        // The window is the number after the formula's first comma; 10 means 9 degrees of freedom.
        // A window below 2, or an error from Stat_TStudent, leaves the background at 2.
        if (ventana >= 2) {
            try {
                if (v > Stat_TStudent(ventana - 1, 0.995, EntornoDat::De(ctx))) r.fondo = 3;
            } catch (const ErrorVB&) {
            }
        }
        return r;
    }
    r.fondo = v > LSupN(t, c, fecha) || v < LInfN(t, c, fecha) ? 3 : 2;
    return r;
}

// Toggles the review bit: with bit 8, flags 13 become 5 and flags 5 become 13. A row with none of
// the three low bits set has nothing to mark and gives nullopt, but a bit already set is cleared
// even then.
std::optional<int> FlagsTrasRevision(int flags, int bitRevision) {
    if (bitRevision <= 0) return std::nullopt;
    if (flags & bitRevision) return flags & (255 - bitRevision);
    if ((flags & 7) == 0) return std::nullopt;
    return flags | bitRevision;
}

}  // namespace kstr
