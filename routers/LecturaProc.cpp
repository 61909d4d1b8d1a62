/*
 * Builds the texts of a reading: the fixed-width monitor line, the bounded text of the monitor box
 * and the message for a failed write. The line builders share one clock/channel prefix and end in
 * one function that cuts or pads to 97 characters, and AgregaLinea relies on that width to tell
 * how many lines a text holds. Nothing is kept between calls, so the caller stores the box text
 * and passes it back with the next line.
 */
#include "routers/LecturaProc.h"

#include "core/base/Rutinas.h"
#include "core/settings/Idioma.h"
#include "platform/ErrorVB.h"

namespace kstr {

namespace {
constexpr int kLargoLinea = 97;

QString Cabeza(int relox, int canal) {
    return "  " + QString::number(relox).rightJustified(2, ' ') + "/" + QString::number(canal).rightJustified(3, '0') + " ";
}

QString Ajusta(const QString& linea) { return linea.left(kLargoLinea).leftJustified(kLargoLinea, ' '); }
}  // namespace

ErrorVB ComoErrorVB(const std::exception& e) {
    if (const auto* vb = dynamic_cast<const ErrorVB*>(&e)) return *vb;
    return ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "kstr");
}

double NumeroLectura(const QString& valor) {
    QString t = valor;
    t.remove(' ');
    return Val(t);
}

QString LineaMonitor(int relox, int canal, const QDateTime& cuando, const ClavesLectura& k,
                     const std::array<int, 6>& anchos, const QString& valor, bool fuera) {
    // The widths follow AnchosClave's order, not the printed one: format is index 4 and station,
    // index 1, is not printed. With widths 8, 8, 8, 16 and 8 the line takes 9 + 20 + 54 + 11 + 2 =
    // 96 characters, so the mark still fits in 97; wider keys would push it out.
    QString l = Cabeza(relox, canal) + " " + cuando.date().toString("yyyy/MM/dd") + " " + cuando.time().toString("HH:mm:ss") +
                "  " + AjustaAncho(k.Opera, anchos[0]) + " " + AjustaAncho(k.Forma, anchos[4]) + " " +
                AjustaAncho(k.Maqui, anchos[2]) + " " + AjustaAncho(k.Produ, anchos[3]) + " " +
                AjustaAncho(k.Carac, anchos[5]);
    // Eight characters of the value are shown; the caller's value stays whole for the writer.
    l += valor.trimmed().isEmpty() ? QString("  ******") : "   " + valor.left(8);
    if (fuera) l += " !";
    return Ajusta(l);
}

QString LineaSinCanal(int relox, int canal, const QString& valor) {
    return Ajusta(Cabeza(relox, canal) + QString::fromUtf8(" LabelLee.Procesa no encontró la configuración. ") + valor);
}

QString LineaAviso(int relox, int canal, const QString& texto) { return Ajusta(Cabeza(relox, canal) + " " + texto); }

QString LineaSinNumero(int relox, int canal, const QString& valor, const QString& aviso) {
    return LineaAviso(relox, canal, aviso + " " + valor);
}

QString AgregaLinea(const QString& texto, const QString& linea, int capacidad) {
    QString t = texto;
    if (capacidad <= 0) return linea + "\r\n";
    // A line takes 99 characters with its CR LF: three lines are 297, and 297 / 97 gives 3, so at
    // capacity 3 the oldest goes before the new one is added.
    if (t.size() / kLargoLinea >= capacidad) {
        const qsizetype lf = t.indexOf('\n');
        t = lf < 0 ? QString() : t.mid(lf + 1);
    }
    return t + linea + "\r\n";
}

// The cast drops the fraction: 1500 twips give 1410 / 210 = 6.7, so 6 lines.
int CapacidadMonitor(double altoTwips) { return int((altoTwips - 90) / 210); }

// The code tells how deep the path goes: format, then machine, then the product's .MDB. dirDatos
// is joined to the format directly, so it must bring its own separator.
QString MensajeGrabacion(const TablaIdioma& lang, int tabla, int codigo, int canal, const QString& dirDatos,
                         const QString& forma, const QString& maqui, const QString& produ) {
    const QString inicio = lang.T(1, tabla) + ": " + QString::number(canal) + "\n";
    const QString f = forma.trimmed(), m = maqui.trimmed(), p = produ.trimmed();
    switch (codigo) {
    case 1: return inicio + lang.T(9, tabla) + " " + dirDatos + f;
    case 2: return inicio + lang.T(9, tabla) + " " + dirDatos + f + "/" + m;
    case 3: return inicio + lang.T(10, tabla) + " " + dirDatos + f + "/" + m + "/" + p + ".MDB";
    default: return {};
    }
}

}  // namespace kstr
