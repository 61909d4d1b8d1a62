/*
 * Finds and toggles key marks inside the free log text of a sample row. BuscaMarca does the
 * whole-word search, AlternaMarca uses it to choose between removing and appending, and
 * BitaGrabaML applies the result to one stored row. RetiraDeEstadistica searches separately for
 * the "@" form.
 */
#include "core/sheet/MarcasBitacora.h"

#include "platform/ado/Recordset.h"

namespace kstr {

bool RetiraDeEstadistica(const QString& bitacora, const QString& clave, bool tambienME) {
    if (bitacora.isEmpty() || !bitacora.contains(u'@')) return false;
    const QString marca = u'@' + clave + QStringLiteral(" <");
    // An occurrence with another tag does not end the search: in "@A1 <ME> @A1 <RA>" the second
    // one still answers true when `tambienME` is false.
    for (qsizetype i = bitacora.indexOf(marca); i >= 0; i = bitacora.indexOf(marca, i + 1)) {
        const QStringView resto = QStringView(bitacora).mid(i + marca.size(), 3);
        if (resto == u"RA>" || (tambienME && resto == u"ME>")) return true;
    }
    return false;
}

qsizetype BuscaMarca(const QString& texto, const QString& marca) {
    if (marca.isEmpty()) return -1;
    for (qsizetype i = texto.indexOf(marca); i >= 0; i = texto.indexOf(marca, i + 1)) {
        const qsizetype fin = i + marca.size();
        const bool antes = i == 0 || texto[i - 1].isSpace();
        const bool despues = fin >= texto.size() || texto[fin].isSpace();
        if (antes && despues) return i;
    }
    return -1;
}

QVariant AlternaMarca(const QVariant& bitacora, const QString& marca) {
    const QString texto = bitacora.isValid() && !bitacora.isNull() ? bitacora.toString() : QString();
    QString r;
    const qsizetype i = BuscaMarca(texto, marca);
    if (i < 0) {
        const QString base = texto.trimmed();
        r = base.isEmpty() ? marca : base + " " + marca;
    } else {
        qsizetype desde = i, hasta = i + marca.size();
        // One blank goes with the mark, so "x *A1 y" becomes "x y"; at the start of the text the
        // blank after it goes instead.
        if (desde > 0) --desde;                               // the blank that joined it
        else if (hasta < texto.size()) ++hasta;
        r = texto.left(desde) + texto.mid(hasta);
    }
    if (r.trimmed().isEmpty()) return QVariant();
    return r;
}

void BitaGrabaML(ado::Recordset& rs, long n, const QString& marca) {
    rs.MoveFirst();
    if (!rs.Find("N = " + QString::number(n))) return;
    rs.SetValue("BITACORA", AlternaMarca(rs.Value("BITACORA"), marca));
    rs.Update();
}

}  // namespace kstr
