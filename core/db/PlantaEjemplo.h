#pragma once
// A small sample plant for a first run and for tests: the administrator user, one station,
// two machines, two products, one format with four characteristics (three variables with
// limits, one attribute) with their limit history, linked as the catalog expects; the lists
// open on format F1 of product P1 on machine M1, whose sample sheet is CreaHojaEjemplo's.
#include <QString>

namespace kstr {

constexpr const char* kUsuarioAdministrador = "ADMIN";

// Creates the configuration database at `rutaConf` with the sample plant and the work
// database at `rutaWork`, each only when its file does not exist (existing files are never
// touched). The administrator's USUCONTR is `hashAdmin`. Answers how many files it made.
int CreaPlantaEjemplo(const QString& rutaConf, const QString& rutaWork, const QString& claveBD, const QString& hashAdmin);

// Gives each router one sample channel in the acquisition configuration database at `ruta`
// (made with the station's and the routers' tables when missing; router tables it lacks are
// added): the diameter of product P1 on machine M1 in format F1, read by operator ADMIN on
// clock 1, which then polls every minute. A router whose channel table holds rows is left
// alone. Answers how many channels were added; throws ErrorVB on a database failure.
int CreaCanalesEjemplo(const QString& ruta, const QString& claveBD);

}  // namespace kstr
