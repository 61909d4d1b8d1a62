#pragma once
// The main window on the sample sheet with the launcher holding every chart this library
// builds and the alarm road in the frame's seams, as the program registers them; the slice
// is samples 1 to 60 of DIAM by number.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"
#include "charts/ApoyoGraficas.h"

#include "charts/ArcoIris.h"
#include "charts/Gr3D.h"
#include "charts/GrVar.h"
#include "charts/RutaAlarma.h"
#include "mainwin/Bitacora.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace kstr::test {

class HojaConGraficas : public HojaPrincipal {
protected:
    void SetUp() override {
        HojaPrincipal::SetUp();
        Sql("UPDATE CXP SET CXPAVI01 = 'falta.pdf' WHERE CXPCARAC = 'DIAM'");
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraRutaAlarma();
        RegistraGr3D(l->Graficas());
        RegistraArcoIris(l->Graficas());
        Abre(*w);
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") col = i;
        ASSERT_GT(col, 0);
        ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
        ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 60;
        ctx.SeleData.Filtro.clear();
        ctx.GrafParm.PuntosGrafica = 0;
        ctx.GrafParm.UltimoPunto = false;
        ui.Limpia();
        // A modal window still open after five seconds is closed by this test's own timer.
        salvavidas.setSingleShot(true);
        QObject::connect(&salvavidas, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(99);
        });
        salvavidas.start(5000);
    }
    void TearDown() override {
        salvavidas.stop();
        MarcoGrafica::SacaAlarma = nullptr;
        MarcoGrafica::Opciones = nullptr;
        Graficas().Printer.EndDoc();
        Graficas().Printer.ArchivoPDF.clear();
        CierraGraficas(l);
        w.reset();
        HojaPrincipal::TearDown();
    }
    // The window of chart `numero` on DIAM, opened or found again by the launcher.
    template <class T>
    T* Grafica(int numero) {
        ctx.TipoGrafica = numero;
        l->MuestraGraf(col);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == numero && g->ColAbs == col) return dynamic_cast<T*>(g);
        return nullptr;
    }
    void PonValor(int32_t n, double v) {
        Ejecuta(ctx.Cnx.StrCnxDatos, "UPDATE " + ctx.Hoja.HojaDatos + " SET DIAM = ? WHERE N = ?", {v, n});
    }
    double ValorDe(int32_t n) {
        return PrimerValor(ctx.Cnx.StrCnxDatos, "SELECT DIAM FROM " + ctx.Hoja.HojaDatos + " WHERE N = ?", {n}).toDouble();
    }
    QString BitacoraDe(int32_t n) {
        return PrimerValor(ctx.Cnx.StrCnxDatos, "SELECT BITACORA FROM " + ctx.Hoja.HojaDatos + " WHERE N = ?", {n})
            .toString();
    }
    void Guarda(MarcoGrafica& g, const QString& nombre) {
        EXPECT_TRUE(g.G1->Imagen().save(CarpetaArtefactos() + "/" + nombre));
    }
    // The timed messages shown, with their seconds.
    std::vector<InteraccionGuion::Mostrado> Temporales() const {
        std::vector<InteraccionGuion::Mostrado> r;
        for (const auto& m : ui.Mostrados)
            if (m.tipo == InteraccionGuion::Tipo::Temporal) r.push_back(m);
        return r;
    }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int col = 0;
    QTimer salvavidas;
};

}  // namespace kstr::test
