#pragma once
// The regression of two characteristics (chart 28): Y of each sample paired with X a lag of
// samples earlier, the least-squares line Y = b X + a, r and r², and the page with the
// scatter, the fitted line and the result band. A drawing without pairs keeps empty axes and
// says so. No widget and no database.
#include "core/output/Salida.h"
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

namespace ado {
class Recordset;
}

// The X and Y values of the query's rows, in its order; an empty value is missing.
struct DatosRegre {
    std::vector<std::optional<double>> X, Y;
};
DatosRegre LeeDatosRegre(ado::Recordset& rs, const QString& campoX, const QString& campoY);

struct ResultadoRegre {
    long n = 0;
    double SX = 0, SX2 = 0, SY = 0, SY2 = 0, SXY = 0;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;   // of the pairs (0 without pairs)
    double MediaX = 0, MediaY = 0, b = 0, a = 0, r = 0;
    std::vector<std::pair<double, double>> Puntos;   // the pairs
};
// Pairs (x(i - lag), y(i)) with both present.
ResultadoRegre CalculaRegre(const DatosRegre& d, int lag);

// The display format of the coefficients: of the column with fewer decimals, one with 0
// giving way to one with decimals; Y on a tie, X when neither has decimals.
QString FormatoCoeficientes(const ColCarac& x, const ColCarac& y);
// "Y = 2 X - 3".
QString Ecuacion(const ResultadoRegre& r, const ColCarac& x, const ColCarac& y);

struct DibujoRegre {
    const ColCarac* X = nullptr;
    const ColCarac* Y = nullptr;
    int Lag = 0;
    bool Monitor = false;
    int Idioma = 1;
    std::function<void()> Encabezado;
};
void DibujaRegre(Salida& s, const ResultadoRegre& r, const DibujoRegre& d);

}  // namespace kstr
