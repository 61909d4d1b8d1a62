#pragma once
// What the catalog listings window computes: the fourteen listings with their fields, the
// report definitions read by the preview, and the preparation of one listing from what the
// window's controls hold (sort fields, range, two conditions, titles) into the preview's
// members. Typed values enter the selection only as bound values: texts as texts, numbers
// only when they read as numbers, dates only when they read as dates.
#include "reports/PreviewCR9Proc.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace kstr {
class TablaIdioma;
struct ConexionRec;
}

namespace kstr::ktcrep {

struct Campo {
    QString campo;       // table and column, "INS.INSCLAVE"
    QChar tipo;          // "T", "N" or "F"
    int item;            // caption: text `item` of the listing's caption table
    int caracteres;      // width on the page
    QString expresion;   // SQL read for it when not the column itself
};

struct Listado {
    QString nombre;      // "KTUsu" ...
    int titulo;          // caption and second title: text of table 46
    int tablaCampos;     // table of the field captions (44, or 61 for KTIns)
    QString desde;       // FROM clause of its definition
    std::vector<Campo> campos;
};

const std::vector<Listado>& Listados();
// nullptr for an unknown name (case aside).
const Listado* BuscaListado(const QString& nombre);
// The report definition of a listing, with headings in the interface language.
rep::Definicion DefinicionDe(const Listado& l, const TablaIdioma& t);
// Registers the definitions of every listing with the report layer.
void RegistraDefiniciones(const TablaIdioma& t);

// An entry of the field lists: caption, " (", kind, ")".
QString EntradaCampo(const Listado& l, int i, const TablaIdioma& t);
// Default bounds of the first sort field by kind.
std::pair<QString, QString> LimitesPorTipo(QChar tipo);
// Today written "d/mm/yyyy", as a date condition starts.
QString FechaCondicion(const QDate& hoy);
// A date typed "d/m/yyyy" (also with "-" or "."), or nothing.
std::optional<QDate> LeeFecha(const QString& texto);
// A number typed with "." or "," as the decimal point, or nothing.
std::optional<double> LeeNumero(const QString& texto);

struct Condicion {
    int campo = -1;      // index in the listing's fields, -1 none
    QString op;
    QString valor;
};

// What the window's controls hold.
struct Pedido {
    int campo1 = 0;
    bool descendente1 = false;
    QString inicial, final_;
    int campo2 = -1;
    bool descendente2 = false;
    Condicion c1, c2;
    bool unionO = false;   // Option6 (" ó ") chosen
    QString titulo1, titulo2;
};

// The preview's members of a prepared listing.
struct Preparado {
    QString reporte, tipoCnx, dataSource, userName, password, iCatalog;
    QString sortCampo1, sortDir1, sortCampo2, sortDir2;
    rep::Seleccion seleccion;
    std::array<QString, 10> formulaNom, formulaVal;
    QString descripcionOrden, descripcionSeleccion;
};

// Prepares the listing, or answers the message that refuses it (a bound or a condition of
// a number or date field that does not read as one).
struct Resultado {
    std::optional<Preparado> preparado;
    QString error;
};
Resultado Prepara(const Listado& l, const Pedido& p, const TablaIdioma& t, const ConexionRec& cnx,
                  const QString& dirPrograma, const QString& baseConf, const QString& empresa);

}  // namespace kstr::ktcrep
