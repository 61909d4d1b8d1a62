#pragma once
// What the catalog configurator decides without a window: its levels, the context command,
// the key rules, the values of new and saved master rows, the administrator test, linking and
// unlinking masters, and the bulk product-machine assignments. Keys and values reach SQL only
// as bound parameters; the only names spliced into a statement are the fixed table and column
// names of the levels and a sort column that the caller has checked against its query.
//
// Link rows are written with both keys trimmed (every other part of the suite compares keys
// exactly); a parent key stored padded with blanks to its width, as older catalogs hold it,
// is found too.
#include "core/Contexto.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace kstr {

class TablaIdioma;

namespace ado {
class Connection;
}

namespace ktc {

enum class Nivel { USU, EXU, MXE, PXM, FXP, CXF };
constexpr int kNiveles = 6;

struct DatosNivel {
    const char* codigo;        // "USU", "EXU" ... (the link table's name at the link levels)
    const char* maestro;       // master table
    const char* clave;         // master key column
    const char* prefijo;       // column prefix of the master's descriptions ("EST" ...)
    const char* columnaFinal;  // last master column of the list (map picture, unit), empty for none
    const char* padre;         // link column of the parent key ("" at USU)
    const char* hijo;          // link column of the child key ("" at USU)
    int textoDesc;             // table 44 text of the level's description
    int anchoDesc;             // characters of a description
};
const DatosNivel& Datos(Nivel n);
inline QString Codigo(Nivel n) { return QString::fromLatin1(Datos(n).codigo); }
std::optional<Nivel> NivelDeCodigo(const QString& codigo);
// Key width of the level's master and of its parent (0 at USU).
int AnchoClave(Nivel n, const LargosClaveRec& l);
int AnchoPadre(Nivel n, const LargosClaveRec& l);

// ---- the context command ----

// The six box texts (user, station, machine, product, format, characteristic) a command
// gives: for each tag found, the key-width characters after it; empty for a missing tag.
std::array<QString, kNiveles> LeeComando(const QString& comando, const LargosClaveRec& l);
// The key of a box: its first `ancho` characters, trimmed.
QString ClaveDeCaja(const QString& texto, int ancho);
// A box text from a list row: the key padded to its width, ": " and the description.
QString TextoCaja(const QString& clave, int ancho, const QString& descripcion);

// The window caption: "Kestrion v.<major>.<revision>. <title>. <database location>".
QString TituloVentana(const QString& version, const QString& titulo, const ConexionRec& c, const QString& baseConf);

// ---- lists ----

// The ORDER BY clauses the lists start with (OrdenEnlace has no entry for USU).
QString OrdenMaestroInicial(Nivel n);
QString OrdenEnlaceInicial(Nivel n);
// The clause after a click on the heading of field `campo`: descending when the current clause
// names it in ascending order, else ascending.
QString OrdenTrasClic(const QString& actual, const QString& campo);
// The master list's query (descriptions in the current language first, then the fallback
// order) and the link list's query with one parameter, the parent key (trimmed and padded).
QString ConsultaMaestro(Nivel n, const TablaIdioma& lang, const QString& orden);
QString ConsultaEnlace(Nivel n, const TablaIdioma& lang, const QString& orden);
QVariantList ParametrosEnlace(Nivel n, const QString& padre, const LargosClaveRec& l);
// The description columns of the master list in list order (language digits d1..d7).
QStringList ColumnasDescripcion(Nivel n, const TablaIdioma& lang);
// The languages of description columns 1..7 (current language, then the fallback order).
std::array<int, 7> IdiomasDescripcion(const TablaIdioma& lang);
// The row a search moves to: the first of `claves` that begins with `texto` cut to `ancho`
// and trimmed, matched literally; 0 for a blank text, -1 when none matches.
int FilaBuscada(const QStringList& claves, const QString& texto, int ancho);

// ---- key rules ----

inline const QString kCancelada = "*CANCEL*";

struct ClaveRevisada {
    QString clave;          // the cleaned key, or kCancelada
    QStringList avisos;     // warnings to show, in order
    bool Cancelada() const { return clave == kCancelada; }
};
// The key rules of a typed master key at level `n` in language `idioma` (texts of table 44):
// upper case, characters outside the language's set dropped with a warning each, reserved
// names refused; a key that is empty once cleaned is refused too (masters name sheet folders
// and files, and a link needs a key).
ClaveRevisada GoodClave(const QString& tecleada, Nivel n, int idioma, const TablaIdioma& lang);

// ---- master rows ----

// Values a new master row starts with, by column. `hashInicial` is the stored form of the
// installation's initial password (HashClaveInicial); `hoy` today's date.
std::vector<std::pair<QString, QVariant>> ValoresFilaNueva(Nivel n, const QString& hashInicial, const QDate& hoy);
// Fills the columns of `fila` (by column name, as the list holds them) that are still blank
// with their defaults; `tecleada` is the key as typed, before cleaning.
void CompletaFila(Nivel n, const QString& tecleada, QVariantMap& fila);

// True when some active user other than `usuario` (and than the users profiled on him) holds
// the administrator right, his own or his profile's; always true under `varios`.
bool HayConfiguradorExtra(ado::Connection& cnx, const QString& usuario, bool varios);

// Why a user row may not be deleted by `actual`: the key to name in text 62, or nothing when
// the delete may go on.
std::optional<QString> BloqueoBorrarUsuario(ado::Connection& cnx, const QString& fila, const QString& actual,
                                            bool varios);

// ---- link rows ----

// A map coordinate of a new link: 9 + the whole part of (80 r + 1), r uniform in [0, 1).
int CoordenadaAzar(std::mt19937& g);

enum class Enlace { Agregado, Existia, SinPadre };
// Links child `hijo` (the master's key as stored) to parent `padre` at link level `n`, with
// the values of a new link row; nothing is written when the link exists, nor when either key
// is blank (a link to no parent would be lost to every list).
Enlace Conectar(ado::Connection& cnx, Nivel n, const QString& padre, const QString& hijo, std::mt19937& g,
                const LargosClaveRec& l);
// Removes the link of `hijo` (as the link row holds it) to `padre`; false when there is none.
bool QuitaEnlace(ado::Connection& cnx, Nivel n, const QString& padre, const QString& hijo, const LargosClaveRec& l);

// Links every product without a link to machine `maquina` (trimmed, upper case) to it, in one
// statement; answers the rows added. The rows take the table's column defaults.
long long AsignaProductos(ado::Connection& cnx, const QString& maquina, const LargosClaveRec& l);
// Links product `producto` (trimmed, upper case) to every machine that lacks it.
long long AsignaMaquinas(ado::Connection& cnx, const QString& producto, const LargosClaveRec& l);
// The statements the two run (for the failure message).
QString SentenciaAsignaProductos();
QString SentenciaAsignaMaquinas();

}  // namespace ktc
}  // namespace kstr
