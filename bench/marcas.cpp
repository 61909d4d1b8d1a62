// Text reports in the suite's markup. The last page of a 100,000-line report laid out and
// drawn on the preview's picture, against one plain read of the file's lines (target: within
// 4 times, every redraw reading the file from its start); and every page printed into a PDF
// file for reports of 5,000 and 10,000 lines (target: the longer within 2.2 times the
// shorter).
#include "bench/Banco.h"
#include "platform/Texto.h"
#include "reports/PaginaVista.h"
#include "reports/RepoMarkup.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace kstr;

namespace {

// A report as the report windows write them: font, page header with its template and column
// titles, then body lines of a key and three values under a template with decimal columns,
// a page break every 500 lines.
struct Reporte {
    QTemporaryDir dir;
    QString ruta;
    int paginas = 0;
    explicit Reporte(int lineas) {
        ruta = dir.path() + "/R";
        QStringList l = {"[FONTNAME=Courier New]", "[FONTSIZE=9]", "[FONTBOLD=0]", "[FONTITAL=0]", "!", "@", "@",
                         "EMPRESA DE PRUEBA", "~Reporte de tonelaje", "@!----------!-------.---!-------.---!-------.---",
                         "@Clave      Peso        Media       Rango", "!----------!-------.---!-------.---!-------.---"};
        for (int i = 0; i < lineas; ++i) {
            if (i > 0 && i % 500 == 0) l << "&";
            l << QString("K%1").arg(i, 8, 10, QChar('0')).leftJustified(11) + QString::number(100 + i % 900, 'f', 3).rightJustified(11) +
                     QString::number((i % 97) / 7.0, 'f', 2).rightJustified(11) + QString::number(i % 13).rightJustified(9);
        }
        GrabaArchivo(ruta, A1252(l.join("\r\n") + "\r\n"));
        rep::PedidoMarca p;
        p.archivo = ruta;
        p.pagina = 1 << 30;
        rep::ImagenPagina(612, 792, 100, [&](ObjSalida& o) { paginas = rep::ComponeMarca(p, o).paginas; });
    }
};

Reporte& De(int lineas) {
    static std::map<int, std::unique_ptr<Reporte>> r;
    auto& p = r[lineas];
    if (!p) p = std::make_unique<Reporte>(lineas);
    return *p;
}

void BM_UltimaPagina(benchmark::State& st) {
    Reporte& r = De(int(st.range(0)));
    rep::PedidoMarca p;
    p.archivo = r.ruta;
    p.pagina = r.paginas;
    size_t hojas = 0;
    for (auto _ : st) {
        QImage img = rep::ImagenPagina(612, 792, 100, [&](ObjSalida& o) {
            rep::PreparaSalida(o);
            const rep::MaquetaMarca m = rep::ComponeMarca(p, o);
            rep::DibujaMarca(m, o);
            hojas = m.hojas.size();
        });
        benchmark::DoNotOptimize(img);
    }
    if (hojas != 1) st.SkipWithError("the last page was not drawn");
}

void BM_LeeLineas(benchmark::State& st) {
    Reporte& r = De(int(st.range(0)));
    for (auto _ : st) {
        QFile f(r.ruta);
        if (!f.open(QIODevice::ReadOnly)) st.SkipWithError("cannot read");
        long n = 0;
        while (!f.atEnd()) n += f.readLine().size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_ImprimeTodo(benchmark::State& st) {
    Reporte& r = De(int(st.range(0)));
    QTemporaryDir d;
    rep::PedidoMarca p;
    p.archivo = r.ruta;
    p.todo = true;
    for (auto _ : st)
        rep::ImprimePDF(d.path() + "/r.pdf", QPageSize::Letter, false, [&](ObjSalida& o) {
            rep::PreparaSalida(o);
            rep::DibujaMarca(rep::ComponeMarca(p, o), o);
        });
}

}  // namespace

BENCHMARK(BM_UltimaPagina)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeeLineas)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImprimeTodo)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
