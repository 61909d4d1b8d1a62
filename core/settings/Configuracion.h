#pragma once
// The chart, report and data-selection settings files of the main program: GRAFPARM.ZUL,
// SELEDATA.ZUL, KTIMPRE.ZUL, the palette file ColoresV.ZUL and the document folders of
// KTViewer.ZUL. Readers take the items strictly in their fixed order and throw ErrorVB naming
// the file on a short or malformed file; writers replace the whole file atomically.
#include "core/settings/Registros.h"
#include "platform/Interaccion.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

namespace kstr {

struct ValorFueraDeRango;
class TablaIdioma;

// GRAFPARM.ZUL: 187 items in 82 lines. Reading does not touch the unstored fields.
void LeeGrafParm(const QString& ruta, GrafParmRec& g);
void GrabaGrafParm(const QString& ruta, const GrafParmRec& g);
// The message that tells, item by item, the numbers of GRAFPARM.ZUL at `ruta` that were out
// of their ranges (RevisaGrafParm) and put back to their defaults: the file, then a line per
// item with its number, field, line, value, range and default; in the language of `lang`
// (table 94), in English without it.
QString AvisoGrafParm(const QString& ruta, const std::vector<ValorFueraDeRango>& fuera,
                      const TablaIdioma* lang = nullptr);
// The grouping level "a-b" (or "b" for 1-b) with both ends kept within 1..16 and ordered.
void NivelAgrupa(const QString& texto, int16_t& ini, int16_t& fin);
// Sets the fields that are not stored to their values at load.
void PonNoGuardados(GrafParmRec& g);

// SELEDATA.ZUL: 18 items, one per line; a date item that is not a date becomes now.
void LeeSeleData(const QString& ruta, SeleDataRec& s);
void GrabaSeleData(const QString& ruta, const SeleDataRec& s);
// Puts every field of the selection that is out of its list (modes 0..6, period units 0..5,
// offsets 0..99, subgroup counts 1..9999; with date modes, a date that is not one and a date
// window whose end precedes its start) back to its default; answers a line per field put
// back, none when the selection was sound.
QStringList RevisaSeleData(SeleDataRec& s);
// The message that tells the user which fields were put back.
QString AvisoSeleData(const QStringList& revisados);

// KTIMPRE.ZUL: cells per page, advance flag, five values per cell, three colour flags.
void LeeParamImpre(const QString& ruta, ParamImpreRec& p);
void GrabaParamImpre(const QString& ruta, const ParamImpreRec& p);

// ColoresV.ZUL: fixed records of 222 characters. Record 0 is an all-black palette and reads
// no file. Writing record k keeps every other record's bytes; a gap before it is filled with
// all-black records so the file stays readable.
constexpr int kLargoRegistroPaleta = 222;
void LeePaleta(const QString& ruta, int k, PaletaRec& p, int16_t& degradado);
void GrabaPaleta(const QString& ruta, int k, const PaletaRec& p, int16_t degradado);
// True when `color` equals one of the 21 palette colours.
bool ColorUsado(const PaletaRec& p, uint32_t color);
// Lets the user replace the palette colour equal to `colorActual` through the colour dialog
// and saves the palette record in use. A chosen colour already in the palette is moved one
// step per channel toward the middle until it is unique. Cancel, a colour not in the
// palette and every error change nothing and show nothing. True when a colour was stored.
bool EligeColor(Interaccion& ui, const QString& ruta, PaletaRec& p, int16_t degradado, uint32_t colorActual);

// Colour value as stored (R + 256 G + 65536 B) and back.
uint32_t ColorVB(const QColor& c);
QColor ColorQt(uint32_t c);

// KTViewer.ZUL: (extension, folder) pairs until "FIN" or the end of the file.
void LeeViewers(const QString& ruta, VisoresRec& v);
// Rewrites KTViewer.ZUL: one quoted pair per line, then "FIN".
void GrabaViewers(const QString& ruta, const VisoresRec& v);

// Points of the horizontal scale for n points available.
void AjustaEscalaH(GrafParmRec& g, int32_t n);
// What AjustaEscalaH makes of the setting `puntosGrafica`, the setting left as it is.
int32_t EscalaH(int32_t puntosGrafica, int32_t n);

// Printer scale that puts the logical 640 x 480 page into one cell of the page.
struct CeldaImpresion {
    int16_t celda = 1;
    double escalaAlto = 480, escalaAncho = 640;
    double escalaArriba = 0, escalaIzquierda = 0;
    int grosor = 1;
};
// Advances to the next cell (back to 1 after the last) and answers its scale.
CeldaImpresion SiguienteCelda(ParamImpreRec& p);

// Reads GRAFPARM.ZUL, SELEDATA.ZUL, KTIMPRE.ZUL and palette record 18 of the settings folder
// `dirParam` into the records and sets the unstored fields; the records change only when
// every file was read. A number of GRAFPARM.ZUL out of its range, like a hand-edited selection,
// is told in a box and takes its default. On an error shows the box naming the file and
// answers false.
bool LeeConf(const QString& dirParam, GrafParmRec& grafParm, SeleDataRec& seleData, ParamImpreRec& paramImpre,
             PaletaRec& paleta, Interaccion& ui, const TablaIdioma* lang = nullptr);

}  // namespace kstr
