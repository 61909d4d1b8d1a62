#pragma once
// The computation of the pre-control chart: consecutive samples of one characteristic taken
// in pairs and judged against zones of the specification range (a target zone of its middle
// half, two caution zones of its outer quarters, and beyond the limits on each side); each
// pair gets a decision text and a code, 0 to go on and 1 to 4 the alarms. No widget and no
// database.
#include "charts/AlarmaProc.h"
#include "charts/GVarProc.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kstr {

// Zone of value v, 0 (below the lower limit) to 5 (above the upper one): 1 and 4 the caution
// zones, 2 and 3 the lower and upper half of the target zone, whose pre-control lines belong
// to it.
int ZonaArcoIris(double v, double lie, double lse);

struct DecisionArcoIris {
    int Texto = 7;    // item of table 52: 7 go on, 8 adjust, 9 stop
    int Codigo = 0;   // 0 none; 1 a value beyond a limit, 2 both in one zone off the target, 3 a
                      // value beyond and the other far, 4 one in each caution zone
};
// The decision for a pair whose larger value lies in zone `mayor` and smaller in `menor`.
DecisionArcoIris DecideArcoIris(int mayor, int menor);

struct ParArcoIris {
    double Mayor = 0, Menor = 0;
    DecisionArcoIris Decision;
    size_t Fila1 = 0, Fila2 = 0;   // rows of the first and the second sample
};

struct ResultadoArcoIris {
    int32_t Muestras = 0;          // rows with a value
    bool Impar = false;            // a last sample left without its pair
    int32_t PuntosEje = 0;         // the pairs: slots across the plot
    double LIE = 0, LSE = 0;       // specification limits, as stored
    double CentroTol = 0;          // (LIE + LSE) / 2
    double LineaSup = 0, LineaInf = 0;   // the pre-control lines at 3/4 and 1/4 of the tolerance
    double Max = -1e38, Min = 1e38;      // vertical scale: the values and both limits
    std::vector<ParArcoIris> Pares;      // pairs 1.. (index 0 unused)

    int32_t NumPares() const { return int32_t(Pares.size()) - 1; }
    // The code of the newest pair (0 without pairs).
    int CodigoUltimo() const { return NumPares() > 0 ? Pares.back().Decision.Codigo : 0; }
};

// The pairs of the rows.
ResultadoArcoIris CalculaArcoIris(const std::vector<FilaGVar>& filas, double lie, double lse);

// The alarm text of a pair's code (empty for 0): the red heading and text 9 + code of table
// 52, from `texto` in the interface language.
QString TextoAlarmaArcoIris(int codigo, const std::function<QString(int item, int tabla)>& texto);
// The reaction a code calls for: 3 and 4 the limits class, 1 the runs class, 2 adherence.
ReaccionAlarma ReaccionArcoIris(int codigo, const ColCarac& c);

}  // namespace kstr
