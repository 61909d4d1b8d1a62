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
#include "mainwin/LecturaCatalogo.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFileInfo>

namespace kstr {

namespace {

const QString kLugarApertura = QStringLiteral("KSTRMain. ComboForm_Close.");
const QString kLugarCierre = QStringLiteral("KSTRMain. CerrarHojaDatos.");

constexpr long kPermisoDenegado = -2147217911;   // 0x80040E09

QString Cadena(const QVariant& v) { return TextoCampo(v, false); }

// The folder of the sheet under the data folder: format and machine keys without blanks.
QString ParteRuta(const KstrContexto& ctx) {
    return ctx.Formato.trimmed() + "/" + ctx.Maquina.trimmed() + "/";
}

bool SiguePregunta(KstrContexto& ctx, const QString& nombre) {
    return ctx.ui->Mensaje(nombre + "\n\n" + ctx.Lang.T(40, 0), mb::OKCancel | mb::Question) == Respuesta::OK;
}

// The creation statements on the sheet's own database, then its check without questions.
bool CreaTablasServidor(KstrContexto& ctx, const EntornoHoja& e) {
    for (const QString& s : SentenciasNuevaHoja(ctx.Cnx.TipoCnx, ctx.Hoja)) ctx.CnxDatos.Execute(s);
    ctx.CnxDatos.Close();
    return VerifyStructOK(ctx.Hoja.RutaHoja, false, true, ctx.Hoja, ctx.CnxDatos, e);
}

// An existing table is checked (asking first); a missing one is created once the user agrees.
bool TablaServidorOK(KstrContexto& ctx, const EntornoHoja& e) {
    const QString tipo = ctx.Cnx.TipoCnx;
    if (!OpenDBOK(ctx.Cnx.StrCnxDatos, ctx.CnxDatos, ctx.Cnx, *ctx.ui, ctx.Lang)) return false;
    if (TablaExiste(ctx.CnxDatos, tipo, TablaSQLReverse(ctx.Hoja.HojaDatos))) {
        ctx.CnxDatos.Close();
        return VerifyStructOK(ctx.Hoja.RutaHoja, true, true, ctx.Hoja, ctx.CnxDatos, e);
    }
    if (!SiguePregunta(ctx, ctx.Hoja.RutaHoja)) {
        ctx.CnxDatos.Close();
        return false;
    }
    return CreaTablasServidor(ctx, e);
}

bool AlmacenJetEnCarpeta(KstrContexto& ctx, const EntornoHoja& e);

// The sheet's folders are made for the sheet; when the sheet is not made after all (the
// question answered Cancel, a failure), the folders made here go again (only when empty).
bool AlmacenJet(KstrContexto& ctx, const EntornoHoja& e) {
    const QString base = Slash(ctx.Cnx.DirDatos) + ctx.Formato.trimmed();
    const QString maquina = base + "/" + ctx.Maquina.trimmed();
    const bool habiaBase = QDir(base).exists(), habiaMaquina = QDir(maquina).exists();
    const bool ok = AlmacenJetEnCarpeta(ctx, e);
    if (!ok) {
        if (!habiaMaquina) QDir().rmdir(maquina);
        if (!habiaBase) QDir().rmdir(base);
    }
    return ok;
}

bool AlmacenJetEnCarpeta(KstrContexto& ctx, const EntornoHoja& e) {
    const QString base = Slash(ctx.Cnx.DirDatos) + ctx.Formato.trimmed();
    if (!CreaDir(base, *ctx.ui) || !CreaDir(base + "/" + ctx.Maquina.trimmed(), *ctx.ui)) return false;
    EstadoHoja& h = ctx.Hoja;
    const QString ruta = h.RutaHoja;
    const QFileInfo fi(BuscaArchivo(ruta));
    if (fi.exists() && !fi.isHidden()) return VerifyStructOK(ruta, true, true, h, ctx.CnxDatos, e);
    if (fi.exists()) {
        ctx.ui->Mensaje(kLugarApertura + "\n\n" + ruta + "\n\n" + ctx.Lang.T(17, 4), mb::Exclamation);
        return false;
    }
    return Version2012OK(ruta, ArchivoLegado(ctx.Cnx, ctx.Formato, ctx.Maquina, ctx.Producto, 'd'),
                         ArchivoLegado(ctx.Cnx, ctx.Formato, ctx.Maquina, ctx.Producto, 'b'), h, ctx.CnxDatos, e);
}

bool AlmacenSqlServer(KstrContexto& ctx, const EntornoHoja& e) {
    const QString catalogo = ctx.Cnx.Catalogo + "DATA";
    ado::Connection maestra;
    if (!OpenDBOK(ConnStr(ctx.Cnx, "Master"), maestra, ctx.Cnx, *ctx.ui, ctx.Lang)) return false;
    const ConsultaLista q = ConsultaBaseServidor(catalogo);
    bool existe;
    {
        ado::Recordset rs;
        rs.Open(q.Sql, maestra, q.Parametros);
        existe = !rs.Eof();
    }
    if (existe) {
        maestra.Close();
        return TablaServidorOK(ctx, e);
    }
    if (!SiguePregunta(ctx, ctx.Cnx.ServidorDSN + "/" + catalogo)) return false;
    maestra.Execute(SentenciaCreaBase(catalogo));
    maestra.Close();
    if (!OpenDBOK(ctx.Cnx.StrCnxDatos, ctx.CnxDatos, ctx.Cnx, *ctx.ui, ctx.Lang)) return false;
    return CreaTablasServidor(ctx, e);
}

// Informix keeps dates in the pattern of the settings: a refused literal shows which one.
void PruebaFechasInformix(KstrContexto& ctx) {
    if (!OpenDBOK(ctx.Cnx.StrCnxDatos, ctx.CnxDatos, ctx.Cnx, *ctx.ui, ctx.Lang)) return;
    const QDateTime d(QDate(2000, 12, 13), QTime(0, 0));
    {
        ado::Recordset rs;
        rs.Open("Select Fecha from " + ctx.Hoja.HojaDatos + " where Fecha >=" +
                    FechaHoraSQL(ctx.Cnx.TipoCnx, d, d, ctx.Cnx.FormatoFecha),
                ctx.CnxDatos);
    }
    ctx.CnxDatos.Close();
}

}  // namespace

EntornoHoja EntornoDe(KstrContexto& ctx) { return EntornoHoja::De(ctx, ctx.CnxConf, ctx.Usuario.trimmed()); }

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

int LeeColumnasFormato(KstrContexto& ctx) {
    EstadoHoja& h = ctx.Hoja;
    h.Columnas.assign(1, ColCarac{});
    ado::Recordset rs;
    rs.Open("Select CXFCARAC,CXFPOSIC,CXFANCHO from CXF, CAR where CXFFORMA=? and CXFCARAC=CARCLAVE order by CXFPOSIC",
            ctx.CnxConf, {ctx.Formato.trimmed()});
    for (; !rs.Eof(); rs.MoveNext()) {
        ColCarac c;
        c.Clave = TextoCampo(rs.Value(0));
        c.Posic = int16_t(NumeroCampo(rs.Value(1)).value_or(0));
        AnchoDeClase(c, rs.Value(2));
        h.Columnas.push_back(c);
    }
    h.CamposHoja = CamposHojaDe(ctx.Cnx.TipoCnx, h);
    return h.NumColumnas();
}

ConsultaLista ConsultaCaracteristicas(const KstrContexto& ctx) {
    return {"Select CXFCARAC,CARDESC" + ctx.Lang.DigitoIdioma +
                " from CXF, CAR where CXFFORMA=? and CXFCARAC=CARCLAVE order by CXFPOSIC",
            {ctx.Formato.trimmed()}};
}

void LeeDescripciones(KstrContexto& ctx) {
    EstadoHoja& h = ctx.Hoja;
    for (int i = 1; i <= h.NumColumnas(); ++i) {
        ColCarac& c = h.Columnas[size_t(i)];
        ado::Recordset rs;
        rs.Open("Select * from CAR where CARCLAVE=?", ctx.CnxConf, {c.Clave});
        if (rs.Eof()) {
            for (int k = 1; k <= 7; ++k) c.Desc[size_t(k)] = AjustaAncho(QString(20, '?'), 40);
            c.Unidad = "?????";
            continue;
        }
        for (int k = 1; k <= 7; ++k) {
            const int j = rs.IndiceCampo("CARDESC" + QString::number(k));
            c.Desc[size_t(k)] = AjustaAncho(j < 0 ? QString() : Cadena(rs.Value(j)), 40);
        }
        c.Unidad = TextoCampo(rs.Value("CARUNIDM"));
    }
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

QStringList SentenciasNuevaHoja(const QString& tipo, const EstadoHoja& h) {
    const SentenciasHoja s = SentenciasCreaHoja(tipo, h.HojaDatos, h.TablaLog, h.TablaAudit);
    QStringList r;
    for (const QString& x : {s.Datos, s.Indice, s.Log, s.Audit})
        if (!x.isEmpty()) r << x;
    return r;
}

ConsultaLista ConsultaBaseServidor(const QString& catalogo) {
    return {"Select name from sysdatabases where name=?", {catalogo}};
}

QString SentenciaCreaBase(const QString& catalogo) { return "CREATE DATABASE " + TablaSQL(kSqlServer, catalogo); }

bool UbicaAlmacenOK(KstrContexto& ctx) {
    UbicaHoja(ctx.Hoja, ctx.Cnx, ctx.Formato, ctx.Maquina, ctx.Producto);
    const EntornoHoja e = EntornoDe(ctx);
    const QString tipo = ctx.Cnx.TipoCnx;
    if (tipo == kJet4) return AlmacenJet(ctx, e);
    if (tipo == kSqlServer) return AlmacenSqlServer(ctx, e);
    if (tipo != kSybase9 && tipo != kInformix10)
        throw ErrorVB(ado::err::ArgumentoInvalido, "Unknown database kind " + tipo, "kstr2012");
    // The data catalog must exist on these servers: no database is created.
    if (!TablaServidorOK(ctx, e)) return false;
    if (tipo == kInformix10) PruebaFechasInformix(ctx);
    return true;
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
    return numero == err::ArchivoNoEncontrado || numero == 94 || numero == ado::err::ConversionValor;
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
    if (n == 3061 || n == ado::err::ElementoNoEncontrado) {
        extra = NotaCatalogoAntiguo(c, ctx.Lang);
    } else if (n == ado::err::ErrorEnComando) {
        f.texto = TextoError(kLugarApertura, e) + "\nSQL Date Format " + c.FormatoFecha;
        f.estilo = mb::Exclamation;
        return f;
    } else if (n == ado::err::TipoNoCoincide) {
        f.texto = TextoError(kLugarApertura, e) + "\nSQL Date Format yyyymmdd";
        f.estilo = mb::Exclamation;
        return f;
    } else if (n == kPermisoDenegado) {
        extra = ctx.Lang.T(18, 4) + "\n\n" +
                QStringList{ctx.Dir.DirPrograma, ctx.Dir.DirParam, ctx.Dir.DirCCC, c.DirConf, c.DirDatos, c.DirImagen}
                    .join("\n");
        f.termina = true;
    }
    f.texto = TextoError(kLugarApertura, e, extra);
    return f;
}

bool PasaPorAltoCierre(long numero) {
    return numero == 91 || numero == ado::err::OperacionNoPermitida || numero == 3420 || numero == 3426 ||
           numero == ado::err::ObjetoCerrado || numero == ado::err::FilaNoEncontrada;
}

QString MensajeFallaCierre(const ErrorVB& e, const KstrContexto& ctx) {
    QString t = TextoError(kLugarCierre, e) + "\n";
    if (e.Numero() == 430) t += "\n\n" + ctx.Lang.T(86, 0);
    return t;
}

}  // namespace kstr
