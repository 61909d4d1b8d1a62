/*
 * Turns plain values into what the main window shows or starts, and keeps no state between calls.
 * Menu entries are read from a file and later become either a program with arguments or a message
 * text, both decided by the same flag test. The two context strings are built from one shared list
 * of parts, so their tags and order agree. The layout is worked out from the window's size alone,
 * top to bottom, later widths being derived from the space the chart buttons take.
 */
#include "mainwin/KSTRMainProc.h"

#include "core/base/Rutinas.h"
#include "platform/Texto.h"

#include <QProcess>
#include <algorithm>

namespace kstr {

// ---- user menus ----

MenuUsuario LeeMenuZul(const QString& ruta) {
    MenuUsuario m;
    LectorSecuencial l(BuscaArchivo(ruta));
    // Points at a vector inside `m`; adding entries does not move the vector object itself, so the
    // pointer holds for the whole loop. It is null before the first known header and after an
    // unknown one.
    std::vector<EntradaMenuUsuario>* seccion = nullptr;
    while (!l.Fin()) {
        const QString item = l.Texto();
        if (item.startsWith('[')) {
            const QString nombre = item.trimmed().toUpper();
            seccion = nombre == "[MAIN]" ? &m.Main
                      : nombre == "[GRAPH]" ? &m.Graph
                      : nombre == "[REPORT]" ? &m.Report
                      : nombre == "[TOOL]" ? &m.Tool
                                           : nullptr;
            continue;
        }
        if (!seccion || item.trimmed().isEmpty()) continue;
        EntradaMenuUsuario e;
        e.Caption = item;
        // An entry is three consecutive items: caption, command, flag. These two are read without
        // the header test, so a command that begins with "[" does not start a section.
        e.Comando = l.Texto();
        e.Flag = l.Texto();
        seccion->push_back(e);
    }
    return m;
}

bool PideContexto(const EntradaMenuUsuario& e) { return e.Flag.trimmed().toUpper() == "PATH"; }

LineaPrograma LineaDeEntrada(const EntradaMenuUsuario& e, const QString& contexto) {
    QStringList partes = QProcess::splitCommand(e.Comando.trimmed());
    LineaPrograma r;
    // A blank command leaves `Programa` empty, which a caller can test before starting anything.
    if (!partes.isEmpty()) r.Programa = partes.takeFirst();
    r.Argumentos = partes;
    // The context is added after the command has been split, so a double quote inside a key stays
    // a plain character. A key with a blank inside becomes several arguments.
    if (PideContexto(e)) r.Argumentos += contexto.split(' ', Qt::SkipEmptyParts);
    return r;
}

QString TextoDeEntrada(const EntradaMenuUsuario& e, const QString& contexto) {
    return PideContexto(e) ? e.Comando + " " + contexto : e.Comando;
}

// ---- context strings ----

namespace {
struct Parte {
    const char* tag;
    QString clave;
    int ancho;
};
// The order of the calls below is the order of the tags in both strings. A skipped key takes its
// tag with it.
std::vector<Parte> Partes(const ClavesContexto& c, const LargosClaveRec& l) {
    std::vector<Parte> r;
    auto agrega = [&](const char* tag, const QString& clave, int ancho) {
        if (!clave.trimmed().isEmpty()) r.push_back({tag, clave, ancho});
    };
    agrega("OPER:", c.Usuario, l.Usuario);
    agrega("ESTA:", c.Estacion, l.Estacion);
    agrega("MAQI:", c.Maquina, l.Maquina);
    agrega("PART:", c.Producto, l.Producto);
    agrega("FORM:", c.Formato, l.Formato);
    // Tested for presence rather than for blanks: a caption that is set but empty still gives a
    // "CARA:" part.
    if (c.Caracteristica) r.push_back({"CARA:", *c.Caracteristica, l.Caracteristica});
    return r;
}
}  // namespace

QString ArmaComando(const ClavesContexto& c) {
    QStringList r;
    // The widths are not used in this form, so a default record is enough.
    for (const Parte& p : Partes(c, LargosClaveRec{})) r << QString(p.tag) + p.clave;
    return r.join(' ');
}

QString ComandoConfigurador(const ClavesContexto& c, const LargosClaveRec& largos) {
    QString r;
    for (const Parte& p : Partes(c, largos)) r += QString(p.tag) + AjustaAncho(p.clave, p.ancho);
    return r;
}

// ---- timed refresh ----

int IntervaloRefrescoMs(double segundos) {
    // Written as a negation so that NaN also ends at 5000. The upper limit is tested before the
    // conversion to int, which keeps it in range; 12.7 gives 12000.
    if (!(segundos > 5)) return 5000;
    if (segundos >= 65) return 65000;
    return int(segundos) * 1000;
}

// ---- layout ----

QSizeF TamanoPermitido(double W, double H) { return {std::max(W, kAnchoMinimo), std::max(H, kAltoMinimo)}; }

DisposicionPrincipal Disposicion(double W, double H, bool monitor, const QString& mascaraGraficas) {
    DisposicionPrincipal d;
    // Left edge of the right column, which moves by half of any change in width. At W = 11940 it
    // is 6330, with the lists at 7590 and 4065 wide.
    const double L = 840 + (W - 1200) / 2 + 120;
    d.izquierdaEtiquetas[0] = 120;
    d.izquierdaListas[0] = 120 + 1260;
    d.izquierdaEtiquetas[1] = L;
    d.izquierdaListas[1] = L + 1260;
    d.anchoListas = (W - 3810) / 2;

    if (monitor) {
        d.reservaDerecha = 90;
    } else {
        std::vector<int> permitidos;
        // Disallowed charts leave no gap, since places are given by position in `permitidos`. A
        // mask shorter than the button count disallows the rest.
        for (int i = 1; i <= kBotonesGrafica; ++i)
            if (i <= mascaraGraficas.size() && mascaraGraficas[i - 1] == '1') permitidos.push_back(i);
        int porColumna = 0;
        for (double resto = H - 2550; resto >= 556; resto -= 555) ++porColumna;
        // At least one button per column, or a low window would divide by zero below. H = 5400
        // gives 5 per column, so 12 allowed charts need 3 columns.
        porColumna = std::max(porColumna, 1);
        const int columnas = int((permitidos.size() + size_t(porColumna) - 1) / size_t(porColumna));
        const int demas = std::max(columnas - 1, 0);
        // The first column filled is the leftmost; each further column pushes it 615 to the left,
        // and the last stays at W - 870. With W = 11940 and 3 columns it starts at 9840.
        const double primera = W - 870 - 615.0 * demas;
        for (size_t k = 0; k < permitidos.size(); ++k) {
            const int columna = int(k) / porColumna, lugar = int(k) % porColumna + 1;
            d.botones[size_t(permitidos[k])] = QPointF(primera + 615.0 * columna, 540 + 555.0 * lugar);
        }
        d.reservaDerecha = 870 + 615.0 * demas;
    }
    // The floor of 4545 keeps `anchoBitacora` at 45 or more. The heights have no such floor:
    // `altoGrid` turns negative under H = 3045, so pass a size already raised by TamanoPermitido.
    d.anchoGrid = std::max(W - d.reservaDerecha - 60, 4545.0);
    d.altoGrid = H - 3045;
    d.anchoBitacora = d.anchoGrid - 4500;
    d.topLabelBita = H - 1830;
    d.topBitacora = H - 1880;
    d.topPie = H - 1530;
    d.topBConf = H - 1500;
    return d;
}

QPointF PosicionCascada(int i) { return {i * 270.0, i * 315.0}; }

// ---- characteristic settings ----

bool OrigenGeneral(const QString& origen) { return origen.contains('*'); }

FilaCxP DestinoCxP(const QString& origen, bool propia, const QString& maquina, const QString& producto) {
    if (propia || !OrigenGeneral(origen)) return {maquina, producto};
    // The first character of the origin stands for the machine and the second for the product:
    // "**" gives "***" for both, "*" alone only for the machine. mid returns an empty string past
    // the end, so a short origin is no problem.
    return {origen.startsWith('*') ? QString("***") : maquina, origen.mid(1, 1) == "*" ? QString("***") : producto};
}

}  // namespace kstr
