#pragma once
// The plant map without its widgets: what each level shows (picture, level code, one label
// per catalog row with its tag, caption, tool tip, place and colours, and the supervisor's
// pending reviews), the key a clicked label stands for, the fitting of the picture into the
// window, and the writes of a label's new place and of a level's picture name.
// Keys reach SQL as bound parameters only.
#include "core/Contexto.h"
#include "mainwin/Cascada.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace kstr {

// A level of the map: its picture in the image folder, its code (NivelMapa) and the caption
// of the hidden template label (the level's short name; empty at the user level).
struct NivelMapaInfo {
    QString Imagen;
    QString Codigo;   // "USU", "EXU", "MXE", "PXM", "CXP"
    QString Nombre;   // "", "ESTA", "MAQI", "PART", "FORM"
};
NivelMapaInfo InfoNivelMapa(const KstrContexto& ctx, NivelLista n);

// Palette entries of a label's text and background for a status value (DISPO bits 1 FCX,
// 2 FE, 4 FCR); `etapaC` is a characteristic in stage "C". An empty or unknown value takes
// text 11 on background 1 (2 in stage "C").
std::pair<int, int> ColoresDispo(const QVariant& dispo, bool etapaC);

struct EtiquetaMapa {
    QString Tag;       // level code and the padded keys of the link row
    QString Caption;   // " " + key + " " [+ " (n)" pending reviews]
    QString ToolTip;   // key + " | " + description
    std::optional<double> X, Y;   // percent of the picture; none when the column is empty
    int ColorTexto = 11, ColorFondo = 1;
};

// The labels of level n in query order (none at the user level). Database failures reach
// the caller as ErrorVB.
std::vector<EtiquetaMapa> EtiquetasMapa(KstrContexto& ctx, NivelLista n);

// The key a label of the level named `nombreNivel` ("ESTA", "MAQI", "PART", "FORM") stands
// for, without surrounding blanks, and the list it chooses in; nullopt for any other level.
struct ClaveMapa {
    NivelLista Nivel;
    QString Clave;
};
std::optional<ClaveMapa> ClaveDeEtiqueta(const QString& nombreNivel, const QString& tag);

// Stores a label's place (percent of the picture) in the link row its tag names. A row that
// does not exist writes nothing; an unknown tag is told with the place ". ActualizarXY.".
void ActualizarXY(KstrContexto& ctx, const QString& tag, double x, double y);
// Stores the picture name of the level with code `codigo` in the current station (MXE),
// machine (PXM) or product (CXP); any other code is told.
void ActualizarMapa(KstrContexto& ctx, const QString& codigo, const QString& nombre);

// Where the picture of natural size `imagen` goes in a window whose inner area is
// `anchoInterior` x `altoInterior` (all in twips): scaled to the free area keeping its aspect
// ratio and centred in it. An empty picture gives an empty rectangle.
QRectF RectMapa(double anchoInterior, double altoInterior, QSizeF imagen);
// Font size (points) of the labels on a picture of that size in twips.
double TamanoLetraMapa(QSizeF imagenTwips);

// Checks on a picture file dropped onto the map: its name (after the last separator) is at
// most 20 characters. The name to store at level `codigo` (fixed names at USU and EXU).
QString NombreArchivoSoltado(const QString& ruta);
QString DestinoImagenSoltada(const QString& codigo, const QString& nombre);

}  // namespace kstr
