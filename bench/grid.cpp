// Opening a grid on many rows: binding and painting the first screen must cost the same
// for 100,000 rows as for 1,000 (rows are read as they are painted). Two sources: rows
// computed on demand, and a query on an SQLite file through the data-binding control.
#include "bench/Banco.h"
#include "platform/ado/Connection.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"
#include "platform/widgets/grid/FuenteFilas.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

// Rows computed from their number: nothing is held or read ahead.
class FuenteCalculada : public kstr::FuenteFilas {
public:
    explicit FuenteCalculada(int n) : n_(n) {}
    int Campos() const override { return 10; }
    QString NombreCampo(int c) const override { return "C" + QString::number(c); }
    int Filas() const override { return n_; }
    QVariant Valor(int f, int c) const override { return c == 0 ? QVariant(f + 1) : QVariant(f * 0.001 + c); }
    kstr::Marcador MarcadorDe(int f) const override { return f; }
    int FilaDe(kstr::Marcador m) const override { return m >= 0 && m < n_ ? int(m) : -1; }
    void PonValor(int, int, const QVariant&) override {}
    int AgregaFila() override { return n_++; }
    void BorraFila(int) override { --n_; }
    void Reconsulta() override {}

private:
    int n_;
};

void BM_AbreGridCalculado(benchmark::State& st) {
    FuenteCalculada f(int(st.range(0)));
    QWidget ventana;
    ventana.resize(1000, 600);
    auto* g = new kstr::DBGrid(&ventana);
    g->setGeometry(0, 0, 1000, 600);
    ventana.show();
    for (auto _ : st) {
        g->PonFuente(&f);
        g->PonFila(0);
        ventana.repaint();
        g->PonFuente(nullptr);
    }
    st.counters["filas"] = double(st.range(0));
}
BENCHMARK(BM_AbreGridCalculado)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One SQLite file per row count, made once.
QString Base(int filas) {
    static QTemporaryDir dir;
    static std::map<int, QString> hechas;
    if (auto it = hechas.find(filas); it != hechas.end()) return it->second;
    const QString ruta = dir.path() + "/h" + QString::number(filas) + ".mdb";
    kstr::ado::CreaBaseArchivo(ruta, "");
    const QString cadena = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=;";
    kstr::ado::Connection c;
    c.Open(cadena);
    c.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME, TURNO SMALLINT, "
              "OPERADOR TEXT(8), BITACORA MEMO, FLAGS SMALLINT, C1 DOUBLE, C2 DOUBLE, C3 DOUBLE, C4 TEXT(14))");
    c.BeginTrans();
    const QDateTime t0(QDate(2024, 1, 1), QTime(6, 0));
    for (int i = 0; i < filas; ++i)
        c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, C1, C2, C3, C4) VALUES (?,?,?,?,?,?,?,?)",
                  {t0.addSecs(60 * i), 1 + i % 3, "ANA", 0, i * 0.01, i * 0.02, i * 0.03, "A"});
    c.CommitTrans();
    return hechas[filas] = cadena;
}

void BM_AbreGridSqlite(benchmark::State& st) {
    const QString cadena = Base(int(st.range(0)));
    QWidget ventana;
    ventana.resize(1000, 600);
    auto* g = new kstr::DBGrid(&ventana);
    g->setGeometry(0, 0, 1000, 600);
    ventana.show();
    kstr::EnlaceDatos datos;
    datos.PonCadenaConexion(cadena);
    datos.PonOrigenRegistros("SELECT * FROM Datos ORDER BY N");
    for (auto _ : st) {
        datos.Refresca();
        g->PonFuente(&datos.Fuente());
        g->PonFila(0);
        ventana.repaint();
        g->PonFuente(nullptr);
        datos.Suelta();
    }
    st.counters["filas"] = double(st.range(0));
}
BENCHMARK(BM_AbreGridSqlite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
