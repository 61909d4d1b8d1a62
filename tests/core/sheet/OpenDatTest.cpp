/*
 * Checks how fixed-length table files are opened and read: numbers parsed from text fields,
 * records found by position, waits on locked files, and failures told to the user. Each opening
 * test writes a file into a test plant, opens it through OpenDat or OpenTabla with that plant's
 * settings, and then looks at the bytes read and at the messages recorded by the scripted user
 * interface. A failure already shown to the user arrives as ErrorInformado; with no interface to
 * show it, the plain ErrorVB reaches the caller. The last test follows a table held in memory
 * while its file is rewritten, replaced and removed.
 */
#include "core/sheet/OpenDat.h"
#include "core/EntornoPrueba.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kstr;

namespace {
// Holds an exclusive lock on a file, as a program rewriting it would.
class Cerrojo {
public:
    // A read-only descriptor is enough for flock. The lock belongs to this particular opening of
    // the file, so it also holds against another opening in the same process, which lets one test
    // play both programs.
    explicit Cerrojo(const QString& ruta) : fd_(::open(QFile::encodeName(ruta).constData(), O_RDONLY)) {
        EXPECT_GE(fd_, 0);
        // LOCK_NB makes a lock held by someone else fail the check at once instead of hanging the
        // test.
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~Cerrojo() { Suelta(); }
    // Closing the only descriptor drops the lock. Setting it to -1 lets the destructor call this
    // again after an early release without closing a number that may have been reused.
    void Suelta() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};
}  // namespace

TEST(ValCampo, ReadsNumbersAsTheTableFilesWriteThem) {
    // Blanks are skipped even between digits, so " 1 2" is 12, and D works as an exponent letter,
    // so "1D2" is 100. Reading stops at the first character that does not fit: "1,5" gives 1 and
    // "1.2.3" gives 1.2. Text without a number gives 0, not an error.
    struct Caso {
        const char* texto;
        double valor;
    } casos[] = {
        {"  1.25", 1.25}, {"", 0}, {"      ", 0}, {"-0.5", -0.5}, {"+3", 3}, {".5", 0.5},
        {"1.5E3", 1500}, {"2.5e-2", 0.025}, {"1D2", 100}, {"1E", 1}, {"1,5", 1}, {"abc", 0},
        {" 1 2", 12}, {"1.2.3", 1.2}, {"636.619", 636.619}, {"0.000000", 0}, {"\r\n", 0},
    };
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(ValCampo(QByteArray(c.texto)), c.valor) << c.texto;
    // Positions count from 1: five bytes from byte 4 are "  7.5".
    EXPECT_EQ(CampoRegistro("abc  7.5\r\n", 4, 5), 7.5);
    EXPECT_EQ(CampoRegistro("abc", 5, 3), 0.0);    // beyond the record
    EXPECT_EQ(CampoRegistro("abc", 0, 3), 0.0);
}

TEST(OpenDat, RecordKStartsAtByteKMinusOneTimesLengthPlusOne) {
    test::EntornoPrueba t(true);
    QByteArray datos;
    // "R", three digits, four letters and CR LF make the 10 bytes, so record 3 starts at byte 21.
    for (int k = 1; k <= 5; ++k) datos += QString("R%1abcd\r\n").arg(k, 3, 10, QChar('0')).toLatin1();   // 10 bytes
    datos += "R006";   // a short last record
    t.planta.Escribe("ZUL/FIJO.DAT", datos);
    ArchivoDat f = OpenDat(t.e.DirParam + "fijo.dat", t.e);   // found whatever its case
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(f.Registro(k, 10), QString("R%1abcd\r\n").arg(k, 3, 10, QChar('0')).toLatin1());
    // Record 6 starts at byte 51 and only four bytes remain, so what there is comes back. Record 7
    // would start at 61, past the end, and is empty.
    EXPECT_EQ(f.Registro(6, 10), "R006");
    EXPECT_TRUE(f.Registro(7, 10).isEmpty());
    EXPECT_TRUE(f.Registro(0, 10).isEmpty());
    EXPECT_EQ(f.Lee(3, 4), "01ab");
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST(OpenDat, WaitsForALockedFileWhileEventsRun) {
    test::EntornoPrueba t(true);
    t.planta.Escribe("ZUL/T.ZUL", "0123456789");
    Cerrojo cerrojo(t.e.DirParam + "T.ZUL");
    bool eventoAtendido = false;
    // The timer can fire only if OpenDat runs the event loop between tries, since both live in
    // this thread. Without that the lock would never be released.
    QTimer::singleShot(150, [&] {
        eventoAtendido = true;
        cerrojo.Suelta();
    });
    // Up to 100 tries 30 ms apart leave ample room for the release at 150 ms, around the fifth
    // pause.
    t.e.Intentos = 100;
    t.e.EsperaMs = 30;
    ArchivoDat f = OpenDat(t.e.DirParam + "T.ZUL", t.e);
    EXPECT_TRUE(eventoAtendido);
    EXPECT_EQ(f.Lee(1, 3), "012");
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST(OpenDat, GivesUpOnAFileThatStaysLockedAndSaysWhichOne) {
    test::EntornoPrueba t(true);
    t.planta.Escribe("ZUL/T.ZUL", "x");
    Cerrojo cerrojo(t.e.DirParam + "T.ZUL");
    t.e.Intentos = 4;
    t.e.EsperaMs = 20;
    QElapsedTimer reloj;
    reloj.start();
    try {
        OpenDat(t.e.DirParam + "T.ZUL", t.e);
        // FAIL leaves the test by returning, not by throwing, so the handler below does not catch
        // it.
        FAIL() << "opened a locked file";
    } catch (const ErrorInformado& e) {
        EXPECT_EQ(e.Numero(), err::PermisoDenegado);
    }
    EXPECT_GE(reloj.elapsed(), 3 * 20);   // three pauses between four tries
    ASSERT_EQ(t.ui.Textos().size(), 1);
    const QString m = t.ui.Textos()[0];
    EXPECT_TRUE(m.startsWith("Index. OpenDat.\n\n"));
    EXPECT_TRUE(m.contains("70.- "));
    EXPECT_TRUE(m.endsWith("\n\n" + t.e.DirParam + "T.ZUL"));
    // The hint about the folder settings belongs to files that are not found, and here the file is
    // in its place.
    EXPECT_FALSE(m.contains("TEXTO6"));
}

TEST(OpenDat, MissingFileOrFolderIsReportedWithTheFolderSettingsHint) {
    struct Caso {
        const char* relativa;
        long numero;
    } casos[] = {{"NOEXISTE.ZUL", err::ArchivoNoEncontrado}, {"nocarpeta/X.ZUL", err::RutaNoEncontrada}};
    for (const auto& c : casos) {
        test::EntornoPrueba t(true);
        // The parameter folder must exist, or the first case would fail for the folder instead of
        // the file.
        QDir().mkpath(t.e.DirParam);
        const QString ruta = t.e.DirParam + c.relativa;
        try {
            OpenDat(ruta, t.e);
            FAIL() << c.relativa;
        } catch (const ErrorInformado& e) {
            EXPECT_EQ(e.Numero(), c.numero) << c.relativa;
        }
        ASSERT_EQ(t.ui.Textos().size(), 1);
        // The style is masked because other bits may be set along with the icon.
        EXPECT_EQ(t.ui.Mostrados[0].estilo & mb::Critical, mb::Critical);
        EXPECT_TRUE(t.ui.Textos()[0].endsWith("\n\n" + ruta + "\nTEXTO6\nTEXTO7 " + t.e.DirParam + "KTDIREC.ZUL."))
            << t.ui.Textos()[0].toStdString();
    }
}

TEST(OpenDat, WithoutAnyoneToTellTheFailureGoesToTheCaller) {
    test::EntornoPrueba t(true);
    QDir().mkpath(t.e.DirParam);
    // With no interface there is nobody to show the message to, so the error must carry the file
    // name itself.
    t.e.ui = nullptr;
    try {
        OpenDat(t.e.DirParam + "NADA.ZUL", t.e);
        FAIL();
    } catch (const ErrorInformado&) {
        // ErrorInformado would tell the caller that the user already knows, which is false here.
        FAIL() << "nobody was told";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), err::ArchivoNoEncontrado);
        EXPECT_TRUE(e.Descripcion().contains("NADA.ZUL"));
    }
}

// A table kept in memory is read again after every kind of change of its file, and a file
// gone is reported as OpenDat reports it.
TEST(OpenTabla, TheCopyInMemoryFollowsTheFile) {
    test::EntornoPrueba t(true);
    // Four records of 8 letters and CR LF, 40 bytes in all, so every version of the table has the
    // same length and a change cannot be noticed by size alone.
    auto registros = [](char letra) {
        QByteArray d;
        for (int k = 1; k <= 4; ++k) d += QByteArray(8, letra) + "\r\n";
        return d;
    };
    const QString ruta = t.e.DirParam + "TABLA.ZUL";
    t.planta.Escribe("ZUL/TABLA.ZUL", registros('a'));
    const ArchivoDat a = OpenTabla(ruta, t.e);
    // Lectura identifies one reading of the file: equal numbers mean the same copy in memory, and
    // 0 is not used for a table read.
    ASSERT_NE(a.Lectura(), 0u);
    EXPECT_EQ(a.Registro(2, 10), "aaaaaaaa\r\n");
    EXPECT_EQ(a.Lee(39, 5), "\r\n");   // past the end: what there is
    EXPECT_TRUE(a.Lee(41, 5).isEmpty());
    EXPECT_EQ(OpenTabla(ruta, t.e).Lectura(), a.Lectura());   // unchanged: the same copy

    // Rewritten in place, same length.
    {
        // The inner block closes the file, and so flushes the write, before the table is opened
        // again. Offset 10 counts from 0 and is the start of record 2.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(10);
        f.write("bbbbbbbb");
    }
    const ArchivoDat b = OpenTabla(ruta, t.e);
    EXPECT_NE(b.Lectura(), a.Lectura());
    EXPECT_EQ(b.Registro(2, 10), "bbbbbbbb\r\n");
    EXPECT_EQ(a.Registro(2, 10), "aaaaaaaa\r\n");   // an earlier opening keeps what it read

    // Replaced by another file of the same length.
    t.planta.Escribe("ZUL/OTRA.ZUL", registros('c'));
    // The system call replaces the existing name in one step, which QFile::rename refuses to do.
    ASSERT_EQ(::rename(QFile::encodeName(t.e.DirParam + "OTRA.ZUL").constData(), QFile::encodeName(ruta).constData()), 0);
    EXPECT_EQ(OpenTabla(ruta, t.e).Registro(1, 10), "cccccccc\r\n");

    // Gone.
    ASSERT_TRUE(QFile::remove(ruta));
    // The copy still in memory must not hide that the file is gone.
    EXPECT_THROW(OpenTabla(ruta, t.e), ErrorInformado);
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].contains(ruta + "\nTEXTO6")) << t.ui.Textos()[0].toStdString();
}
