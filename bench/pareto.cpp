// The Pareto of a sheet's characteristics over 100,000 rows of 20 columns, from the query to
// the page on a recording output, against one plain read of those rows (target: within two
// times; counter "veces"); and the Pareto by lists over the same rows keyed by a column of
// 10 to 500 distinct codes of a lookup list (target: the cost per row, counter "ns_fila",
// within 1.5 times from 10 to 500 categories).
#include "analysis/pareto/PaginaPareto.h"
#include "analysis/pareto/ParetoLProc.h"
#include "analysis/pareto/ParetoProc.h"
#include "bench/Banco.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <limits>
#include <memory>
#include <random>

using namespace kstr;

namespace {

constexpr int kFilas = 100000, kColumnas = 20;
QString Clave(int k) { return QString("C%1").arg(k, 2, 10, QChar('0')); }

struct HojaPareto {
    HojaPareto() {
        ruta = dir.path() + "/P1.mdb";
        CreaModeloHoja(ruta);
        ado::Connection c;
        c.Open(Cnx());
        QStringList cols, marcas;
        for (int k = 1; k <= kColumnas; ++k) {
            c.Execute("ALTER TABLE Datos ADD [" + Clave(k) + "] DOUBLE");
            cols << "[" + Clave(k) + "]", marcas << "?";
            h.Columnas.emplace_back();
            ColCarac& col = h.Columnas.back();
            col.Clave = Clave(k), col.Anali = "V", col.Limit = "B", col.Costo = k;
            lista += "?" + Clave(k) + " ";
        }
        for (const int m : {10, 500}) c.Execute("ALTER TABLE Datos ADD [K" + QString::number(m) + "] TEXT(14)");
        h.TablaSpecs.Columna.assign(size_t(kColumnas + 1), {HistEsp{QDateTime(QDate(1900, 1, 1), QTime()), 9.9, 10, 10.1}});
        const QString sql = "INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, " + cols.join(", ") +
                            ", K10, K500) VALUES (?, ?, 'ANA', 0, " + marcas.join(", ") + ", ?, ?)";
        std::mt19937 azar(3);
        std::normal_distribution<double> valor(10.0, 0.05);
        const QDateTime inicio(QDate(2023, 1, 1), QTime(0, 0));
        c.BeginTrans();
        for (int i = 0; i < kFilas; ++i) {
            QVariantList v{inicio.addSecs(qint64(i) * 60), 1 + i % 3};
            for (int k = 1; k <= kColumnas; ++k) v << valor(azar);
            v << QString::number(i % 10) << QString::number(i % 500);
            c.Execute(sql, v);
        }
        c.CommitTrans();
        // The lookup list of the codes.
        conf = dir.path() + "/conf.mdb";
        CreaBaseConfiguracion(conf, QString());
        cnxConf.Open(ConnStr(ConexionRec{}, kJet4, conf));
        cnxConf.BeginTrans();
        for (int i = 0; i < 500; ++i)
            cnxConf.Execute("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1, AXCVALOR) VALUES ('L', ?, ?, ?)",
                            {QString::number(i), "Código " + QString::number(i), double(i % 7)});
        cnxConf.CommitTrans();
    }
    QString Cnx() const { return ConnStr(ConexionRec{}, kJet4, ruta); }
    QTemporaryDir dir;
    QString ruta, conf, lista;
    EstadoHoja h;
    ado::Connection cnxConf;
};

std::unique_ptr<HojaPareto>& HojaHecha() {
    static std::unique_ptr<HojaPareto> h;
    return h;
}
HojaPareto& Hoja() {
    if (!HojaHecha()) HojaHecha() = std::make_unique<HojaPareto>();
    return *HojaHecha();
}

QString Consulta() {
    QStringList c;
    for (int k = 1; k <= kColumnas; ++k) c << Clave(k);
    return "SELECT N,FECHA,TURNO,OPERADOR,BITACORA," + c.join(",") + " FROM Datos ORDER BY FECHA,N";
}

double LecturaPlana(ado::Connection& c) {
    ado::Recordset r;
    r.Open(Consulta(), c);
    double suma = 0;
    for (; !r.Eof(); r.MoveNext())
        for (int k = 0; k < kColumnas; ++k) {
            const QVariant& v = r.Value(5 + k);
            if (!v.isNull()) suma += v.toDouble();
        }
    return suma;
}

struct Lienzo {
    InteraccionGuion ui;
    TablaIdioma lang;
    PaletaRec paleta;
    ParamImpreRec impre;
    GrafParmRec gp;
    Lienzo() { lang.Dimensiona(1, 100, 100); }
    void Dibuja(const std::vector<CategoriaPareto>& cat) {
        std::unique_ptr<ObjSalida> o = ObjSalida::Grabadora();
        Salida s(paleta, gp, impre, lang, ui);
        s.Obj = o.get();
        DibujoPareto d;
        d.Costos = true;
        DibujaPareto(s, cat, d);
        o->Termina();
    }
};

void BM_LecturaPlana(benchmark::State& st) {
    ado::Connection c;
    c.Open(Hoja().Cnx());
    for (auto _ : st) benchmark::DoNotOptimize(LecturaPlana(c));
}
BENCHMARK(BM_LecturaPlana)->Unit(benchmark::kMillisecond);

void BM_ParetoDeHoja(benchmark::State& st) {
    HojaPareto& h = Hoja();
    ado::Connection c;
    c.Open(h.Cnx());
    double plana = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(LecturaPlana(c));
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    Lienzo l;
    ParamPareto p;
    p.Hoja = &h.h;
    p.ColAbs = 1;
    p.ListaColumnas = h.lista;
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        ado::Recordset r;
        r.Open(Consulta(), c);
        const std::vector<CategoriaPareto> cat = CuentaPareto(PasoFilasRecordset(r, h.h), p);
        l.Dibuja(cat);
        total += double(t.nsecsElapsed());
    }
    st.counters["veces"] = total / double(std::max<int64_t>(1, st.iterations())) / plana;
}
BENCHMARK(BM_ParetoDeHoja)->Unit(benchmark::kMillisecond);

// The Pareto by lists keyed by a column of `range(0)` distinct codes.
void BM_ParetoPorListas(benchmark::State& st) {
    HojaPareto& h = Hoja();
    ado::Connection c;
    c.Open(h.Cnx());
    const QString campo = "K" + QString::number(st.range(0));
    ColCarac clave;
    clave.Clave = campo, clave.Catal = "L";
    Lienzo l;
    double total = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        ado::Recordset r;
        r.Open("SELECT N,FECHA,TURNO,OPERADOR,BITACORA,C01," + campo + " FROM Datos ORDER BY FECHA,N", c);
        const ClavesParetoL k = AcumulaClaves(PasoRecordsetL(r, "C01", campo), true, false, 1, 14);
        const std::vector<CategoriaPareto> cat = CategoriasL(k, BuscaCatalogo(h.cnxConf, clave, "P1", "M1", 1), "Otros");
        if (int(cat.size()) != st.range(0) + 1) {
            st.SkipWithError("categories");
            break;
        }
        l.Dibuja(cat);
        total += double(t.nsecsElapsed());
    }
    st.counters["ns_fila"] = total / double(std::max<int64_t>(1, st.iterations())) / kFilas;
}
BENCHMARK(BM_ParetoPorListas)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return banco::CorreBancos(argc, argv, [] { HojaHecha().reset(); });
}
