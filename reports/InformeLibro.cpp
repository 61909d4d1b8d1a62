/*
 * Fills the named ranges of a workbook template from the current selection, a search result and
 * pictures supplied by callbacks. LlenaLibro takes the names in order, tries the first two letters
 * as a selection code and then the first three as a prefix, and turns the rest of the name into a
 * result column. Values travel as a Valor, whose empty state means there is nothing to write, and
 * PonEnRango puts them into the cells. The workbook is changed in memory only; CopiaDePlantilla
 * just builds the path for a copy.
 */
#include "reports/InformeLibro.h"

#include "core/stats/Divide.h"
#include "platform/ErrorVB.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace kstr {

namespace {

using Valor = std::variant<std::monostate, double, QString, QDateTime>;

// Repeats the value in every cell of the range. An empty Valor writes nothing, so the template's
// own content stays; formatoFecha matters for dates alone.
void PonEnRango(office::Libro& l, const office::Rango& r, const Valor& v,
                const QString& formatoFecha = QStringLiteral("yyyy-mm-dd hh:mm:ss")) {
    for (int f = r.Fila1; f <= r.Fila2; ++f)
        for (int c = r.Col1; c <= r.Col2; ++c) {
            if (const double* d = std::get_if<double>(&v)) l.EscribeNumero(r.Hoja, f, c, *d);
            else if (const QString* t = std::get_if<QString>(&v)) l.EscribeTexto(r.Hoja, f, c, *t);
            else if (const QDateTime* t = std::get_if<QDateTime>(&v)) l.EscribeFecha(r.Hoja, f, c, *t, formatoFecha);
        }
}

// A stored value as the workbook takes it: numbers as numbers, dates as dates, the rest as text.
Valor ValorDe(const QVariant& v) {
    // Null becomes the empty state here, and the callers decide whether that leaves the cell alone
    // or blanks it.
    if (!v.isValid() || v.isNull()) return std::monostate{};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        // The workbook is given date-times, so a plain date is set to midnight.
        return QDateTime(v.toDate(), QTime(0, 0));
    default:
        return v.toString();
    }
}

// The value of a result-column prefix; nullopt for a prefix that writes nothing.
std::optional<Valor> ValorColumna(const QString& prefijo, const ResultadoBusqueda& r, int k, const FuenteLibro& fl) {
    // Columnas is read without a range check, so k must already be a valid result column;
    // LlenaLibro passes on only k > 0 from its lookup.
    const ColCarac& c = r.Columnas[size_t(k)];
    // Estad may be shorter than Columnas; a column without statistics reads the defaults of
    // EstadBusca.
    const EstadBusca s = size_t(k) < r.Estad.size() ? r.Estad[size_t(k)] : EstadBusca{};
    auto opcional = [](const std::optional<double>& v) -> std::optional<Valor> {
        if (!v) return std::nullopt;   // a side without specification: nothing written
        return Valor(*v);
    };
    if (prefijo == "CC_") return Valor(c.Clave);
    // The search report pads descriptions with spaces to 40 characters, while the certificate
    // trims them. Longer texts are not cut.
    auto desc = [&](int idioma) { return fl.Certificado ? c.Desc[size_t(idioma)].trimmed() : c.Desc[size_t(idioma)].leftJustified(40, ' '); };
    if (prefijo == "NC_") return Valor(desc(1));
    if (prefijo == "CN_") return Valor(desc(2));
    // The language is held within 1 to 7, so a setting of 0 reads 1 and 9 reads 7. Outside the
    // certificate this prefix falls through to the end and writes nothing.
    if (prefijo == "BC_" && fl.Certificado) return Valor(desc(std::clamp(fl.IdiomaHistograma, 1, 7)));
    if (prefijo == "UC_") return Valor(c.Unidad);
    if (prefijo == "ES_") return Valor(c.LimSupE);
    if (prefijo == "EC_") return Valor(c.LimMedE);
    if (prefijo == "EI_") return Valor(c.LimInfE);
    if (prefijo == "ND_") return Valor(double(s.NDatos));
    if (prefijo == "AV_") return Valor(s.Media);
    if (prefijo == "MI_") return Valor(s.Min);
    if (prefijo == "MA_") return Valor(s.Max);
    if (prefijo == "SD_") return Valor(s.SDRMC);
    if (prefijo == "SS_") return Valor(s.SDSSD);
    if (prefijo == "SR_") return Valor(s.SDRD2);
    if (prefijo == "PP_") return Valor(s.PP);
    if (prefijo == "PK_") return Valor(s.PPK);
    if (prefijo == "CP_") return Valor(s.CP);
    if (prefijo == "CK_") return Valor(s.CPK);
    if (prefijo == "FA_") return opcional(s.FA);
    if (prefijo == "FB_") return opcional(s.FB);
    if (prefijo == "FI_") return Valor(s.FI);
    // The three Z values are distances from the mean to a limit, measured in SDRD2: an upper limit
    // of 10, a mean of 7 and an SDRD2 of 1.5 give 2. ZU_ and ZL_ are positive while the mean is
    // inside the limits; ZT_ is negative when the mean is below LimMedE.
    if (prefijo == "ZU_") return Valor(Divide(c.LimSupE - s.Media, s.SDRD2));
    if (prefijo == "ZT_") return Valor(Divide(s.Media - c.LimMedE, s.SDRD2));
    if (prefijo == "ZL_") return Valor(Divide(s.Media - c.LimInfE, s.SDRD2));
    // Reads the first record only; records are numbered from 1. An empty value counts as nothing
    // to write, so the name is not counted either.
    if (prefijo == "VA_") {
        if (r.Filas() < 1) return std::nullopt;
        const Valor v = ValorDe(r.Valores[1][size_t(k)]);
        if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

}  // namespace

// Only the first two characters count, so "NP1" and "NP_title" both give the product description
// in language 1. When no code matches, `valor` is left as it was.
bool CodigoSeleccion(const QString& nombre, const SeleccionLibro& s, QString& valor) {
    const QString c = nombre.left(2);
    struct Codigo {
        const char* codigo;
        std::function<QString()> valor;
    };
    // Keys are given as stored and descriptions trimmed; the index into each description array is
    // the language. The functions refer to `s` and run only for the code that matches.
    const Codigo codigos[] = {
        {"CU", [&] { return s.Usuario; }},
        {"NU", [&] { return s.NombreUsuario.trimmed(); }},
        {"CE", [&] { return s.Estacion; }},
        {"NE", [&] { return s.DescEstacion[1].trimmed(); }},
        {"SN", [&] { return s.DescEstacion[2].trimmed(); }},
        {"BE", [&] { return s.DescEstacion[3].trimmed(); }},
        {"CM", [&] { return s.Maquina; }},
        {"NM", [&] { return s.DescMaquina[1].trimmed(); }},
        {"MN", [&] { return s.DescMaquina[2].trimmed(); }},
        {"BM", [&] { return s.DescMaquina[3].trimmed(); }},
        {"CP", [&] { return s.Producto; }},
        {"NP", [&] { return s.DescProducto[1].trimmed(); }},
        {"PN", [&] { return s.DescProducto[2].trimmed(); }},
        {"BP", [&] { return s.DescProducto[3].trimmed(); }},
        {"CF", [&] { return s.Formato; }},
        {"NF", [&] { return s.DescFormato[1].trimmed(); }},
        {"FN", [&] { return s.DescFormato[2].trimmed(); }},
        {"BF", [&] { return s.DescFormato[3].trimmed(); }},
    };
    for (const Codigo& k : codigos)
        if (c == QLatin1String(k.codigo)) {
            valor = k.valor();
            return true;
        }
    return false;
}

int LlenaLibro(office::Libro& libro, const FuenteLibro& f) {
    const auto& nombres = libro.Nombres();
    const int n = int(nombres.size());
    int escritos = 0;
    for (int i = 0; i < n; ++i) {
        const office::NombreDefinido& nd = nombres[size_t(i)];
        const QString& nombre = nd.Nombre;
        if (f.Avance) f.Avance(QString::number(i + 1) + "/" + QString::number(n) + "  " + nombre + nd.Referencia);
        // Names starting with "_xlnm." are reserved by the workbook format for things such as
        // print areas, so they are passed over without a report.
        if (!nd.Area) {
            // A name that is no range writes nothing, not even into the range of the name before.
            if (f.Falla && !nombre.startsWith(QStringLiteral("_xlnm.")))
                f.Falla(nombre, QStringLiteral("Set Celda = Libro.Names(%1).RefersToRange").arg(i + 1));
            continue;
        }
        const office::Rango& r = *nd.Area;
        // The try sits inside the loop so that one failing name does not stop the rest. Only
        // ErrorVB is handled; other exceptions leave the function.
        try {
            bool escrito = false;
            QString sel;
            // Must run before the prefixes, because "CP" is both a selection code and the start of
            // "CP_". A name "CP_X" first gets the product key, and the column's CP then replaces
            // it if X is found in the result.
            if (CodigoSeleccion(nombre, f.Seleccion, sel)) {
                PonEnRango(libro, r, sel);
                escrito = true;
            }
            const QString prefijo = nombre.left(3);
            const QString resto = nombre.mid(3);
            if (prefijo == "VU_") {
                // Without a Variable function an empty text is written; a function that answers
                // nullopt leaves the range untouched.
                const std::optional<QString> v = f.Variable ? f.Variable(resto) : std::optional<QString>(QString());
                if (v) {
                    PonEnRango(libro, r, *v);
                    escrito = true;
                }
            } else if (prefijo == "HC_") {
                // "HC_?A?B" asks for the collective histogram of A and B: the leading "?" is
                // dropped and the rest split, with empty parts ignored.
                if (resto.startsWith('?') && f.Colectivo) {
                    const QByteArray png = f.Colectivo(resto.mid(1).split('?', Qt::SkipEmptyParts));
                    if (!png.isEmpty()) {
                        libro.AnclaImagen(r, png);
                        escrito = true;
                    }
                }
            } else if (f.Resultado) {
                const ResultadoBusqueda& res = *f.Resultado;
                // Zero or a negative number, such as the -99 of Ubica, means not found, and the
                // name then writes nothing from the result.
                const int k = f.Ubica ? f.Ubica(resto) : res.UbicaCol(resto);
                // With Especiales at 2, columns 1 and 2 answer only to "VA_" and "VR_", since the
                // other prefixes are kept for columns 3 onwards.
                const bool especial = k > 0 && k <= f.Especiales;
                if (k > 0 && (!especial || prefijo == "VA_" || prefijo == "VR_")) {
                    if (prefijo == "HI_") {
                        const QByteArray png = f.Histograma ? f.Histograma(k) : QByteArray();
                        if (!png.isEmpty()) {
                            libro.AnclaImagen(r, png);
                            escrito = true;
                        }
                    } else if (prefijo == "VR_") {
                        // Only the range's top left cell matters: records run down from it, one to
                        // a row, whatever the range's height. A range B5:B6 with four records
                        // fills B5 to B8.
                        for (int fila = 1; fila <= res.Filas(); ++fila) {
                            const Valor v = ValorDe(res.Valores[size_t(fila)][size_t(k)]);
                            const bool vacio = std::holds_alternative<std::monostate>(v);
                            if (vacio && !f.Certificado) continue;   // the cell as it was
                            // The certificate writes an empty text over a missing value, so sample
                            // content in the template does not show through.
                            PonEnRango(libro, office::Rango{r.Hoja, r.Fila1 + fila - 1, r.Col1, r.Fila1 + fila - 1, r.Col1},
                                       vacio ? Valor(QString()) : v, f.FormatoFecha);
                        }
                        // The name counts as written even when the result has no records.
                        escrito = true;
                    } else if (const auto v = ValorColumna(prefijo, res, k, f)) {
                        PonEnRango(libro, r, *v, f.FormatoFecha);
                        escrito = true;
                    }
                }
            }
            // A name adds at most 1, even if both a code and a prefix wrote to it. One that throws
            // skips this line and is not counted, though some of its cells may have been filled.
            escritos += escrito;
        } catch (const ErrorVB& e) {
            if (f.Falla) f.Falla(nombre, QString::number(e.Numero()) + ".- " + e.Descripcion());
        }
    }
    return escritos;
}

// Only the last extension is removed, so "cert.v2.xltx" keeps "cert.v2" before the stamp. In the
// format "MM" is the month and "mm" the minutes.
QString CopiaDePlantilla(const QString& plantilla, const QDateTime& ahora) {
    const QFileInfo fi(plantilla);
    return fi.absolutePath() + "/" + fi.completeBaseName() + ahora.toString(QStringLiteral("_yyMMdd_HHmmss")) + ".xlsx";
}

}  // namespace kstr
