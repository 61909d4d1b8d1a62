#include "core/db/BaseDatos.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <functional>

namespace kstr {

namespace {
const QString kItemClave = "Jet OLEDB:Database Password";

QString TextoErrorCnx(const ErrorVB& e, const QString& strCnx) {
    return TextoError("Module1. OpenDBOK.", e, MascaraClave(strCnx)) + "\n\n";
}
}  // namespace

bool OpenDBOK(const QString& strCnx0, ado::Connection& cnx, ConexionRec& c, Interaccion& ui, const TablaIdioma& lang) {
    QString strCnx = strCnx0;
    bool recuperado = false;
    for (;;) {
        cnx.Close();
        try {
            // Damage a statement met earlier in this run takes the road of damage found here.
            const QString archivo = ItemCnx(strCnx, "Data Source");
            if (!recuperado && ado::ItemCadena(strCnx, "Provider").startsWith("Microsoft.Jet", Qt::CaseInsensitive) &&
                !archivo.isEmpty() && ado::DanoVisto(archivo))
                throw ErrorVB(ado::err::ArchivoDanado,
                              "The database '" + BuscaArchivo(archivo) + "' was found damaged while it was read.",
                              ado::kFuenteSqlite);
            cnx.Open(strCnx);
            return true;
        } catch (const ErrorVB& e) {
            const QString texto = TextoErrorCnx(e, strCnx);
            switch (e.Numero()) {
            case ado::err::ClaveIncorrecta: {
                SolicitudEntrada s;
                s.prompt = MascaraClave(strCnx) + "\n" + lang.T(81, 0);
                s.passwordChar = "*";
                ResultadoEntrada r = ui.Entrada(s);
                if (!r.aceptado || r.texto.isEmpty()) return false;  // the previous password stays
                c.ClaveBD = r.texto;
                strCnx = PonItemCnx(strCnx, kItemClave, r.texto);
                continue;
            }
            case ado::err::ArchivoDanado:
            case ado::err::FormatoNoReconocido:
                if (!recuperado) {
                    recuperado = true;
                    try {
                        PunteroOcupado p(ui);
                        const QString ruta = ItemCnx(strCnx, "Data Source");
                        const ado::Reparacion rep = ado::ReparaArchivo(ruta, ItemCnx(strCnx, kItemClave));
                        ui.Mensaje(texto + "The damaged file was repaired with what could be read of it. The "
                                           "original is kept unchanged as:\n" + rep.guardado + "\n\n" +
                                       rep.Resumen() + "\n\nWhat still has the damaged file open reads that "
                                       "original until it opens the file again.\n\n",
                                   mb::Exclamation);
                    } catch (const ErrorVB& f) {
                        ui.Mensaje(TextoErrorCnx(f, strCnx) + lang.T(14, 4) + "\n\n", mb::Exclamation);
                        return false;
                    }
                    continue;
                }
                ui.Mensaje(texto + lang.T(14, 4) + "\n\n", mb::Exclamation);
                return false;
            case ado::err::FalloNoEspecificado: ui.MensajeTemporal(texto + "\n", mb::Exclamation, 8); return false;
            case ado::err::ProveedorNoCarga: ui.Mensaje(texto + lang.T(13, 4) + "\n\n", mb::Exclamation); return false;
            case ado::err::LoginRechazado: ui.Mensaje(texto + "\n", mb::Exclamation); return false;
            default: ui.Mensaje(texto + lang.T(14, 4) + "\n\n", mb::Exclamation); return false;
            }
        }
    }
}

void ContraPone(const QString& ruta, const ConexionRec& c, Interaccion& ui) {
    if (c.TipoCnx != kJet4) return;
    PunteroOcupado p(ui);
    int espera = 0;
    for (;;) {
        try {
            ado::CompactaArchivo(ruta, c.ClaveBD, c.ClaveBD, espera);
            return;
        } catch (const ErrorVB& e) {
            if (e.Numero() == ado::err::ArchivoEnUso && espera == 0) {
                // The user chooses: wait once for the other connections to close, or leave it.
                if (ui.Mensaje(TextoError("Module1. ContraPone.", e), mb::RetryCancel | mb::Exclamation) ==
                    Respuesta::Retry) {
                    espera = kEsperaCompactacionMs;
                    continue;
                }
                return;
            }
            if (e.Numero() == ado::err::FalloNoEspecificado) return;
            // Still in use after the wait, or any other failure: said once.
            ui.Mensaje(TextoError("Module1. ContraPone.", e), mb::Critical);
            return;
        }
    }
}

CopiasQuitadas QuitaCopiasHuerfanas(const QStringList& carpetas, const QDateTime& ahora, int niveles) {
    CopiasQuitadas r;
    QSet<QString> vistas;
    std::function<void(const QString&, int)> recorre = [&](const QString& carpeta, int nivel) {
        const QString canonica = QFileInfo(carpeta).canonicalFilePath();
        if (canonica.isEmpty() || vistas.contains(canonica)) return;
        vistas.insert(canonica);
        auto quita = [&](const QString& ruta, bool aunReciente) {
            const QFileInfo fi(ruta);
            if (!aunReciente && fi.lastModified().secsTo(ahora) < 3600) return;
            const qint64 tam = fi.size();
            if (QFile::remove(ruta)) {
                ++r.archivos;
                r.bytes += tam;
            }
        };
        // Work files of a repair that stopped go at once; while one runs in the folder, only
        // the old ones.
        const QStringList copias = ado::CopiasHuerfanas(canonica);
        if (!ado::SinReparacionEnCurso(canonica, [&] { for (const QString& c : copias) quita(c, true); }))
            for (const QString& c : copias) quita(c, false);
        for (const QString& t : TemporalesDeGrabacion(canonica)) quita(t, false);
        if (nivel < niveles)
            for (const QString& sub : QDir(canonica).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                recorre(canonica + "/" + sub, nivel + 1);
    };
    for (const QString& c : carpetas)
        if (!c.isEmpty()) recorre(c, 0);
    return r;
}

void CargaControladoresOdbc(const QString& ruta) {
    const QString r = BuscaArchivo(ruta);
    if (!QFileInfo::exists(r)) return;
    const QString texto = Desde1252(LeeArchivo(r));
    for (QString linea : texto.split('\n')) {
        linea = linea.trimmed();
        if (linea.isEmpty() || linea.startsWith(';') || linea.startsWith('#')) continue;
        qsizetype igual = linea.indexOf('=');
        if (igual < 0) continue;
        const QString tag = linea.left(igual).trimmed().toUpper(), driver = linea.mid(igual + 1).trimmed();
        if (tag == kSqlServer) ado::DefineControladorOdbc(ado::Proveedor::SqlServer, driver);
        else if (tag == kSybase9) ado::DefineControladorOdbc(ado::Proveedor::SqlAnywhere, driver);
        else if (tag == kInformix10) ado::DefineControladorOdbc(ado::Proveedor::Informix, driver);
    }
}

}  // namespace kstr
