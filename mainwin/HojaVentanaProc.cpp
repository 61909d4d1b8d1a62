/*
 * Runs the opening of a data sheet and the layout of its grid, and words the messages of failed
 * openings and closings. AbreHoja takes its steps mostly through Paso, which skips a step on the
 * error numbers PasaPorAltoApertura accepts and lets the others reach the handlers at the end. The
 * steps share the context: the format's columns go into ctx.Hoja first, then the column records
 * and the storage names, and EnlaceDe builds the grid's queries from them, so the order of the
 * steps matters. DisponeTabla needs bound rows and keeps its own error rules.
 */
#include "mainwin/HojaVentanaProc.h"

#include "core/db/BaseDatos.h"
#include "core/sheet/ColumnaCarac.h"
#include "core/settings/Configuracion.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/ImportaLegado.h"
#include "core/base/Rutinas.h"
#include "core/db/LecturaCatalogo.h"
#include "core/base/Reloj.h"
#include "core/sheet/Formulas.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <optional>

namespace kstr {

namespace {

const QString kLugarApertura = QStringLiteral("KSTRMain. ComboForm_Close.");
const QString kLugarCierre = QStringLiteral("KSTRMain. CerrarHojaDatos.");


QString Cadena(const QVariant& v) { return TextoCampo(v, false); }

// The folder of the sheet under the data folder: format and machine keys without blanks.
QString ParteRuta(const KstrContexto& ctx) {
    // Ends in a slash and is relative, so callers put it after a data folder that ends in one:
    // format "F1 " and machine " M2" give "F1/M2/".
    return ctx.Formato.trimmed() + "/" + ctx.Maquina.trimmed() + "/";
}

// A stop of the opening or the layout whose message has been shown.
struct Alto {};

}  // namespace

EntornoHoja EntornoDe(KstrContexto& ctx) { return EntornoHoja::De(ctx, ctx.CnxConf, ctx.Usuario.trimmed()); }

// The keys go in as the context holds them, untrimmed, in the order station, machine, product,
// format.
ClavesHoja ClavesDe(const KstrContexto& ctx) { return {ctx.Estacion, ctx.Maquina, ctx.Producto, ctx.Formato}; }

// Calls the overload with three arguments, not itself; the wrappers below work the same way.
int LeeColumnasFormato(KstrContexto& ctx) { return LeeColumnasFormato(ctx.Hoja, ctx.Formato, EntornoDe(ctx)); }

void LeeDescripciones(KstrContexto& ctx) { LeeDescripciones(ctx.Hoja, EntornoDe(ctx)); }

bool UbicaAlmacenOK(KstrContexto& ctx) { return UbicaAlmacenOK(ctx.Hoja, ClavesDe(ctx), ctx.CnxDatos, EntornoDe(ctx)); }

// Works with FechaCambioRangos, while MonitorTotal has its own date in FechaCambioMonitor; the two
// must not be swapped.
bool MonitorRangos(KstrContexto& ctx) {
    return MonitorRangos(ctx.Hoja, ClavesDe(ctx), ctx.CnxDatos, ctx.FechaCambioRangos, ctx.Inst.MonitorPesoProm, EntornoDe(ctx));
}

bool MonitorTotal(KstrContexto& ctx, const AvisosMonitor& avisos) {
    return MonitorTotal(ctx.Hoja, ClavesDe(ctx), ctx.CnxDatos, ctx.FechaCambioMonitor, EntornoDe(ctx), avisos);
}

bool LeeFormatoOK(KstrContexto& ctx) {
    const QString sql = "Select * from FRM where FRMCLAVE=?";
    const QVariantList p{ctx.Formato.trimmed()};
    ado::Recordset rs;
    rs.Open(sql, ctx.CnxConf, p);
    // On this way out ctx.DescFormato keeps the descriptions of the format read before.
    if (rs.Eof()) {
        ctx.ui->Mensaje("EOF in " + TextoConsulta(sql, p), mb::OK);
        return false;
    }
    // The descriptions sit at indexes 1 to 7, matching the field names, so the container needs at
    // least eight places.
    for (int i = 1; i <= 7; ++i) {
        // A catalog without one of these fields gives a negative index and an empty description
        // instead of an error.
        const int k = rs.IndiceCampo("FRMDESC" + QString::number(i));
        ctx.DescFormato[size_t(i)] = k < 0 ? QString() : Cadena(rs.Value(k));
    }
    return true;
}


// The language digit becomes part of a column name, which cannot be a bound parameter; digit 2
// reads CARDESC2. The join leaves out keys of the format that have no row in CAR.
ConsultaLista ConsultaCaracteristicas(const KstrContexto& ctx) {
    return {"Select CXFCARAC,CARDESC" + ctx.Lang.DigitoIdioma +
                " from CXF, CAR where CXFFORMA=? and CXFCARAC=CARCLAVE order by CXFPOSIC",
            {ctx.Formato.trimmed()}};
}


// Columns count from 1. An error from CargaCarac leaves the loop, so the later columns stay unread
// and no list is returned.
QString CargaColumnas(KstrContexto& ctx, const std::function<void(int)>& antes) {
    const EntornoHoja e = EntornoDe(ctx);
    QString lista;
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) {
        if (antes) antes(i);
        CargaCarac(ctx.Hoja, i, ctx.Producto, ctx.Maquina, e);
        // Origen still empty after CargaCarac marks a column without settings. Two such columns,
        // A1 and B2, give "A1  B2  ".
        if (ctx.Hoja.Columnas[size_t(i)].Origen.isEmpty()) lista += ctx.Hoja.Columnas[size_t(i)].Clave + "  ";
    }
    return lista;
}

QString AvisoSinConfiguracion(const KstrContexto& ctx, const QString& lista) {
    const TablaIdioma& l = ctx.Lang;
    return l.T(18, 0) + " : " + ctx.Maquina + "\n" + l.T(19, 0) + " : " + ctx.Producto + "\n\n" + l.T(42, 0) + "\n\n" +
           lista + "\n\n" + l.T(36, 0);
}





// Three separate statements: an error in one leaves the following ones unrun, while those before
// it have been executed.
void RecuerdaSeleccion(KstrContexto& ctx) {
    ado::Connection& c = ctx.CnxConf;
    c.Execute("UPDATE USU SET USUESTAC=? WHERE USUCLAVE=?", {ctx.Estacion, ctx.Usuario.trimmed()});
    c.Execute("UPDATE EST SET ESTMAQUI=? WHERE ESTCLAVE=?", {ctx.Maquina, ctx.Estacion});
    c.Execute("UPDATE MAQ SET MAQPRODU=?, MAQFORMA=? WHERE MAQCLAVE=?", {ctx.Producto, ctx.Formato, ctx.Maquina});
}

void ReiniciaSeleData(KstrContexto& ctx) {
    ctx.SeleData.Filtro.clear();
    ctx.SeleData.Columnas.clear();
    // The hook is optional and runs after the clearing, so it finds the selection already empty.
    if (ctx.ExpandeColumnas) ctx.ExpandeColumnas(ctx);
}

// A file not found, an invalid use of Null or a failed value conversion abandons its step, and the
// opening goes on with what that step had done so far.
bool PasaPorAltoApertura(long numero) {
    return numero == err::ArchivoNoEncontrado || numero == err::UsoNoValidoDeNull || numero == ado::err::ConversionValor;
}

// The icon stays critical except for the three cases that return early with an exclamation.
// Permission denied is the one case that sets termina.
FallaApertura MensajeFallaApertura(const ErrorVB& e, const KstrContexto& ctx) {
    FallaApertura f;
    QString extra;
    const long n = e.Numero();
    const ConexionRec& c = ctx.Cnx;
    if (n == err::RutaNoEncontrada) {
        f.texto = TextoError(kLugarApertura, e) + "\n" + Slash(c.DirDatos) + ParteRuta(ctx);
        f.estilo = mb::Exclamation;
        return f;
    }
    // An unknown column in a query can surface as a missing parameter, so both numbers add the
    // note on an old catalog.
    if (n == ado::err::PocosParametros || n == ado::err::ElementoNoEncontrado) {
        extra = NotaCatalogoAntiguo(c, ctx.Lang);
    } else if (n == ado::err::ErrorEnComando) {
        f.texto = TextoError(kLugarApertura, e) + "\nSQL Date Format " + c.FormatoFecha;
        f.estilo = mb::Exclamation;
        return f;
    } else if (n == ado::err::TipoNoCoincide) {
        f.texto = TextoError(kLugarApertura, e) + "\nSQL Date Format yyyymmdd";
        f.estilo = mb::Exclamation;
        return f;
    } else if (n == ado::err::PermisoDenegado) {
        // The six folders are listed so the user can see where rights may be lacking.
        extra = ctx.Lang.T(18, 4) + "\n\n" +
                QStringList{ctx.Dir.DirPrograma, ctx.Dir.DirParam, ctx.Dir.DirCCC, c.DirConf, c.DirDatos, c.DirImagen}
                    .join("\n");
        f.termina = true;
    }
    f.texto = TextoError(kLugarApertura, e, extra);
    return f;
}

bool PasaPorAltoCierre(long numero) {
    return numero == err::ObjetoNoEstablecido || numero == ado::err::OperacionNoPermitida || numero == ado::err::ObjetoNoValido || numero == ado::err::AccionCancelada ||
           numero == ado::err::ObjetoCerrado || numero == ado::err::FilaNoEncontrada;
}

QString MensajeFallaCierre(const ErrorVB& e, const KstrContexto& ctx) {
    QString t = TextoError(kLugarCierre, e) + "\n";
    if (e.Numero() == err::SinInterfaz) t += "\n\n" + ctx.Lang.T(86, 0);
    return t;
}

// Table and field names cannot be bound, so they are spliced in and must be set before this call.
// The tail query has to stay the exact reverse of the main order, Fecha then N, or its newest rows
// would not match the end of the sheet.
EnlaceHojaDatos EnlaceDe(const KstrContexto& ctx) {
    const EstadoHoja& h = ctx.Hoja;
    return {ctx.Cnx.StrCnxDatos, "Select " + h.CamposHoja + " from " + h.HojaDatos + " order by Fecha,N",
            {"Select " + h.CamposHoja + " from " + h.HojaDatos + " order by Fecha DESC,N DESC",
             "Select count(*) from " + h.HojaDatos}};
}

// ------------------------------------------------------------------ grid layout

void DisponeTabla(KstrContexto& ctx, VistaTabla& v, int fijas) {
    // The stage reached, shown after "Línea" in an error message; it is set ahead of the steps it
    // covers and its values are not consecutive.
    int etapa = 0;
    auto falla = [&](const ErrorVB& e, const QString& extra = QString()) {
        QString t = TextoError("KSTRMain. InitTabla.", e) + "\n\nLínea " + QString::number(etapa);
        if (!extra.isEmpty()) t += "\n\n" + extra;
        ctx.ui->Mensaje(t, mb::Critical);
    };
    // Returning from the handler lets the layout go on with the next step. Throwing Alto ends it,
    // and the outer catch stays empty because the message has been shown.
    auto paso = [&](auto&& f) {
        try {
            f();
        } catch (const ErrorVB& e) {
            const long n = e.Numero();
            if (n == err::UsoNoValidoDeNull || n == ado::err::ConversionValor) return;
            if (n == err::ValorPropiedadNoValido) {
                falla(e);
                return;
            }
            if (n == err::SubindiceFueraDeRango) {
                const ConexionRec& c = ctx.Cnx;
                falla(e, "Por favor otorgue permisos al usuario en las carpetas y archivos\n" +
                             QStringList{ctx.Dir.DirPrograma, ctx.Dir.DirParam, ctx.Dir.DirCCC, c.DirConf, c.DirDatos,
                                         Slash(c.DirDatos) + ParteRuta(ctx)}
                                 .join("\n"));
            } else {
                falla(e);
            }
            throw Alto{};
        }
    };
    try {
        paso([&] { v.Reconstruye(); });
        etapa = 6;
        paso([&] { v.QuitaPaneles(); });
        etapa = 15;
        for (const ColumnaFijaHoja& f : ColumnasFijasHoja(ctx.Lang)) paso([&] { v.ColumnaFija(f); });
        etapa = 23;
        int usadas = 0;
        // Pairs are counted again from zero, so those held by an earlier layout must be given back
        // first.
        v.SueltaListas();
        const EstadoHoja& h = ctx.Hoja;
        for (int c = 1; c <= h.NumColumnas(); ++c) {
            const ColCarac& x = h.Columnas[size_t(c)];
            // Grid columns 0 to 5 are the fixed ones, so characteristic 1 lands in grid column 6.
            paso([&] { v.ColumnaCaracteristica(c + 5, AjusteDe(x)); });
            if (!QuiereLista(x)) continue;
            // With all pairs taken, each further column that wants a list brings a message and
            // stays without one; the layout continues.
            if (usadas >= kListasHoja) {
                ctx.ui->Mensaje(AvisoListas(x), mb::Information);
                continue;
            }
            // The pair counts as used once it has rows. If pair 2 comes back empty it is released,
            // and the next column with a list tries pair 2 again.
            const int par = usadas + 1;
            // A failing list query ends the layout like any other error.
            paso([&] { v.LlenaLista(par, ConsultaListaColumna(x, ctx.Lang.DigitoIdioma)); });
            const int n = v.FilasDeLista(par);
            if (n == 0) {
                v.SueltaLista(par);
                continue;
            }
            usadas = par;
            v.AdjuntaLista(par, c + 5, AltoLista(n), {ctx.Lang.T(8, 44), ctx.Lang.T(14, 50), QStringLiteral("Value")});
        }
        etapa = 37;
        paso([&] { v.PermiteEdicion(); });
        const int columnas = v.ColumnasGrid();
        // The mark is taken off before VistaFija is read for the panes, so the check mark and the
        // panes shown agree.
        if (!FijasValidas(columnas, fijas)) v.QuitaVistaFija();
        paso([&] { v.Paneles(PanelesHoja(columnas, fijas, v.VistaFija(), v.VistaAuditoria())); });
        // The inner test asks whether the column is one of those the option governs, not whether
        // it is hidden; a value of false makes the column visible again.
        if (ctx.Inst.ColumnasPedido)
            for (int c = 1; c <= h.NumColumnas(); ++c)
                if (const auto oculta = OcultaColumnaPedido(h.Columnas[size_t(c)]))
                    paso([&] { v.ColumnaVisible(c + 5, !*oculta); });
        paso([&] { v.MuestraGrid(1, 11, ctx.BitRevision > 0); });
    } catch (const Alto&) {
    }
}

// ------------------------------------------------------------------ opening

bool AbreHoja(KstrContexto& ctx, VistaApertura& v) {
    v.ResaltaFormato(false);
    // This refusal and the next come before the lists are disabled, so they have nothing to
    // restore. The second one shows no message.
    if (ctx.Maquina == "***" || ctx.Producto == "***") {
        ctx.ui->Mensaje(ctx.Lang.T(91, 0), mb::Information);
        return false;
    }
    if (v.ConteoEleccion() <= 1) return false;
    v.ListasActivas(false);
    const TablaIdioma& l = ctx.Lang;
    auto pasa = &PasaPorAltoApertura;
    // Held in an optional so that termina can end the busy pointer before the handlers show their
    // messages.
    std::optional<PunteroOcupado> reloj(*ctx.ui);
    auto termina = [&] {
        reloj.reset();
        v.ListasActivas(true);
    };
    try {
        // Starts true, so a step skipped for a passed-over error does not stop the opening; an
        // explicit false does.
        bool sigue = true;
        Paso(pasa, [&] { sigue = LeeFormatoOK(ctx); });
        if (!sigue) throw Alto{};
        // Stays 0 if the read is skipped by a passed-over error, which then ends in the same
        // refusal as a format without columns.
        int columnas = 0;
        Paso(pasa, [&] { columnas = LeeColumnasFormato(ctx); });
        if (columnas == 0) {
            ctx.ui->Mensaje(l.T(41, 0) + " " + ctx.Formato + "\n" + l.T(36, 0), mb::Critical);
            // The lists are enabled before the focus moves, since a disabled widget cannot take
            // it.
            termina();
            v.ResaltaFormato(true);
            v.FocoFormato();
            return false;
        }
        Paso(pasa, [&] { v.LlenaCaracteristicas(ConsultaCaracteristicas(ctx)); });
        Paso(pasa, [&] { LeeDescripciones(ctx); });
        Paso(pasa, [&] { LeeTablaSpecs(ctx.Hoja, ctx.Maquina, ctx.Producto, true, EntornoDe(ctx)); });
        Paso(pasa, [&] { LeeViewers(ctx.Dir.DirParam + "KTViewer.ZUL", ctx.Visores); });
        QString sinConfiguracion;
        // If a passed-over error cuts the reading short, the assignment does not happen and no
        // warning appears below.
        Paso(pasa, [&] {
            sinConfiguracion = CargaColumnas(ctx, [&](int i) {
                v.Progreso(ctx.Hoja.Columnas[size_t(i)].Clave);
                v.Eventos();
            });
        });
        v.Progreso(l.T(21, 0));
        // A warning and no more: the sheet opens even with unconfigured columns.
        if (!sinConfiguracion.isEmpty()) ctx.ui->Mensaje(AvisoSinConfiguracion(ctx, sinConfiguracion), mb::Exclamation);
        Paso(pasa, [&] { sigue = UbicaAlmacenOK(ctx); });
        if (!sigue) throw Alto{};
        // Outside Paso, so an ErrorVB from here ends the opening whatever its number.
        CompilaFormulas(ctx.Hoja, *ctx.ui, ctx.Lang);

        v.Progreso("Connecting ...");
        v.Eventos();
        Paso(pasa, [&] {
            QElapsedTimer t;
            t.start();
            v.Enlaza(EnlaceDe(ctx));
            // A binding of 3 seconds or less leaves the caption alone; 5.04 seconds shows
            // "Connected in 5.0 s".
            const double s = t.elapsed() / 1000.0;
            if (s > 3) {
                v.Progreso("Connected in " + QString::number(s, 'f', 1) + " s");
                v.Eventos();
            }
        });
        v.Progreso(l.T(21, 0));
        // Comes after the binding because the grid takes its columns from the bound rows.
        v.Dispone();
        v.Eventos();
        Espera(1, ctx.Hora());
        // Stored once the sheet is bound and laid out, so an opening that stops earlier leaves the
        // remembered selection as it was.
        Paso(pasa, [&] { RecuerdaSeleccion(ctx); });
        v.OcultaMapa();
        ReiniciaSeleData(ctx);
        v.MuestraHoja();
        v.DisponeVentanas(ctx.Poder.Monitor);
        if (ctx.Poder.Monitor) ctx.RenglonNuevo = true;
        v.RelojRangos();
        Paso(pasa, [&] { v.UltimaFila(); });
        if (ctx.GrafParm.Refresco) v.Refresco(ctx.GrafParm.RefrescoMs);
        termina();
        return true;
    } catch (const Alto&) {
        termina();
    } catch (const ErrorVB& e) {
        termina();
        const FallaApertura f = MensajeFallaApertura(e, ctx);
        ctx.ui->Mensaje(f.texto, f.estilo);
        if (f.termina) v.TerminaPrograma();
    } catch (const std::exception& e) {
        termina();
        ctx.ui->Mensaje(TextoError(kLugarApertura, e), mb::Critical);
    }
    return false;
}

}  // namespace kstr
