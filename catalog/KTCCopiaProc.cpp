/*
 * Runs the copy in two phases: the source CXP rows are first held in memory, then written one by
 * one inside a transaction. One pass over the table's columns fixes both the SET list and the
 * order of the values kept for each row, so placeholders and parameters line up. For each row the
 * target is looked up, inserted with bare keys if absent, updated, and logged in ESP. The
 * connection must already be open.
 */
#include "catalog/KTCCopiaProc.h"

#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QRegularExpression>
#include <vector>

namespace kstr::ktccopia {

namespace {

// The leading blank lets this be appended straight to a statement. Its three parameters go last,
// in the order machine, product, characteristic.
const char* const kDondeCxp = " WHERE RTRIM(CXPMAQUI) = ? AND RTRIM(CXPPRODU) = ? AND RTRIM(CXPCARAC) = ?";
const QStringList kClaves = {"CXPMAQUI", "CXPPRODU", "CXPCARAC"};

bool EsClave(const QString& campo) { return kClaves.contains(campo.toUpper()); }

// A source row: its characteristic and the values of the copied columns.
struct Fila {
    QString caracteristica;
    QVariantList valores;
    QVariantList limites;   // CXPLINFE, CXPLMEDE, CXPLSUPE, CXPLINFN, CXPMEDIA, CXPLSUPN
};

}  // namespace

// An empty target key does not block the paste. A source M1, P1, C1 against a target "M1 ", P1, C1
// answers false, since blanks are trimmed; against M2, P1, C1 it answers true.
bool PegaActua(const Claves& o, const Claves& d) {
    const QString om = o.maquina.trimmed(), op = o.producto.trimmed(), oc = o.caracteristica.trimmed();
    if (om.isEmpty() || op.isEmpty() || oc.isEmpty()) return false;
    return om != d.maquina.trimmed() || op != d.producto.trimmed() || oc != d.caracteristica.trimmed();
}

QString Linea(const QString& rotulo, const Claves& k, bool todas) {
    return rotulo + "  " + k.maquina + " \\ " + k.producto + " \\ " + (todas ? QString(".*") : k.caracteristica);
}

int Copia(ado::Connection& cnx, const Claves& origen, const Claves& destino, bool todas, const QDate& hoy) {
    // The source rows are read whole first: the writes go to the same table.
    QString sql = "SELECT * FROM CXP WHERE RTRIM(CXPMAQUI) = ? AND RTRIM(CXPPRODU) = ?";
    QVariantList p{origen.maquina.trimmed(), origen.producto.trimmed()};
    if (!todas) {
        sql += " AND RTRIM(CXPCARAC) = ?";
        p << origen.caracteristica.trimmed();
    }
    ado::Recordset rs;
    rs.Open(sql, cnx, p);
    static const QRegularExpression nombreValido("^[A-Za-z_][A-Za-z0-9_]*$");
    QStringList columnas;
    std::vector<int> indices;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString n = rs.Fields(i).Name();
        if (EsClave(n)) continue;
        // Column names go into the SQL text, where they cannot be bound as parameters, so one that
        // is not a plain identifier stops the copy before anything is written.
        if (!nombreValido.match(n).hasMatch())
            throw ErrorVB(err::SinNumero, "CXP has a column name that cannot be copied: " + n, "KTCCopia");
        columnas << n;
        indices.push_back(i);
    }
    const int iCarac = rs.IndiceCampo("CXPCARAC");
    const char* const limites[] = {"CXPLINFE", "CXPLMEDE", "CXPLSUPE", "CXPLINFN", "CXPMEDIA", "CXPLSUPN"};
    std::vector<Fila> filas;
    for (; !rs.Eof(); rs.MoveNext()) {
        Fila f;
        f.caracteristica = rs.Value(iCarac).toString().trimmed();
        for (int i : indices) f.valores << rs.Value(i);
        for (const char* c : limites) f.limites << rs.Value(QString::fromLatin1(c));
        filas.push_back(std::move(f));
    }
    rs.Close();
    if (filas.empty()) return 0;

    QString asignaciones;
    for (const QString& c : columnas) asignaciones += (asignaciones.isEmpty() ? "" : ", ") + c + " = ?";
    const QVariant fecha = QDateTime(hoy, QTime(0, 0));
    cnx.BeginTrans();
    try {
        for (const Fila& f : filas) {
            // With `todas`, source characteristics D1 and D2 copied to M2, P5 land on M2, P5, D1
            // and M2, P5, D2, and the answer is 2.
            const QVariantList k{destino.maquina.trimmed(), destino.producto.trimmed(),
                                 todas ? f.caracteristica : destino.caracteristica.trimmed()};
            ado::Recordset t;
            t.Open(QString("SELECT CXPCARAC FROM CXP") + kDondeCxp, cnx, k);
            const bool existe = !t.Eof();
            t.Close();
            if (!existe) cnx.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES (?, ?, ?)", k);
            // Columns A and B give "A = ?, B = ?", so the values must come before the three keys.
            // With no other columns the SET list would be empty and the statement invalid.
            if (!columnas.isEmpty()) cnx.Execute("UPDATE CXP SET " + asignaciones + kDondeCxp, f.valores + k);
            // The limits follow the order in which they were read, so CXPMEDIA lands in ESPLMEDN.
            cnx.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, "
                        "ESPLINFN, ESPLMEDN, ESPLSUPN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        k + QVariantList{fecha} + f.limites);
        }
        cnx.CommitTrans();
    } catch (...) {
        if (cnx.EnTransaccion()) cnx.RollbackTrans();
        throw;
    }
    return int(filas.size());
}

}  // namespace kstr::ktccopia
