#include "charts/WecoProc.h"

#include "charts/DialGVarProc.h"

namespace kstr {

const std::array<const char*, kClasesRegla> kPestanasRegla{"I, c, np", "X, p, u", "Rm", "R, S"};

const std::array<MarcaLeyenda, 14> kMarcasLeyenda{{
    {1, 6, 8}, {2, 17, 9}, {4, 12, 26}, {8, 6, 40}, {16, 18, 40}, {32, 12, 57}, {32, 12, 74},
    {4, 12, 91}, {8192, 12, 108}, {32, 12, 125}, {32, 12, 142}, {32, 12, 158}, {32, 12, 174},
    {32, 12, 190},
}};

int ClaseDeGrafica(const QString& tipGra, int n) {
    const QString t = tipGra.trimmed().toUpper();
    if (t == "ATP" || t == "ATU") return 2;
    if (t == "ATN" || t == "ATC") return 1;
    return n <= 1 ? 1 : 2;
}

namespace {
bool Valida(int clase, int prueba) {
    return clase >= 1 && clase <= kClasesRegla && prueba >= 1 && prueba <= kPruebasRegla;
}
}  // namespace

std::array<FilaRegla, kPruebasRegla + 1> FilasClase(const GrafParmRec& g, int clase) {
    std::array<FilaRegla, kPruebasRegla + 1> f{};
    if (clase < 1 || clase > kClasesRegla) return f;
    for (int t = 1; t <= kPruebasRegla; ++t) {
        const size_t e = size_t(EntradaRegla(clase, t));
        f[size_t(t)].Activa = g.ReglaActiva[e] != 0;
        f[size_t(t)].Fija = t <= 2;
        if (t == 1) f[1].K = "1", f[1].M = "1";
        else if (t == 2) f[2].K = "2", f[2].M = "3";
        else {
            f[size_t(t)].K = QString::number(g.ReglaK[e]);
            f[size_t(t)].M = QString::number(g.ReglaM[e]);
        }
    }
    return f;
}

void PonActiva(GrafParmRec& g, int clase, int prueba, bool activa) {
    if (Valida(clase, prueba)) g.ReglaActiva[size_t(EntradaRegla(clase, prueba))] = activa ? 1 : 0;
}

void PonK(GrafParmRec& g, int clase, int prueba, const QString& texto) {
    if (Valida(clase, prueba)) g.ReglaK[size_t(EntradaRegla(clase, prueba))] = int16_t(EnteroDeTexto(texto, 0, 99));
}

void PonM(GrafParmRec& g, int clase, int prueba, const QString& texto) {
    if (Valida(clase, prueba)) g.ReglaM[size_t(EntradaRegla(clase, prueba))] = int16_t(EnteroDeTexto(texto, 0, 99));
}

}  // namespace kstr
