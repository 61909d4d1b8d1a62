// The main program: the start form fixes the folders and reads the settings, then hands over
// to the main window or runs the command-line mode. Windows of other libraries are registered
// here as they are linked in.
#include "analysis/capability/HabilCol.h"
#include "analysis/histogram/Histo.h"
#include "analysis/pareto/Pareto.h"
#include "analysis/regression/Regre.h"
#include "analysis/sampling/Mues105.h"
#include "catalog/KTC.h"
#include "catalog/KTCCat.h"
#include "catalog/KTCCnx.h"
#include "catalog/KTCCopia.h"
#include "catalog/KTCCxP.h"
#include "catalog/KTCRep.h"
#include "catalog/KTCTxt.h"
#include "catalog/KTCUsu.h"
#include "charts/EWMA.h"
#include "charts/GrAtr.h"
#include "charts/ArcoIris.h"
#include "charts/Gr3D.h"
#include "charts/GrVar.h"
#include "charts/GrVarCol.h"
#include "charts/Imagen.h"
#include "charts/WBoxCol.h"
#include "analysis/histogram/DialHCol.h"
#include "charts/Group.h"
#include "charts/RutaAlarma.h"
#include "mainwin/Contexto.h"
#include "core/base/Rutinas.h"
#include "core/sheet/RangoAnalisis.h"
#include "mainwin/Arranque.h"
#include "mainwin/ArranqueDesatendido.h"
#include "mainwin/CapturaDirecta.h"
#include "mainwin/Caratula.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/HerramientasHoja.h"
#include "mainwin/HojaVentana.h"
#include "platform/InstanciaUnica.h"
#include "mainwin/InteraccionKstr.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"
#include "reports/InformesCliente.h"
#include "mainwin/MapaPlanta.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/Disco.h"
#include "reports/DialBuscG.h"
#include "reports/Certifi.h"
#include "charts/MarcoBase.h"
#include "reports/Dialimpr.h"
#include "reports/Mail.h"
#include "reports/Export.h"
#include "reports/ReporteHoja.h"
#include "reports/Import.h"
#include "reports/RCarta.h"
#include "reports/RCumplen.h"
#include "reports/InformesAlcance.h"
#include "reports/RHabilid.h"

#include <QApplication>

int main(int argc, char** argv) {
    kstr::disco::LimiteTamanoComoError();
    QApplication app(argc, argv);
    app.setApplicationName("kstr2012");
    // The program ends when the main window closes or a mode finishes, not when the splash goes.
    app.setQuitOnLastWindowClosed(false);

    kstr::InteraccionKstr ui;
    // An unattended report shows no box: its messages go to standard error.
    kstr::InteraccionDesatendida consola;
    const QStringList argumentos = app.arguments().mid(1);
    const bool desatendido = kstr::ModoDesatendido(kstr::ModoDeComando(argumentos));
    kstr::KstrContexto ctx(desatendido ? static_cast<kstr::Interaccion&>(consola) : ui);
    ui.PonIdioma(&ctx.Lang);
    ctx.Argumentos = argumentos;

    ctx.ExpandeColumnas = [](kstr::KstrContexto& c) { c.ListaColumnas = kstr::NombresColumnas(c.SeleData.Columnas, c.Hoja); };
    kstr::RegistraHojaDatos(ctx.Ventanas);
    kstr::RegistraHerramientasHoja(ctx.Ventanas);
    kstr::RegistraMapaPlanta(ctx.Ventanas);
    kstr::RegistraLanzador(ctx.Ventanas);
    kstr::RegistraConfigurador(ctx.Ventanas);
    kstr::RegistraListados(ctx.Ventanas);
    kstr::RegistraUsuario(ctx.Ventanas);
    kstr::RegistraCaracteristica(ctx.Ventanas);
    kstr::RegistraTextos(ctx.Ventanas);
    kstr::RegistraCopia(ctx.Ventanas);
    kstr::RegistraListas(ctx.Ventanas);
    kstr::RegistraConexiones(ctx.Ventanas);
    kstr::RegistraCapturaDirecta(ctx.Ventanas);
    kstr::RegistraBusqueda(ctx.Ventanas);
    kstr::RegistraCertifi(ctx.Ventanas, &kstr::Graficas().Printer.Orientacion);
    kstr::RegistraDialimpr(ctx.Ventanas, &kstr::Graficas().Printer.Orientacion);
    kstr::RegistraMail(ctx);
    kstr::RegistraExport(ctx.Ventanas);
    kstr::RegistraReportesHoja(ctx.Ventanas);
    kstr::RegistraImport(ctx.Ventanas);
    kstr::RegistraRCumplen(ctx.Ventanas);
    kstr::RegistraRCarta(ctx.Ventanas);
    kstr::RegistraInformesCliente(ctx.Ventanas);
    kstr::RegistraInformesAlcance(ctx.Ventanas);
    kstr::RegistraHabilid(ctx.Ventanas);
    ctx.Ventanas.RegistraPrincipal([](kstr::KstrContexto& c) {
        auto* w = new kstr::KSTRMain(c);
        kstr::HojaVentana::Adjunta(*w, c);
        kstr::MapaPlanta::Adjunta(*w, c);
        kstr::CapturaDirecta::Adjunta(*w, c);
        // Chart windows this build does not have yet are stand-ins.
        kstr::TablaGraficas& t = kstr::Lanzador::Adjunta(*w, c).Graficas();
        kstr::RegistraSustitutas(t);
        kstr::RegistraGraficas(t);
        kstr::RegistraGraficasAtributos(t);
        kstr::RegistraAnalisis(t);
        kstr::RegistraPareto(t);
        kstr::RegistraRegre(t);
        kstr::RegistraMuestreo(t);
        kstr::RegistraHabilCol(t);
        kstr::RegistraRutaAlarma();
        kstr::RegistraEWMA(t);
        kstr::RegistraGroup(t);
        kstr::RegistraGr3D(t);
        kstr::RegistraArcoIris(t);
        kstr::RegistraGraficasColectivas(t);
        kstr::RegistraCajas(t);
        kstr::RegistraImagen(t);
        // The box views' options are the histogram's dialog.
        kstr::WBoxCol::Opciones = [](kstr::WBoxCol& v) {
            kstr::DialHCol d(v.Contexto(), &v);
            d.TipGra = v.TipGra;
            d.ColAbs = v.ColAbs;
            d.exec();
        };
        return w;
    });

    const QString dir = kstr::DirProgramaInicial();
    kstr::InstanciaUnica instancia("kstr2012", dir);
    kstr::Caratula caratula(ctx, dir, &instancia);
    QObject::connect(&caratula, &kstr::Caratula::Termina, &app, [](int estado) { QCoreApplication::exit(estado); });
    if (!caratula.Carga()) return caratula.Estado().value_or(kstr::salida::Error);
    kstr::InstalaTraduccionQt(ctx.Lang.Idioma);
    caratula.show();
    // A command-line mode may have run and ended while the form was being shown.
    if (caratula.Estado()) return *caratula.Estado();
    return app.exec();
}
