#pragma once
// What the sampling benchmarks share: the picture of a chart window as they draw on it (one
// 640 x 480 image at 96 dpi kept between drawings and cleared to white before each, with no
// recording of the calls, as the window's picture box does on every redraw), the sheet and
// cursor the launcher hands over, the plain query of the sample window and the comparison
// with it.
#include "bench/PlantaBanco.h"
#include "core/output/ObjSalida.h"
#include "core/sheet/RangoAnalisis.h"
#include "mainwin/Lanzador.h"

#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace kstr::banco {

struct CuadroBanco {
    QImage Imagen;
    CuadroBanco() : Imagen(640, 480, QImage::Format_RGB32) {
        Imagen.setDotsPerMeterX(3780);
        Imagen.setDotsPerMeterY(3780);
        Imagen.fill(Qt::white);
    }
    // A surface over the kept picture, cleared as a redraw clears it.
    std::unique_ptr<ObjSalida> Salida() {
        auto o = std::make_unique<ObjSalida>(&Imagen);
        o->Cls();
        return o;
    }
};

// The launcher's copy of the open sheet of `filas` rows and the grid's last row as the cursor.
struct MuestraBanco {
    Planta& p;
    ado::Recordset hoja;
    CursorHoja cursor;
    CuadroBanco cuadro;   // the window's picture, kept between drawings
    explicit MuestraBanco(int filas) : p(PlantaDe(filas)) {
        hoja = p.w->Data2.Recordset().Clone();
        hoja.MoveLast();
        cursor.N = hoja.Value("N").toLongLong();
        cursor.Fecha = hoja.Value("FECHA").toDateTime();
        cursor.Filas = filas;
    }
};

// The sample window's query read alone: the plain analysis query of the same rows.
inline double ConsultaMuestra(KstrContexto& ctx) {
    ado::Connection c;
    ado::Recordset r;
    if (!IniDataProcOK("C01", 1, 0, EntornoRangoDe(ctx), c, r)) return -1;
    double suma = 0;
    const int i = r.IndiceCampo("C01");
    for (; !r.Eof(); r.MoveNext()) suma += r.Value(i).toDouble();
    return suma;
}

// A sampling page's drawing against the plain query of its sample window: the fastest of
// five queries against each drawing. Sets "consulta_ms", "plan_ms" and "pagina_ms" (from the
// nanoseconds the drawing adds to `plan` and `pagina`), "veces" (the mean drawing against the
// fastest query) and "mejor" (the fastest drawing against it, like with like).
inline void ComparaConConsulta(benchmark::State& st, const std::function<void()>& consulta,
                               const std::function<void()>& dibujo, double& plan, double& pagina) {
    double plana = 1e300;
    for (int k = 0; k < 5; ++k) {
        QElapsedTimer t;
        t.start();
        consulta();
        plana = std::min(plana, double(t.nsecsElapsed()));
    }
    double total = 0, mejor = 1e300;
    plan = pagina = 0;
    for (auto _ : st) {
        QElapsedTimer t;
        t.start();
        dibujo();
        const double d = double(t.nsecsElapsed());
        total += d;
        mejor = std::min(mejor, d);
    }
    const double it = double(std::max<int64_t>(1, st.iterations()));
    st.counters["filas"] = double(st.range(0));
    st.counters["consulta_ms"] = plana / 1e6;
    st.counters["plan_ms"] = plan / it / 1e6;
    st.counters["pagina_ms"] = pagina / it / 1e6;
    st.counters["veces"] = total / it / plana;
    st.counters["mejor"] = mejor / plana;
}

}  // namespace kstr::banco
