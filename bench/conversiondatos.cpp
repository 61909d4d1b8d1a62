// Page "MDB Data": the import of a 015 legacy sheet file of 10,000 and 100,000 records against
// one plain bound insert of the same rows in one transaction in the same pass (target: at most
// 2 times as long), and the renumbering of a sheet of as many rows against one plain copy of
// its table (target: at most 3 times); the cost per row at both sizes within 1.3 times.
#include "bench/Banco.h"
#include "converter/legacy/KvertDatos.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "tests/converter/datos/HojasLegadoPrueba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace kstr;
using namespace kstr::prueba::legado;

namespace {

const QString kClave = "BANCO";

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The 015 data file of `n` samples with two slots (a number and a text), made once.
QString Legado(int n) {
    const QString ruta = Dir().path() + "/legado_" + QString::number(n) + ".d";
    if (QFile::exists(ruta)) return ruta;
    std::vector<Muestra> ms;
    ms.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        ms.push_back({QByteArray("2012") + QByteArray::number(1 + i % 12).rightJustified(2, '0') +
                          QByteArray::number(1 + i % 28).rightJustified(2, '0') + "1030",
                      'D', "OP", "0", {QByteArray::number(i * 0.5), "L" + QByteArray::number(i % 97)}});
    Escribe(ruta, ArchivoDatos(Capa::L015, "015", {{"PESO"}, {"LOTE"}}, ms));
    return ruta;
}

EntradaDatosKvert Entrada(InteraccionGuion& ui, const ReporteKvert& reporte) {
    EntradaDatosKvert e;
    e.carpeta = Dir().path() + "/";
    e.clave = kClave;
    e.dirPrograma = Dir().path() + "/";
    e.ui = &ui;
    e.reporte = &reporte;
    return e;
}

EstadoHoja Columnas() {
    EstadoHoja h;
    h.Formato = "F1", h.Maquina = "M1", h.Producto = "P1";
    h.Columnas.resize(3);
    h.Columnas[1].Clave = "PESO", h.Columnas[1].Anali = "V", h.Columnas[1].Largo = 9;
    h.Columnas[2].Clave = "LOTE", h.Columnas[2].Anali = "L", h.Columnas[2].Largo = 14;
    return h;
}

void Borra(const QString& r) {
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(r + s);
}

// The same rows, one bound insert each, in one transaction into a sheet with the columns.
double InsertaPlano(int n, const QString& destino) {
    Borra(destino);
    CreaModeloHoja(destino);
    ado::Connection c;
    c.Open(ConnStrJET(destino, QString()));
    c.Execute("ALTER TABLE Datos ADD [PESO] DOUBLE");
    c.Execute("ALTER TABLE Datos ADD [LOTE] TEXT(14)");
    const auto t0 = std::chrono::steady_clock::now();
    c.BeginTrans();
    for (int i = 0; i < n; ++i)
        c.Execute("INSERT INTO [Datos] ([FECHA], [TURNO], [OPERADOR], [BITACORA], [FLAGS], [PESO], [LOTE]) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {QDateTime(QDate(2012, 1 + i % 12, 1 + i % 28), QTime(10, 30)), 1, "OP    ", QVariant(), 0, i * 0.5,
                   "L" + QString::number(i % 97)});
    c.CommitTrans();
    return Segundos(t0);
}

void Importa(benchmark::State& st) {
    const int n = int(st.range(0));
    const QString legado = Legado(n);
    InteraccionGuion ui;
    const ReporteKvert reporte(Dir().path() + "/");
    const EntradaDatosKvert e = Entrada(ui, reporte);
    QDir().mkpath(Dir().path() + "/F1/M1");
    const QString viejo = Dir().path() + "/F1/M1/P1.d", hoja = Dir().path() + "/F1/M1/P1.mdb";
    double plano = 0, importa = 0;
    for (auto _ : st) {
        st.PauseTiming();
        plano += InsertaPlano(n, Dir().path() + "/plano.mdb");
        Borra(hoja);
        QFile::remove(Dir().path() + "/F1/M1/P1.15D");
        QFile::copy(legado, viejo);
        EstadoHoja h = Columnas();
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!ExportarMDBData(e, h, hoja, viejo, Dir().path() + "/F1/M1/P1.b")) st.SkipWithError("import failed");
        importa += Segundos(t0);
    }
    st.counters["veces"] = importa / plano;                                   // target: at most 2
    st.counters["us_por_fila"] = 1e6 * importa / double(st.iterations()) / n;  // within 1.3 between sizes
}

// A sheet of `n` rows numbered against their dates, made once.
QString Hoja(int n) {
    const QString ruta = Dir().path() + "/hoja_" + QString::number(n) + ".mdb";
    if (QFile::exists(ruta)) return ruta;
    InsertaPlano(n, ruta);
    ado::Connection c;
    c.Open(ConnStrJET(ruta, QString()));
    c.Execute("UPDATE Datos SET N = N + 2 * (" + QString::number(n) + " - N)");
    c.PonClaveArchivo(kClave);
    return ruta;
}

void Renumera(benchmark::State& st) {
    const int n = int(st.range(0));
    const QString modelo = Hoja(n);
    InteraccionGuion ui;
    const ReporteKvert reporte(Dir().path() + "/");
    const EntradaDatosKvert e = Entrada(ui, reporte);
    const QString trabajo = Dir().path() + "/renumera.mdb";
    double copia = 0, renumera = 0;
    for (auto _ : st) {
        st.PauseTiming();
        Borra(trabajo);
        QFile::copy(modelo, trabajo);
        {
            ado::Connection c;
            c.Open(ConnStrJET(trabajo, kClave));
            const auto t0 = std::chrono::steady_clock::now();
            c.BeginTrans();
            c.Execute("CREATE TABLE Copia AS SELECT * FROM Datos");
            c.CommitTrans();
            copia += Segundos(t0);
            c.Execute("DROP TABLE Copia");
        }
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        if (!RenumeraHojaKvert(e, trabajo)) st.SkipWithError("renumbering failed");
        renumera += Segundos(t0);
    }
    st.counters["copias"] = renumera / copia;                                   // target: at most 3
    st.counters["us_por_fila"] = 1e6 * renumera / double(st.iterations()) / n;  // within 1.3 between sizes
}

}  // namespace

BENCHMARK(Importa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Renumera)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
