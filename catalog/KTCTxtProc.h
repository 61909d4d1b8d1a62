#pragma once
// What the reaction text editor decides without a window: the query of its key list, the
// seven slices of 198 characters a text is stored in and the text they give back, the key
// test before a key row is written, and the write of one text block. The text box shows
// line breaks as one character; the catalog holds them as CR LF, two characters of a slice.
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

namespace kstr {

class TablaIdioma;

namespace ado {
class Connection;
}

namespace ktctxt {

constexpr int kAnchoLinea = 198, kLineas = 7, kLargoTexto = kAnchoLinea * kLineas;

// The key list's record source: every TEX row in key order.
QString Consulta();

// A text (as the catalog holds it) cut into TEXLIN01..TEXLIN07, each filled with blanks to
// 198 characters; what lies beyond 1386 characters is not kept.
std::array<QString, kLineas> Rebanadas(const QString& texto);
// The text of the seven columns joined (a Null column counts as empty), without the blanks
// that fill the last slices.
QString Une(const QVariantList& lineas);

// Between the text box and the catalog: CR LF is one line break in the box.
QString ACaja(const QString& catalogo);
QString ACatalogo(const QString& caja);
// The characters the box text takes in the catalog.
int LargoCatalogo(const QString& caja);

// The key test: each character, in upper case, must be one of A-Z, 0-9, "_" and "-"; the
// warning for the first that is not, or for an empty key; nothing when the key passes (it
// is stored as typed, lower case included).
std::optional<QString> RevisaClave(const QString& clave, const TablaIdioma& lang);

// Stores `texto` (as the catalog holds it) under `clave`: the row of that key (compared
// without trailing blanks) gets the seven slices, and is added when there is none.
void Graba(ado::Connection& cnx, const QString& clave, const QString& texto);

}  // namespace ktctxt
}  // namespace kstr
