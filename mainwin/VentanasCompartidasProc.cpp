#include "mainwin/VentanasCompartidasProc.h"

#include "core/base/Rutinas.h"
#include "platform/ado/Recordset.h"

namespace kstr {

// ---- reaction texts ----

TextoAviso ArmaAviso(KstrContexto& ctx, ado::Connection& cnx, const ClavesAviso& claves, const QString& titulo) {
    TextoAviso r{titulo, QString()};
    struct Tipo {
        bool* bandera;
        const QString* clave;
    };
    const Tipo tipos[] = {{&ctx.AvisoInfo, &claves.InfOp},
                          {&ctx.AvisoLimites, &claves.Avi01},
                          {&ctx.AvisoCorridas, &claves.Avi02},
                          {&ctx.AvisoAdhesion, &claves.Avi03}};
    if (!ctx.AvisoInfo && !ctx.AvisoLimites && !ctx.AvisoCorridas && !ctx.AvisoAdhesion) return r;
    ado::Recordset tex;
    tex.Open("SELECT * FROM TEX", cnx);
    for (const Tipo& t : tipos) {
        if (!*t.bandera) continue;
        const QString clave = t.clave->trimmed();
        r.Titulo += " " + clave;
        bool hallado = false;
        if (!(tex.Bof() && tex.Eof())) {
            tex.MoveFirst();
            hallado = tex.Find("TEXCLAVE = '" + QString(clave).replace('\'', "''") + "'");
        }
        if (hallado) {
            for (int i = 1; i <= 7; ++i) r.Texto += NullVacio(tex.Value(QString("TEXLIN%1").arg(i, 2, 10, QChar('0'))));
            r.Texto += "\r\n\r\n";
        } else {
            r.Texto += "TEX. NoMatch. " + clave + "\r\n\r\n";
        }
        if (t.bandera == &ctx.AvisoInfo) ctx.AvisoInfo = false;
    }
    tex.Close();
    return r;
}

// ---- table message ----

std::vector<FilaAviso2> FilasAviso2(const QString& mensaje) {
    QStringList lineas = mensaje.split('\n');
    lineas.removeLast();   // what follows the last line feed (all of it when there is none)
    std::vector<FilaAviso2> filas(size_t(std::max<qsizetype>(lineas.size(), 1) + 1));
    for (qsizetype n = 0; n < lineas.size(); ++n) {
        QString linea = lineas[n];
        if (linea.endsWith('\r')) linea.chop(1);
        FilaAviso2& f = filas[size_t(n)];
        qsizetype p = 0;
        for (int c = 1; c <= 5; ++c) {
            const qsizetype tab = linea.indexOf('\t', p);
            if (tab < 0) break;
            f[size_t(c)] = linea.mid(p, tab - p);
            p = tab + 1;
        }
        f[6] = linea.mid(p);
    }
    return filas;
}

// ---- shift dialog ----

namespace {
std::optional<int> HoraDeCaja(const QString& texto) {
    if (texto.isEmpty() || texto.size() > 4) return std::nullopt;
    for (QChar c : texto)
        if (!c.isDigit()) return std::nullopt;
    const int v = texto.toInt();
    if (v / 100 > 23 || v % 100 > 59) return std::nullopt;
    return v;
}
}  // namespace

std::optional<TurnosRec> TurnosDeInicios(const std::array<QString, 4>& cajas) {
    std::vector<int> inicios;
    bool hueco = false;
    for (const QString& c : cajas) {
        const QString t = c.trimmed();
        if (t.isEmpty()) {
            hueco = true;
            continue;
        }
        const auto h = HoraDeCaja(t);
        if (hueco || !h) return std::nullopt;
        if (!inicios.empty() && inicios.back() > *h) return std::nullopt;
        inicios.push_back(*h);
    }
    const int j = int(inicios.size());
    if (j == 0) return std::nullopt;
    auto fila = [](int clave, int fin) { return TurnoRec{QString::number(clave), fin, HoraTurno(fin)}; };
    TurnosRec t;
    t.Filas.push_back(fila(j, inicios[0]));
    for (int c = 2; c <= j; ++c) t.Filas.push_back(fila(c - 1, inicios[size_t(c - 1)]));
    t.Filas.push_back(fila(j, 2400));
    return t;
}

// ---- grid status colours ----

namespace {
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r + 256 * g + 65536 * b; }
}  // namespace

const std::array<uint32_t, 6> kFondosIniciales = {0, Rgb(255, 255, 255), Rgb(190, 242, 197), Rgb(255, 255, 192),
                                                  Rgb(255, 255, 128), Rgb(255, 255, 64)};
const std::array<uint32_t, 6> kFrentesIniciales = {0, Rgb(0, 0, 0), Rgb(0, 143, 0), Rgb(255, 0, 0), Rgb(255, 0, 0),
                                                   Rgb(255, 0, 0)};

PaletaRec PaletaDeEstados(const PaletaRec& base, const std::array<uint32_t, 6>& fondos,
                          const std::array<uint32_t, 6>& frentes) {
    PaletaRec p;
    p.Registro = base.Registro;
    for (size_t i = 1; i <= 5; ++i) {
        p.Color[i] = fondos[i];
        p.Color[10 + i] = frentes[i];
    }
    return p;
}

}  // namespace kstr
