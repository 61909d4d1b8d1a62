// The catalog listings through the report layer. The characteristic settings listing of
// 20,000 rows written to PDF, against reading the same rows through the record set alone
// (report the ratio); and the first preview page of a listing of 100,000 rows against one of
// 1,000 rows (target: within 1.5 times, pages being laid out as they are shown), on the
// characteristic settings listing and on the characteristics listing.
#include "bench/Banco.h"
#include "catalog/KTCRepProc.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/settings/Idioma.h"
#include "platform/ado/Connection.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace kstr;

namespace {

// A catalog with `filas` characteristic settings rows (products x 100 characteristics) and
// as many characteristics; made once per size.
struct Catalogo {
    QTemporaryDir dir;
    ado::Connection cnx;
    explicit Catalogo(int filas) {
        const QString ruta = dir.path() + "/KSTR2012.MDB";
        CreaBaseConfiguracion(ruta, QString());
        cnx.Open(ConnStr(ConexionRec{}, kJet4, ruta));
        cnx.BeginTrans();
        const int productos = std::max(1, filas / 100);
        for (int p = 0; p < productos; ++p)
            cnx.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES (?, ?)",
                        {QString("P%1").arg(p, 5, 10, QChar('0')), QString("Producto %1").arg(p)});
        for (int c = 0; c < filas; ++c)
            cnx.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES (?, ?, 'mm')",
                        {QString("C%1").arg(c, 6, 10, QChar('0')), QString("Característica %1").arg(c)});
        for (int p = 0; p < productos; ++p)
            for (int c = 0; c < 100; ++c)
                cnx.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE, CXPLINFE, CXPFORMU) "
                            "VALUES ('M1', ?, ?, ?, ?, 'x')",
                            {QString("P%1").arg(p, 5, 10, QChar('0')).leftJustified(16, ' '),
                             QString("C%1").arg(c, 6, 10, QChar('0')), 10.0 + c, 9.0 - c});
        cnx.CommitTrans();
    }
};

Catalogo& De(int filas) {
    static std::map<int, std::unique_ptr<Catalogo>> c;
    auto& p = c[filas];
    if (!p) p = std::make_unique<Catalogo>(filas);
    return *p;
}

const TablaIdioma& Lang() {
    static TablaIdioma t = [] {
        TablaIdioma t;
        t.Dimensiona(1, 100, 61);
        for (int a = 0; a <= 61; ++a)
            for (int i = 0; i <= 100; ++i) t.Pon(1, i, a, QString("T%1.%2").arg(a).arg(i));
        return t;
    }();
    return t;
}

// The query the listing window prepares with its defaults.
struct Listado {
    rep::Definicion def;
    rep::Consulta q;
    rep::Encabezados e;
};
Listado Prepara(const QString& nombre) {
    const ktcrep::Listado& l = *ktcrep::BuscaListado(nombre);
    ktcrep::Pedido p;
    p.final_ = "ZZZZ";
    p.titulo1 = "Catálogo";
    p.titulo2 = nombre;
    ConexionRec c;
    const auto r = ktcrep::Prepara(l, p, Lang(), c, "", "KSTR2012", "Empresa");
    Listado x{ktcrep::DefinicionDe(l, Lang()), {}, {"Empresa", "Catálogo", nombre, r.preparado->formulaVal[4]}};
    x.q = rep::ArmaConsulta(x.def, r.preparado->seleccion, {{r.preparado->sortCampo1, false}});
    return x;
}

void BM_ListadoPDF(benchmark::State& st) {
    Catalogo& c = De(int(st.range(0)));
    const Listado l = Prepara("KTCxP");
    QTemporaryDir d;
    for (auto _ : st) {
        rep::Paginador p(l.def, l.e, c.cnx, l.q);
        benchmark::DoNotOptimize(rep::EscribePDF(p, d.path() + "/l.pdf"));
    }
}

void BM_SoloRecordset(benchmark::State& st) {
    Catalogo& c = De(int(st.range(0)));
    const Listado l = Prepara("KTCxP");
    for (auto _ : st) {
        ado::Recordset rs;
        rs.Open(l.q.sql, c.cnx, l.q.parametros);
        long n = 0;
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < rs.FieldCount(); ++i) n += rs.Value(i).isValid();
        benchmark::DoNotOptimize(n);
    }
}

void PrimeraPagina(benchmark::State& st, const QString& listado) {
    Catalogo& c = De(int(st.range(0)));
    const Listado l = Prepara(listado);
    for (auto _ : st) {
        rep::Paginador p(l.def, l.e, c.cnx, l.q);
        QImage img(int(p.Ancho() * 96 / 72), int(p.Alto() * 96 / 72), QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        img.fill(Qt::white);
        ObjSalida o(&img);
        p.Dibuja(1, o);
        o.Termina();
    }
}
void BM_PrimeraPaginaCaracteristicas(benchmark::State& st) { PrimeraPagina(st, "KTCar"); }
void BM_PrimeraPaginaParametros(benchmark::State& st) { PrimeraPagina(st, "KTCxP"); }

}  // namespace

BENCHMARK(BM_ListadoPDF)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoloRecordset)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeraPaginaCaracteristicas)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeraPaginaParametros)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
