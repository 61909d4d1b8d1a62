/*
 * Holds the table of old versions and the text rules built on it, as plain functions without
 * state, so the window can ask them again at each keystroke.
 */
#include "converter/legacy/ConverProc.h"

namespace kstr {

const std::vector<VersionAntigua>& VersionesAntiguas() {
    using C = CorridaVersion;
    // Built once, on first use. Entries must stay in index order without gaps, because VersionDe
    // finds index n at position n - 1.
    static const std::vector<VersionAntigua> v = {
        {1, "5.0 / 5.1  (MS-DOS)", 1.1, "KT*.DAT", C::Kvert11a12},
        {2, "1.0 / 1.1  (Windows)", 1.1, "KT*.DAT", C::Kvert11a12},
        {3, "1.5  (Windows) ", 1.5, "KSTR.MDB", C::Kvert15a12},
        {4, "2000 / Kaldorina  (Windows) ", 1.1, "KT*.DAT", C::Kvert11a12},
        {5, "2001  (Windows) ", 2001, "KSTR2001.MDB", C::Kvert01_08a12},
        {6, "2002  (Windows) ", 2002, "KSTR2002.MDB", C::Kvert01_08a12},
        {7, "2003  (Windows) ", 2003, "KSTR2003.MDB", C::Kvert01_08a12},
        {8, "2005  (Jet Access) ", 2005, "KSTR2005.MDB", C::Kvert01_08a12},
        {9, "2008  (Jet Access) ", 2008, "KSTR2008.MDB", C::Kvert01_08a12}};
    return v;
}

const VersionAntigua& VersionDe(int indice) {
    const auto& v = VersionesAntiguas();
    // Index 9 reads position 8; 0 or 10 falls back to the last entry, 2008.
    return indice >= 1 && indice <= int(v.size()) ? v[size_t(indice - 1)] : v.back();
}

QString TituloAnterior(const VersionAntigua& v) { return "Ubicación de la base de datos " + v.ArchivoAnterior; }

// Exact comparison works because the table stores this same literal.
bool EsVersionDeArchivos(const VersionAntigua& v) { return v.VersionAnterior == 1.1; }

bool PrendeBoton(const VersionAntigua& v, const QString& txtVerAnt, const QString& txtVerAct) {
    if (!txtVerAct.toUpper().contains("KSTR2012.MDB")) return false;
    const QString anterior = txtVerAnt.toUpper();
    if (EsVersionDeArchivos(v))
        return !anterior.contains(".MDB") && !anterior.contains(".DAT") && !txtVerAnt.trimmed().isEmpty();
    // Only the typed text is upper-cased, so the table's names must be in capitals:
    // "c:/old/kstr2008.mdb" matches KSTR2008.MDB.
    return anterior.contains(v.ArchivoAnterior);
}

QString MensajeFinal(bool completa, const QString& rutaReporte) {
    return (completa ? QString("Process Completed.") : QString("Process stopped before its end.")) +
           "\n\nPlease check the conversion report at " + rutaReporte;
}

QString FiltroDialogo(const QString& patron) { return patron + " (" + patron + ")"; }

}  // namespace kstr
