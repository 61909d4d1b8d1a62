/*
 * Turns search results into PNG bytes in memory by running the histogram page code on an image.
 * Dibuja supplies the image, the output object and a window's palette, and both picture functions
 * hand it a callback that computes and draws. The palette and gradient of the shared context
 * change while a picture is drawn and are put back afterwards, on failure too. PonVentanaLibro
 * packs the two functions into the callbacks of a workbook report, which borrow the context and
 * the result.
 */
#include "reports/ImagenesLibro.h"

#include "analysis/collective/HistoColProc.h"
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/histogram/HistoProc.h"
#include "charts/MarcoGrafica.h"
#include "core/output/Encabezado.h"
#include "core/output/FuenteImpresion.h"
#include "core/output/ObjSalida.h"
#include "core/settings/Configuracion.h"

#include <QBuffer>
#include <QImage>
#include <cmath>

namespace kstr {

namespace {

constexpr int kAncho = 960, kAlto = 720;   // the page's 640 x 480 at one and a half

// The finite numbers of result column k, rows in order.
PasoValores PasoColumna(const ResultadoBusqueda& r, int k) {
    // The returned walk borrows the result and reads it at each call, so it must not outlive `r`.
    // Text that does not parse as a number is skipped like a null, and so are NaN and infinities.
    return [&r, k](const std::function<void(double)>& f) {
        for (int fila = 1; fila <= r.Filas(); ++fila) {
            const QVariant& v = r.Valores[size_t(fila)][size_t(k)];
            if (!v.isValid() || v.isNull()) continue;
            bool ok = false;
            const double x = v.toDouble(&ok);
            if (ok && std::isfinite(x)) f(x);
        }
    };
}

// The data selection of the header: the period searched.
SeleDataRec Periodo(const KstrContexto& ctx, const ResultadoBusqueda& r) {
    SeleDataRec s = ctx.SeleData;
    s.FechaIni = r.Desde, s.FechaFin = r.Hasta;
    return s;
}

// Draws with the palette of the window `ventana` on a new picture; the context's palette as it was.
QByteArray Dibuja(KstrContexto& ctx, const char* ventana, const std::function<void(Salida&)>& pinta) {
    QImage im(kAncho, kAlto, QImage::Format_RGB32);
    im.fill(Qt::white);
    // LeePaleta writes straight into the shared context, so the two values it can change are kept
    // first.
    const PaletaRec antes = ctx.Paleta;
    const int16_t degradado = ctx.GrafParm.Degradado;
    // A palette that cannot be read does not stop the picture, which is then drawn with what the
    // context holds. A window without an entry reads palette 0.
    try {
        const EntradaAnalisis* e = EntradaAnalisisDe(QString::fromLatin1(ventana));
        LeePaleta(ctx.Dir.DirParam + "ColoresV.ZUL", e ? e->Paleta : 0, ctx.Paleta, ctx.GrafParm.Degradado);
    } catch (const std::exception&) {
    }
    {
        // The output object lives in this inner block, so it is finished and destroyed before the
        // image is encoded.
        ObjSalida o(&im);
        o.EscalaPagina();
        Salida s(ctx);
        s.Obj = &o;
        try {
            pinta(s);
        } catch (...) {
            // An exception skips the restoring lines after the block; without this copy of them a
            // failed picture would leave its palette to later drawings.
            ctx.Paleta = antes;
            ctx.GrafParm.Degradado = degradado;
            throw;
        }
        o.Termina();
    }
    ctx.Paleta = antes;
    ctx.GrafParm.Degradado = degradado;
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    im.save(&b, "PNG");
    return png;
}

bool Numerica(const ColCarac& c) {
    const QString a = c.Anali.trimmed().toUpper();
    return a == "V" || a == "A";
}

}  // namespace

QByteArray PngHistograma(KstrContexto& ctx, const ResultadoBusqueda& r, int k) {
    // The range test comes first, so Numerica is not given a column outside the result. An empty
    // array tells the caller there is no picture.
    if (k < 1 || k > r.NumColumnas() || !Numerica(r.Columnas[size_t(k)])) return {};
    const ColCarac& col = r.Columnas[size_t(k)];
    return Dibuja(ctx, "Histo", [&](Salida& s) {
        ParamHisto p;
        p.Col = &col;
        p.LIE = col.LimInfE, p.NOM = col.LimMedE, p.LSE = col.LimSupE;
        // The automatic scale of a report picture is not stored as the user's manual one.
        GrafParmRec gp = ctx.GrafParm;
        p.Gp = &gp;
        p.Tablas = EntornoDat::De(ctx);
        const ResultadoHisto res = CalculaHisto(PasoColumna(r, k), p);
        DibujoHisto d;
        d.Col = &col;
        d.Idioma = ctx.GrafParm.IdiomaGraf;
        FuenteVentana fuente;
        const QString titulo = TituloHisto(ctx.Lang, d.Idioma, res.Pearson);
        const SeleDataRec periodo = Periodo(ctx, r);
        // The header callback holds `fuente`, `titulo` and `periodo` by reference, so they must
        // stay alive until DibujaHisto returns.
        d.Encabezado = [&] {
            HeadGraf(s, fuente, SeleccionDe(ctx, titulo), ColumnaDe(col), 0, periodo, ctx.Dir.DirParam);
        };
        DibujaHisto(s, res, d);
    });
}

QByteArray PngColectivo(KstrContexto& ctx, const ResultadoBusqueda& r, const QStringList& claves) {
    std::vector<int> columnas;
    for (const QString& c : claves) {
        const int k = r.UbicaCol(c);
        // Places below 10 are left out, as are kinds other than V and A; the rest keep the order
        // of `claves`.
        if (k >= 10 && Numerica(r.Columnas[size_t(k)])) columnas.push_back(k);
    }
    if (columnas.empty()) return {};
    return Dibuja(ctx, "HistoCol", [&](Salida& s) {
        PaginaColectiva pag;
        // Columns beyond kMaxPaneles get no panel; the first ones in the order of `claves` are
        // drawn.
        pag.Paneles = std::min<int>(int(columnas.size()), kMaxPaneles);
        const Rejilla g = RejillaColectiva(pag.Paneles);
        const int t = TopeRejilla(false);
        const int idioma = ctx.GrafParm.IdiomaGraf;
        // As in PngHistograma, the calculation gets a copy, so the user's settings stay as they
        // were.
        GrafParmRec gp = ctx.GrafParm;
        for (int p = 1; p <= pag.Paneles; ++p) {
            const int k = columnas[size_t(p - 1)];
            const ColCarac& c = r.Columnas[size_t(k)];
            Panel q = CalculaPanel(PasoColumna(r, k), c, c.LimInfE, c.LimMedE, c.LimSupE, gp, EntornoDat::De(ctx));
            LugarPanelColectivo(q, p, g, t);
            // The index is held to 1..7, so language 0 reads description 1 and 9 reads 7. A blank
            // description gives way to the key.
            q.Titulo = c.Desc[size_t(std::clamp(idioma, 1, 7))].trimmed();
            if (q.Titulo.isEmpty()) q.Titulo = c.Clave;
            pag.Celdas.push_back(std::move(q));
        }
        FuenteVentana fuente;
        const QString titulo = ctx.Lang.Texto(idioma, 0, 29);
        const SeleDataRec periodo = Periodo(ctx, r);
        DibujaColectiva(
            s, pag, false,
            [&] { HeadGraf(s, fuente, SeleccionDe(ctx, titulo), ColumnaDe(ColCarac{}), 0, periodo, ctx.Dir.DirParam); },
            idioma, false);
    });
}

SeleccionLibro SeleccionLibroDe(const KstrContexto& ctx) {
    SeleccionLibro s;
    s.Usuario = ctx.Usuario, s.NombreUsuario = ctx.NombreUsuario;
    s.Estacion = ctx.Estacion, s.Maquina = ctx.Maquina;
    s.Producto = ctx.Producto, s.Formato = ctx.Formato;
    s.DescEstacion = ctx.DescEstacion, s.DescMaquina = ctx.DescMaquina;
    s.DescProducto = ctx.DescProducto, s.DescFormato = ctx.DescFormato;
    return s;
}

void PonVentanaLibro(FuenteLibro& f, KstrContexto& ctx, const ResultadoBusqueda& r,
                     std::function<void(const QString&)> avance, const QString& lugar) {
    // Both picture callbacks keep references, so `ctx` and `r` must outlive `f`; `lugar` is copied
    // into the failure callback.
    f.Histograma = [&ctx, &r](int k) { return PngHistograma(ctx, r, k); };
    f.Colectivo = [&ctx, &r](const QStringList& c) { return PngColectivo(ctx, r, c); };
    f.Avance = std::move(avance);
    f.Falla = [&ctx, lugar](const QString& nombre, const QString& paso) {
        ctx.ui->Mensaje(lugar + "\n\n" + nombre + "\n" + paso + "\n\n" + ctx.Lang.T(10, 6) + "\n" + ctx.Lang.T(11, 6),
                        mb::Information);
    };
}

}  // namespace kstr
