/*
 * Copies one table row by row with a single parameterized INSERT whose column list is built from
 * the source's fields. No transaction is opened here: when an insert throws, the rows before it
 * stay unless the caller holds one.
 */
#include "converter/schema/FilasKvert.h"

#include "core/db/Dialecto.h"
#include "core/db/Conexion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace kstr {

void CopiaFilas(ado::Connection& ori, const QString& tabOri, const QString& filtro, ado::Connection& des,
                const QString& tabDes, ProgresoMigracion& progreso) {
    progreso.Archivo(tabDes);
    progreso.Eventos();
    ado::Recordset rs;
    QString sql = "Select * from [" + tabOri + "]";
    if (!filtro.isEmpty()) sql += " where (" + filtro + ")";
    // The target numbers the samples as they arrive, so this order makes the new N follow the
    // dates.
    if (tabOri.startsWith("Datos")) sql += " order by Fecha,N";
    rs.Open(sql, ori);
    QStringList cols, marcas;
    std::vector<int> indices;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString n = rs.Fields(i).Name();
        if (tabDes.startsWith("Datos") && n.compare("N", Qt::CaseInsensitive) == 0) continue;
        cols << CampoSQL(kSqlServer, n);
        marcas << "?";
        // Remembers the source position of each kept column; with N skipped at index 0 the values
        // come from 1, 2, 3, still matching their marks.
        indices.push_back(i);
    }
    const QString ins = "INSERT INTO [" + tabDes + "] (" + cols.join(",") + ") Values (" + marcas.join(",") + ")";
    long n = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        QVariantList v;
        for (int i : indices) v << rs.Value(i);
        des.Execute(ins, v);
        progreso.Registros(QString::number(++n));
    }
}

}  // namespace kstr
