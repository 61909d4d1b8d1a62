/*
 * Links workbook templates to the certificate's data. It reads the user variables from a
 * workbook's defined names and recasts the certificate's columns and records as a
 * ResultadoBusqueda, the fixed fields first and the sheet's columns after them. UbicaColumna then
 * turns a name from the workbook into a position in that result, so both must use the same
 * numbering.
 */
#include "reports/CertiProcExcel.h"

#include "core/base/Rutinas.h"
#include "platform/office/Libro.h"

namespace kstr::cert {

namespace {
const char* const kNombresEspeciales[kEspeciales] = {"N", "FECHA", "HORA", "TURNO", "OPERADOR", "BITACORA"};
}

QStringList VariablesLibro(const QString& ruta) {
    office::Libro libro(ruta);
    QStringList r;
    // Only names beginning with "VU_", in capitals, are user variables, and they are returned
    // without the prefix: "VU_Lote" gives "Lote".
    for (const office::NombreDefinido& n : libro.Nombres())
        if (n.Nombre.startsWith("VU_")) r << n.Nombre.mid(3);
    return r;
}

// Reduces a key to the characters listed, in capitals: "pH (25)" becomes "PH25".
QString LimpiaNombreExcel(const QString& texto) {
    static const QString validos = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._?\\");
    QString r;
    for (QChar c : texto.toUpper())
        if (validos.contains(c)) r += c;
    return r;
}

int UbicaColumna(const QString& parte, const ResultadoBusqueda& r) {
    const QString p = parte.trimmed().toUpper();
    // Fixed names are tried first, so a sheet column with the same name is not reached. Among
    // columns whose cleaned keys coincide, the first wins; -99 means no match.
    for (int k = 1; k <= kEspeciales; ++k)
        if (p == QLatin1String(kNombresEspeciales[k - 1])) return k;
    for (int k = kEspeciales + 1; k <= r.NumColumnas(); ++k)
        if (LimpiaNombreExcel(r.Columnas[size_t(k)].Clave.trimmed()) == p) return k;
    return -99;
}

ResultadoBusqueda ResultadoCertificado(const std::vector<ColumnaCert>& columnas, ado::Recordset& rsDatos) {
    ResultadoBusqueda r;
    const int n = int(columnas.size()) - 1;
    r.Columnas.resize(size_t(kEspeciales + n) + 1);
    r.Estad.resize(r.Columnas.size());
    for (int k = 1; k <= kEspeciales; ++k) r.Columnas[size_t(k)].Clave = kNombresEspeciales[k - 1];
    for (int k = 1; k <= n; ++k) {
        const ColumnaCert& c = columnas[size_t(k)];
        ColCarac& d = r.Columnas[size_t(kEspeciales + k)];
        d = c.Col;
        d.LimSupE = c.Lse, d.LimMedE = c.Lme, d.LimInfE = c.Lie;
        EstadBusca& s = r.Estad[size_t(kEspeciales + k)];
        const ResultadoHabilidad& h = c.H;
        s.NDatos = h.n, s.Min = h.Minimo, s.Max = h.Maximo, s.Media = h.Media, s.RangoP = h.RangoMedio;
        s.SDRMC = h.SigmaN, s.SDSSD = h.SigmaN1, s.SDRD2 = h.SigmaW, s.PP = h.Pp, s.PPK = h.Ppk;
        s.CP = h.Cp, s.CPK = h.Cpk, s.FI = h.Dentro;
        const QString lim = c.Col.Limit.trimmed();
        // Counts beyond a limit are passed on only when the column has that limit: "B" for both,
        // "S" for upper, "I" for lower.
        if (lim == "B" || lim == "S") s.FA = h.Arriba;
        if (lim == "B" || lim == "I") s.FB = h.Abajo;
    }
    std::vector<int> indices;
    // Entry k - 1 serves result column k, so this order must follow kNombresEspeciales. FECHA
    // appears twice because it feeds both the date and the time column.
    for (const char* c : {"N", "FECHA", "FECHA", "TURNO", "OPERADOR", "BITACORA"}) indices.push_back(rsDatos.IndiceCampo(c));
    for (int k = 1; k <= n; ++k) indices.push_back(rsDatos.IndiceCampo(columnas[size_t(k)].Col.Clave.trimmed()));
    // An empty row 0 makes the records start at index 1, as the columns do.
    r.Valores.emplace_back();
    if (rsDatos.IsOpen() && !(rsDatos.Bof() && rsDatos.Eof())) {
        for (rsDatos.MoveFirst(); !rsDatos.Eof(); rsDatos.MoveNext()) {
            std::vector<QVariant> fila(r.Columnas.size());
            for (size_t k = 1; k < fila.size(); ++k) {
                const int i = indices[k - 1];
                if (i < 0) continue;
                QVariant v = rsDatos.Value(i);
                if ((k == 2 || k == 3) && !v.isNull()) {
                    const QDateTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
                    // Column 2 keeps the day at midnight and column 3 the time as text.
                    v = k == 2 ? QVariant(QDateTime(t.date(), QTime(0, 0))) : QVariant(t.toString("hh:mm:ss"));
                }
                fila[k] = v;
            }
            r.Valores.push_back(std::move(fila));
        }
        rsDatos.MoveFirst();
    }
    r.Contados = r.Filas();
    return r;
}

// Looks for ".xls" anywhere in the name, which also covers ".xlsx"; EsLibro tests only the ending.
bool NombreDeLibro(const QString& nombre) { return nombre.contains(".xls", Qt::CaseInsensitive); }

}  // namespace kstr::cert
