#pragma once
// What the main window computes, without widgets: the user menus of Menu.ZUL, the two forms
// of the context string handed to other programs and to the catalog configurator, the
// program and arguments a user-menu entry starts, the timed-refresh interval, the layout of
// the window for its size, the cascade of the open windows and the row the characteristic
// settings editor opens on.
#include "mainwin/Contexto.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kstr {

// ---- user menus ----

struct EntradaMenuUsuario {
    QString Caption;
    QString Comando;
    QString Flag;   // "PATH" hands the context string over
};

struct MenuUsuario {
    std::vector<EntradaMenuUsuario> Main, Graph, Report, Tool;
};

// Reads the four user-menu sections of Menu.ZUL ("[MAIN]", "[GRAPH]", "[REPORT]", "[TOOL]");
// the items of any other section are skipped, blank captions too. Throws ErrorVB 53 when the
// file is missing and 62 when an entry lacks its command or flag.
MenuUsuario LeeMenuZul(const QString& ruta);

// True when the entry's flag asks for the context string.
bool PideContexto(const EntradaMenuUsuario& e);

// The program an entry starts and its arguments: the command line split as a command line
// is (blanks separate, double quotes group), followed, for a "PATH" entry, by the parts of the
// context string. Nothing passes through a shell.
struct LineaPrograma {
    QString Programa;
    QStringList Argumentos;
};
LineaPrograma LineaDeEntrada(const EntradaMenuUsuario& e, const QString& contexto);
// The command line as the user reads it in messages: the command, and for a "PATH" entry a
// blank and the context string.
QString TextoDeEntrada(const EntradaMenuUsuario& e, const QString& contexto);

// ---- context strings ----

struct ClavesContexto {
    QString Usuario, Estacion, Maquina, Producto, Formato;
    std::optional<QString> Caracteristica;   // the grid's current column caption while the grid shows
};

// "OPER:ANA ESTA:E1 MAQI:M01 ...": each tag and key only when the key is not blank.
QString ArmaComando(const ClavesContexto& c);
// The configurator's form: the same tags without blanks, each key padded or cut to its width.
QString ComandoConfigurador(const ClavesContexto& c, const LargosClaveRec& largos);

// ---- timed refresh ----

// The refresh interval for an answer in seconds: 5000 ms at 5 s or less, 65000 at 65 or
// more, otherwise the whole seconds times 1000.
int IntervaloRefrescoMs(double segundos);

// ---- layout (twips, window coordinates; W and H are the window's size) ----

constexpr double kAnchoMinimo = 11940, kAltoMinimo = 5400;
constexpr int kBotonesGrafica = 29;

struct DisposicionPrincipal {
    double izquierdaEtiquetas[2] = {0, 0};   // left column (user, station, machine), right column
    double izquierdaListas[2] = {0, 0};
    double anchoListas = 0;
    // Chart button i (1..29): its top-left, or none when the button is not laid out.
    std::vector<std::optional<QPointF>> botones = std::vector<std::optional<QPointF>>(kBotonesGrafica + 1);
    double reservaDerecha = 0;               // width kept free at the right
    double anchoGrid = 0, altoGrid = 0;
    double anchoBitacora = 0;
    double topLabelBita = 0, topBitacora = 0, topPie = 0, topBConf = 0;
};

// The window's size raised to the minimum 11940 x 5400.
QSizeF TamanoPermitido(double W, double H);
// Where the controls go for a window of W x H. In monitor mode the chart buttons are not laid
// out and only 90 twips are kept at the right; otherwise the buttons of the charts the mask
// allows (character i = "1") fill columns from the right, 555 twips each, while 556 twips of
// H - 2550 remain in a column.
DisposicionPrincipal Disposicion(double W, double H, bool monitor, const QString& mascaraGraficas);

// Left and top of window i (0 the main window) when the windows are cascaded.
QPointF PosicionCascada(int i);

// ---- characteristic settings ----

// True when the characteristic's settings come from an any-machine or any-product row.
bool OrigenGeneral(const QString& origen);
// The machine and product of the row the editor opens on: the current ones when `propia`
// (the user answered Yes, or the origin is the own row); otherwise "***" in place of each
// key the origin marks with "*".
struct FilaCxP {
    QString Maquina, Producto;
};
FilaCxP DestinoCxP(const QString& origen, bool propia, const QString& maquina, const QString& producto);

}  // namespace kstr
