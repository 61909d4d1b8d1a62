#pragma once
// The global records of the main program, in one object so a test can build a fresh one.
// Windows and routines read it; the start-up and the settings readers fill it.
#include "core/Conexion.h"
#include "core/Idioma.h"
#include "core/PoderUsu.h"
#include "core/Registros.h"
#include "core/Turnos.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace kstr {

struct CarpetasRec {
    QString DirPrograma;   // program folder, ending in "/"
    QString DirParam;      // DirPrograma + "ZUL/"
    QString DirCCC;        // DirPrograma + "CCC/"
    QString ArchivoAyuda;  // DirPrograma + "KSTR.HLP"
    QString BaseConf = "KSTR2012";
};

// Widths of the master keys; list entries and captions that begin with a key are cut to it.
struct LargosClaveRec {
    int Usuario = 8, Estacion = 4, Maquina = 8, Producto = 16, Formato = 8, Caracteristica = 8;
};

struct KstrContexto {
    explicit KstrContexto(Interaccion& i) : ui(&i) {}

    Interaccion* ui;
    QStringList Argumentos;        // command line after the program name, joined by blanks

    CarpetasRec Dir;
    TablaIdioma Lang;
    QString NombreEmpresa;
    InstalacionRec Inst;
    ConexionRec Cnx;

    GrafParmRec GrafParm;
    SeleDataRec SeleData;
    ParamImpreRec ParamImpre;
    PaletaRec Paleta;
    std::array<uint32_t, 6> ColoresFondo{};   // 1..5
    std::array<uint32_t, 6> ColoresFrente{};  // 1..5
    VisoresRec Visores;
    int TipoGrafica = 1;
    TurnosRec Turnos;
    LargosClaveRec LargosClave;
    // Rebuilds the expanded column list after SeleData.Columnas is read (set by the analysis code).
    std::function<void(KstrContexto&)> ExpandeColumnas;

    // The configuration database, opened by the main window and kept for the whole run.
    ado::Connection CnxConf;
    // Current selection of the main window's lists (keys as the catalog holds them).
    QString Usuario, Estacion, Maquina, Producto, Formato;
    // Descriptions of the chosen station, machine and product in languages 1..7 (index 0 unused)
    // and their map pictures in the picture folder.
    std::array<QString, 8> DescEstacion, DescMaquina, DescProducto;
    QString MapaEstacion = "Blank.jpg", MapaMaquina = "Blank.jpg", MapaProducto = "Blank.jpg";
    // Review bit of the current user on the current machine and product (16, 32, 64, 128 or 0).
    int16_t BitRevision = 0;
    // The current user's name, mail address and rights (from his profile user when he has one).
    QString NombreUsuario, EmailUsuario;
    PoderUsu Poder;
    QString MascaraGraficas, MascaraReportes;
    int16_t ColIniUsu = 0, ColFinUsu = 0;
    // Wrong passwords typed per user key since the last success, for the whole run.
    QHash<QString, int> FallosClave;
};

}  // namespace kstr
