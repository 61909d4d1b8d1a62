/*
 * Turns the sample rows of the sheets in scope into fixed-width text lines, sorts them and frames
 * them with heads and a count. BitacoProc walks the scope with VisitaTarimas, which fills a Tarima
 * from each row and appends the result of LineaTarima to the shared ResultadoTarimas. Sorting
 * waits until the walk is over, so lines of different sheets are mixed by their text.
 * CuerpoTarimas takes the sorted lines later and adds the layout marks; its column heads must
 * match the widths used in LineaTarima.
 */
#include "reports/RTarimasProc.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "platform/ErrorVB.h"
#include "reports/MarcoAlcance.h"

#include <algorithm>

namespace kstr::cli {

// The match is exact, capitals included; "sscc" gives Ninguno.
OrdenTarimas OrdenDe(const QString& ordenado) {
    if (ordenado == "SSCC") return OrdenTarimas::SSCC;
    if (ordenado == "MAQUINA") return OrdenTarimas::Maquina;
    return OrdenTarimas::Ninguno;
}

QString LineaTarima(const Tarima& t, OrdenTarimas o) {
    // An empty line still stands for its pallet, so the count at the foot stays right.
    if (o == OrdenTarimas::Ninguno) return QString();
    QString columnas;
    // Each value takes 15 characters with its space. With four chosen columns the line measures 60
    // + 9 for the machine + 20 for the product + 20 for the date + 50 for the log text = 159, the
    // length of the rule and of the heads in CuerpoTarimas. Change a width here and the heads must
    // change too.
    for (const QVariant& v : t.Valores) columnas += AjustaAncho(v.isNull() ? QString() : v.toString(), 14) + " ";
    const QDate d = t.Fecha.date();
    const QTime h = t.Fecha.time();
    QString cola = AjustaAncho(t.Producto, 16) + "    " +
                   QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d ", d.day(), d.month(), d.year(), h.hour(), h.minute(),
                                     h.second());
    if (!t.Bitacora.isNull()) cola += AjustaRenglon(LimpiaTexto(t.Bitacora.toString()).trimmed(), 50).left(50);
    const QString maquina = AjustaAncho(t.Maquina, 8) + " ";
    // The order of the leading fields is what sorts the report, since OrdenaTarimas compares the
    // whole line from its first character.
    return o == OrdenTarimas::SSCC ? columnas + maquina + cola : maquina + columnas + cola;
}

void OrdenaTarimas(QStringList& lineas) {
    // Each line folded once; the sort compares the folded texts.
    std::vector<std::pair<QString, qsizetype>> claves;
    claves.reserve(size_t(lineas.size()));
    for (qsizetype i = 0; i < lineas.size(); ++i) claves.emplace_back(lineas[i].toCaseFolded(), i);
    // Only the text is compared, by character code; the index stays out of the comparison and
    // serves to fetch the unfolded line afterwards.
    std::stable_sort(claves.begin(), claves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList r;
    r.reserve(lineas.size());
    for (const auto& c : claves) r << lineas[c.second];
    lineas.swap(r);
}

QStringList CuerpoTarimas(const TextosTarimas& x, OrdenTarimas o, const QStringList& ordenadas) {
    QStringList l{x.Titulo, QString(), x.Estacion + "     " + x.DescEstacion,
                  x.Formato.isEmpty() && x.DescFormato.isEmpty() ? QString() : x.Formato + " " + x.DescFormato,
                  x.Filtro + " " + x.Columnas};
    const QString raya(159, '-');
    if (o == OrdenTarimas::SSCC) {
        // Each "!" marks where a field starts: 1, 16, 31, 46, 61, 70, 90 and 110, the offsets of
        // LineaTarima for this order. The "@" put before it makes it a header line, so it is
        // repeated on later pages.
        const QString p = "!------------- !------------- !------------- !------------- !------- !---------------    "
                          "!------------------ !-------------------------------------------------";
        l << "Ordenadas por SSCC" << "!*" << raya << QString() << "@" + p
          << "@        SSCC       CADUCIDAD     CODIGO         DISPOSICION   MAQUINA    PRODUCTO             FECHA  "
             "            BITACORA"
          << "@!*"
          << "@-------------- -------------- -------------- -------------- -------- ----------------    "
             "------------------- --------------------------------------------------"
          << "@" + p;
    } else if (o == OrdenTarimas::Maquina) {
        // Here the machine leads, so the fields start at 1, 10, 25, 40, 55, 70, 90 and 110.
        const QString p = "!------- !------------- !------------- !------------- !------------- !---------------    "
                          "!------------------ !-------------------------------------------------";
        l << "Ordenadas por MAQUINA" << "!*" << raya << QString() << "@" + p
          << "@MAQUINA         SSCC        CADUCIDAD     CODIGO          DISPOSICION    PRODUCTO             FECHA  "
             "            BITACORA"
          << "@!*"
          << "@-------- -------------- -------------- -------------- -------------- ----------------    "
             "------------------- --------------------------------------------------"
          << "@" + p;
    }
    // The "!*" mark has the lines after it placed character by character, which keeps the rule at
    // full length in a proportional font.
    l << ordenadas << "!*" << (o == OrdenTarimas::Ninguno ? QString() : raya)
      << QString::number(ordenadas.size()) + " Registros";
    return l;
}

namespace {

struct VisitaTarimas : VisitaAlcance {
    const EntornoCliente& e;
    const PedidoTarimas& p;
    ResultadoTarimas& r;
    VisitaTarimas(const EntornoCliente& en, const PedidoTarimas& pe, ResultadoTarimas& re) : e(en), p(pe), r(re) {}

    bool Formato(const QString& formato, EstadoHoja&, int n) override {
        const EntornoHoja& eh = e.Hoja;
        // Overwritten by each format visited, so the last one remains for the head.
        r.Formato = formato;
        r.DescFormato = DescripcionCatalogo(*eh.CnxConf, "FRM", "FRM", formato, p.Idioma).value_or(QString()).trimmed();
        r.HayFormato = true;
        if (n == 0) eh.ui->Mensaje(eh.T(41, 0) + " " + formato + "\n" + eh.T(36, 0), mb::Exclamation);
        return true;
    }
    void Hoja(HojaRecorrida& h) override {
        // The chosen columns by this sheet's own format, whatever sheet the program has open.
        const std::vector<int> elegidas = ElegidasCliente(h.Hoja, e.SeleData ? e.SeleData->Columnas : QString());
        ado::Recordset rs = ConsultaCliente(h, p.Desde, p.Hasta, p.Caducidad, e.SeleData ? e.SeleData->Filtro : QString());
        const int iF = rs.IndiceCampo("FECHA"), iB = rs.IndiceCampo("BITACORA");
        std::vector<int> campos;
        // A column the query lacks keeps its place as a negative index and later yields a null
        // value; dropping it would shift the values after it under the wrong heads.
        for (int c : elegidas) campos.push_back(rs.IndiceCampo(h.Hoja.Columnas[size_t(c)].Clave));
        for (; !rs.Eof(); rs.MoveNext()) {
            Tarima t;
            for (int i : campos) t.Valores << (i >= 0 ? rs.Value(i) : QVariant());
            t.Maquina = h.Maquina, t.Producto = h.Producto;
            t.Fecha = iF >= 0 ? rs.Value(iF).toDateTime() : QDateTime();
            t.Bitacora = iB >= 0 ? rs.Value(iB) : QVariant();
            r.Lineas << LineaTarima(t, p.Orden);
        }
        rs.Close();
    }
};

}  // namespace

ResultadoTarimas BitacoProc(const EntornoCliente& e, const PedidoTarimas& p) {
    ResultadoTarimas r;
    VisitaTarimas v(e, p, r);
    // The handler only tells the failure. Lines added before it stay in the result and are sorted
    // with the rest.
    RecorreAlcance(AlcanceCliente(e, p.Formatos, p.Maquinas, p.Productos), v,
                   [&](const QString&, const std::exception& x) {
                       e.Hoja.ui->Mensaje(TextoError(p.Lugar + ". BitacoProcDeta.", x), mb::Critical);
                   });
    OrdenaTarimas(r.Lineas);
    return r;
}

}  // namespace kstr::cli
