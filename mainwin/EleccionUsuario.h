#pragma once
// The choice of a user in the main window's user list, without widgets: the user's row is
// read, a blocked user refused, the password checked through the password dialog, and the
// user's rights taken from his own row or from his profile user's; then what the rights
// switch in the main window (the configuration menus) and the user's photo.
#include "mainwin/Contexto.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace kstr {

// The values of a user's USU row that the choice reads. Texts are trimmed; an empty column
// gives "" or no value.
struct FilaUsuario {
    QString Clave, Descr, Contr, Email, Profi, Grafi, Repor, Poder, Estac;
    int Sstat = 0;             // status: 0 may log in, 1 blocked, 2 and more never listed; -1 no number
    QDateTime Begin;           // 1 August 2011 when the column holds no date
    std::optional<double> TWMod, RColI, RColF;
};

// Display text of the query of user `clave`'s row, as the messages quote it.
QString ConsultaUsuario(const QString& clave);
// Reads user `clave`'s row (key trimmed, bound as a parameter); nullopt when there is none.
// Database failures (a missing column: 3265) throw ErrorVB.
std::optional<FilaUsuario> LeeFilaUsuario(ado::Connection& cnx, const QString& clave);

// The rights in force for user `propia`: his own, or, column by column, those of his profile
// user `perfil` where that row's column is not empty.
struct DerechosUsuario {
    QString Grafi, Repor, Poder;
    double TWMod = 0;
    int16_t ColIni = 0, ColFin = 0;
};
DerechosUsuario DerechosDe(const FilaUsuario& propia, const FilaUsuario* perfil);

// Shows the password dialog for user `clave` with stored form `guardada` and USUBEGIN
// `inicio`; true when the user is accepted.
using PideClave = std::function<bool(const QString& clave, const QString& guardada, const QDateTime& inicio)>;

struct ResultadoEleccion {
    bool Aceptado = false;
    QString Perfil;   // the profile user whose rights apply, "" for his own
};

// Takes user `clave` (the chosen row's key, "" when none) as the current user. A missing row,
// a blocked user (status other than 0) or a refused password shows its message through
// ctx.ui and leaves the previous user and his rights as they were (ctx.Estacion takes the
// user's remembered station as soon as the row is read). On acceptance ctx.Usuario,
// NombreUsuario, EmailUsuario, Poder, MascaraGraficas, MascaraReportes, ColIniUsu and
// ColFinUsu are set. Failures are reported as the user list's close and answer not accepted.
ResultadoEleccion EligeUsuario(KstrContexto& ctx, const QString& clave, const PideClave& pide);

// Enabled state of the configuration menus for a user's rights.
struct MenusConfiguracion {
    bool MDataBase = false, MImpre = false, MTurnos = false, MIdioma = false;
    bool MDirectorios = false, MMapa = false, MConfig = false, MVarios = false;
    bool operator==(const MenusConfiguracion&) const = default;
};
MenusConfiguracion MenusDeConfiguracion(const PoderUsu& p);

// What the user's rights switch once a sheet is open: report entry i (1..8) by character i of
// the report mask, chart entry i (1..29) by character i of the chart mask, its button too
// unless the user works in monitor mode, the characteristic settings button by the right to
// configure, and the row and data entries by the rights to change and to enter data.
struct EntradasHoja {
    std::array<bool, 9> Reportes{};     // 1..8: MRHoja MXSR MCert MRPareto MBitacoras MDefectos MRHabilidad MRAuditoria
    std::array<bool, 30> Graficas{};    // 1..29
    std::array<bool, 30> Botones{};     // 1..29
    bool bConf = false;
    bool MBorrar = false;                                               // Modifica
    bool MInsertar = false, MImpPorta = false, MCopiar = false, MImpArch = false;   // Captura
    bool MOrdenar = false;                                              // normal security only
};
EntradasHoja EntradasDeHoja(const PoderUsu& poder, const QString& mascaraGraficas, const QString& mascaraReportes,
                            int nivelSeguridad);

// The photo of user `usuario`: <dirImagen><key>.jpg when that file exists, else
// <dirImagen>User.jpg.
QString FotoUsuario(const QString& dirImagen, const QString& usuario);

}  // namespace kstr
