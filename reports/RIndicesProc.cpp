/*
 * Counts tests and nonconformities of critical characteristics by product and period, and turns
 * them into the fixed-width text lines of the indices report. HabiliProc starts the walk and
 * VisitaIndices receives its calls: Formato writes the heading and resets the totals, Producto
 * starts the counts, Hoja fills them from the sheet's rows and FinFormato closes the section. A
 * product's line is written only when the next product or the end of the format arrives, because
 * its counts add up over several sheets. Periods and characteristics are numbered from 1
 * throughout, with slot 0 of the vectors left unused.
 */
#include "reports/RIndicesProc.h"

#include "core/output/Salida.h"
#include "core/stats/Divide.h"
#include "core/stats/Evalua.h"
#include "core/sheet/HistoriaLimites.h"
#include "platform/ErrorVB.h"
#include "reports/MarcoAlcance.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace kstr::cli {

namespace {

// Fills the place of a percentage when a period has no tests, keeping the later periods under
// their headings.
const QString kBlanco = QStringLiteral("       .   ");

}  // namespace

// The limit kind matters only for specification limits; against control limits both sides are
// checked whatever `limite` says. With limits 10 and 20, a value of 21 is nonconforming for "B"
// and "S" but conforms for "I".
bool NoConforme(const QString& anali, const QString& limite, LimitesIndice l, const QVariant& valor, double inferior,
                double superior) {
    const QString a = anali.trimmed().toUpper();
    if (a == "D") {
        const QString t = valor.toString();
        return t.startsWith('R') || t.startsWith('r');
    }
    // Any other analysis kind conforms, so this test must come before the text is read as a
    // number.
    if (a != "V" && a != "A") return false;
    const double x = NumeroValor(valor);
    if (l == LimitesIndice::Control) return x < inferior || x > superior;
    const QString k = limite.trimmed().toUpper();
    if (k == "B") return x < inferior || x > superior;
    if (k == "S") return x > superior;
    if (k == "I") return x < inferior;
    return false;
}

bool Retirado(const QVariant& bitacora, const QString& clave) {
    if (bitacora.isNull()) return false;
    // The "@" before the key and the blank after it keep keys apart: "@A1 <RA>" is not found
    // inside "@A12 <RA>". The search is case-sensitive.
    const QString t = bitacora.toString(), k = "@" + clave.trimmed();
    return t.contains(k + " <RA>") || t.contains(k + " <ME>");
}

bool Critica(const QString& anali, int criti) {
    const QString a = anali.trimmed().toUpper();
    return (a == "V" || a == "A" || a == "D") && criti >= 3;
}

// Flattens the file into a list of items, each with its line number for error messages, then reads
// the list in threes. A product and its counts may therefore be spread over several lines.
std::optional<LegadoSemestre> LeeLegado(const QString& ruta) {
    QFile f(ruta);
    if (!f.exists()) return std::nullopt;
    auto danado = [&](int linea, const QString& que) {
        return ErrorVB(err::FinDeArchivo,
                       QString::fromUtf8("%1, línea %2: %3").arg(ruta).arg(linea).arg(que), QFileInfo(ruta).fileName());
    };
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ErrorVB(err::AccesoDenegado, QString::fromUtf8("No se puede leer %1").arg(ruta), QFileInfo(ruta).fileName());
    struct Item {
        QString texto;
        int linea;
    };
    std::vector<Item> items;
    QTextStream in(&f);
    for (int n = 1; !in.atEnd(); ++n)
        for (QString t : in.readLine().split(',')) {
            t = t.trimmed().remove('"');
            // Empty items are dropped, so blank lines and trailing commas do not shift the groups
            // of three.
            if (!t.isEmpty()) items.push_back({t, n});
        }
    LegadoSemestre r;
    // "FIN" is recognised only where a product key is due, and whatever follows it is ignored. The
    // items P1, 95, 100, FIN give P1 95 conforming tests of 100.
    for (size_t i = 0;; i += 3) {
        if (i >= items.size()) throw danado(items.empty() ? 1 : items.back().linea, QString::fromUtf8("falta \"FIN\""));
        if (items[i].texto.compare("FIN", Qt::CaseInsensitive) == 0) return r;
        if (i + 2 >= items.size()) throw danado(items[i].linea, QString::fromUtf8("faltan las cuentas de ") + items[i].texto);
        LegadoSemestre::Cuenta c;
        bool ok1 = false, ok2 = false;
        c.Conformes = items[i + 1].texto.toDouble(&ok1);
        c.Total = items[i + 2].texto.toDouble(&ok2);
        // Names the line of the first count that failed to convert, since the two may stand on
        // different lines.
        if (!ok1 || !ok2) throw danado(items[ok1 ? i + 2 : i + 1].linea, QString::fromUtf8("una cuenta no es un número"));
        // Keys are stored in upper case because LineaProducto looks them up that way; a repeated
        // key keeps its last counts.
        r.Productos.insert(items[i].texto.toUpper(), c);
    }
}

bool PeriodoLegado(const Ventana& v) { return v.Inicio <= QDateTime(QDate(2006, 6, 30), QTime(0, 0)); }
QDateTime InicioTrasLegado() { return QDateTime(QDate(2006, 7, 1), QTime(0, 0)); }

// Sizes both tables and sets them to zero, dropping the previous product's counts. Five periods
// and 12 characteristics give 6 rows of 13, and negative arguments count as 0.
void CuentaIndices::Prepara(int periodos, int caracteristicas) {
    const std::vector<double> fila(size_t(std::max(0, caracteristicas) + 1), 0.0);
    pruebas_.assign(size_t(std::max(0, periodos) + 1), fila);
    noConf_ = pruebas_;
    hay_ = false;
}

void CuentaIndices::Prueba(int p, int c, bool noConforme) {
    // Numbers outside the prepared size are ignored and leave hay_ unchanged. The check on p comes
    // first, so pruebas_[0] is not touched while the table is empty.
    if (p < 1 || p >= int(pruebas_.size()) || c < 1 || c >= int(pruebas_[0].size())) return;
    pruebas_[size_t(p)][size_t(c)] += 1;
    if (noConforme) noConf_[size_t(p)][size_t(c)] += 1;
    hay_ = true;
}

double CuentaIndices::Pruebas(int p, int c) const {
    return p >= 1 && p < int(pruebas_.size()) && c >= 1 && c < int(pruebas_[0].size()) ? pruebas_[size_t(p)][size_t(c)]
                                                                                       : 0;
}
double CuentaIndices::NoConformes(int p, int c) const {
    return p >= 1 && p < int(noConf_.size()) && c >= 1 && c < int(noConf_[0].size()) ? noConf_[size_t(p)][size_t(c)] : 0;
}

// Builds the section's heading. Its rulers and titles are laid out for 4 monthly or 5 weekly
// periods, so the list of periods must match `Mensual`; a shorter list leaves date columns out.
QStringList EncabezadoIndices(const TextosIndices& x, const std::vector<Ventana>& periodos) {
    const int K = x.Mensual ? 4 : 5;
    QStringList l{"!", x.Formato + " " + x.Descripcion, QString::fromUtf8("Características Críticas. "), QString(),
                  x.Filtro + " " + x.Columnas};
    l << "!----------------!---------------------------------------" + QString("!----------").repeated(K);
    l << QString(61, ' ') + (x.Mensual ? "Mensual  Mensual-1 Trimestral      Anual"
                                       : "Semanal  Semanal-1    Mensual Trimestral      Anual");
    // The 57 characters equal the 17 for the key plus the 40 for the description in LineaProducto,
    // and each period takes 11, so dates and percentages line up.
    QString ini(57, ' '), fin = AjustaAncho("Producto", 57);
    for (int k = 0; k < K && k < int(periodos.size()); ++k) {
        ini += AlineaDer(FechaCorta(periodos[size_t(k)].Inicio.date()).left(10), 11);
        fin += AlineaDer(FechaCorta(periodos[size_t(k)].Fin.date()).left(10), 11);
    }
    l << ini << fin << "!*" << QString(57, '-') + QString(" ----------").repeated(K);
    l << "!----------------!---------------------------------------" + QString("!-------.--").repeated(K);
    return l;
}

// Joins legacy and sheet counts for each period. With 95 conforming of 100 in the legacy file and
// 20 sheet tests, 1 of them nonconforming, the period has 114 of 120 and prints 95.00.
QString LineaProducto(const QString& clave, const QString& descripcion, const CuentaIndices& c,
                      const LegadoSemestre* legado, const std::vector<bool>& conLegado, const TablaTonelaje& t,
                      TotalesIndices& tot, QStringList& avisos) {
    QString r = AjustaAncho(clave, 17) + AjustaAncho(descripcion, 40);
    const int P = int(tot.Pruebas.size()) - 1;
    const QString producto = clave.trimmed().toUpper();
    for (int p = 1; p <= P; ++p) {
        double total = 0, conformes = 0;
        // Legacy counts are added to those of the sheets, not used in their place; Hoja starts
        // reading after the half-year so that no test counts twice.
        if (legado && p < int(conLegado.size()) && conLegado[size_t(p)]) {
            const auto i = legado->Productos.constFind(producto);
            if (i != legado->Productos.constEnd()) total = i->Total, conformes = i->Conformes;
        }
        for (int k = 1; k <= c.Caracteristicas(); ++k) {
            const double n = c.Pruebas(p, k);
            if (n > 0) total += n, conformes += n - c.NoConformes(p, k);
        }
        r += total > 0 ? AlineaDer(FormatoVB(100 * conformes / total, "##0.00"), 11) : kBlanco;
        const double factor = t.FactorTonelaje(producto, p);
        tot.Pruebas[size_t(p)] += total;
        tot.NoConformes[size_t(p)] += total - conformes;
        // Each product adds its percentage times its tonnage share: 95 with a share of 0.25 adds
        // 23.75.
        tot.Ponderado[size_t(p)] += 100 * Divide(conformes, total) * factor;
        // The two warnings cover opposite mismatches: tonnage without tests, and tests without
        // tonnage. A period with neither stays silent.
        if (factor > 0 && total == 0)
            avisos << clave.trimmed() + " tiene tonelaje (" + FormatoVB(factor * t.Total(p), "0") + ") en el periodo " +
                          QString::number(p) + " pero no tiene muestras.";
        else if (factor == 0 && total > 0)
            avisos << clave.trimmed() + " no tiene tonelaje en el periodo " + QString::number(p) +
                          QString::fromUtf8(" pero sí tiene muestras (") + TextoNumero(total) + ").";
    }
    return r;
}

// Must run after the last product's line has been added to `tot`. The number of values comes from
// `tot` and the ruler width from `mensual`, so both must describe the same periods.
QStringList CierreIndices(const TotalesIndices& tot, const QStringList& bitacora, bool mensual) {
    const int K = int(tot.Pruebas.size()) - 1;
    const QString raya = QString(57, '-') + QString(" ----------").repeated(mensual ? 4 : 5);
    const QString cuerpo = "!----------------!---------------------------------------" +
                           QString("!-------.--").repeated(mensual ? 4 : 5);
    // Uses the same 17, 40 and 11 character widths as the product lines, so the totals stand under
    // the percentages.
    auto linea = [&](const QString& titulo, auto valor, const QString& formato) {
        QString r = QString(17, ' ') + AjustaAncho(titulo, 40);
        for (int p = 1; p <= K; ++p) r += AlineaDer(FormatoVB(valor(size_t(p)), formato), 11);
        return r;
    };
    QStringList l{QString(), "!*", raya, cuerpo};
    l << linea("Total de Pruebas", [&](size_t p) { return tot.Pruebas[p]; }, "########0");
    l << linea("Total No Conformidades", [&](size_t p) { return tot.NoConformes[p]; }, "########0") << QString();
    // Pools the tests of all products, so a product with many tests weighs more: 6 nonconforming
    // of 120 give 95.00. The weighted index below is already a finished sum and is printed as it
    // is.
    l << linea("Indice Global", [&](size_t p) { return 100 * (1 - Divide(tot.NoConformes[p], tot.Pruebas[p])); },
               "##0.00")
      << QString();
    l << linea("Indice Global Ponderado", [&](size_t p) { return tot.Ponderado[p]; }, "##0.00") << QString();
    l << "!" << QString::fromUtf8("Bitácora:");
    for (const QString& b : bitacora) l << b << QString();
    return l;
}

QString LineaBitacora(const QString& maquina, const QString& producto, const QVariant& codigo, const QVariant& caduci,
                      const QVariant& bitacora) {
    return maquina + " > " + producto + " > " + codigo.toString() + " > " + caduci.toString() + " > " +
           bitacora.toString();
}

namespace {

// A negative index gives a null value, so a characteristic the recordset lacks is skipped in Hoja
// like an empty one.
QVariant Campo(const ado::Recordset& rs, int i) { return i >= 0 ? rs.Value(i) : QVariant(); }

// The sections of the formats of the scope, one product at a time.
struct VisitaIndices : VisitaAlcance {
    // The visitor keeps references only, so the environment, request, tonnage table and result
    // must outlive it.
    const EntornoCliente& e;
    const PedidoIndices& p;
    const TablaTonelaje& t;
    ResultadoIndices& r;
    const int P;
    QString filtro;
    // These fields belong to the format being walked; Formato sets them anew, so nothing carries
    // over from one format to the next.
    std::vector<bool> conLegado;
    std::optional<LegadoSemestre> legado;
    std::optional<TotalesIndices> tot;
    QStringList bitacora;
    QString producto, descProducto;
    CuentaIndices cuenta;
    int columnas = 0;

    VisitaIndices(const EntornoCliente& en, const PedidoIndices& pe, const TablaTonelaje& ta, ResultadoIndices& re)
        : e(en), p(pe), t(ta), r(re), P(int(pe.Periodos.size())), filtro(en.SeleData ? en.SeleData->Filtro : QString()) {}

    // A key without a description gives `relleno` question marks, or an empty text when `relleno`
    // is 0.
    QString Descripcion(const QString& tabla, const QString& clave, int relleno) const {
        return DescripcionCatalogo(*e.Hoja.CnxConf, tabla, tabla, clave, p.Idioma).value_or(QString(relleno, '?')).trimmed();
    }
    // The line of the product whose sheets have been read.
    void Cierra() {
        // A product needs at least one test counted from its sheets to get a line; without it,
        // neither its legacy counts nor its tonnage reach the totals.
        if (!producto.isEmpty() && cuenta.HayPruebas())
            r.Lineas << LineaProducto(producto, descProducto, cuenta, legado ? &*legado : nullptr, conLegado, t, *tot,
                                      r.Avisos);
        // The empty key marks that no product is pending, so a second call adds nothing.
        producto.clear();
    }
    bool Formato(const QString& formato, EstadoHoja&, int n) override {
        const EntornoHoja& eh = e.Hoja;
        // Only a warning: the walk goes on and the section still gets its heading and closing.
        if (n == 0) eh.ui->Mensaje(eh.T(41, 0) + " " + formato + "\n" + eh.T(36, 0), mb::Exclamation);
        if (r.HayFormato) r.Lineas << "&";
        r.HayFormato = true;
        columnas = n;
        const SeleDataRec vacia;
        const SeleDataRec& s = e.SeleData ? *e.SeleData : vacia;
        r.Lineas << EncabezadoIndices({formato, Descripcion("FRM", formato, 0), s.Filtro.trimmed(), s.Columnas.trimmed(),
                                       p.Mensual},
                                      p.Periodos);
        conLegado.assign(size_t(P + 1), false);
        legado.reset();
        bool antiguo = false;
        for (int k = 1; k <= P; ++k) antiguo = antiguo || PeriodoLegado(p.Periodos[size_t(k - 1)]);
        // The file is looked for only when some period starts early enough. If it does not exist,
        // conLegado stays false for every period and Hoja reads the sheets from the period's own
        // start.
        if (antiguo) {
            const QString ruta = p.DirDatos + formato + "ENEJUN06.TXT";
            legado = LeeLegado(ruta);
            if (legado)
                for (int k = 1; k <= P; ++k) conLegado[size_t(k)] = PeriodoLegado(p.Periodos[size_t(k - 1)]);
            else
                r.Lineas << QString::fromUtf8("Sin archivo semestral %1: los periodos se leen de las hojas.").arg(ruta);
        }
        tot.emplace(P);
        bitacora.clear();
        producto.clear();
        return true;
    }
    void Producto(const QString& clave) override {
        // Must come before the new key and Prepara, which would overwrite the name and counts of
        // the product still waiting for its line.
        Cierra();
        producto = clave;
        descProducto = Descripcion("PRO", clave, 40);
        cuenta.Prepara(P, columnas);
    }
    // Adds one sheet to the current product's counts. Each period runs its own query, so a row
    // lying in two overlapping periods counts once in each.
    void Hoja(HojaRecorrida& s) override {
        const EstadoHoja& h = s.Hoja;
        const QString descMaquina = Descripcion("MAQ", s.Maquina, 25);
        std::vector<int> tomadas;
        // Only columns that are both chosen and critical are taken; the list keeps their column
        // numbers, which also index `cuenta`.
        for (int c : ElegidasCliente(h, e.SeleData ? e.SeleData->Columnas : QString()))
            if (Critica(h.Columnas[size_t(c)].Anali, h.Columnas[size_t(c)].Criti)) tomadas.push_back(c);
        for (int k = 1; k <= P; ++k) {
            const Ventana& v = p.Periodos[size_t(k - 1)];
            // With legacy counts, a period starting on 1 June 2006 is read here from 1 July, as
            // the file covers the days before.
            const QDateTime desde = conLegado[size_t(k)] ? std::max(v.Inicio, InicioTrasLegado()) : v.Inicio;
            ado::Recordset rs = ConsultaCliente(s, desde, v.Fin, p.Caducidad, filtro);
            const int iF = rs.IndiceCampo("FECHA"), iB = rs.IndiceCampo("BITACORA");
            const int iCod = rs.IndiceCampo("CODIGO"), iCad = rs.IndiceCampo("CADUCI");
            // Runs parallel to `tomadas`: campos[j] is the field position of column tomadas[j] in
            // this recordset.
            std::vector<int> campos;
            for (int c : tomadas) campos.push_back(rs.IndiceCampo(h.Columnas[size_t(c)].Clave));
            for (; !rs.Eof(); rs.MoveNext()) {
                const QVariant b = Campo(rs, iB);
                // Logbook lines come from period 1 alone; otherwise a row found in several periods
                // would be listed repeatedly.
                if (k == 1 && !NullVacio(b).isEmpty())
                    bitacora << LineaBitacora(descMaquina, descProducto, Campo(rs, iCod), Campo(rs, iCad), b);
                const QDateTime fecha = Campo(rs, iF).toDateTime();
                for (size_t j = 0; j < tomadas.size(); ++j) {
                    const QVariant x = Campo(rs, campos[j]);
                    const int c = tomadas[j];
                    const ColCarac& col = h.Columnas[size_t(c)];
                    // Empty and withdrawn values are left out altogether: they count neither as
                    // tests nor as nonconformities.
                    if (x.isNull() || Retirado(b, col.Clave)) continue;
                    const bool control = p.Limites == LimitesIndice::Control;
                    // Limits are looked up for the row's own date, so older samples are judged by
                    // the limits of their time.
                    const double inf = control ? LInfN(h.TablaSpecs, c, fecha) : LInfE(h.TablaSpecs, c, fecha);
                    const double sup = control ? LSupN(h.TablaSpecs, c, fecha) : LSupE(h.TablaSpecs, c, fecha);
                    cuenta.Prueba(k, c, NoConforme(col.Anali, col.Limit, p.Limites, x, inf, sup));
                }
            }
            rs.Close();
        }
    }
    void FinFormato(const QString&) override {
        // The last product has no successor to close it, and its figures must be in the totals
        // before CierreIndices prints them.
        Cierra();
        r.Lineas << CierreIndices(*tot, bitacora, p.Mensual);
    }
};

}  // namespace

ResultadoIndices HabiliProc(const EntornoCliente& e, const PedidoIndices& p, const TablaTonelaje& t) {
    ResultadoIndices r;
    VisitaIndices v(e, p, t, r);
    // The walk calls the visitor, which writes straight into `r`; the last argument shows a
    // failure as a critical message.
    RecorreAlcance(AlcanceCliente(e, p.Formatos, p.Maquinas, p.Productos), v,
                   [&](const QString&, const std::exception& x) {
                       e.Hoja.ui->Mensaje(TextoError(p.Lugar + ". HabiliProcDeta.", x), mb::Critical);
                   });
    return r;
}

}  // namespace kstr::cli
