/*
 * Loads and stores the page settings of a report title and works out the geometry of its preview;
 * no state is kept between calls. One query serves both the reading and the writing of settings,
 * so the two find the same row. The frame and picture sizes from ZoomAcomoda are the kind of pair
 * Desplazamiento turns into a picture edge for a pan value.
 */
#include "reports/PreviewProc.h"

#include "core/base/Rutinas.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace kstr::vista {

namespace {
const QString kConsulta = "SELECT TITULO, Margen, Rens, Cols FROM INFORME WHERE TITULO = ?";
// Pixels of 15 twips.
constexpr int kAltoBarras = 56;     // 840 twips under the frame, for the two horizontal bars
constexpr int kBarra = 36;          // right of it, for the two vertical bars
}  // namespace

ConfPagina LeeInfoConf(const ConexionRec& cnx, const QString& titulo, int renglones, int columnas) {
    ConfPagina c{3, renglones, columnas};
    ado::Connection con;
    con.Open(cnx.StrCnxWork);
    ado::Recordset rs;
    rs.Open(kConsulta, con, {titulo.left(50)});
    if (!rs.Eof()) {
        // A row that exists replaces all three values, so the caller's lines and characters hold
        // only for a title without one.
        c.margen = NullCero(rs.Value("Margen"));
        c.renglones = int(NullCero(rs.Value("Rens")));
        c.columnas = int(NullCero(rs.Value("Cols")));
    }
    rs.Close();
    con.Close();
    return c;
}

void GrabaInfoConf(const ConexionRec& cnx, const QString& titulo, const ConfPagina& c) {
    ado::Connection con;
    con.Open(cnx.StrCnxWork);
    ado::Recordset rs;
    rs.Open(kConsulta, con, {titulo.left(50)});
    // The key is cut to 50 characters as in the query; a longer one would not be found again by
    // the next read or save.
    if (rs.Eof()) {
        rs.AddNew();
        rs.SetValue("TITULO", titulo.left(50));
    }
    rs.SetValue("Margen", c.margen);
    rs.SetValue("Rens", c.renglones);
    rs.SetValue("Cols", c.columnas);
    rs.Update();
    rs.Close();
    con.Close();
}

int SiguienteZoom(int nivel, bool apaisado) {
    const int n = nivel + 1;
    return n > (apaisado ? 2 : 3) ? 1 : n;
}

Acomodo ZoomAcomoda(int nivel, bool apaisado, QSize ventana, int izquierda) {
    const int FH = ventana.height(), FW = ventana.width();
    // At least one pixel remains each way, so a tiny window never gives an empty or negative
    // frame.
    const int alto = std::max(1, FH - kAltoBarras), ancho = std::max(1, FW - izquierda - kBarra);
    const QRect lleno(izquierda, 0, ancho, alto);
    Acomodo a;
    auto hoja = [](int w, double proporcion) { return QSize(w, std::max(1, int(std::lround(w * proporcion)))); };
    if (!apaisado) {
        if (nivel == 1) {
            const int w = std::max(1, int(std::lround(alto * 8.5 / 11)));
            // In a 1000 x 856 window with 82 pixels at the left, alto is 800 and ancho 882; the
            // sheet is 618 wide and starts at 82 + 264 / 2 = 214. A sheet wider than ancho starts
            // at izquierda.
            a.marco = QRect(izquierda + std::max(0, ancho - w) / 2, 0, w, alto);
            a.imagen = a.marco.size();
        } else {
            a.marco = lleno;
            const int w = nivel == 2 ? ancho : int(std::lround(1.33 * ancho));
            a.imagen = hoja(w, 11 / 8.5);
            a.panVertical = true;
            a.panHorizontal = nivel == 3;
        }
    } else if (nivel == 1) {
        a.marco = lleno;
        a.imagen = hoja(int(std::lround(1.4 * ancho)), 8.5 / 11);
        a.panVertical = a.panHorizontal = true;
    } else {
        a.marco = QRect(izquierda, 0, std::min(ancho, std::max(1, int(std::lround(alto * 11 / 8.5)))), alto);
        a.marco.setHeight(std::max(1, int(std::lround(a.marco.width() * 8.5 / 11))));
        a.imagen = a.marco.size();
    }
    return a;
}

// Multiplying before dividing keeps the precision: picture 1173 in frame 882 at v = 3 gives -291 *
// 3 / 6 = -145, and v = 6 gives -291, where the far edges meet.
int Desplazamiento(int imagen, int marco, int v) { return -(imagen - marco) * std::clamp(v, 0, 6) / 6; }

QString Etiqueta(int pagina, int horizontal) { return QString::number(pagina) + QChar(64 + std::clamp(horizontal, 1, 26)); }

QString ArchivoExporta(const QString& respuesta, const QString& documentos, bool excel) {
    QString r = respuesta.trimmed();
    if (QFileInfo(r).isRelative()) r = QDir(documentos).filePath(r);
    return r + (excel ? ".XLS" : ".TXT");
}

QString CarpetaDocumentos() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !d.isEmpty() && QFileInfo(d).isDir() ? d : QDir::homePath();
}

}  // namespace kstr::vista
