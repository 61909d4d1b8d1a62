#include "core/stats/TablasEstadisticas.h"

#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace kstr {

namespace {

// Field k (0..10) of a KTacnt.ZUL record.
double CampoNormal(const QByteArray& reg, int k) { return CampoRegistro(reg, 5 + 8 * k, 8); }
// Tail records (41..43) hold 10000 (A - 0.4999).
double Cola(double campo) { return 0.4999 + campo / 10000; }
double CampoCola(const QByteArray& reg, int k) { return Cola(CampoNormal(reg, k)); }

// Rounds half up to a whole number; the small allowance keeps values such as 1.005
// (stored as 1.00499...) rounding as written.
long RedondeaArriba(double x) { return long(std::floor(x + 0.5 + 1e-9)); }

// Arguments that are not numbers are taken as 0, so no index is made from them.
double SinNaN(double x) { return std::isnan(x) ? 0.0 : x; }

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

// ---- checks of a table file when it is opened ----

// A field of a table: a number, or blanks where the table may leave a cell empty.
bool EsNumero(const QByteArray& campo, bool blancoVale) {
    const QByteArray t = campo.trimmed();
    if (t.isEmpty()) return blancoVale;
    static const QRegularExpression re(R"(^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$)");
    return re.match(QString::fromLatin1(t)).hasMatch();
}

QString Donde(int registro, int desde1, int ancho) {
    return "characters " + QString::number(desde1) + " to " + QString::number(desde1 + ancho - 1) + " of record " +
           QString::number(registro);
}

// Record r (from 1) of a file of fixed records of length L.
QByteArray Reg(const QByteArray& d, int r, int largo) { return d.mid(qsizetype(r - 1) * largo, largo); }

// Numeric fields of record r: `n` fields of `ancho` characters from character `desde1`.
QString Campos(const QByteArray& d, int r, int largo, int desde1, int n, int ancho, bool blancoVale,
               std::vector<double>* valores = nullptr) {
    const QByteArray reg = Reg(d, r, largo);
    for (int k = 0; k < n; ++k) {
        const QByteArray c = reg.mid(desde1 - 1 + k * ancho, ancho);
        if (!EsNumero(c, blancoVale)) return Donde(r, desde1 + k * ancho, ancho) + " are not a number";
        if (valores) valores->push_back(ValCampo(c));
    }
    return {};
}

QString Etiqueta(const QByteArray& d, int r, int largo, int ancho, double esperada) {
    esperada = std::round(esperada * 1000) / 1000;
    const QByteArray c = Reg(d, r, largo).left(ancho);
    if (!EsNumero(c, false) || std::abs(ValCampo(c) - esperada) > 1e-6)
        return Donde(r, 1, ancho) + " should label the row " + QString::number(esperada);
    return {};
}

QString RevisaNormal(const QByteArray& d) {
    std::vector<double> v;   // the areas of records 1..40, fields 0..10 in order
    for (int r = 1; r <= 43; ++r) {
        QString m = Etiqueta(d, r, kLargoKTacnt, 4, r <= 40 ? (r - 1) / 10.0 : r - 37.0);
        if (m.isEmpty()) m = Campos(d, r, kLargoKTacnt, 5, 11, 8, false, r <= 40 ? &v : nullptr);
        if (!m.isEmpty()) return m;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] < 0 || v[i] > 0.5 || (i > 0 && v[i] < v[i - 1]))
            return "the areas of records 1 to 40 do not grow from 0 to 0.5 (record " + QString::number(i / 11 + 1) + ")";
        if (i % 11 == 10 && i + 1 < v.size() && std::abs(v[i] - v[i + 1]) > 1e-9)
            return "the last area of record " + QString::number(i / 11 + 1) + " is not the first of the next";
    }
    // Known areas: 0 at z = 0, 0.4987 at z = 3.
    if (v[0] != 0) return "the area at z = 0 reads " + QString::number(v[0]) + ", not 0";
    if (std::abs(v[30 * 11] - 0.49865) > 5e-5) return "the area at z = 3 reads " + QString::number(v[30 * 11]) + ", not 0.4987";
    return {};
}

QString RevisaStudent(const QByteArray& d) {
    const auto& g = GradosStudent();
    for (int h = 1; h <= 57; ++h) {
        QString m = Etiqueta(d, h + 1, kLargoStudent, 7, g[size_t(h - 1)]);
        if (m.isEmpty()) m = Campos(d, h + 1, kLargoStudent, 8, 8, 7, false);
        if (!m.isEmpty()) return m;
    }
    return {};
}

QString RevisaPearson(const QByteArray& d) {
    for (int b = 0; b <= 68; ++b) {
        QString m = Etiqueta(d, b + 1, kLargoPearson, 5, -1.4 + 0.2 * b);
        if (m.isEmpty()) m = Campos(d, b + 1, kLargoPearson, 6, 21, 6, true);   // cells without a curve are blank
        if (!m.isEmpty()) return m;
    }
    return {};
}

struct FormaTabla {
    int largo;
    int registros;   // 0: as many as the file holds
    QString (*revisa)(const QByteArray&);
};

// What is wrong with the table file `d` of the given form; empty when nothing.
QString RevisaTabla(const QByteArray& d, const FormaTabla& f) {
    if (d.isEmpty()) return "it is empty";
    if (d.size() % f.largo != 0 || (f.registros > 0 && d.size() != qsizetype(f.registros) * f.largo))
        return QString::number(d.size()) + " bytes are not " +
               (f.registros > 0 ? QString::number(f.registros) : QString("whole")) + " records of " +
               QString::number(f.largo);
    for (qsizetype i = 0; i < d.size(); ++i) {
        const auto c = static_cast<unsigned char>(d[i]);
        const bool fin = i % f.largo >= f.largo - 2;
        if (fin ? c != (i % f.largo == f.largo - 2 ? '\r' : '\n') : (c < 0x20 || c > 0x7E))
            return fin ? "record " + QString::number(i / f.largo + 1) + " does not end with a line end"
                       : "record " + QString::number(i / f.largo + 1) + " holds a byte that is not text (code " +
                             QString::number(c) + ")";
    }
    return f.revisa ? f.revisa(d) : QString();
}

const FormaTabla* FormaDe(const QString& nombre) {
    static const std::map<QString, FormaTabla> formas = {
        {"ktacnt.zul", {kLargoKTacnt, 43, RevisaNormal}},
        {"kttstudent.zul", {kLargoStudent, 58, RevisaStudent}},
        {"kttab1a.zul", {kLargoPearson, 69, RevisaPearson}},
        {"kttab1b.zul", {kLargoPearson, 69, RevisaPearson}},
        {"kttab2.zul", {kLargoPearson, 69, RevisaPearson}},
        {"kt105a2n.zul", {kLargo105, 0, nullptr}},
        {"kt414.zul", {kLargo414, 0, nullptr}},
        {"kt414b3.zul", {kLargo414B3, 0, nullptr}},
        {"ktz19b3.zul", {kLargoZ19B3, 0, nullptr}},
        {"ktz19b5.zul", {kLargoZ19B5, 0, nullptr}},
    };
    auto it = formas.find(nombre.toLower());
    return it == formas.end() ? nullptr : &it->second;
}

// Checks an opened table once per run and version of the file: a damaged one is reported
// naming the file, and the computation that needed it stops (ErrorInformado).
// The version of an open table file: its path, size, inode and change times. `st` gets the
// file's status (zeros when it cannot be read, and then `leido` is false).
QString VersionDe(const ArchivoDat& f, struct stat& st, bool* leido = nullptr) {
    st = {};
    const bool ok = ::stat(QFile::encodeName(f.Ruta()).constData(), &st) == 0;
    if (!ok) st = {};
    if (leido) *leido = ok;
    return QFileInfo(f.Ruta()).absoluteFilePath() + QString::asprintf(
        "|%lld|%llu|%lld.%09ld|%lld.%09ld", static_cast<long long>(st.st_size), static_cast<unsigned long long>(st.st_ino),
        static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec),
        st.st_ctim.tv_nsec);
}

void CompruebaTabla(const ArchivoDat& f, const QString& nombre, const EntornoDat& e) {
    const FormaTabla* forma = FormaDe(nombre);
    if (!forma) return;
    struct stat st {};
    // A copy in memory is known by its reading, a file read from disk by its version.
    const QString clave = f.Lectura() ? "#" + QString::number(f.Lectura()) : VersionDe(f, st);
    static QMutex m;
    static QHash<QString, QString> vistas;   // file version -> what is wrong ("" when nothing)
    QString falla;
    {
        QMutexLocker l(&m);
        auto it = vistas.constFind(clave);
        if (it != vistas.constEnd()) falla = *it;
        else {
            // The tables are a few kilobytes; anything near this size is no table (and is
            // never kept in memory).
            const qint64 tam = f.Lectura() ? f.Lee(1, 1 << 22).size() : st.st_size;
            falla = tam > (1 << 22) ? QString("it is %1 bytes long").arg(tam) : RevisaTabla(f.Lee(1, int(tam)), *forma);
            vistas.insert(clave, falla);
        }
    }
    if (falla.isEmpty()) return;
    const ErrorVB e13(err::TipoNoCoincide,
                      "The statistical table " + f.Ruta() + " is damaged: " + falla +
                          ". The statistics that need it are not drawn.",
                      "kstr");
    const QString texto = TextoError("Index. OpenDat.", e13);
    if (!e.ui) throw ErrorVB(e13.Numero(), texto, e13.Fuente());
    e.ui->Mensaje(texto, mb::Critical);
    throw ErrorInformado(e13.Numero(), e13.Descripcion(), e13.Fuente());
}

ArchivoDat AbreTabla(const QString& nombre, const EntornoDat& e) {
    ArchivoDat f = OpenTabla(e.DirParam + nombre, e);
    CompruebaTabla(f, nombre, e);
    return f;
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

namespace {

// The normal-area records as the lookups read them: from the open file, one read per record
// looked at, or from its copy in memory. Both give the same fields, so the same arithmetic
// below gives the same results.
struct RegistroArchivo {
    QByteArray reg;
    double Campo(int k) const { return CampoNormal(reg, k); }
};
struct NormalDeArchivo {
    const ArchivoDat& f;
    RegistroArchivo Registro(long r) const { return {f.Registro(r, kLargoKTacnt)}; }
};
struct RegistroMemoria {
    const TablaNormal& t;
    int r;
    double Campo(int k) const { return t.Campo(r, k); }
};
struct NormalEnMemoria {
    const TablaNormal& t;
    RegistroMemoria Registro(long r) const { return {t, int(r)}; }
};

template <class Fuente>
double AreaZ(double z, const Fuente& f) {
    z = std::clamp(SinNaN(z), -6.0, 6.0);
    const double az = std::abs(z);
    double a;
    if (az < 4) {
        long t = long(std::floor(100 * az));
        const auto reg = f.Registro(t / 10 + 1);
        double f0 = reg.Campo(int(t % 10)), f1 = reg.Campo(int(t % 10) + 1);
        a = f0 + (az - t / 100.0) / 0.01 * (f1 - f0);
    } else {
        long t = RedondeaArriba(az * 10);
        a = Cola(f.Registro(t / 10 + 37).Campo(int(t % 10)));
    }
    return z < 0 ? -a : a;
}

template <class Fuente>
double ZdeArea(double a, const Fuente& f) {
    a = std::clamp(SinNaN(a), 0.0, 0.499);
    for (int r = 1; r <= 40; ++r) {
        const auto reg = f.Registro(r);
        if (!(reg.Campo(10) > a)) continue;
        for (int k = 1; k <= 10; ++k) {
            double fk = reg.Campo(k);
            if (fk > a) {
                double fa = reg.Campo(k - 1);
                return (r - 1) / 10.0 + (k - 1) / 100.0 + 0.01 * Divide(a - fa, fk - fa);
            }
        }
    }
    return 0.0;
}

}  // namespace

TablaNormal::TablaNormal(const ArchivoDat& f) {
    for (int r = 1; r <= 43; ++r) {
        const QByteArray reg = f.Registro(r, kLargoKTacnt);
        for (int k = 0; k <= 10; ++k) campos_[size_t(r - 1)][size_t(k)] = CampoNormal(reg, k);
    }
}

TablaNormal TablaNormal::De(const ArchivoDat& f) {
    struct stat st {};
    bool leido = f.Lectura() != 0;
    const QString version = leido ? "#" + QString::number(f.Lectura()) : VersionDe(f, st, &leido);
    static QMutex m;
    static QString ultimaVersion;
    static std::optional<TablaNormal> ultima;
    if (leido) {
        QMutexLocker l(&m);
        if (ultima && ultimaVersion == version) return *ultima;
    }
    TablaNormal t(f);
    if (leido) {
        QMutexLocker l(&m);
        ultimaVersion = version;
        ultima = t;
    }
    return t;
}

double Stat_AreaZ(double z, const ArchivoDat& f) { return AreaZ(z, NormalDeArchivo{f}); }
double Stat_AreaZ(double z, const TablaNormal& t) { return AreaZ(z, NormalEnMemoria{t}); }
double Stat_ZdeArea(double a, const ArchivoDat& f) { return ZdeArea(a, NormalDeArchivo{f}); }
double Stat_ZdeArea(double a, const TablaNormal& t) { return ZdeArea(a, NormalEnMemoria{t}); }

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
