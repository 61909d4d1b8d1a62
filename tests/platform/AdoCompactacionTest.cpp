// Compaction and repair of embedded files while other programs use them: no row a writer was
// told was stored is ever lost, a repair keeps the damaged original, and a connection never
// writes into a file that was put aside.
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <random>
#include <memory>

using namespace kstr;
using namespace kstr::ado;

namespace {

QString Cadena(const QString& ruta, const QString& clave = QString()) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + CitaValorCadena(ruta) +
           ";Jet OLEDB:Database Password=" + CitaValorCadena(clave) + ";";
}

QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Cuenta(const QString& ruta, const QString& sql = "SELECT count(*) AS N FROM T") {
    Connection c;
    c.Open(Cadena(ruta));
    Recordset rs;
    rs.Open(sql, c);
    return rs.Value(0).toInt();
}

}  // namespace

// A writer of another process: inserts rows (alone and three in a transaction), opening a
// connection for each few, and prints the number of every row it was told was stored. Run
// only as the child of the test below.
TEST(CompactacionConcurrente, DISABLED_Escritor) {
    const QString ruta = qEnvironmentVariable("KSTR_ESCRITOR_RUTA"), fin = qEnvironmentVariable("KSTR_ESCRITOR_FIN");
    const int w = qEnvironmentVariableIntValue("KSTR_ESCRITOR_ID");
    if (ruta.isEmpty()) GTEST_SKIP();
    int i = 0;
    while (!QFileInfo::exists(fin)) {
        try {
            Connection c;
            c.Open(Cadena(ruta));
            c.Execute("INSERT INTO T (W, I) VALUES (?, ?)", {w, ++i});
            std::printf("%d\n", i);
            c.BeginTrans();
            const int primero = i + 1;
            for (int k = 0; k < 3; ++k) c.Execute("INSERT INTO T (W, I) VALUES (?, ?)", {w, ++i});
            c.CommitTrans();
            for (int k = primero; k <= i; ++k) std::printf("%d\n", k);
            std::fflush(stdout);
        } catch (const ErrorVB&) {
            // Refused (the file was busy): not counted, the writer goes on.
        }
        QThread::msleep(2);
    }
}

TEST(CompactacionConcurrente, EveryRowAWriterWasToldWasStoredSurvivesEveryCompaction) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/P1.mdb", fin = dir.path() + "/fin";
    CreaBaseArchivo(ruta, "");
    {
        Connection c;
        c.Open(Cadena(ruta));
        c.Execute("CREATE TABLE T (W INTEGER, I INTEGER, R TEXT)");
        c.BeginTrans();
        for (int k = 0; k < 3000; ++k) c.Execute("INSERT INTO T (W, I, R) VALUES (0, ?, ?)", {k, QString(200, 'r')});
        c.CommitTrans();
        c.Execute("DELETE FROM T WHERE I % 2 = 0");  // free pages for the compactions to remove
    }
    std::vector<std::unique_ptr<QProcess>> escritores;
    for (int w = 1; w <= 3; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KSTR_ESCRITOR_RUTA", ruta);
        env.insert("KSTR_ESCRITOR_FIN", fin);
        env.insert("KSTR_ESCRITOR_ID", QString::number(w));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=CompactacionConcurrente.DISABLED_Escritor"});
        ASSERT_TRUE(p->waitForStarted());
        escritores.push_back(std::move(p));
    }
    // Compactions run while the writers write, until each writer has stored a good number
    // of rows and a dozen compactions went through.
    std::vector<QByteArray> salida(escritores.size());
    auto leeSalida = [&] {
        for (size_t w = 0; w < escritores.size(); ++w) {
            escritores[w]->waitForReadyRead(1);
            salida[w] += escritores[w]->readAllStandardOutput();
        }
    };
    auto menosFilas = [&] {
        qsizetype m = -1;
        for (const auto& b : salida) m = m < 0 ? b.count('\n') : qMin(m, b.count('\n'));
        return m;
    };
    int hechas = 0;
    while (hechas < 12 || menosFilas() < 400) {
        leeSalida();
        if (menosFilas() < 20) continue;  // every writer is writing
        try {
            CompactaArchivo(ruta, "", "", 20000);
            ++hechas;
        } catch (const ErrorVB& e) {
            ADD_FAILURE() << e.what();
            break;
        }
        for (const auto& p : escritores) ASSERT_EQ(p->state(), QProcess::Running);
    }
    QFile(fin).open(QIODevice::WriteOnly);
    QMap<int, QList<int>> contados;
    for (size_t w = 0; w < escritores.size(); ++w) {
        ASSERT_TRUE(escritores[w]->waitForFinished(60000));
        salida[w] += escritores[w]->readAllStandardOutput();
        for (const QByteArray& l : salida[w].split('\n')) {
            bool ok = false;
            int i = l.trimmed().toInt(&ok);
            if (ok) contados[int(w) + 1] << i;
        }
    }
    EXPECT_GE(hechas, 12);
    Connection c;
    c.Open(Cadena(ruta));
    for (auto it = contados.cbegin(); it != contados.cend(); ++it) {
        EXPECT_FALSE(it.value().isEmpty());
        QSet<int> guardados;
        Recordset rs;
        rs.Open("SELECT I FROM T WHERE W = " + QString::number(it.key()), c);
        for (; !rs.Eof(); rs.MoveNext()) guardados.insert(rs.Value(0).toInt());
        int perdidos = 0;
        for (int i : it.value())
            if (!guardados.contains(i)) ++perdidos;
        EXPECT_EQ(perdidos, 0) << "writer " << it.key() << " lost " << perdidos << " of " << it.value().size();
    }
}

namespace {

// A sheet of 400 rows in one file (its log folded in), as the repair finds it on disk.
QString HojaCerrada(const QString& ruta) {
    CreaBaseArchivo(ruta, "");
    Connection c;
    c.Open(Cadena(ruta));
    c.Execute("CREATE TABLE T (W INTEGER, I INTEGER, R TEXT)");
    c.BeginTrans();
    for (int k = 0; k < 400; ++k) c.Execute("INSERT INTO T (W, I, R) VALUES (1, ?, ?)", {k, QString(300, 'r')});
    c.CommitTrans();
    c.Execute("PRAGMA journal_mode=DELETE");
    return ruta;
}

}  // namespace

// A compaction that finds the file busy when it would take it alone waits for it (events go on
// meanwhile) and compacts only once it holds it; while it waits it keeps no lock that would
// stop the other connection from storing what it was writing.
TEST(CompactacionConcurrente, ACompactionThatFindsTheFileBusyWaitsUntilItHoldsIt) {
    QTemporaryDir dir;
    const QString ruta = HojaCerrada(dir.path() + "/P1.mdb");
    Connection otro;
    otro.Open(Cadena(ruta));
    otro.Execute("PRAGMA journal_mode=DELETE");
    otro.BeginTrans();
    otro.Execute("INSERT INTO T (W, I) VALUES (2, 1)");
    bool guardada = false;
    QTimer::singleShot(0, [&] {
        otro.CommitTrans();
        guardada = true;
    });
    try {
        CompactaArchivo(ruta, "", "", 20000);
    } catch (const ErrorVB& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(guardada) << "the compaction did not wait for the file";
    otro.Close();
    EXPECT_EQ(Cuenta(ruta), 401);
    EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM T WHERE W = 2"), 1);
    EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
}

TEST(Reparacion, KeepsTheOriginalAndNeverAnswersOkOnAFileThatFailsItsCheck) {
    struct Caso {
        const char* nombre;
        std::function<void(QFile&)> dana;
        bool reparable;
    } casos[] = {
        {"empty file", [](QFile& f) { f.resize(0); }, false},
        {"garbage tail", [](QFile& f) { f.seek(f.size()); f.write(QByteArray(1000, '\x5a')); }, true},
        {"not a database", [](QFile& f) { f.resize(0); f.write(QByteArray(8192, 'Q')); }, false},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        QTemporaryDir dir;
        const QString ruta = HojaCerrada(dir.path() + "/P1.mdb");
        {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            k.dana(f);
        }
        const QByteArray danado = Bytes(ruta);
        QString guardado;
        try {
            guardado = ReparaArchivo(ruta, "").guardado;
        } catch (const ErrorVB& e) {
            EXPECT_FALSE(k.reparable) << e.what();
        }
        const QStringList quedan = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (guardado.isEmpty()) {
            // Refused: the damaged file is exactly as it was (its header too), nothing else.
            EXPECT_EQ(Bytes(ruta), danado);
            EXPECT_EQ(quedan, QStringList{"P1.mdb"});
            continue;
        }
        EXPECT_TRUE(k.reparable);
        EXPECT_EQ(Bytes(guardado), danado);
        EXPECT_TRUE(QFileInfo(guardado).fileName().startsWith("P1.mdb.")) << guardado.toStdString();
        EXPECT_EQ(quedan.size(), 2) << quedan.join(' ').toStdString();
        EXPECT_EQ(Cuenta(ruta), 400);
        EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
    }
}

namespace {

// A sheet-like file: a table of rows numbered 1..n with an index made after the rows, and a
// small keyed table; its log folded in. Answers its page size.
int HojaConIndice(const QString& ruta, int filas) {
    CreaBaseArchivo(ruta, "");
    Connection c;
    c.Open(Cadena(ruta));
    c.Execute("CREATE TABLE L (K TEXT PRIMARY KEY, V TEXT)");
    c.Execute("CREATE TABLE T (N INTEGER PRIMARY KEY AUTOINCREMENT, I INTEGER, R TEXT)");
    c.BeginTrans();
    for (int k = 0; k < 50; ++k) c.Execute("INSERT INTO L VALUES (?, ?)", {QString("K%1").arg(k, 3, 10, QChar('0')), "v"});
    for (int k = 0; k < filas; ++k) c.Execute("INSERT INTO T (I, R) VALUES (?, ?)", {k, QString(300, QChar('a' + k % 26))});
    c.CommitTrans();
    c.Execute("CREATE INDEX T_I ON T (I)");
    c.Execute("CREATE VIEW V_T AS SELECT N, I FROM T");
    c.Execute("PRAGMA journal_mode=DELETE");
    Recordset rs;
    rs.Open("PRAGMA page_size", c);
    return rs.Value(0).toInt();
}

struct Pagina {
    int numero, celdas;
};
// The pages of `objeto` of kind `tipo` ("leaf", "internal") in page order.
std::vector<Pagina> Paginas(const QString& ruta, const QString& objeto, const QString& tipo) {
    Connection c;
    c.Open(Cadena(ruta));
    Recordset rs;
    rs.Open("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno", c, {objeto, tipo});
    std::vector<Pagina> r;
    for (; !rs.Eof(); rs.MoveNext()) r.push_back({rs.Value(0).toInt(), rs.Value(1).toInt()});
    return r;
}

void Escribe(const QString& ruta, qint64 desde, const QByteArray& b) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(desde));
    ASSERT_EQ(f.write(b), b.size());
}

}  // namespace

TEST(Reparacion, EveryReadableRowIsSavedAndTheLostOnesCounted) {
    constexpr int kFilas = 400;
    struct Caso {
        const char* nombre;
        // Damages the file (page size p) and answers how many rows of T it made unreadable.
        std::function<int(const QString&, int)> dana;
        const char* sentencia;   // a statement that meets the damage; empty: the open does
        bool soloIndices;
    } casos[] = {
        {"one bad index page",
         [](const QString& r, int p) {
             const auto hojas = Paginas(r, "T_I", "leaf");
             EXPECT_FALSE(hojas.empty());
             Escribe(r, qint64(hojas.front().numero - 1) * p, QByteArray(p, '\0'));
             return 0;
         },
         "SELECT count(*) FROM T WHERE I >= 0", true},
        {"one bad data page",
         [](const QString& r, int p) {
             const auto hojas = Paginas(r, "T", "leaf");
             EXPECT_GT(hojas.size(), 10u);
             const Pagina h = hojas[5];
             Escribe(r, qint64(h.numero - 1) * p, QByteArray(p, '\0'));
             return h.celdas;
         },
         "SELECT sum(length(R)) FROM T", false},
        {"cut after its rows",
         [](const QString& r, int p) {
             // The index pages and the last pages of rows are gone.
             const auto hojas = Paginas(r, "T", "leaf");
             const int resto = hojas[hojas.size() - 4].numero;
             int perdidas = 0;
             for (const Pagina& h : hojas)
                 if (h.numero >= resto) perdidas += h.celdas;
             QFile f(r);
             EXPECT_TRUE(f.resize(qint64(resto - 1) * p));
             return perdidas;
         },
         "", false},
        {"random pages",
         [](const QString& r, int p) {
             auto hojas = Paginas(r, "T", "leaf");
             std::mt19937 azar(20261227);
             std::shuffle(hojas.begin(), hojas.end(), azar);
             int perdidas = 0;
             for (int k = 0; k < 3; ++k) {
                 QByteArray b(p, '\0');
                 for (char& c : b) c = char(azar());
                 if (quint8(b[0]) == 0x0D || quint8(b[0]) == 0x05) b[0] = '\x7f';   // no valid kind of page
                 Escribe(r, qint64(hojas[size_t(k)].numero - 1) * p, b);
                 perdidas += hojas[size_t(k)].celdas;
             }
             return perdidas;
         },
         "SELECT max(R) FROM T", false},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        QTemporaryDir dir;
        const QString ruta = dir.path() + "/P1.mdb";
        const int pagina = HojaConIndice(ruta, kFilas);
        const int ilegibles = k.dana(ruta, pagina);
        const QByteArray danado = Bytes(ruta);
        OlvidaDano(ruta);
        // Wherever the engine first meets the damage it says 3049, naming the user's file.
        try {
            Connection c;
            c.Open(Cadena(ruta));
            Recordset rs;
            rs.Open(k.sentencia, c);
            ADD_FAILURE() << "the damage went unnoticed";
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), ado::err::ArchivoDanado) << e.what();
            EXPECT_TRUE(e.Descripcion().contains("'" + ruta + "'")) << e.what();
            EXPECT_EQ(DanoVisto(ruta), *k.sentencia != '\0');
        }

        Reparacion rep;
        try {
            rep = ReparaArchivo(ruta, "");
        } catch (const ErrorVB& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_FALSE(DanoVisto(ruta));
        EXPECT_EQ(rep.SoloIndices(), k.soloIndices) << rep.Resumen().toStdString();
        EXPECT_EQ(Bytes(rep.guardado), danado);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        ASSERT_EQ(rep.tablas.size(), 2u);
        const TablaRescatada& l = rep.tablas[0];
        const TablaRescatada& t = rep.tablas[1];
        EXPECT_EQ(l.nombre, "L");
        EXPECT_EQ(l.salvadas, 50);
        EXPECT_EQ(l.perdidas, 0);
        EXPECT_EQ(t.nombre, "T");
        EXPECT_EQ(t.salvadas, kFilas - ilegibles);
        EXPECT_EQ(t.danada, ilegibles > 0);
        // Counted from the index where it reads whole, else from the numbers handed out.
        EXPECT_EQ(t.perdidas, ilegibles);
        const QString linea = QString("T: %1 saved, ").arg(kFilas - ilegibles);
        EXPECT_TRUE(rep.Resumen().contains(k.soloIndices ? QString("(%1 in 2 tables)").arg(kFilas + 50) : linea))
            << rep.Resumen().toStdString();

        // Every row saved is whole, the schema is the same, and the file passes its check.
        EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
        EXPECT_EQ(Cuenta(ruta), kFilas - ilegibles);
        EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM T WHERE N = I + 1 AND R = printf('%.300c', char(97 + I % 26))"),
                  kFilas - ilegibles);
        EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM V_T"), kFilas - ilegibles);
        EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM sqlite_schema WHERE name IN ('T_I', 'V_T', "
                               "'sqlite_autoindex_L_1')"), 3);
        // A new row does not take the number of one lost.
        {
            Connection c;
            c.Open(Cadena(ruta));
            c.Execute("INSERT INTO T (I, R) VALUES (-1, 'x')");
        }
        EXPECT_EQ(Cuenta(ruta, "SELECT N FROM T WHERE I = -1"), kFilas + 1);
    }
}

TEST(Reparacion, AConnectionNeverWritesIntoAFilePutAside) {
    QTemporaryDir dir;
    const QString ruta = HojaCerrada(dir.path() + "/P1.mdb");
    Connection c;
    c.Open(Cadena(ruta));
    ASSERT_TRUE(QFile::rename(ruta, ruta + ".aparte"));
    HojaCerrada(ruta);  // another file now stands under the name
    try {
        c.Execute("INSERT INTO T (W, I) VALUES (9, 9)");
        ADD_FAILURE() << "a write into the file put aside was answered as stored";
    } catch (const ErrorVB& e) {
        EXPECT_TRUE(e.Descripcion().contains("replaced")) << e.what();
    }
    c.Close();
    EXPECT_EQ(Cuenta(ruta + ".aparte", "SELECT count(*) FROM T WHERE W = 9"), 0);
    EXPECT_EQ(Cuenta(ruta, "SELECT count(*) FROM T WHERE W = 9"), 0);
}

TEST(Reparacion, LeftoverCopiesOfInterruptedRunsAreFound) {
    QTemporaryDir dir;
    const QStringList sobras = {".P1.mdb.compacta-1a2b3c", ".P1.mdb.compacta-1a2b3c-wal", ".P2.mdb.reparada-ff"};
    for (const QString& n : sobras + QStringList{"P1.mdb", ".KTDirec.ZUL.graba-Xy12ab", "P1.mdb.compacta-12"}) {
        QFile f(dir.path() + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QStringList hallados;
    for (const QString& r : CopiasHuerfanas(dir.path())) hallados << QFileInfo(r).fileName();
    hallados.sort();
    QStringList esperados = sobras;
    esperados.sort();
    EXPECT_EQ(hallados, esperados);
}

TEST(CadenaConexion, ValuesWithSeparatorsAndQuotesReadBackWhole) {
    const QString valores[] = {"P1.mdb", "/planta/F1/M1/P1.mdb;x.mdb", "cla;ve", "a\"b;c", "it's", " espacios ",
                               "x=y", ""};
    for (const QString& v : valores) {
        const QString cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + CitaValorCadena(v) +
                           ";Jet OLEDB:Database Password=" + CitaValorCadena(v) + ";Extra=1;";
        EXPECT_EQ(ItemCadena(cs, "Data Source"), v) << cs.toStdString();
        EXPECT_EQ(ItemCadena(cs, "Jet OLEDB:Database Password"), v) << cs.toStdString();
        EXPECT_EQ(ItemCadena(cs, "Extra"), "1") << cs.toStdString();
        if (!v.isEmpty()) {
            EXPECT_FALSE(CadenaSinClave(cs).contains("Password=" + CitaValorCadena(v)));
        }
    }
    EXPECT_EQ(CitaValorCadena("P1.mdb"), "P1.mdb");  // plain values stand bare
    // A key holding ';' never opens another file; a password holding ';' opens again.
    QTemporaryDir dir;
    HojaCerrada(dir.path() + "/P1.mdb");
    Connection c;
    EXPECT_THROW(c.Open(Cadena(dir.path() + "/P1.mdb;x.mdb")), ErrorVB);
    c.Open(Cadena(dir.path() + "/P1.mdb", "a;b\"c"));
    c.PonClaveArchivo("a;b\"c");
    c.Close();
    EXPECT_THROW(c.Open(Cadena(dir.path() + "/P1.mdb", "a")), ErrorVB);
    EXPECT_NO_THROW(c.Open(Cadena(dir.path() + "/P1.mdb", "a;b\"c")));
}

// Another connection of this program opening the file must not drop the locks the first one
// holds (any open and close of the file by the process would): otherwise a program that reads
// the file meanwhile takes itself for its last user, folds the log into it and removes it, and
// what the first connection writes next goes into a removed log and is lost.
TEST(CompactacionConcurrente, AReaderOfAnotherProgramLeavesTheLogOfAFileInUseWhole) {
    QTemporaryDir d;
    const QString ruta = d.filePath("H.mdb");
    CreaBaseArchivo(ruta, "");
    Connection a;
    a.Open(Cadena(ruta));
    a.Execute("CREATE TABLE T (W INTEGER, I INTEGER, R TEXT)");
    a.Execute("INSERT INTO T (W, I) VALUES (1, 1)");
    {
        Connection b;
        b.Open(Cadena(ruta));
        EXPECT_EQ(Cuenta(ruta), 1);
    }
    QProcess lector;
    lector.start("sqlite3", {"-batch", ruta, "SELECT count(*) FROM T;"});
    ASSERT_TRUE(lector.waitForFinished(30000)) << "sqlite3 (installed by scripts/setup.sh) did not run";
    EXPECT_EQ(lector.readAllStandardOutput().trimmed(), "1");
    EXPECT_TRUE(QFileInfo::exists(ruta + "-wal")) << "the reader removed the log of a file still open";
    for (int i = 2; i <= 5; ++i) a.Execute("INSERT INTO T (W, I) VALUES (1, ?)", {i});
    a.Close();
    EXPECT_EQ(Cuenta(ruta), 5);
}
