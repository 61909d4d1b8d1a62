#pragma once
// The global records of the main program, in one object so a test can build a fresh one.
// Windows and routines read it; the start-up and the settings readers fill it.
#include "core/base/EnviaCorreo.h"
#include "core/base/Reloj.h"
#include "core/db/Conexion.h"
#include "core/settings/Configuracion.h"
#include "core/sheet/EstadoHoja.h"
#include "core/settings/Idioma.h"
#include "core/settings/PoderUsu.h"
#include "core/settings/Registros.h"
#include "core/settings/Turnos.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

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
    QString ArchivoAyuda;  // the user manual: DirPrograma + its name (text 43 of table 1)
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
    // Raised to make a chart window skip its next redraw (after its own message).
    bool SaltaRedibujo = false;
    // The "?key " form of SeleData.Columnas on the open sheet.
    QString ListaColumnas;
    TurnosRec Turnos;
    LargosClaveRec LargosClave;
    // The configuration database, opened by the main window and kept for the whole run, and
    // the clone of the open sheet's rows that report and chart windows read.
    ado::Connection CnxConf;
    ado::Recordset RsHoja;
    // Current selection of the main window and the current user's rights.
    QString Usuario, Estacion, Maquina, Producto, Formato;
    PoderUsu Poder;
    QString MascaraGraficas, MascaraReportes;
    bool RenglonNuevo = false;   // a new row is being started: the timed refresh skips a tick
    // Kinds of reaction text the reader shows.
    bool AvisoInfo = false, AvisoLimites = false, AvisoCorridas = false, AvisoAdhesion = false;
    // Keys accepted in the multi-selection list; each keeps its content until the next
    // accepted selection of its kind.
    QStringList ListaFormatos, ListaMaquinas, ListaProductos;
    int NumFormatos() const { return int(ListaFormatos.size()); }
    int NumMaquinas() const { return int(ListaMaquinas.size()); }
    int NumProductos() const { return int(ListaProductos.size()); }
    // Rebuilds the expanded column list after SeleData.Columnas is read (set by the analysis code).
    std::function<void(KstrContexto&)> ExpandeColumnas;
    // The open data sheet: its tables, column records and limit history.
    EstadoHoja Hoja;

    // Descriptions of the chosen station, machine and product in languages 1..7 (index 0 unused)
    // and their map pictures in the picture folder.
    std::array<QString, 8> DescEstacion, DescMaquina, DescProducto;
    QString MapaEstacion = "Blank.jpg", MapaMaquina = "Blank.jpg", MapaProducto = "Blank.jpg";
    // Review bit of the current user on the current machine and product (16, 32, 64, 128 or 0).
    int16_t BitRevision = 0;
    // The current user's own name and mail address, and the column range his rights allow.
    QString NombreUsuario, EmailUsuario;
    int16_t ColIniUsu = 0, ColFinUsu = 0;
    // Wrong passwords typed per user key since the last success, for the whole run.
    QHash<QString, int> FallosClave;
    // The open sheet's format descriptions (1..7), the program's own connection to the sheet's
    // database, and the earliest row dates changed since the last range and status monitors
    // (31 December 2999: none).
    std::array<QString, 8> DescFormato;
    ado::Connection CnxDatos;
    // The windows and operations this program links (registered by its main()), and its
    // unattended mail.
    VentanasPrograma Ventanas;
    EnviaCorreo Correo;
    // The program's clock: the system clock unless a test puts its own.
    Reloj* RelojPropio = nullptr;
    Reloj& Hora() const { return RelojPropio ? *RelojPropio : RelojDelSistema(); }
    // Copy and paste of characteristic settings: the keys the last copy remembered and those
    // of the settings editor that loaded or pasted last; empty at start, kept for the run.
    QString CopiaMaquina, CopiaProducto, CopiaCaracteristica;
    QString DestinoMaquina, DestinoProducto, DestinoCaracteristica;
    QDateTime FechaCambioRangos{QDate(2999, 12, 31), QTime(0, 0)};
    QDateTime FechaCambioMonitor{QDate(2999, 12, 31), QTime(0, 0)};
    // Hands an exported report to the mail window; empty when the build has none.
    std::function<void(const QString& archivo)> AbreMail;
    // Exit status a command-line mode leaves: 0 unless it failed.
    int EstadoModo = 0;
};

// The settings files of the context's settings folder (see the core readers): LeeConf also
// sets the grid colours and rebuilds the expanded column list; on an error it shows the box
// naming the file and answers false, and the caller ends the program.
bool LeeConf(KstrContexto& ctx);
// Rewrites GRAFPARM.ZUL / SELEDATA.ZUL of the context; errors reach the caller.
void GrabaConf(const KstrContexto& ctx);
void GrabaSeleData(const KstrContexto& ctx);

}  // namespace kstr
