#pragma once
// A router plant for the readers' tests: the data sheets F1/<machine>/P1 with the numeric
// column DIAM, the acquisition configuration database with every clock at one minute, the
// channels of one router, and the window started and polling on it.
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "routers/ApoyoRuteador.h"
#include "reports/Guion.h"
#include "routers/TavRuteador.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace kstr::test {

// The data sheets F1/M1/P1 and F1/M2/P1 under `dir` with the numeric columns `columnas`.
inline void HojasPrueba(const QString& dir, const QStringList& columnas) {
    for (const char* m : {"M1", "M2"}) {
        QDir().mkpath(dir + "F1/" + m);
        const QString hoja = dir + "F1/" + m + "/P1.MDB";
        ado::CreaBaseArchivo(hoja, "");
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, hoja));
        for (const QString& s : SentenciasModeloHoja()) c.Execute(s);
        for (const QString& col : columnas) c.Execute("ALTER TABLE Datos ADD COLUMN [" + col + "] DOUBLE");
    }
}

struct PlantaLectores : PlantaRuteador {
    explicit PlantaLectores(TipoRuteador t) : tipo(t) {
        HojasPrueba(p.Dir(), {"DIAM", "ALTO"});
        CreaBaseAdquisicion(TavConf(), "");
        tav.Open(ConnStr(ConexionRec{}, kJet4, TavConf()));
        tav.Execute("UPDATE " + Datos(t).modelo->relojes + " SET INTER = 1");
    }
    // A channel on clock 1 reading `origen` (the router's source columns), with its keys.
    void Canal(int puerto, const QStringList& origen, bool cocap, const QString& maqui = "M1",
               const QString& forma = "F1", const QString& carac = "DIAM") {
        const DatosRuteador& d = Datos(tipo);
        QStringList campos{"PUERT", "Descr", "Estac", "Maqui", "Produ", "Forma", "Carac", "Opera", "RELOJ", "CoCap"};
        QVariantList v{puerto, "C", "E1", maqui, "P1", forma, carac, "ADMIN", 1, cocap};
        for (int i = 0; i < origen.size(); ++i) {
            campos << d.origen[i];
            v << origen[i];
        }
        tav.Execute("INSERT INTO " + d.modelo->canales + " (" + campos.join(", ") + ") VALUES (" +
                        QStringList(campos.size(), "?").join(", ") + ")",
                    v);
    }
    // The values of column `col` of sheet F1/<m>/P1, in row order.
    QStringList Hoja(const QString& m, const QString& col = "DIAM") {
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, p.Dir() + "F1/" + m + "/P1.MDB"));
        ado::Recordset rs;
        rs.Open("SELECT [" + col + "] FROM Datos WHERE [" + col + "] IS NOT NULL ORDER BY N", c);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).toString();
        return r;
    }
    // The router's window, polling.
    std::unique_ptr<TavRuteador> Ventana() {
        EXPECT_TRUE(Arranca(tipo));
        k->EnArranque = false;
        auto w = std::make_unique<TavRuteador>(*k);
        w->Form_Load();
        w->cmdAbre_Click();
        ui.Limpia();
        return w;
    }
    QStringList Monitor(const TavRuteador& w) const { return w.TextoGraba().split("\r\n", Qt::SkipEmptyParts); }

    TipoRuteador tipo;
    ado::Connection tav;
};

}  // namespace kstr::test
