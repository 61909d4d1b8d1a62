#include "core/instrument/Equipos.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"

#include <QHash>
#include <cctype>
#include <cmath>
#include <cstring>

namespace kstr::equipos {

// ---- Registro ----

Registro::Registro(QString texto, const QByteArray& b, const EntradaDecodifica& en, PuertoDecodifica& p, bool s,
                   std::function<std::optional<QString>()> sig)
    : r(std::move(texto)), bytes(b), e(en), puerto(p), m(p.Memoria), col((*en.Columnas)[size_t(en.Actual)]), serie(s),
      siguiente_(std::move(sig)) {}

QString Registro::Sub(int desde, int n) const {
    if (desde < 1 || desde > r.size() || n == 0 || n < -1) return {};
    return r.mid(desde - 1, n);
}

QString Registro::Campo(int desde, int n) {
    if (desde < 1 || desde > r.size() || n < -1) {
        Falla("registro corto");
        return {};
    }
    return r.mid(desde - 1, n);
}

QChar Registro::Car(int i) const { return i >= 1 && i <= r.size() ? r[i - 1] : QChar(); }

int Registro::Pos(const QString& s, Qt::CaseSensitivity cs) const { return int(r.indexOf(s, 0, cs)) + 1; }

bool CorridaNumerica(const QString& s, qsizetype& i, qsizetype& fin) {
    const qsizetype n = s.size();
    while (i < n && s[i].isSpace()) ++i;
    qsizetype k = i;
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    bool digito = false, punto = false;
    for (; k < n; ++k) {
        const QChar c = s[k];
        if (c >= '0' && c <= '9') digito = true;
        else if ((c == '.' || c == ',') && !punto) punto = true;
        else if (c == '.' || c == ',') return false;   // a second decimal point
        else break;
    }
    fin = k;
    return digito;
}

double Registro::Valor(const QString& s) {
    qsizetype i = 0, fin = 0;
    if (!CorridaNumerica(s, i, fin)) return 0;
    QString t = s.mid(i, fin - i);
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

double Registro::Numero(const QString& s) {
    if (!LecturaNumerica(s)) {
        Falla("sin número");
        return 0;
    }
    return Valor(s);
}

QString Registro::Dos(double v) {
    const long long n = std::llround(std::clamp(v, -1e15, 1e15));
    const QString d = QString::number(n < 0 ? -n : n).rightJustified(2, '0');
    return n < 0 ? "-" + d : d;
}

void Registro::Pon(const QString& v, const QString& fecha, const QString& operador) {
    ValorLeido x;
    x.Valor = v;
    x.Fecha = fecha;
    x.Operador = operador;
    valores.push_back(std::move(x));
}

void Registro::PonNumero(double v) {
    if (!std::isfinite(v)) return Falla("sin número");
    Pon(FormatoVB(v, QString()));
}

void Registro::PonColumna(int columna, const QString& v, const QString& fecha) {
    ValorLeido x;
    x.Valor = v;
    x.Destino = ValorLeido::Destino::Columna;
    x.Columna = columna;
    x.Fecha = fecha;
    valores.push_back(std::move(x));
}

void Registro::PonCanal(const QString& canal, const QString& v, bool comoTexto) {
    ValorLeido x;
    x.Valor = v;
    x.Destino = comoTexto ? ValorLeido::Destino::CanalTexto : ValorLeido::Destino::Canal;
    x.Canal = canal;
    valores.push_back(std::move(x));
}

void Registro::Falla(const char* m) {
    if (motivo.isEmpty()) motivo = QString::fromUtf8(m);
}

std::optional<QString> Registro::Siguiente() { return siguiente_ ? siguiente_() : std::nullopt; }

// ---- rules ----

namespace {

QString General(double v) { return FormatoVB(v, QString()); }

// Date-time of a text the devices write ("25-12-2024 14:30" and the forms settings use).
QDateTime LeeFecha(const QString& s) {
    QDateTime d = FechaDeTexto(s);
    if (!d.isValid()) d = QDateTime::fromString(s.trimmed(), "d-M-yyyy H:mm");
    return d;
}

// A fixed field of the record.
template <int Desde, int N>
void Fijo(Registro& c) {
    c.Pon(c.Campo(Desde, N));
}

void Generico(Registro& c) { c.Pon(c.Campo(c.puerto.InicioPuerto)); }

void Xthm1(Registro& c) {
    Generico(c);
    if (c.serie) c.envia = "STO0\r";
}

void Sar81(Registro& c) {
    const QString v = c.Campo(3, 8);
    c.Pon(c.Sub(1, 1) + v);
}

void Qc300(Registro& c) {
    if (c.Largo() > 12) c.Pon(c.Campo(3, 10));
}

void St7dr(Registro& c) {
    if (c.Car(1) == 'X' || c.Car(1) == 'Y') c.Pon(c.Campo(2, 11));
}

void Chyjl(Registro& c) {
    if (c.Sub(11, 2).trimmed().toUpper() == "G") c.Pon(c.Campo(1, 10).trimmed());
}

void Pharm(Registro& c) {
    if (Registro::Valor(c.Sub(1, 5)) > 0) c.Pon(c.Campo(6, 8));
}

void Afiii(Registro& c) {
    const QChar p = c.Car(1);
    if (p == 'P' || p == 'V' || p == ' ') c.Pon(c.Campo(2, 6));
}

void Metbd(Registro& c) {
    if (Registro::Valor(c.r) > 0) c.Pon(c.r);
}

void Ohau2(Registro& c) {
    if (!c.r.trimmed().isEmpty()) c.Pon(c.r.trimmed());
}

void Barc1(Registro& c) {
    if (!c.r.contains("TT=") && !c.r.contains("C39")) c.Pon(c.r);
}

void Psion(Registro& c) { c.Pon(QuitaCaracter(c.r, 17)); }

void T8530(Registro& c) {
    QString v = c.Sub(2, 8);
    const qsizetype k = v.indexOf(',');
    if (k >= 0) v[k] = '.';
    if (Registro::Valor(v) > 0) c.Pon(v);
}

// Panasonic-style records: a unit field that must read MM or IN, then a positive value.
template <int DesdeU, int NU, int DesdeV, int NV>
void Pana(Registro& c) {
    const QString u = c.Sub(DesdeU, NU).trimmed().toUpper();
    if (u != "MM" && u != "IN") return;
    const QString v = c.Sub(DesdeV, NV).trimmed();
    if (Registro::Valor(v) > 0) c.Pon(v);
}

void Metpm(Registro& c) {
    if (int q = c.Pos("S  ")) c.Pon(c.Campo(q + 3, 9));
}

void Msics(Registro& c) {
    if (int q = c.Pos("S S")) c.Pon(c.Campo(q + 4, 10));
}

QString TextoDxd(Registro& c, int q) { return c.Car(q + 3) == '+' ? c.Campo(q + 4, 7) : c.Campo(q + 3, 8); }

void Dxd(Registro& c) {
    if (int q = c.Pos("PS=")) c.Pon(TextoDxd(c, q));
}

void Dxd2(Registro& c) {
    if (int q = c.Pos("PS=")) {
        const double v = c.Numero(TextoDxd(c, q));
        c.PonNumero(v / 14.696 * 760 / 25.4);
    }
}

void T9481(Registro& c) {
    if (int q = c.Pos(",0(")) c.PonNumero(c.Numero(c.Campo(q + 3, 6)) / 100);
}

void Sato1(Registro& c) { c.PonNumero(c.Numero(c.Campo(4, 4)) / 10); }

void Ishid(Registro& c) {
    if (c.Sub(1, 2) != "E2") return;
    const QTime t = c.e.Ahora.time();
    const int s = t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
    if (s % 600 <= 3) c.PonNumero(c.Numero(c.Campo(3, 5)) / 10);
}

// ---- several columns ----

void Rob803(Registro& c) {
    c.Pon(c.Campo(1, 6));
    c.Pon(c.Campo(10, 6));
    c.mueve = -1;
}

void Shim0(Registro& c) {
    c.Pon(c.Campo(1, 6));
    c.Pon(c.Campo(11, 6));
    c.mueve = -1;
}

void Xrite(Registro& c) {
    c.Pon(c.Campo(4, 7));
    c.Pon(c.Campo(14, 7));
    c.Pon(c.Campo(24, 7));
    c.mueve = -2;
}

// Comma fields 2..n of the record, the last one running to its end; nothing with fewer commas.
void Comas(Registro& c, int n) {
    const QStringList f = c.r.split(',');
    if (f.size() < n) return;
    for (int k = 1; k < n - 1; ++k) c.Pon(f[k]);
    c.Pon(f.mid(n - 1).join(','));
    c.mueve = -(n - 2);
}

void Lfpeak(Registro& c) { Comas(c, 3); }
void Lfplus(Registro& c) { Comas(c, 5); }

void Kscou(Registro& c) {
    int n = 0;
    for (const char* letra : {"X", "Y", "Z"})
        if (int q = c.Pos(letra)) {
            c.Pon(c.Campo(q + 2, 9));
            ++n;
        }
    if (n > 1) c.mueve = -(n - 1);
}

void Qmate(Registro& c) {
    if (c.Car(2) != ' ') return;
    const int n = int(RedondeoVB((c.Largo() - 18) / 11.0));
    if (n < 1) return c.Falla("registro corto");
    for (int k = 1; k <= n; ++k) c.PonColumna(c.e.Actual + k - 1, c.Campo(11 * k + 9, 10));
}

// ---- binary records ----

double Entero32(const QByteArray& b, int desde) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t(uint8_t(b[desde + k])) << (8 * k);
    return double(int32_t(u));
}

void Tload(Registro& c) {
    c.PonNumero(Entero32(c.bytes, 0) / 100000);
    c.PonNumero(Entero32(c.bytes, 4) / 100);
    c.PonNumero(Entero32(c.bytes, 8) / 100);
    c.mueve = -2;
}

int Byte(const QByteArray& b, int i) { return uint8_t(b[i]); }

void Bk725h(Registro& c) { c.PonNumero((std::min(Byte(c.bytes, 3), 3) * 256 + Byte(c.bytes, 4)) / 10.0); }
void Bk725t(Registro& c) { c.PonNumero((std::min(Byte(c.bytes, 5), 97) * 256 + Byte(c.bytes, 6)) / 10.0); }

// ---- channel-routed values ----

void Gport(Registro& c) {
    const int q = c.Pos(",");
    if (!q) return c.Pon(c.r);
    c.PonCanal(c.Sub(q + 1, 2), c.Sub(1, q - 1));
}

void Tp844(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Campo(3)); }
void Uwave(Registro& c) {
    const QString canal = c.Campo(6, 2);
    c.PonCanal(canal, c.Campo(8, 12));
}
void Mux10(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Car(4) == '+' ? c.Campo(5) : c.Campo(4)); }
void Mx8(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Campo(4), true); }
void Mx8n(Registro& c) { c.PonCanal(c.Sub(1, 2), General(c.Numero(c.Campo(4))), true); }
void Dmx42(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Campo(6, 9)); }

void Mux11(Registro& c) {
    const double v = c.Numero(c.Campo(4));
    if (!LecturaNumerica(c.col.Formu)) return c.Falla("factor de la columna sin número");
    c.PonCanal(c.Sub(1, 2), General(v * Registro::Valor(c.col.Formu)));
}

void Hx1(Registro& c) {
    const QString h = c.Campo(4, 8);
    if (h.size() < 8) return c.Falla("registro corto");
    uint32_t u = 0;
    for (QChar x : h)
        if (!std::isxdigit(x.unicode() < 128 ? x.unicode() : 0)) return c.Falla("hexadecimal no válido");
    for (int k = 0; k < 4; ++k) u |= h.mid(2 * k, 2).toUInt(nullptr, 16) << (8 * k);
    float f;
    std::memcpy(&f, &u, sizeof f);
    if (!std::isfinite(f)) return c.Falla("sin número");
    c.PonCanal(c.Sub(1, 2), (f < 0 ? "-" : "+") + FormatoVB(std::fabs(double(f)), "0000.0000"));
}

void Sylmux(Registro& c) {
    const int q = c.Pos("V");
    if (!q) return;
    c.PonCanal("0" + c.Sub(q + 1, 1), c.Car(q + 13) == '+' ? c.Campo(q + 14, 12) : c.Campo(q + 13, 13));
}

void Focus(Registro& c) {
    const int q = c.Pos("Nm");
    if (!q) return;
    const QString canal = Registro::Dos(c.Numero(c.Campo(q + 18, 2)));
    c.PonCanal(canal, c.Campo(q - 5, 5));
    c.PonCanal(canal, c.Campo(q + 32, 8));
}

void Focug(Registro& c) {
    if (int r = c.Pos("Canal")) c.m.CanalFocug = Registro::Dos(c.Numero(c.Campo(r + 9, 2)));
    if (int q = c.Pos("Nm")) {
        c.PonCanal(c.m.CanalFocug, c.Campo(q - 5, 5));
        c.PonCanal(c.m.CanalFocug, c.Campo(q + 24, 8));
    }
}

void Miran(Registro& c) {
    if (int r = c.Pos("*STRT")) c.m.CanalMiran = Registro::Dos(c.Numero(c.Campo(r + 6, 2)));
    if (int q = c.Pos("*CONC")) c.PonCanal(c.m.CanalMiran, c.Campo(q + 11, 8));
}

// Group 1 to 4 of a channel character; `tercero` is the third character of group 3.
int Grupo(QChar x, char tercero) {
    const char a = char(x.unicode() < 128 ? x.unicode() : 0);
    if (a == '0' || a == '1' || a == '3') return 1;
    if (a == '4' || a == '5' || a == '7') return 2;
    if (a == '8' || a == '9' || (a && a == tercero)) return 3;
    if (a == '<' || a == '=' || a == '?') return 4;
    return 0;
}

void Mig1(Registro& c) {
    const QChar c3 = c.Car(3);
    const int g = c3 == '0' ? Grupo(c.Car(7), ';') : c3 == '1' ? Grupo(c.Car(7), ':') : 0;
    if (!g) return c.Falla("canal desconocido");
    c.PonCanal(Registro::Dos((c3 == '1' ? 4 : 0) + g), c.Campo(10, 8));
}

void Mig2(Registro& c) {
    const QString id = c.Sub(1, 1);
    c.PonCanal(Registro::Dos(c.Numero(id)), c.Campo(3, 8));
}

void Mig4usb(Registro& c) {
    const QString canal = c.Campo(23, 2);
    c.PonCanal(canal, c.Car(6) == '+' ? c.Campo(7, 9) : c.Campo(6, 10));
}

void Mux40(Registro& c) {
    const QChar c2 = c.Car(2), c3 = c.Car(3), c4 = c.Car(4);
    if (!(c3 >= '0' && c3 <= '9')) return c.Falla("canal desconocido");
    const int v3 = c3.unicode() - '0';
    int base;   // 8 (v(c2) - 1) and its letters' equivalents, in groups of 8
    if (c2 >= '1' && c2 <= '9') base = c2.unicode() - '1';
    else if (c2 == 'A') base = 9;
    else if (c2 == 'B') base = 10;
    else if (c2 == 'C') base = 11;
    else return c.Falla("canal desconocido");
    int canal;
    if (c4 != '0') {
        const int g = Grupo(c.Car(7), ';');
        if (!g) return c.Falla("canal desconocido");
        canal = 8 * base + 4 * v3 + g;
    } else {
        canal = 2 * base + v3 + 1;
    }
    c.PonCanal(Registro::Dos(canal), c.Campo(10, 8));
}

void Todlr(Registro& c) {
    if (int q = c.Pos("NET", Qt::CaseInsensitive)) c.PonCanal(Registro::Dos(c.e.Puerto), c.Campo(q + 3, 7));
}

void Tdlrf(Registro& c) {
    const QString t = c.Sub(16, 2) + "-" + c.Sub(19, 2) + "-" + c.Sub(22, 4) + " " + c.Sub(7, 2) + ":" + c.Sub(10, 2);
    const QDateTime d = QDateTime::fromString(t, "dd-MM-yyyy hh:mm");
    if (!d.isValid()) return c.Falla("fecha no válida");
    c.fechaFila = TextoDeFecha(d);
    c.PonCanal(Registro::Dos(c.e.Puerto), c.Campo(1, 5));
}

void Serac(Registro& c) {
    const int r = c.Pos("fr no="), q = c.Pos("<we>");
    if (!r || !q) return;
    const QString canal = Registro::Dos(c.Numero(c.Sub(r + 7, 1)));
    c.PonCanal(canal, SoloNumeros(c.Campo(q + 4, 5)));
}

// ---- records that belong together ----

void And(Registro& c) {
    const std::optional<QString> segundo = c.Siguiente();
    if (!segundo) return c.Espera();
    if (c.r.trimmed() != "OL") c.Pon(*segundo);
}

void Pel10(Registro& c) {
    if (c.Sub(2, 2) != "00") c.Pon(c.Campo(2));
}

void Sylvad(Registro& c) {
    if (c.m.SaltaSiguiente) {
        c.m.SaltaSiguiente = false;
        return;
    }
    c.Pon(c.r);
    if (c.serie) c.envia = "?\r";
    c.m.SaltaSiguiente = true;
}

void Dl10(Registro& c) {
    if (c.r == "8" || c.r.startsWith("90")) {
        c.cierra = c.serie;
        c.mueve = 1;
        return;
    }
    c.Pon(c.Campo(1, 8));
}

void D3000(Registro& c) {
    if (int q = c.Pos("Fecha")) {
        static const QString meses = "EneFebMarAbrMayJunJulAgoSepOctNovDic";
        const QString mes = c.Sub(q + 10, 3);
        const qsizetype k = mes.size() == 3 ? meses.indexOf(mes) : -1;
        const int n = k >= 0 && k % 3 == 0 ? int(k / 3) + 1 : 0;
        c.m.FechaD3000 = c.Sub(q + 14, 2) + "-" + Registro::Dos(n) + "-" + c.Sub(q + 26, 4);
        c.m.HoraD3000 = c.Sub(q + 17, 2) + ":" + c.Sub(q + 20, 2);
        return;
    }
    if (c.Pos("@")) {
        c.m.ClaveD3000 = c.Sub(2, 6).trimmed();
        return;
    }
    if (c.Pos(QString(QChar(27)) + "2") || c.Pos("Identificacion")) return;
    int destino = 0;
    const auto& cols = *c.e.Columnas;
    for (size_t j = 1; j < cols.size() && !destino; ++j)
        if (!c.m.ClaveD3000.isEmpty() && cols[j].Clave.trimmed() == c.m.ClaveD3000) destino = int(j);
    if (!destino) return;
    const QString ft = (c.m.FechaD3000 + " " + c.m.HoraD3000).trimmed();
    QString fecha;
    if (!ft.isEmpty()) {
        const QDateTime d = LeeFecha(ft);
        if (!d.isValid()) return c.Falla("fecha no válida");
        fecha = TextoDeFecha(d);
    }
    // The record, then what follows each of its blanks; a record of more pieces than any
    // reading has is not one.
    constexpr int kPiezas = 64;
    if (c.r.count(' ') >= kPiezas) return c.Falla("registro demasiado largo");
    for (qsizetype desde = 0;;) {
        const QString resto = c.r.mid(desde);
        if (!resto.trimmed().isEmpty()) c.PonColumna(destino, resto, fecha);
        const qsizetype b = c.r.indexOf(' ', desde);
        if (b < 0) break;
        desde = b + 1;
    }
}

void Dp3dx(Registro& c) {
    if (!c.r.startsWith("Y02")) return;
    const QString v = c.Campo(10, 9);
    const QString a2 = c.Sub(25, 2);
    const QString anio = (Registro::Valor(a2) >= 80 ? "19" : "20") + a2;
    const QString t = c.Sub(22, 2) + "-" + c.Sub(19, 2) + "-" + anio + " " + c.Sub(28, 2) + ":" + c.Sub(31, 2);
    QDateTime d = LeeFecha(t);
    if (!d.isValid()) d = c.e.Ahora;
    c.Pon(v, TextoDeFecha(d));
}

void Dm510(Registro& c) {
    const QStringList f = c.r.split(',');
    if (f.size() < 6) return c.Falla("registro corto");
    if (f[0].trimmed() == "Date") return;
    if (!f[0].trimmed().isEmpty()) c.m.Dm510Fecha = f[0].trimmed();
    if (!f[1].trimmed().isEmpty()) c.m.Dm510Hora = f[1].trimmed();
    if (!f[3].trimmed().isEmpty()) c.m.Dm510Operador = f[3].trimmed();
    QString fecha;
    if (!c.m.Dm510Fecha.isEmpty()) {
        const QDateTime d = LeeFecha(c.m.Dm510Fecha + " " + c.m.Dm510Hora);
        if (!d.isValid()) return c.Falla("fecha no válida");
        fecha = TextoDeFecha(d);
    }
    c.Pon(f.mid(5).join(','), fecha, c.m.Dm510Operador);
}

void Ignora(Registro&) {}

const QHash<QString, Decodificador>& Tabla() {
    static const QHash<QString, Decodificador> t = {
        {"SARE2", {Fijo<10, 10>}},   {"ARITE", {Fijo<14, 8>}},   {"RTDIG", {Fijo<18, 7>}},
        {"MARP1", {Fijo<19, 8>}},    {"SAR81", {Sar81}},         {"SARMC", {Sar81}},
        {"QC300", {Qc300}},          {"QCIII", {Qc300}},         {"ST7DR", {St7dr}},
        {"CHYJL", {Chyjl}},          {"PHARM", {Pharm}},         {"AFIII", {Afiii}},
        {"METBD", {Metbd}},          {"OHAU2", {Ohau2}},         {"BARC1", {Barc1}},
        {"PSION", {Psion}},          {"T8530", {T8530}},         {"PANA1", {Pana<22, 4, 11, 8>}},
        {"PANA2", {Pana<22, 2, 14, 7>}}, {"PANA3", {Pana<38, 2, 25, 7>}}, {"METPM", {Metpm}},
        {"MSICS", {Msics}},          {"DXD", {Dxd}},             {"DXD2", {Dxd2}},
        {"T9481", {T9481}},          {"SATO1", {Sato1}},         {"ISHID", {Ishid}},
        {"XTHM1", {Xthm1}},
        {"ROB803", {Rob803}},        {"SHIM0", {Shim0}},         {"XRITE", {Xrite}},
        {"LFPEAK", {Lfpeak}},        {"LFPLUS", {Lfplus}},       {"KSCOU", {Kscou}},
        {"KSTEC", {Kscou}},          {"QMATE", {Qmate}},
        {"TLOAD", {Tload, 12}},      {"BK725H", {Bk725h, 5}},    {"BK725T", {Bk725t, 7}},
        {"GPORT", {Gport}},          {"TP844", {Tp844}},         {"UWAVE", {Uwave}},
        {"MUX10", {Mux10}},          {"DP1HS", {Mux10}},         {"DMX2B", {Mux10}},
        {"DMX2C", {Mux10}},          {"VERSA", {Mux10}},         {"MX8S", {Mux10}},
        {"MX8", {Mx8}},              {"MX8DL", {Mx8}},           {"MX8N", {Mx8n}},
        {"DMX4-2", {Dmx42}},         {"MUX11", {Mux11}},         {"HX1", {Hx1}},
        {"SYLMUX", {Sylmux}},        {"SYLSWI", {Sylmux}},       {"FOCUS", {Focus}},
        {"FOCUG", {Focug}},          {"MIRAN", {Miran}},         {"MIG-1", {Mig1}},
        {"MIG-2", {Mig2}},           {"MX110", {Mig2}},          {"MX200", {Mig2}},
        {"MIG-4USB", {Mig4usb}},     {"MIG-8USB", {Mig4usb}},    {"MUX40", {Mux40}},
        {"TODLR", {Todlr}},          {"TDLRF", {Tdlrf}},         {"SERAC", {Serac}},
        {"AND", {And}},              {"PEL10", {Pel10}},         {"SYLVAD", {Sylvad}},
        {"DL-10", {Dl10}},           {"D3000", {D3000}},         {"DP3DX", {Dp3dx}},
        {"DP7", {Dp3dx}},            {"DM510", {Dm510}},         {"METDP", {Ignora}},
        {"MUXBT", {Ignora}},         {"DMYTE", {Ignora}},
    };
    return t;
}

}  // namespace

const Decodificador& DecodificadorDe(const QString& codigo) {
    static const Decodificador generico{Generico};
    const auto& t = Tabla();
    auto it = t.constFind(codigo);
    return it == t.constEnd() ? generico : *it;
}

QStringList CodigosConDecodificador() {
    QStringList r = Tabla().keys();
    r.sort();
    return r;
}

}  // namespace kstr::equipos
