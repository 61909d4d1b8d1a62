#include "core/stats/TablasEstadisticas.h"

#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kstr {

namespace {

// Field k (0..10) of a KTacnt.ZUL record.
double CampoNormal(const QByteArray& reg, int k) { return CampoRegistro(reg, 5 + 8 * k, 8); }
// Tail records (41..43) hold 10000 (A - 0.4999).
double CampoCola(const QByteArray& reg, int k) { return 0.4999 + CampoNormal(reg, k) / 10000; }

// Rounds half up to a whole number; the small allowance keeps values such as 1.005
// (stored as 1.00499...) rounding as written.
long RedondeaArriba(double x) { return long(std::floor(x + 0.5 + 1e-9)); }

// Arguments that are not numbers are taken as 0, so no index is made from them.
double SinNaN(double x) { return std::isnan(x) ? 0.0 : x; }

ArchivoDat AbreTabla(const QString& nombre, const EntornoDat& e) { return OpenDat(e.DirParam + nombre, e); }

const std::array<int32_t, 57>& GradosStudent() {
    static const std::array<int32_t, 57> g = [] {
        std::array<int32_t, 57> r{};
        for (int h = 1; h <= 40; ++h) r[size_t(h - 1)] = h;
        const int32_t resto[] = {42, 44, 46, 48, 50, 60, 70, 80, 90, 100, 120, 150, 200, 300, 500, 1000, 9999};
        for (size_t i = 0; i < std::size(resto); ++i) r[40 + i] = resto[i];
        return r;
    }();
    return g;
}

}  // namespace

ArchivoDat AbreKTacnt(const EntornoDat& e) { return AbreTabla("KTacnt.ZUL", e); }

double AreaRedondeada(double z, const ArchivoDat& f) {
    z = std::clamp(SinNaN(z), -6.0, 6.0);
    double a;
    long r;
    if (std::abs(z) < 3.995) {
        r = RedondeaArriba(z * 100);
        long ar = std::labs(r);
        a = CampoNormal(f.Registro(ar / 10 + 1, kLargoKTacnt), int(ar % 10));
    } else {
        r = RedondeaArriba(z * 10);
        long ar = std::labs(r);
        a = CampoCola(f.Registro(ar / 10 + 37, kLargoKTacnt), int(ar % 10));
    }
    return r < 0 ? -a : a;
}

double Stat_AreaZ(double z, const ArchivoDat& f) {
    z = std::clamp(SinNaN(z), -6.0, 6.0);
    const double az = std::abs(z);
    double a;
    if (az < 4) {
        long t = long(std::floor(100 * az));
        QByteArray reg = f.Registro(t / 10 + 1, kLargoKTacnt);
        double f0 = CampoNormal(reg, int(t % 10)), f1 = CampoNormal(reg, int(t % 10) + 1);
        a = f0 + (az - t / 100.0) / 0.01 * (f1 - f0);
    } else {
        long t = RedondeaArriba(az * 10);
        a = CampoCola(f.Registro(t / 10 + 37, kLargoKTacnt), int(t % 10));
    }
    return z < 0 ? -a : a;
}

double Stat_ZdeArea(double a, const ArchivoDat& f) {
    a = std::clamp(SinNaN(a), 0.0, 0.499);
    for (int r = 1; r <= 40; ++r) {
        QByteArray reg = f.Registro(r, kLargoKTacnt);
        if (!(CampoNormal(reg, 10) > a)) continue;
        for (int k = 1; k <= 10; ++k) {
            double fk = CampoNormal(reg, k);
            if (fk > a) {
                double fa = CampoNormal(reg, k - 1);
                return (r - 1) / 10.0 + (k - 1) / 100.0 + 0.01 * Divide(a - fa, fk - fa);
            }
        }
    }
    return 0.0;
}

AreasNormales Stat_AreasZ(double za, double zb, const EntornoDat& e) {
    ArchivoDat f = AbreKTacnt(e);
    double ga = AreaRedondeada(za, f), gb = AreaRedondeada(zb, f);
    return {ga + gb, 0.5 - ga, 0.5 - gb};
}

double Stat_NormInv(double p, const EntornoDat& e) {
    const double b = std::abs(SinNaN(p - 0.5));
    double z = 0;
    if (b > 0.499999999) {
        z = 6;
    } else {
        ArchivoDat f = AbreKTacnt(e);
        const bool cola = b > 0.499968;
        const double paso = cola ? 0.1 : 0.01;
        auto campo = [&](const QByteArray& reg, int k) { return cola ? CampoCola(reg, k) : CampoNormal(reg, k); };
        z = cola ? 6 : 0;   // beyond what the table holds
        for (int r = cola ? 41 : 1, ultimo = cola ? 42 : 40; r <= ultimo; ++r) {
            QByteArray reg = f.Registro(r, kLargoKTacnt);
            if (!(campo(reg, 10) >= b)) continue;
            for (int k = 1; k <= 10; ++k) {
                double fk = campo(reg, k);
                if (fk >= b) {
                    double fa = campo(reg, k - 1);
                    z = CampoRegistro(reg, 1, 4) + (k - 1) * paso + paso * Divide(b - fa, fk - fa);
                    break;
                }
            }
            break;
        }
    }
    return p < 0.5 ? -z : z;
}

double Stat_TStudent(int32_t gl, double p, const EntornoDat& e) {
    static constexpr double kProb[] = {0.90, 0.95, 0.975, 0.99, 0.995, 0.9975, 0.999, 0.9995};
    gl = std::clamp<int32_t>(gl, 1, 9999);
    p = std::clamp(SinNaN(p), 0.90, 0.9995);
    int c = 6;   // the last pair from 0.999 on
    for (int i = 0; i < 6; ++i)
        if (kProb[i] <= p && p < kProb[i + 1]) { c = i; break; }
    const double fp = Divide(p - kProb[c], kProb[c + 1] - kProb[c]);

    int inf = gl, sup = gl;   // rows, numbered from 1 after the heading
    double fd = 0;
    if (gl > 40) {
        const auto& g = GradosStudent();
        for (int h = 40; h < 57; ++h)
            if (g[size_t(h - 1)] < gl && gl <= g[size_t(h)]) {
                inf = h;
                sup = h + 1;
                break;
            }
        fd = Divide(gl - g[size_t(inf - 1)], g[size_t(sup - 1)] - g[size_t(inf - 1)]);
    }
    ArchivoDat f = AbreTabla("kttstudent.zul", e);
    QByteArray ri = f.Lee(qint64(inf) * kLargoStudent + 1, kLargoStudent);
    QByteArray rs = f.Lee(qint64(sup) * kLargoStudent + 1, kLargoStudent);
    auto t = [](const QByteArray& r, int col) { return CampoRegistro(r, 7 * (col + 1) + 1, 7); };
    return Interpola2(t(ri, c), t(ri, c + 1), t(rs, c), t(rs, c + 1), fp, fd);
}

double Stat_TablaPearson(const QString& tabla, double& g, double& k, const EntornoDat& e) {
    g = std::clamp(SinNaN(g), 0.0, 1.999);
    k = std::clamp(SinNaN(k), -1.399, 12.19);
    const int a = int(std::floor((g + 0.000001) / 0.1));
    const int b = int(std::floor((k + 1.400001) / 0.2));
    // Fractions taken from the same cell as the indices, so that a value just below a grid
    // line does not pick up the next cell's weight.
    const double fx = std::clamp(10 * g - a, 0.0, 1.0);
    const double fy = std::clamp(5 * (k + 1.4) - b, 0.0, 1.0);
    ArchivoDat f = AbreTabla("kttab" + tabla + ".zul", e);
    QByteArray l0 = f.Lee(qint64(kLargoPearson) * b + 1, kLargoPearson);
    QByteArray l1 = f.Lee(qint64(kLargoPearson) * (b + 1) + 1, kLargoPearson);
    auto v = [](const QByteArray& l, int col) { return CampoRegistro(l, 6 + 6 * col, 6); };
    return Interpola2(v(l0, a), v(l0, a + 1), v(l1, a), v(l1, a + 1), fx, fy);
}

double Stat_Tabla105(const QString& tipo, int i, int j, const EntornoDat& e) {
    int registro, campo;
    if (tipo == "TM") { registro = 17; campo = i; }
    else if (tipo == "MP") { registro = i + 17; campo = j; }
    else return 0.0;
    ArchivoDat f = AbreTabla("KT105A2N.ZUL", e);
    if (campo < 1) return 0.0;
    return CampoRegistro(f.Registro(registro, kLargo105), 5 * campo - 4, 5);
}

double Stat_Tabla414(double x, int registro, const EntornoDat& e) {
    ArchivoDat f = AbreTabla("KT414.ZUL", e);
    QByteArray reg = f.Registro(registro, kLargo414);
    if (x <= 0) return 50.0;
    const double limite = CampoRegistro(reg, 199, 18);
    if (x > limite) return 0.01;
    double s = 0;
    for (int i = 10; i >= 0; --i) s = s * x + CampoRegistro(reg, 18 * i + 1, 18);
    return s < 0 ? 0.0 : s;
}

namespace {
double TablaPorTipo(const QString& archivo, int largo, int desplTM, int desplMP, const QString& tipo, int codigo,
                    int columna, const EntornoDat& e) {
    int registro;
    if (tipo == "TM") registro = codigo + desplTM;
    else if (tipo == "MP") registro = codigo + desplMP;
    else return 0.0;
    ArchivoDat f = AbreTabla(archivo, e);
    if (columna < 1) return 0.0;
    return CampoRegistro(f.Registro(registro, largo), 6 * columna - 5, 6);
}
}  // namespace

double Stat_Tabla414B3(const QString& tipo, int codigo, int columna, const EntornoDat& e) {
    return TablaPorTipo("KT414B3.ZUL", kLargo414B3, 18, 34, tipo, codigo, columna, e);
}

double Stat_TablaZ19B3(const QString& tipo, int codigo, int columna, const EntornoDat& e) {
    return TablaPorTipo("KTZ19B3.ZUL", kLargoZ19B3, 17, 31, tipo, codigo, columna, e);
}

double Stat_TablaZ19B5(double x, int columna, const EntornoDat& e) {
    const long r = std::clamp(2L + long(std::floor(100 * std::clamp(SinNaN(x), -1.0, 4.0) + 0.4999)), 2L, 392L);
    ArchivoDat f = AbreTabla("KTZ19B5.ZUL", e);
    if (columna < 0) return 0.0;
    // Only the first 105 characters of a record are read.
    QByteArray reg = f.Lee((r - 1) * kLargoZ19B5 + 1, 105);
    return CampoRegistro(reg, 7 * columna + 1, 7);
}

}  // namespace kstr
