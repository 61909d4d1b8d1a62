#include "reports/ExportProc.h"

#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QTextStream>
#include <cstdio>

namespace kstr {

QString CitaExport(const QString& texto) { return "\"" + QString(texto).replace("\"", "\"\"") + "\""; }

namespace {

bool Falta(const QVariant& v) { return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); }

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

QString Texto(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return Fecha(v.toDateTime());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "-1" : "0";
    return v.toString();
}

}  // namespace

long EscribeExport(QTextStream& salida, ado::Recordset& rs, const EstadoHoja& h, const QString& listaColumnas,
                   const OpcionesExport& o, const TextosExport& t) {
    const QString sep = o.Separador == SeparadorExport::Tab     ? "\t"
                        : o.Separador == SeparadorExport::Coma  ? ","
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
        if (!listaColumnas.contains("?" + c.Clave.trimmed() + " ")) continue;
        const QString a = c.Anali.trimmed();
        cols.push_back({rs.IndiceCampo(c.Clave.trimmed()), a == "L" || a == "D", c.Clave.trimmed()});
    }
    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR"), iB = rs.IndiceCampo("BITACORA"), iX = rs.IndiceCampo("FLAGS");
    static const QVariant kNulo;
    auto valor = [&](int i) -> const QVariant& { return i < 0 ? kNulo : rs.Value(i); };
    const QString vacio = archivo ? QStringLiteral("\"\"") : QString();

    // The fields of the line being built, joined by the separator as they come.
    struct Linea {
        QString t;
        const QString& sep;
        bool primero = true;
        Linea& operator<<(const QString& campo) {
            if (!primero) t += sep;
            t += campo;
            primero = false;
            return *this;
        }
    } f{QString(), sep};
    f.t.reserve(512);
    auto linea = [&] {
        f.t += "\r\n";
        salida << f.t;
        f.t.clear();
        f.primero = true;
    };
    if (o.Titulos) {
        for (const QString& d : t.Descripciones) {
            f << (archivo ? CitaExport(d.trimmed()) : d.trimmed());
            linea();
        }
        auto titulo = [&](const QString& s) { f << (archivo ? CitaExport(s) : s); };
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
            f << (Falta(n) ? vacio : Texto(n));
        }
        if (o.Identificacion) {
            for (int i : {iF, iT, iO}) {
                const QVariant& v = valor(i);
                QString s = Falta(v) ? QString() : Texto(v);
                if (i == iO) s = s.trimmed();
                f << (Falta(v) ? vacio : archivo ? CitaExport(s) : s);
            }
            if (!archivo) f << (Falta(valor(iX)) ? QString() : Texto(valor(iX)));
        }
        for (const Col& c : cols) {
            const QVariant& v = valor(c.i);
            if (Falta(v)) f << vacio;
            else if (!archivo) f << Texto(v);
            else f << (c.texto || !EsNumero(v) ? CitaExport(Texto(v)) : Texto(v));
        }
        // The logbook keeps its place when the row has none, so that every row has a field
        // for every title.
        if (o.Identificacion) {
            const QVariant& b = valor(iB);
            if (Falta(b) || b.toString().trimmed().isEmpty()) f << vacio;
            else f << CitaExport(archivo ? b.toString() : b.toString().trimmed());
        }
        linea();
    }
    return filas;
}

}  // namespace kstr
