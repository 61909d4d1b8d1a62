#include "acquisition/station/TavCaratProc.h"

#include "core/base/Rutinas.h"
#include "core/db/ArchivoClave.h"
#include "core/db/BaseDatos.h"
#include "core/instrument/PuertosInstalacion.h"
#include "core/settings/InitIdioma.h"
#include "core/settings/Instalacion.h"
#include "platform/ErrorVB.h"
#include "platform/InstanciaUnica.h"
#include "platform/Texto.h"
#include "platform/TraduccionQt.h"

#include <QFile>
#include <QFileInfo>

namespace kstr {

namespace {
// Raised after a message that ends the start.
struct FinArranque {
    int estado;
};

bool EsUnicode(const QString& ruta) {
    QFile f(BuscaArchivo(ruta));
    return f.open(QIODevice::ReadOnly) && f.read(2) == QByteArray("\xFF\xFE", 2);
}
}  // namespace

void TavCaratProc::LeeConexion(const VarianteArranque& v) {
    ConexionRec& c = ctx_.Cnx;
    const QString ruta = ctx_.Dir.DirParam + "KTDirec.ZUL";
    try {
        LeeKTDirec(BuscaArchivo(ruta), c, false);
    } catch (const KTDirecFormatoError&) {
        ctx_.ui->Mensaje("Please update the " + ctx_.Dir.DirParam + "KTDIREC.ZUL format!", mb::Critical);
        throw FinArranque{salidaTav::Error};
    }
    if (c.TipoCnx == kJet4) {
        if (!v.BaseAlterna.isEmpty() && QFileInfo::exists(BuscaArchivo(c.DirConf + v.BaseAlterna + ".MDB")))
            ctx_.Dir.BaseConf = v.BaseAlterna;
        c.StrCnxConf = ConnStr(c, BuscaArchivo(c.DirConf + ctx_.Dir.BaseConf + ".MDB"));
    } else if (c.TipoCnx == kSqlServer || c.TipoCnx == kInformix10 || c.TipoCnx == kSybase9) {
        if (!v.BaseAlterna.isEmpty()) ctx_.Dir.BaseConf.clear();
        CargaControladoresOdbc(ctx_.Dir.DirParam + "KTOdbc.ZUL");
        c.StrCnxConf = ConnStr(c, c.Catalogo);
    } else {
        // An unknown kind: nothing more was read, no folder and no connection string.
        c.DirConf.clear();
        c.DirDatos.clear();
        c.StrCnxConf.clear();
    }
}

bool TavCaratProc::Carga(const QString& dirPrograma, InstanciaUnica* instancia, const VarianteArranque& variante) {
    auto& d = ctx_.Dir;
    Interaccion& ui = *ctx_.ui;
    QString leyendo;   // the file each step reads, named by a message about a file error
    try {
        {
            PunteroOcupado ocupado(ui);
            d.BaseConf = "KSTR2012";
            d.DirPrograma = Slash(dirPrograma);
            d.DirParam = d.DirPrograma + "ZUL/";
            d.ArchivoAyuda = d.DirPrograma + "KSTR.HLP";

            leyendo = d.DirParam + "KSTRPASS.ZUL";
            ctx_.Cnx.ClaveBD = LeeArchivoClave(leyendo, ui, variante.AvisoCaracter);

            leyendo = d.DirParam + "KTDirec.ZUL";
            LeeConexion(variante);

            // A company file that is missing is refused as one without the byte-order mark.
            const QString compania = d.DirParam + "KTCompa.ZUL";
            leyendo = compania;
            if (!QFileInfo::exists(BuscaArchivo(compania)) || !EsUnicode(compania)) {
                ui.Mensaje(compania + " should be a Unicode file", mb::Critical);
                return Fin(salidaTav::Error);
            }
            ArchivoUnicode f;
            OpenUnicode(BuscaArchivo(compania), f);
            ctx_.NombreEmpresa = LineInputUnicode(f);
            f.Cierra();

            leyendo = d.DirParam + "KTInstal.ZUL";
            const QStringList rechazos = LeeInstalacion(BuscaArchivo(leyendo), ctx_.Inst);
            AplicaPuertosSerie(ctx_.Inst);
            leyendo = d.DirParam + "KTLang.ZUL";
            if (!InitIdioma(d.DirParam, ctx_.Inst.Edicion, ctx_.Lang, ui)) {
                // A language file that is not Unicode leaves the table empty; any other fault
                // of it ends the station (its message has been shown).
                if (variante.IdiomaObligatorio || (QFileInfo::exists(BuscaArchivo(leyendo)) && EsUnicode(leyendo)))
                    return Fin(salidaTav::Error);
                ctx_.Lang = TablaIdioma();
            }
            // Qt's own buttons speak the language from here on (the messages below included).
            InstalaTraduccionQt(ctx_.Lang.Idioma);
            if (!rechazos.isEmpty()) {
                const QString t = ctx_.TextoO(3, 90, "Settings of %1 that were refused; their defaults are used:");
                ui.Mensaje(t.arg(d.DirParam + "KTInstal.ZUL") + "\n\n" + rechazos.join("\n"), mb::Exclamation);
            }

            leyendo = d.DirParam + "KTTurn.ZUL";
            LeeTurnos(BuscaArchivo(leyendo), ctx_.Turnos);
        }
        if (instancia && instancia->HayOtra()) {
            ui.Mensaje(ctx_.TextoO(75, 0, variante.AvisoOtraInstancia), mb::Exclamation);
            return Fin(salidaTav::Normal);
        }
        // Without its picture the splash is left out; the station window still comes.
        const QString portada = BuscaArchivo(d.DirParam + "CARATULA" + QString::number(ctx_.Lang.Idioma) + ".JPG");
        portada_ = QImage();
        if (QFileInfo::exists(portada)) portada_.load(portada);
        return true;
    } catch (const FinArranque& f) {
        return Fin(f.estado);
    } catch (const std::exception& e) {
        const auto* vb = dynamic_cast<const ErrorVB*>(&e);
        const ErrorVB error = vb ? *vb : ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "TAV2012");
        QString t = "TavCarat. Form_Load\n" + error.Fuente() + "\n" + QString::number(error.Numero()) + ".- " +
                    error.Descripcion();
        if (!leyendo.isEmpty()) t += "\n" + BuscaArchivo(leyendo);
        ui.Mensaje(t, mb::Critical);
        return Fin(salidaTav::Error);
    }
}

}  // namespace kstr
