// The plant preparer run as the scripts run it: an option only prints the usage and never
// becomes a folder.
#include "support/Planta.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Corrida {
    int estado;
    QString salida, errores;
};

Corrida Prepara(const QStringList& args, const QString& carpeta) {
    QProcess p;
    p.setWorkingDirectory(carpeta);
    p.start(QStringLiteral(KSTR_BUILD_DIR) + "/tools/kstrplanta", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

TEST(PreparaPlanta, AnOptionPrintsTheUsageAndMakesNoFolder) {
    struct Caso {
        QStringList args;
        int estado;
        bool enSalida;   // the usage goes to the output (asked for), else to the errors
    } casos[] = {
        {{"--help"}, 0, true},
        {{"-h"}, 0, true},
        {{"--version"}, 2, false},
        {{"-x"}, 2, false},
        {{}, 2, false},
        {{"uno", "dos"}, 2, false},
        {{"--canales"}, 2, false},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.args.join(' ').toStdString());
        QTemporaryDir dir;
        const Corrida c = Prepara(k.args, dir.path());
        EXPECT_EQ(c.estado, k.estado);
        EXPECT_TRUE((k.enSalida ? c.salida : c.errores).startsWith("usage: kstrplanta <plant-folder>\n"))
            << c.salida.toStdString() << c.errores.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    // A folder named with a path is prepared as usual.
    QTemporaryDir dir;
    kstr::test::CopiaArbol(QStringLiteral(KSTR_PLANT_TEMPLATE), dir.path() + "/-planta");
    const Corrida c = Prepara({"./-planta"}, dir.path());
    EXPECT_EQ(c.estado, 0) << c.errores.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/-planta/KSTR2012.MDB"));
}
