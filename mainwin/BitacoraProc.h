#pragma once
// What the logbook window decides, without widgets: the colour tags of an alarm text, the
// check of a signer (a known user, the right password, the right to sign or supervising the
// machine and product), and writing an entry and its signature into a sample row of the
// rows a chart analyses. Typed passwords are only compared with the stored hash.
#include "platform/Interaccion.h"

#include <QColor>
#include <QString>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

// An alarm text without its colour tags "<RGB(r,g,b)>"; each tag colours the text from its
// place to the next tag (or the end). A tag without its two commas or its ")>" stays text.
struct TextoColores {
    QString texto;
    struct Tramo {
        qsizetype desde;
        QColor color;
    };
    std::vector<Tramo> tramos;   // in text order
};
TextoColores QuitaColores(const QString& alarma);

// Outcome of a signature check; the value is the item of table 45 that says why it failed.
enum class Firma { Valida = 0, SinDerecho = 17, ClaveMal = 18, SinUsuario = 19 };
// Checks signer `clave` (trimmed) with typed password `contrasena` on the configuration
// database: the user row must exist, the password match its stored form, and the user hold
// the signing right (character 13 of its own USUPODER) or be one of PXMSUPV1..4 (case aside)
// of machine `maquina` (trimmed) and product `producto`. Database failures throw ErrorVB.
Firma RevisaFirma(ado::Connection& cnxConf, const QString& clave, const QString& contrasena, const QString& maquina,
                  const QString& producto);

// The log text of sample `nReg` in `rs`, null when there is no such row; `rs` is left on it.
// Failures throw ErrorVB.
QVariant TextoDeFila(ado::Recordset& rs, long nReg);

// Writes into sample `nReg` of `rs`: the entry `entrada` of characteristic `clave` when it is
// not blank (an existing entry replaced, the rest kept), then, when `firmante` is not empty,
// the signature with `fecha`. False after a warning naming `ventana` + ". GrabaAlarmaOK%."
// when it could not; a closed record set (3704) passes silently. `rs` stays on the row.
bool GrabaAlarmaOK(ado::Recordset& rs, long nReg, const QString& clave, const QString& entrada,
                   const QString& firmante, const QString& fecha, Interaccion& ui,
                   const QString& ventana = "Bitacora");

// The signer of characteristic `clave`'s entry in sample `nReg`; empty (after a warning, or
// silently for a closed record set) when it cannot be read.
QString FirmadoPorOK(ado::Recordset& rs, long nReg, const QString& clave, Interaccion& ui,
                     const QString& ventana = "Bitacora");

}  // namespace kstr
