#pragma once
// The rights of a user as the catalog keeps them in USU: the rights string USUPODER (one
// "0"/"1" character per right), the chart and report masks (character i = "1" offers entry i)
// and the column range. Every window asks these before it offers an action.
#include <QString>

namespace kstr {

// One flag per position of the rights string in force (positions 3, 7 and 15 to 20 are not
// read), then the minutes a stored sample may still be changed.
struct PoderUsu {
    bool Configurar = false;   // 1
    bool Varios = false;       // 2
    bool Poder4 = false;       // 4
    bool Modifica = false;     // 5
    bool Captura = false;      // 6
    bool ConfGraf = false;     // 8
    bool Monitor = false;      // 9
    bool Imprime = false;      // 10
    bool Administra = false;   // 11
    bool EditaMapa = false;    // 12
    bool Firma = false;        // 13
    bool Selecciona = false;   // 14
    double TWMod = 0;          // USUTWMOD

    bool operator==(const PoderUsu&) const = default;
};

// Rights string of a new user.
inline const QString kPoderNuevo = "00010100000000000000";
// Position of the administrator right in the rights string.
constexpr int kPosicionAdministra = 11;

// True when character `posicion` (1-based) of `cadena` is "1"; a position beyond the end of
// the string (or below 1) is false.
bool PosicionActiva(const QString& cadena, int posicion);
// The rights of a rights string, with `twmod` minutes.
PoderUsu PoderDeCadena(const QString& cadena, double twmod = 0);

}  // namespace kstr
