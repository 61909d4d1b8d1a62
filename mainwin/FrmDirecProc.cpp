/*
 * Fills the dialog's boxes from the connection settings and turns accepted boxes back into
 * settings. Both directions work on a copy of the record and assign it to the caller's only when
 * the steps before have succeeded, so the settings in use are never half changed. Accepting checks
 * the data folders or tries a login, then checks the picture folder, then writes the file if
 * asked; the first failure shows a message and ends it.
 */
#include "mainwin/FrmDirecProc.h"

#include "core/db/BaseDatos.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"

#include <QDir>
#include <QFileInfo>

namespace kstr {

namespace {
const QString kLugar = "FrmDirec. bAceptar_Click.";

// Backslashes are turned before the ending is tested, so "C:\data\" gives "C:/data/" without a
// doubled slash. An empty text stays empty, which SondeaCarpeta refuses, instead of becoming the
// root "/".
QString ConBarra(const QString& s) {
    QString r = s.trimmed();
    r.replace('\\', '/');
    if (!r.isEmpty() && !r.endsWith('/')) r += '/';
    return r;
}

// A folder the dialog may name: it must exist (the probe file itself need not).
void SondeaCarpeta(const QString& carpeta) {
    if (carpeta.isEmpty() || carpeta.contains(QChar('\0')))
        throw ErrorVB(err::NombreArchivoIncorrecto, "Bad file name or number", "kstr2012");
    if (!QFileInfo(carpeta).isDir()) throw ErrorVB(err::RutaNoEncontrada, "Path not found", "kstr2012");
}

bool AvisoCarpeta(const ErrorVB& e, const QString& caja, Interaccion& ui, const TablaIdioma& lang) {
    ui.Mensaje(TextoError(kLugar, e) + "\n\n" + caja + "\n" + lang.T(12, 4), mb::Exclamation);
    return false;
}
}  // namespace

CajasDirec CargaDirec(ConexionRec& c, const QString& dirParam, Interaccion& ui) {
    ConexionRec leida = c;
    try {
        LeeKTDirec(BuscaArchivo(dirParam + "KTDirec.ZUL"), leida, true);
        c = leida;
    } catch (const ErrorVB& e) {
        ui.Mensaje(TextoError("FrmDirec. Form_Load.", e, dirParam + "KTDirec.ZUL"), mb::Exclamation);
    } catch (const KTDirecFormatoError&) {
        ui.Mensaje("Please update the " + dirParam + "KTDIREC.ZUL format!", mb::Critical);
    }
    // After a failed read the boxes show the settings as they stood on entry.
    CajasDirec k;
    // A kind other than the three server ones, an unknown text included, is shown as Jet.
    k.tipo = c.TipoCnx == kSqlServer || c.TipoCnx == kInformix10 || c.TipoCnx == kSybase9 ? c.TipoCnx : kJet4;
    k.config = c.DirConf;
    k.muestral = c.DirDatos;
    k.imagen = c.DirImagen;
    k.dsn = c.ServidorDSN;
    k.catalogo = c.Catalogo;
    k.usuario = c.UsuarioBD;
    k.fecha = c.FormatoFecha.left(10);
    return k;
}

bool AceptaDirec(CajasDirec& k, ConexionRec& c, const QString& dirParam, const QString& baseConf, Interaccion& ui,
                 const TablaIdioma& lang) {
    PunteroOcupado ocupado(ui);
    ConexionRec n = c;
    if (k.tipo == kJet4) {
        k.muestral = ConBarra(k.muestral);
        try {
            SondeaCarpeta(k.muestral);
        } catch (const ErrorVB& e) {
            return AvisoCarpeta(e, k.muestral, ui, lang);
        }
        k.config = ConBarra(k.config);
        try {
            SondeaCarpeta(k.config);
        } catch (const ErrorVB& e) {
            return AvisoCarpeta(e, k.config, ui, lang);
        }
        const QString base = BuscaArchivo(k.config + baseConf + ".MDB");
        if (!QFileInfo(base).isFile()) {
            ErrorVB e(err::ArchivoNoEncontrado, "File not found", "kstr2012");
            return AvisoCarpeta(e, k.config + baseConf + ".MDB", ui, lang);
        }
        n.TipoCnx = kJet4;
        n.DirConf = k.config;
        n.DirDatos = k.muestral;
        n.StrCnxConf = ConnStr(n, kJet4, base);
    } else {
        k.dsn = k.dsn.trimmed();
        k.catalogo = k.catalogo.trimmed();
        k.usuario = k.usuario.trimmed();
        k.fecha = k.fecha.trimmed().left(10);
        n.ServidorDSN = k.dsn;
        n.Catalogo = k.catalogo;
        n.UsuarioBD = k.usuario;
        n.FormatoFecha = k.fecha;
        ado::Connection prueba;
        // The trial gets its own copy, so nothing changed in it reaches n. The new kind enters n
        // only after the login has worked.
        ConexionRec intento = n;
        if (!OpenDBOK(ConnStr(intento, k.tipo, k.catalogo), prueba, intento, ui, lang)) return false;
        prueba.Close();
        n.TipoCnx = k.tipo;
        n.StrCnxConf = ConnStr(n, k.tipo, n.Catalogo);
    }
    // The picture folder is required for both branches: an empty box fails the probe.
    k.imagen = ConBarra(k.imagen);
    try {
        SondeaCarpeta(k.imagen);
    } catch (const ErrorVB& e) {
        return AvisoCarpeta(e, k.imagen, ui, lang);
    }
    n.DirImagen = k.imagen;
    // Writing comes before the assignment to c, so a file that cannot be written keeps the dialog
    // open and the old settings in force.
    if (k.predeterminar) {
        try {
            QString ruta = BuscaArchivo(dirParam + "KTDirec.ZUL");
            GrabaKTDirec(ruta, n);
        } catch (const ErrorVB& e) {
            ui.Mensaje(TextoError(kLugar, e) + "\n\n", mb::Exclamation);
            return false;
        }
    }
    c = n;
    return true;
}

}  // namespace kstr
