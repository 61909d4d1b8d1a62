#pragma once
// The schema of the configuration database (the catalog: sixteen tables) and of the local
// work database KSTRWORK.MDB, kept in one place as data: the embedded files are created from
// it, and the server statements and the converter read the same model.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
}

enum class TipoModelo { Texto, Memo, Entero16, Entero32, Simple, Doble, Fecha, SiNo };

struct ColumnaModelo {
    QString nombre;
    TipoModelo tipo;
    int ancho = 0;            // characters of a text
    bool requerido = false;   // NOT NULL
    QString predeterminado;   // default as an SQL expression of the embedded engine, empty = none
};

struct TablaModelo {
    QString nombre;
    std::vector<ColumnaModelo> columnas;
    QStringList clave;        // primary key columns, empty = none
    QString nombreClave;      // constraint name of a composite key
};

// USU, EST, MAQ, PRO, FRM, CAR, TEX, INS, AXC, EXU, MXE, PXM, FXP, CXF, CXP, ESP.
const std::vector<TablaModelo>& EsquemaConfiguracion();
// INFORME, CERTIFI, BR5, FORMULA.
const std::vector<TablaModelo>& EsquemaTrabajo();
// COMPUERTOS, COMCANALES, COMCONFI: the acquisition configuration database (TavConf2012.mdb).
const std::vector<TablaModelo>& EsquemaAdquisicion();
const TablaModelo* TablaDelModelo(const QString& nombre);

// The channel and clock tables of the three routers (Excel, SQL, DDE, in this order) in the
// acquisition configuration database, beside the station's tables, and their clock counts.
struct ModeloRuteador {
    QString canales, relojes;
    int numRelojes;
};
const std::vector<ModeloRuteador>& ModelosRuteador();
// XLSCONFI, XLSRELOJ, SQLCONFI, SQLRELOJ, DDECONFI, DDERELOJ.
const std::vector<TablaModelo>& EsquemaRuteadores();
// Creates in `cnx` (an embedded acquisition configuration database) each router table it
// lacks, a new clock table with its clock rows 1..n and no interval; tables already there
// are left as they are. Answers the names of the tables made, in one transaction.
QStringList AseguraTablasRuteadores(ado::Connection& cnx);

// CREATE TABLE statement of a model table for kind `tipo` ("[JET4]" the embedded engine's
// form; "[SQLSERVER]" and "[SYBASE9]" the server mapping); empty for other kinds.
QString SentenciaCreacion(const QString& tipo, const TablaModelo& t);

// Creates the empty configuration database (or work database) at `ruta`, which must not
// exist, with `claveBD` as its database password. Throws ErrorVB on failure; a half-made
// file is removed.
void CreaBaseConfiguracion(const QString& ruta, const QString& claveBD);
void CreaBaseTrabajo(const QString& ruta, const QString& claveBD);
// The acquisition configuration database holds the station's tables and the routers'.
void CreaBaseAdquisicion(const QString& ruta, const QString& claveBD);

// Adds user `clave` (trimmed, upper case) with name `nombre` and the password hash
// `hashClave` (see HashClaveInicial); the other columns take their new-row values.
void NuevoUsuario(ado::Connection& cnx, const QString& clave, const QString& nombre, const QString& hashClave);

// ---- data sheets ----

// The six fixed columns every sample table starts with, in order.
const QStringList& CamposFijosHoja();

// Statements that make the sample table `Datos` of a new embedded sheet: N counting from 1
// as key PKey_N, FECHA, TURNO, OPERADOR required, BITACORA, FLAGS, and the index Fecha_N.
QStringList SentenciasModeloHoja();
// Creates the model sheet file (MDBBASICA.MDB) at `ruta`, which must not exist, without a
// database password. Throws ErrorVB on failure; a half-made file is removed.
void CreaModeloHoja(const QString& ruta);

// The statements that create a sheet's sample, log and audit tables on server kind `tipo`
// (table names as given, already passed through TablaSQL), and the index of the sample table
// (empty on "[INFORMIX10]", whose first renumbering makes it). Empty for other kinds.
struct SentenciasHoja {
    QString Datos, Indice, Log, Audit;
};
SentenciasHoja SentenciasCreaHoja(const QString& tipo, const QString& hojaDatos, const QString& tablaLog,
                                  const QString& tablaAudit);
// CREATE TABLE of the change-log table `nombre` as the log writer makes it when missing.
QString SentenciaCreaLog(const QString& tipo, const QString& nombre);

}  // namespace kstr
