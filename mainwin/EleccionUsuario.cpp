#include "mainwin/EleccionUsuario.h"

#include "core/base/Rutinas.h"
#include "core/db/LecturaCatalogo.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kstr {

namespace {
const QString kLugar = QStringLiteral("KSTRMain. ComboOper_Close.");
const QString kFilaUsuario = QStringLiteral("Select * from USU where USUCLAVE=?");

int16_t Columna16(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

QDateTime FechaInicio(const QVariant& v) {
    if (v.isValid() && !v.isNull()) {
        if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) return v.toDateTime();
        if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) return QDateTime(v.toDate(), QTime(0, 0));
        const QDateTime d = FechaDeTexto(v.toString());
        if (d.isValid()) return d;
    }
    return QDateTime(QDate(2011, 8, 1), QTime(0, 0));
}

int Estado(const QVariant& v) {
    const QString s = TextoCampo(v);
    if (s.isEmpty()) return 0;
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : -1;
}
}  // namespace

QString ConsultaUsuario(const QString& clave) { return TextoConsulta(kFilaUsuario, {clave.trimmed()}); }

std::optional<FilaUsuario> LeeFilaUsuario(ado::Connection& cnx, const QString& clave) {
    ado::Recordset rs;
    rs.Open(kFilaUsuario, cnx, {clave.trimmed()});
    if (rs.Eof()) return std::nullopt;
    FilaUsuario f;
    auto tx = [&](const char* c) { return TextoCampo(rs.Value(QLatin1String(c))); };
    f.Clave = tx("USUCLAVE");
    f.Descr = tx("USUDESCR");
    f.Sstat = Estado(rs.Value("USUSSTAT"));
    f.Contr = tx("USUCONTR");
    f.Begin = FechaInicio(rs.Value("USUBEGIN"));
    f.Email = tx("USUEMAIL");
    f.Profi = tx("USUPROFI");
    f.Grafi = tx("USUGRAFI");
    f.Repor = tx("USUREPOR");
    f.Poder = tx("USUPODER");
    f.TWMod = NumeroCampo(rs.Value("USUTWMOD"));
    f.RColI = NumeroCampo(rs.Value("USURCOLI"));
    f.RColF = NumeroCampo(rs.Value("USURCOLF"));
    f.Estac = tx("USUESTAC");
    return f;
}

DerechosUsuario DerechosDe(const FilaUsuario& propia, const FilaUsuario* perfil) {
    auto texto = [&](QString FilaUsuario::*c) {
        return perfil && !(perfil->*c).isEmpty() ? perfil->*c : propia.*c;
    };
    auto numero = [&](std::optional<double> FilaUsuario::*c) {
        const std::optional<double> v = perfil && (perfil->*c) ? perfil->*c : propia.*c;
        return v.value_or(0);
    };
    DerechosUsuario d;
    d.Grafi = texto(&FilaUsuario::Grafi);
    d.Repor = texto(&FilaUsuario::Repor);
    d.Poder = texto(&FilaUsuario::Poder);
    d.TWMod = numero(&FilaUsuario::TWMod);
    d.ColIni = Columna16(numero(&FilaUsuario::RColI));
    d.ColFin = Columna16(numero(&FilaUsuario::RColF));
    return d;
}

ResultadoEleccion EligeUsuario(KstrContexto& ctx, const QString& clave, const PideClave& pide) {
    Interaccion& ui = *ctx.ui;
    ResultadoEleccion r;
    try {
        const std::optional<FilaUsuario> fila = LeeFilaUsuario(ctx.CnxConf, clave);
        if (!fila) {
            ui.Mensaje("EOF in " + ConsultaUsuario(clave) + "\n", mb::OK);
            return r;
        }
        if (!fila->Estac.isEmpty()) ctx.Estacion = fila->Estac;
        if (fila->Sstat != 0) {
            ui.Mensaje(clave + "\r\n" + ctx.Lang.T(8, 8), mb::Critical);
            return r;
        }
        if (!fila->Contr.isEmpty() && !(pide && pide(clave, fila->Contr, fila->Begin))) return r;

        std::optional<FilaUsuario> perfil;
        if (!fila->Profi.isEmpty() && fila->Profi != clave.trimmed()) {
            perfil = LeeFilaUsuario(ctx.CnxConf, fila->Profi);
            if (!perfil) ui.Mensaje(ConsultaUsuario(fila->Profi) + "\nUser Profile Not Found", mb::Exclamation);
        }
        const DerechosUsuario d = DerechosDe(*fila, perfil ? &*perfil : nullptr);
        ctx.Usuario = clave;
        ctx.NombreUsuario = fila->Descr;
        ctx.EmailUsuario = fila->Email;
        ctx.MascaraGraficas = d.Grafi;
        ctx.MascaraReportes = d.Repor;
        ctx.Poder = PoderDeCadena(d.Poder, d.TWMod);
        ctx.ColIniUsu = d.ColIni;
        ctx.ColFinUsu = d.ColFin;
        r.Aceptado = true;
        if (perfil) r.Perfil = fila->Profi;
    } catch (const ErrorVB& e) {
        ui.Mensaje(TextoError(kLugar, e,
                              e.Numero() == ado::err::ElementoNoEncontrado ? NotaCatalogoAntiguo(ctx.Cnx, ctx.Lang)
                                                                           : QString()),
                   mb::Critical);
        r = {};
    } catch (const std::exception& e) {
        ui.Mensaje(TextoError(kLugar, e), mb::Critical);
        r = {};
    }
    return r;
}

MenusConfiguracion MenusDeConfiguracion(const PoderUsu& p) {
    MenusConfiguracion m;
    m.MDataBase = m.MImpre = m.MTurnos = m.MIdioma = p.Configurar;
    m.MDirectorios = p.Configurar || p.Varios;
    m.MMapa = p.EditaMapa;
    m.MConfig = m.MDataBase || m.MImpre || m.MTurnos || m.MIdioma || m.MDirectorios || m.MMapa;
    m.MVarios = p.Varios;
    return m;
}

EntradasHoja EntradasDeHoja(const PoderUsu& poder, const QString& mascaraGraficas, const QString& mascaraReportes,
                            int nivelSeguridad) {
    EntradasHoja e;
    for (int i = 1; i <= 8; ++i) e.Reportes[size_t(i)] = PosicionActiva(mascaraReportes, i);
    for (int i = 1; i <= 29; ++i) {
        e.Graficas[size_t(i)] = PosicionActiva(mascaraGraficas, i);
        e.Botones[size_t(i)] = e.Graficas[size_t(i)] && !poder.Monitor;
    }
    e.bConf = poder.Configurar;
    e.MBorrar = poder.Modifica;
    e.MInsertar = e.MImpPorta = e.MCopiar = e.MImpArch = poder.Captura;
    e.MOrdenar = nivelSeguridad < 2;
    return e;
}

QString FotoUsuario(const QString& dirImagen, const QString& usuario) {
    const QString k = usuario.trimmed();
    // A key is a file name in the picture folder, never a path.
    if (ClaveEsNombre(k)) {
        const QString propia = BuscaArchivo(dirImagen + k + ".jpg");
        if (QFileInfo(propia).isFile()) return propia;
    }
    return BuscaArchivo(dirImagen + "User.jpg");
}

}  // namespace kstr
