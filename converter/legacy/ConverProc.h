#pragma once
// What the converter window decides without its widgets: the old versions it offers, the
// rule that enables the upgrade button of page "MDB Conf" (on the texts alone, never the
// disk), the upgrade each version starts and the closing message of a run.
#include <QString>
#include <vector>

namespace kstr {

enum class CorridaVersion { Kvert11a12, Kvert15a12, Kvert01_08a12 };

struct VersionAntigua {
    int indice;                // optVersion(1) ... optVersion(9)
    QString titulo;            // the option's caption
    double VersionAnterior;    // 1.1 stands for the three record-file versions
    QString ArchivoAnterior;   // the old database the version expects, or "KT*.DAT"
    CorridaVersion corrida;
};
// The nine versions, top to bottom.
const std::vector<VersionAntigua>& VersionesAntiguas();
const VersionAntigua& VersionDe(int indice);   // 1..9; index 9 (2008) for any other
inline constexpr int kVersionInicial = 9;

// "Ubicación de la base de datos " + the file the version expects.
QString TituloAnterior(const VersionAntigua& v);

// True when "Convertir" may start: the target names a KSTR2012.MDB (case aside); for the
// record-file versions the old location is a folder (not blank, no ".MDB" or ".DAT"); for
// the others it names the version's database.
bool PrendeBoton(const VersionAntigua& v, const QString& txtVerAnt, const QString& txtVerAct);

// True for the record-file versions, whose old location is a folder.
bool EsVersionDeArchivos(const VersionAntigua& v);

// The message a run ends with, naming the report: "Process Completed." only after a run that
// completed.
QString MensajeFinal(bool completa, const QString& rutaReporte);

// The file dialog filter of a pattern ("KSTR2008.MDB"): the pattern named by itself.
QString FiltroDialogo(const QString& patron);

}  // namespace kstr
