// The readers of the Excel and DDE routers. One Excel tick over 50 channels of a workbook of
// 10,000 cells against one plain unzip and parse of the same sheet (target: at most 2 times
// as long); one DDE pass over 100 items of the item server against 100 plain round trips on
// one socket to the same server (target: at most 1.5 times). The data-sheet writer is left
// out of both: it is the same for every router.
#include "bench/Banco.h"
#include "platform/dde/Conversacion.h"
#include "routers/LectorDDE.h"
#include "routers/LectorExcel.h"
#include "routers/TavRuteador.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <pugixml.hpp>
#include <zip.h>

using namespace kstr;

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

double Segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// 1,000 rows of 10 numbers, two decimals shown, and the control sheet.
QString Libro() {
    const QString ruta = Dir().path() + "/Lecturas.xlsx";
    if (QFile::exists(ruta)) return ruta;
    QProcess p;
    p.start("/usr/bin/python3", {"-c", R"(
import sys
from openpyxl import Workbook
wb = Workbook()
h = wb.active
h.title = 'Hoja1'
for f in range(1, 1001):
    for c in range(1, 11):
        h.cell(f, c, f + c / 1000).number_format = '0.00'
wb.create_sheet('Hoja1_C')
wb.save(sys.argv[1])
)",
                                 ruta});
    p.waitForFinished(120000);
    return QFile::exists(ruta) ? ruta : QString();
}

// A window whose channels are taken as polling takes them: `n` on clock 1.
void Canales(TavRuteador& w, TipoRuteador t, int n, const std::function<void(FuenteCanal&, int)>& fuente) {
    w.Canales.Vacia();
    for (int i = 1; i <= n; ++i) {
        FuenteCanal d, c;
        d.Puerto = c.Puerto = i;
        fuente(d, i);
        c.Texto[size_t(TextosFuente(Datos(t)))] = "1";
        w.Canales.FuenteDato.push_back(d);
        w.Canales.FuenteControl.push_back(c);
        w.Canales.LimInf.push_back(-999999);
        w.Canales.LimSup.push_back(999999);
    }
    w.GrabaKSTR = [](const Medida&) { return 0; };
}

void TicExcel(benchmark::State& st) {
    const QString ruta = Libro();
    if (ruta.isEmpty()) return st.SkipWithError("no workbook (python3-openpyxl)");
    InteraccionGuion ui;
    RuteadorContexto ctx(ui, TipoRuteador::Excel);
    TavRuteador w(ctx);
    Canales(w, TipoRuteador::Excel, 50, [&](FuenteCanal& d, int i) {
        d.Texto[1] = ruta;
        d.Texto[2] = "Hoja1";
        d.Texto[3] = "C" + QString::number(i * 20);
        d.Texto[7] = "1";
    });
    double llana = 0, tic = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        {
            int e = 0;
            zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &e);
            zip_stat_t s;
            zip_stat(z, "xl/worksheets/sheet1.xml", 0, &s);
            std::string b(size_t(s.size), '\0');
            zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
            zip_fread(f, b.data(), s.size);
            zip_fclose(f);
            zip_discard(z);
            pugi::xml_document d;
            d.load_buffer(b.data(), b.size());
            benchmark::DoNotOptimize(d.first_child());
        }
        llana += Segundos(t0);
        t0 = std::chrono::steady_clock::now();
        const ResumenExcel r = LeeRelojExcel(w, ctx, 1);
        tic += Segundos(t0);
        if (r.Aperturas != 1) st.SkipWithError("the workbook was not read once");
    }
    if (!ui.Textos().isEmpty()) st.SkipWithError(ui.Textos().first().toStdString().c_str());
    st.counters["veces"] = tic / llana;   // target: at most 2
}

void PasoDDE(benchmark::State& st) {
    QTemporaryDir sockets;
    qputenv("KSTR_DDE", sockets.path().toLocal8Bit());
    QFile items(sockets.filePath("items.txt"));
    items.open(QIODevice::WriteOnly);
    for (int i = 1; i <= 100; ++i) items.write(dde::LineaProtocolo({"Linea1", "V" + QString::number(i), QString::number(i) + ".5"}));
    items.close();
    QProcess servidor;
    servidor.start(KSTR_BUILD_DIR "/tools/dde-items", {"--app", "PLC", "--items", items.fileName()});
    while (!servidor.canReadLine())
        if (!servidor.waitForReadyRead(30000)) return st.SkipWithError("no item server");
    InteraccionGuion ui;
    RuteadorContexto ctx(ui, TipoRuteador::DDE);
    TavRuteador w(ctx);
    Canales(w, TipoRuteador::DDE, 100, [](FuenteCanal& d, int i) {
        d.Texto[1] = "PLC|Linea1";
        d.Texto[2] = "V" + QString::number(i);
        d.Texto[6] = "1";
    });
    double llana = 0, paso = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        {
            QLocalSocket s;
            s.connectToServer(dde::RutaServidor("PLC"));
            s.waitForConnected(5000);
            s.write(dde::LineaProtocolo({"INITIATE", "Linea1"}));
            for (int i = 0; i <= 100; ++i) {
                while (!s.canReadLine()) s.waitForReadyRead(5000);
                benchmark::DoNotOptimize(s.readLine());
                if (i < 100) s.write(dde::LineaProtocolo({"REQUEST", "V" + QString::number(i + 1)}));
            }
        }
        llana += Segundos(t0);
        t0 = std::chrono::steady_clock::now();
        if (!LeeRelojDDE(w, ctx, 1)) st.SkipWithError("the pass failed");
        paso += Segundos(t0);
    }
    servidor.kill();
    servidor.waitForFinished();
    st.counters["veces"] = paso / llana;   // target: at most 1.5
}

}  // namespace

BENCHMARK(TicExcel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PasoDDE)->Unit(benchmark::kMillisecond)->Iterations(50);
int main(int argc, char** argv) { return kstr::banco::CorreBancos(argc, argv); }
