// The plant map of a station with 500 machines: building the level (its query, 500 labels
// placed and coloured) and painting it, against painting the same number of plain labels.
#include "bench/Banco.h"
#include "mainwin/Contexto.h"
#include "core/db/ClaveUsuario.h"
#include "core/db/Conexion.h"
#include "core/db/PlantaEjemplo.h"
#include "mainwin/Arranque.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/MapaPlanta.h"
#include "platform/ado/Connection.h"
#include "PlantaBanco.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kMaquinas = 500;

struct Planta {
    Planta() : ctx(ui) {
        const QString raiz = dir.path() + "/";
        kstr::banco::Copia(KSTR_PLANT_TEMPLATE, dir.path());
        kstr::CosteHashReducido(true);
        kstr::CreaPlantaEjemplo(raiz + "KSTR2012.MDB", raiz + "KSTRWORK.MDB", QString(), QString());
        kstr::ado::Connection c;
        c.Open(kstr::ConnStr(kstr::ConexionRec{}, kstr::kJet4, raiz + "KSTR2012.MDB"));
        c.BeginTrans();
        for (int i = 0; i < kMaquinas; ++i) {
            const QString m = QString("B%1").arg(i, 3, 10, QChar('0'));
            c.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES (?, ?)", {m, "Banco " + m});
            c.Execute("INSERT INTO MXE (MXEESTAC, MXEMAQUI, MXECOORX, MXECOORY, MXEDISPO) VALUES ('E1', ?, ?, ?, ?)",
                      {m, (i % 25) * 4.0, (i / 25) * 5.0, i % 8});
        }
        c.CommitTrans();
        c.Close();
        kstr::Arranque a(ctx);
        if (!a.Carga(raiz, nullptr)) qFatal("the plant does not start");
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
        ctx.Usuario = "ADMIN";
        ctx.Estacion = "E1";
        w = std::make_unique<kstr::KSTRMain>(ctx);
        kstr::MapaPlanta::Adjunta(*w, ctx);
        w->resize(1280, 800);
        w->show();
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    kstr::InteraccionGuion ui;
    kstr::KstrContexto ctx;
    std::unique_ptr<kstr::KSTRMain> w;
};

// Made by the first benchmark that needs it, destroyed before the application.
std::unique_ptr<Planta>& PlantaUnica() {
    static std::unique_ptr<Planta> p;
    return p;
}
Planta& LaPlanta() {
    if (!PlantaUnica()) PlantaUnica() = std::make_unique<Planta>();
    return *PlantaUnica();
}

void BM_MapaDeEstacion(benchmark::State& st) {
    Planta& p = LaPlanta();
    kstr::MapaPlanta* m = kstr::MapaPlanta::De(p.w.get());
    for (auto _ : st) {
        m->Construye(kstr::NivelLista::Maquina);
        QPixmap img = p.w->Mapa->grab();
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_MapaDeEstacion)->Unit(benchmark::kMillisecond);

// The level's rows alone: its query and the labels' texts, places and colours.
void BM_EtiquetasDelNivel(benchmark::State& st) {
    Planta& p = LaPlanta();
    for (auto _ : st) benchmark::DoNotOptimize(kstr::EtiquetasMapa(p.ctx, kstr::NivelLista::Maquina));
}
BENCHMARK(BM_EtiquetasDelNivel)->Unit(benchmark::kMillisecond);

// The same number of labels of the same look (frame, filled background, bold font) with a text
// and a place, painted on a widget of the map's size: no catalog, no status colours.
void BM_EtiquetasSimples(benchmark::State& st) {
    Planta& p = LaPlanta();
    QWidget lienzo;
    lienzo.resize(p.w->Mapa->size());
    std::vector<QLabel*> l;
    for (int i = 0; i < kMaquinas; ++i) {
        auto* e = new QLabel(&lienzo);
        e->setFrameStyle(QFrame::Box | QFrame::Plain);
        e->setAutoFillBackground(true);
        e->setAlignment(Qt::AlignCenter);
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
        l.push_back(e);
    }
    lienzo.show();
    for (auto _ : st) {
        for (int i = 0; i < kMaquinas; ++i) {
            l[size_t(i)]->setText(QString(" B%1 ").arg(i, 3, 10, QChar('0')));
            l[size_t(i)]->adjustSize();
            l[size_t(i)]->move((i % 25) * lienzo.width() / 25, (i / 25) * lienzo.height() / 20);
            l[size_t(i)]->show();
        }
        QPixmap img = lienzo.grab();
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_EtiquetasSimples)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kstr::banco::CorreBancos(argc, argv, [] { PlantaUnica().reset(); });
}
