/*
 * Maps each device code to a rule for the main program and one for the station, and holds those
 * rules. The caller looks the rule up and runs it on a Registro, which wraps one record and
 * collects the outcome: values with their destination, a failure text, a note, and requests such
 * as text to send. A failure does not stop a rule, so the caller must look at motivo before it
 * uses the values. Rules that depend on earlier records keep their state in the port's memory,
 * reached through m.
 */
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
                   std::function<std::optional<QString>()> sig, Programa prog)
    : r(std::move(texto)), bytes(b), e(en), puerto(p), m(p.Memoria),
      col(en.Columnas && en.Actual >= 1 && size_t(en.Actual) < en.Columnas->size() ? &(*en.Columnas)[size_t(en.Actual)]
                                                                                : nullptr),
      serie(s), programa(prog), siguiente_(std::move(sig)) {}

// Positions count from 1 and n = -1 means up to the end. A start outside the record gives an empty
// text and no failure, so rules use this for fields they only test. A piece cut by the end comes
// back shorter.
QString Registro::Sub(int desde, int n) const {
    if (desde < 1 || desde > r.size() || n == 0 || n < -1) return {};
    return r.mid(desde - 1, n);
}

// Same positions as Sub, but a start outside the record fails it. Only the start is checked: with
// 6 characters, Campo(5, 4) returns the last two and does not fail.
QString Registro::Campo(int desde, int n) {
    if (desde < 1 || desde > r.size() || n < -1) {
        Falla("registro corto");
        return {};
    }
    return r.mid(desde - 1, n);
}

// Outside the record this is a null character, which equals none of the characters the rules
// compare, so they need no length check first.
QChar Registro::Car(int i) const { return i >= 1 && i <= r.size() ? r[i - 1] : QChar(); }

// Returns 0 when the text is not found, which lets rules write "if (int q = c.Pos(...))".
int Registro::Pos(const QString& s, Qt::CaseSensitivity cs) const { return int(r.indexOf(s, 0, cs)) + 1; }

// Leaves the number in s[i, fin), starting the search at the caller's i. For "1.2.3" the run is
// "1.2" when a second point ends it; otherwise the text is refused and fin is left as it was.
bool CorridaNumerica(const QString& s, qsizetype& i, qsizetype& fin, bool segundoPuntoTermina) {
    const qsizetype n = s.size();
    while (i < n && s[i].isSpace()) ++i;
    qsizetype k = i;
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    bool digito = false, punto = false;
    for (; k < n; ++k) {
        const QChar c = s[k];
        // Compared with ASCII digits rather than isDigit, so digits of other scripts end the run.
        if (c >= '0' && c <= '9') digito = true;
        else if ((c == '.' || c == ',') && !punto) punto = true;
        else if ((c == '.' || c == ',') && !segundoPuntoTermina) return false;
        else break;
    }
    // The exponent counts only with a digit of its own: "1E3" is 1000, "1E" and "1Ex" are 1.
    if (digito && k < n && (s[k] == 'e' || s[k] == 'E')) {
        qsizetype e = k + 1;
        if (e < n && (s[e] == '+' || s[e] == '-')) ++e;
        if (e < n && s[e] >= '0' && s[e] <= '9') {
            while (e < n && s[e] >= '0' && s[e] <= '9') ++e;
            k = e;
        }
    }
    fin = k;
    return digito;
}

std::optional<double> Registro::NumeroFinito(const QString& s, bool segundoPuntoTermina) {
    qsizetype i = 0, fin = 0;
    if (!CorridaNumerica(s, i, fin, segundoPuntoTermina)) return std::nullopt;
    QString t = s.mid(i, fin - i);
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Text without a number counts as 0, so a rule's test "Valor(...) > 0" turns away blanks as well
// as zero and negative values.
double Registro::Valor(const QString& s) { return NumeroFinito(s).value_or(0); }

// The 0 returned on failure lets the rule's arithmetic go on; motivo is what tells it from a real
// zero.
double Registro::Numero(const QString& s) {
    if (!LecturaNumerica(s)) {
        Falla("sin número");
        return 0;
    }
    return Valor(s);
}

// At least two digits, with the sign outside them: 3 gives "03", -3 gives "-03", 120 gives "120".
// The clamp keeps llround within the range of long long.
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

// An infinite or NaN result fails the record instead of being written as text.
void Registro::PonNumero(double v) {
    if (!std::isfinite(v)) return Falla("sin número");
    Pon(FormatoVB(v, QString()));
}

// Several values of one record: at the station the k-th goes to channel k, so 2 becomes "02"; in
// the main program k is ignored and the order of the calls counts.
void Registro::PonEn(int k, const QString& v) {
    if (Estacion()) PonCanal(Dos(k), v);
    else Pon(v);
}

void Registro::PonNumeroEn(int k, double v) {
    if (!std::isfinite(v)) return Falla("sin número");
    PonEn(k, FormatoVB(v, QString()));
}

void Registro::PonColumna(int columna, const QString& v, const QString& fecha) {
    ValorLeido x;
    x.Valor = v;
    x.Destino = ValorLeido::Destino::Columna;
    x.Columna = columna;
    x.Fecha = fecha;
    valores.push_back(std::move(x));
}

// The station treats both destinations alike; the difference is for the main program.
void Registro::PonCanal(const QString& canal, const QString& v, bool comoTexto) {
    ValorLeido x;
    x.Valor = v;
    x.Destino = comoTexto ? ValorLeido::Destino::CanalTexto : ValorLeido::Destino::Canal;
    x.Canal = canal;
    valores.push_back(std::move(x));
}

// The first failure is kept because later ones often follow from it: a short Campo returns an
// empty text, and if Numero then refuses that, motivo still says "registro corto".
void Registro::Falla(const char* m) {
    if (motivo.isEmpty()) motivo = QString::fromUtf8(m);
}

// Unlike Falla, a note leaves the values valid.
void Registro::Nota(const char* m) {
    if (nota.isEmpty()) nota = QString::fromUtf8(m);
}

// No source and no record yet look the same to the rule: both give none.
std::optional<QString> Registro::Siguiente() { return siguiente_ ? siguiente_() : std::nullopt; }

// ---- rules ----

namespace {

QString General(double v) { return FormatoVB(v, QString()); }

// Date-time of a text the devices write ("25-12-2024 14:30" and the forms settings use).
QDateTime LeeFecha(const QString& s) {
    // The result may still be invalid, so each caller checks it before writing it as a date.
    QDateTime d = FechaDeTexto(s);
    if (!d.isValid()) d = QDateTime::fromString(s.trimmed(), "d-M-yyyy H:mm");
    return d;
}

// A fixed field of the record.
template <int Desde, int N>
void Fijo(Registro& c) {
    c.Pon(c.Campo(Desde, N));
}

// Also the default rule for codes without one: the text from the port's start position to the end
// of the record.
void Generico(Registro& c) { c.Pon(c.Campo(c.puerto.InicioPuerto)); }

void Xthm1(Registro& c) {
    Generico(c);
    if (c.serie) c.envia = "STO0\r";
}

// Character 2 is left out: "- 00012.34" gives "-00012.34".
void Sar81(Registro& c) {
    const QString v = c.Campo(3, 8);
    c.Pon(c.Sub(1, 1) + v);
}

// Records of 12 characters or fewer are passed over without a failure.
void Qc300(Registro& c) {
    if (c.Largo() > 12) c.Pon(c.Campo(3, 10));
}

void St7dr(Registro& c) {
    if (c.Car(1) == 'X' || c.Car(1) == 'Y') c.Pon(c.Campo(2, 11));
}

// The unit must be "G" alone, so a weight in "KG" gives no value.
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

// The number is only a test; the value handed on is the whole record with whatever surrounds the
// number.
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
    // Sub rather than Campo, so a short record is ignored and does not fail.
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
    // The marker has three characters and one more is skipped after it, so the value starts at q +
    // 4.
    if (int q = c.Pos("S S")) c.Pon(c.Campo(q + 4, 10));
}

// A leading plus is dropped and seven characters follow it; otherwise eight are taken, which
// leaves room for a minus. "PS=+14.6960" gives "14.6960".
QString TextoDxd(Registro& c, int q) { return c.Car(q + 3) == '+' ? c.Campo(q + 4, 7) : c.Campo(q + 3, 8); }

void Dxd(Registro& c) {
    if (int q = c.Pos("PS=")) c.Pon(TextoDxd(c, q));
}

void Dxd2(Registro& c) {
    if (int q = c.Pos("PS=")) {
        const double v = c.Numero(TextoDxd(c, q));
        // 14.696 becomes 760 and then 760 / 25.4, about 29.92.
        c.PonNumero(v / 14.696 * 760 / 25.4);
    }
}

void T9481(Registro& c) {
    // Six characters after the marker, in hundredths: ",0(001234" gives 12.34.
    if (int q = c.Pos(",0(")) c.PonNumero(c.Numero(c.Campo(q + 3, 6)) / 100);
}

void Sato1(Registro& c) { c.PonNumero(c.Numero(c.Campo(4, 4)) / 10); }

// The time of day in whole seconds, rounded.
int SegundoDelDia(const Registro& c) {
    // Rounding can reach 86400 in the last half second of the day; the remainder brings it back to
    // 0. An invalid clock also counts as 0.
    const QTime t = c.e.Ahora.time();
    return t.isValid() ? int(std::lround(t.msecsSinceStartOfDay() / 1000.0)) % 86400 : 0;
}

void Ishid(Registro& c) {
    if (c.Sub(1, 2) != "E2") return;
    // Taken only in seconds 0 to 3 of each ten minutes: 12:10:02 is second 43802, remainder 2, and
    // counts; at 12:10:04 the record is ignored.
    if (SegundoDelDia(c) % 600 <= 3) c.PonNumero(c.Numero(c.Campo(3, 5)) / 10);
}

// ---- several columns ----

void Rob803(Registro& c) {
    c.Pon(c.Campo(1, 6));
    c.Pon(c.Campo(10, 6));
    // mueve is minus the number of values after the first, here one. The station's decoder does
    // not read it.
    c.mueve = -1;
}

void Shim0(Registro& c) {
    c.Pon(c.Campo(1, 6));
    c.Pon(c.Campo(11, 6));
    c.mueve = -1;
}

void Xrite(Registro& c) {
    c.PonEn(1, c.Campo(4, 7));
    c.PonEn(2, c.Campo(14, 7));
    c.PonEn(3, c.Campo(24, 7));
    c.mueve = -2;
}

// Comma fields 2..n of the record, the last one running to its end; nothing with fewer commas.
void Comas(Registro& c, int n) {
    const QStringList f = c.r.split(',');
    if (f.size() < n) return;
    // With n = 3, "a,b,c,d" gives "b" and "c,d", and mueve becomes -1.
    for (int k = 1; k < n - 1; ++k) c.Pon(f[k]);
    c.Pon(f.mid(n - 1).join(','));
    c.mueve = -(n - 2);
}

void Lfpeak(Registro& c) { Comas(c, 3); }
void Lfplus(Registro& c) { Comas(c, 5); }

void Kscou(Registro& c) {
    int n = 0, k = 0;
    // k advances for absent letters too, so at the station a record with only "Z" still goes to
    // channel 03.
    for (const char* letra : {"X", "Y", "Z"})
        if (++k; int q = c.Pos(letra)) {
            c.PonEn(k, c.Campo(q + 2, 9));
            ++n;
        }
    if (n > 1) c.mueve = -(n - 1);
}

void Qmate(Registro& c) {
    if (c.Car(2) != ' ') return;
    // Each value takes 11 characters after a fixed part: 51 characters give (51 - 18) / 11 = 3
    // values, starting at 20, 31 and 42.
    const int n = int(RedondeoVB((c.Largo() - 18) / 11.0));
    if (n < 1) return c.Falla("registro corto");
    for (int k = 1; k <= n; ++k) {
        const QString v = c.Campo(11 * k + 9, 10);
        // The station puts all of them on channel 01, while the main program spreads them over the
        // columns from the current one on.
        if (c.Estacion()) c.Pon(v);
        else c.PonColumna(c.e.Actual + k - 1, v);
    }
}

// ---- binary records ----

double Entero32(const QByteArray& b, int desde) {
    // Low byte first, built unsigned and then read as signed, so four FF bytes give -1. The caller
    // must make sure that desde + 3 is inside the array.
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t(uint8_t(b[desde + k])) << (8 * k);
    return double(int32_t(u));
}

void Tload(Registro& c) {
    // Reads bytes 0 to 11, which is why the table asks for 12; changing an offset here means
    // changing that number too.
    c.PonNumeroEn(1, Entero32(c.bytes, 0) / 100000);
    c.PonNumeroEn(2, Entero32(c.bytes, 4) / 100);
    c.PonNumeroEn(3, Entero32(c.bytes, 8) / 100);
    c.mueve = -2;
}

// char may be signed; the cast keeps the result in 0 to 255.
int Byte(const QByteArray& b, int i) { return uint8_t(b[i]); }

// The high byte is capped at 3, so the largest result is (3 * 256 + 255) / 10 = 102.3. Bytes 1 and
// 44 give 30.0.
void Bk725h(Registro& c) { c.PonNumero((std::min(Byte(c.bytes, 3), 3) * 256 + Byte(c.bytes, 4)) / 10.0); }
void Bk725t(Registro& c) { c.PonNumero((std::min(Byte(c.bytes, 5), 97) * 256 + Byte(c.bytes, 6)) / 10.0); }

// ---- channel-routed values ----

void Gport(Registro& c) {
    // "12.5,03" is value "12.5" on channel "03"; without a comma the whole record is a value with
    // no channel.
    const int q = c.Pos(",");
    if (!q) return c.Pon(c.r);
    c.PonCanal(c.Sub(q + 1, 2), c.Sub(1, q - 1));
}

void Tp844(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Campo(3)); }
void Uwave(Registro& c) {
    const QString canal = c.Campo(6, 2);
    c.PonCanal(canal, c.Campo(8, 12));
}
// A plus in position 4 is skipped but a minus is kept: "01A+12.5" gives "12.5" on channel 01.
void Mux10(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Car(4) == '+' ? c.Campo(5) : c.Campo(4)); }
void Mx8(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Campo(4), true); }
// Unlike Mx8, the text must hold a number, and the value is written anew from it.
void Mx8n(Registro& c) { c.PonCanal(c.Sub(1, 2), General(c.Numero(c.Campo(4))), true); }
void Dmx42(Registro& c) { c.PonCanal(c.Sub(1, 2), c.Campo(6, 9)); }

void Mux11(Registro& c) {
    const double v = c.Numero(c.Campo(4));
    // The factor comes from the current column's Formu. The station passes no columns, and its
    // entry for this code uses Mx8n instead.
    const QString factor = c.col ? c.col->Formu : QString();
    if (!LecturaNumerica(factor)) return c.Falla("factor de la columna sin número");
    c.PonCanal(c.Sub(1, 2), General(v * Registro::Valor(factor)));
}

void Hx1(Registro& c) {
    const QString h = c.Campo(4, 8);
    if (h.size() < 8) return c.Falla("registro corto");
    uint32_t u = 0;
    for (QChar x : h)
        if (!std::isxdigit(x.unicode() < 128 ? x.unicode() : 0)) return c.Falla("hexadecimal no válido");
    // The digits are the bytes of a float, lowest first: "0000C841" builds 0x41C80000, which is
    // 25.0. They are checked beforehand because toUInt would silently return 0 for a bad pair.
    for (int k = 0; k < 4; ++k) u |= h.mid(2 * k, 2).toUInt(nullptr, 16) << (8 * k);
    float f;
    std::memcpy(&f, &u, sizeof f);
    // Some bit patterns are infinity or NaN even when all eight digits are valid.
    if (!std::isfinite(f)) return c.Falla("sin número");
    c.PonCanal(c.Sub(1, 2), (f < 0 ? "-" : "+") + FormatoVB(std::fabs(double(f)), "0000.0000"));
}

void Sylmux(Registro& c) {
    const int q = c.Pos("V");
    if (!q) return;
    // The channel is the single digit after "V", padded to two characters. The value starts 13
    // characters after "V", one later when a plus stands there.
    c.PonCanal("0" + c.Sub(q + 1, 1), c.Car(q + 13) == '+' ? c.Campo(q + 14, 12) : c.Campo(q + 13, 13));
}

void Focus(Registro& c) {
    const int q = c.Pos("Nm");
    if (!q) return;
    // Going through a number evens out the channel's form: "7" and "07" both give "07".
    const QString canal = Registro::Dos(c.Numero(c.Campo(q + 18, 2)));
    c.PonCanal(canal, c.Campo(q - 5, 5));
    c.PonCanal(canal, c.Campo(q + 32, 8));
}

void Focug(Registro& c) {
    // The channel and its values may come in different records, so the channel stays in the port's
    // memory until another "Canal" replaces it. It is read first, so that a record with both parts
    // uses its own channel.
    if (int r = c.Pos("Canal")) c.m.CanalFocug = Registro::Dos(c.Numero(c.Campo(r + 9, 2)));
    if (int q = c.Pos("Nm")) {
        c.PonCanal(c.m.CanalFocug, c.Campo(q - 5, 5));
        c.PonCanal(c.m.CanalFocug, c.Campo(q + 24, 8));
    }
}

void Miran(Registro& c) {
    // Works like Focug: "*STRT" sets the channel that later "*CONC" records use.
    if (int r = c.Pos("*STRT")) c.m.CanalMiran = Registro::Dos(c.Numero(c.Campo(r + 6, 2)));
    if (int q = c.Pos("*CONC")) c.PonCanal(c.m.CanalMiran, c.Campo(q + 11, 8));
}

// Group 1 to 4 of a channel character; `tercero` is the third character of group 3.
int Grupo(QChar x, char tercero) {
    // Characters outside ASCII become 0, which belongs to no group; the result 0 tells the caller
    // that the channel is unknown.
    const char a = char(x.unicode() < 128 ? x.unicode() : 0);
    if (a == '0' || a == '1' || a == '3') return 1;
    if (a == '4' || a == '5' || a == '7') return 2;
    if (a == '8' || a == '9' || (a && a == tercero)) return 3;
    if (a == '<' || a == '=' || a == '?') return 4;
    return 0;
}

// The third status of group 3 of module "1" is ":" in the main program's capture, ";" at the
// station, as for module "0".
template <char Tercero1>
void Mig1(Registro& c) {
    const QChar c3 = c.Car(3);
    const int g = c3 == '0' ? Grupo(c.Car(7), ';') : c3 == '1' ? Grupo(c.Car(7), Tercero1) : 0;
    if (!g) return c.Falla("canal desconocido");
    // Module "1" adds four channels: a 5 in position 7 is group 2, so channel 02 for module "0"
    // and 06 for module "1".
    c.PonCanal(Registro::Dos((c3 == '1' ? 4 : 0) + g), c.Campo(10, 8));
}

void Mig2(Registro& c) {
    const QString id = c.Sub(1, 1);
    c.PonCanal(Registro::Dos(c.Numero(id)), c.Campo(3, 8));
}

void Mig4usb(Registro& c) {
    const QString canal = c.Campo(23, 2);
    // Both branches end at position 15; only a plus is cut away.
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
        // With 2, 1 and 1 in positions 2 to 4 and group 2, the channel is 8 * 1 + 4 * 1 + 2 = 14.
        canal = 8 * base + 4 * v3 + g;
    } else {
        // The form with "0" in position 4 has two channels per step of base: 2 and 1 in positions
        // 2 and 3 give 2 * 1 + 1 + 1 = 4.
        canal = 2 * base + v3 + 1;
    }
    c.PonCanal(Registro::Dos(canal), c.Campo(10, 8));
}

void Todlr(Registro& c) {
    // The record names no channel, so the port's number serves as one.
    if (int q = c.Pos("NET", Qt::CaseInsensitive)) c.PonCanal(Registro::Dos(c.e.Puerto), c.Campo(q + 3, 7));
}

void Tdlrf(Registro& c) {
    const QString t = c.Sub(16, 2) + "-" + c.Sub(19, 2) + "-" + c.Sub(22, 4) + " " + c.Sub(7, 2) + ":" + c.Sub(10, 2);
    const QDateTime d = QDateTime::fromString(t, "dd-MM-yyyy hh:mm");
    if (!d.isValid()) return c.Falla("fecha no válida");
    // fechaFila is the date for values that carry none of their own, as the one below.
    c.fechaFila = TextoDeFecha(d);
    c.PonCanal(Registro::Dos(c.e.Puerto), c.Campo(1, 5));
}

void Serac(Registro& c) {
    const int r = c.Pos("fr no="), q = c.Pos("<we>");
    if (!r || !q) return;
    // One character between "fr no=" and the digit is skipped.
    const QString canal = Registro::Dos(c.Numero(c.Sub(r + 7, 1)));
    c.PonCanal(canal, SoloNumeros(c.Campo(q + 4, 5)));
}

// ---- records that belong together ----

void And(Registro& c) {
    const std::optional<QString> segundo = c.Siguiente();
    // Without the next record the rule asks to wait; the station then keeps this one and runs the
    // rule again when another arrives. An "OL" in the first record discards the second with it.
    if (!segundo) return c.Espera();
    if (c.r.trimmed() != "OL") c.Pon(*segundo);
}

void Pel10(Registro& c) {
    if (c.Sub(2, 2) != "00") c.Pon(c.Campo(2));
}

void Sylvad(Registro& c) {
    // Records are taken in turns: one gives a value and the next is dropped, whether or not the
    // link is serial. Only the "?" depends on serie.
    if (c.m.SaltaSiguiente) {
        c.m.SaltaSiguiente = false;
        return;
    }
    c.Pon(c.r);
    if (c.serie) c.envia = "?\r";
    c.m.SaltaSiguiente = true;
}

void Dl10(Registro& c) {
    // An end record gives no value; the port is closed only on a serial link.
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
        // Only matches at a multiple of 3 are whole month names: "Mar" is at 6, so month 3, while
        // "neF" at 1 is refused. An unknown month becomes "00", which shows up as a failure only
        // when a value needs the date.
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
    // Columnas must be set here; the station, which passes none, ignores this code.
    const auto& cols = *c.e.Columnas;
    for (size_t j = 1; j < cols.size() && !destino; ++j)
        if (!c.m.ClaveD3000.isEmpty() && cols[j].Clave.trimmed() == c.m.ClaveD3000) destino = int(j);
    // Values for a key that no column has are dropped without a failure. Column 0 is not searched,
    // and the first match wins.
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
    // "A B C" gives "A B C", "B C" and "C", all for the same column and with the same date. Blank
    // remainders are left out.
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
    // Two-digit years from 80 up belong to 19xx: "85" is 1985 and "24" is 2024.
    const QString anio = (Registro::Valor(a2) >= 80 ? "19" : "20") + a2;
    // Two digits each, read directly; other forms as dates are read elsewhere.
    const auto dos = [&](int desde) {
        const QString x = c.Sub(desde, 2);
        return x.size() == 2 && x[0].isDigit() && x[1].isDigit() ? x.toInt() : -1;
    };
    // dos returns -1 for anything but two digits, which makes the date or the time invalid and
    // leads to the second attempt below.
    const QDate dia(anio.toInt(), dos(19), dos(22));
    const QTime hora(dos(28), dos(31));
    if (dia.isValid() && hora.isValid())
        return c.Pon(v, QString::asprintf("%04d-%02d-%02d %02d:%02d:00", dia.year(), dia.month(), dia.day(), hora.hour(),
                                          hora.minute()));
    const QString t = c.Sub(22, 2) + "-" + c.Sub(19, 2) + "-" + anio + " " + c.Sub(28, 2) + ":" + c.Sub(31, 2);
    QDateTime d = LeeFecha(t);
    if (!d.isValid()) {
        // The main program takes today silently; the station says so in its monitor.
        if (c.Estacion()) c.Nota("fecha no válida, hora del reloj");
        d = c.e.Ahora;
    }
    // If the clock is invalid too, the value goes out without a date.
    c.Pon(v, d.isValid() ? TextoDeFecha(d) : QString());
}

void Dm510(Registro& c) {
    const QStringList f = c.r.split(',');
    // The value starts at the sixth field, so fewer fields cannot hold one.
    if (f.size() < 6) return c.Falla("registro corto");
    if (f[0].trimmed() == "Date") return;
    if (c.Estacion()) {
        // At the station a record without its own date is stamped by the clock, and says so;
        // it never takes the date of another record.
        if (f[0].trimmed().isEmpty()) {
            c.Nota("fecha vacía, hora del reloj");
            return c.Pon(f.mid(5).join(','), c.e.Ahora.isValid() ? TextoDeFecha(c.e.Ahora) : QString());
        }
        const QDateTime d = LeeFecha(f[0].trimmed() + " " + f[1].trimmed());
        if (!d.isValid()) return c.Falla("fecha no válida");
        return c.Pon(f.mid(5).join(','), TextoDeFecha(d));
    }
    // In the main program a blank date, time or operator keeps the last one seen on the port, so
    // these must be stored before the date is built.
    if (!f[0].trimmed().isEmpty()) c.m.Dm510Fecha = f[0].trimmed();
    if (!f[1].trimmed().isEmpty()) c.m.Dm510Hora = f[1].trimmed();
    if (!f[3].trimmed().isEmpty()) c.m.Dm510Operador = f[3].trimmed();
    QString fecha;
    if (!c.m.Dm510Fecha.isEmpty()) {
        const QDateTime d = LeeFecha(c.m.Dm510Fecha + " " + c.m.Dm510Hora);
        if (!d.isValid()) return c.Falla("fecha no válida");
        fecha = TextoDeFecha(d);
    }
    // The fields from the sixth on are joined again, so a value written "12,5" comes back whole.
    c.Pon(f.mid(5).join(','), fecha, c.m.Dm510Operador);
}

void Ignora(Registro&) {}

// ---- the station's own rules ----

void Entero(Registro& c) { c.Pon(c.r); }

void Ab520(Registro& c) { c.Pon(c.Campo(2)); }

void Alpha(Registro& c) {
    if (c.Car(1) != 'A') c.Pon(c.Campo(2));
}

template <int Divisor>
void Tap(Registro& c) {
    // "1234" gives 12.34 with divisor 100 and 1.234 with 1000.
    c.PonNumero(c.Numero(c.r) / Divisor);
}

void Braun(Registro& c) {
    // A record starting with "T" resets the sequence and can still bring a value of its own.
    if (c.Car(1) == 'T') c.reinicia = true;
    const QString v = c.Sub(2, 8);
    if (!v.trimmed().isEmpty()) c.Pon(v);
}

// A number of the port's description after `clave` ("S=5 P=300"), or `defecto`.
double ParametroDescripcion(const Registro& c, const char* clave, double defecto) {
    // clave must be two characters long, since the number is read two after its start. In "S=5
    // P=300" the blank ends the 5. A key with no number after it gives 0, not defecto.
    const qsizetype q = c.descripcion.indexOf(QLatin1String(clave));
    return q < 0 ? defecto : Registro::Valor(c.descripcion.mid(q + 2));
}

// Records taken only within the first S seconds of every period of P seconds of the day.
void Dp310(Registro& c) {
    const double w = ParametroDescripcion(c, "S=", 5), t = ParametroDescripcion(c, "P=", 300);
    // The clamp keeps llround in range, and the remainder below cannot take a period of 0.
    const long long periodo = std::llabs(std::llround(std::clamp(t, -1e9, 1e9)));
    if (periodo == 0) return c.Falla("período P=0 en la descripción del puerto");
    // With S=5 and P=300, 08:05:03 is second 29103, remainder 3, and is taken; at 08:05:05 the
    // remainder is 5 and the record is ignored.
    if (double(SegundoDelDia(c) % periodo) >= std::round(w)) return;
    if (!c.r.startsWith("*T1/570")) return;
    c.reinicia = true;
    QString b = c.r;
    if (b.endsWith("\r\n")) b.chop(2);
    // The two characters after the seven of the header are skipped as well; empty pieces give no
    // reading.
    for (const QString& f : b.mid(9).split(','))
        if (!f.isEmpty()) c.Pon(f);
}

void Mx8d(Registro& c) {
    const QString canal = c.Sub(1, 2), v = c.Sub(4);
    // A record without a point is passed over.
    if ((canal + v).contains('.')) c.PonCanal(canal, v);
}

// A weighing indicator: "A" asks for the parameters of its channel, "B" brings two values.
template <int Mas>
void Gse(Registro& c) {
    // The clamp bounds the conversion to int. Mas shifts the channel: "A04" asks for channel 5
    // with Gse<1> and for 4 with Gse<0>, while marcado stays "04".
    const int n = int(std::clamp(Registro::Valor(c.Sub(2, 2)), -9.0, 99.0)) + Mas;
    if (c.Car(1) == 'A') {
        c.pideParametros = true;
        c.canalParametros = n;
        c.marcado = c.Sub(2, 2);
        return;
    }
    if (c.Car(1) != 'B') return;
    const qsizetype a = c.r.indexOf(','), b = a < 0 ? -1 : c.r.indexOf(',', a + 1);
    if (b < 0) return c.Falla("registro corto");
    const QString canal = ("00" + QString::number(n)).right(2);
    // With Gse<1>, "B04,12.5,3.1" puts "12.5" and then "3.1" on channel 05.
    c.PonCanal(canal, c.r.mid(a + 1, b - a - 1));
    c.PonCanal(canal, c.r.mid(b + 1));
}

// A filling machine's net weight.
void Mtsx(Registro& c) {
    if (c.r.startsWith("AB")) c.Pon(c.Sub(6));
}

// No record: the time of day in thousands of seconds, on channel 01 or 02 by its last digit.
void Timer(Registro& c) {
    const QTime t = c.e.Ahora.time();
    const double s = t.isValid() ? t.msecsSinceStartOfDay() / 1000.0 : 0;
    // Three decimals of thousands are whole seconds: 10:00:01 is "36.001", odd, so channel 02; a
    // second later "36.002" goes to 01.
    const QString v = QString::number(s / 1000, 'f', 3);
    c.PonCanal(v.back().digitValue() % 2 == 0 ? "01" : "02", v);
}

void Dl10Estacion(Registro& c) {
    // Wider than the main program's rule: a record like "85" closes the port here but is a value
    // there.
    if (c.Car(1) == '8' || c.Car(1) == '9') {
        c.cierra = c.serie;
        return;
    }
    c.Pon(c.Campo(1, 8));
}

// One row of the table: each program's rule (none: that program's default rule).
struct Fila {
    // A null rule is not an error; DecodificadorDe puts the default rule in its place.
    Regla principal = nullptr, estacion = nullptr;
    int bytesBinarios = 0;
};
constexpr Fila Ambos(Regla r, int bytes = 0) { return {r, r, bytes}; }
constexpr Fila SoloPrincipal(Regla r, int bytes = 0) { return {r, nullptr, bytes}; }
constexpr Fila SoloEstacion(Regla r) { return {nullptr, r, 0}; }
constexpr Fila Difieren(Regla principal, Regla estacion) { return {principal, estacion, 0}; }

const QHash<QString, Fila>& Tabla() {
    // Built once, on first use. Keys are matched exactly, so a code must come without surrounding
    // blanks and in the same case.
    static const QHash<QString, Fila> t = {
        // whole record or fixed fields
        {"EQ4HP", SoloEstacion(Entero)},      {"FOWLE", SoloEstacion(Entero)},      {"PRECI", SoloEstacion(Entero)},
        {"PSION", Ambos(Psion)},              {"OHAUG", SoloEstacion(Fijo<1, 9>)},  {"OHAU2", Ambos(Ohau2)},
        {"AB520", SoloEstacion(Ab520)},       {"SARE2", Ambos(Fijo<10, 10>)},       {"ARITE", Ambos(Fijo<14, 8>)},
        {"RTDIG", Ambos(Fijo<18, 7>)},        {"MARP1", Ambos(Fijo<19, 8>)},        {"SAR81", Ambos(Sar81)},
        {"SARMC", Ambos(Sar81)},              {"METBD", Ambos(Metbd)},              {"PHARM", Ambos(Pharm)},
        {"AFIII", Ambos(Afiii)},              {"ALPHA", SoloEstacion(Alpha)},       {"TAPBB", SoloEstacion(Tap<100>)},
        {"TAPC3", SoloEstacion(Tap<1000>)},   {"BARC1", Ambos(Barc1)},              {"QC300", Ambos(Qc300)},
        {"QCIII", Ambos(Qc300)},              {"CHYJL", Ambos(Chyjl)},              {"ST7DR", Ambos(St7dr)},
        {"BRAUN", SoloEstacion(Braun)},       {"PANA1", Ambos(Pana<22, 4, 11, 8>)}, {"PANA2", Ambos(Pana<22, 2, 14, 7>)},
        {"PANA3", Ambos(Pana<38, 2, 25, 7>)}, {"METPM", Ambos(Metpm)},              {"MSICS", Ambos(Msics)},
        {"T8530", Ambos(T8530)},              {"T9481", Ambos(T9481)},              {"SERAC", Ambos(Serac)},
        // several readings from one record
        {"XRITE", Ambos(Xrite)},              {"KSCOU", Ambos(Kscou)},              {"KSTEC", Ambos(Kscou)},
        {"FOCUS", Ambos(Focus)},              {"FOCUG", Ambos(Focug)},              {"MIRAN", Ambos(Miran)},
        {"DP310", SoloEstacion(Dp310)},       {"DP310A", SoloEstacion(Dp310)},      {"DP310B", SoloEstacion(Dp310)},
        {"DP310C", SoloEstacion(Dp310)},      {"DP310D", SoloEstacion(Dp310)},      {"QMATE", Ambos(Qmate)},
        // binary and encoded values
        {"TLOAD", Ambos(Tload, 12)},          {"ISHID", Ambos(Ishid)},              {"HX1", Ambos(Hx1)},
        // multiplexers
        {"TP844", Ambos(Tp844)},              {"GPORT", Ambos(Gport)},              {"UWAVE", Ambos(Uwave)},
        {"MUX10", Ambos(Mux10)},              {"DP1HS", Ambos(Mux10)},              {"DMX2B", Ambos(Mux10)},
        {"DMX2C", Ambos(Mux10)},              {"VERSA", Ambos(Mux10)},              {"MX8S", Ambos(Mux10)},
        {"MX8", Difieren(Mx8, Mux10)},        {"MX8DL", Difieren(Mx8, Mux10)},      {"MX8N", Ambos(Mx8n)},
        {"MUX11", Difieren(Mux11, Mx8n)},     {"MX8D", SoloEstacion(Mx8d)},         {"SYLMUX", Ambos(Sylmux)},
        {"SYLSWI", Ambos(Sylmux)},            {"MIG-1", Difieren(Mig1<':'>, Mig1<';'>)},               {"MIG-2", Ambos(Mig2)},
        {"MX110", Ambos(Mig2)},               {"MX200", Ambos(Mig2)},               {"MUX40", Ambos(Mux40)},
        {"TODLR", Ambos(Todlr)},
        // records with their own date and time
        {"TDLRF", Ambos(Tdlrf)},              {"DP3DX", Ambos(Dp3dx)},              {"DP7", Ambos(Dp3dx)},
        {"DM510", Ambos(Dm510)},
        // records with an exchange
        {"GSE01", SoloEstacion(Gse<1>)},      {"GSE02", SoloEstacion(Gse<0>)},      {"AND", Ambos(And)},
        {"PEL10", Ambos(Pel10)},              {"DL-10", Difieren(Dl10, Dl10Estacion)}, {"MTSX", SoloEstacion(Mtsx)},
        // pseudo-keys and ignored codes
        {"TIMER", SoloEstacion(Timer)},       {"NADA", SoloEstacion(Ignora)},       {"METDP", Ambos(Ignora)},
        {"MUXBT", Ambos(Ignora)},             {"D3000", Difieren(D3000, Ignora)},   {"DMYTE", Ambos(Ignora)},
        // the main program's own codes
        {"BK725H", SoloPrincipal(Bk725h, 5)}, {"BK725T", SoloPrincipal(Bk725t, 7)}, {"DMX4-2", SoloPrincipal(Dmx42)},
        {"DXD", SoloPrincipal(Dxd)},          {"DXD2", SoloPrincipal(Dxd2)},        {"LFPEAK", SoloPrincipal(Lfpeak)},
        {"LFPLUS", SoloPrincipal(Lfplus)},    {"MIG-4USB", SoloPrincipal(Mig4usb)}, {"MIG-8USB", SoloPrincipal(Mig4usb)},
        {"ROB803", SoloPrincipal(Rob803)},    {"SHIM0", SoloPrincipal(Shim0)},      {"SATO1", SoloPrincipal(Sato1)},
        {"SYLVAD", SoloPrincipal(Sylvad)},    {"XTHM1", SoloPrincipal(Xthm1)},
    };
    return t;
}

Regla De(const Fila& f, Programa p) { return p == Programa::Principal ? f.principal : f.estacion; }

}  // namespace

Decodificador DecodificadorDe(const QString& codigo, Programa programa) {
    const auto& t = Tabla();
    const auto it = t.constFind(codigo);
    // The fallback asks for 0 bytes whatever the row says, because the default rule reads the
    // text: "BK725H" needs 5 raw bytes in the main program and none at the station.
    if (it == t.constEnd() || !De(*it, programa)) return {Generico, 0};
    return {De(*it, programa), it->bytesBinarios};
}

QStringList CodigosConDecodificador(Programa programa) {
    QStringList r;
    for (auto it = Tabla().constBegin(); it != Tabla().constEnd(); ++it)
        if (De(*it, programa)) r << it.key();
    // A QHash has no fixed order, so the list is sorted to be the same on each run.
    r.sort();
    return r;
}

}  // namespace kstr::equipos
