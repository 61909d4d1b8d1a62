// The data-sheet page and the export of 50,000 and 100,000 rows of 10 characteristics, from
// the query to the bytes in a file, against one plain read of the same rows summing every
// column (the page: within 3 times, counter "veces"); the export against that read plus
// writing the same bytes to a file (within 3 times, "veces"). "ns_fila" gives the cost per row
// of both sizes: twice the rows should cost within 2.2 times.
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/ExportProc.h"
#include "reports/ReportesHojaProc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <limits>
#include <map>
#include <memory>
#include <random>

using namespace kstr;

namespace {

constexpr int kColumnas = 10;
QString Clave(int k) { return QString("C%1").arg(k, 2, 10, QChar('0')); }

struct HojaReporte {
    explicit HojaReporte(int filas) {
        ruta = dir.path() + "/P1.mdb";
        CreaModeloHoja(ruta);
        ado::Connection c;
        c.Open(Cnx());
        QStringList cols, marcas;
        for (int k = 1; k <= kColumnas; ++k) {
            c.Execute("ALTER TABLE Datos ADD [" + Clave(k) + "] DOUBLE");
            cols << "[" + Clave(k) + "]";
            marcas << "?";
            h.Columnas.emplace_back();
            ColCarac& col = h.Columnas.back();
            col.Clave = Clave(k), col.Anali = "V", col.Limit = "B", col.Decim = 3, col.TSubG = 5;
            lista += "?" + Clave(k) + " ";
        }
        const QString sql = "INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, " + cols.join(", ") +
                            ") VALUES (?, ?, 'ANA', ?, 0, " + marcas.join(", ") + ")";
        std::mt19937 azar(5);
        std::normal_distribution<double> valor(10.0, 0.05);
        const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
        c.BeginTrans();
        for (int i = 0; i < filas; ++i) {
            QVariantList v{inicio.addSecs(qint64(i) * 60), QString::number(1 + i % 3), i % 50 ? QVariant() : QVariant("nota <" + QString::number(i) + ">")};
            for (int k = 1; k <= kColumnas; ++k) v << valor(azar);
            c.Execute(sql, v);
        }
        c.CommitTrans();
    }
    QString Cnx() const { return ConnStr(ConexionRec{}, kJet4, ruta); }
    QTemporaryDir dir;
    QString ruta, lista;
    EstadoHoja h;
};

HojaReporte& Hoja(int filas) {
    static std::map<int, std::unique_ptr<HojaReporte>> hojas;
    auto& h = hojas[filas];
    if (!h) h = std::make_unique<HojaReporte>(filas);
    return *h;
}

const QString kConsulta = "SELECT * FROM Datos ORDER BY FECHA, N";

double LecturaPlana(ado::Connection& c) {
    ado::Recordset r;
    r.Open(kConsulta, c);
    double suma = 0;
    const int n = r.FieldCount();
    for (; !r.Eof(); r.MoveNext())
        for (int k = 0; k < n; ++k) {
            const QVariant& v = r.Value(k);
            if (v.typeId() == QMetaType::Double) suma += v.toDouble();
        }
    return suma;
}

double Minimo(const std::function<void()>& f) {
    double m = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        m = std::min(m, double(t.nsecsElapsed()));
    }
    return m;
}

// The page body into a file, as the window writes it.
qint64 Pagina(HojaReporte& h, ado::Connection& c, const QString& destino) {
    ado::Recordset r;
    r.Open(kConsulta, c);
    QFile f(destino);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream s(&f);
    OpcionesRHoja o;
    o.Bitacora = o.Sumas = o.Cp = o.Pp = true;
    TextosRHoja t;
    std::vector<LimitesReporte> lim(size_t(kColumnas + 1), LimitesReporte{10.1, 10, 9.9});
    CuerpoRHoja(s, r, h.h, h.lista, o, t, lim);
    s.flush();
    return f.size();
}

qint64 Exporta(HojaReporte& h, ado::Connection& c, const QString& destino) {
    ado::Recordset r;
    r.Open(kConsulta, c);
    QFile f(destino);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream s(&f);
    OpcionesExport o;
    o.Archivo = true;
    o.Separador = SeparadorExport::Coma;
    EscribeExport(s, r, h.h, h.lista, o, TextosExport{});
    s.flush();
    return f.size();
}

void Compara(benchmark::State& st, const std::function<qint64(HojaReporte&, ado::Connection&, const QString&)>& hace,
             bool sumaEscritura) {
    const int filas = int(st.range(0));
    HojaReporte& h = Hoja(filas);
    ado::Connection c;
    c.Open(h.Cnx());
    const QString destino = h.dir.path() + "/salida.txt";
    double plana = Minimo([&] { benchmark::DoNotOptimize(LecturaPlana(c)); });
    if (sumaEscritura) {
        // The same number of bytes written plainly.
        const QByteArray bytes(hace(h, c, destino), 'x');
        plana += Minimo([&] {
            QFile f(h.dir.path() + "/plano.txt");
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
        });
    }
    double total = 0;
    long veces = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(hace(h, c, destino));
        total += double(t.nsecsElapsed());
        ++veces;
    }
    st.counters["veces"] = total / double(veces) / plana;
    st.counters["ns_fila"] = total / double(veces) / filas;
    st.counters["plana_ms"] = plana / 1e6;
}

void BM_PaginaHoja(benchmark::State& st) { Compara(st, Pagina, false); }
void BM_Exporta(benchmark::State& st) { Compara(st, Exporta, true); }
BENCHMARK(BM_PaginaHoja)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exporta)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return banco::CorreBancos(argc, argv); }
