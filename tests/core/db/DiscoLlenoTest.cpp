// A full disk: every settings writer, a sheet insert and a compaction fail with a report and
// leave the files as they were. The disk is a small file system the test mounts (tmpfs) when
// the machine allows it, else the write seam that fails as a full disk does.
#include "core/db/BaseDatos.h"
#include "core/db/Conexion.h"
#include "core/settings/Configuracion.h"
#include "platform/ClaveHash.h"
#include "platform/Disco.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace kstr;

namespace {

// A folder on a small disk that the test can fill up and free again.
class DiscoPequeno {
public:
    explicit DiscoPequeno(bool montar) : dir_(base_.path() + "/disco") {
        QDir().mkpath(dir_);
        real_ = montar && ::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=1m,mode=0700") == 0;
    }
    ~DiscoPequeno() {
        disco::LimitaEscritura(-1);
        if (real_) ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
    }
    QString Dir() const { return dir_ + "/"; }
    bool Real() const { return real_; }
    // Takes every free byte: further writes fail with ENOSPC.
    void Llena() {
        if (!real_) {
            disco::LimitaEscritura(0);
            return;
        }
        int fd = ::open(QFile::encodeName(dir_ + "/relleno").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        char bloque[4096] = {};
        while (::write(fd, bloque, sizeof bloque) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        // What is left of a partial block.
        while (::write(fd, bloque, 1) > 0) {
        }
        ::close(fd);
    }
    void Libera() {
        disco::LimitaEscritura(-1);
        if (real_) QFile::remove(dir_ + "/relleno");
    }

private:
    QTemporaryDir base_;
    QString dir_;
    bool real_ = false;
};

QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Both roads where the machine allows a mount; the seam alone elsewhere.
class DiscoLleno : public ::testing::TestWithParam<bool> {};

TEST_P(DiscoLleno, WritersReportAndKeepEveryFileAsItWas) {
    CosteHashReducido(true);
    DiscoPequeno d(GetParam());
    SCOPED_TRACE(d.Real() ? "on a small mounted tmpfs" : "through the write seam");
    GrafParmRec g;
    SeleDataRec s;
    s.Filtro = "A > 1";
    ParamImpreRec p;
    PaletaRec pal;
    VisoresRec v;
    v.Extension = {".pdf"};
    v.Carpeta = {"/doc"};
    ConexionRec c;
    c.DirConf = "/planta/";
    c.DirDatos = "/planta/";
    struct Escritor {
        const char* archivo;
        std::function<void(const QString&)> graba;
    } escritores[] = {
        {"GRAFPARM.ZUL", [&](const QString& r) { GrabaGrafParm(r, g); }},
        {"SELEDATA.ZUL", [&](const QString& r) { GrabaSeleData(r, s); }},
        {"KTIMPRE.ZUL", [&](const QString& r) { GrabaParamImpre(r, p); }},
        {"ColoresV.ZUL", [&](const QString& r) { GrabaPaleta(r, 18, pal, 0); }},
        {"KTViewer.ZUL", [&](const QString& r) { GrabaViewers(r, v); }},
        {"KTDirec.ZUL", [&](const QString& r) { GrabaKTDirec(r, c); }},
    };
    QMap<QString, QByteArray> antes;
    for (const auto& e : escritores) {
        e.graba(d.Dir() + e.archivo);
        antes[e.archivo] = Bytes(d.Dir() + e.archivo);
        ASSERT_FALSE(antes[e.archivo].isEmpty()) << e.archivo;
    }
    // A sheet with three rows, its log folded in so a new row needs new space.
    const QString hoja = d.Dir() + "P1.mdb";
    ado::CreaBaseArchivo(hoja, "");
    auto cnx = std::make_unique<ado::Connection>();
    cnx->Open(ConnStr(c, kJet4, hoja));
    cnx->Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY, FECHA DATETIME, V TEXT)");
    for (int i = 0; i < 3; ++i) cnx->Execute("INSERT INTO Datos (FECHA, V) VALUES (?, ?)", {QDateTime::currentDateTime(), "x"});
    cnx->Execute("PRAGMA wal_checkpoint(TRUNCATE)");

    d.Llena();
    s.Filtro = "B > 2";
    g.Intervalos = 12;
    for (const auto& e : escritores) {
        SCOPED_TRACE(e.archivo);
        try {
            e.graba(d.Dir() + e.archivo);
            ADD_FAILURE() << "a write to a full disk reported success";
        } catch (const ErrorVB& x) {
            EXPECT_EQ(x.Numero(), err::DiscoLleno);
            EXPECT_TRUE(x.Descripcion().contains(e.archivo)) << x.Descripcion().toStdString();
        }
        EXPECT_EQ(Bytes(d.Dir() + e.archivo), antes[e.archivo]);
    }
    try {
        cnx->Execute("INSERT INTO Datos (FECHA, V) VALUES (?, ?)", {QDateTime::currentDateTime(), QString(3000, 'y')});
        ADD_FAILURE() << "an insert on a full disk reported success";
    } catch (const ErrorVB& x) {
        EXPECT_EQ(x.Numero(), ado::err::DiscoLleno) << x.Descripcion().toStdString();
    }
    cnx.reset();  // its log is removed: take that space too
    d.Llena();
    InteraccionGuion ui;
    ContraPone(hoja, c, ui);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains(QString::number(ado::err::DiscoLleno))) << ui.Textos()[0].toStdString();

    d.Libera();
    // No temporary file is left, and every file reads as before.
    for (const QString& n : QDir(d.Dir()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(n.startsWith('.')) << n.toStdString();
    for (const auto& e : escritores) EXPECT_EQ(Bytes(d.Dir() + e.archivo), antes[e.archivo]) << e.archivo;
    ado::Connection x;
    x.Open(ConnStr(c, kJet4, hoja));
    ado::Recordset rs;
    rs.Open("SELECT count(*) AS N FROM Datos", x);
    EXPECT_EQ(rs.Value("N").toInt(), 3);
}

TEST_P(DiscoLleno, ARepairSaysTheDiskIsFullAndKeepsTheDamagedFile) {
    CosteHashReducido(true);
    DiscoPequeno d(GetParam());
    SCOPED_TRACE(d.Real() ? "on a small mounted tmpfs" : "through the write seam");
    ConexionRec c;
    const QString hoja = d.Dir() + "P1.mdb";
    ado::CreaBaseArchivo(hoja, "");
    {
        ado::Connection w;
        w.Open(ConnStr(c, kJet4, hoja));
        w.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY, R TEXT)");
        w.BeginTrans();
        for (int k = 0; k < 100; ++k) w.Execute("INSERT INTO Datos (R) VALUES (?)", {QString(300, 'r')});
        w.CommitTrans();
        w.Execute("PRAGMA journal_mode=DELETE");
    }
    {
        QFile f(hoja);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 4096);
        f.write(QByteArray(4096, '\0'));   // the last page of rows
    }
    {
        ado::Connection w;
        w.Open(ConnStr(c, kJet4, hoja));
        EXPECT_THROW(w.Execute("UPDATE Datos SET R = R WHERE N > 90"), ErrorVB);
    }
    const QByteArray danado = Bytes(hoja);
    ASSERT_TRUE(ado::DanoVisto(hoja));
    d.Llena();
    try {
        ado::ReparaArchivo(hoja, "");
        ADD_FAILURE() << "a repair on a full disk reported success";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), ado::err::DiscoLleno) << e.what();
        EXPECT_TRUE(e.Descripcion().contains(hoja)) << e.what();
    }
    // The opening road says the same.
    TablaIdioma lang;
    lang.Dimensiona(1, 100, 10);
    InteraccionGuion ui;
    ado::Connection cnx;
    EXPECT_FALSE(OpenDBOK(ConnStr(c, kJet4, hoja), cnx, c, ui, lang));
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains(QString::number(ado::err::DiscoLleno) + ".- ")) << ui.Textos()[0].toStdString();
    EXPECT_FALSE(ui.Textos()[0].contains("Could not copy")) << ui.Textos()[0].toStdString();
    d.Libera();
    EXPECT_EQ(Bytes(hoja), danado);
    for (const QString& n : QDir(d.Dir()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(n.startsWith('.') || n.endsWith(".danado")) << n.toStdString();
    // With room again it is repaired.
    const ado::TablaRescatada t = ado::ReparaArchivo(hoja, "").tablas.at(0);
    EXPECT_GT(t.salvadas, 80);
    EXPECT_LT(t.salvadas, 100);
    ado::OlvidaDano(hoja);
}

INSTANTIATE_TEST_SUITE_P(Montado, DiscoLleno, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? "MountedWhereAllowed" : "WriteSeam"; });
