/*
 * Copies a table row by row with one INSERT text whose markers are bound anew for each row.
 * CopyTabla gets the column list from ListaCampos, notes the matching positions in the recordset,
 * turns each field into a bound value with Valor and runs the insert, in a transaction of its own
 * when the caller has none. List, markers and values must agree in number and order. Escrita and
 * FechaConFormato serve only the report here, and the caller learns the outcome from the
 * CuentaCopia.
 */
#include "converter/schema/CopiaTabla.h"

#include "converter/schema/EstructuraServidor.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>

namespace kstr {

namespace {

// Rows read between two commits, refused ones included: 4500 rows are confirmed after 2000, after
// 4000 and at the end.
constexpr int kFilasPorGrupo = 2000;

QString TextoError(const ErrorVB& e) {
    return "Conver. CopyTabla.\n\r\n" + e.Fuente() + "\r\n" + QString::number(e.Numero()) + ".- " + e.Descripcion();
}

// The value of source column `f` as the target receives it; false when its type is none the
// copy knows.
bool Valor(const ado::Field& f, bool esTurno, QVariant& v) {
    const QVariant x = f.Value();
    if (x.isNull() || !x.isValid()) {
        v = esTurno ? QVariant(0) : QVariant();
        return true;
    }
    switch (f.Type()) {
    case ado::adSmallInt:
    case ado::adInteger: v = x.toInt(); return true;
    case ado::adBigInt: v = x.toLongLong(); return true;
    case ado::adSingle:
    case ado::adDouble: v = x.toDouble(); return true;
    case ado::adDate: v = x.toDateTime(); return true;
    case ado::adBoolean: v = x.toBool() ? 1 : 0; return true;
    case ado::adVarChar:
    case ado::adLongVarChar:
    case ado::adVarWChar:
    case ado::adLongVarWChar: {
        const QString t = x.toString();
        // A text holding a NUL character is written as null. For the shift column the next line
        // replaces this result with a number: " 2 " gives 2, and a blank or non-numeric text gives
        // 0.
        v = t.contains(QChar(0)) ? QVariant() : QVariant(t);
        if (esTurno) v = t.trimmed().toInt();
        return true;
    }
    case ado::adLongVarBinary: v = x.toByteArray(); return true;
    default: return false;
    }
}

// The statement with its values written in, for the report only.
QString Escrita(const QString& sql, const QVariantList& valores, const QString& formato) {
    // Puts the values in place of the markers from left to right: "Values (?,?)" with 5 and AB
    // reads "Values (5,'AB')". Texts are cut at 200 characters, so the result is for reading, not
    // for running.
    QString r;
    int k = 0;
    for (const QChar c : sql) {
        if (c != '?' || k >= valores.size()) {
            r += c;
            continue;
        }
        const QVariant& v = valores[k++];
        if (v.isNull()) r += "NULL";
        else if (v.typeId() == QMetaType::QDateTime) r += "'" + FechaConFormato(v.toDateTime(), formato) + "'";
        else if (v.typeId() == QMetaType::QString) r += "'" + v.toString().left(200) + "'";
        else if (v.typeId() == QMetaType::Double) r += QString::number(v.toDouble(), 'g', 15);
        else r += v.toString();
    }
    return r;
}

}  // namespace

QString FechaConFormato(const QDateTime& fecha, const QString& formato) {
    QString r;
    // Tells the two meanings of "m" apart. With "yyyymmdd hh:mm:ss", 5 March 2012 14:07:09 gives
    // "20120305 14:07:09": the first "mm" is the month, the one after "hh" the minute.
    bool trasHora = false;
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato[i].toLower();
        // Takes one run of the same letter, case aside. Its length sets the form: one letter
        // writes 7, two write 07, and a year has four digits from three letters on.
        qsizetype j = i;
        while (j < formato.size() && formato[j].toLower() == c) ++j;
        const qsizetype n = j - i;
        auto dos = [&](int v) { return n >= 2 ? QString("%1").arg(v, 2, 10, QChar('0')) : QString::number(v); };
        if (c == 'y') r += n >= 3 ? QString("%1").arg(fecha.date().year(), 4, 10, QChar('0'))
                                  : QString("%1").arg(fecha.date().year() % 100, 2, 10, QChar('0'));
        else if (c == 'm') r += trasHora ? dos(fecha.time().minute()) : dos(fecha.date().month());
        else if (c == 'n') r += dos(fecha.time().minute());
        else if (c == 'd') r += dos(fecha.date().day());
        else if (c == 'h') r += dos(fecha.time().hour());
        else if (c == 's') r += dos(fecha.time().second());
        else r += formato.mid(i, n);
        // Separators leave the flag alone, so the ":" between "hh" and "mm" does not turn the
        // minute back into a month.
        if (c == 'h') trasHora = true;
        else if (c == 'y' || c == 'd' || c == 's') trasHora = false;
        i = j;
    }
    return r;
}

CuentaCopia CopyTabla(ado::Connection& CnxOri, const QString& TabOri, const QString& Filtro, ado::Connection& CnxDes,
                      const QString& TabDes, const QString& FechaFormato, ProgresoMigracion& progreso,
                      const ReporteKvert& reporte, const QVariantList& parametrosFiltro) {
    CuentaCopia cuenta;
    progreso.Archivo(TabDes);
    progreso.Eventos();
    const QString lista = ListaCampos(CnxOri, TabOri, reporte);
    // The answer keeps zero counts and completa false, which tells the caller that nothing was
    // copied.
    if (lista == "Error") return cuenta;
    QString sql = "Select * from " + Corchetes(TabOri);
    if (!Filtro.isEmpty()) sql += " where (" + Filtro + ")";
    if (TabOri == "Datos") sql += " order by Fecha,N";
    const auto para = [&](const ErrorVB& e, const QString& sentencia) {
        reporte.Error(TextoError(e), sentencia + "\r\n" + TabDes, kAccionExitSub);
    };
    ado::Recordset rs;
    try {
        rs.Open(sql, CnxOri, parametrosFiltro);
    } catch (const ErrorVB& e) {
        para(e, sql);
        return cuenta;
    }
    // The first six characters leave room for one in front of the name, so "Datos_F1" and "[Datos"
    // both match. N must be skipped here as it is in the column list, or markers and columns would
    // differ in number.
    const bool sinN = TabOri.left(6).contains("Datos");
    std::vector<int> columnas;
    int turno = -1;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString nombre = rs.Fields(i).Name();
        if (sinN && nombre == "N") continue;
        if (nombre.compare("TURNO", Qt::CaseInsensitive) == 0) turno = i;
        columnas.push_back(i);
    }
    QString marcas;
    for (size_t i = 0; i < columnas.size(); ++i) marcas += i ? ",?" : "?";
    const QString insert = "INSERT INTO " + Corchetes(TabDes) + " (" + lista + ") Values (" + marcas + ")";
    QVariantList valores;
    valores.reserve(qsizetype(columnas.size()));
    // The rows go in groups, each confirmed as a whole: a refused row is refused by itself
    // (the rest of its group stays), and every group before a stop is kept.
    const bool enGrupos = !CnxDes.EnTransaccion();
    int enGrupo = 0;
    // Answers false only when a commit fails. With the caller's transaction, or with none open,
    // there is nothing to confirm and the copy may go on.
    const auto confirma = [&]() -> bool {
        if (!enGrupos || !CnxDes.EnTransaccion()) return true;
        try {
            CnxDes.CommitTrans();
            enGrupo = 0;
            return true;
        } catch (const ErrorVB& e) {
            para(e, insert);
            return false;
        }
    };
    for (;;) {
        // Even the end test can throw while the source is read; the open group is confirmed first,
        // so the rows already taken stay.
        try {
            if (rs.Eof()) break;
        } catch (const ErrorVB& e) {
            confirma();
            para(e, sql);
            return cuenta;
        }
        ++cuenta.leidas;
        progreso.Registros(QString::number(cuenta.leidas));
        progreso.Eventos();
        valores.clear();
        bool tipoDesconocido = false;
        for (int i : columnas) {
            const ado::Field f = rs.Fields(i);
            QVariant v;
            // An unknown type drops the whole row before anything is sent, and the break keeps it
            // to one report block per row.
            if (!Valor(f, i == turno, v)) {
                reporte.Error("Conver. CopyTabla.\n\r\nCopyTabla. ? Type.\r\n" + f.Name() + " (" +
                                  QString::number(int(f.Type())) + ")",
                              insert, kAccionResumeNext);
                tipoDesconocido = true;
                break;
            }
            valores << v;
        }
        if (tipoDesconocido) ++cuenta.rechazadas;
        else {
            try {
                // Opened only when a row is ready to insert, so an empty source starts no
                // transaction; after a commit the next row opens a new one.
                if (enGrupos && !CnxDes.EnTransaccion()) CnxDes.BeginTrans();
                CnxDes.Execute(insert, valores);
                ++cuenta.copiadas;
            } catch (const ErrorVB& e) {
                if (e.Numero() == ado::err::FalloNoEspecificado || e.Numero() == ado::err::ObjetoNoExiste) {
                    confirma();
                    para(e, Escrita(insert, valores, FechaFormato));
                    return cuenta;
                }
                // A key INS already holds is counted neither as copied nor as refused, so leidas
                // can exceed the sum of the other two.
                if (!(e.Numero() == ado::err::ValorDuplicado && TabDes == "INS")) {
                    reporte.Error(TextoError(e), Escrita(insert, valores, FechaFormato), kAccionResumeNext);
                    ++cuenta.rechazadas;
                }
            }
        }
        if (++enGrupo >= kFilasPorGrupo && !confirma()) return cuenta;
        try {
            rs.MoveNext();
        } catch (const ErrorVB& e) {
            confirma();
            para(e, sql);
            return cuenta;
        }
    }
    // Reached only after the last source row, so completa depends on the final commit alone; it
    // can be true with refused rows, which rechazadas tells.
    cuenta.completa = confirma();
    return cuenta;
}

}  // namespace kstr
