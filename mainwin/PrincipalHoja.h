#pragma once
// What the data sheet needs of the main window it lives in, and nothing more: the sheet's own
// controls (grid, data control, log-note box), the selection lists around it, the footer, the
// menu check marks and the sheet's menus and buttons, the plant map, the direct-capture ports,
// the clocks and the window layout. The main window implements it; the sheet part reaches the
// window only through it.
#include "mainwin/HojaVentanaEdicionProc.h"
#include "mainwin/VentanasCompartidasProc.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTimer;
class QWidget;

namespace kstr {

class DBGrid;
class EnlaceDatos;
class PuertoSerie;
struct ConsultaLista;
struct PieHoja;

// What the frame needs of one characteristic of the open sheet (its column record).
struct CaracteristicaHoja {
    QString Origen;     // "MP", "*P", "M*", "**": catalog row its settings come from
    QString Captura;    // capture mode: "M" manual, "A" automatic, "C" formula
    ClavesAviso Textos; // information, limits, runs and adherence texts (names or documents)
    int Posicion = 0;   // column position in the format
    int Ancho = 1;      // width class 1..3
};

// The check marks of the menu entries the sheet reads or sets.
enum class MarcaHoja {
    CapturaDirecta,   // MSerial
    ColumnasFijas,    // MFixCar1
    Auditoria,        // MAuditoria
    Refresco,         // MTempor
    Mapa,             // MMapa
};

// What the sheet part hands the window when it attaches itself.
struct EnlaceHoja {
    std::function<void()> Abre, Cierra, Minuto;   // (re)opening, closing, the minute tick
    std::function<std::optional<CaracteristicaHoja>(int colAbs)> Caracteristica;
    std::function<void()> ReiniciaFechasCambio;   // after a product is chosen
};

class PrincipalHoja {
public:
    virtual ~PrincipalHoja() = default;

    // The window itself: parent of the sheet's dialogs and lists, place of its operations.
    virtual QWidget& Ventana() = 0;
    virtual void EnlazaHoja(const EnlaceHoja& e) = 0;

    // ---- the sheet's controls
    virtual DBGrid& Grid() = 0;             // Table2
    virtual EnlaceDatos& Datos() = 0;       // Data2
    virtual QPlainTextEdit& Nota() = 0;     // Bitacora
    virtual QLabel& EtiquetaNota() = 0;     // LabelBita

    // ---- the selection lists
    // The choice count of the list with the focus (2 when the window drives no lists).
    virtual int ConteoEleccion() const = 0;
    virtual void CombosEnable(bool on) = 0;
    // The format caption highlighted or released, and the focus given to the format list.
    virtual void ResaltaFormato(bool on) = 0;
    virtual void FocoFormato() = 0;
    // The characteristic list filled with the rows of `q`.
    virtual void LlenaCaracteristicas(const ConsultaLista& q) = 0;
    // The characteristic caption, which also shows the progress of long steps.
    virtual void TextoCaracteristica(const QString& t) = 0;

    // ---- the footer
    // The footer of `p`: every label when `completo`, else the name line and the limits.
    virtual void MuestraPie(const PieHoja& p, bool completo) = 0;
    // The individual limits a refused value lies beyond, shown red for a second.
    virtual void MarcaLimitesRebasados(bool inferior, bool superior) = 0;
    // The stored value beside its cell for two seconds: at `arriba` twips, and at the left
    // edge and width of `d` (unchanged without it).
    virtual void MuestraBanner(const QString& texto, const std::optional<Banner>& d, double arriba) = 0;

    // ---- menus and buttons
    virtual bool Marcado(MarcaHoja m) const = 0;
    virtual void Marca(MarcaHoja m, bool on) = 0;
    // Open: the note, its caption and the footer shown, menus and buttons by the user's rights.
    // Closed: the grid and those parts hidden with the settings and chart buttons, and the
    // report, chart, row, information and data menus disabled.
    virtual void PartesHoja(bool abierta) = 0;

    // ---- map, ports, clocks, windows
    // The plant map gives way to the grid: map entry unchecked, picture and labels hidden,
    // their level codes cleared.
    virtual void OcultaMapa() = 0;
    // Serial port p (1..8) of direct capture; nullptr outside that range.
    virtual PuertoSerie* Puerto(int p) = 0;
    // Every open serial port and connected TCP client of direct capture closed.
    virtual void CierraPuertos() = 0;
    virtual QTimer& RelojRangos() = 0;           // Timer2, the range monitor's minute clock
    virtual void ArrancaRefresco(int ms) = 0;    // Timer1, the refresh of the open windows
    virtual void RefrescoGraficas(int ms) = 0;   // Timer3 (re)started: the delayed chart refresh
    // The other open windows tiled with this one.
    virtual void MosaicoVentanas() = 0;
    // The window laid out for its size.
    virtual void Acomoda() = 0;
};

}  // namespace kstr
