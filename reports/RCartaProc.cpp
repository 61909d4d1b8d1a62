/*
 * Counts a customer letter's values and writes them into the defined names of a workbook template.
 * Cuenta hands callbacks to cumplen::Recorre and builds two numbers per product and column, named
 * so that LlenaCarta can match them with the workbook's names. The callbacks share local state and
 * rely on being called in order: product, sheet, its rows, end of product.
 */
#include "reports/RCartaProc.h"

#include "platform/ErrorVB.h"
#include "platform/office/Libro.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace kstr::carta {

bool FueraCarta(const QVariant& valor, const ColCarac& c, bool especificacion) {
    const QString a = c.Anali.trimmed().toUpper();
    // A column of kind D holds a verdict: a text starting with R, in either case, is out whichever
    // limits were asked for. Other kinds are compared as numbers.
    if (a == "D") return valor.toString().trimmed().left(1).toUpper() == "R";
    const double x = cumplen::Numero(valor);
    if (especificacion) {
        const QString l = c.Limit.trimmed().toUpper();
        return cumplen::FueraEspecificacion(x, l.isEmpty() ? QChar(' ') : l[0], c.LimInfE, c.LimSupE);
    }
    return cumplen::FueraControl(x, c.LimInfN, c.LimSupN);
}

ResultadoCarta Cuenta(const PedidoCarta& p, const EntornoHoja& e) {
    ResultadoCarta res;
    struct Cuentas {
        QString clave;
        double leidos = 0, fuera = 0;
    };
    // Sheets of one product add into the same entry when a column has the same position, and the
    // key kept is that of the last sheet.
    std::map<int, Cuentas> producto;   // by column position
    QString claveProducto;
    bool conHoja = false;
    std::vector<cumplen::ColumnaTomada> cols;
    std::vector<int> indices;

    cumplen::Visita v;
    v.Avance = e.Avance;
    v.Producto = [&](const QString& k, const QString&, int) {
        claveProducto = k.trimmed().toUpper();
        producto.clear();
        conHoja = false;
    };
    v.Hoja = [&](const QString&, const QString&, const EstadoHoja&, const std::vector<cumplen::ColumnaTomada>& c) {
        conHoja = true;
        cols = c;
        // -2 means not looked up yet: there is no recordset here, so the first row finds the
        // field. Any other negative index means the field is absent, and the column is skipped.
        indices.assign(cols.size(), -2);
        // Creating the entries here gives a column without any value a count of 0 instead of
        // leaving its name out of the letter.
        for (const auto& t : cols) producto[t.Posicion].clave = t.Rec.Clave.trimmed();
    };
    v.Fila = [&](ado::Recordset& rs) {
        for (size_t j = 0; j < cols.size(); ++j) {
            if (indices[j] == -2) indices[j] = rs.IndiceCampo(cols[j].Rec.Clave.trimmed());
            if (indices[j] < 0) continue;
            const QVariant& x = rs.Value(indices[j]);
            // Blank values count neither as read nor as out.
            if (x.isNull() || x.toString().trimmed().isEmpty()) continue;
            Cuentas& c = producto[cols[j].Posicion];
            c.leidos += 1;
            if (FueraCarta(x, cols[j].Rec, p.Especificacion)) c.fuera += 1;
        }
    };
    v.FinProducto = [&] {
        if (!conHoja) return;
        for (const auto& [pos, c] : producto) {
            const QString base = claveProducto + "_" + c.clave;
            // For product "ace" and column "PH" with 10 values read and 2 out, this gives
            // "ACE_PH_M" = 10 and "ACE_PH_R" = 2. The column key keeps its case, and LlenaCarta
            // compares names exactly.
            res.Valores.push_back({base + "_M", c.leidos});
            res.Valores.push_back({base + "_R", c.fuera});
        }
    };
    res.Recorrido = cumplen::Recorre(p.Recorrido, e, v);
    return res;
}

QStringList Plantillas(const QString& carpeta) {
    QStringList r;
    const QDir d(carpeta);
    for (const char* patron : {"*.xls", "*.xlsx"}) {
        QStringList l = d.entryList({patron}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        // A pattern of three letters after the dot matches only those three.
        l.erase(std::remove_if(l.begin(), l.end(),
                               [&](const QString& n) { return !n.endsWith(QString(patron).mid(1), Qt::CaseInsensitive); }),
                l.end());
        r << l;
    }
    return r;
}

QString NombrePropuesto(const QString& carpeta, const QDate& hoy) {
    // The name depends only on the day, so a second letter on the same day is proposed under the
    // same name.
    return carpeta + "Cartas/Carta_" + hoy.toString("yyMMdd") + ".xlsx";
}

void LlenaCarta(const QString& plantilla, const QString& destino, const QHash<QString, QString>& variables,
                const std::vector<ValorCarta>& valores, const std::function<void(int, int, const QString&)>& avance) {
    // Checked before the workbook is opened, so the template stays intact for the next letter.
    if (QFileInfo(destino).absoluteFilePath() == QFileInfo(plantilla).absoluteFilePath())
        throw ErrorVB(75, "La carta no puede guardarse sobre su plantilla " + plantilla, "RCarta");
    office::Libro libro(plantilla);
    const auto& nombres = libro.Nombres();
    const int n = int(nombres.size());
    for (int i = 0; i < n; ++i) {
        const office::NombreDefinido& d = nombres[size_t(i)];
        if (avance) avance(i + 1, n, d.Nombre + "  " + d.Referencia);
        // A name that refers to no cell area is reported as progress but receives nothing.
        if (!d.Area) continue;
        const office::Rango& a = *d.Area;
        auto cada = [&](const std::function<void(int, int)>& pon) {
            for (int f = a.Fila1; f <= a.Fila2; ++f)
                for (int c = a.Col1; c <= a.Col2; ++c) pon(f, c);
        };
        if (d.Nombre.startsWith("VU_")) {
            // "VU_Cliente" looks up "Cliente". A variable without a stored value leaves the
            // template's cells as they are, and no VU_ name goes on to the counts.
            const auto it = variables.find(d.Nombre.mid(3));
            if (it != variables.end()) cada([&](int f, int c) { libro.EscribeTexto(a.Hoja, f, c, *it); });
            continue;
        }
        for (const ValorCarta& v : valores)
            if (v.Nombre == d.Nombre) {
                // Every cell of the area gets the same number, and the first value with the name
                // wins.
                cada([&](int f, int c) { libro.EscribeNumero(a.Hoja, f, c, v.Numero); });
                break;
            }
    }
    // The proposed name lies in a subfolder that may not exist yet, so it is made before saving.
    QDir().mkpath(QFileInfo(destino).absolutePath());
    libro.GuardaComo(destino);
}

}  // namespace kstr::carta
