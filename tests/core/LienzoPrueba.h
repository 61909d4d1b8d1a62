/*
 * Lets a test draw through a Salida and then look at the result in two ways: as the list of
 * strokes recorded, filtered by kind or text, and as pixels of the picture. The constructor links
 * the drawing layer to the recorder, so a test can draw on s at once. A second type supplies the
 * header data of a page and works without the first.
 */
#pragma once
// A drawing layer over a recording 640 x 480 picture with a palette of distinct colours.
#include "core/output/Encabezado.h"
#include "core/output/Salida.h"
#include "platform/Interaccion.h"

#include <QString>
#include <algorithm>
#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kstr::test {

struct LienzoPrueba {
    InteraccionGuion ui;
    TablaIdioma lang;
    PaletaRec paleta;
    GrafParmRec graf;
    ParamImpreRec impre;
    std::unique_ptr<ObjSalida> obj = ObjSalida::Grabadora();
    Salida s{paleta, graf, impre, lang, ui};

    LienzoPrueba() {
        // Entry 0 is (20, 200, 30) and entry 20 is (220, 100, 170): each channel stays within 0 to
        // 255 and no two entries are alike, so a pixel tells which one was used.
        for (int i = 0; i < 21; ++i) paleta.Color[size_t(i)] = RGBVB(20 + 10 * i, 200 - 5 * i, 30 + 7 * i);
        lang.Dimensiona(1, 100, 100);
        lang.Pon(1, 78, 0, "Avise al administrador.");
        // s gets a plain pointer while obj keeps ownership. Being declared before s, obj is
        // destroyed after it.
        s.Obj = obj.get();
    }
    std::vector<Trazo>& R() { return obj->RegistroPropio; }
    std::vector<Trazo> De(Trazo::Tipo t) const {
        std::vector<Trazo> r;
        for (const auto& x : obj->RegistroPropio)
            if (x.tipo == t) r.push_back(x);
        return r;
    }
    std::vector<Trazo> Textos() const { return De(Trazo::Tipo::Texto); }
    QStringList TextosPlanos() const {
        QStringList r;
        for (const auto& t : Textos()) r << t.texto;
        return r;
    }
    // Finds the first text that matches exactly, or null. The pointer leads into the recording, so
    // further drawing may invalidate it.
    const Trazo* Texto(const QString& t) const {
        for (const auto& x : obj->RegistroPropio)
            if (x.tipo == Trazo::Tipo::Texto && x.texto == t) return &x;
        return nullptr;
    }
    QColor Pixel(int x, int y) const { return obj->Imagen()->pixelColor(x, y); }
    QColor Pal(int n) const { return ColorQt(paleta.Color[size_t(n)]); }
};

// The selection, characteristic and period of a test page.
struct PaginaPrueba {
    SeleccionEncabezado sel;
    ColumnaEncabezado col;
    SeleDataRec sd;
    PaginaPrueba() {
        sel.NombreEmpresa = "Aceros del Norte";
        sel.TituloGraf = "Gráfica X-R";
        sel.Estacion = "E1  ";
        sel.Formato = "FORM1  ";
        sel.Maquina = "PRENSA1 ";
        sel.Producto = "Tubo-3/4 ";
        sel.DescEstacion[1] = " Estación 1 ";
        sel.DescFormato[1] = "Formato diario";
        sel.DescMaquina[1] = "Prensa uno";
        sel.DescProducto[1] = "Tubo de 3/4";
        col.Clave = "DIAM";
        col.Desc[1] = "Diámetro";
        col.Unidad = "mm";
        sd.FechaIni = QDateTime(QDate(2024, 3, 1), QTime(6, 0, 0));
        sd.FechaFin = QDateTime(QDate(2024, 3, 31), QTime(22, 30, 5));
        sd.Filtro = "TURNO = 1";
    }
};

}  // namespace kstr::test
