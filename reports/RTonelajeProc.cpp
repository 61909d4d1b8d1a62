/*
 * Totals the tonnage sheet per period and column, derives each product's share and lays out the
 * report section. PasaTonelaje walks a scope of one format, machine and product with
 * VisitaTonelaje, which sizes the table from the sheet's columns and then adds the values of each
 * period. SeccionTonelaje and FactorTonelaje only read the finished table. Periods and columns
 * count from 1 in the table, while the vector of windows counts from 0.
 */
#include "reports/RTonelajeProc.h"

#include "core/output/Salida.h"
#include "core/stats/Divide.h"
#include "core/stats/Evalua.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "reports/MarcoAlcance.h"

namespace kstr::cli {

void TablaTonelaje::Prepara(int periodos, std::vector<ColumnaTonelaje> columnas) {
    columnas_ = std::move(columnas);
    // A blank column goes in front so that the indexes equal the sheet's column numbers, and so
    // that slot 0 of each row can hold the period's total. Two periods and three columns give 3
    // rows of 4 cells.
    columnas_.insert(columnas_.begin(), ColumnaTonelaje{});
    total_.assign(size_t(std::max(0, periodos) + 1), std::vector<double>(columnas_.size(), 0.0));
}

void TablaTonelaje::Suma(int k, int c, double valor) {
    // Indexes outside the table are ignored; before Prepara the table is empty and every call ends
    // here.
    if (k < 1 || k >= int(total_.size()) || c < 1 || c >= int(columnas_.size())) return;
    total_[size_t(k)][size_t(c)] += valor;
    // Cell and total grow together, so the total equals the sum of the columns. Adding 5 to column
    // 2 and 15 to column 3 gives 20, and a share of 0.25 for column 2.
    total_[size_t(k)][0] += valor;
}

double TablaTonelaje::Total(int k, int c) const {
    if (k < 1 || k >= int(total_.size()) || c < 0 || c >= int(columnas_.size())) return 0;
    return total_[size_t(k)][size_t(c)];
}

// The comparison is exact and the stored keys are trimmed and upper case, so `producto` must come
// in that form. The search starts at 1 to pass over the blank column 0.
double TablaTonelaje::FactorTonelaje(const QString& producto, int k) const {
    for (size_t c = 1; c < columnas_.size(); ++c)
        if (columnas_[c].Producto == producto) return Divide(Total(k, int(c)), Total(k));
    return 0;
}

QStringList LineasApertura(const FuenteVentana& f, const QString& empresa) {
    // These are layout commands for the page composer, which takes any non-zero number as true.
    // The two "@" lines are empty headers: they take height on each page but are not counted
    // against its lines.
    return {"[FONTNAME=" + f.FuenteFont + "]",
            "[FONTSIZE=" + TextoNumero(f.FuentePtos) + "]",
            f.FuenteNegr ? "[FONTBOLD=-1]" : "[FONTBOLD=0]",
            f.FuenteItal ? "[FONTITAL=-1]" : "[FONTITAL=0]",
            "!",
            "@",
            "@",
            empresa};
}

namespace {

// Twelve characters with the point in the ninth, where a right-aligned "##0.000" has its own, so
// empty cells line up with the figures.
const QString kBlanco = QStringLiteral("        .   ");

QString Fecha10(const QDateTime& d) { return FechaCorta(d.date()).left(10); }

}  // namespace

QStringList SeccionTonelaje(const TextosTonelaje& x, const std::vector<Ventana>& periodos, const TablaTonelaje& t,
                            bool conMaquina) {
    const bool m = x.Mensual;
    const QString plantilla =
        m ? "!---------!-----------------------------------------!-----------!-----------!-----------!-----------"
          : "!---------!-----------------------------------------!-----------!-----------!-----------!-----------!"
            "-----------";
    const QString titulos =
        m ? "                                                         Mensual   Mensual-1  Trimestral       Anual"
          : "                                                         Semanal   Semanal-1     Mensual  Trimestral"
            "       Anual";
    const QString raya = "----------------------------------------------------" +
                         QString(" -----------").repeated(m ? 4 : 5);
    // Fields of 10 and 42 characters, then 12 for each period with the decimal point marked in the
    // ninth. The number of period fields comes from Mensual and the loops below follow `periodos`,
    // so the caller must pass four windows for the monthly report and five for the weekly one.
    const QString cuerpo = "!---------!-----------------------------------------" +
                           QString("!-------.---").repeated(m ? 4 : 5);
    const int K = int(periodos.size());
    QStringList l{"!", x.Formato + " " + x.Descripcion, QString(), x.Filtro.trimmed() + " " + x.Columnas.trimmed(),
                  plantilla, titulos};
    QString ini(52, ' '), fin = AjustaAncho("Producto", 52);
    for (const Ventana& v : periodos) ini += AlineaDer(Fecha10(v.Inicio), 12), fin += AlineaDer(Fecha10(v.Fin), 12);
    // "!*" fixes the characters of the rule in their columns; `cuerpo` must come after it to bring
    // back the decimal alignment for the figures.
    l << ini << fin << "!*" << raya << cuerpo;
    if (conMaquina) {
        const auto& cols = t.Columnas();
        for (size_t c = 1; c < cols.size(); ++c) {
            QString r = AjustaAncho(cols[c].Clave, 10) + AjustaAncho(cols[c].Descripcion, 42);
            for (int k = 1; k <= K; ++k) {
                const double v = t.Total(k, int(c));
                // A total of zero or less shows as the bare point, whereas the total line below
                // prints its figure whatever it is.
                r += v > 0 ? AlineaDer(FormatoVB(v, "##0.000"), 12) : kBlanco;
            }
            l << r;
        }
    }
    QString total = QString(17, ' ') + AjustaAncho("Total ", 35);
    for (int k = 1; k <= K; ++k) total += AlineaDer(FormatoVB(t.Total(k), "##0.000"), 12);
    l << QString() << "!*" << raya << cuerpo << total << QString();
    return l;
}

namespace {

// The tonnage sheet's pass: its columns, then per period the chosen columns' values.
struct VisitaTonelaje : VisitaAlcance {
    const EntornoCliente& e;
    const std::vector<Ventana>& periodos;
    PasoTonelaje& r;
    VisitaTonelaje(const EntornoCliente& en, const std::vector<Ventana>& p, PasoTonelaje& re) : e(en), periodos(p), r(re) {}

    std::vector<ColumnaTonelaje> Columnas(const EstadoHoja& h) const {
        std::vector<ColumnaTonelaje> c;
        for (int i = 1; i <= h.NumColumnas(); ++i) {
            const ColCarac& x = h.Columnas[size_t(i)];
            ado::Recordset car;
            car.Open("Select CARDESC1 from CAR where CARCLAVE=?", *e.Hoja.CnxConf, {x.Clave.trimmed()});
            // A key without a row in CAR shows as forty question marks instead of stopping the
            // report.
            const QString desc = car.Eof() ? QString(40, '?') : NullVacio(car.Value(0));
            c.push_back({x.Clave.trimmed(), desc, x.Formu.trimmed().toUpper()});
        }
        return c;
    }
    bool Formato(const QString& formato, EstadoHoja& h, int columnas) override {
        if (columnas == 0) e.Hoja.ui->Mensaje(e.Hoja.T(41, 0) + " " + formato + "\n" + e.Hoja.T(36, 0), mb::Exclamation);
        // Done here as well as in Hoja, so the table has its columns even when no machine is found
        // and Hoja does not run.
        r.Tabla.Prepara(int(periodos.size()), Columnas(h));
        return true;
    }
    void Hoja(HojaRecorrida& h) override {
        r.ConMaquina = true;
        // This empties the table again, which is harmless only because the scope names a single
        // sheet; with several, the last one alone would remain.
        r.Tabla.Prepara(int(periodos.size()), Columnas(h.Hoja));
        const QString filtro = e.SeleData ? e.SeleData->Filtro : QString();
        const std::vector<int> elegidas = ElegidasCliente(h.Hoja, e.SeleData ? e.SeleData->Columnas : QString());
        for (size_t k = 1; k <= periodos.size(); ++k) {
            // One query for each period, so a sample that falls in two overlapping windows, such
            // as a month and its quarter, is added to both.
            ado::Recordset rs = ConsultaCliente(h, periodos[k - 1].Inicio, periodos[k - 1].Fin, false, filtro);
            std::vector<int> campos;
            for (int c : elegidas) campos.push_back(rs.IndiceCampo(h.Hoja.Columnas[size_t(c)].Clave));
            for (; !rs.Eof(); rs.MoveNext())
                for (size_t j = 0; j < elegidas.size(); ++j)
                    if (campos[j] >= 0 && !rs.Value(campos[j]).isNull())
                        r.Tabla.Suma(int(k), elegidas[j], NumeroValor(rs.Value(campos[j])));
            rs.Close();
        }
    }
};

}  // namespace

PasoTonelaje PasaTonelaje(const EntornoCliente& e, const std::vector<Ventana>& periodos, int idioma,
                          const QString& ventana) {
    PasoTonelaje r;
    const EntornoHoja& eh = e.Hoja;
    // Sizes the table before anything can fail, so Periodos() is right even on an early return.
    r.Tabla.Prepara(int(periodos.size()), {});
    try {
        VisitaTonelaje v(e, periodos, r);
        const ResultadoRecorrido w =
            RecorreAlcance(AlcanceCliente(e, {kTonelaje}, {kTonelaje}, {kTonelaje}), v, [&](const QString&, const std::exception& x) {
                eh.ui->Mensaje(TextoError(ventana + ". TonelajeProcDeta.", x), mb::Critical);
            });
        r.HayFormato = w.Formatos > 0;
        if (!r.HayFormato) {
            eh.ui->MensajeTemporal(eh.T(1, 26), mb::Exclamation, 3);
            return r;
        }
        r.Descripcion = DescripcionCatalogo(*eh.CnxConf, "FRM", "FRM", kTonelaje, idioma).value_or(QString()).trimmed();
    } catch (const std::exception& x) {
        eh.ui->Mensaje(TextoError(ventana + ". TonelajeProc.", x), mb::Critical);
    }
    return r;
}

}  // namespace kstr::cli
