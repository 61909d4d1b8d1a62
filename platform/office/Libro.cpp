/*
 * Loads a whole .xlsx package into memory, lets callers read and change cells, dates and pictures,
 * and packs it again on request. The constructor reads the zip entries as bytes and indexes the
 * sheets, defined names, shared texts and styles; a sheet's XML is parsed on first use and then
 * kept. Reads and writes go through that cached tree, and writes mark what they changed.
 * GuardaComo turns the marked trees back into bytes, builds a new zip in memory and hands it over
 * for writing last, so edits stay in memory until then.
 */
#include "platform/office/Libro.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/office/FormatoNumero.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <set>
#include <zip.h>

namespace kstr::office {

namespace {

// The kRel strings are compared whole with the Type attribute of a relationship, while kNsRel is
// the value of an xmlns attribute. Prefixes differ between files, so the namespace is looked up by
// this value and not by a fixed prefix.
const char* const kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kRelDibujo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
const char* const kRelImagen = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const char* const kRelHoja = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const kRelCadenas = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
const char* const kRelEstilos = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char* const kRelCalculo = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
const char* const kRelDocumento = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char* const kTipoDibujo = "application/vnd.openxmlformats-officedocument.drawing+xml";
// Keeping the declaration lets Serializa write it back as it was. The single-whitespace option
// keeps a text that is nothing but blanks, such as <t> </t>, which pugixml would otherwise drop.
const unsigned kParseo = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

[[noreturn]] void Falla(long n, const QString& texto, const QString& ruta) {
    throw ErrorVB(n, texto, ruta);
}

std::string U8(const QString& s) { return s.toStdString(); }
QString Q(const char* s) { return QString::fromUtf8(s); }

// Part names: "xl/worksheets/sheet1.xml" from a target relative to the folder of `base`.
std::string Resuelve(const std::string& base, const std::string& destino) {
    // An absolute target starts at the package root; the slash goes because zip entry names carry
    // none.
    if (!destino.empty() && destino[0] == '/') return destino.substr(1);
    std::string carpeta = base.substr(0, base.rfind('/') + 1);
    std::string d = destino;
    // Each "../" takes one folder off the base. From "xl/worksheets/sheet1.xml",
    // "../drawings/drawing1.xml" shortens the folder "xl/worksheets/" to "xl/" and gives
    // "xl/drawings/drawing1.xml". At the root the folder stays empty.
    while (d.rfind("../", 0) == 0) {
        d = d.substr(3);
        if (!carpeta.empty()) carpeta.pop_back();
        carpeta = carpeta.substr(0, carpeta.rfind('/') + 1);
    }
    if (d.rfind("./", 0) == 0) d = d.substr(2);
    return carpeta + d;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty name gives "_rels/.rels", the
// package's own relationships: rfind returns npos, and npos + 1 wraps to 0.
std::string RelsDe(const std::string& parte) {
    const size_t b = parte.rfind('/');
    return parte.substr(0, b + 1) + "_rels/" + parte.substr(b + 1) + ".rels";
}

// "_x000D_" escapes of the file format for characters XML cannot hold.
QString DesEscapa(const QString& t) {
    // Most texts hold no escape, so this cheap test spares them the pattern search.
    if (!t.contains(QStringLiteral("_x"))) return t;
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString r;
    qsizetype desde = 0;
    for (auto it = re.globalMatch(t); it.hasNext();) {
        const auto m = it.next();
        r += t.mid(desde, m.capturedStart() - desde);
        // Each escape is one UTF-16 unit, so a character outside the basic plane comes back from
        // two escapes in a row.
        r += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        desde = m.capturedEnd();
    }
    return r + t.mid(desde);
}

// Writes what XML 1.0 forbids as escapes that DesEscapa reads: U+000B becomes "_x000B_".
// Upper-casing the digits also raises the "x", which is then put back because DesEscapa looks for
// a lower-case one.
QString Escapa(const QString& t) {
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        const char16_t u = c.unicode();
        const bool valido = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF);
        if (valido) r += c;
        else r += QStringLiteral("_x%1_").arg(int(u), 4, 16, QChar('0')).toUpper().replace(QStringLiteral("_X"), QStringLiteral("_x"));
    }
    return r;
}

QString TextoDe(pugi::xml_node si) {
    // Plain or rich text; phonetic runs are left out.
    if (pugi::xml_node t = si.child("t")) return DesEscapa(Q(t.text().get()));
    QString r;
    // The runs are joined raw and unescaped once at the end; their fonts and colours are not kept
    // in the result.
    for (pugi::xml_node run : si.children("r")) r += Q(run.child("t").text().get());
    return DesEscapa(r);
}

// to_chars gives the shortest text that reads back as the same double, with a point as decimal
// mark whatever the locale: 0.1 stays "0.1". The 64 bytes are ample for any double, so the result
// code is not tested.
std::string Numero(double v) {
    char b[64];
    const auto res = std::to_chars(b, b + sizeof b, v);
    return std::string(b, res.ptr);
}

// One above the highest "rIdN" in use: rId1 and rId7 give 8, and gaps are not filled. Ids of
// another shape are passed over, since they cannot clash with the "rId" form the callers build.
int SiguienteId(pugi::xml_node rels) {
    int max = 0;
    for (pugi::xml_node r : rels.children("Relationship")) {
        const QString id = Q(r.attribute("Id").value());
        if (id.startsWith(QStringLiteral("rId"))) max = std::max(max, id.mid(3).toInt());
    }
    return max + 1;
}

// Size in pixels of a PNG (0 when the bytes are no PNG).
std::pair<int, int> TamanoPng(const QByteArray& png) {
    // Width and height are big-endian 32-bit numbers at offsets 16 and 20, so 24 bytes are the
    // least that can be read. The bytes 00 00 02 80 give 640.
    if (png.size() < 24 || !png.startsWith("\x89PNG")) return {0, 0};
    auto be = [&](int o) {
        return (uchar(png[o]) << 24) | (uchar(png[o + 1]) << 16) | (uchar(png[o + 2]) << 8) | uchar(png[o + 3]);
    };
    return {int(be(16)), int(be(20))};
}

// A cell's own reference as the file writes it ("AB12", no "$"): a sheet of many cells is
// read without a pattern match per cell. A reference it cannot read leaves `fila` and `col`.
void RefCelda(const char* r, int& fila, int& col) {
    // "AB12" gives c = 1, then 1 * 26 + 2 = 28, and f = 12. Stopping after eight digits keeps f
    // within an int.
    int c = 0, f = 0, letras = 0, cifras = 0;
    for (; *r >= 'A' && *r <= 'Z'; ++r, ++letras) c = c * 26 + (*r - 'A' + 1);
    for (; *r >= '0' && *r <= '9' && cifras < 8; ++r, ++cifras) f = f * 10 + (*r - '0');
    // Anything left over, or a value beyond 1048576 rows or 16384 columns, leaves the quick path.
    // The two counters lead back to the start of the text so that LeeReferencia can judge it
    // whole, which admits "$" and lower-case letters.
    if (*r || letras < 1 || letras > 3 || cifras < 1 || f < 1 || f > 1048576 || c > 16384) {
        if (!LeeReferencia(QString::fromUtf8(r - letras - cifras), f, c)) return;
    }
    fila = f;
    col = c;
}

}  // namespace

// Accepts "$" marks and either case: "$AB$12" gives row 12, column 28. Seven digits at most keep
// toInt from overflowing. When the shape fits but the limits do not, as with "XFE1" (column
// 16385), the result is false although `fila` and `col` have been changed, so callers must test it
// before using them.
bool LeeReferencia(const QString& ref, int& fila, int& col) {
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const auto m = re.match(ref);
    if (!m.hasMatch()) return false;
    col = 0;
    for (QChar c : m.captured(1).toUpper()) col = col * 26 + (c.unicode() - 'A' + 1);
    fila = m.captured(2).toInt();
    return fila >= 1 && fila <= 1048576 && col >= 1 && col <= 16384;
}

// Column letters have no zero digit, hence the col - 1 at each step: 28 gives 27 % 26 = 1, "B",
// then 27 / 26 = 1, "A", so "AB". Zero or less gives an empty text.
QString NombreColumna(int col) {
    QString r;
    while (col > 0) {
        const int d = (col - 1) % 26;
        r.prepend(QChar('A' + d));
        col = (col - 1) / 26;
    }
    return r;
}

// Reads a single area with its sheet name, such as "=Hoja1!$B$2:$D$5". Lists of areas, whole
// columns or rows, constants and formulas give nullopt, which leaves the Area of a defined name
// empty.
std::optional<Rango> LeeRango(const QString& referencia) {
    QString t = referencia.trimmed();
    if (t.startsWith('=')) t = t.mid(1);
    // The last "!" is the separator, because a quoted sheet name may hold one itself. A result of
    // 0 or -1 means that no sheet is named.
    const int excl = t.lastIndexOf('!');
    if (excl <= 0) return std::nullopt;
    QString hoja = t.left(excl);
    const QString celdas = t.mid(excl + 1);
    if (hoja.startsWith('\'')) {
        if (!hoja.endsWith('\'') || hoja.size() < 2) return std::nullopt;
        // Inside quotes an apostrophe is written twice: 'L''any'!A1 names the sheet L'any.
        hoja = hoja.mid(1, hoja.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    } else if (hoja.contains(QRegularExpression(QStringLiteral("[ ,()'\"!]")))) {
        // An unquoted name with one of these characters is part of something larger, for example
        // the list "Hoja1!A1,Hoja1!B2", whose text before the last "!" still holds a comma.
        return std::nullopt;
    }
    if (hoja.isEmpty() || celdas.contains(',')) return std::nullopt;
    const QStringList partes = celdas.split(':');
    if (partes.size() > 2) return std::nullopt;
    Rango r;
    r.Hoja = hoja;
    if (!LeeReferencia(partes[0], r.Fila1, r.Col1)) return std::nullopt;
    // A single cell is an area whose two corners are the same.
    r.Fila2 = r.Fila1;
    r.Col2 = r.Col1;
    if (partes.size() == 2 && !LeeReferencia(partes[1], r.Fila2, r.Col2)) return std::nullopt;
    // The corners may be given in any order: "D5:B2" ends as rows 2 to 5, columns 2 to 4, so Fila1
    // <= Fila2 and Col1 <= Col2 hold for every range returned.
    if (r.Fila2 < r.Fila1) std::swap(r.Fila1, r.Fila2);
    if (r.Col2 < r.Col1) std::swap(r.Col1, r.Col2);
    return r;
}

// A parsed sheet with its lookup tables. The nodes in `filas` and `celdas` are handles into `doc`,
// so they last only as long as it does, and a row or cell added to the tree must be added to its
// table too.
struct Libro::HojaXml {
    std::string parte;
    pugi::xml_document doc;
    pugi::xml_node datos;                                  // sheetData
    std::map<int, pugi::xml_node> filas;
    // Set by each change to the tree; GuardaComo serializes only the open sheets that have it.
    bool tocada = false;
    // The cells by (row, column), in that order: a sheet of many cells is indexed without an
    // allocation per cell.
    struct Celdas {
        using Clave = std::pair<int, int>;
        using Par = std::pair<Clave, pugi::xml_node>;
        // The searches below are binary, so this must be sorted before the first one. Hoja fills
        // it by plain push_back and then calls Ordena.
        std::vector<Par> v;
        std::vector<Par>::iterator lower_bound(const Clave& k) {
            // Pairs compare by row and then by column, which keeps the cells of a row side by
            // side. Escribe relies on this to find the next cell of a row.
            return std::lower_bound(v.begin(), v.end(), k, [](const Par& p, const Clave& x) { return p.first < x; });
        }
        std::vector<Par>::iterator find(const Clave& k) {
            const auto it = lower_bound(k);
            return it != v.end() && it->first == k ? it : v.end();
        }
        std::vector<Par>::iterator end() { return v.end(); }
        // `it` must be the lower_bound of `k`, or the order is lost. The insertion moves the later
        // cells and invalidates iterators held from before.
        void emplace_hint(std::vector<Par>::iterator it, const Clave& k, pugi::xml_node n) { v.insert(it, Par{k, n}); }
        // After loading in file order: sorted, a cell named twice keeping its last node.
        void Ordena() {
            // The usual file is already in strict order and is left alone after these two linear
            // checks.
            if (std::is_sorted(v.begin(), v.end(), [](const Par& a, const Par& b) { return a.first < b.first; }) &&
                std::adjacent_find(v.begin(), v.end(), [](const Par& a, const Par& b) { return a.first == b.first; }) == v.end())
                return;
            // The sort must be stable: equal keys stay in file order, so the later node overwrites
            // the earlier one in the loop below.
            std::stable_sort(v.begin(), v.end(), [](const Par& a, const Par& b) { return a.first < b.first; });
            std::vector<Par> u;
            for (const Par& p : v) {
                if (!u.empty() && u.back().first == p.first) u.back() = p;
                else u.push_back(p);
            }
            v.swap(u);
        }
    } celdas;
};

struct Libro::Partes {
    // The bytes of each part. Parsed trees are changed apart from them, so these stay as loaded
    // until GuardaComo puts the serialized text in their place.
    std::vector<std::pair<std::string, QByteArray>> entradas;   // in the file's order
    // Part name to position in `entradas`; Pon and Quita keep the two in step.
    std::map<std::string, size_t> indice;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> xml;   // parsed, to be written back
    std::string parteLibro;
    std::vector<std::pair<QString, std::string>> hojas;          // name, part
    // Sheets are kept here and not in `xml`, because they carry their row and cell tables and
    // their own changed flag.
    std::map<std::string, std::unique_ptr<HojaXml>> abiertas;
    std::vector<QString> cadenas;
    std::string parteEstilos;
    // The position is the style number in a cell's "s" attribute, so it must grow together with
    // cellXfs.
    std::vector<int> formatoDeEstilo;                            // cellXfs -> numFmtId
    std::map<int, QString> formatos;                             // custom numFmts
    std::map<std::pair<int, QString>, int> estilosFecha;         // (style, format) -> new style
    // A change made to a tree in `xml` reaches the saved file only if the part's name is in this
    // set.
    std::set<std::string> sucias;                                // parsed parts to write back
    // Set once a cell with a formula has been overwritten; GuardaComo then drops the calculation
    // chain.
    bool sinCadenaCalculo = false;

    // Gives null for a part the package lacks. The pointer leads into `entradas`, so a later Pon
    // or Quita can invalidate it.
    const QByteArray* Bytes(const std::string& n) const {
        const auto it = indice.find(n);
        return it == indice.end() ? nullptr : &entradas[it->second].second;
    }
    void Pon(const std::string& n, QByteArray b) {
        const auto it = indice.find(n);
        if (it != indice.end()) {
            // Replacing in place keeps the part's position in the package; a new part goes to the
            // end.
            entradas[it->second].second = std::move(b);
        } else {
            indice[n] = entradas.size();
            entradas.emplace_back(n, std::move(b));
        }
    }
    void Quita(const std::string& n) {
        const auto it = indice.find(n);
        if (it == indice.end()) return;
        entradas.erase(entradas.begin() + long(it->second));
        // The tree and its mark go along with the bytes, or the next save would put the part back.
        xml.erase(n);
        sucias.erase(n);
        // Erasing shifts the later entries down by one, so the positions are all counted again.
        indice.clear();
        for (size_t i = 0; i < entradas.size(); ++i) indice[entradas[i].first] = i;
    }
    // The parsed part, kept to be written back on save; a missing part is made empty.
    pugi::xml_document& Xml(const std::string& n, const QString& ruta, const char* raiz = nullptr) {
        // Documents are held by pointer, so nodes taken from one stay usable while further parts
        // are parsed. A part already parsed is returned with its changes, and `raiz` then has no
        // effect.
        auto& d = xml[n];
        if (d) return *d;
        d = std::make_unique<pugi::xml_document>();
        if (const QByteArray* b = Bytes(n)) {
            if (!d->load_buffer(b->constData(), size_t(b->size()), kParseo))
                Falla(err::LibroNoValido, QStringLiteral("Parte dañada del libro: %1").arg(Q(n.c_str())), ruta);
        } else if (raiz) {
            // The declaration goes in first, where Serializa looks for it.
            pugi::xml_node dec = d->append_child(pugi::node_declaration);
            dec.append_attribute("version") = "1.0";
            dec.append_attribute("encoding") = "UTF-8";
            dec.append_attribute("standalone") = "yes";
            d->append_child(raiz);
        }
        return *d;
    }
    pugi::xml_node Rels(const std::string& parte, const QString& ruta) {
        // A part without relationships gets an empty list in memory. Unless it is marked through
        // RelsParaEscribir, that list is not written to the package.
        pugi::xml_document& d = Xml(RelsDe(parte), ruta, "Relationships");
        pugi::xml_node r = d.child("Relationships");
        // A root made just now has no namespace yet; one read from the file keeps its own.
        if (!r.attribute("xmlns"))
            r.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
        return r;
    }
    pugi::xml_node RelsParaEscribir(const std::string& parte, const QString& ruta) {
        sucias.insert(RelsDe(parte));
        return Rels(parte, ruta);
    }
    pugi::xml_document& XmlParaEscribir(const std::string& n, const QString& ruta, const char* raiz = nullptr) {
        sucias.insert(n);
        return Xml(n, ruta, raiz);
    }
    std::string Destino(const std::string& parte, const char* tipo, const QString& ruta) {
        const std::string rels = RelsDe(parte);
        // Asking for a missing relationships part must not create it, which Rels would do. Both
        // places are checked because a new part exists only as a tree until the save.
        if (!Bytes(rels) && !xml.count(rels)) return {};
        for (pugi::xml_node r : Rels(parte, ruta).children("Relationship"))
            if (std::string(r.attribute("Type").value()) == tipo)
                return Resuelve(parte, r.attribute("Target").value());
        return {};
    }
    // A part name under `carpeta` not yet used: "xl/drawings/drawing3.xml".
    std::string Nueva(const std::string& carpeta, const std::string& base, const std::string& ext) {
        // A new drawing lives only in `xml` until it is saved, while an image goes straight into
        // `entradas`, so a name must be free in both. With drawing1 and drawing2 present the
        // result is drawing3.
        for (int i = 1;; ++i) {
            const std::string n = carpeta + base + std::to_string(i) + ext;
            if (!indice.count(n) && !xml.count(n)) return n;
        }
    }
    void TipoContenido(const std::string& parte, const char* tipo, const QString& ruta) {
        pugi::xml_node t = XmlParaEscribir("[Content_Types].xml", ruta).child("Types");
        // Override entries name parts from the root with a leading slash, which part names in this
        // class do not have. A part already listed keeps the type it has.
        const std::string nombre = "/" + parte;
        for (pugi::xml_node o : t.children("Override"))
            if (nombre == o.attribute("PartName").value()) return;
        pugi::xml_node o = t.append_child("Override");
        o.append_attribute("PartName") = nombre.c_str();
        o.append_attribute("ContentType") = tipo;
    }
    void Extension(const char* ext, const char* tipo, const QString& ruta) {
        // A Default entry covers every part with its extension, so later images of the same kind
        // need no entry of their own.
        pugi::xml_node t = XmlParaEscribir("[Content_Types].xml", ruta).child("Types");
        for (pugi::xml_node d : t.children("Default"))
            if (QString::fromUtf8(d.attribute("Extension").value()).compare(Q(ext), Qt::CaseInsensitive) == 0)
                return;
        pugi::xml_node d = t.prepend_child("Default");
        d.append_attribute("Extension") = ext;
        d.append_attribute("ContentType") = tipo;
    }
};

Libro::Libro(const QString& ruta) : ruta_(ruta), p_(std::make_unique<Partes>()) {
    QFile f(ruta);
    // Opening the file plainly first tells a missing file from an unreadable one, each with its
    // own error number, before the zip library sees it.
    if (!f.exists()) Falla(kstr::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el libro %1").arg(ruta), ruta);
    if (!f.open(QIODevice::ReadOnly))
        Falla(kstr::err::PermisoDenegado, QStringLiteral("No se puede leer el libro %1").arg(ruta), ruta);
    const QByteArray cabeza = f.peek(8);
    f.close();
    // The signature of the compound container that old .xls files use. It is tested here so that
    // the user is told to convert the file instead of reading that it is damaged.
    if (cabeza.startsWith("\xD0\xCF\x11\xE0"))
        Falla(err::LibroNoValido,
              QStringLiteral("%1 es un libro de formato antiguo (.xls): guárdelo como .xlsx").arg(ruta), ruta);
    int e = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &e);
    if (!z) Falla(err::LibroNoValido, QStringLiteral("%1 no es un libro .xlsx o está dañado").arg(ruta), ruta);
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) continue;
        // The buffer takes the entry's uncompressed size, so reading any other number of bytes
        // means a damaged entry.
        QByteArray datos(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* zf = zip_fopen_index(z, zip_uint64_t(i), 0);
        const zip_int64_t leidos = zf ? zip_fread(zf, datos.data(), st.size) : -1;
        if (zf) zip_fclose(zf);
        if (leidos != zip_int64_t(st.size)) {
            zip_discard(z);
            Falla(err::LibroNoValido, QStringLiteral("%1 está dañado (%2)").arg(ruta, Q(st.name)), ruta);
        }
        p_->Pon(st.name, std::move(datos));
    }
    // Nothing was changed, so the archive is closed without writing. From here on the book works
    // from memory and no longer needs the file.
    zip_discard(z);

    // The workbook part and its sheets.
    p_->parteLibro = p_->Bytes("_rels/.rels") ? p_->Destino("", kRelDocumento, ruta) : std::string();
    // The package relationships name the main part; the customary path serves when they do not.
    if (p_->parteLibro.empty()) p_->parteLibro = "xl/workbook.xml";
    // The content types are required as well, since adding pictures or removing the calculation
    // chain edits them.
    if (!p_->Bytes(p_->parteLibro) || !p_->Bytes("[Content_Types].xml"))
        Falla(err::LibroNoValido, QStringLiteral("%1 no es un libro .xlsx o está dañado").arg(ruta), ruta);
    pugi::xml_document& wb = p_->Xml(p_->parteLibro, ruta);
    // The first child can be the XML declaration, which kParseo keeps, so the loop below moves on
    // to the first element.
    pugi::xml_node libro = wb.first_child();
    while (libro && libro.type() != pugi::node_element) libro = libro.next_sibling();
    std::map<std::string, std::string> destinos;
    for (pugi::xml_node r : p_->Rels(p_->parteLibro, ruta).children("Relationship"))
        destinos[r.attribute("Id").value()] = Resuelve(p_->parteLibro, r.attribute("Target").value());
    for (pugi::xml_node h : libro.child("sheets").children("sheet")) {
        // The id is recognised by its ":id" ending because the prefix varies. "sheetId" has no
        // colon and does not match.
        std::string id;
        for (pugi::xml_attribute a : h.attributes())
            if (QString::fromUtf8(a.name()).endsWith(QStringLiteral(":id"))) id = a.value();
        // An id without a relationship gives an empty part name. The sheet is still listed by
        // Hojas, but Hoja refuses to open it.
        p_->hojas.emplace_back(Q(h.attribute("name").value()), destinos[id]);
    }
    for (pugi::xml_node d : libro.child("definedNames").children("definedName")) {
        NombreDefinido nd;
        nd.Nombre = Q(d.attribute("name").value());
        nd.Referencia = Q(d.text().get());
        nd.Area = LeeRango(nd.Referencia);
        nombres_.push_back(std::move(nd));
    }
    // Shared texts and number formats.
    const std::string cad = p_->Destino(p_->parteLibro, kRelCadenas, ruta);
    if (const QByteArray* b = cad.empty() ? nullptr : p_->Bytes(cad)) {
        // A local document is enough: the shared texts are only read, as EscribeTexto stores its
        // text inside the cell.
        pugi::xml_document d;
        if (d.load_buffer(b->constData(), size_t(b->size()), kParseo))
            for (pugi::xml_node si : d.child("sst").children("si")) p_->cadenas.push_back(TextoDe(si));
    }
    p_->parteEstilos = p_->Destino(p_->parteLibro, kRelEstilos, ruta);
    if (!p_->parteEstilos.empty() && p_->Bytes(p_->parteEstilos)) {
        pugi::xml_node ss = p_->Xml(p_->parteEstilos, ruta).child("styleSheet");
        for (pugi::xml_node nf : ss.child("numFmts").children("numFmt"))
            p_->formatos[nf.attribute("numFmtId").as_int()] = Q(nf.attribute("formatCode").value());
        // File order matters here, since cells refer to a style by its position.
        for (pugi::xml_node xf : ss.child("cellXfs").children("xf"))
            p_->formatoDeEstilo.push_back(xf.attribute("numFmtId").as_int());
    }
}

Libro::~Libro() = default;

QStringList Libro::Hojas() const {
    QStringList r;
    for (const auto& h : p_->hojas) r << h.first;
    return r;
}

// Finds a sheet by name, ignoring case, and parses it on first use. Later calls return the same
// object, so reads see earlier writes. The reference stays good as other sheets are opened,
// because the map holds pointers.
Libro::HojaXml& Libro::Hoja(const QString& nombre) const {
    std::string parte;
    for (const auto& h : p_->hojas)
        if (h.first.compare(nombre, Qt::CaseInsensitive) == 0) parte = h.second;
    if (parte.empty() || !p_->Bytes(parte))
        Falla(err::ErrorAplicacion, QStringLiteral("El libro %1 no tiene la hoja %2").arg(ruta_, nombre), ruta_);
    auto& h = p_->abiertas[parte];
    if (h) return *h;
    h = std::make_unique<HojaXml>();
    h->parte = parte;
    const QByteArray* b = p_->Bytes(parte);
    if (!h->doc.load_buffer(b->constData(), size_t(b->size()), kParseo)) {
        // The entry was filled before parsing; left in place, the next call would return the
        // half-read sheet as if it were good.
        p_->abiertas.erase(parte);
        Falla(err::LibroNoValido, QStringLiteral("La hoja %1 del libro %2 está dañada").arg(nombre, ruta_), ruta_);
    }
    h->datos = h->doc.child("worksheet").child("sheetData");
    // Escribe hangs new rows here, so the element must exist. Adding it does not mark the sheet as
    // changed.
    if (!h->datos) h->datos = h->doc.child("worksheet").append_child("sheetData");
    int filaImplicita = 0;
    for (pugi::xml_node fila : h->datos.children("row")) {
        // The row number is optional in the format; a row without one follows the row before it,
        // and the first is row 1.
        const int nf = fila.attribute("r") ? fila.attribute("r").as_int() : filaImplicita + 1;
        filaImplicita = nf;
        h->filas[nf] = fila;
        int colImplicita = 0;
        for (pugi::xml_node c : fila.children("c")) {
            // A cell without a reference follows its neighbour: after "C3" comes column 4. The key
            // takes its row from the enclosing row element, and from the reference only the column
            // is used.
            int f = nf, col = colImplicita + 1;
            if (pugi::xml_attribute r = c.attribute("r")) RefCelda(r.value(), f, col);
            colImplicita = col;
            h->celdas.v.push_back({{nf, col}, c});
        }
    }
    // The searches in Lee and Escribe need the table sorted.
    h->celdas.Ordena();
    return *h;
}

ValorCelda Libro::Lee(const QString& hoja, int fila, int col) const {
    HojaXml& h = Hoja(hoja);
    ValorCelda v;
    v.Formato = QStringLiteral("General");
    const auto it = h.celdas.find({fila, col});
    // A cell absent from the file comes back as a fresh ValorCelda with the format "General".
    if (it == h.celdas.end()) return v;
    pugi::xml_node c = it->second;
    // A cell without "s" has style 0, the first one, whose format applies to it.
    const int estilo = c.attribute("s").as_int();
    if (estilo >= 0 && estilo < int(p_->formatoDeEstilo.size())) {
        const int id = p_->formatoDeEstilo[size_t(estilo)];
        const auto f = p_->formatos.find(id);
        // The workbook's own definition comes before the built-in one, so a file that redefines a
        // built-in number is followed. A number unknown to both falls back to "General".
        v.Formato = f != p_->formatos.end() ? f->second : FormatoIntegrado(id);
        if (v.Formato.isEmpty()) v.Formato = QStringLiteral("General");
    }
    const std::string t = c.attribute("t").value();
    const char* texto = c.child("v").text().get();
    // Tested before the missing "v" below, because an inline text sits in "is" and has no "v".
    if (t == "inlineStr") {
        v.Clase = ValorCelda::Tipo::Texto;
        v.Texto = TextoDe(c.child("is"));
    } else if (!c.child("v")) {
        // A cell with a style but no value, or a formula without a stored result, still returns
        // its format.
        return v;
    } else if (t == "s") {
        // The value is a position in the shared texts. A missing or unreadable number gives -1,
        // and a position outside the list leaves the text empty.
        const int i = c.child("v").text().as_int(-1);
        v.Clase = ValorCelda::Tipo::Texto;
        if (i >= 0 && i < int(p_->cadenas.size())) v.Texto = p_->cadenas[size_t(i)];
    } else if (t == "str") {
        // The stored text result of a formula, written in the cell itself.
        v.Clase = ValorCelda::Tipo::Texto;
        v.Texto = DesEscapa(Q(texto));
    } else if (t == "b") {
        v.Clase = ValorCelda::Tipo::Booleano;
        v.Numero = c.child("v").text().as_int();
    } else if (t == "e") {
        v.Clase = ValorCelda::Tipo::Error;
        v.Texto = Q(texto);
    } else if (t == "d") {
        v.Clase = ValorCelda::Tipo::Numero;
        // An ISO date is turned into a day number, so callers meet dates in one form only.
        v.Numero = NumeroDeFecha(QDateTime::fromString(Q(texto), Qt::ISODate));
    } else {
        bool ok = false;
        // Covers both a missing type and the explicit number type. The conversion ignores the
        // system locale, and content that is no number makes the cell count as empty.
        v.Numero = QString::fromLatin1(texto).toDouble(&ok);
        v.Clase = ok ? ValorCelda::Tipo::Numero : ValorCelda::Tipo::Vacia;
    }
    return v;
}

QString Libro::TextoMostrado(const QString& hoja, int fila, int col) const {
    const ValorCelda v = Lee(hoja, fila, col);
    switch (v.Clase) {
    case ValorCelda::Tipo::Vacia: return QString();
    case ValorCelda::Tipo::Numero: return FormateaNumero(v.Numero, v.Formato);
    case ValorCelda::Tipo::Texto: return FormateaTexto(v.Texto, v.Formato);
    // Booleans and errors are shown without consulting the cell's format.
    case ValorCelda::Tipo::Booleano: return v.Numero != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ValorCelda::Tipo::Error: return v.Texto;
    }
    return QString();
}

// Common path of the cell writers: finds or creates the cell, empties it and lets `pon` fill it
// in. `pon` receives a cell with no children and no "t", but with its reference and style, so
// overwriting a value keeps the cell's look.
void Libro::Escribe(const QString& hoja, int fila, int col, const std::function<void(pugi::xml_node&)>& pon) {
    if (fila < 1 || fila > 1048576 || col < 1 || col > 16384)
        Falla(err::ErrorAplicacion, QStringLiteral("Celda fuera de la hoja: fila %1, columna %2").arg(fila).arg(col), ruta_);
    HojaXml& h = Hoja(hoja);
    pugi::xml_node c;
    const std::pair<int, int> clave{fila, col};
    // The lower bound serves twice: it is the cell itself when the key matches, otherwise the cell
    // that must follow the new one.
    auto ci = h.celdas.lower_bound(clave);
    if (ci != h.celdas.end() && ci->first == clave) {
        c = ci->second;
    } else {
        pugi::xml_node f;
        auto fi = h.filas.lower_bound(fila);
        if (fi != h.filas.end() && fi->first == fila) {
            f = fi->second;
        } else {
            // A new row goes before the next higher one, as the format expects rows in ascending
            // order; with none higher it goes last.
            f = fi == h.filas.end() ? h.datos.append_child("row") : h.datos.insert_child_before("row", fi->second);
            f.append_attribute("r") = fila;
            h.filas.emplace_hint(fi, fila, f);
        }
        // Cells of a row stay in column order.
        const bool antes = ci != h.celdas.end() && ci->first.first == fila;
        c = antes ? f.insert_child_before("c", ci->second) : f.append_child("c");
        char ref[24];
        int n = 0;
        char letras[4];
        int k = 0;
        // The letters come out last first and are reversed below: column 28 yields "B", "A" and so
        // "AB". Three letters are enough for 16384 columns, and `ref` has room for the seven
        // digits of the largest row.
        for (int x = col; x > 0; x = (x - 1) / 26) letras[k++] = char('A' + (x - 1) % 26);
        while (k > 0) ref[n++] = letras[--k];
        n = int(std::to_chars(ref + n, ref + sizeof ref - 1, fila).ptr - ref);
        ref[n] = 0;
        c.append_attribute("r") = ref;
        // A new cell takes the row's style, as the workbook program does.
        if (f.attribute("s") && f.attribute("customFormat").as_bool())
            c.append_attribute("s") = f.attribute("s").value();
        // `ci` is still valid, since the cell table has not changed since the lookup; only the
        // tree and the row table have.
        h.celdas.emplace_hint(ci, clave, c);
    }
    // Must be seen before the children are removed, as the formula is one of them.
    if (c.child("f")) p_->sinCadenaCalculo = true;
    while (pugi::xml_node hijo = c.first_child()) c.remove_child(hijo);
    // These attributes describe the old content: its type and its links to metadata. Left behind,
    // they would make the new value be read wrongly.
    c.remove_attribute("t");
    c.remove_attribute("cm");
    c.remove_attribute("vm");
    pon(c);
    h.tocada = true;
    modificado_ = true;
}

void Libro::EscribeNumero(const QString& hoja, int fila, int col, double valor) {
    // The file format has no way to write NaN or infinity. The check comes first, so a refused
    // value leaves the cell as it was.
    if (!std::isfinite(valor))
        Falla(err::ErrorAplicacion, QStringLiteral("Valor no numérico para la celda %1%2").arg(NombreColumna(col)).arg(fila), ruta_);
    // A cell without "t" is a number, so only "v" is needed.
    Escribe(hoja, fila, col, [&](pugi::xml_node& c) { c.append_child("v").text() = Numero(valor).c_str(); });
}

void Libro::EscribeTexto(const QString& hoja, int fila, int col, const QString& texto) {
    // The format's limit for a cell, counted in UTF-16 units before escaping.
    if (texto.size() > 32767)
        Falla(err::ErrorAplicacion, QStringLiteral("Texto de más de 32767 caracteres para la celda %1%2").arg(NombreColumna(col)).arg(fila), ruta_);
    Escribe(hoja, fila, col, [&](pugi::xml_node& c) {
        // An inline text leaves the shared texts and the positions other cells refer to unchanged.
        c.append_attribute("t") = "inlineStr";
        pugi::xml_node t = c.append_child("is").append_child("t");
        const QString e = Escapa(texto);
        // Without this attribute, readers may trim blanks at the ends or fold line breaks.
        if (!e.isEmpty() && (e.front().isSpace() || e.back().isSpace() || e.contains('\n')))
            t.append_attribute("xml:space") = "preserve";
        t.text() = U8(e).c_str();
    });
}

void Libro::EscribeFecha(const QString& hoja, int fila, int col, const QDateTime& fecha, const QString& formato) {
    if (!fecha.isValid())
        Falla(err::ErrorAplicacion, QStringLiteral("Fecha no válida para la celda %1%2").arg(NombreColumna(col)).arg(fila), ruta_);
    const double n = NumeroDeFecha(fecha);
    // A date is stored as a plain number; only the style makes it show as a date, and the rest of
    // the method sees to that. Going through EscribeNumero also ensures that the cell exists, so
    // the find below cannot fail.
    EscribeNumero(hoja, fila, col, n);
    HojaXml& h = Hoja(hoja);
    pugi::xml_node c = h.celdas.find({fila, col})->second;
    const int estilo = c.attribute("s").as_int();
    const int id = estilo < int(p_->formatoDeEstilo.size()) ? p_->formatoDeEstilo[size_t(estilo)] : 0;
    const auto f = p_->formatos.find(id);
    // A cell that already shows a date or time keeps its own format, and `formato` is not used.
    if (EsFormatoFecha(f != p_->formatos.end() ? f->second : FormatoIntegrado(id))) return;
    // The cell's style with the date format, made once per style and format.
    int nuevo;
    // Without this memory, a column of dates would add one style per cell.
    if (const auto it = p_->estilosFecha.find({estilo, formato}); it != p_->estilosFecha.end()) {
        nuevo = it->second;
    } else {
        if (p_->parteEstilos.empty() || !p_->Bytes(p_->parteEstilos))
            Falla(err::ErrorAplicacion, QStringLiteral("El libro %1 no tiene estilos").arg(ruta_), ruta_);
        pugi::xml_node ss = p_->XmlParaEscribir(p_->parteEstilos, ruta_).child("styleSheet");
        int idFormato = -1;
        // A custom format with the same code is reused instead of being defined again.
        for (const auto& [k, v] : p_->formatos)
            if (v == formato) idFormato = k;
        if (idFormato < 0) {
            // Custom formats start at 164, as lower numbers are reserved for built-in ones; the
            // first free number is taken.
            idFormato = 164;
            while (p_->formatos.count(idFormato)) ++idFormato;
            pugi::xml_node nfs = ss.child("numFmts");
            // The schema puts numFmts first in the style sheet, hence the prepend.
            if (!nfs) nfs = ss.prepend_child("numFmts");
            pugi::xml_node nf = nfs.append_child("numFmt");
            nf.append_attribute("numFmtId") = idFormato;
            nf.append_attribute("formatCode") = U8(formato).c_str();
            // Removing and adding again leaves exactly one "count", whether or not the file had
            // it.
            nfs.remove_attribute("count");
            nfs.append_attribute("count") = int(std::distance(nfs.children("numFmt").begin(), nfs.children("numFmt").end()));
            p_->formatos[idFormato] = formato;
        }
        pugi::xml_node xfs = ss.child("cellXfs");
        pugi::xml_node base;
        int i = 0;
        for (pugi::xml_node xf : xfs.children("xf"))
            if (i++ == estilo) base = xf;
        // Copying the cell's present style keeps its font, fill, borders and alignment; only the
        // number format is replaced.
        pugi::xml_node xf = base ? xfs.append_copy(base) : xfs.append_child("xf");
        xf.remove_attribute("numFmtId");
        xf.prepend_attribute("numFmtId") = idFormato;
        xf.remove_attribute("applyNumberFormat");
        xf.append_attribute("applyNumberFormat") = 1;
        // The new style's number is its position at the end. With five styles, 0 to 4, it is 5 and
        // the count becomes 6. The list and cellXfs must grow together here.
        nuevo = int(p_->formatoDeEstilo.size());
        p_->formatoDeEstilo.push_back(idFormato);
        xfs.remove_attribute("count");
        xfs.append_attribute("count") = nuevo + 1;
        p_->estilosFecha[{estilo, formato}] = nuevo;
    }
    c.remove_attribute("s");
    c.append_attribute("s") = nuevo;
}

// Lays a PNG over a range. The links run from the sheet's drawing element through the sheet's
// relationships to the drawing part, and from there through its own relationships to the image.
// Links and parts the sheet lacks are made on the way, while an existing drawing gets one more
// anchor.
void Libro::AnclaImagen(const Rango& r, const QByteArray& png) {
    const auto [ancho, alto] = TamanoPng(png);
    if (ancho <= 0) Falla(err::ErrorAplicacion, QStringLiteral("La imagen no es PNG"), ruta_);
    HojaXml& h = Hoja(r.Hoja);
    pugi::xml_node hoja = h.doc.child("worksheet");
    // The prefix of the relationships namespace on this sheet.
    std::string prefijo;
    // The sheet may bind the relationships namespace to a prefix other than "r", and the drawing's
    // id must be read and written with that prefix.
    for (pugi::xml_attribute a : hoja.attributes()) {
        const std::string n = a.name();
        if (n.rfind("xmlns:", 0) == 0 && std::string(a.value()) == kNsRel) prefijo = n.substr(6);
    }
    if (prefijo.empty()) {
        prefijo = "r";
        if (!hoja.attribute("xmlns:r")) hoja.append_attribute("xmlns:r") = kNsRel;
    }
    const std::string atributoId = prefijo + ":id";
    h.tocada = true;
    pugi::xml_node relsHoja = p_->RelsParaEscribir(h.parte, ruta_);
    std::string dibujo;
    // A sheet has one drawing part for all its pictures, so an existing one is followed and
    // extended.
    if (pugi::xml_node d = hoja.child("drawing")) {
        for (pugi::xml_node rel : relsHoja.children("Relationship"))
            if (std::string(rel.attribute("Id").value()) == d.attribute(atributoId.c_str()).value())
                dibujo = Resuelve(h.parte, rel.attribute("Target").value());
    }
    if (dibujo.empty()) {
        dibujo = p_->Nueva("xl/drawings/", "drawing", ".xml");
        pugi::xml_document& dd = p_->XmlParaEscribir(dibujo, ruta_, "xdr:wsDr");
        pugi::xml_node raiz = dd.child("xdr:wsDr");
        raiz.append_attribute("xmlns:xdr") = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
        raiz.append_attribute("xmlns:a") = "http://schemas.openxmlformats.org/drawingml/2006/main";
        const std::string id = "rId" + std::to_string(SiguienteId(relsHoja));
        pugi::xml_node rel = relsHoja.append_child("Relationship");
        rel.append_attribute("Id") = id.c_str();
        rel.append_attribute("Type") = kRelDibujo;
        rel.append_attribute("Target") = ("../drawings/" + dibujo.substr(dibujo.rfind('/') + 1)).c_str();
        // The drawing element stands before these, by the sheet's schema.
        static const char* const despues[] = {"legacyDrawing", "legacyDrawingHF", "drawingHF", "picture",
                                              "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
        // The first of these elements marks the place; the drawing goes just before it, or at the
        // end when there is none.
        pugi::xml_node antes;
        for (pugi::xml_node n : hoja.children()) {
            for (const char* d : despues)
                if (std::string(n.name()) == d && !antes) antes = n;
        }
        pugi::xml_node e = antes ? hoja.insert_child_before("drawing", antes) : hoja.append_child("drawing");
        e.append_attribute(atributoId.c_str()) = id.c_str();
        p_->TipoContenido(dibujo, kTipoDibujo, ruta_);
    }
    // For a drawing made above this returns the same tree; for an existing one it parses the part
    // and marks it to be written.
    pugi::xml_document& dd = p_->XmlParaEscribir(dibujo, ruta_, "xdr:wsDr");
    pugi::xml_node raiz = dd.document_element();
    // An existing drawing may use its own prefixes, or none for the spreadsheet drawing namespace.
    // X and A build element names from what the root declares, so the new elements belong to the
    // right namespaces.
    std::string xdr, a = "a";
    for (pugi::xml_attribute at : raiz.attributes()) {
        const std::string n = at.name(), v = at.value();
        if (n.rfind("xmlns:", 0) != 0) continue;
        if (v == "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing") xdr = n.substr(6);
        if (v == "http://schemas.openxmlformats.org/drawingml/2006/main") a = n.substr(6);
    }
    if (!raiz.attribute(("xmlns:" + a).c_str()))
        raiz.append_attribute(("xmlns:" + a).c_str()) = "http://schemas.openxmlformats.org/drawingml/2006/main";
    // The picture's embed attribute below is written with the prefix "r", so it must be declared
    // here.
    if (!raiz.attribute("xmlns:r")) raiz.append_attribute("xmlns:r") = kNsRel;
    auto X = [&](const char* n) { return (xdr.empty() ? std::string(n) : xdr + ":" + n); };
    auto A = [&](const char* n) { return a + ":" + n; };

    // Every call stores its own copy of the image under a free name, even if the same picture is
    // already in the book.
    const std::string media = p_->Nueva("xl/media/", "image", ".png");
    p_->Pon(media, png);
    p_->Extension("png", "image/png", ruta_);
    pugi::xml_node relsDibujo = p_->RelsParaEscribir(dibujo, ruta_);
    const std::string idImagen = "rId" + std::to_string(SiguienteId(relsDibujo));
    pugi::xml_node rel = relsDibujo.append_child("Relationship");
    rel.append_attribute("Id") = idImagen.c_str();
    rel.append_attribute("Type") = kRelImagen;
    rel.append_attribute("Target") = ("../media/" + media.substr(media.rfind('/') + 1)).c_str();

    // Shape ids must be unique within a drawing, so the new one is above the highest found at any
    // depth. An empty drawing starts at 1.
    int idForma = 1;
    for (pugi::xpath_node n : raiz.select_nodes(".//*[@id]"))
        idForma = std::max(idForma, n.node().attribute("id").as_int() + 1);

    pugi::xml_node anc = raiz.append_child(X("twoCellAnchor").c_str());
    // The picture moves and resizes with the cells under it.
    anc.append_attribute("editAs") = "twoCell";
    // Anchor positions count from 0, whereas ranges count from 1. The four children must stand in
    // this order by the schema.
    auto marca = [&](const char* n, int col, int fila) {
        pugi::xml_node m = anc.append_child(X(n).c_str());
        m.append_child(X("col").c_str()).text() = col;
        m.append_child(X("colOff").c_str()).text() = 0;
        m.append_child(X("row").c_str()).text() = fila;
        m.append_child(X("rowOff").c_str()).text() = 0;
    };
    // From the range's first cell to the corner after its last one.
    marca("from", r.Col1 - 1, r.Fila1 - 1);
    // The far column and row are not reduced by one: B2:D5 runs from (1, 1) to (4, 5), the top
    // left corner of E6, which is where D5 ends.
    marca("to", r.Col2, r.Fila2);
    pugi::xml_node pic = anc.append_child(X("pic").c_str());
    pugi::xml_node nv = pic.append_child(X("nvPicPr").c_str());
    pugi::xml_node cnv = nv.append_child(X("cNvPr").c_str());
    cnv.append_attribute("id") = idForma;
    cnv.append_attribute("name") = ("Imagen " + std::to_string(idForma)).c_str();
    // The aspect ratio is left free, since the picture is stretched to the range.
    nv.append_child(X("cNvPicPr").c_str()).append_child(A("picLocks").c_str()).append_attribute("noChangeAspect") = 0;
    pugi::xml_node blip = pic.append_child(X("blipFill").c_str());
    blip.append_child(A("blip").c_str()).append_attribute("r:embed") = idImagen.c_str();
    blip.append_child(A("stretch").c_str()).append_child(A("fillRect").c_str());
    pugi::xml_node sp = pic.append_child(X("spPr").c_str());
    pugi::xml_node xfrm = sp.append_child(A("xfrm").c_str());
    pugi::xml_node off = xfrm.append_child(A("off").c_str());
    off.append_attribute("x") = 0;
    off.append_attribute("y") = 0;
    pugi::xml_node ext = xfrm.append_child(A("ext").c_str());
    // Sizes are in EMU, 914400 to the inch, which makes 9525 per pixel at 96 dpi: 640 pixels are
    // 6096000. The 64-bit product avoids overflow for large pictures.
    ext.append_attribute("cx") = qint64(ancho) * 9525;
    ext.append_attribute("cy") = qint64(alto) * 9525;
    sp.append_child(A("prstGeom").c_str()).append_attribute("prst") = "rect";
    // Empty, but the schema requires it to close an anchor.
    anc.append_child(X("clientData").c_str());
    modificado_ = true;
}

namespace {
QByteArray Serializa(const pugi::xml_document& d) {
    struct Escritor : pugi::xml_writer {
        QByteArray b;
        void write(const void* data, size_t size) override { b.append(static_cast<const char*>(data), qsizetype(size)); }
    } w;
    // pugixml adds a declaration of its own when the document has none. The flag turns that off
    // when the tree already holds one, which is written as a node. Raw format adds no indentation
    // that could become part of the content.
    const bool conDeclaracion = d.first_child().type() == pugi::node_declaration;
    d.save(w, "", pugi::format_raw | (conDeclaracion ? pugi::format_no_declaration : 0), pugi::encoding_utf8);
    return w.b;
}
}  // namespace

// Prepares the workbook for recalculation if anything changed, refreshes the bytes of changed
// parts, packs them all and writes the result. A book without changes is packed again from the
// bytes it was read with.
void Libro::GuardaComo(const QString& ruta) {
    if (modificado_) {
        pugi::xml_node libro = p_->XmlParaEscribir(p_->parteLibro, ruta_).document_element();
        // Written cells make every formula be computed again when the file is opened.
        pugi::xml_node calc = libro.child("calcPr");
        if (!calc) {
            static const char* const despues[] = {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                                  "smartTagTypes", "webPublishing", "fileRecoveryPr",
                                                  "webPublishObjects", "extLst"};
            // As with the drawing element, the schema fixes the place: before the first of these,
            // else at the end.
            pugi::xml_node antes;
            for (pugi::xml_node n : libro.children())
                for (const char* d : despues)
                    if (std::string(n.name()) == d && !antes) antes = n;
            calc = antes ? libro.insert_child_before("calcPr", antes) : libro.append_child("calcPr");
        }
        if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad") = 1;
        else calc.attribute("fullCalcOnLoad") = 1;
        if (p_->sinCadenaCalculo) {
            // A formula replaced by a value leaves the calculation chain stale: it goes.
            const std::string cadena = p_->Destino(p_->parteLibro, kRelCalculo, ruta_);
            if (!cadena.empty()) {
                p_->Quita(cadena);
                pugi::xml_node rels = p_->RelsParaEscribir(p_->parteLibro, ruta_);
                for (pugi::xml_node r : rels.children("Relationship"))
                    if (std::string(r.attribute("Type").value()) == kRelCalculo) {
                        rels.remove_child(r);
                        // The loop stops at once, since the node it stands on has just been
                        // removed.
                        break;
                    }
                pugi::xml_node t = p_->XmlParaEscribir("[Content_Types].xml", ruta_).child("Types");
                for (pugi::xml_node o : t.children("Override"))
                    if ("/" + cadena == o.attribute("PartName").value()) {
                        t.remove_child(o);
                        break;
                    }
            }
        }
    }
    // Parts parsed and changed go back as text; the rest as they were read.
    for (const std::string& n : p_->sucias) p_->Pon(n, Serializa(*p_->xml[n]));
    // Open sheets carry their own flag, so they are handled apart from the parts in `sucias`.
    for (const auto& [n, h] : p_->abiertas)
        if (h->tocada) p_->Pon(n, Serializa(h->doc));

    zip_error_t ze;
    zip_error_init(&ze);
    // The archive is built in memory, so a failure while composing leaves the destination
    // untouched.
    zip_source_t* memoria = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!memoria) Falla(kstr::err::SinNumero, QStringLiteral("Sin memoria para %1").arg(ruta), ruta);
    // Closing or discarding the archive releases one reference to the source. This extra one keeps
    // the buffer alive so that the result can be read afterwards.
    zip_source_keep(memoria);
    zip_t* z = zip_open_from_source(memoria, ZIP_TRUNCATE, &ze);
    bool ok = z != nullptr;
    for (const auto& [n, b] : p_->entradas) {
        if (!ok) break;
        // The source borrows the bytes without copying or freeing them, so `entradas` must not
        // change before zip_close, which is when they are read and compressed.
        zip_source_t* s = zip_source_buffer(z, b.constData(), zip_uint64_t(b.size()), 0);
        const zip_int64_t i = s ? zip_file_add(z, n.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        ok = i >= 0;
        // The archive owns the source once it has been added; only one that was refused is freed
        // here.
        if (!ok && s) zip_source_free(s);
        // The fastest deflate: sheets of many cells compress well at any level.
        if (ok) zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
    }
    ok = ok && zip_close(z) == 0;
    // A failed zip_close leaves the archive open, so it has to be discarded.
    if (!ok && z) zip_discard(z);
    QByteArray salida;
    if (ok && zip_source_open(memoria) == 0) {
        // The end position gives the size of the finished archive; then reading starts from the
        // beginning.
        zip_source_seek(memoria, 0, SEEK_END);
        const zip_int64_t largo = zip_source_tell(memoria);
        zip_source_seek(memoria, 0, SEEK_SET);
        salida.resize(qsizetype(std::max<zip_int64_t>(largo, 0)));
        ok = zip_source_read(memoria, salida.data(), zip_uint64_t(salida.size())) == largo;
        zip_source_close(memoria);
    } else {
        ok = false;
    }
    // Releases the reference kept above, on success and failure alike.
    zip_source_free(memoria);
    zip_error_fini(&ze);
    if (!ok) Falla(kstr::err::SinNumero, QStringLiteral("No se pudo componer el libro %1").arg(ruta), ruta);
    // A file marked read-only is not replaced, though its folder would let a new one in.
    const QFileInfo destino(BuscaArchivo(ruta));
    if (destino.exists() && (!(destino.permissions() & QFileDevice::WriteOwner) || !destino.isWritable()))
        Falla(kstr::err::AccesoDenegado, QStringLiteral("Path/File access error: %1 is read-only. The file was not changed.").arg(destino.absoluteFilePath()), ruta);
    GrabaArchivo(ruta, salida);
    // Reached only if the write did not throw, so after a failed save the book still counts as
    // modified.
    modificado_ = false;
}

}  // namespace kstr::office
