#include "core/sheet/AlmacenHoja.h"

#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/db/LecturaCatalogo.h"
#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/ImportaLegado.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFileInfo>

namespace kstr {

namespace {

const QString kLugarApertura = QStringLiteral("KSTRMain. ComboForm_Close.");

QString Cadena(const QVariant& v) { return TextoCampo(v, false); }

bool SiguePregunta(const EntornoHoja& e, const QString& nombre) {
    return e.ui->Mensaje(nombre + "\n\n" + e.T(40, 0), mb::OKCancel | mb::Question) == Respuesta::OK;
}

// The creation statements on the sheet's own database, then its check without questions.
bool CreaTablasServidor(EstadoHoja& h, ado::Connection& cnxDatos, const EntornoHoja& e) {
    for (const QString& s : SentenciasNuevaHoja(e.Cnx->TipoCnx, h)) cnxDatos.Execute(s);
    cnxDatos.Close();
    return VerifyStructOK(h.RutaHoja, false, true, h, cnxDatos, e);
}

// An existing table is checked (asking first); a missing one is created once the user agrees.
bool TablaServidorOK(EstadoHoja& h, ado::Connection& cnxDatos, const EntornoHoja& e) {
    const QString tipo = e.Cnx->TipoCnx;
    if (!OpenDBOK(e.Cnx->StrCnxDatos, cnxDatos, *e.Cnx, *e.ui, *e.Lang)) return false;
    if (TablaExiste(cnxDatos, tipo, TablaSQLReverse(h.HojaDatos))) {
        cnxDatos.Close();
        return VerifyStructOK(h.RutaHoja, true, true, h, cnxDatos, e);
    }
    if (!SiguePregunta(e, h.RutaHoja)) {
        cnxDatos.Close();
        return false;
    }
    return CreaTablasServidor(h, cnxDatos, e);
}

bool AlmacenJetEnCarpeta(EstadoHoja& h, const ClavesHoja& k, ado::Connection& cnxDatos, const EntornoHoja& e);

// The sheet's folders are made for the sheet; when the sheet is not made after all (the
// question answered Cancel, a failure), the folders made here go again (only when empty).
bool AlmacenJet(EstadoHoja& h, const ClavesHoja& k, ado::Connection& cnxDatos, const EntornoHoja& e) {
    const QString base = Slash(e.Cnx->DirDatos) + k.Formato.trimmed();
    const QString maquina = base + "/" + k.Maquina.trimmed();
    const bool habiaBase = QDir(base).exists(), habiaMaquina = QDir(maquina).exists();
    const bool ok = AlmacenJetEnCarpeta(h, k, cnxDatos, e);
    if (!ok) {
        if (!habiaMaquina) QDir().rmdir(maquina);
        if (!habiaBase) QDir().rmdir(base);
    }
    return ok;
}

bool AlmacenJetEnCarpeta(EstadoHoja& h, const ClavesHoja& k, ado::Connection& cnxDatos, const EntornoHoja& e) {
    const QString base = Slash(e.Cnx->DirDatos) + k.Formato.trimmed();
    if (!CreaDir(base, *e.ui) || !CreaDir(base + "/" + k.Maquina.trimmed(), *e.ui)) return false;
    const QString ruta = h.RutaHoja;
    const QFileInfo fi(BuscaArchivo(ruta));
    if (fi.exists() && !fi.isHidden()) return VerifyStructOK(ruta, true, true, h, cnxDatos, e);
    if (fi.exists()) {
        e.ui->Mensaje(kLugarApertura + "\n\n" + ruta + "\n\n" + e.T(17, 4), mb::Exclamation);
        return false;
    }
    return Version2012OK(ruta, ArchivoLegado(*e.Cnx, k.Formato, k.Maquina, k.Producto, 'd'),
                         ArchivoLegado(*e.Cnx, k.Formato, k.Maquina, k.Producto, 'b'), h, cnxDatos, e);
}

bool AlmacenSqlServer(EstadoHoja& h, ado::Connection& cnxDatos, const EntornoHoja& e) {
    const QString catalogo = e.Cnx->Catalogo + "DATA";
    ado::Connection maestra;
    if (!OpenDBOK(ConnStr(*e.Cnx, "Master"), maestra, *e.Cnx, *e.ui, *e.Lang)) return false;
    const ConsultaLista q = ConsultaBaseServidor(catalogo);
    bool existe;
    {
        ado::Recordset rs;
        rs.Open(q.Sql, maestra, q.Parametros);
        existe = !rs.Eof();
    }
    if (existe) {
        maestra.Close();
        return TablaServidorOK(h, cnxDatos, e);
    }
    if (!SiguePregunta(e, e.Cnx->ServidorDSN + "/" + catalogo)) return false;
    maestra.Execute(SentenciaCreaBase(catalogo));
    maestra.Close();
    if (!OpenDBOK(e.Cnx->StrCnxDatos, cnxDatos, *e.Cnx, *e.ui, *e.Lang)) return false;
    return CreaTablasServidor(h, cnxDatos, e);
}

// Informix keeps dates in the pattern of the settings: a refused literal shows which one.
void PruebaFechasInformix(const EstadoHoja& h, ado::Connection& cnxDatos, const EntornoHoja& e) {
    if (!OpenDBOK(e.Cnx->StrCnxDatos, cnxDatos, *e.Cnx, *e.ui, *e.Lang)) return;
    const QDateTime d(QDate(2000, 12, 13), QTime(0, 0));
    {
        ado::Recordset rs;
        rs.Open("Select Fecha from " + h.HojaDatos + " where Fecha >=" +
                    FechaHoraSQL(e.Cnx->TipoCnx, d, d, e.Cnx->FormatoFecha),
                cnxDatos);
    }
    cnxDatos.Close();
}

}  // namespace

int LeeColumnasFormato(EstadoHoja& h, const QString& formato, const EntornoHoja& e) {
    h.Columnas.assign(1, ColCarac{});
    ado::Recordset rs;
    rs.Open("Select CXFCARAC,CXFPOSIC,CXFANCHO from CXF, CAR where CXFFORMA=? and CXFCARAC=CARCLAVE order by CXFPOSIC",
            *e.CnxConf, {formato.trimmed()});
    for (; !rs.Eof(); rs.MoveNext()) {
        ColCarac c;
        c.Clave = TextoCampo(rs.Value(0));
        c.Posic = int16_t(NumeroCampo(rs.Value(1)).value_or(0));
        AnchoDeClase(c, rs.Value(2));
        h.Columnas.push_back(c);
    }
    h.CamposHoja = CamposHojaDe(e.Cnx->TipoCnx, h);
    return h.NumColumnas();
}

void LeeDescripciones(EstadoHoja& h, const EntornoHoja& e) {
    for (int i = 1; i <= h.NumColumnas(); ++i) {
        ColCarac& c = h.Columnas[size_t(i)];
        ado::Recordset rs;
        rs.Open("Select * from CAR where CARCLAVE=?", *e.CnxConf, {c.Clave});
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

bool UbicaAlmacenOK(EstadoHoja& h, const ClavesHoja& k, ado::Connection& cnxDatos, const EntornoHoja& e) {
    UbicaHoja(h, *e.Cnx, k.Formato, k.Maquina, k.Producto);
    const QString tipo = e.Cnx->TipoCnx;
    if (tipo == kJet4) return AlmacenJet(h, k, cnxDatos, e);
    if (tipo == kSqlServer) return AlmacenSqlServer(h, cnxDatos, e);
    if (tipo != kSybase9 && tipo != kInformix10)
        throw ErrorVB(ado::err::ArgumentoInvalido, "Unknown database kind " + tipo, "kstr2012");
    // The data catalog must exist on these servers: no database is created.
    if (!TablaServidorOK(h, cnxDatos, e)) return false;
    if (tipo == kInformix10) PruebaFechasInformix(h, cnxDatos, e);
    return true;
}

}  // namespace kstr
