// One value typed into the sheet grid by key events, through the whole editing road (rights,
// new row with date, shift and operator, capture limits, storing, status bits, cursor move),
// on a sheet of 100,000 rows against one of 1,000 (the target: at most 1.5 times as long).
// The rows the opening left unread are read while the window is idle; the runs start once
// that is done, as a user's typing does a moment after the sheet shows.
#include "bench/PlantaBanco.h"

#include <QKeyEvent>
#include <benchmark/benchmark.h>

using namespace kstr;
using namespace kstr::banco;

namespace {

// The plant with every row of its sheet read into the grid.
Planta& PlantaLeida(int filas) {
    auto& p = Plantas()[filas];
    if (!p) {
        p = std::make_unique<Planta>(filas);
        QElapsedTimer t;
        t.start();
        while (!p->w->Data2.Recordset().TodoLeido() && t.elapsed() < 60000) QApplication::processEvents();
    }
    return *p;
}

void Tecla(QWidget* g, int tecla, const QString& texto) {
    QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : g;
    QKeyEvent pulsa(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &pulsa);
    QKeyEvent suelta(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &suelta);
}

void BM_ValorTecleado(benchmark::State& st) {
    Planta& p = PlantaLeida(int(st.range(0)));
    DBGrid* g = p.w->Table2;
    p.w->activateWindow();
    g->setFocus();
    QElapsedTimer t;
    t.start();
    while (!(QApplication::focusWidget() && g->isAncestorOf(QApplication::focusWidget())) && t.elapsed() < 5000)
        QApplication::processEvents();
    int n = 0;
    for (auto _ : st) {
        g->PonMarcador(std::nullopt);
        g->PonColumnaActual(6);
        const QString v = QString::number(10.0 + (n++ % 10) * 0.01, 'f', 2);
        for (QChar c : v) Tecla(g, c == '.' ? Qt::Key_Period : Qt::Key_0 + (c.unicode() - '0'), QString(c));
        Tecla(g, Qt::Key_Return, "\r");
        QApplication::processEvents();
        if (g->ColumnaActual() != 7) st.SkipWithError("the value was not stored");
    }
    if (!p.ui.Textos().isEmpty()) st.SkipWithError(qPrintable(p.ui.Textos().join(" | ")));
    st.counters["filas"] = double(st.range(0));
}
BENCHMARK(BM_ValorTecleado)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return CorreBancos(argc, argv, [] { Plantas().clear(); });
}
