// Prepares the databases of a plant folder on its first run: the configuration database with
// the sample plant and its administrator, the work database, and the sample data sheet. Files already there are
// never touched. The administrator's password is the installation setting ClaveInicial of
// ZUL/KTInstal.ZUL; when the setting is empty a random one is made, printed once, and only
// its hash is stored in the setting.
//
// usage: kstrplanta <plant-folder>
//        kstrplanta --canales <plant-folder>   gives each router a sample channel in the
//            acquisition configuration database that ZUL/TavDirec.ZUL names first (else
//            <plant-folder>/TavConf2012.mdb), made when missing, with the database password
//            of ZUL/KSTRPASS.ZUL
#include "core/db/ArchivoClave.h"
#include "core/db/ClaveUsuario.h"
#include "core/db/Conexion.h"
#include "core/sheet/HojaEjemplo.h"
#include "core/db/PlantaEjemplo.h"
#include "core/settings/Instalacion.h"
#include "platform/Texto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sodium.h>

#include <cstdio>

using namespace kstr;

namespace {

QString ClaveAlAzar() {
    static const char letras[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString r;
    for (int i = 0; i < 12; ++i) r += QChar(letras[randombytes_uniform(sizeof letras - 1)]);
    return r;
}

constexpr const char* kUso =
    "usage: kstrplanta <plant-folder>\n"
    "       kstrplanta --canales <plant-folder>\n"
    "Prepares the databases of a plant folder on its first run; files already there are kept.\n"
    "--canales gives each router a sample channel in the plant's acquisition database.\n"
    "A folder whose name starts with '-' is named with a path, such as ./-name.\n";
int CanalesEjemplo(const QString& dir) {
    QString ruta = dir + "TavConf2012.mdb";
    const QString direc = BuscaArchivo(dir + "ZUL/TavDirec.ZUL");
    if (QFileInfo::exists(direc)) {
        LectorSecuencial l(direc);
        if (!l.Fin()) ruta = l.Texto().trimmed();
    }
    InteraccionGuion ui;
    const QString clave = LeeArchivoClave(BuscaArchivo(dir + "ZUL/KSTRPASS.ZUL"), ui);
    const int n = CreaCanalesEjemplo(BuscaArchivo(ruta), clave);
    if (n > 0) std::printf("Sample router channels: %d in %s\n", n, qPrintable(ruta));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // --help prints the usage; any other option but --canales only prints it too: no option
    // ever names a folder.
    const QString arg = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    const bool canales = arg == "--canales";
    if (canales ? argc != 3 : (argc != 2 || arg.isEmpty() || arg.startsWith('-'))) {
        std::fputs(kUso, stderr);
        return 2;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "kstrplanta: the random number generator could not start\n");
        return 2;
    }
    if (canales) {
        try {
            return CanalesEjemplo(QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + "/");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kstrplanta: %s\n", e.what());
            return 1;
        }
    }
    QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + "/";
    const QString conf = BuscaArchivo(dir + "KSTR2012.MDB"), work = BuscaArchivo(dir + "KSTRWORK.MDB");
    if (QFileInfo::exists(conf) && QFileInfo::exists(work)) return 0;
    try {
        QDir().mkpath(dir + "ZUL");
        const QString instal = BuscaArchivo(dir + "ZUL/KTInstal.ZUL");
        QStringList lineas;
        if (QFileInfo::exists(instal)) {
            InstalacionRec comprobado;   // a damaged file is reported, never rewritten
            LeeInstalacion(instal, comprobado);
            lineas = Desde1252(LeeArchivo(instal)).split("\n");
        }
        for (QString& l : lineas)
            if (l.endsWith('\r')) l.chop(1);
        while (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast();
        int linea = -1;
        QString valor;
        for (int i = 0; i < lineas.size(); ++i) {
            qsizetype igual = lineas[i].indexOf('=');
            if (igual > 0 && lineas[i].left(igual).trimmed().compare("ClaveInicial", Qt::CaseInsensitive) == 0) {
                linea = i;
                valor = lineas[i].mid(igual + 1).trimmed();
            }
        }
        QString nueva;
        if (valor.isEmpty()) nueva = valor = ClaveAlAzar();
        const QString hash = HashClaveInicial(valor);
        if (hash != valor) {  // keep only the hash in the settings file
            const QString l = "ClaveInicial=" + hash;
            if (linea >= 0) lineas[linea] = l;
            else lineas << l;
            GrabaArchivo(instal, A1252(lineas.join("\r\n") + "\r\n"));
        }
        if (!QFileInfo::exists(conf)) {
            std::printf("Preparing the sample plant in %s\n", qPrintable(conf));
            if (!nueva.isEmpty())
                std::printf("Administrator user %s, initial password: %s\n"
                            "This password is shown only now: it must be changed at the first login.\n",
                            kUsuarioAdministrador, qPrintable(nueva));
            else
                std::printf("Administrator user %s, password: the initial password of the installation "
                            "(ClaveInicial); it must be changed at the first login.\n",
                            kUsuarioAdministrador);
        }
        const bool primeraVez = !QFileInfo::exists(conf);
        CreaPlantaEjemplo(conf, work, QString(), hash);
        if (primeraVez) {
            // The sheets live where KTDirec.ZUL says, the plant folder until it is written.
            ConexionRec c;
            c.DirDatos = dir;
            const QString direc = BuscaArchivo(dir + "ZUL/KTDirec.ZUL");
            if (QFileInfo::exists(direc)) {
                try {
                    LeeKTDirec(direc, c, false);
                } catch (...) {
                    c.DirDatos = dir;
                }
            }
            if (c.DirDatos.trimmed().isEmpty() || c.TipoCnx != kJet4) c.DirDatos = dir;
            if (CreaHojaEjemplo(c.DirDatos, QString(), QDate::currentDate()))
                std::printf("Sample data sheet: %sF1/M1/P1.mdb\n", qPrintable(c.DirDatos));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kstrplanta: %s\n", e.what());
        return 1;
    }
    return 0;
}
