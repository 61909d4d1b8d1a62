#pragma once
// The channel editor of a router, without its widgets: the fields of the router's kind (book,
// sheet and cell; connection and query; topic and item), the six pick lists of the catalog,
// each narrowed by the key above it, what a picked row puts into its field, and the save of
// the channel row with the carry-over of a changed operator or product to every channel of
// the same machine. The three routers differ only by the data of VarianteEditor.
#include "acquisition/station/CanalProc.h"
#include "routers/RuteadorContexto.h"

#include <QString>
#include <array>
#include <vector>

namespace kstr {

// A field of the row that has no pick list.
struct CampoLibre {
    QString columna;     // of the channel table
    QString control;     // the field's object name
    int item;            // of the router's language table (its label)
    QString porDefecto;  // the designed label
    int limite;          // most characters typed (0: no limit)
};

struct VarianteEditor {
    TipoRuteador tipo;
    QString ventana;                // its name, first word of its error texts
    std::vector<CampoLibre> fuente; // where a value is read, between the description and the keys
    bool textosFijos;               // caption and list texts fixed in Spanish, language-1 descriptions
    bool anchosDeTabla;             // keys cut to the table's declared widths (else the router's key widths)
    bool traslada;                  // a changed operator or product may go to the machine's other channels
    int anchoProducto;              // twips of the product list's key column
    std::array<int, 3> anchosCarac; // twips of the characteristic list's columns
    double segundosError;           // the save failure's box closes after this (0: it waits)
};
const VarianteEditor& VarianteDe(TipoRuteador t);

// What the window shows.
struct FichaCanal {
    QString Descr;
    std::vector<QString> Fuente;               // as VarianteEditor::fuente
    std::array<QString, clave::Cuantas> Clave; // operator .. characteristic, as the fields hold them
    QString Reloj;
    bool CoCap = false;
};

// The labels of the window, by object name ("Label1_14" ...), the check box's, and the caption.
struct TextosEditor {
    QString titulo, casilla, grabar, cancelar;
    std::vector<std::pair<QString, QString>> etiquetas;   // control → label text
};

class CanalRuteadorProc {
public:
    // `cadenaCanales`: the acquisition configuration database the grid shows.
    CanalRuteadorProc(RuteadorContexto& ctx, QString cadenaCanales, int puerto);

    const VarianteEditor& Variante() const { return v_; }
    int Puerto() const { return puerto_; }
    TextosEditor Textos() const;

    // The channel row; throws when it cannot be read. A row that is gone gives empty fields.
    FichaCanal ActPant();

    // The list a key field opens ("USU", "EXU", "MXE", "PXM", "FXP", "CXF").
    ListaCanal Lista(const QString& seccion, const FichaCanal& f) const;
    // A row of the open list: its key padded to the key column's declared size, ": " and its
    // description into the field; false when the section is none of the six. `definido`: the
    // key column's declared size in the list (0: not declared).
    bool TomaFila(const QString& seccion, const CanalProc::LectorFila& valor, int definido, FichaCanal& f) const;

    // Stores the page: the channel row and, after the questions, the carry-over to the
    // machine's channels, all in one transaction. False after the failure's message (nothing
    // stored then).
    bool Graba(const FichaCanal& f);

    // The key fields as stored: the leftmost characters up to the key width.
    QString ClaveGuardada(int k, const QString& campo, int anchoColumna) const;

private:
    QString T(int item, const QString& porDefecto) const;
    int AnchoClave(int k) const { return ctx_.AnchoClave[size_t(k)]; }
    QString Padre(const FichaCanal& f, int k) const;

    RuteadorContexto& ctx_;
    const VarianteEditor& v_;
    QString cadena_;
    int puerto_;
};

}  // namespace kstr
