#pragma once
// Connection settings of a program (database kind, folders, server), the connection strings
// built from them, and the settings file KTDirec.ZUL that holds them.
#include <QString>

namespace kstr {

// Database kind tags, compared as exact upper-case texts.
inline const QString kJet4 = "[JET4]";
inline const QString kSqlServer = "[SQLSERVER]";
inline const QString kSybase9 = "[SYBASE9]";
inline const QString kInformix10 = "[INFORMIX10]";

struct ConexionRec {
    QString TipoCnx = kJet4;   // active kind tag
    QString DirImagen;         // picture folder, ending in "/"
    QString DirConf;           // folder of the Jet configuration database, ending in "/"
    QString DirDatos;          // root folder of the Jet data sheets, ending in "/"
    QString ServidorDSN;       // server name
    QString Catalogo;          // configuration catalog on a server
    QString UsuarioBD;         // login name on a server
    QString ClaveBD;           // database password; never written to a file or message
    QString FormatoFecha;      // date format of Informix date literals
    QString StrCnxConf;        // configuration database
    QString StrCnxDatos;       // open data sheet's database
    QString StrCnxWork;        // local work database, always of kind [JET4]
};

// Connection string of `baseDatos` (a file path for [JET4], a catalog name for the server
// kinds) for the active kind; empty for an unknown kind.
QString ConnStr(const ConexionRec& c, const QString& baseDatos);
// The same for an explicit kind.
QString ConnStr(const ConexionRec& c, const QString& tipo, const QString& baseDatos);
// The connection string with the value of its password item shown as asterisks.
QString MascaraClave(const QString& strCnx);
// The connection string with the values of its password items left empty, for a program
// started outside the suite: it takes the password from the environment variable below.
QString CnxSinClave(const QString& strCnx);
inline const QString kEntornoClaveBD = "KSTR_CLAVEBD";
// The value of item `nombre` ("Data Source", "Password" ...) of a connection string.
QString ItemCnx(const QString& strCnx, const QString& nombre);
// The connection string with item `nombre` set to `valor` (appended when missing).
QString PonItemCnx(const QString& strCnx, const QString& nombre, const QString& valor);

// KTDirec.ZUL ----------------------------------------------------------------------------

// Thrown when the first item is not "[IMAGE]"; callers show their own message.
struct KTDirecFormatoError {};

// Reads KTDirec.ZUL into `c` (folders get their trailing "/" as written). With `completo`
// false only what the active kind needs is read (items 1-5 for [JET4]); with true every item
// present is read, so the inactive block survives a rewrite. An unknown kind tag stops the
// reading after item 3. File errors throw ErrorVB (53 missing, 62 short).
void LeeKTDirec(const QString& ruta, ConexionRec& c, bool completo);
// Rewrites KTDirec.ZUL in the order of the active kind: tags bare, values in double quotes.
void GrabaKTDirec(const QString& ruta, const ConexionRec& c);
// The ten plain lines of a first-run KTDirec.ZUL for program folder `dirPrograma`.
QStringList KTDirecInicial(const QString& dirPrograma);

}  // namespace kstr
