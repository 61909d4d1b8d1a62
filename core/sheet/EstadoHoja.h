#pragma once
// What a program holds of the data sheet it works on: the column record of each
// characteristic, the limit history of each column, and the names of the sheet's tables.
// The main program keeps one in its context; the acquisition programs keep their own.
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"
#include "core/sheet/OpenDat.h"
#include "core/settings/Registros.h"
#include "platform/Interaccion.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
}

struct KstrContexto;

// Settings of one characteristic column for the current machine and product. Fixed texts
// (marked "n chars") are kept padded with blanks to exactly n characters.
struct ColCarac {
    QString Clave;
    std::array<QString, 8> Desc;   // 1..7 by language, 40 chars each
    QString Origen;                // "MP", "*P", "M*", "**"; empty without a catalog row
    int16_t Ancho = 0;             // width class 1..3
    int16_t Largo = 0;             // 9, 14 or 30 characters
    QString Unidad;
    int16_t Posic = 0;
    int16_t Decim = 0;
    QString FmtDato;               // 7 chars
    QString FmtEstad;
    QString Anali;                 // 1 char: V, A numeric; D pass/fail; L number or text
    QString ClaveAnali;
    QString Limit;                 // 1 char: B both, S upper, I lower, N none
    double LimSupE = 0, LimMedE = 0, LimInfE = 0;   // specification limits in force now
    double LimSupN = 0, LimMedN = 0, LimInfN = 0;   // control limits in force now
    double LimSupR = 0, LimInfR = 0;                // range chart
    double LimSupC = 0, LimInfC = 0;                // capture
    QString Etapa;                 // 1 char: "C" stored limits, "H" computed from the data
    double CpMin = 0;
    int16_t TSubG = 0;
    QString Captura;               // 1 char: M by hand, A instrument, C formula
    double Costo = 0;
    int16_t NMues = 0;
    QString Catal;
    int16_t Puerto = 0;
    QString Equipo;
    // Instrument link of an automatic column.
    QString TipoCom;
    QString Parametros;            // empty: the column has no connection
    int16_t Handshake = 0;
    bool RTS = false;
    int16_t Buffer = 0;
    int16_t Umbral = 0;
    QString Host;
    int32_t PuertoTCP = 0;
    QString TextoInicial;
    QString TextoPide;
    int16_t PosInicio = 0;
    int16_t CodigoFin = 0;
    QString TablaTID;
    QString Canal;                 // 3 chars
    bool Multicanal = false;
    QString TeclaFinal;
    QString Replica;
    QString Formu;
    int16_t Criti = 0;
    QString Avi01, Avi02, Avi03, InfOp;
    float CoorX = 0, CoorY = 0;
};

// One dated row of the limit history: in force from Fecha on.
struct HistEsp {
    QDateTime Fecha;
    double LimInfE = 0, LimMedE = 0.5, LimSupE = 1;
    double LimInfN = 0, LimMedN = 0.5, LimSupN = 1;
};

// The history of every column, newest entry first; index ColAbs (entry 0 unused).
struct TablaSpecsRec {
    std::vector<std::vector<HistEsp>> Columna;
};

// The open sheet.
struct EstadoHoja {
    QString Formato, Maquina, Producto;   // keys of the sheet (format and machine trimmed)
    QString HojaDatos, TablaLog, TablaAudit;
    QString CamposHoja;                   // "N,Fecha,Turno,Operador,Bitacora,Flags" + "," + quoted keys
    QString RutaHoja;                     // how messages name the sheet (file, or server/catalog/table)
    std::vector<ColCarac> Columnas = std::vector<ColCarac>(1);   // 1..NumColumnas; 0 unused
    TablaSpecsRec TablaSpecs;
    // The compiled formula of each calculated column, made when the sheet opens (1..NumColumnas;
    // empty for other columns and for a formula naming a column the sheet lacks).
    std::vector<QString> FormulaCompilada;

    int NumColumnas() const { return int(Columnas.size()) - 1; }
};

// What the sheet routines need of the program that calls them. Each routine says which
// members it reads; the pointers it reads must be set.
struct EntornoHoja {
    Interaccion* ui = nullptr;
    const TablaIdioma* Lang = nullptr;
    ConexionRec* Cnx = nullptr;            // kind, StrCnxDatos, DirDatos, database password
    ado::Connection* CnxConf = nullptr;    // the configuration database, open
    const VisoresRec* Visores = nullptr;   // document folders by extension
    QString DirPrograma;                   // ends in "/"; the model sheet file lives there
    QString BaseConf = "KSTR2012";
    QString Usuario;                       // user key of change-log rows
    EntornoDat Dat;                        // how legacy files are opened
    int ReintentosBloqueo = 20;            // repeats of a statement refused as locked
    // Called before each step of long work on a sheet with a short description; may be empty.
    std::function<void(const QString&)> Avance;

    // The records of `ctx`; `cnxConf` is the program's configuration connection.
    static EntornoHoja De(KstrContexto& ctx, ado::Connection& cnxConf, const QString& usuario);
    QString T(int item, int tabla) const { return Lang ? Lang->T(item, tabla) : QString(); }
};

}  // namespace kstr
