#include "mainwin/Arranque.h"

#include "core/instrument/PuertosInstalacion.h"
#include "core/db/ArchivoClave.h"
#include "core/db/BaseDatos.h"
#include "core/settings/Configuracion.h"
#include "core/settings/InitIdioma.h"
#include "core/settings/Instalacion.h"
#include "core/base/Rutinas.h"
#include "platform/InstanciaUnica.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/widgets/grid/FormatoCelda.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace kstr {

namespace {
const QString kForma = "Caratula";

// Raised after a message that ends the start.
struct FinArranque {
    int estado;
};

// Lines ending in CR LF; a value holding a comma is quoted so it reads back as one item.
QByteArray Lineas(const QStringList& l, bool citaComas) {
    QString t;
    for (const QString& s : l) t += (citaComas && s.contains(',') ? EscritorSecuencial::Cita(s) : s) + "\r\n";
    return A1252(t);
}

bool SoloLectura(const QFileInfo& fi) {
    // The mode bits, not only access(): an administrator may write to a file marked read-only.
    const auto escritura = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !fi.isWritable() || !(fi.permissions() & escritura);
}
}  // namespace

ModoComando ModoDeComando(const QStringList& argumentos) {
    const QString c = ParamComando(argumentos, 1).toUpper();
    if (c == "PASSWORD") return ModoComando::Configurador;
    if (c == "RBITACO") return ModoComando::Bitacoras;
    if (c == "RDEFECT") return ModoComando::Defectos;
    if (c == "RHABILID") return ModoComando::Habilidad;
    return ModoComando::Normal;
}

QString Arranque::TextoO(int item, int tabla, const QString& porDefecto) const {
    QString t = ctx_.Lang.T(item, tabla);
    return t.isEmpty() ? porDefecto : t;
}

bool Arranque::Carga(const QString& dirPrograma, InstanciaUnica* instancia) {
    auto& d = ctx_.Dir;
    Interaccion& ui = *ctx_.ui;
    // The file each step reads, named by a message about a missing file.
    QString leyendo;
    try {
        {
            d.DirPrograma = Slash(dirPrograma);
            d.DirParam = d.DirPrograma + "ZUL/";
            d.DirCCC = d.DirPrograma + "CCC/";
            d.BaseConf = "KSTR2012";
            PunteroOcupado ocupado(ui);

            const QString compania = d.DirParam + "KTCompa.ZUL";
            leyendo = compania;
            ArchivoUnicode f;
            if (OpenUnicode(compania, f) != "OK") {
                f.Cierra();
                ui.Mensaje(compania + " should be a Unicode file", mb::Critical);
                return Fin(salida::Error);
            }
            ctx_.NombreEmpresa = LineInputUnicode(f);
            f.Cierra();

            leyendo = d.DirParam + "KTInstal.ZUL";
            const QStringList rechazos = LeeInstalacion(leyendo, ctx_.Inst);
            AplicaPuertosSerie(ctx_.Inst);
            leyendo = d.DirParam + "KTLang.ZUL";
            if (!InitIdioma(d.DirParam, ctx_.Inst.Edicion, ctx_.Lang, ui)) return Fin(salida::Error);
            PonIdiomaFechas(ctx_.Lang.Idioma);
            d.ArchivoAyuda = d.DirPrograma + TextoO(43, 1, "KSTR2012.pdf");
            if (!rechazos.isEmpty())
                ui.Mensaje(TextoO(3, 90, "Settings of %1 that were refused; their defaults are used:")
                                   .arg(d.DirParam + "KTInstal.ZUL") +
                               "\n\n" + rechazos.join("\n"),
                           mb::Exclamation);

            const QString portada =
                BuscaArchivo(d.DirParam + "CARATULA" + QString::number(ctx_.Lang.Idioma) + ".JPG");
            leyendo = portada;
            if (!QFileInfo::exists(portada)) throw ErrorVB(err::ArchivoNoEncontrado, "File not found: " + portada, "kstr");
            if (!portada_.load(portada)) throw ErrorVB(err::ImagenNoValida, "Invalid picture: " + portada, "kstr");

            while (ctx_.NombreEmpresa.endsWith(' ')) ctx_.NombreEmpresa.chop(1);

            leyendo = d.DirParam + "KSTRPASS.ZUL";
            ctx_.Cnx.ClaveBD = LeeArchivoClave(leyendo, ui);

            leyendo = d.DirParam + "PathInit.ZUL";
            PrimeraVez();

            ctx_.Cnx.TipoCnx = kJet4;
            ctx_.Cnx.StrCnxWork = ConnStr(ctx_.Cnx, d.DirPrograma + "KSTRWORK.MDB");

            leyendo = d.DirParam + "KTDirec.ZUL";
            LeeConexion();
            leyendo = d.DirParam + "KTTurn.ZUL";
            LeeTurnos(leyendo, ctx_.Turnos);
            ctx_.LargosClave = LargosClaveRec{};
            leyendo = d.DirParam + "KTViewer.ZUL";
            LeeViewers(leyendo, ctx_.Visores);
        }
        if (instancia && instancia->HayOtra()) {
            Respuesta r = ui.Mensaje(TextoO(75, 0, "The program is already running. Start another session?"),
                                     mb::OKCancel | mb::Exclamation | mb::DefaultButton2);
            if (r != Respuesta::OK) return Fin(salida::Normal);
        }
        return true;
    } catch (const FinArranque& f) {
        return Fin(f.estado);
    } catch (const std::exception& e) {
        const ErrorVB vb = dynamic_cast<const ErrorVB*>(&e) ? *dynamic_cast<const ErrorVB*>(&e)
                                                             : ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "kstr");
        QString t = kForma + ". Form_Load\n" + vb.Fuente() + "\n" + QString::number(vb.Numero()) + ".- " +
                    vb.Descripcion();
        switch (vb.Numero()) {
            case err::NombreArchivoIncorrecto: case err::ArchivoNoEncontrado: case err::NumeroArchivoIncorrecto:
            case err::DiscoNoPreparado: case err::RutaNoEncontrada:
                // The file that is missing, not the database (which is checked on its own).
                t += "\n" + BuscaArchivo(leyendo) + "\n" +
                     TextoO(6, 5, "The file was not found.") + "\n" + TextoO(7, 5, "Check the folders set in") + " " +
                     d.DirParam + "KTDIREC.ZUL";
                break;
            default: break;
        }
        ui.Mensaje(t, mb::Critical);
        return Fin(salida::Error);
    }
}

void Arranque::PrimeraVez() {
    const auto& d = ctx_.Dir;
    const QString ruta = d.DirParam + "PathInit.ZUL";
    LectorSecuencial l(ruta);
    if (l.Texto() != "<NEW>") return;
    const QStringList kt = KTDirecInicial(d.DirPrograma);
    const QString tav = d.DirPrograma + "TavConf2012.mdb";
    GrabaArchivo(d.DirParam + "KTDirec.ZUL", Lineas(kt, true));
    GrabaArchivo(d.DirParam + "TavDirec.ZUL", Lineas({tav}, false));
    QStringList log{TextoDeFecha(reloj_.Ahora()), "KTDIREC.ZUL initialized to"};
    log << kt << "TAVDIREC.ZUL initialized to" << tav << "To reset put a <NEW> tag on the first line.";
    GrabaArchivo(ruta, Lineas(log, false));
}

void Arranque::LeeConexion() {
    const auto& d = ctx_.Dir;
    Interaccion& ui = *ctx_.ui;
    ConexionRec& c = ctx_.Cnx;
    try {
        LeeKTDirec(d.DirParam + "KTDirec.ZUL", c, false);
    } catch (const KTDirecFormatoError&) {
        ui.Mensaje("Please update the " + d.DirParam + "KTDIREC.ZUL format!", mb::Critical);
        throw FinArranque{salida::Error};
    }
    // Driver names are loaded whatever the kind: the connection dialog may switch to a server.
    CargaControladoresOdbc(d.DirParam + "KTOdbc.ZUL");
    if (c.TipoCnx == kSqlServer || c.TipoCnx == kInformix10 || c.TipoCnx == kSybase9) {
        c.StrCnxConf = ConnStr(c, c.Catalogo);
    } else if (c.TipoCnx == kJet4) {
        const QString base = c.DirConf + d.BaseConf + ".MDB";
        const QFileInfo fi(BuscaArchivo(base));
        if (!fi.exists()) {
            ui.Mensaje(kForma + ". FormLoad\n" + base + "\n" + TextoO(6, 5, "The file was not found.") + "\n" +
                           TextoO(7, 5, "Check the folders set in") + " " + d.DirParam + "KTDIREC.ZUL",
                       mb::Critical);
            throw FinArranque{salida::Error};
        }
        if (SoloLectura(fi)) {
            ui.Mensaje(kForma + ". Form_Load.\n\n" + base + "\n\n" +
                           TextoO(16, 4, "The file is read-only: the program needs to write to it."),
                       mb::Exclamation);
            throw FinArranque{salida::Error};
        }
        c.StrCnxConf = ConnStr(c, fi.filePath());
    } else {
        c.StrCnxConf.clear();
        ui.Mensaje(TextoO(2, 90, "%1 names the database kind %2, which this program does not know.")
                       .arg(d.DirParam + "KTDIREC.ZUL", c.TipoCnx),
                   mb::Exclamation);
    }
    QStringList carpetas{d.DirParam, d.DirPrograma};
    if (c.TipoCnx == kJet4) carpetas << c.DirConf << c.DirDatos;
    const CopiasQuitadas q = QuitaCopiasHuerfanas(carpetas, QDateTime::currentDateTime());
    if (q.archivos > 0)
        ui.MensajeTemporal(QString("%1 leftover temporary files of interrupted compactions and settings writes were "
                                   "removed (%2 MB freed).")
                               .arg(q.archivos)
                               .arg(double(q.bytes) / 1048576.0, 0, 'f', 1),
                           mb::Information, 8);
}

int Arranque::NoEnEstaVersion(const QString& ventana) {
    ctx_.ui->Mensaje(TextoO(0, 90, "This build of the program does not contain the window %1 yet.").arg(ventana),
                     mb::Critical);
    return salida::SinVentana;
}

int Arranque::Despacha(ModoComando modo) {
    Interaccion& ui = *ctx_.ui;
    switch (modo) {
        case ModoComando::Normal: return -1;
        case ModoComando::Configurador: {
            const auto* ktc = ctx_.Ventanas.Busca(kVentanaConfigurador);
            if (!ktc) return NoEnEstaVersion(kVentanaConfigurador);
            if (ctx_.Cnx.ClaveBD.isEmpty()) {
                ui.Mensaje(TextoO(1, 90, "The configurator cannot be opened this way while no database password is set in %1.")
                               .arg(ctx_.Dir.DirParam + "KSTRPASS.ZUL"),
                           mb::Exclamation);
                return salida::Error;
            }
            SolicitudEntrada s;
            s.prompt = TextoO(87, 44, "Type the database password:");
            s.titulo = TextoO(0, 44, "Password");
            QScreen* pantalla = QGuiApplication::primaryScreen();
            QSize tam = pantalla ? pantalla->geometry().size() : QSize(1024, 768);
            s.xTwips = (tam.width() * 15 - 5100) / 2;
            s.yTwips = (tam.height() * 15 - 2400) / 2;
            s.colorFondo = QColor(223, 231, 223);
            s.passwordChar = "*";
            ResultadoEntrada r = ui.Entrada(s);
            if (r.aceptado && r.texto == ctx_.Cnx.ClaveBD) (*ktc)(ctx_, QString());
            return salida::Normal;
        }
        case ModoComando::Bitacoras:
        case ModoComando::Defectos:
        case ModoComando::Habilidad: {
            const QString nombre = modo == ModoComando::Bitacoras  ? kVentanaBitacoras
                                   : modo == ModoComando::Defectos ? kVentanaDefectos
                                                                   : kVentanaHabilidad;
            const auto* reporte = ctx_.Ventanas.Busca(nombre);
            if (!reporte) return NoEnEstaVersion(nombre);
            if (!LeeConf(ctx_)) return salida::Error;
            ctx_.EstadoModo = salida::Normal;
            (*reporte)(ctx_, "AUTO");
            return ctx_.EstadoModo;
        }
    }
    return -1;
}

}  // namespace kstr
