/*
 * Counts samples and defects for one format at a time and writes them as HTML tables. Formato
 * clears the counts, Producto selects the product row, Hoja adds the samples of one sheet to that
 * row and its machine's column, and FinFormato prints the result. CuentaDefectos keeps its key
 * lists and count tables in step, so an index returned by its Producto or Maquina is valid in all
 * the tables for that key.
 */
#include "reports/RDefectProc.h"

#include "core/output/Encabezado.h"
#include "core/settings/Idioma.h"
#include "platform/ado/Recordset.h"
#include "reports/ReportesHojaProc.h"

#include <QTextStream>

namespace kstr {

// A new product gets a cell for each machine known so far, which keeps Filas rectangular. Its
// defect counts have Columnas + 1 places so that column numbers from 1 index them directly, so
// Columnas must be set before the first key is added. A known key keeps its first description.
int CuentaDefectos::Producto(const QString& clave, const QString& descripcion) {
    const int i = int(Productos.indexOf(clave));
    if (i >= 0) return i;
    Productos << clave;
    DescProductos << descripcion;
    Filas.emplace_back(size_t(Maquinas.size()));
    PorProducto.emplace_back(size_t(Columnas + 1), 0);
    return int(Productos.size()) - 1;
}

// A new machine widens the row of each product already present with a zero cell. This can move the
// stored elements, so references into Filas or PorMaquina must be taken after the call.
int CuentaDefectos::Maquina(const QString& clave) {
    const int i = int(Maquinas.indexOf(clave));
    if (i >= 0) return i;
    Maquinas << clave;
    for (auto& f : Filas) f.emplace_back();
    PorMaquina.emplace_back(size_t(Columnas + 1), 0);
    return int(Maquinas.size()) - 1;
}

// Adds one machine's column over the products; `m` must be an index that Maquina returned.
CuentaDefectos::Par CuentaDefectos::Total(int m) const {
    Par t;
    for (const auto& f : Filas) t.Muestras += f[size_t(m)].Muestras, t.Defectuosas += f[size_t(m)].Defectuosas;
    return t;
}

CuentaDefectos::Par CuentaDefectos::TotalProducto(int p) const {
    Par t;
    for (const Par& x : Filas[size_t(p)]) t.Muestras += x.Muestras, t.Defectuosas += x.Defectuosas;
    return t;
}

CuentaDefectos::Par CuentaDefectos::Total() const {
    Par t;
    for (int p = 0; p < int(Productos.size()); ++p) {
        const Par x = TotalProducto(p);
        t.Muestras += x.Muestras, t.Defectuosas += x.Defectuosas;
    }
    return t;
}

// With no level included the line is still written, with nothing after the colon. Element 0 of the
// array is not read.
QString LineaCriticidad(const std::array<bool, 4>& criticidad, const TablaIdioma& lang) {
    QStringList niveles;
    if (criticidad[3]) niveles << lang.T(23, 37);
    if (criticidad[2]) niveles << lang.T(24, 37);
    if (criticidad[1]) niveles << lang.T(25, 37);
    return "<p>" + Esc(lang.T(22, 37) + ": " + niveles.join(", ")) + "</p>";
}

// 42 becomes nine spaces and "42"; a number longer than 11 characters is kept whole, not cut.
QString NumeroDerecha(long n) { return QString::number(n).rightJustified(11, ' '); }

// Without a language table the texts are empty, and the report is still written.
QString InformeDefect::T(int item, int tabla) const { return o_.Lang ? o_.Lang->Texto(o_.Idioma, item, tabla) : QString(); }

QString InformeDefect::Titulo() const { return T(0, 38); }

void InformeDefect::Cabeza(QTextStream& f) {
    if (o_.Lang) f << LineaCriticidad(o_.Criticidad, *o_.Lang) << "\r\n";
}

void InformeDefect::Formato(QTextStream& f, const FormatoInforme& fo) {
    // Starts from empty tables so that products and machines of the previous format do not appear
    // in this one. Columnas is set at once because the tables are sized from it as keys arrive.
    c_ = CuentaDefectos{};
    c_.Columnas = fo.Hoja.NumColumnas();
    producto_ = -1;
    CabezaFormato(f, fo, o_.Filtro, o_.Columnas);
}

// The description is 30 question marks both when there is no configuration connection and when the
// catalogue has no entry.
void InformeDefect::Producto(QTextStream&, const QString& producto) {
    const QString d = o_.CnxConf ? DescripcionCatalogo(*o_.CnxConf, "PRO", "PRO", producto, o_.Idioma).value_or(QString(30, '?'))
                                 : QString(30, '?');
    producto_ = c_.Producto(producto, d);
}

// Reads the sheet's recordset from its present position to the end and leaves it there. Counts are
// added to the cell, so several sheets of the same product and machine build up one figure.
void InformeDefect::Hoja(QTextStream&, HojaInforme& h) {
    const EstadoHoja& hoja = h.Sheet.Hoja;
    ado::Recordset& rs = h.Muestras;
    // Covers a sheet that arrives with no product selected since Formato: the row is then created
    // from the sheet's own key.
    if (producto_ < 0) producto_ = c_.Producto(h.Sheet.Producto, QString(30, '?'));
    const size_t m = size_t(c_.Maquina(h.Sheet.Maquina));
    // The judged columns: those of an included critical level, in position order.
    std::vector<std::pair<int, int>> cols;   // column, field
    for (int i = 1; i <= hoja.NumColumnas() && i <= c_.Columnas; ++i) {
        const ColCarac& c = hoja.Columnas[size_t(i)];
        // The range check has to come first, because the level is used as an index into an array
        // of four.
        if (c.Criti < 1 || c.Criti > 3 || !o_.Criticidad[size_t(c.Criti)]) continue;
        const int campo = rs.IndiceCampo(c.Clave.trimmed());
        if (campo >= 0) cols.emplace_back(i, campo);
    }
    const int iF = rs.IndiceCampo("FECHA");
    CuentaDefectos::Par par;
    // These references stay valid through the loop because the product and the machine were both
    // added above and nothing grows the tables from here on.
    auto& porProducto = c_.PorProducto[size_t(producto_)];
    auto& porMaquina = c_.PorMaquina[m];
    for (; !rs.Eof(); rs.MoveNext()) {
        // Each row counts as a sample, even one with no values in the judged columns. With 10
        // rows, one of them out in three columns and another in one, the cell gains 10 samples and
        // 2 defective, while the column counts gain 4.
        ++par.Muestras;
        const QDateTime fecha = iF >= 0 ? rs.Value(iF).toDateTime() : QDateTime();
        bool defectuosa = false;
        for (const auto& [i, campo] : cols) {
            if (MarcaValor(hoja.Columnas[size_t(i)], hoja.TablaSpecs, i, rs.Value(campo), fecha, false, true) != '!')
                continue;
            defectuosa = true;
            ++porProducto[size_t(i)];
            ++porMaquina[size_t(i)];
        }
        if (defectuosa) ++par.Defectuosas;
    }
    CuentaDefectos::Par& celda = c_.Filas[size_t(producto_)][m];
    celda.Muestras += par.Muestras;
    celda.Defectuosas += par.Defectuosas;
}

void InformeDefect::FinFormato(QTextStream& f, const FormatoInforme& fo) {
    // A zero in a machine cell is printed as a dot, which makes the few real counts stand out; the
    // totals print their zeros.
    auto numero = [](long n) { return CeldaHTM(n > 0 ? QString::number(n) : QString(".")); };
    const int nm = int(c_.Maquinas.size()), np = int(c_.Productos.size());
    f << "<p></p>\r\n<table border=1 cellspacing=1 cellpadding=5>\r\n";
    f << "<tr>" << CeldaHTM("") << CeldaHTM(Esc(T(5, 38)));
    // Each machine takes two columns, samples and defective, so its name is followed by an empty
    // cell.
    for (const QString& m : c_.Maquinas) f << CeldaHTM(Esc(m)) << CeldaHTM("");
    f << "</tr>\r\n";
    f << "<tr>" << CeldaHTM(Esc(T(4, 38))) << CeldaHTM("");
    for (int m = 0; m < nm; ++m) f << CeldaHTM(Esc(T(3, 38))) << CeldaHTM(Esc(T(7, 38)));
    f << CeldaHTM(Esc(T(6, 38))) << "</tr>\r\n";
    for (int p = 0; p < np; ++p) {
        const QString etiqueta = Ajusta(c_.Productos[p] + " " + Ajusta(c_.DescProductos[p], 30), 40);
        f << (p % 2 == 0 ? "<tr class=alt>" : "<tr>") << CeldaHTM(Esc(etiqueta), "class=left") << CeldaHTM("");
        for (int m = 0; m < nm; ++m)
            f << numero(c_.Filas[size_t(p)][size_t(m)].Muestras) << numero(c_.Filas[size_t(p)][size_t(m)].Defectuosas);
        const CuentaDefectos::Par t = c_.TotalProducto(p);
        f << CeldaHTM(QString::number(t.Muestras)) << CeldaHTM(QString::number(t.Defectuosas)) << "</tr>\r\n";
    }
    f << "<tr>" << CeldaHTM(Esc(T(6, 38)), "class=right") << CeldaHTM("");
    for (int m = 0; m < nm; ++m) {
        const CuentaDefectos::Par t = c_.Total(m);
        f << CeldaHTM(NumeroDerecha(t.Muestras)) << CeldaHTM(NumeroDerecha(t.Defectuosas));
    }
    const CuentaDefectos::Par total = c_.Total();
    f << CeldaHTM(NumeroDerecha(total.Muestras)) << CeldaHTM(NumeroDerecha(total.Defectuosas)) << "</tr>\r\n</table>\r\n";
    // Without defects the two breakdown tables would have no rows, so they are left out.
    if (total.Defectuosas == 0) return;

    // Defects of each characteristic by product, then by machine.
    auto tabla = [&](int titulo, const QStringList& claves, const std::vector<std::vector<long>>& cuentas, int ancho) {
        f << "<p></p>\r\n<table border=1 cellspacing=1 cellpadding=5>\r\n";
        f << "<tr>" << CeldaHTM(Esc(T(titulo, 38))) << CeldaHTM("");
        for (const QString& k : claves) {
            // A product key centred in `ancho` characters; a machine key as it stands.
            const int lado = std::max(0, int(ancho - k.size()) / 2);
            // A key of 5 characters in a width of 16 gets (16 - 5) / 2 = 5 spaces before it and 6
            // after.
            f << CeldaHTM(Esc(ancho > 0 ? (QString(lado, ' ') + k).leftJustified(ancho, ' ') : k));
        }
        f << CeldaHTM(Esc(T(6, 38))) << "</tr>\r\n";
        int fila = 0;
        std::vector<long> totales(size_t(claves.size()), 0);
        long gran = 0;
        for (int i = 1; i <= c_.Columnas; ++i) {
            long suma = 0;
            for (const auto& x : cuentas) suma += x[size_t(i)];
            // Characteristics without defects are skipped, but those printed keep their column
            // number, so the numbers may jump. The stripes follow `fila`, which counts printed
            // rows.
            if (suma <= 0) continue;
            const ColCarac& c = fo.Hoja.Columnas[size_t(i)];
            // The language is held within 1 to 7 because it indexes the descriptions.
            const QString desc = Ajusta(c.Desc[size_t(std::clamp(o_.Idioma, 1, 7))], 40);
            f << (fila++ % 2 == 0 ? "<tr class=alt>" : "<tr>") << CeldaHTM(Esc(QString::number(i) + " " + desc), "class=left")
              << CeldaHTM("");
            for (size_t k = 0; k < cuentas.size(); ++k) {
                f << CeldaHTM(QString::number(cuentas[k][size_t(i)]));
                totales[k] += cuentas[k][size_t(i)];
            }
            gran += suma;
            f << CeldaHTM(QString::number(suma)) << "</tr>\r\n";
        }
        f << "<tr>" << CeldaHTM("") << CeldaHTM(Esc(T(6, 38)), "class=right");
        for (long t : totales) f << CeldaHTM(QString::number(t));
        f << CeldaHTM(QString::number(gran)) << "</tr>\r\n</table>\r\n";
    };
    // The width of 0 for machines turns the centring off.
    tabla(1, c_.Productos, c_.PorProducto, 16);
    tabla(2, c_.Maquinas, c_.PorMaquina, 0);
}

}  // namespace kstr
