// kvert-datos <folder> <2012 database> [password]: writes the sample old catalog files into
// <folder> and, when missing, an empty 2012 configuration database with the password
// (default the converter's legacy password).
// kvert-datos --2008 <old database> <2012 database>: the sample old database of the 2001-2008
// versions (with the legacy password) and, when missing, the empty 2012 database.
// kvert-datos --hojas <folder> <password>: the sample plant of page "MDB Data" (a 2012
// database, legacy sheet files of two machines, an existing sheet of a third).
#include "converter/schema/AjustesKvert.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "tests/converter/datos/ArchivosDatPrueba.h"
#include "tests/converter/datos/HojasLegadoPrueba.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kvert-datos <folder> <2012 database> [password]\n");
        return 2;
    }
    if (QString::fromLocal8Bit(argv[1]) == "--hojas") {
        if (argc < 4) return 2;
        try {
            kstr::prueba::legado::EscribePlantaHojas(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const kstr::ErrorVB& e) {
            std::fprintf(stderr, "kvert-datos: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (QString::fromLocal8Bit(argv[1]) == "--2008") {
        if (argc < 4) return 2;
        try {
            kstr::prueba::EscribeBaseVieja(QString::fromLocal8Bit(argv[2]), kstr::kClaveLegadoPredeterminada);
            const QString destino = QString::fromLocal8Bit(argv[3]);
            if (!QFileInfo::exists(destino)) kstr::CreaBaseConfiguracion(destino, kstr::kClaveLegadoPredeterminada);
        } catch (const kstr::ErrorVB& e) {
            std::fprintf(stderr, "kvert-datos: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    const QString destino = QString::fromLocal8Bit(argv[2]);
    const QString clave = argc > 3 ? QString::fromLocal8Bit(argv[3]) : kstr::kClaveLegadoPredeterminada;
    try {
        QDir().mkpath(carpeta);
        kstr::prueba::EscribeCatalogoEjemplo(carpeta);
        if (!QFileInfo::exists(destino)) kstr::CreaBaseConfiguracion(destino, clave);
    } catch (const kstr::ErrorVB& e) {
        std::fprintf(stderr, "kvert-datos: %s\n", e.what());
        return 1;
    }
    return 0;
}
