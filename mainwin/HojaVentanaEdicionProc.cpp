/*
 * Judges an edit of the sheet and hands back plain results for the caller to act on; no cell or
 * log is written here. AntesColEditOK answers before the edit, then RevisaValor checks the text
 * against the capture limits and returns it in the form to store, with the text to log.
 * PulsaAlarma, RespuestaMultiplexor and FilaTerdinDe start from a stored value's text. The write
 * itself reaches EscribeSiLibre as a callback.
 */
#include "mainwin/HojaVentanaEdicionProc.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"

#include <cmath>

namespace kstr {

namespace {

bool Vacio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

// Columnas is used from index 1, so grid column 6 is data column 1. Grid columns up to 5 and those
// past the last give null, which callers must test.
const ColCarac* ColumnaDe(const KstrContexto& ctx, int k) {
    const int c = k - 5;
    return c >= 1 && c <= ctx.Hoja.NumColumnas() ? &ctx.Hoja.Columnas[size_t(c)] : nullptr;
}

PermisoEdicion Niega(const KstrContexto& ctx, int texto, const QString& extra = QString()) {
    return {false, texto, ctx.Lang.T(texto, 0) + extra, false};
}

}  // namespace

PermisoEdicion AntesColEditOK(const KstrContexto& ctx, const CeldaActual& celda, const QDateTime& ahora,
                              bool capturaDirecta, bool capturaEquipo) {
    const PoderUsu& p = ctx.Poder;
    // Tested before the fixed columns are let through, so an old row is closed there too. With
    // TWMod 30, a value is refused at 30.5 minutes but not at exactly 30.
    if (!p.Modifica && !celda.filaNueva && !celda.vacia && celda.fechaFila.isValid()) {
        const double edad = celda.fechaFila.secsTo(ahora) / 60.0;
        if (edad > p.TWMod) return Niega(ctx, 70, "\n" + QString::number(p.TWMod) + " minutes");
    }
    if (celda.k >= 0 && celda.k <= 4) return {};
    const ColCarac* c = ColumnaDe(ctx, celda.k);
    PermisoEdicion r;
    if (c) {
        if (c->Captura == "C" && !c->Formu.trimmed().toUpper().startsWith("INC")) return Niega(ctx, 64);
        if (c->Captura == "A" && capturaDirecta) {
            if (!capturaEquipo) return Niega(ctx, 65);
            r.usaCaptura = true;
        }
    }
    const int posicion = c ? c->Posic : 0;
    if (ctx.ColIniUsu <= posicion && posicion <= ctx.ColFinUsu) return r;
    // usaCaptura is carried into the refusal, so the caller still learns that the instrument edit
    // was used up although the column lies outside the user's range.
    PermisoEdicion n = Niega(ctx, 66);
    n.usaCaptura = r.usaCaptura;
    return n;
}

std::optional<double> NumeroTecleado(const QString& texto, Interaccion& ui) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    if (t.contains('e', Qt::CaseInsensitive)) {
        const double v = LocaleSistema().toDouble(t, &ok);
        if (!ok || !std::isfinite(v)) return std::nullopt;
        return v;
    }
    // Rejects words and units early. Text such as 1-2 still passes here and has to fail further
    // down.
    static const QString cifras = QStringLiteral("0123456789.,+-");
    for (QChar ch : t)
        if (!cifras.contains(ch)) return std::nullopt;
    const QString c = CorrigeDecimal(t, ui);
    // A changed length means more than a separator was swapped, so the text is refused rather than
    // stored as a different number.
    if (c.size() != t.size()) return std::nullopt;
    const double v = LocaleSistema().toDouble(c, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString AccionCambio(const TablaIdioma& lang, long n, const QString& clave, const QString& anterior, const QString& nuevo) {
    return lang.T(3, 67) + " N=" + QString::number(n) + " " + clave + " " + anterior + " " + lang.T(4, 67) + " " + nuevo;
}

QString AccionBorrado(const TablaIdioma& lang, long n, const QString& clave, const QString& anterior) {
    return lang.T(3, 67) + " N=" + QString::number(n) + " " + clave + " " + anterior + " " + lang.T(5, 67);
}

RevisionValor RevisaValor(const KstrContexto& ctx, int k, const QString& texto, const QVariant& anterior,
                          const QString& anteriorTexto, long n) {
    RevisionValor r;
    const QString nuevo = texto.trimmed();
    r.valor = nuevo;
    const ColCarac* c = ColumnaDe(ctx, k);
    const QString clave = c ? c->Clave : QString();
    const bool habia = !Vacio(anterior);
    const QString viejo = anteriorTexto.trimmed();
    if (k >= 5) {
        if (nuevo.isEmpty()) {
            r.valor = QVariant();
            // Clearing an already empty cell is no change: it logs nothing and stops the outside
            // request.
            if (!habia) {
                r.solicitudExterna = false;
                return r;
            }
            r.accion = AccionBorrado(ctx.Lang, n, clave, viejo);
            return r;
        }
        const QString kind = c ? c->Anali : QString();
        // Needs c not null, which holds because a non-empty kind can only come from a column. A
        // value equal to a limit is accepted.
        auto fuera = [&](double x) {
            r.rojoInferior = x < c->LimInfC;
            r.rojoSuperior = x > c->LimSupC;
            r.acepta = !(r.rojoInferior || r.rojoSuperior);
            return !r.acepta;
        };
        if (kind == "V" || kind == "A") {
            const std::optional<double> leido = NumeroTecleado(nuevo, *ctx.ui);
            if (!leido) {
                r.acepta = false;
                r.mensaje = ctx.Lang.T(95, 0) + " " + nuevo;
                return r;
            }
            const double x = *leido;
            if (fuera(x)) return r;
            r.valor = FormatoNum(x, c->FmtDato).trimmed();
        } else if (kind == "D") {
            const QChar a = nuevo.at(0).toUpper();
            if (a != 'A' && a != 'R') {
                r.acepta = false;
                r.rojoInferior = r.rojoSuperior = true;
                return r;
            }
        } else if (kind == "L") {
            // This kind is never refused as not a number, unlike V and A. Zero, INC columns and
            // columns with Decim 0 keep the text as typed.
            const double x = ValNum(nuevo);
            if (fuera(x)) return r;
            if (x != 0 && !c->Formu.trimmed().toUpper().startsWith("INC") && c->Decim != 0)
                r.valor = FormatoNum(x, c->FmtDato).trimmed();
        }
    }
    const QString escrito = r.valor.toString();
    // Compares the text shown before with the text to store: with a two-decimal format, 5 typed
    // over 5.00 becomes 5.00 and logs nothing. A first value in an empty cell logs nothing either.
    if (habia && viejo != escrito) r.accion = AccionCambio(ctx.Lang, n, clave, viejo, escrito);
    return r;
}

bool DentroEspecificacion(const ColCarac& c, double x) {
    if (c.Limit == "S") return x <= c.LimSupE;
    if (c.Limit == "I") return x >= c.LimInfE;
    if (c.Limit == "B") return c.LimInfE <= x && x <= c.LimSupE;
    return true;
}

bool PulsaAlarma(const ColCarac& c, const QString& texto, bool capturaDirecta) {
    if (c.Anali != "V" || texto.trimmed().isEmpty() || c.Captura != "A" || !capturaDirecta) return false;
    return !DentroEspecificacion(c, ValNum(texto.trimmed()));
}

std::optional<QString> RespuestaMultiplexor(const ColCarac& c, const QString& texto, bool capturaDirecta) {
    const QString equipo = c.Equipo.trimmed();
    if ((equipo != "MX8S" && equipo != "MX8CS") || (c.Anali != "V" && c.Anali != "D") || texto.trimmed().isEmpty() ||
        c.Captura != "A" || !capturaDirecta)
        return std::nullopt;
    // A D column is judged by its first letter, a V column by its specification limits. With Limit
    // S and LimSupE 10, the text 10.2 gives St85 and 10 gives St82.
    const bool aceptado = c.Anali == "D" ? texto.trimmed().toUpper().startsWith('A')
                                         : DentroEspecificacion(c, ValNum(texto.trimmed()));
    return QString(aceptado ? "St82" : "St85") + QChar(13);
}

std::optional<Banner> BannerDe(int anchoClase, double izquierdaColumna) {
    if (anchoClase == 1) return Banner{1230, izquierdaColumna + 60};
    if (anchoClase == 2) return Banner{2460, izquierdaColumna - 210};
    return std::nullopt;
}

FilaTerdin FilaTerdinDe(const ColCarac& c, const QString& solicitud, const QDateTime& fecha, const QString& operador,
                        const QString& texto) {
    const bool numero = c.Anali == "V" || c.Anali == "A";
    FilaTerdin f;
    f.ENRQST = solicitud.trimmed();
    f.ENTEST = AjustaAncho(c.Desc[3], 10);
    f.ENSEQN = QString::number(c.Posic);
    f.ENDATE = "1" + fecha.toString("yyMMdd");
    f.ENTIME = fecha.toString("hhmmss");
    f.ENPROF = AjustaAncho(operador, 10);
    // The value goes to one field of the pair: numeric kinds fill ENRDGN and leave ENRDGA empty,
    // other kinds fill ENRDGA and set ENRDGN to 0.
    f.ENRDGA = numero ? QString() : AjustaAncho(texto, 15);
    f.ENRDGN = numero ? FormatoNum(ValNum(texto), c.FmtDato).trimmed() : QStringLiteral("0");
    f.ENUNIT = c.Unidad.left(2).trimmed();
    f.ENBLNK = QString(15, ' ');
    return f;
}

QString PoneLlaves(const QString& texto) {
    QString r;
    for (QChar ch : texto) {
        if (ch == '+' || ch == '^' || ch == '%') r += "{" + QString(ch) + "}";
        else r += ch;
    }
    return r;
}

bool EscribeSiLibre(const std::function<void()>& escribe, const std::function<void()>& pausa, int intentos) {
    for (int i = 1;; ++i) {
        try {
            escribe();
            return true;
        } catch (const ErrorVB& e) {
            if (e.Numero() != ado::err::Bloqueado) throw;
            // Tested after the failed write, so there is at least one try and no pause follows the
            // last: intentos 3 means at most three writes and two pauses.
            if (i >= intentos) return false;
        }
        pausa();
    }
}

}  // namespace kstr
