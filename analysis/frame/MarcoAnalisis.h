#pragma once
// The frame of the analysis windows, on the window frame the chart windows share: each
// window's caption and palette from one table, no data-selection button in the windows
// without one, the progress label of the collective capability, grey bars on a
// black-and-white print, the one line of a characteristic that is not numeric, and the
// report modes in which the search and the certificate have a window draw once from their
// own record set, put its picture on the clipboard and close itself a second later.
#include "charts/MarcoBase.h"

#include <QString>
#include <functional>
#include <vector>

class QLabel;

namespace kstr {

// One analysis window: its name, palette record, caption (item, table), whether it has a
// data-selection button and the report modes, and the sub-type its options dialog gets.
struct EntradaAnalisis {
    const char* Ventana;
    int Paleta;
    int Item, Tabla;
    bool Sele;
    bool Informe;
    const char* TipGraOpciones;   // "" when the dialog takes none
};
// The entry of `ventana` ("Histo", "HistoCol", ... "MuesZ19"); nullptr for another name.
const EntradaAnalisis* EntradaAnalisisDe(const QString& ventana);

class MarcoAnalisis : public MarcoBase {
    Q_OBJECT
public:
    MarcoAnalisis(KstrContexto& ctx, QWidget* principal, int numero, const EntradaAnalisis& e);

    QLabel* lblProc;   // shown by the collective capability only

    // Report modes: "DialBuscG" (the search's records) or "Certifi"; empty in normal use.
    QString DataProcType;
    bool AutoUnload = false;     // closes itself a second after its first drawing
    bool ClipatUnload = false;   // closing leaves the picture on the clipboard
    // The caller's record set in a report mode (left open), and the search's column records
    // ("DialBuscG"; entry 0 unused).
    ado::Recordset* RsInforme = nullptr;
    const std::vector<ColCarac>* ColumnasBusca = nullptr;

    // In a report mode ("DIALBUSCG" or "CERTIFI", any case).
    bool EnInforme() const;
    bool EnBusqueda() const;
    const EntradaAnalisis& Entrada() const { return e_; }

    // A report-mode window draws once: its focus draws nothing.
    void G1_GotFocus() override;

protected:
    // Grey of the bars on a black-and-white print; 0 leaves palette colour 11 black.
    virtual uint32_t GrisBarras() const { return 0; }
    // The characteristic of the page: from the search's records in "DialBuscG" mode.
    const ColCarac& ColumnaAnalisis() const;
    // The record set of the page: the caller's in a report mode, else the slice reopened
    // (nullptr when it has no rows or failed; the user has been told).
    ado::Recordset* Datos(const QString& columnas);
    // The same for a window that sets its own range: `ventana` changes a copy of the data
    // selection for this query alone, and `usada` receives that copy as the range resolved
    // it; the selection the other windows read is left as it was found.
    ado::Recordset* DatosPropios(const QString& columnas, const std::function<void(SeleDataRec&)>& ventana,
                                 SeleDataRec& usada);
    // A characteristic neither "V" nor "A": its key, ": " and text 18 of table 13 at the top
    // left, and true (nothing else is to be drawn).
    bool LineaNoNumerica(Salida& s, const ColCarac& c);

    void PaletaBlancoNegro(PaletaRec& p) override;
    void TrasDibujo() override;
    void closeEvent(QCloseEvent* e) override;

private:
    const EntradaAnalisis& e_;
    bool cierre_ = false;   // the self-closing of a report mode is under way
};

}  // namespace kstr
