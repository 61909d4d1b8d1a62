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
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFileInfo>

namespace kstr {

namespace {

const QString kLugarApertura = QStringLiteral("KSTRMain. ComboForm_Close.");
const QString kLugarCierre = QStringLiteral("KSTRMain. CerrarHojaDatos.");


QString Cadena(const QVariant& v) { return TextoCampo(v, false); }

// The folder of the sheet under the data folder: format and machine keys without blanks.
QString ParteRuta(const KstrContexto& ctx) {
    return ctx.Formato.trimmed() + "/" + ctx.Maquina.trimmed() + "/";
}

}  // namespace

EntornoHoja EntornoDe(KstrContexto& ctx) { return EntornoHoja::De(ctx, ctx.CnxConf, ctx.Usuario.trimmed()); }

ClavesHoja ClavesDe(const KstrContexto& ctx) { return {ctx.Estacion, ctx.Maquina, ctx.Producto, ctx.Formato}; }

int LeeColumnasFormato(KstrContexto& ctx) { return LeeColumnasFormato(ctx.Hoja, ctx.Formato, EntornoDe(ctx)); }

void LeeDescripciones(KstrContexto& ctx) { LeeDescripciones(ctx.Hoja, EntornoDe(ctx)); }

bool UbicaAlmacenOK(KstrContexto& ctx) { return UbicaAlmacenOK(ctx.Hoja, ClavesDe(ctx), ctx.CnxDatos, EntornoDe(ctx)); }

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
    if (rs.Eof()) {
        ctx.ui->Mensaje("EOF in " + TextoConsulta(sql, p), mb::OK);
        return false;
    }
    for (int i = 1; i <= 7; ++i) {
        const int k = rs.IndiceCampo("FRMDESC" + QString::number(i));
        ctx.DescFormato[size_t(i)] = k < 0 ? QString() : Cadena(rs.Value(k));
    }
    return true;
}


ConsultaLista ConsultaCaracteristicas(const KstrContexto& ctx) {
    return {"Select CXFCARAC,CARDESC" + ctx.Lang.DigitoIdioma +
                " from CXF, CAR where CXFFORMA=? and CXFCARAC=CARCLAVE order by CXFPOSIC",
            {ctx.Formato.trimmed()}};
}


QString CargaColumnas(KstrContexto& ctx, const std::function<void(int)>& antes) {
    const EntornoHoja e = EntornoDe(ctx);
    QString lista;
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) {
        if (antes) antes(i);
        CargaCarac(ctx.Hoja, i, ctx.Producto, ctx.Maquina, e);
        if (ctx.Hoja.Columnas[size_t(i)].Origen.isEmpty()) lista += ctx.Hoja.Columnas[size_t(i)].Clave + "  ";
    }
    return lista;
}

QString AvisoSinConfiguracion(const KstrContexto& ctx, const QString& lista) {
    const TablaIdioma& l = ctx.Lang;
    return l.T(18, 0) + " : " + ctx.Maquina + "\n" + l.T(19, 0) + " : " + ctx.Producto + "\n\n" + l.T(42, 0) + "\n\n" +
           lista + "\n\n" + l.T(36, 0);
}





void RecuerdaSeleccion(KstrContexto& ctx) {
    ado::Connection& c = ctx.CnxConf;
    c.Execute("UPDATE USU SET USUESTAC=? WHERE USUCLAVE=?", {ctx.Estacion, ctx.Usuario.trimmed()});
    c.Execute("UPDATE EST SET ESTMAQUI=? WHERE ESTCLAVE=?", {ctx.Maquina, ctx.Estacion});
    c.Execute("UPDATE MAQ SET MAQPRODU=?, MAQFORMA=? WHERE MAQCLAVE=?", {ctx.Producto, ctx.Formato, ctx.Maquina});
}

void ReiniciaSeleData(KstrContexto& ctx) {
    ctx.SeleData.Filtro.clear();
    ctx.SeleData.Columnas.clear();
    if (ctx.ExpandeColumnas) ctx.ExpandeColumnas(ctx);
}

bool PasaPorAltoApertura(long numero) {
    return numero == err::ArchivoNoEncontrado || numero == err::UsoNoValidoDeNull || numero == ado::err::ConversionValor;
}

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

}  // namespace kstr
