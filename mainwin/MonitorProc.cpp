/*
 * Works out which readings lie outside their limits and carries that status from the data rows up
 * to the catalog links. MonitorRow updates the FLAGS of one row, MonitorRangos redoes the range
 * bit of the rows from a change date on, and MonitorTotal condenses the rows into a status per
 * characteristic and rolls it up through product, machine and station. The last two are driven by
 * dates in ctx, which they set to SinCambios only after a complete run, so a failed run stays
 * pending for the next call.
 */
#include "mainwin/MonitorProc.h"

#include "core/db/BaseDatos.h"
#include "core/stats/Divide.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/MarcasBitacora.h"
#include "core/base/Rutinas.h"
#include "mainwin/LecturaCatalogo.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QLocale>
#include <QProcess>
#include <cmath>

namespace kstr {

namespace {

// In FLAGS these share a number with the review bits 16 to 128. FCX marks a value or subgroup mean
// outside LInfN and LSupN, FE a value outside the specification or a rejection, FCR a range
// outside LimInfR and LimSupR.
constexpr int kFCX = 1, kFE = 2, kFCR = 4;

// A text of blanks counts as an empty cell, while a number 0 counts as a reading.
bool Presente(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    return v.typeId() != QMetaType::QString || !v.toString().trimmed().isEmpty();
}

// A present value that is not a number fails every comparison: the bit it tests is set.
bool FueraDe(const std::optional<double>& x, double bajo, double alto) { return !x || *x < bajo || *x > alto; }

// A value equal to a limit is inside. "B" tests both sides, "I" the lower and "S" the upper; any
// other code sets nothing, not even for a value that is not a number.
int BitsEspecificacion(const ColCarac& k, const std::optional<double>& x, double infE, double supE) {
    if (k.Limit == "B") return FueraDe(x, infE, supE) ? kFE : 0;
    if (k.Limit == "I") return !x || *x < infE ? kFE : 0;
    if (k.Limit == "S") return !x || *x > supE ? kFE : 0;
    return 0;
}

bool EsRechazo(const QString& texto) { return texto.trimmed().left(1).toUpper() == "R"; }

int BitsDeSuma(ado::Connection& cnx, const QString& sql, const QVariantList& p) {
    ado::Recordset rs;
    rs.Open(sql, cnx, p);
    if (rs.Eof()) return 0;
    int bits = 0;
    // Has to follow the column order of ConsultaSumaDispo. One row with the bit is enough to set
    // it: sums 0, 3 and 1 give 2 + 4 = 6.
    const int valores[] = {kFCX, kFE, kFCR};
    for (int i = 0; i < 3; ++i)
        if (NullCero(rs.Value(i)) > 0) bits |= valores[i];
    return bits;
}

QString LugarMonitor(const QString& rutina) { return "KSTRMain. " + rutina + "."; }

QString NotaFecha(const ErrorVB& e, const ConexionRec& c) {
    if (e.Numero() == ado::err::ErrorEnComando) return "\nSQL Date Format " + c.FormatoFecha;
    if (e.Numero() == ado::err::TipoNoCoincide) return "\nSQL Date Format yyyymmdd";
    return QString();
}

}  // namespace

// A date that stands for no pending change: MonitorRangos and MonitorTotal return at once when
// their date in ctx has reached it.
QDateTime SinCambios() { return QDateTime(QDate(2999, 12, 31), QTime(0, 0)); }

// Sets FCX and FE only; the range bit needs several rows and is left to MonitorRangos. Limits are
// looked up by column and row date, and empty cells add nothing.
int BitsFila(const EstadoHoja& h, const std::function<QVariant(int)>& valor, const QDateTime& fecha) {
    int bits = 0;
    const TablaSpecsRec& t = h.TablaSpecs;
    for (int c = 1; c <= h.NumColumnas(); ++c) {
        const ColCarac& k = h.Columnas[size_t(c)];
        const QVariant v = valor(c);
        if (!Presente(v)) continue;
        if (k.Anali == "V" || k.Anali == "A") {
            const std::optional<double> x = NumeroCampo(v);
            if (k.Etapa == "C" && FueraDe(x, LInfN(t, c, fecha), LSupN(t, c, fecha))) bits |= kFCX;
            bits |= BitsEspecificacion(k, x, LInfE(t, c, fecha), LSupE(t, c, fecha));
        } else if (k.Anali == "D") {
            if (EsRechazo(v.toString())) bits |= kFE;
        }
    }
    return bits;
}

std::optional<int> FlagsFila(const QVariant& flags, int bits) {
    if (!flags.isValid() || flags.isNull()) return bits;
    const int f = int(NullCero(flags));
    // 252 clears bits 1 and 2 and keeps the range and review bits. Flags 21 (16 + 4 + 1) with new
    // bits 2 become 20 + 2 = 22; flags 20 with bits 0 stay 20 and give nullopt, which spares the
    // write.
    const int nuevo = (f & 252) | bits;
    if (nuevo == f) return std::nullopt;
    return nuevo;
}

// Works on the row under the cursor and returns true only when it rewrote FLAGS, so false also
// means that nothing had changed.
bool MonitorRow(ado::Recordset& rs, const EstadoHoja& h) {
    if (!rs.IsOpen() || rs.Eof() || rs.Bof()) return false;
    const QDateTime fecha = FechaOHoy(rs.Value("FECHA"));
    const int bits = BitsFila(
        h,
        [&](int c) {
            const int i = rs.IndiceCampo(h.Columnas[size_t(c)].Clave);
            return i < 0 ? QVariant() : rs.Value(i);
        },
        fecha);
    const auto nuevo = FlagsFila(rs.Value("FLAGS"), bits);
    if (!nuevo) return false;
    rs.SetValue("FLAGS", *nuevo);
    rs.Update();
    return true;
}

// Judges ranges over the present values only; gaps neither count nor break a subgroup. With
// subgroup 1 it takes the distance to the previous value, otherwise the spread of each n values,
// and marks the row that completes them. With n = 2, limits 0 to 3 and values 5, gap, 9, 7, the
// spread 4 marks the 9; the 7 opens a subgroup that never fills and stays unmarked.
std::vector<bool> RangosFuera(const std::vector<std::optional<double>>& valores, int subgrupo, double infR,
                              double supR) {
    std::vector<bool> r(valores.size(), false);
    const int n = std::max(1, subgrupo);
    long cuenta = 0;
    double anterior = 0, bajo = 1e38, alto = -1e38;
    for (size_t i = 0; i < valores.size(); ++i) {
        if (!valores[i]) continue;
        const double x = *valores[i];
        ++cuenta;
        if (n == 1) {
            if (cuenta > 1) {
                const double d = std::fabs(anterior - x);
                r[i] = d < infR || d > supR;
            }
            anterior = x;
            continue;
        }
        bajo = std::min(bajo, x);
        alto = std::max(alto, x);
        if (cuenta % n == 0) {
            r[i] = (alto - bajo) < infR || (alto - bajo) > supR;
            bajo = 1e38, alto = -1e38;
        }
    }
    return r;
}

ResultadoDispo DispoColumna(const EstadoHoja& h, int c, const std::vector<FilaMonitor>& filas, int revision) {
    ResultadoDispo r{0, revision};
    const ColCarac& k = h.Columnas[size_t(c)];
    const TablaSpecsRec& t = h.TablaSpecs;
    int fcx = 0, fe = 0, fcr = 0;
    // Only rows with a status bit take part, and a review level survives only if each such row
    // read has it: 240 with rows flagged 49 and 17 goes to 48 and then to 16, which leaves the
    // first level alone as done.
    auto revisa = [&](const FilaMonitor& f) {
        if (f.flags & 7) r.revision &= f.flags;
    };
    if (k.Anali == "V" || k.Anali == "A") {
        const bool control = k.Etapa == "C";
        const int n = std::max<int>(1, k.TSubG);
        const QString marca = "*" + k.Clave;
        double suma = 0, bajo = 1e38, alto = -1e38, anterior = 0;
        long cuenta = 0;
        for (const FilaMonitor& f : filas) {
            const bool hay = f.numero.has_value() || !f.texto.trimmed().isEmpty();
            if (control && !(fcx && fcr)) {
                // A row whose bitacora carries the mark clears the FCX and FCR found before it,
                // but not FE. This comes before the tests, so the row's own value can set them
                // again.
                if (TieneMarca(f.bitacora.toString(), marca)) fcx = fcr = 0;
                if (hay) {
                    ++cuenta;
                    const std::optional<double> x = f.numero;
                    if (n == 1) {
                        if (FueraDe(x, LInfN(t, c, f.fecha), LSupN(t, c, f.fecha))) fcx = kFCX;
                        if (k.Anali == "V" && cuenta > 1) {
                            const double d = std::fabs(anterior - x.value_or(0));
                            if (!x || d < k.LimInfR || d > k.LimSupR) fcr = kFCR;
                        }
                        // A value that is not a number leaves the last real one in place for the
                        // next distance.
                        anterior = x.value_or(anterior);
                    } else {
                        const double v = x.value_or(0);
                        bajo = std::min(bajo, v), alto = std::max(alto, v), suma += v;
                        // Nothing is judged until the subgroup is full; the mean is then held
                        // against the limits for the date of its last row. With n = 3 the values
                        // 4, 5 and 9 give mean 6 and range 5.
                        if (cuenta % n == 0) {
                            const double media = Divide(suma, n);
                            if (!x || media < LInfN(t, c, f.fecha) || media > LSupN(t, c, f.fecha)) fcx = kFCX;
                            if ((alto - bajo) < k.LimInfR || (alto - bajo) > k.LimSupR) fcr = kFCR;
                            suma = 0, bajo = 1e38, alto = -1e38;
                        }
                    }
                }
            }
            if (!fe && hay) fe = BitsEspecificacion(k, f.numero, k.LimInfE, k.LimSupE);
            revisa(f);
            // Stops once no later row could change the result: no review level is left and all the
            // bits this column can get are set, three in stage "C" and FE alone otherwise.
            if (r.revision < 16 && (control ? (fcx && fe && fcr) : fe != 0)) break;
        }
    } else if (k.Anali == "D") {
        for (const FilaMonitor& f : filas) {
            if (!f.texto.trimmed().isEmpty() && EsRechazo(f.texto)) fe = kFE;
            revisa(f);
            if (r.revision < 16 && fe) break;
        }
    }
    r.dispo = fcx + fe + fcr;
    return r;
}

// Splits the status into its three bits by whole division and remainder: 6 gives 0, 1 and 1. The
// text ends with the table name so that callers can append their own "where".
QString ConsultaSumaDispo(const QString& tipo, const QString& tabla) {
    const QString campo = tabla == "CXP" ? "CxPDispo" : tabla == "PXM" ? "PxMDispo" : "MxEDispo";
    if (tipo == kSybase9)
        return "Select SUM(mod(" + campo + ", 2)) AS FCX, SUM(mod(" + campo + "/2, 2)) AS FE, SUM(mod(" + campo +
               "/4, 2)) AS FCR FROM " + tabla;
    // The embedded engine divides whole numbers as the servers do and writes the remainder "%".
    return "Select SUM(" + campo + " % 2) AS FCX, SUM((" + campo + "/2) % 2) AS FE, SUM((" + campo +
           "/4) % 2) AS FCR FROM " + tabla;
}

bool MonitorRangos(KstrContexto& ctx) {
    if (ctx.Cnx.StrCnxDatos.isEmpty() || ctx.FechaCambioRangos >= SinCambios()) return true;
    // The whole first day is redone, whatever the time of the change.
    const QDateTime d = ctx.FechaCambioRangos.date().startOfDay();
    const EstadoHoja& h = ctx.Hoja;
    PunteroOcupado reloj(*ctx.ui);
    try {
        if (ctx.Inst.MonitorPesoProm) {
            // The command line is visible to every local user: the password goes through the
            // environment of the program alone, its item on the line stays empty.
            QProcess p;
            p.setProgram(ctx.Dir.DirPrograma + "PesoProm");
            p.setArguments({CnxSinClave(ctx.Cnx.StrCnxDatos) + "," +
                            QLocale().toString(ctx.FechaCambioRangos, QLocale::ShortFormat) + "," + ctx.Producto});
            p.setWorkingDirectory(ctx.Dir.DirPrograma);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kEntornoClaveBD, ctx.Cnx.ClaveBD);
            p.setProcessEnvironment(env);
            p.startDetached();
        }
        if (!OpenDBOK(ctx.Cnx.StrCnxDatos, ctx.CnxDatos, ctx.Cnx, *ctx.ui, ctx.Lang)) return false;
        {
            ado::Recordset rs;
            rs.Open("Select N, Flags from " + h.HojaDatos + " where Fecha >= ?", ctx.CnxDatos, {d});
            // The range bit is first cleared in all these rows (251 keeps the other bits, so 23
            // becomes 19) and set again below where a range is outside. Without this pass a mark
            // that no longer holds under the new limits would stay.
            for (; !rs.Eof(); rs.MoveNext()) {
                const int f = int(NullCero(rs.Value(1)));
                if (!(f & kFCR)) continue;
                rs.SetValue("FLAGS", f & 251);
                rs.Update();
            }
        }
        ado::Recordset rs;
        rs.Open("Select " + h.CamposHoja + " from " + h.HojaDatos + " where Fecha >= ? order by Fecha,N", ctx.CnxDatos, {d});
        const long n = rs.RecordCount();
        const int flags = rs.IndiceCampo("FLAGS");
        for (int c = 1; n > 0 && c <= h.NumColumnas(); ++c) {
            const ColCarac& k = h.Columnas[size_t(c)];
            const int campo = rs.IndiceCampo(k.Clave);
            if (k.Anali != "V" || k.Etapa != "C" || campo < 0) continue;
            std::vector<std::optional<double>> valores(static_cast<size_t>(n));
            for (long p = 1; p <= n; ++p) {
                const QVariant v = rs.ValorEn(p, campo);
                // A value that is not a number fails the range test: it counts as outside.
                if (Presente(v)) valores[size_t(p - 1)] = NumeroCampo(v).value_or(1e300);
            }
            const std::vector<bool> fuera = RangosFuera(valores, k.TSubG, k.LimInfR, k.LimSupR);
            for (long p = 1; p <= n; ++p) {
                if (!fuera[size_t(p - 1)]) continue;
                const QVariant f = rs.ValorEn(p, flags);
                // Rows without FLAGS are left alone, and a row that already has the range bit
                // needs no second write.
                if (!f.isValid() || f.isNull() || (int(NullCero(f)) & kFCR)) continue;
                // SetValue works on the current row, so the cursor has to be moved first;
                // positions count from 1 while the vectors start at 0.
                rs.SetAbsolutePosition(p);
                rs.SetValue("FLAGS", int(NullCero(f)) | kFCR);
                rs.Update();
            }
        }
        rs.Close();
        ctx.CnxDatos.Close();
        ctx.FechaCambioRangos = SinCambios();
        return true;
    } catch (const ErrorVB& e) {
        if (ctx.CnxDatos.IsOpen()) ctx.CnxDatos.Close();
        // This one error is not told to the user, yet the call still fails and the date stays
        // pending.
        if (e.Numero() != ado::err::FalloNoEspecificado)
            ctx.ui->Mensaje(TextoError(LugarMonitor("MonitorRangos"), e) + "\n" + NotaFecha(e, ctx.Cnx), mb::Exclamation);
        return false;
    }
}

bool MonitorTotal(KstrContexto& ctx, const AvisosMonitor& avisos) {
    if (ctx.Cnx.StrCnxDatos.isEmpty() || ctx.FechaCambioMonitor >= SinCambios()) return true;
    const QDateTime d = ctx.FechaCambioMonitor;
    const EstadoHoja& h = ctx.Hoja;
    const QString tipo = ctx.Cnx.TipoCnx;
    const QString maquina = ctx.Maquina.trimmed();
    std::optional<PunteroOcupado> reloj(*ctx.ui);
    if (avisos.Listas) avisos.Listas(false);
    // Declared outside the try so that the catch can show the statement that failed; each
    // statement has to be stored here before it runs.
    QString sql;
    QVariantList params;
    try {
        if (!OpenDBOK(ctx.Cnx.StrCnxDatos, ctx.CnxDatos, ctx.Cnx, *ctx.ui, ctx.Lang)) {
            if (avisos.Listas) avisos.Listas(true);
            return false;
        }
        sql = "Select " + h.CamposHoja + " from " + h.HojaDatos + " where Fecha >= ? order by Fecha,N";
        params = {d};
        ado::Recordset rs;
        rs.Open(sql, ctx.CnxDatos, params);
        const long n = rs.RecordCount();
        const int iFecha = rs.IndiceCampo("FECHA"), iBita = rs.IndiceCampo("BITACORA"), iFlags = rs.IndiceCampo("FLAGS");
        // 240 is 16 + 32 + 64 + 128: all four levels count as reviewed until a row takes one away.
        // The value is handed from column to column, so the outcome holds for the product as a
        // whole.
        int revision = 240;
        // What every characteristic reads of a row, read once.
        std::vector<FilaMonitor> filas(static_cast<size_t>(n));
        for (long p = 1; p <= n; ++p) {
            FilaMonitor& f = filas[size_t(p - 1)];
            f.fecha = FechaOHoy(rs.ValorEn(p, iFecha));
            f.bitacora = rs.ValorEn(p, iBita);
            f.flags = int(NullCero(rs.ValorEn(p, iFlags)));
        }
        for (int c = 1; c <= h.NumColumnas(); ++c) {
            const ColCarac& k = h.Columnas[size_t(c)];
            if (k.Origen != "MP") continue;
            if (avisos.Caracteristica) avisos.Caracteristica(k.Clave);
            sql = "Select CXPDISPO from CXP where CXPPRODU=? and CXPMAQUI=? and CXPCARAC=?";
            params = {ctx.Producto, maquina, k.Clave};
            {
                ado::Recordset cxp;
                cxp.Open(sql, ctx.CnxConf, params);
                // Leaves the whole characteristic, not just this block: without a CXP row there is
                // no status to update.
                if (cxp.Eof()) continue;
            }
            // Stays 0 when the column has no field or the query no rows, and is still written,
            // which resets an old status.
            int dispo = 0;
            const int campo = rs.IndiceCampo(k.Clave);
            const bool numerica = k.Anali == "V" || k.Anali == "A";
            if (n > 0 && campo >= 0) {
                for (long p = 1; p <= n; ++p) {
                    FilaMonitor& f = filas[size_t(p - 1)];
                    const QVariant v = rs.ValorEn(p, campo);
                    // The rows are reused for each column, so the former column's value has to go
                    // before an empty cell is skipped.
                    f.numero.reset();
                    f.texto.clear();
                    if (!Presente(v)) continue;
                    if (numerica) {
                        f.numero = NumeroCampo(v);
                        if (!f.numero) f.texto = v.toString();   // present but not a number
                    } else {
                        f.texto = v.toString();
                    }
                }
                const ResultadoDispo r = DispoColumna(h, c, filas, revision);
                dispo = r.dispo;
                revision = r.revision;
            }
            sql = "UPDATE CXP SET CXPDISPO=? WHERE CXPPRODU=? AND CXPMAQUI=? AND CXPCARAC=?";
            params = {dispo, ctx.Producto, maquina, k.Clave};
            ctx.CnxConf.Execute(sql, params);
        }
        if (avisos.Caracteristica) avisos.Caracteristica(ctx.Lang.T(21, 0));
        rs.Close();
        ctx.CnxDatos.Close();

        ado::Connection& conf = ctx.CnxConf;
        // Order matters from here, as each level sums what the step before has just written.
        // Characteristics with 1 and 4 give the product 5; another product of the machine with 2
        // makes the machine 7.
        sql = ConsultaSumaDispo(tipo, "CXP") + " where CXPMAQUI=? and CXPPRODU=?";
        params = {maquina, ctx.Producto.trimmed()};
        int bits = BitsDeSuma(conf, sql, params);
        sql = "UPDATE PXM SET PXMDISPO=?, PXMREVI1=?, PXMREVI2=?, PXMREVI3=?, PXMREVI4=? WHERE PXMPRODU=? AND PXMMAQUI=?";
        // The four review bits become the columns by which the plant map finds pending reviews:
        // revision 48 stores levels 1 and 2 as done, 3 and 4 as open.
        params = {bits, bool(revision & 16), bool(revision & 32), bool(revision & 64), bool(revision & 128),
                  ctx.Producto, maquina};
        conf.Execute(sql, params);
        sql = ConsultaSumaDispo(tipo, "PXM") + " Where PXMMAQUI=?";
        params = {maquina};
        bits = BitsDeSuma(conf, sql, params);
        // Filters by machine alone, so its link to each station takes the status; the EXU update
        // below likewise reaches the station's link to each user.
        sql = "UPDATE MXE SET MXEDISPO=? WHERE MXEMAQUI=?";
        params = {bits, maquina};
        conf.Execute(sql, params);
        sql = ConsultaSumaDispo(tipo, "MXE") + " Where MXEESTAC=?";
        params = {ctx.Estacion.trimmed()};
        bits = BitsDeSuma(conf, sql, params);
        sql = "UPDATE EXU SET EXUDISPO=? WHERE EXUESTAC=?";
        params = {bits, ctx.Estacion.trimmed()};
        conf.Execute(sql, params);
        ctx.FechaCambioMonitor = SinCambios();
        return true;
    } catch (const ErrorVB& e) {
        if (ctx.CnxDatos.IsOpen()) ctx.CnxDatos.Close();
        reloj.reset();
        if (avisos.Listas) avisos.Listas(true);
        ctx.ui->Mensaje(TextoError(LugarMonitor("MonitorTotal"), e) + "\n\n" + TextoConsulta(sql, params), mb::Exclamation);
        return false;
    }
}

}  // namespace kstr
