/*
 * Turns the user's analysis selection into a slice of the sheet's rows and opens the query that
 * reads it. RangoRenglones picks one routine per end by its mode; most of them also write the date
 * of the row they found into the selection. ArmaConsultaAnalisis then bounds its SQL by those
 * dates, so the rows must be settled before IniDataProcOK runs. The calendar routines fill the
 * same selection dates from a text file instead. The remaining functions build period keys, period
 * starts and column lists as text.
 */
#include "core/sheet/RangoAnalisis.h"

#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Criterio.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <optional>

namespace kstr {

namespace {

const QString kLugarConsulta = QStringLiteral("Module1. IniDataProcOK%.");

bool Nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

int32_t NDe(ado::Recordset& rs) { return int32_t(rs.Value("N").toLongLong()); }

QDateTime FechaDe(ado::Recordset& rs) {
    // The date may arrive as a date or as text; text that cannot be read gives an invalid date,
    // which the date searches below test for.
    const QVariant& v = rs.Value("FECHA");
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
}

// The N of the current row; the row's date goes to the end's date of the selection.
int32_t Asienta(ado::Recordset& rs, SeleDataRec& s, Extremo x) {
    const int32_t n = NDe(rs);
    (x == Extremo::Ini ? s.FechaIni : s.FechaFin) = FechaDe(rs);
    return n;
}

// Moves from the first row forwards (Ini) or from the last backwards (Fin) to the first row
// meeting `cumple`; false (off the rows) when none does.
template <class F>
bool Busca(ado::Recordset& rs, Extremo x, F cumple) {
    if (x == Extremo::Ini) {
        rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext())
            if (cumple()) return true;
    } else {
        rs.MoveLast();
        for (; !rs.Bof(); rs.MovePrevious())
            if (cumple()) return true;
    }
    return false;
}

bool PonEnN(ado::Recordset& rs, int32_t n) {
    // No row (the grid on its new row, a mode that found none): nothing to look for.
    if (n < 1) return false;
    // N is kept 1..count in time order: the row at position n is the one, unless the sheet
    // was not renumbered; then the search from the first row finds it.
    if (rs.ConteoConocido() && n <= rs.RecordCount()) {
        rs.SetAbsolutePosition(n);
        if (NDe(rs) == n) return true;
    }
    // Compares every row from the first one, so gaps or disorder in N do not matter; when N is
    // absent the record set is left past its last row.
    return Busca(rs, Extremo::Ini, [&] { return NDe(rs) == n; });
}

// Runs a mode routine that never reports: a failure answers 0.
template <class F>
int32_t Callado(F f) {
    // 0 is also what the routines answer when no row qualifies, so callers cannot tell a failure
    // from an empty result.
    try {
        return f();
    } catch (const std::exception&) {
        return 0;
    }
}

int SubgrupoDe(const EstadoHoja& h, int col) {
    // A column outside the sheet, or one with a subgroup size below 1, counts as subgroups of one,
    // which keeps later divisions by this size valid.
    return col >= 1 && col <= h.NumColumnas() ? std::max<int>(1, h.Columnas[size_t(col)].TSubG) : 1;
}

}  // namespace

// ------------------------------------------------------------------ mode routines

int32_t RenPorN(ado::Recordset& rs, SeleDataRec& s, Extremo x) {
    return Callado([&] {
        const int32_t k = x == Extremo::Ini ? s.NumIni : s.NumFin;
        // Searching inwards from each end tolerates missing numbers: with rows 1, 2 and 5, NumIni
        // 3 settles on row 5 and NumFin 4 on row 2.
        const bool hay = Busca(rs, x, [&] { return x == Extremo::Ini ? NDe(rs) >= k : NDe(rs) <= k; });
        return hay ? Asienta(rs, s, x) : 0;
    });
}

int32_t RenPorFecha(ado::Recordset& rs, const QDateTime& fecha, Extremo x) {
    // Unlike its neighbours this routine leaves the dates of the selection alone, so the query
    // keeps the limits the user asked for, and its failures reach the caller. Rows without a
    // readable date are passed over.
    const bool hay = Busca(rs, x, [&] {
        const QDateTime f = FechaDe(rs);
        return f.isValid() && (x == Extremo::Ini ? f >= fecha : f <= fecha);
    });
    return hay ? NDe(rs) : 0;
}

int32_t RenNoNulo(ado::Recordset& rs, int col, SeleDataRec& s, Extremo x) {
    return Callado([&] {
        // The value of characteristic `col` is field col + 5 of the record set, so column 1 is
        // field 6.
        const bool hay = Busca(rs, x, [&] { return !Nulo(rs.Value(col + 5)); });
        return hay ? Asienta(rs, s, x) : 0;
    });
}

int32_t RenActual(const CursorHoja& cursor, SeleDataRec& s, Extremo x) {
    // Works from the cursor alone and never moves the record set; without a current row the
    // selection keeps its date.
    if (cursor.N <= 0) return 0;
    (x == Extremo::Ini ? s.FechaIni : s.FechaFin) = cursor.Fecha;
    return int32_t(cursor.N);
}

int32_t RenMarca(ado::Recordset& rs, int tsubg, const CursorHoja& cursor, SeleDataRec& s, Extremo x) {
    return Callado([&]() -> int32_t {
        const long n = std::max(1, tsubg), a = long(cursor.N);
        if (a <= 0 || !PonEnN(rs, int32_t(a))) return 0;
        // Position of the row inside its subgroup, from 0. With subgroups of 5 and row 13 it is 2,
        // so the start moves back 2 rows to row 11.
        const long antes = (a - 1) % n;
        if (x == Extremo::Ini) {
            rs.Move(-antes);
        } else {
            const long resto = n - antes - 1;
            // The end is the subgroup's last row if the sheet reaches it: row 13 goes on to 15.
            // With only 14 rows it falls back 3 rows to 10, the end of the last complete subgroup.
            // When no complete subgroup precedes, the move leaves the rows and the answer is 0.
            if (cursor.Filas >= a + resto) rs.Move(resto);
            else rs.Move(-(antes + 1));
        }
        if (rs.Eof() || rs.Bof()) return 0;
        return Asienta(rs, s, x);
    });
}

int32_t RenKMuestras(ado::Recordset& rs, int col, int tsubg, int32_t ref, SeleDataRec& s, Extremo x) {
    return Callado([&]() -> int32_t {
        if (!PonEnN(rs, ref)) {
            // A reference that is not found, 0 included, makes the count start from the last row
            // of the sheet.
            rs.MoveLast();
            if (rs.Bof()) return 0;
        }
        const long k = x == Extremo::Ini ? s.SubgruposAtras : s.SubgruposAdelante;
        // The goal is in values, not rows: 2 subgroups of 3 need 6 values. From row 20 backwards
        // without nulls that ends on row 15, because the reference row counts too. At least one
        // value is asked for even when the number of subgroups is 0.
        const long meta = std::max(1L, k * std::max(1, tsubg));
        long cuenta = 0;
        for (;;) {
            if (!Nulo(rs.Value(col + 5)) && ++cuenta >= meta) break;
            if (x == Extremo::Ini) {
                rs.MovePrevious();
                // Running out of rows is not a failure: the slice then begins at the first row, or
                // ends at the last one, with the values there are. Stepping back onto a row is
                // needed before Asienta can read it.
                if (rs.Bof()) {
                    rs.MoveFirst();
                    break;
                }
            } else {
                rs.MoveNext();
                if (rs.Eof()) {
                    rs.MoveLast();
                    break;
                }
            }
        }
        return Asienta(rs, s, x);
    });
}

QDateTime PeriodoDe(const QDateTime& ref, int unidad, int k, Extremo x) {
    // The start is the beginning of the period k back; the end is the beginning of the period
    // after the one k ahead, an exclusive limit. For 10:37 in hours with k = 0 these are 10:00 and
    // 11:00.
    const int m = x == Extremo::Ini ? -k : k + 1;
    const QDate d = ref.date();
    const QTime t = ref.time();
    switch (unidad) {
    case 0: return QDateTime(d, QTime(t.hour(), t.minute())).addSecs(qint64(m) * 60);
    case 1: return QDateTime(d, QTime(t.hour(), 0)).addSecs(qint64(m) * 3600);
    case 2: return QDateTime(d.addDays(m), QTime(0, 0));
    // Weeks begin on Monday. For a Wednesday with k = 0 the start is 1 - 3 = -2 days, that Monday,
    // and the end is 5 days ahead, the following Monday.
    case 3: return QDateTime(d.addDays(1 - d.dayOfWeek() + 7 * m), QTime(0, 0));
    case 4: return QDateTime(QDate(d.year(), d.month(), 1).addMonths(m), QTime(0, 0));
    case 5: return QDateTime(QDate(d.year() + m, 1, 1), QTime(0, 0));
    default: return QDateTime();
    }
}

int32_t RenPeriodo(ado::Recordset& rs, const CursorHoja& cursor, SeleDataRec& s, Extremo x) {
    return Callado([&]() -> int32_t {
        if (cursor.N <= 0 || !cursor.Fecha.isValid()) return 0;
        const bool ini = x == Extremo::Ini;
        const QDateTime limite =
            PeriodoDe(cursor.Fecha, ini ? s.PeriodoIniUnidad : s.PeriodoFinUnidad, ini ? s.PeriodoIniDesp : s.PeriodoFinDesp, x);
        if (!limite.isValid()) return 0;
        const bool hay = Busca(rs, x, [&] {
            const QDateTime f = FechaDe(rs);
            // The end comparison is strict because the limit already belongs to the next period;
            // "<=" would let in a row dated exactly at its beginning.
            return f.isValid() && (ini ? f >= limite : f < limite);
        });
        return hay ? Asienta(rs, s, x) : 0;
    });
}

Renglones RangoRenglones(ado::Recordset& rs, int col, const CursorHoja& cursor, const EstadoHoja& h, SeleDataRec& s,
                         Interaccion* ui) {
    Renglones r;
    if (cursor.Filas <= 0) return r;
    // Problems in the selection are only announced; the search goes on with the selection as it
    // stands after this call.
    const QStringList malos = RevisaSeleData(s);
    if (!malos.isEmpty() && ui)
        ui->Mensaje(AvisoSeleData(malos), mb::Exclamation);
    const int n = SubgrupoDe(h, col);
    auto inicio = [&](int modo, int32_t ref) -> int32_t {
        switch (modo) {
        case 0: return RenPorN(rs, s, Extremo::Ini);
        case 1: return RenPorFecha(rs, s.FechaIni, Extremo::Ini);
        case 2: return RenNoNulo(rs, col, s, Extremo::Ini);
        case 3: return RenActual(cursor, s, Extremo::Ini);
        case 4: return RenMarca(rs, n, cursor, s, Extremo::Ini);
        case 5: return RenKMuestras(rs, col, n, ref, s, Extremo::Ini);
        case 6: return RenPeriodo(rs, cursor, s, Extremo::Ini);
        default: return 0;
        }
    };
    auto fin = [&](int modo, int32_t ref) -> int32_t {
        switch (modo) {
        case 0: return RenPorN(rs, s, Extremo::Fin);
        case 1: return RenPorFecha(rs, s.FechaFin, Extremo::Fin);
        case 2: return RenNoNulo(rs, col, s, Extremo::Fin);
        case 3: return RenActual(cursor, s, Extremo::Fin);
        case 4: return RenMarca(rs, n, cursor, s, Extremo::Fin);
        case 5: return RenKMuestras(rs, col, n, ref, s, Extremo::Fin);
        case 6: return RenPeriodo(rs, cursor, s, Extremo::Fin);
        default: return 0;
        }
    };
    // Mode 5 counts from the other end, so that end must be known first. Normally the start is
    // found first and serves as reference for the end.
    if (s.ModoIni != 5) {
        r.RenIni = inicio(s.ModoIni, 0);
        r.RenFin = fin(s.ModoFin, r.RenIni);
    } else {
        // Here the end goes first, measured from the cursor if it is mode 5 too. With subgroups of
        // 5, no nulls, the cursor on row 20, 1 subgroup ahead and 2 back, the end is row 24 and
        // the start, 10 values back from it, row 15.
        r.RenFin = fin(s.ModoFin, int32_t(cursor.N));
        r.RenIni = inicio(5, r.RenFin);
    }
    return r;
}

// ------------------------------------------------------------------ the analysis query

namespace {

[[noreturn]] void Rechaza(const QString& detalle) {
    throw ErrorVB(ado::err::ErrorEnComando, detalle, "kstr");
}

// Names of the sheet's columns: the fixed ones, then the characteristics' keys.
QStringList NombresHoja(const EstadoHoja& h) {
    QStringList r = CamposFijosHoja();
    for (int c = 1; c <= h.NumColumnas(); ++c) r << h.Columnas[size_t(c)].Clave.trimmed();
    return r;
}

// The index covers the fixed columns followed by the characteristics, the layout NombreSql
// expects. Brackets and case are ignored, and a fixed column wins over a characteristic with the
// same name.
int IndiceNombre(const QStringList& nombres, QString n) {
    n = n.trimmed();
    if (n.startsWith('[') && n.endsWith(']')) n = n.mid(1, n.size() - 2).trimmed();
    if (n.isEmpty()) return -1;
    for (int i = 0; i < nombres.size(); ++i)
        if (nombres[i].compare(n, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString NombreSql(const QStringList& nombres, int i, const QString& tipo) {
    return i < int(CamposFijosHoja().size()) ? nombres[i] : CampoSQL(tipo, nombres[i]);
}

}  // namespace

ConsultaAnalisis ArmaConsultaAnalisis(const QString& columnas, int col, int cuenta, const EstadoHoja& h,
                                      const QString& tipo, const SeleDataRec& s) {
    ConsultaAnalisis q;
    const QStringList nombres = NombresHoja(h);
    // Two shapes of query: with `cuenta` one select per column stacked by UNION ALL, otherwise a
    // single select over the named columns. Only the single select applies the second window and
    // the filter.
    if (cuenta > 0) {
        QStringList partes;
        for (int i = 1; i <= cuenta; ++i) {
            const int c = col + i - 1;
            // Columns beyond the sheet are skipped without renumbering, so X always stays the
            // offset from `col` plus 1: from column 3 with `cuenta` 4 in a sheet of 5, X runs from
            // 1 to 3.
            if (c < 1 || c > h.NumColumnas()) continue;
            partes << "Select N," + QString::number(i) + " AS X,FECHA,TURNO,OPERADOR,BITACORA," +
                          CampoSQL(tipo, h.Columnas[size_t(c)].Clave.trimmed()) + " from " + h.HojaDatos +
                          " where (Fecha >= ?) and (Fecha <= ?)";
            // Placeholders are bound by position, so each select adds its own pair of dates in the
            // order its text is joined.
            q.Params << s.FechaIni << s.FechaFin;
        }
        if (partes.isEmpty()) Rechaza("no column " + QString::number(col) + " in the sheet");
        q.Sql = partes.join(" UNION ALL ") + " order by N,X";
        return q;
    }
    const QString lista = columnas.trimmed();
    if (lista == "*") {
        q.Sql = "Select " + h.CamposHoja;
    } else {
        q.Sql = "Select N,FECHA,TURNO,OPERADOR,BITACORA";
        for (const QString& parte : lista.split(',', Qt::SkipEmptyParts)) {
            if (parte.trimmed().isEmpty()) continue;
            const int i = IndiceNombre(nombres, parte);
            // A name reaches the SQL only after being found among the sheet's columns, and it is
            // written from that list, not from the caller's text.
            if (i < 0) Rechaza("no column named '" + parte.trimmed() + "' in the sheet");
            q.Sql += "," + NombreSql(nombres, i, tipo);
        }
    }
    QString cond = "((Fecha >= ?) and (Fecha <= ?))";
    q.Params << s.FechaIni << s.FechaFin;
    if (s.Ventana2) {
        // The outer parentheses keep both windows together; without them the filter's "and" would
        // bind to the second window alone.
        cond = "(" + cond + " or ((Fecha >= ?) and (Fecha <= ?)))";
        q.Params << s.FechaIni2 << s.FechaFin2;
    }
    q.Sql += " from " + h.HojaDatos + " where " + cond;
    if (!s.Filtro.trimmed().isEmpty()) {
        std::optional<ado::Criterio> f;
        try {
            f = ado::Criterio::Analiza(s.Filtro, [&](const QString& n) { return IndiceNombre(nombres, n); });
        } catch (const ErrorVB& e) {
            Rechaza("filter refused: " + e.Descripcion());
        }
        // The filter's names go through the same list as the columns. It receives q.Params after
        // the window dates are in, matching its place at the end of the where clause.
        q.Sql += " and (" + f->Sql([&](int i) { return NombreSql(nombres, i, tipo); }, q.Params) + ")";
    }
    q.Sql += " order by Fecha,N";
    return q;
}

// True leaves both the record set and the connection open on the first row, for the caller to
// close. False has several causes; `sinFilas` singles out the query that ran and found nothing,
// which shows no message.
bool IniDataProcOK(const QString& columnas, int col, int cuenta, const EntornoRango& e, ado::Connection& cnxDatos,
                   ado::Recordset& rsDatos, bool* sinFilas) {
    if (sinFilas) *sinFilas = false;
    const EstadoHoja& h = *e.Hoja;
    Interaccion& ui = *e.ui;
    // Asking for more columns than remain is refused with a passing message, except for the
    // monitor, whose query leaves out the missing ones.
    if (cuenta > 0 && col + cuenta - 1 > h.NumColumnas() && !e.Monitor) {
        if (e.SaltaRedibujo) *e.SaltaRedibujo = true;
        ui.MensajeTemporal(e.Lang->T(39, 27) + " (" + QString::number(cuenta) + ")", mb::Information, 2.5);
        return false;
    }
    ConsultaAnalisis q;
    // The record set goes before the connection it reads through; the tests let this run in any
    // state, including before the first opening.
    auto cierra = [&] {
        if (rsDatos.IsOpen()) rsDatos.Close();
        if (cnxDatos.IsOpen()) cnxDatos.Close();
    };
    try {
        q = ArmaConsultaAnalisis(columnas, col, cuenta, h, e.Cnx->TipoCnx, *e.SeleData);
    } catch (const ErrorVB& err) {
        const QString filtro = e.SeleData->Filtro.trimmed();
        ui.Mensaje((filtro.isEmpty() ? columnas.trimmed() : filtro) + "\n" + TextoError(kLugarConsulta, err),
                   mb::Exclamation);
        return false;
    }
    try {
        PunteroOcupado ocupado(ui);
        cierra();
        if (!OpenDBOK(e.Cnx->StrCnxDatos, cnxDatos, *e.Cnx, ui, *e.Lang)) return false;
        rsDatos.Open(q.Sql, cnxDatos, q.Params);
        if (!rsDatos.Eof()) return true;
        cierra();
        if (sinFilas) *sinFilas = true;
        return false;
    } catch (const ErrorVB& err) {
        cierra();
        const long n = err.Numero();
        // A rejected command or a type mismatch depends on the query's text, so the box shows the
        // SQL as well; other failures show only the error.
        if (n == ado::err::ErrorEnComando || n == ado::err::TipoNoCoincide)
            ui.Mensaje(q.Sql + "\n" + TextoError(kLugarConsulta, err), mb::Exclamation);
        else
            ui.Mensaje(TextoError(kLugarConsulta, err), mb::Critical);
    } catch (const std::exception& err) {
        cierra();
        ui.Mensaje(TextoError(kLugarConsulta, err), mb::Critical);
    }
    return false;
}

// ------------------------------------------------------------------ around the slice

QString LlavePeriodo(ado::Recordset& rs, const QString& letra) {
    const QString l = letra.left(1).toUpper();
    if (l == "I") return QString::number(rs.Value("N").toLongLong());
    if (l != "M" && l != "W" && l != "D" && l != "T" && l != "S" && l != "H") return QString();
    // The shift is read only for the letters that use it, so the other periods do not touch the
    // TURNO column.
    return LlavePeriodo(FechaDe(rs), l == "T" || l == "S" ? rs.Value("TURNO") : QVariant(), 0, l);
}

QString LlavePeriodo(const QDateTime& f, const QVariant& turno, qint64 n, const QString& letra) {
    const QString l = letra.left(1).toUpper();
    if (l == "I") return QString::number(n);
    const QDate d = f.date();
    if (l == "M") return d.toString("yyyy/MM");
    if (l == "W") {
        // Weeks begin on Sunday and week 1 holds 1 January, however short. If that day is a
        // Wednesday (3), Saturday the 4th gives (3 + 3) / 7 + 1 = 1 and Sunday the 5th gives (4 +
        // 3) / 7 + 1 = 2.
        const int primero = QDate(d.year(), 1, 1).dayOfWeek() % 7;   // Sunday 0
        return QString("%1/%2").arg(d.year()).arg((d.dayOfYear() - 1 + primero) / 7 + 1);
    }
    if (l == "D") return d.toString("yyyy/MM/dd");
    if (l == "T" || l == "S") return d.toString("yyyy/MM/dd") + NullVacio(turno);
    if (l == "H") return f.toString("yyyy/MM/dd hh");
    return QString();
}

QString InicioPeriodo(const QDateTime& fecha, const QString& letra, const TurnosRec& turnos, const QTime& ahora) {
    const QString l = letra.left(1).toUpper();
    // The working day begins with the first shift, or at midnight when no shifts are defined. A
    // time before it belongs to the previous day: with a start at 06:00, letter D turns 05:30 into
    // 06:00 of the day before.
    const QTime d0 = turnos.Filas.empty() ? QTime(0, 0) : QTime::fromString(turnos.Inicio(), "hh:mm");
    const QTime t(fecha.time().hour(), fecha.time().minute());
    const bool antes = t < d0;
    QDate dia = fecha.date();
    QTime hora = d0;
    if (l == "H") {
        hora = QTime(fecha.time().hour(), 0);
    } else if (l == "T") {
        bool ok = false;
        const int sh = TurnoDe(turnos, ahora).trimmed().toInt(&ok);
        hora = ok && sh >= 1 && sh <= turnos.Numero() ? QTime::fromString(turnos.Filas[size_t(sh - 1)].FinTexto, "hh:mm")
                                                      : d0;
        if (antes) dia = dia.addDays(-1);
    } else if (l == "D") {
        if (antes) dia = dia.addDays(-1);
    } else if (l == "S") {
        dia = dia.addDays(1 - dia.dayOfWeek());
        // Only the first day of a week can fall into the previous period by its hour, so the step
        // back is limited to it; months and years below follow the same rule.
        if (fecha.date().dayOfWeek() == 1 && antes) dia = dia.addDays(-7);
    } else if (l == "M") {
        dia = QDate(dia.year(), dia.month(), 1);
        if (fecha.date().day() == 1 && antes) dia = dia.addMonths(-1);
    } else if (l == "A") {
        dia = QDate(dia.year(), 1, 1);
        if (fecha.date().dayOfYear() == 1 && antes) dia = dia.addYears(-1);
    } else {
        return QString();
    }
    // A shift time that is not "hh:mm" text gives an invalid time, replaced by midnight so that
    // the result still holds a full date and time.
    if (!hora.isValid()) hora = QTime(0, 0);
    return FechaCorta(dia) + " " + hora.toString("hh:mm") + ":00";
}

namespace {

// The lines of the calendar file as items; a missing file throws ErrorVB 53.
std::vector<QStringList> LineasRol(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ErrorVB(err::ArchivoNoEncontrado, "File not found", "kstr");
    std::vector<QStringList> r;
    QTextStream in(&f);
    while (!in.atEnd()) {
        QStringList items = in.readLine().split(',');
        for (QString& i : items) i = i.trimmed().remove('"');
        r.push_back(items);
    }
    return r;
}

// Items are counted from 1, and one that a short line does not have reads as empty text, so lines
// of different lengths need no check by the callers.
QString Item(const QStringList& l, int i) { return i >= 1 && i <= l.size() ? l[i - 1] : QString(); }
int NumItem(const QStringList& l, int i) { return int(ValNum(Item(l, i))); }
QDateTime DiaItem(const QStringList& l, int i, bool fin) {
    const QDateTime d = FechaDeTexto(Item(l, i));
    if (!d.isValid()) return QDateTime();
    // An end date is stretched to the last second of its day, since the query compares with "<="
    // and would otherwise lose the rows of that day.
    return QDateTime(d.date(), fin ? QTime(23, 59, 59) : QTime(0, 0));
}
void Pon(QDateTime& destino, const QDateTime& valor) {
    // An unreadable or missing date keeps what the selection already had, so a window may end up
    // only partly replaced.
    if (valor.isValid()) destino = valor;
}

void NoEncontrado(Interaccion& ui, const QString& a, const QString& b, const QString& ruta) {
    ui.Mensaje("No se encontró (" + a + " " + b + ") en " + ruta, mb::OK);
}

// The calendar's lines, or none after the failure box of `rutina` (a, b).
std::optional<std::vector<QStringList>> LeeRol(const QString& ruta, const QString& rutina, const QString& a,
                                               const QString& b, Interaccion& ui) {
    try {
        return LineasRol(ruta);
    } catch (const ErrorVB& e) {
        ui.Mensaje(TextoError("Module1. " + rutina + "(" + a + ", " + b + ")", e,
                              e.Numero() == err::ArchivoNoEncontrado ? ruta : QString()),
                   mb::Critical);
        return std::nullopt;
    }
}

}  // namespace

void RolSemanas(const QString& ruta, const QString& anio, const QString& semana, SeleDataRec& s, Interaccion& ui) {
    const auto rol = LeeRol(ruta, "RolSemanas", anio, semana, ui);
    if (!rol) return;
    const std::vector<QStringList>& lineas = *rol;
    // Week 1 gives w = 0, which stands for the last week of the year before.
    int a = int(ValNum(anio)), w = int(ValNum(semana)) - 1;
    if (w < 1) {
        // The last week of the year before: 52, or 53 when the calendar has one.
        --a, w = 0;
        for (const QStringList& l : lineas)
            if (NumItem(l, 1) == a) w = std::max(w, NumItem(l, 3));
        if (w < 1) w = 52;
    }
    bool previa = false, propia = false;
    for (const QStringList& l : lineas) {
        // Both weeks are looked for in one pass that stops at the requested week, so the line of
        // the week before must come earlier in the calendar. It fills the second window.
        if (!previa && NumItem(l, 1) == a && NumItem(l, 3) == w) {
            previa = true;
            Pon(s.FechaIni2, DiaItem(l, 4, false));
            Pon(s.FechaFin2, DiaItem(l, 5, true));
        }
        if (Item(l, 1) == anio.trimmed() && Item(l, 3) == semana.trimmed()) {
            propia = true;
            Pon(s.FechaIni, DiaItem(l, 4, false));
            Pon(s.FechaFin, DiaItem(l, 5, true));
            // Windows 3, 4 and 5 start at items 6, 8 and 10 but share the end of the requested
            // week, item 5.
            Pon(s.FechaIni3, DiaItem(l, 6, false));
            Pon(s.FechaFin3, DiaItem(l, 5, true));
            Pon(s.FechaIni4, DiaItem(l, 8, false));
            Pon(s.FechaFin4, DiaItem(l, 5, true));
            Pon(s.FechaIni5, DiaItem(l, 10, false));
            Pon(s.FechaFin5, DiaItem(l, 5, true));
            break;
        }
    }
    // Each missing week is reported by itself; dates already taken from the other one stay in the
    // selection.
    if (!previa) NoEncontrado(ui, QString::number(a), QString::number(w), ruta);
    if (!propia) NoEncontrado(ui, anio, semana, ruta);
}

void RolMeses(const QString& ruta, const QString& anio, const QString& periodo, SeleDataRec& s, Interaccion& ui) {
    const auto rol = LeeRol(ruta, "RolMeses", anio, periodo, ui);
    if (!rol) return;
    const std::vector<QStringList>& lineas = *rol;
    const QStringList* propia = nullptr;
    // The requested line is found first because its item 2 supplies the month number from which
    // the previous one is derived.
    for (const QStringList& l : lineas)
        if (Item(l, 1) == anio.trimmed() && Item(l, 3) == periodo.trimmed()) {
            propia = &l;
            break;
        }
    if (!propia) {
        NoEncontrado(ui, anio, periodo, ruta);
        return;
    }
    Pon(s.FechaIni, DiaItem(*propia, 6, false));
    Pon(s.FechaFin, DiaItem(*propia, 7, true));
    Pon(s.FechaIni3, DiaItem(*propia, 8, false));
    Pon(s.FechaFin3, DiaItem(*propia, 7, true));
    Pon(s.FechaIni4, DiaItem(*propia, 10, false));
    Pon(s.FechaFin4, DiaItem(*propia, 7, true));
    int a = int(ValNum(anio)), m = NumItem(*propia, 2) - 1;
    // The month before month 1 is month 12 of the previous year. Its line is searched from the top
    // of the calendar, so it may stand anywhere.
    if (m < 1) --a, m = 12;
    for (const QStringList& l : lineas)
        if (NumItem(l, 1) == a && NumItem(l, 2) == m) {
            Pon(s.FechaIni2, DiaItem(l, 6, false));
            Pon(s.FechaFin2, DiaItem(l, 7, true));
            return;
        }
    NoEncontrado(ui, QString::number(a), QString::number(m), ruta);
}

QString NombresColumnas(const QString& lista, const EstadoHoja& h) {
    const QString t = lista.trimmed();
    std::vector<int> cols;
    if (t.isEmpty()) {
        for (int c = 1; c <= h.NumColumnas(); ++c) cols.push_back(c);
    } else {
        for (const QString& parte : t.split(',')) {
            const QString p = parte.trimmed();
            bool ok1 = false, ok2 = false;
            if (p.contains('-')) {
                const int a = p.section('-', 0, 0).trimmed().toInt(&ok1), b = p.section('-', 1).trimmed().toInt(&ok2);
                // The range is cut to the sheet's columns before looping, so "1-999999" costs no
                // more than the sheet is wide. A half-written range such as "3-" adds nothing.
                if (ok1 && ok2)
                    for (int c = std::max(a, 1); c <= std::min(b, h.NumColumnas()); ++c) cols.push_back(c);
            } else {
                const int c = p.toInt(&ok1);
                if (ok1) cols.push_back(c);
            }
        }
    }
    QString r;
    for (int c : cols)
        if (c >= 1 && c <= h.NumColumnas()) r += "?" + h.Columnas[size_t(c)].Clave + " ";
    return r;
}

QString SeleccionTexto(const std::vector<bool>& sel) {
    QStringList partes;
    const int n = int(sel.size());
    for (int i = 0; i < n;) {
        if (!sel[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && sel[size_t(j + 1)]) ++j;
        // Runs are written from 1: true, true, false, true gives "1-2,4", a form NombresColumnas
        // can read. With nothing selected the text is empty, which NombresColumnas takes as all
        // columns.
        partes << (j > i ? QString("%1-%2").arg(i + 1).arg(j + 1) : QString::number(i + 1));
        i = j + 1;
    }
    return partes.join(",");
}

}  // namespace kstr
