/*
 * Turns query parameters and field values read from a database into plain text, numbers and yes/no
 * values. The readers work on one value at a time and answer "no value" for null or unreadable
 * input, so callers can tell it from zero or false.
 */
#include "core/db/LecturaCatalogo.h"

#include "core/base/Rutinas.h"

namespace kstr {

// Marks are filled in order and quotes doubled: "A=? AND B=?" with the one value O'B gives
// "A='O''B' AND B=?".
QString TextoConsulta(const QString& sql, const QVariantList& params) {
    QString r;
    r.reserve(sql.size() + 16 * params.size());
    qsizetype k = 0;
    for (QChar c : sql) {
        if (c == QLatin1Char('?') && k < params.size()) {
            QString v = NullVacio(params[k++]);
            r += QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        } else {
            r += c;
        }
    }
    return r;
}

QString ConsultaLista::Texto() const { return TextoConsulta(Sql, Parametros); }

QString NotaCatalogoAntiguo(const ConexionRec& c, const TablaIdioma& lang) {
    const bool jet = c.TipoCnx == kJet4;
    return (jet ? QStringLiteral("KSTR2012.MDB") : c.TipoCnx) + "\n" + lang.T(jet ? 15 : 20, 4);
}

QString TextoCampo(const QVariant& v, bool recorta) {
    const QString s = NullVacio(v);
    return recorta ? s.trimmed() : s;
}

std::optional<double> NumeroCampo(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) return d;
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return std::nullopt;
    // The system locale is tried only after the plain reading fails: "1,5" can pass here, but
    // "1.500" has already been read as 1.5.
    const double e = LocaleSistema().toDouble(s, &ok);
    if (ok) return e;
    return std::nullopt;
}

// Numbers are true when not zero, while a text must be one of the listed words: "2" has no value.
std::optional<bool> SiNoCampo(const QVariant& x) {
    if (!x.isValid() || x.isNull()) return std::nullopt;
    if (x.typeId() == QMetaType::QString) {
        const QString t = x.toString().trimmed().toUpper();
        if (t == "TRUE" || t == "-1" || t == "1") return true;
        if (t == "FALSE" || t == "0") return false;
        return std::nullopt;
    }
    bool ok = false;
    const double d = x.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d != 0;
}

}  // namespace kstr
