#pragma once
// A sheet-like table on disk shown in the main window's grid, without the sheet's opening:
// six fixed columns, then DIAM, LARGO and PESO, twelve samples an hour apart from 07:00 on
// 2 May 2024; the grid stands on the first row of DIAM.
#include "core/db/Conexion.h"
#include "mainwin/KSTRMain.h"
#include "platform/ado/Connection.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kstr::test {

inline void MuestraHojaEnGrid(KSTRMain& w, const ConexionRec& cnx, const QString& ruta) {
    ado::CreaBaseArchivo(ruta, QString());
    ado::Connection c;
    c.Open(ConnStr(cnx, kJet4, ruta));
    c.Execute("CREATE TABLE HOJA (N INTEGER PRIMARY KEY, FECHA TEXT, TURNO TEXT, OPERADOR TEXT, FLAGS INTEGER, "
              "BITACORA TEXT, DIAM REAL, LARGO REAL, PESO REAL)");
    for (int i = 1; i <= 12; ++i)
        c.Execute("INSERT INTO HOJA VALUES (?, ?, '1', 'ANA', 0, NULL, ?, ?, ?)",
                  {i, QString("2024-05-02 %1:00").arg(6 + i), 10 + i * 0.01, 50 + i * 0.1, 120 + i});
    c.Close();
    w.Data2.PonCadenaConexion(ConnStr(cnx, kJet4, ruta));
    w.Data2.PonOrigenRegistros("SELECT * FROM HOJA ORDER BY N");
    w.Data2.Refresca();
    w.Table2->PonFuente(&w.Data2.Fuente());
    w.Mapa->hide();
    w.Table2->show();
    ASSERT_TRUE(w.Table2->MueveA(0, 6));
}

}  // namespace kstr::test
