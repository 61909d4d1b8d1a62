/*
 * Searches data sheets for the rows that meet a condition within a period and works out statistics
 * of them. Busca runs the steps of Busqueda in a fixed order: PrimeraPasada counts the matching
 * rows by sheet, SegundaPasada reads them into one table sized by those counts, and Estadisticas
 * reduces the characteristic columns to figures. RejillaBusqueda turns the result into lines of
 * text. Rows and columns are numbered from 1 with entry 0 unused: columns 1 to 3 are the keys, 4
 * to 9 the fixed sheet columns, and the characteristics start at 10.
 */
#include "reports/DialBuscGProc.h"

#include "core/base/Rutinas.h"
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "core/db/LecturaCatalogo.h"
#include "core/output/Salida.h"
#include "core/sheet/FiltroHoja.h"
#include "core/sheet/HojaDatos.h"
#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>
#include <cmath>
#include <set>

namespace kstr {

namespace {

// The order matters: these names become result columns 4 to 9, SegundaPasada cleans the text of
// entry 4, Bitacora, and Estadisticas starts right after them.
const QStringList kFijas = {"N", "Fecha", "Turno", "Operador", "Bitacora", "Flags"};
const char* const kAlterno[] = {"Date Time", "Shift", "Operator", "Log"};   // entries 5..8

QString FechaHora(const QDateTime& d) { return d.toString(QStringLiteral("d/MM/yyyy H:mm:ss")); }

// Compares exactly, case included. PrimeraPasada puts the keys from the database in upper case, so
// the lists must hold them that way; an empty list selects nothing.
bool Seleccionada(const QString& clave, const QStringList& lista) {
    for (const QString& k : lista)
        if (k == clave) return true;
    return false;
}

// A number as the statistics read it: a number or a text that reads as one.
bool Numero(const QVariant& v, double& x) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        x = v.toDouble();
        return std::isfinite(x);
    default: {
        // This conversion does not follow the system language: " 1.5 " gives 1.5, while "1,5" is
        // not a number. Infinity and NaN are turned away too, since a single one would spoil the
        // sums.
        bool ok = false;
        x = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(x);
    }
    }
}

// Errors of a sheet that is not there or cannot take the query: passed over without a line.
bool HojaSinTabla(long n) {
    return n == ado::err::PocosParametros || n == -2147217865 || n == -2147217904 || n == -2147217900 ||
           n == -2147217887;
}

// The working state of one search. p and e are references and must outlive it. cnx is its own copy
// of the connection record, so that locating sheets works on the copy and not on the caller's
// record.
struct Busqueda {
    const ParamBusqueda& p;
    const EntornoBusqueda& e;
    ConexionRec cnx;
    EntornoHoja eh;
    ResultadoBusqueda r;
    CondicionFiltro valida;   // the condition as checked against every sheet column of the scope

    Busqueda(const ParamBusqueda& pp, const EntornoBusqueda& ee) : p(pp), e(ee), cnx(*ee.Hoja.Cnx), eh(ee.Hoja) {
        // The copied environment still points to the caller's record and is turned to the own
        // copy. A Busqueda must therefore not be copied itself: the new one would point into the
        // old one.
        eh.Cnx = &cnx;
    }

    void Avance(const QString& t) const {
        if (e.Avance) e.Avance(t);
    }

    // The sheet query of one sheet: rows of the period that pass the condition.
    struct Consulta {
        QString sql;
        QVariantList params;
    };
    // Both passes build their query here, so they select by the same period and condition. The
    // parameters must follow the order of the question marks: start, end, then those of the
    // condition.
    Consulta ConsultaDe(const QString& tabla, const QStringList& columnas, bool cuenta) const {
        Consulta c;
        c.sql = QString(cuenta ? "Select Count(*) from " : "Select * from ") + tabla + " where Fecha >= ? and Fecha <= ?";
        c.params = {p.Desde, p.Hasta};
        if (!p.Condicion.trimmed().isEmpty()) {
            const CondicionFiltro f = TraduceFiltro(p.Condicion, columnas, cnx.TipoCnx);
            if (!f.sql.isEmpty()) {
                // The brackets keep an OR within the condition: without them "period and A or B"
                // would take the rows with B whatever their date.
                c.sql += " and (" + f.sql + ")";
                c.params += f.params;
            }
        }
        if (!cuenta) c.sql += " order by Fecha, N";
        return c;
    }

    // The order of this list is relied on: entry i here is entry i of destino and campos in
    // SegundaPasada.
    QStringList ColumnasFormato(const QString& formato) const {
        QStringList r = kFijas;
        ado::Recordset rs;
        rs.Open("Select CXFCARAC from CXF where CXFFORMA=? order by CXFPOSIC, CXFCARAC", *eh.CnxConf, {formato});
        for (; !rs.Eof(); rs.MoveNext()) r << TextoCampo(rs.Value(0));
        return r;
    }

    // NewCol: the result column of `nombre` on (machine, product), made when new.
    int NewCol(const QString& maquina, const QString& producto, const QString& nombre) {
        const int indice = int(r.Columnas.size());
        QVariantList fila;
        static const QString sql =
            "Select CXPANALI, CXPLIMIT, CXPLSUPE, CXPLMEDE, CXPLINFE, CXPTSUBG, CXPDECIM from CXP "
            "where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?";
        bool hay = false;
        // Goes from the exact machine and product to the general entry, with *** in place of a
        // key. The first entry found wins, so one for the exact pair hides the others.
        for (const auto& [m, pr] : {std::pair{maquina, producto}, std::pair{QString("***"), producto},
                                    std::pair{maquina, QString("***")}, std::pair{QString("***"), QString("***")}}) {
            ado::Recordset rs;
            rs.Open(sql, *eh.CnxConf, {m, pr, nombre});
            if (!rs.Eof()) {
                for (int i = 0; i < 7; ++i) fila << rs.Value(i);
                hay = true;
                break;
            }
        }
        // X stands for a name without an entry in CXP. It goes into the identity only, not into
        // the Anali of the column.
        const QString tipo = hay ? TextoCampo(fila[0]) : QStringLiteral("X");
        const QString ident = nombre + "." + tipo;
        for (int k = 1; k < indice; ++k)
            if (r.Columnas[size_t(k)].ClaveAnali == ident) return k;
        ColCarac c;
        c.Clave = nombre;
        c.ClaveAnali = ident;
        ado::Recordset car;
        car.Open("Select * from CAR where CARCLAVE=?", *eh.CnxConf, {nombre});
        if (!car.Eof()) {
            auto desc = [&](int idioma) {
                const int i = car.IndiceCampo("CARDESC" + QString::number(idioma));
                return i >= 0 ? TextoCampo(car.Value(i), false) : QString();
            };
            c.Desc[size_t(p.Idioma)] = desc(p.Idioma);
            c.Desc[size_t(p.IdiomaAlterno)] = desc(p.IdiomaAlterno);
            const int u = car.IndiceCampo("CARUNIDM");
            c.Unidad = u >= 0 ? TextoCampo(car.Value(u)) : QString();
        } else {
            // A name outside the catalog describes itself. The first sheet puts the fixed names at
            // 4 to 9, so Fecha at 5 gets "Date Time" and Bitacora at 8 gets "Log", while N and
            // Flags keep their names.
            c.Desc[size_t(p.Idioma)] = nombre;
            c.Desc[size_t(p.IdiomaAlterno)] = indice >= 5 && indice <= 8 ? QString::fromLatin1(kAlterno[indice - 5]) : nombre;
        }
        if (hay) {
            c.Anali = tipo;
            c.Limit = TextoCampo(fila[1]);
            // A null limit reads as 0, and a null number of decimals as no decimals.
            c.LimSupE = fila[2].toDouble();
            c.LimMedE = fila[3].toDouble();
            c.LimInfE = fila[4].toDouble();
            c.TSubG = int16_t(fila[5].toInt());
            const int d = fila[6].isNull() ? 0 : fila[6].toInt();
            c.FmtDato = FormatoDato(d);
            c.FmtEstad = FormatoEstad(d);
        }
        r.Columnas.push_back(c);
        // The rows, read or still empty, get a cell for the new column. They stay as wide as
        // Columnas, so a column number is valid in any row.
        for (auto& v : r.Valores) v.emplace_back();
        return indice;
    }

    // Fills r.Hojas with the sheets that have matching rows and r.Contados with their total, from
    // which the second pass sizes its table.
    void PrimeraPasada() {
        // Every (format, machine, product) whose format holds the column, generic keys aside.
        ado::Recordset rs;
        rs.Open("Select distinct CXF.CXFFORMA, PXM.PXMMAQUI, FXP.FXPPRODU from CXF, FXP, PXM "
                "where CXF.CXFCARAC=? and FXP.FXPFORMA=CXF.CXFFORMA and PXM.PXMPRODU=FXP.FXPPRODU "
                "and PXM.PXMMAQUI<>'***' and FXP.FXPPRODU<>'***' "
                "order by CXF.CXFFORMA, PXM.PXMMAQUI, FXP.FXPPRODU",
                *eh.CnxConf, {p.Columna});
        struct Comb {
            QString f, m, pr;
        };
        std::vector<Comb> combinaciones;
        for (; !rs.Eof(); rs.MoveNext())
            combinaciones.push_back({TextoCampo(rs.Value(0)).toUpper(), TextoCampo(rs.Value(1)).toUpper(),
                                     TextoCampo(rs.Value(2)).toUpper()});
        rs.Close();

        // The condition may name only columns of the sheets in scope: checked before any sheet.
        std::set<QString> formatos;
        QStringList todas = kFijas;
        // insert answers true only for a format not met before, so its columns are read once
        // however many machines and products use it.
        for (const Comb& c : combinaciones)
            if (Seleccionada(c.f, p.Formatos) && formatos.insert(c.f).second)
                for (const QString& k : ColumnasFormato(c.f))
                    if (!todas.contains(k, Qt::CaseInsensitive)) todas << k;
        // The translation is not kept: ConsultaDe translates again for each sheet, against the
        // columns of that sheet's format alone.
        if (!p.Condicion.trimmed().isEmpty()) TraduceFiltro(p.Condicion, todas, cnx.TipoCnx);

        const bool jet = cnx.TipoCnx == kJet4;
        // With Jet each sheet is a file and gets a connection of its own. Otherwise the sheets are
        // tables reached through this one connection, opened at the first of them and used for the
        // rest.
        ado::Connection servidor;
        for (const Comb& c : combinaciones) {
            if (!Seleccionada(c.f, p.Formatos) || !Seleccionada(c.m, p.Maquinas) || !Seleccionada(c.pr, p.Productos))
                continue;
            Avance(c.pr);
            QString ubicacion, tabla;
            ado::Connection hoja;
            ado::Connection* datos = &hoja;
            if (jet) {
                // The keys become part of a file name, so a combination with a key that
                // ClaveEsNombre refuses is passed over without a line in the log.
                if (!(ClaveEsNombre(c.f) && ClaveEsNombre(c.m) && ClaveEsNombre(c.pr))) continue;
                ubicacion = BuscaArchivo(ArchivoHoja(cnx, c.f, c.m, c.pr));
                const QFileInfo fi(ubicacion);
                // A file last written before the start of the period is taken to have no rows in
                // it and is not opened, which spares a query for each old sheet.
                if (!fi.exists() || fi.lastModified() < p.Desde) continue;
                tabla = "Datos";
            } else {
                tabla = TablaSQL(cnx.TipoCnx, "Datos_" + c.f + "_" + c.m + "_" + c.pr);
                ubicacion = tabla;
                datos = &servidor;
            }
            try {
                if (!datos->IsOpen()) {
                    EstadoHoja h;
                    // Has to come before Open: it works on the record whose connection text is
                    // opened next.
                    UbicaHoja(h, cnx, c.f, c.m, c.pr);
                    datos->Open(cnx.StrCnxDatos);
                }
                const Consulta q = ConsultaDe(tabla, ColumnasFormato(c.f), true);
                ado::Recordset n;
                n.Open(q.sql, *datos, q.params);
                const long filas = n.Eof() ? 0 : n.Value(0).toLongLong();
                // A sheet without matching rows gets its line in the log as well, but only those
                // with rows go on to the second pass.
                r.Log += ubicacion + ".  Registros " + QString::number(filas) + "\r\n";
                if (filas > 0) {
                    r.Contados += filas;
                    r.Hojas.push_back({ubicacion, c.f, c.m, c.pr, filas});
                }
            } catch (const ErrorVB& x) {
                // One sheet that fails with an ErrorVB does not end the search: a missing table is
                // passed over, another error leaves a line in the log, and the walk goes on.
                if (HojaSinTabla(x.Numero())) continue;
                r.Log += ubicacion + ".  Bad File.\r\n";
            }
            // Asked once a sheet is counted. The sheets found up to then are kept and the second
            // pass still reads them, so a stopped search gives a partial result. The notice goes
            // to the head of the log.
            if (e.Detener && e.Detener()) {
                r.Detenida = true;
                r.Log.prepend(FechaHora(eh.Hora().Ahora()) + " Stopped.\r\n");
                break;
            }
        }
    }

    void SegundaPasada() {
        r.Columnas.assign(4, ColCarac{});
        r.Columnas[1].Clave = "Producto", r.Columnas[2].Clave = "Maquina", r.Columnas[3].Clave = "Formato";
        for (int k = 1; k <= 3; ++k) r.Columnas[size_t(k)].ClaveAnali = r.Columnas[size_t(k)].Clave;
        // One row more than counted, since row 0 is unused: sheets with 10 and 5 rows give 16. The
        // rows start with the key cells only and NewCol widens them.
        r.Valores.assign(size_t(r.Contados) + 1, std::vector<QVariant>(4));
        long fila = 0;
        const bool jet = cnx.TipoCnx == kJet4;
        ado::Connection servidor;
        for (const HojaEncontrada& h : r.Hojas) {
            Avance("Reading " + h.Formato + "\\" + h.Maquina + "\\" + h.Producto + " ...");
            const QStringList nombres = ColumnasFormato(h.Formato);
            std::vector<int> destino;
            // The columns of the sheet are made before its rows are read, so the cells written
            // below exist. destino maps each name to its result column, which can differ from
            // sheet to sheet because formats share columns.
            for (const QString& n : nombres) destino.push_back(NewCol(h.Maquina, h.Producto, n));
            ado::Connection hoja;
            ado::Connection& datos = jet ? hoja : servidor;
            try {
                if (!datos.IsOpen()) {
                    EstadoHoja eh2;
                    UbicaHoja(eh2, cnx, h.Formato, h.Maquina, h.Producto);
                    datos.Open(cnx.StrCnxDatos);
                }
                const Consulta q = ConsultaDe(jet ? QStringLiteral("Datos") : h.Ubicacion, nombres, false);
                ado::Recordset rs;
                rs.Open(q.sql, datos, q.params);
                std::vector<int> campos;
                // A column of the format that this table lacks gets a negative index, and its
                // cells stay empty.
                for (const QString& n : nombres) campos.push_back(rs.IndiceCampo(n));
                // Rows added since the count are left out: each sheet gives the rows it counted.
                long deEsta = 0;
                for (; !rs.Eof() && deEsta < h.Filas && fila < r.Contados; rs.MoveNext(), ++deEsta) {
                    ++fila;
                    std::vector<QVariant>& v = r.Valores[size_t(fila)];
                    v[1] = h.Producto, v[2] = h.Maquina, v[3] = h.Formato;
                    for (qsizetype i = 0; i < nombres.size(); ++i) {
                        const int campo = campos[size_t(i)];
                        if (campo < 0) continue;
                        QVariant x = rs.Value(campo);
                        // Entry 4 is Bitacora in kFijas. Its text is cleaned as it is read, so the
                        // grid and the report get the same cleaned text.
                        if (i == 4 && !x.isNull()) x = LimpiaTexto(x.toString()).trimmed();
                        v[size_t(destino[size_t(i)])] = x;
                    }
                }
            } catch (const ErrorVB& x) {
                // A table gone since the count only loses its rows. Any other error leaves the
                // search and reaches the caller of Busca, unlike in the first pass.
                if (!HojaSinTabla(x.Numero())) throw;
            }
        }
        // Rows counted but not read (removed between the passes) leave the table.
        r.Valores.resize(size_t(fila) + 1);
        r.Contados = fila;
    }

    void Estadisticas() {
        // Estad has an entry for each column so that both share one index. Those below 10 keep
        // their defaults.
        r.Estad.assign(r.Columnas.size(), EstadBusca{});
        for (size_t k = 10; k < r.Columnas.size(); ++k) {
            std::vector<QVariant> col(r.Valores.size());
            // Entry 0 stays empty because both statistic functions read from 1, as Valores is
            // numbered.
            for (size_t f = 1; f < r.Valores.size(); ++f) col[f] = r.Valores[f][k];
            ColCarac& c = r.Columnas[k];
            const QString a = c.Anali.trimmed().toUpper();
            if (a == "V" || a == "A") {
                // Corrected in the column itself, so the TS line of the grid shows the size the
                // figures were made with.
                if (c.TSubG < 1) c.TSubG = 1;
                const QString l = c.Limit.trimmed().toUpper();
                // An empty limit kind is passed as a blank, which StatCalc treats as no limit on
                // either side.
                r.Estad[k] = StatCalc(l.isEmpty() ? QChar(' ') : l[0], c.LimSupE, c.LimInfE, c.TSubG, col, e.Areas);
            } else {
                r.Estad[k] = StatCalcAlfa(col);
            }
        }
    }
};

QString Celda(double v, const QString& formato) { return FormatoVB(v, formato).trimmed(); }

}  // namespace

// The answer is never the language itself, so the two descriptions of a column do not overwrite
// each other.
int IdiomaAlternoDe(int idioma) {
    switch (idioma) {
    case 2: return 1;
    case 4: return 5;
    case 5: return 4;
    default: return 2;
    }
}

// PESO and O'Neil give PESO LIKE '%O''Neil%': the doubled quote stays inside the text instead of
// ending it. An empty text gives '%%', which takes the rows where the column is not null.
QString CondicionContiene(const QString& columna, const QString& texto) {
    QString t = texto;
    t.replace('\'', QStringLiteral("''"));
    return columna.trimmed() + " LIKE '%" + t + "%'";
}

// d counts the decimals and is held within 0 to 6: 2 gives ###0.00, and 9 is treated as 6.
QString FormatoDato(int d) {
    static const char* const f[] = {"######0", "####0.0", "###0.00", "##0.000", "#0.0000", "0.00000", ".000000"};
    return QString::fromLatin1(f[std::clamp(d, 0, 6)]);
}

// One decimal more than FormatoDato for the same d, so 2 gives ####0.000: means and deviations are
// shown finer than the data.
QString FormatoEstad(int d) {
    static const char* const f[] = {"#######0.0", "#####0.00", "####0.000", "###0.0000", "##0.00000", "#0.000000",
                                    "0.0000000"};
    return QString::fromLatin1(f[std::clamp(d, 0, 6)]);
}

// Makes one pass for the sums and ranges, then two sets of indices: PP and PPK from the deviation
// of all values, CP and CPK from the deviation estimated by the ranges. Divide stands where the
// divisor can be 0, as with no values, a single value or equal values.
EstadBusca StatCalc(QChar uniLim, double usl, double lsl, int tMues, const std::vector<QVariant>& valores,
                    const AreasZ& areas) {
    EstadBusca s;
    const int m = std::max(1, tMues);
    double suma = 0, cuadrados = 0, rangos = 0, anterior = 0, bajo = 0, alto = 0;
    bool hayAnterior = false, haySub = false;
    long g = 0;
    for (size_t f = 1; f < valores.size(); ++f) {
        double x;
        // Cells that are no number are skipped before counting, so subgroups are formed from the
        // numbers that follow each other, across gaps and across sheets.
        if (!Numero(valores[f], x)) continue;
        ++s.NDatos;
        if (s.NDatos == 1) s.Min = s.Max = x;
        s.Min = std::min(s.Min, x), s.Max = std::max(s.Max, x);
        if (!haySub) bajo = alto = x, haySub = true;
        bajo = std::min(bajo, x), alto = std::max(alto, x);
        suma += x, cuadrados += x * x;
        // A subgroup closes at each multiple of m. With m = 3 and 7 values two subgroups close;
        // the seventh value counts in the mean and the deviations but in no range.
        if (s.NDatos % m == 0) {
            ++g;
            if (m == 1) {
                // With single values the range is the distance to the value before, so the first
                // one gives none.
                if (hayAnterior) rangos += std::fabs(anterior - x);
                anterior = x, hayAnterior = true;
            } else {
                rangos += alto - bajo;
            }
            haySub = false;
        }
    }
    const double n = double(s.NDatos);
    s.Media = Divide(suma, n);
    // For 2, 4 and 6 the sums are 12 and 56, and 56 - 48 = 8. Divided by n this gives SDRMC 1.63,
    // and by n - 1 below SDSSD 2. Rounding can leave a tiny negative number for equal values,
    // hence the test before the root.
    const double v1 = Divide(cuadrados - Divide(suma * suma, n), n);
    s.SDRMC = v1 > 0 ? std::sqrt(v1) : 0;
    const double v2 = Divide(cuadrados - Divide(suma * suma, n), n - 1);
    s.SDSSD = v2 > 0 ? std::sqrt(v2) : 0;
    const QChar l = uniLim.toUpper();
    double zU = Divide(usl - s.Media, s.SDSSD), zL = Divide(s.Media - lsl, s.SDSSD);
    if (l == 'B') {
        s.PP = Divide(usl - lsl, 6 * s.SDSSD);
        // The nearer limit decides. With limits 4 and 16, mean 8 and deviation 2, zU is 4 and zL
        // is 2, so PP is 1 and PPK 0.67. A mean beyond a limit makes that side negative, and PPK
        // with it.
        s.PPK = std::fabs(zL) >= std::fabs(zU) ? zU / 3 : zL / 3;
    } else if (l == 'S') {
        // With an upper limit only, the lower side is set to 0 and keeps that value down to the
        // call of areas.
        s.PPK = zU / 3, zL = 0;
    } else if (l == 'I') {
        s.PPK = zL / 3, zU = 0;
    } else {
        zU = zL = 0;
    }
    // Single values give one range less than there are values: 10, 12 and 11 give ranges 2 and 1,
    // and 3 / (3 - 1) = 1.5. Larger subgroups give one range each.
    s.RangoP = m == 1 ? Divide(rangos, double(g - 1)) : Divide(rangos, double(g));
    s.SDRD2 = s.RangoP / Stat_d2f(m);
    if (l == 'B') {
        s.CP = Divide(usl - lsl, 6 * s.SDRD2);
        // The distances are worked out anew with SDRD2, so the expected fractions below rest on
        // the deviation from the ranges, not on SDSSD.
        zU = Divide(usl - s.Media, s.SDRD2), zL = Divide(s.Media - lsl, s.SDRD2);
        s.CPK = std::fabs(zL) >= std::fabs(zU) ? zU / 3 : zL / 3;
    } else if (l == 'S') {
        zU = Divide(usl - s.Media, s.SDRD2);
        s.CPK = zU / 3;
    } else if (l == 'I') {
        zL = Divide(s.Media - lsl, s.SDRD2);
        s.CPK = zL / 3;
    }
    // A side without a limit goes in as 0; the tail it yields is not stored.
    const AreasNormales a = areas ? areas(zL, zU) : AreasNormales{};
    // A side without specification has no expected fraction; the inside share is what the
    // other side leaves.
    const bool sup = l == 'B' || l == 'S', inf = l == 'B' || l == 'I';
    if (sup) s.FA = a.ColaB;
    if (inf) s.FB = a.ColaA;
    // With an upper limit only and FA 0.02 the inside share is 0.98. Without limits nothing is
    // taken off and it is 1.
    s.FI = l == 'B' ? a.Dentro : 1 - s.FA.value_or(0) - s.FB.value_or(0);
    return s;
}

// Sets the count alone and leaves the other figures at their defaults. Null and empty cells are
// not counted; a text of blanks is.
EstadBusca StatCalcAlfa(const std::vector<QVariant>& valores) {
    EstadBusca s;
    for (size_t f = 1; f < valores.size(); ++f) {
        const QVariant& v = valores[f];
        if (v.isValid() && !v.isNull() && !v.toString().isEmpty()) ++s.NDatos;
    }
    return s;
}

// Ignores case and outer blanks. A characteristic present under two analysis kinds gives the first
// of its columns; -99 means that there is none.
int ResultadoBusqueda::UbicaCol(const QString& nombre) const {
    for (size_t k = 1; k < Columnas.size(); ++k)
        if (Columnas[k].Clave.trimmed().compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) return int(k);
    return -99;
}

ResultadoBusqueda Busca(const ParamBusqueda& p, const EntornoBusqueda& e) {
    Busqueda b(p, e);
    b.r.Desde = p.Desde, b.r.Hasta = p.Hasta;
    // The order is fixed: the second pass needs the sheets and the total of the first, and the
    // statistics need the finished table. The key columns can be described only after the second
    // pass, which creates them anew.
    b.PrimeraPasada();
    b.SegundaPasada();
    // The key columns are described by the program's texts of product, machine and format.
    b.r.Columnas[1].Desc[size_t(p.Idioma)] = e.Hoja.T(19, 0);
    b.r.Columnas[2].Desc[size_t(p.Idioma)] = e.Hoja.T(18, 0);
    b.r.Columnas[3].Desc[size_t(p.Idioma)] = e.Hoja.T(20, 0);
    if (e.Avance) e.Avance(QStringLiteral("Calculations ..."));
    b.Estadisticas();
    if (e.Avance) e.Avance(QString());
    // The result is a member of a local object, so without the move the whole table would be
    // copied on return.
    return std::move(b.r);
}

std::vector<QStringList> RejillaBusqueda(const ResultadoBusqueda& r, int idioma, int idiomaAlterno) {
    const int C = r.NumColumnas();
    std::vector<QStringList> g;
    auto fila = [&](const QString& etiqueta) {
        QStringList f;
        f << etiqueta;
        for (int k = 1; k <= C; ++k) f << QString();
        g.push_back(f);
        // The pointer holds only until the next call, since adding a line can move the vector's
        // contents.
        return &g.back();
    };
    static const char* const cat[] = {"CC", "NC", "UC", "CN", "TA", "TL", "ES", "EC", "EI", "TS"};
    for (int i = 0; i < 10; ++i) fila(QString::fromLatin1(cat[i]));
    for (int k = 1; k <= C; ++k) {
        const ColCarac& c = r.Columnas[size_t(k)];
        // The key columns have no unit, kind or limits; their description alone is shown.
        if (k <= 3) {
            g[1][k] = c.Desc[size_t(idioma)].trimmed();
            continue;
        }
        g[0][k] = c.Clave;
        g[1][k] = c.Desc[size_t(idioma)].trimmed();
        g[2][k] = c.Unidad;
        g[3][k] = c.Desc[size_t(idiomaAlterno)].trimmed();
        g[4][k] = c.Anali;
        g[5][k] = c.Limit;
        // Without an analysis kind the limits were not read, and zeros here would look like real
        // ones.
        if (!c.Anali.isEmpty()) {
            g[6][k] = QString::number(c.LimSupE);
            g[7][k] = QString::number(c.LimMedE);
            g[8][k] = QString::number(c.LimInfE);
            g[9][k] = QString::number(c.TSubG);
        }
    }
    fila(QString());
    for (int f = 1; f <= r.Filas(); ++f) {
        QStringList& l = *fila(QString::number(f));
        for (int k = 1; k <= C; ++k) {
            const QVariant& v = r.Valores[size_t(f)][size_t(k)];
            if (!v.isValid() || v.isNull()) continue;
            const QString a = r.Columnas[size_t(k)].Anali.trimmed().toUpper();
            double x;
            // In a measured column, a value that is no number falls through to the branches below
            // and is shown as a date or as stored.
            if ((a == "V" || a == "A") && Numero(v, x)) l[k] = Celda(x, r.Columnas[size_t(k)].FmtDato);
            else if (v.typeId() == QMetaType::QDateTime) l[k] = FechaHora(v.toDateTime());
            else l[k] = v.toString();
        }
    }
    fila(QString());
    static const char* const est[] = {"N",  "MIN", "MAX", "AVG", "RP", "SD", "SS", "PP",
                                      "PPK", "SR", "CP", "CPK", "FA", "FB", "FI"};
    for (int i = 0; i < 15; ++i) {
        // The number i ties each label in est to its case below, so a new figure needs both in the
        // same place.
        QStringList& l = *fila(QString::fromLatin1(est[i]));
        // The second test leaves the cells empty when a result has no statistics yet.
        for (int k = 10; k <= C && size_t(k) < r.Estad.size(); ++k) {
            const EstadBusca& s = r.Estad[size_t(k)];
            const ColCarac& c = r.Columnas[size_t(k)];
            const QString a = c.Anali.trimmed().toUpper();
            // Columns that are not measured have a count and nothing else, so they fill only the N
            // line.
            if (a != "V" && a != "A") {
                if (i == 0) l[k] = QString::number(s.NDatos);
                continue;
            }
            switch (i) {
            case 0: l[k] = QString::number(s.NDatos); break;
            case 1: l[k] = Celda(s.Min, c.FmtDato); break;
            case 2: l[k] = Celda(s.Max, c.FmtDato); break;
            case 3: l[k] = Celda(s.Media, c.FmtEstad); break;
            case 4: l[k] = Celda(s.RangoP, c.FmtEstad); break;
            case 5: l[k] = Celda(s.SDRMC, c.FmtEstad); break;
            case 6: l[k] = Celda(s.SDSSD, c.FmtEstad); break;
            case 7: l[k] = Celda(s.PP, "0.00"); break;
            case 8: l[k] = Celda(s.PPK, "0.00"); break;
            case 9: l[k] = Celda(s.SDRD2, c.FmtEstad); break;
            case 10: l[k] = Celda(s.CP, "0.00"); break;
            case 11: l[k] = Celda(s.CPK, "0.00"); break;
            // Fractions are shown as percentages: 0.0123 becomes 1.23. A side without a limit
            // gives an empty cell, not 0.
            case 12: l[k] = s.FA ? Celda(*s.FA * 100, "0.00") : QString(); break;
            case 13: l[k] = s.FB ? Celda(*s.FB * 100, "0.00") : QString(); break;
            case 14: l[k] = Celda(s.FI * 100, "0.00"); break;
            }
        }
    }
    fila(QString());
    return g;
}

}  // namespace kstr
