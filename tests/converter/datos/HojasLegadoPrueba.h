#pragma once
// Legacy sheet files (a data file ".d" and its logbook ".b") written from their byte layouts,
// for the converter's tests, its road and its benchmark: the three layouts 011, 015 and KDR,
// a header record with the slots, one record per sample, CR LF at the end of each record.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace kstr::prueba::legado {

enum class Capa { L011, L015, KDR };

struct Ranura {
    QString clave;   // 6 characters, blank-filled here
    char ancho = '1';
};

inline int PrimeraRanura(Capa c) { return c == Capa::L011 ? 23 : 25; }
inline int PasoRanura(Capa c) { return c == Capa::KDR ? 8 : 7; }

// The byte position of each slot, as the header lays them out.
inline std::vector<int> Posiciones(Capa c, const std::vector<Ranura>& rs) {
    std::vector<int> p;
    int x = PrimeraRanura(c);
    for (const auto& r : rs) {
        p.push_back(x);
        x += PasoRanura(c) + (r.ancho - '0' > 1 ? 7 : 0);
    }
    return p;
}

inline int LargoDatos(Capa c, const std::vector<Ranura>& rs) {
    if (c == Capa::L011) return 24 + 7 * int(rs.size());
    if (c == Capa::KDR) return 26 + 8 * int(rs.size());
    int a = 24;
    for (const auto& r : rs) a += (r.ancho - '0' > 1) ? 7 * (r.ancho - '0') : 7;
    return a + 2;
}

// A record of `largo` bytes (CR LF counted) with `campos` placed at their positions (from 1).
inline QByteArray Registro(int largo, const std::map<int, QByteArray>& campos) {
    QByteArray r(largo - 2, ' ');
    for (const auto& [p, t] : campos) r.replace(p - 1, t.size(), t);
    return r.left(largo - 2) + "\r\n";
}

inline QByteArray Ancho(const QByteArray& t, int n) { return (t + QByteArray(n, ' ')).left(n); }

struct Muestra {
    QByteArray fecha;     // 10 (011) or 12 characters
    char turno = '1';
    QByteArray operador = "ANA";
    QByteArray nota;      // logbook number, as written
    std::vector<QByteArray> valores;
};

// The data file: header (R, S, tag, slots) and one record per sample.
inline QByteArray ArchivoDatos(Capa c, const QByteArray& etiqueta, const std::vector<Ranura>& rs, const std::vector<Muestra>& ms,
                        const QByteArray& cabeceraR = QByteArray()) {
    const int L = LargoDatos(c, rs);
    const auto pos = Posiciones(c, rs);
    std::map<int, QByteArray> cab{{1, cabeceraR.isNull() ? QByteArray::number(qlonglong(ms.size() + 1)).rightJustified(6, ' ')
                                                        : cabeceraR},
                                  {7, QByteArray::number(qlonglong(rs.size())).rightJustified(3, ' ')},
                                  {10, etiqueta}};
    for (size_t i = 0; i < rs.size(); ++i) cab[pos[i]] = Ancho(rs[i].clave.toLatin1(), 6) + rs[i].ancho;
    QByteArray f = Registro(L, cab);
    const bool a = c == Capa::L011;
    for (const auto& m : ms) {
        std::map<int, QByteArray> v{{1, m.fecha},
                                    {a ? 11 : 13, QByteArray(1, m.turno)},
                                    {a ? 12 : 14, Ancho(m.operador, 6)},
                                    {a ? 18 : 20, Ancho(m.nota, 5)}};
        for (size_t i = 0; i < m.valores.size() && i < rs.size(); ++i) v[pos[i]] = m.valores[i];
        f += Registro(L, v);
    }
    return f;
}

inline int LargoBitacora(Capa c) { return c == Capa::L011 ? 52 : c == Capa::L015 ? 1000 : 72; }

inline QByteArray ArchivoBitacora(Capa c, const std::vector<QByteArray>& textos) {
    const int K = LargoBitacora(c);
    QByteArray f = Registro(K, {{1, QByteArray::number(qlonglong(textos.size() + 1)).rightJustified(5, ' ')}});
    for (const auto& t : textos) f += Registro(K, {{1, t}});
    return f;
}

inline bool Escribe(const QString& ruta, const QByteArray& b) {
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// A sheet file from the model at `ruta` (its folder made) carrying the password `clave`,
// its statements `sql` run on it.
void HojaModelo(const QString& ruta, const QString& clave, const QStringList& sql);

// The sample plant of page "MDB Data" in `carpeta`: KSTR2012.MDB with password `clave`, format
// F1 (PESO numeric, LOTE text) on product P1 and machines M1, M2, M3; an 011 sheet on M1, a 015
// sheet on M2 with their logbooks, an existing sheet on M3 numbered out of date order.
void EscribePlantaHojas(const QString& carpeta, const QString& clave);

}  // namespace kstr::prueba::legado
