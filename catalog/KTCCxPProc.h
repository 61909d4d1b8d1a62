#pragma once
// What the characteristic settings editor decides without a window: which CXP row is edited
// (the row of the machine and product, or a general row of machine or product "***"), the
// defaults of a row created at load, reading the row into the editor's values, the newest
// limits of the history, the clamping and ordering of the boxes at accept, and the writes of
// accept and delete. Accept writes the CXP row, at most one ESP row, the CXF column place and
// the PXM supervisors in one transaction, and delete the CXP row with all its ESP rows: a
// failure midway leaves the catalog as it was. Keys are stored trimmed and compared without
// trailing blanks; every key and value is a bound parameter.
#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <random>

namespace kstr {

namespace ado {
class Connection;
}

namespace ktccxp {

inline const QString kCualquiera = "***";

struct Claves {
    QString maquina, producto, caracteristica;
};

// The general rows looked for when the machine and product have none, in this order.
enum class General { Maquina /* "***", this product */, Producto /* this machine, "***" */, Ambas };
// The mark shown in the question: " (*P)", " (M*)", " (**)".
QString Marca(General g);

struct Resolucion {
    bool existe = false;                 // the row of the keys exists: edit it
    std::optional<General> general;      // else the first general row found: ask
    bool Crear() const { return !existe && !general; }
};
// Which row the keys lead to. Keys with machine or product "***" never look for general rows.
Resolucion Resuelve(ado::Connection& cnx, const Claves& k);
// The keys of the row edited after the answer to the question: No edits the general row.
Claves TrasRespuesta(const Claves& k, General g, bool si);
// Adds the CXP row of the keys with the defaults of a new row.
void CreaFila(ado::Connection& cnx, const Claves& k);

// The six limits in the order of the boxes: upper, nominal, lower specification; upper
// control limit, centre line, lower control limit.
using Limites = std::array<double, 6>;

// The editor's values: what its boxes and choices hold, as texts where the boxes are texts.
struct Ajustes {
    int analisis = 0;                  // V, A, D, L
    bool lsup = false, linf = false;   // specification kinds
    QString lSupE, lMedE, lInfE, lSupN, media, lInfN, lSupC, lInfC;
    QString cpMin;
    int etapa = 0;                     // 0 "H", 1 "C"
    QString tSubG, decim;
    int criti = 0;                     // 0 "3", 1 "2", 2 "1"
    QString costo;
    std::array<QString, 4> info;       // CXPINFOP, CXPAVI01..03
    int captura = 0;                   // M, A, C
    QString muestras, catal;
    QString mover = "R";               // CXPEQOP4 code: D, U, R, T, N
    QString replica = "N";             // CXPEQOP3 code: N, D, U, R, L, E, T
    QString conexion, puerto = "1", canal;
    bool busca = false;
    QString formula;
    QString posic, ancho;              // CXFPOSIC, CXFANCHO
    std::array<QString, 4> supervisores;
    bool hayPxm = false;               // the PXM row exists

    std::array<QString*, 6> CajasLimite() { return {&lSupE, &lMedE, &lInfE, &lSupN, &media, &lInfN}; }
};

// Fills `a` from the CXP row of the keys (an empty column leaves its value as it was), then
// the limit boxes from the newest ESP row when there is one, and the supervisors from the
// PXM row. False when the CXP row is missing.
bool LeeAjustes(ado::Connection& cnx, const Claves& k, Ajustes& a);
// The newest ESP row of the keys (by date), nothing without history.
std::optional<Limites> LimitesRecientes(ado::Connection& cnx, const Claves& k);
// A number as the boxes show it: the system's decimal point, no group separators.
QString TextoNumero(double v);
// The six limit boxes read with ValNum.
Limites LimitesDe(Ajustes& a);

// Codes of the capture lists by list place.
// cboMover: D, U, R, T, N (texts 1, 2, 3, 6, 8 of table 39); cboRetyp: N, D, U, R, L, E, T.
int IndiceMover(const QString& codigo);
QString CodigoMover(int indice);
int IndiceReplica(const QString& codigo);
QString CodigoReplica(int indice);

// Step of accept that changes only the boxes: clamping of width, subgroup size, decimals and
// port, then the kind of specification limits, the order of the limits and the capture interval
// that holds the specification limits.
void PreparaAcepta(Ajustes& a);

struct ResultadoAceptar {
    bool faltaCxf = false;     // the format has no CXF row of the characteristic
    bool historia = false;     // an ESP row was added
};
// Writes the settings: `a` must have passed PreparaAcepta; `recordadas` are the limits shown
// when the editor was filled; `hoy` dates a history row. One transaction.
ResultadoAceptar Acepta(ado::Connection& cnx, const Claves& k, const QString& formato, Ajustes& a,
                        const Limites& recordadas, const QDate& hoy, std::mt19937& azar);
// Deletes the CXP row of the keys and all their ESP rows (the CXF and PXM rows stay), in one
// transaction.
void Elimina(ado::Connection& cnx, const Claves& k);

}  // namespace ktccxp
}  // namespace kstr
