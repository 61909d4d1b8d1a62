/*
 * Works out the layout of the sheet's grid as plain values, without touching a widget or keeping
 * state between calls. The functions share one numbering, with fixed columns 0 to 5 and
 * characteristics from 6 on, so the sixes here and the c + 5 in DisponeTabla must change together.
 */
#include "mainwin/HojaVentanaTablaProc.h"

namespace kstr {

namespace {
bool EsNumerica(const QString& anali) { return anali == "V" || anali == "A"; }
}  // namespace

std::vector<ColumnaFijaHoja> ColumnasFijasHoja(const TablaIdioma& lang) {
    const int i = lang.Idioma;
    const QString fecha = i >= 1 && i <= 3 ? "d-mmm-yyyy  hh:mm:ss" : "yyyy-mm-dd  hh:mm:ss";
    return {
        {0, lang.T(44, 0), 840, 7, QString()},
        {1, lang.T(45, 0), 2205, 21, fecha},
        {2, lang.T(47, 0), 315, 1, QString()},
        {3, lang.T(48, 0), 1155, 8, QString()},
        {4, std::nullopt, std::nullopt, std::nullopt, QString()},
        {5, QStringLiteral("Flags"), 945, 5, QString()},
    };
}

AjusteCaracteristica AjusteDe(const ColCarac& c) {
    AjusteCaracteristica a;
    // A length of 8 gives 1.31 * 8 * 105 = 1100.4 twips.
    a.ancho = 1.31 * c.Largo * 105;
    if (EsNumerica(c.Anali) || c.Anali == "D" || c.Anali == "L") a.limite = c.Largo;
    if (EsNumerica(c.Anali)) a.formato = c.FmtDato;
    return a;
}

bool QuiereLista(const ColCarac& c) {
    return (c.Anali == "D" || c.Anali == "L") && c.Captura == "M" && !c.Catal.trimmed().isEmpty();
}

ConsultaLista ConsultaListaColumna(const ColCarac& c, const QString& digitoIdioma) {
    return {"Select AXCClave, AXCDesc" + digitoIdioma + ", AXCValor from AXC where AXCTabla=? order by AXCClave",
            {c.Catal.trimmed()}};
}

// Nine rows give 3000 twips; from ten on the height stays at 3240.
double AltoLista(int filas) { return filas > 9 ? 3240 : 240.0 * filas + 840; }

QString AvisoListas(const ColCarac& c) { return c.Clave + ". Only 16 DataDrops allowed."; }

// At least one characteristic must remain to scroll: 11 grid columns hold 5 characteristics, so 4
// may be frozen but not 5.
bool FijasValidas(int columnas, int fijas) { return fijas < columnas - 6; }

std::vector<PanelHoja> PanelesHoja(int columnas, int fijas, bool fijar, bool auditoria) {
    const int caracteristicas = std::max(columnas - 6, 0);
    if (fijar && !FijasValidas(columnas, fijas)) fijar = false;
    // Pads with zeros or cuts, so each mask has exactly one character per grid column.
    auto lleno = [columnas](const QString& m) { return m.leftJustified(columnas, QLatin1Char('0'), true); };
    const QString uno = QStringLiteral("1"), cero = QStringLiteral("0");
    const QString izquierda = lleno(auditoria ? QStringLiteral("1") : QStringLiteral("111100"));
    const QString fijos = auditoria ? QStringLiteral("011100") : QStringLiteral("000000");
    const int primera = auditoria ? 1 : 6;
    // With 9 columns in the normal view the masks are 111100000 and 000000111. Freezing one
    // characteristic gives 111100000, 000000100 and 000000011, the last pane starting at column 7.
    if (!fijar) return {{izquierda, -1}, {lleno(fijos + uno.repeated(caracteristicas)), primera}};
    const int resto = caracteristicas - fijas;
    return {{izquierda, -1},
            {lleno(fijos + uno.repeated(fijas) + cero.repeated(resto)), primera},
            {lleno(QStringLiteral("000000") + cero.repeated(fijas) + uno.repeated(resto)), fijas + 6}};
}

std::optional<bool> OcultaColumnaPedido(const ColCarac& c) {
    static const QStringList claves = {"PEDIDO", "HORAAC", "OPERAD", "MAQCORT"};
    if (!claves.contains(c.Clave.trimmed().toUpper())) return std::nullopt;
    return (c.LimInfE == -1 && c.LimSupE == 1) || (c.LimInfE == 0 && c.LimSupE == 0);
}

}  // namespace kstr
