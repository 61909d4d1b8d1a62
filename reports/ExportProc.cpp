/*
 * Writes rows as separated text in one of two layouts. EscribeExport first resolves the chosen
 * columns to field indexes, then writes the optional titles and finally walks the recordset,
 * sending each value through EscribeTexto or the layout's empty mark. Two small lambdas keep the
 * line state: campo puts the separator before a field and linea ends the line. The titles and the
 * row loop must list their fields in the same order and under the same conditions, or values would
 * stand under the wrong title.
 */
#include "reports/ExportProc.h"

#include "platform/ado/Recordset.h"
#include "reports/BytesSalida.h"

#include <QDateTime>
#include <QTextStream>
#include <charconv>
#include <cstdio>

namespace kstr {

QString CitaExport(const QString& texto) { return "\"" + QString(texto).replace("\"", "\"\"") + "\""; }

namespace {

// A text of blanks is not missing here; the logbook gets its own test for that.
bool Falta(const QVariant& v) { return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); }

// Types not listed, such as booleans, dates and texts, count as non-numeric and are therefore
// quoted in a file.
bool EsNumero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString Fecha(const QDateTime& d) {
    if (!d.isValid()) return QString();
    const QDate f = d.date();
    const QTime h = d.time();
    char b[32];
    const int n = std::snprintf(b, sizeof b, "%02d/%02d/%04d %02d:%02d:%02d", f.day(), f.month(), f.year(), h.hour(),
                                h.minute(), h.second());
    return QString::fromLatin1(b, n);
}

// The general conversion, used for values EscribeTexto has no direct route for. True becomes -1,
// and real numbers get up to 15 significant digits.
QString Texto(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return Fecha(v.toDateTime());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "-1" : "0";
    return v.toString();
}

// Writes Texto(v) (trimmed when asked), in quotes with the quotes doubled when asked.
void EscribeTexto(BytesSalida& b, const QVariant& v, bool cita, bool recorta) {
    char t[48];
    // Stays -1 unless the digits were written straight into t; -1 sends the value through Texto
    // below. A real zero takes that route too. Trimming applies only there, as digits need none.
    int n = -1;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        n = int(std::to_chars(t, t + sizeof t, v.toLongLong()).ptr - t);
        break;
    case QMetaType::Double: {
        const double d = *static_cast<const double*>(v.constData());
        if (d != 0) n = NumeroGBytes(d, t);
        break;
    }
    case QMetaType::QDateTime:
        if (cita) b << "\"";
        b.FechaHora(*static_cast<const QDateTime*>(v.constData()), true);
        if (cita) b << "\"";
        return;
    default:
        break;
    }
    if (cita) b << "\"";
    if (n >= 0) {
        b.Bytes(t, n);
    } else {
        const QString s = v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : Texto(v);
        const QString r = recorta ? s.trimmed() : s;
        if (cita && r.contains(u'"')) b << QString(r).replace("\"", "\"\"");
        else b << r;
    }
    if (cita) b << "\"";
}

}  // namespace

long EscribeExport(QTextStream& salida, ado::Recordset& rs, const EstadoHoja& h, const QString& listaColumnas,
                   const OpcionesExport& o, const TextosExport& t) {
    const char* sep = o.Separador == SeparadorExport::Tab       ? "\t"
                      : o.Separador == SeparadorExport::Coma    ? ","
                      : o.Separador == SeparadorExport::Espacio ? " "
                                                                : "\r\n";
    const bool archivo = o.Archivo;
    // The chosen characteristic columns in column order: field index and whether text.
    struct Col {
        int i;
        bool texto;
        QString clave;
    };
    std::vector<Col> cols;
    for (int j = 1; j <= h.NumColumnas(); ++j) {
        const ColCarac& c = h.Columnas[size_t(j)];
        // The leading "?" and the closing blank make the match exact: key "A1" is not found in a
        // list holding just "?A12 ".
        if (!listaColumnas.contains("?" + c.Clave.trimmed() + " ")) continue;
        const QString a = c.Anali.trimmed();
        cols.push_back({rs.IndiceCampo(c.Clave.trimmed()), a == "L" || a == "D", c.Clave.trimmed()});
    }
    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR"), iB = rs.IndiceCampo("BITACORA"), iX = rs.IndiceCampo("FLAGS");
    // Static because valor returns a reference. A field absent from the recordset has a negative
    // index and so reads as a missing value instead of failing.
    static const QVariant kNulo;
    auto valor = [&](int i) -> const QVariant& { return i < 0 ? kNulo : rs.Value(i); };
    const char* vacio = archivo ? "\"\"" : "";

    // The fields of a line, joined by the separator as they come.
    BytesSalida b(salida);
    bool primero = true;
    // To be called exactly once per field, even an empty one, because the call itself writes the
    // separator.
    auto campo = [&]() -> BytesSalida& {
        if (!primero) b << sep;
        primero = false;
        return b;
    };
    auto linea = [&] {
        b << "\r\n";
        b.Fila();
        primero = true;
    };
    if (o.Titulos) {
        for (const QString& d : t.Descripciones) {
            // Each description takes a line of its own, above the line of column titles.
            campo() << (archivo ? CitaExport(d.trimmed()) : d.trimmed());
            linea();
        }
        auto titulo = [&](const QString& s) { campo() << (archivo ? CitaExport(s) : s); };
        if (o.Numero) titulo(t.N);
        if (o.Identificacion) {
            titulo(t.Fecha);
            titulo(t.Turno);
            titulo(t.Operador);
            if (!archivo) titulo("Flags");
        }
        for (const Col& c : cols) titulo(c.clave);
        if (o.Identificacion) titulo(t.Bitacora);
        linea();
    }
    long filas = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++filas) {
        if (o.Numero) {
            const QVariant& n = valor(iN);
            if (Falta(n)) campo() << vacio;
            else EscribeTexto(campo(), n, false, false);
        }
        if (o.Identificacion) {
            // Of these three only the operator is trimmed. In a file all of them are quoted, even
            // a numeric shift.
            for (int i : {iF, iT, iO}) {
                const QVariant& v = valor(i);
                if (Falta(v)) campo() << vacio;
                else EscribeTexto(campo(), v, archivo, i == iO);
            }
            if (!archivo) {
                // The bare call leaves an empty field, so the columns after it do not move left.
                if (Falta(valor(iX))) campo();
                else EscribeTexto(campo(), valor(iX), false, false);
            }
        }
        for (const Col& c : cols) {
            const QVariant& v = valor(c.i);
            // In a file, 12.5 stays bare in a measured column but is written as "12.5" in a column
            // whose Anali is L or D.
            if (Falta(v)) campo() << vacio;
            else EscribeTexto(campo(), v, archivo && (c.texto || !EsNumero(v)), false);
        }
        // The logbook keeps its place when the row has none, so that every row has a field
        // for every title.
        if (o.Identificacion) {
            const QVariant& bi = valor(iB);
            if (Falta(bi) || bi.toString().trimmed().isEmpty()) campo() << vacio;
            else campo() << CitaExport(archivo ? bi.toString() : bi.toString().trimmed());
        }
        linea();
    }
    return filas;
}

}  // namespace kstr
