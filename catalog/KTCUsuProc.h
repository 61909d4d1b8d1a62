#pragma once
// What the user dialog decides without a window: reading one USU row into the boxes, the
// monitor-mode chart limit, the rights strings, and the save with its rules (the last active
// administrator keeps his rights, a profile must name an existing user, a short new password
// is refused under strict security, the password is stored only as its salted hash). The row
// is written by one statement with every value bound.
#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace kstr {

class TablaIdioma;

namespace ado {
class Connection;
}

namespace ktcusu {

constexpr int kDerechos = 18;   // rights boxes (positions 1..18 of USUPODER)
constexpr int kGraficas = 29;   // chart boxes (charts 1..29 of USUGRAFI)
constexpr int kReportes = 9;    // report boxes (positions 1..9 of USUREPOR)
constexpr int kLargoPoder = 20, kLargoGrafi = 40, kLargoRepor = 20;
constexpr int kMaximoMonitor = 6;
constexpr int kGraficaVedadaMonitor = 19;
// Index of a right in the boxes: position - 1.
constexpr int kBoxConfigurar = 0, kBoxModifica = 4, kBoxMonitor = 8, kBoxAdministra = 10;
// The begin date a blank box stands for.
inline const QDate kInicioPorOmision{2011, 1, 1};

// One user as the dialog shows and edits it.
struct FichaUsuario {
    QString clave;
    QString nombre;
    QString contrasena;              // typed (empty: unchanged); at load always empty
    std::optional<QDate> inicio;     // USUBEGIN; none when the stored value is empty
    QString estado = "0";            // "0" active, "1", "2"
    QString perfil;
    QString email;
    std::array<bool, kDerechos> derechos{};
    std::array<bool, kGraficas> graficas{};
    std::array<bool, kReportes> reportes{};
    QString minutos, colInicial, colFinal;   // box texts
};

// The stored row of `clave` (compared without trailing blanks); nothing when there is none.
// A rights character that is missing counts as "0"; a status other than "0", "1" or "2" is "1".
std::optional<FichaUsuario> LeeUsuario(ado::Connection& cnx, const QString& clave);
// The stored name (to tell whether it is still ".."); empty when the row is missing.
QString NombreGuardado(ado::Connection& cnx, const QString& clave);

// The charts monitor mode opens at once: 1 and 5 count as one, 10 to 13 as one, every other
// ticked chart as one.
int CuentaMonitor(const std::array<bool, kGraficas>& g);
// Why the chart boxes cannot be saved (the warning to show), or nothing: in monitor mode more
// than six charts, or chart 19.
std::optional<QString> RevisaMonitor(const FichaUsuario& f, const TablaIdioma& lang);

// "0"/"1" for each box, then "0" up to `largo`.
template <size_t N>
QString CadenaMarcas(const std::array<bool, N>& m, int largo) {
    QString s(largo, '0');
    for (size_t i = 0; i < N && int(i) < largo; ++i)
        if (m[i]) s[qsizetype(i)] = '1';
    return s;
}

struct Reglas {
    int nivelSeguridad = 1;     // 2 or more: strict
    QString claveInicial;       // installation setting (plain or hashed)
    bool variosConfiguradores = false;
};

enum class Grabado { Hecho, PerfilInexistente, SinFila };
struct ResultadoGrabar {
    Grabado r = Grabado::Hecho;
    bool claveCorta = false;   // the new password was refused (the rest was written)
};

// Saves `f` (modified in place as the dialog's boxes are: administrator and configuration
// rights, profile, last column). `hoy` dates a new password. Nothing is written unless the
// answer is Hecho. Database failures throw ErrorVB and leave the row as it was.
ResultadoGrabar GrabaUsuario(ado::Connection& cnx, FichaUsuario& f, const Reglas& reglas, const QDate& hoy);

}  // namespace ktcusu
}  // namespace kstr
