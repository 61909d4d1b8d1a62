// A file-size limit makes writes fail like a full disk: reported, the old file kept, the
// program still running.
#include "platform/Disco.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kstr;

namespace {

// Runs `cuerpo` in a child process under a file-size limit of `limite` bytes; answers its
// wait status. The child exits with the number `cuerpo` answers.
int BajoLimite(rlim_t limite, bool comoError, const std::function<int()>& cuerpo) {
    pid_t pid = ::fork();
    if (pid == 0) {
        rlimit r{limite, limite};
        ::setrlimit(RLIMIT_FSIZE, &r);
        if (comoError) disco::LimiteTamanoComoError();
        ::_exit(cuerpo());
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return estado;
}

}  // namespace

TEST(LimiteTamano, AWriteBeyondTheLimitIsAnErrorNotTheEndOfTheProgram) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/GRAFPARM.ZUL";
    GrabaArchivo(ruta, "antes");
    auto escribe = [&] {
        try {
            GrabaArchivo(ruta, QByteArray(256 * 1024, 'x'));
            return 1;
        } catch (const ErrorVB& e) {
            return e.Numero() == err::DiscoLleno && e.Descripcion().contains("GRAFPARM.ZUL") ? 0 : 2;
        }
    };
    // Left to its default the limit's signal ends the program.
    EXPECT_TRUE(WIFSIGNALED(BajoLimite(64 * 1024, false, escribe)));
    int estado = BajoLimite(64 * 1024, true, escribe);
    ASSERT_TRUE(WIFEXITED(estado)) << "ended by signal " << WTERMSIG(estado);
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antes"));

    // A database file grown past the limit fails its statement the same way.
    const QString base = dir.path() + "/P1.mdb";
    ado::CreaBaseArchivo(base, "");
    estado = BajoLimite(64 * 1024, true, [&] {
        try {
            ado::Connection c;
            c.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + base + ";");
            c.Execute("CREATE TABLE T (B BLOB)");
            c.Execute("INSERT INTO T VALUES (zeroblob(300000))");
            return 1;
        } catch (const ErrorVB& e) {
            if (e.Numero() != ado::err::DiscoLleno) std::fprintf(stderr, "%s\n", e.what());
            return e.Numero() == ado::err::DiscoLleno ? 0 : 2;
        }
    });
    ASSERT_TRUE(WIFEXITED(estado)) << "ended by signal " << WTERMSIG(estado);
    EXPECT_EQ(WEXITSTATUS(estado), 0);
}
