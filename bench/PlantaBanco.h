#pragma once
// A plant for the main window's benchmarks: every selection list holds one entry, so the
// cascade walks itself to format FB of product P1 on machine M1, whose sheet holds the given
// number of samples of 30 characteristics, all configured; the administrator has no password.
// Waits pass at once on the benchmarks' clock.
#include "bench/Banco.h"
#include "core/db/ClaveUsuario.h"
#include "mainwin/Contexto.h"
#include "core/db/Esquema.h"
#include "core/db/PlantaEjemplo.h"
#include "core/base/Reloj.h"
#include "mainwin/Arranque.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "platform/ado/Connection.h"
#include "platform/widgets/grid/DBCombo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace kstr::banco {

constexpr int kCaracteristicas = 30;

class RelojRapido : public Reloj {
public:
    double SegundosDelDia() const override { return t_; }
    QDateTime Ahora() const override { return QDateTime(QDate(2024, 6, 1), QTime(8, 0)).addMSecs(qint64(t_ * 1000)); }
    void Pausa(double s, bool) override { t_ += s; }

private:
    double t_ = 36000;
};

inline void Copia(const QString& desde, const QString& hasta) {
    QDir().mkpath(hasta);
    for (const QFileInfo& f : QDir(desde).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (f.isDir()) Copia(f.filePath(), hasta + "/" + f.fileName());
        else QFile::copy(f.filePath(), hasta + "/" + f.fileName());
    }
}

inline QString Clave(int k) { return QString("C%1").arg(k, 2, 10, QChar('0')); }

// A plant whose lists each hold one entry, so the cascade walks itself to format FB of product
// P1 on machine M1, whose sheet holds `filas` samples of 30 characteristics.
struct Planta {
    explicit Planta(int filas) : ctx(ui) {
        ctx.RelojPropio = &reloj;
        const QString raiz = dir.path() + "/";
        Copia(KSTR_PLANT_TEMPLATE, dir.path());
        CosteHashReducido(true);
        CreaPlantaEjemplo(raiz + "KSTR2012.MDB", raiz + "KSTRWORK.MDB", QString(), QString());
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, raiz + "KSTR2012.MDB"));
        c.Execute("UPDATE USU SET USUCONTR = NULL, USUPODER = '11011101011000000000'");
        c.Execute("DELETE FROM MXE WHERE MXEMAQUI = 'M2'");
        c.Execute("DELETE FROM PXM WHERE PXMPRODU = 'P2'");
        c.Execute("DELETE FROM FXP");
        c.Execute("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('FB', 'Banco')");
        c.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'FB')");
        c.Execute("UPDATE MAQ SET MAQFORMA = 'FB'");
        for (int k = 1; k <= kCaracteristicas; ++k) {
            c.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES (?, ?, 'mm')", {Clave(k), "Medida " + Clave(k)});
            c.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('FB', ?, ?, 1)", {Clave(k), k});
            c.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE, CXPLMEDE, CXPLINFE, CXPDECIM) "
                      "VALUES ('***', '***', ?, 10.1, 10, 9.9, 3)",
                      {Clave(k)});
            c.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, "
                      "ESPLMEDN, ESPLSUPN) VALUES ('***', '***', ?, '2020-01-01 00:00:00', 9.9, 10, 10.1, 9.95, 10, 10.05)",
                      {Clave(k)});
        }
        c.Close();
        // The sheet, in time order.
        const QString hoja = raiz + "Datos/FB/M1/P1.mdb";
        QDir().mkpath(raiz + "Datos/FB/M1");
        CreaModeloHoja(hoja);
        ado::Connection h;
        h.Open(ConnStr(ConexionRec{}, kJet4, hoja));
        QStringList cols, marcas;
        for (int k = 1; k <= kCaracteristicas; ++k) {
            h.Execute("ALTER TABLE Datos ADD [" + Clave(k) + "] DOUBLE");
            cols << "[" + Clave(k) + "]", marcas << "?";
        }
        const QString sql = "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, " + cols.join(", ") +
                            ") VALUES (?, ?, ?, 0, " + marcas.join(", ") + ")";
        const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
        h.BeginTrans();
        for (int i = 0; i < filas; ++i) {
            QVariantList v{inicio.addSecs(qint64(i) * 300), 1 + i % 3, "ADMIN"};
            for (int k = 1; k <= kCaracteristicas; ++k) v << 10.0 + ((i * 7 + k) % 21 - 10) * 0.01;
            h.Execute(sql, v);
        }
        h.CommitTrans();
        h.Close();

        RegistraHojaDatos(ctx.Ventanas);
        Arranque a(ctx);
        if (!a.Carga(raiz, nullptr)) qFatal("the plant does not start");
        // Every characteristic configured, so the opening asks nothing.
        ctx.Cnx.DirDatos = raiz + "Datos/";
        w = std::make_unique<KSTRMain>(ctx);
        HojaVentana::Adjunta(*w, ctx);
        w->resize(1280, 800);
        w->show();
        w->activateWindow();
        QElapsedTimer t;
        t.start();
        while (!w->isActiveWindow() && t.elapsed() < 5000) QApplication::processEvents();
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        QApplication::processEvents();
        w->ComboOper->setFocus(Qt::MouseFocusReason);
        while (!w->Table2->isVisible() && t.elapsed() < 20000) QApplication::processEvents();
        if (!w->Table2->isVisible() || !w->Table2->EnFilaNueva())
            qFatal("the sheet did not open: %s [%s %s %s %s %s] %d%d%d%d%d", qPrintable(ui.Textos().join(" | ")),
                   qPrintable(ctx.Usuario), qPrintable(ctx.Estacion), qPrintable(ctx.Maquina), qPrintable(ctx.Producto),
                   qPrintable(ctx.Formato), w->ComboOper->Abierta(), w->ComboEsta->Abierta(), w->ComboMaqi->Abierta(),
                   w->ComboPart->Abierta(), w->ComboForm->Abierta());
    }
    QTemporaryDir dir;
    InteraccionGuion ui;
    RelojRapido reloj;   // the benchmarks' clock: waits pass at once
    KstrContexto ctx;
    std::unique_ptr<KSTRMain> w;
};

// One plant per size, made the first time a benchmark asks for it.
inline std::map<int, std::unique_ptr<Planta>>& Plantas() {
    static std::map<int, std::unique_ptr<Planta>> p;
    return p;
}

// The plant of `filas` samples, made the first time it is asked for.
inline Planta& PlantaDe(int filas) {
    auto& p = Plantas()[filas];
    if (!p) p = std::make_unique<Planta>(filas);
    return *p;
}

}  // namespace kstr::banco
