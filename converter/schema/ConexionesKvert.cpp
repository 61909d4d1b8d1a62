/*
 * Builds connection strings and opens connections with them. The values pass through
 * CitaValorCadena before they join a string, and OpenDBOK takes the finished string and loops
 * until it opens, the user gives up or another failure ends it. On a retry only the password item
 * changes, in a local copy of the string.
 */
#include "converter/schema/ConexionesKvert.h"

#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"

namespace kstr {

namespace {
const QString kItemClaveJet = "Jet OLEDB:Database Password";
}

QString ConnStrJET(const QString& ruta, const QString& clave) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ado::CitaValorCadena(ruta) +
           ";Jet OLEDB:Database Password=" + ado::CitaValorCadena(clave) + ";";
}

QString ConnStrSQL(const QString& proveedor, const CamposServidor& campos, const QString& catalogo, Interaccion& ui) {
    const auto v = [](const QString& t) { return ado::CitaValorCadena(t); };
    if (proveedor == kProveedorSqlServer)
        return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + v(campos.servidor) + ";User ID=" +
               v(campos.usuario) + ";Password=" + v(campos.clave) + ";Initial Catalog=" + v(catalogo) + ";";
    if (proveedor == kProveedorSybase)
        return "Provider=ASAProv.90;ENG=" + v(campos.servidor) + ";UID=" + v(campos.usuario) + ";PWD=" +
               v(campos.clave) + ";DBN=" + v(catalogo) + ";";
    ui.Mensaje("ConnStrSql$\nPlease select a valid Provider in the MDB<-->SQL tab!", mb::Critical);
    return kSinProveedor;
}

bool OpenDBOK(const QString& strCnx, ado::Connection& cnx, Interaccion& ui, const ReporteKvert& reporte) {
    QString cadena = strCnx;
    for (;;) {
        try {
            // The guard lives only inside the try block, so it is already destroyed when the
            // handler below asks for a password or shows a message.
            PunteroOcupado ocupado(ui);
            cnx.Open(cadena);
            return true;
        } catch (const ErrorVB& e) {
            cnx.Close();
            // Taken from the string of the current round, because after a retry that string holds
            // the password just typed.
            const QString sinClave = CnxSinClave(cadena);
            const QString texto = "Conver. OpenDBOK(" + sinClave + ")\n\r\n" + e.Fuente() + "\r\n" +
                                  QString::number(e.Numero()) + ".- " + e.Descripcion() + "\n";
            if (e.Numero() == ado::err::FalloNoEspecificado) {
                reporte.Error(texto, QString(), kAccionExitFunction);
                return false;
            }
            if (e.Numero() == ado::err::ClaveIncorrecta) {
                SolicitudEntrada s;
                s.prompt = sinClave + "\nContraseña:";
                s.passwordChar = "*";
                const ResultadoEntrada r = ui.Entrada(s);
                if (!r.aceptado || r.texto.isEmpty()) return false;
                cadena = PonItemCnx(cadena, kItemClaveJet, r.texto);
                continue;
            }
            ui.Mensaje(texto, mb::Exclamation);
            return false;
        }
    }
}

QString LimpiaCampoTexto(const QString& texto) {
    QString r = texto.trimmed();
    // Quotes are replaced one for one after the trimming, so those at the ends leave blanks: "AB"
    // in double quotes comes out as AB with a blank on each side.
    r.replace(QChar('"'), QChar(' '));
    r.replace(QChar('\''), QChar(' '));
    return r;
}

}  // namespace kstr
