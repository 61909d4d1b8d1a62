#pragma once
// The station's port table and the state of its channels and sequences, which every part of
// the station reads: one record per port (0 to 20), per port and channel (0 to 99) and per
// port, channel and sequence (0 to 50); with the reading settings of each port (start of the
// value, end of a record, record template).
#include "core/instrument/Decodifica.h"

#include <QString>
#include <array>
#include <vector>

namespace kstr {

inline constexpr int MAXPUERTO = 20, MAXCANAL = 99, MAXSECUE = 50;

struct RegPuerto {
    QString Descr;      // COMPUERTOS.Descr
    int Abierto = 0;    // -1 open, 0 closed
    QString Conex;      // connection key: an INS key, "TIMER" or "NADA"
    QString TipoC;      // INSTIPOC in upper case, set when the port opens
};

struct EstadoCanalRec {
    int SecueActual = 0;
    int NumSecues = 0;
};

// The limits of one sequence; the defaults are those of a sequence without CXP row.
struct ConfSecueRec {
    QString Valor;
    QString Anali = QStringLiteral("V");
    QString Limit = QStringLiteral("B");
    double LInfE = -999999, LSupE = 999999;
    double LInfN = -999999, LSupN = 999999;
    double LInfC = -999999, LSupC = 999999;
};

struct TablasEstacion {
    TablasEstacion()
        : EstadoCanal(size_t(MAXPUERTO + 1) * (MAXCANAL + 1)),
          ConfSecue(size_t(MAXPUERTO + 1) * (MAXCANAL + 1) * (MAXSECUE + 1)) {}

    static bool EnRango(int p, int c = 0, int s = 0) {
        return p >= 0 && p <= MAXPUERTO && c >= 0 && c <= MAXCANAL && s >= 0 && s <= MAXSECUE;
    }
    // Out of range throws ErrorVB 9.
    EstadoCanalRec& Canal(int p, int c);
    ConfSecueRec& Secue(int p, int c, int s);

    std::array<RegPuerto, MAXPUERTO + 1> Puerto;
    std::vector<EstadoCanalRec> EstadoCanal;   // port p, channel c at p + 21 * c
    std::vector<ConfSecueRec> ConfSecue;       // at p + 21 * (c + 100 * s)
    std::array<long, MAXPUERTO + 1> Recibidas{}, Grabadas{};
    // InicioDato (InicioPuerto), FinRegistro (FinPuerto), ConPlantilla (UsaTID) and the
    // record template of each port.
    std::array<PuertoDecodifica, MAXPUERTO + 1> Lectura;
};

}  // namespace kstr
