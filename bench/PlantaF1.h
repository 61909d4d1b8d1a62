#pragma once
// A plant for the benchmarks that walk many sheets of one format: the sample catalog in a
// temporary folder, with format F1 linked only to the products the benchmark adds, each on the
// machines it names, and sheets of four DOUBLE columns (DIAM, LARGO, PESO, RAYAS) made from
// the empty model. The caller fills its run's environment from `c`, `conf`, `ui` and `lang`.
#include "core/db/ClaveUsuario.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/db/PlantaEjemplo.h"
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace kstr::banco {

struct PlantaF1 {
    PlantaF1() {
        raiz = dir.path() + "/";
        CosteHashReducido(true);
        CreaPlantaEjemplo(raiz + "KSTR2012.MDB", raiz + "KSTRWORK.MDB", QString(), QString());
        c.DirDatos = raiz + "Datos/";
        c.StrCnxConf = ConnStr(c, kJet4, raiz + "KSTR2012.MDB");
        conf.Open(c.StrCnxConf);
        conf.Execute("DELETE FROM FXP");
        conf.Execute("DELETE FROM PXM");
        modelo = raiz + "MDBBASICA.MDB";
        CreaModeloHoja(modelo);
        lang.Dimensiona(1, 60, 80);
    }

    // Product `producto` of F1 on `maquinas` (the product and machine rows made when missing);
    // the paths of its sheets, one a machine, in that order.
    QStringList Liga(const QString& producto, const QStringList& maquinas) {
        conf.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) SELECT ?, 'Banco' WHERE NOT EXISTS (SELECT 1 FROM PRO WHERE PROCLAVE = ?)",
                     {producto, producto});
        conf.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')", {producto});
        QStringList hojas;
        for (const QString& m : maquinas) {
            conf.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) SELECT ?, 'Banco' WHERE NOT EXISTS (SELECT 1 FROM MAQ WHERE MAQCLAVE = ?)",
                         {m, m});
            conf.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, ?)", {m, producto});
            hojas << Hoja(m, producto);
        }
        return hojas;
    }

    QString Hoja(const QString& maquina, const QString& producto) const {
        return c.DirDatos + "F1/" + maquina + "/" + producto + ".mdb";
    }

    // Sheet `hoja` made again from the model with `filas` samples, one every 10 minutes from
    // 1 January 2024: DIAM 10 + d, LARGO 50 + 3d, PESO 30 + 10d, RAYAS i % 3 with d = desvio(i),
    // and the logbook text bitacora(i) when given (else none).
    void Llena(const QString& hoja, int filas, const std::function<double(int)>& desvio,
               const std::function<QVariant(int)>& bitacora = {}) const {
        const QDateTime inicio(QDate(2024, 1, 1), QTime(0, 0));
        QDir().mkpath(QFileInfo(hoja).path());
        QFile::remove(hoja);
        QFile::copy(modelo, hoja);
        QFile::setPermissions(hoja, QFile::ReadOwner | QFile::WriteOwner);
        ado::Connection h;
        h.Open(ConnStr(ConexionRec{}, kJet4, hoja));
        for (const char* k : {"DIAM", "LARGO", "PESO", "RAYAS"}) h.Execute(QString("ALTER TABLE Datos ADD [%1] DOUBLE").arg(k));
        h.BeginTrans();
        for (int i = 0; i < filas; ++i) {
            const double d = desvio(i);
            h.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, BITACORA, DIAM, LARGO, PESO, RAYAS) "
                      "VALUES (?, 1, 'ADMIN', 0, ?, ?, ?, ?, ?)",
                      {inicio.addSecs(qint64(i) * 600), bitacora ? bitacora(i) : QVariant(), 10.0 + d, 50.0 + 3 * d,
                       30.0 + 10 * d, double(i % 3)});
        }
        h.CommitTrans();
    }

    QTemporaryDir dir;
    QString raiz;     // the plant folder, ending in "/"
    QString modelo;   // the empty sheet
    ConexionRec c;
    ado::Connection conf;
    InteraccionGuion ui;
    TablaIdioma lang;
};

}  // namespace kstr::banco
