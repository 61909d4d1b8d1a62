#include "mainwin/IndicadorProc.h"

#include "core/base/Rutinas.h"
#include "platform/Texto.h"

namespace kstr {

namespace {
bool Multiplexor(const QString& mux) { return mux == "MX8C" || mux == "MUX10C"; }
QString Cr() { return QString(QChar(13)); }
}  // namespace

bool IndicadorSondea(const QString& mux) { return mux == "MUX10C" || mux == "DXDC" || mux == "DXDC2" || mux == "YP200C"; }

QStringList TextoAperturaIndicador(const QString& mux) {
    if (mux == "MX8C") return {"*", "|@", "U0" + Cr()};
    return {};
}

QString TextoInicioIndicador(const QString& mux, int canal) {
    if (mux == "MX8C") return "E" + QString::number(canal) + "d" + QChar(0) + Cr();
    return {};
}

QString TextoSondeoIndicador(const QString& mux, int canal) {
    if (mux == "MUX10C") return QString::number(canal) + Cr();
    if (mux == "DXDC" || mux == "DXDC2") return "#" + QString("%1").arg(canal, 2, 10, QChar('0')) + "PS" + Cr();
    if (mux == "YP200C") return QString(QChar(2)) + "B" + QChar(3);
    return {};
}

QStringList TextoCierreIndicador(const QString& mux, int canal) {
    if (mux == "MX8C") return {"*", "|@", "E" + QString::number(canal) + "d" + QChar(255) + Cr(), "U0" + Cr()};
    return {};
}

QString FormatoIndicador(int decim) { return decim > 0 ? "0." + QString(decim, '0') + " " : QStringLiteral("0 "); }

void SerieIndicador::Inicia() {
    Activa = true;
    n = 0;
    Min = 1E50;
    Max = -1E50;
    Rng = 0;
    Buffer.clear();
}

bool SerieIndicador::Recibe(const QByteArray& datos, bool& para) {
    para = false;
    bool tomada = false;
    // A burst ends at the kind's end character or where what was waiting ends.
    const char fin = Multiplexor(Mux) ? '\r' : Mux == "YP200C" ? char(3) : '\n';
    for (char c : datos) {
        if (c == fin) {
            if (!Multiplexor(Mux)) Buffer += c;
            tomada |= Evalua(para);
            if (para) return tomada;
        } else {
            Buffer += c;
        }
    }
    if (!Buffer.isEmpty()) tomada |= Evalua(para);
    // A stream that never holds a reading is not kept for ever.
    if (Buffer.size() > 16000) Buffer.clear();
    return tomada;
}

bool SerieIndicador::Evalua(bool& para) {
    const QString b = Desde1252(Buffer);
    if (Multiplexor(Mux)) {
        if (b.endsWith('F')) {
            Buffer.clear();
            para = true;
            return false;
        }
        const QString marca = QString::number(Canal) + "A";
        const qsizetype q = b.indexOf(marca);
        // The value is the 9 characters after the channel and its "A"; a reading cut short
        // waits for the rest.
        const qsizetype desde = q + marca.size();
        if (b.size() < 12 || q < 0 || b.size() < desde + 9) return false;
        Buffer.clear();
        return Toma(ValNum(b.mid(desde, 9)));
    }
    const char fin = Mux == "YP200C" ? char(3) : '\n';
    const QString marca = Mux == "YP200C" ? "NW:" : "PS=";
    const qsizetype q = b.indexOf(marca);
    if (!Buffer.endsWith(fin) || q < 0) return false;
    // Positions from 1: character q + 3 is the one after the marker.
    const double v = b.mid(q + 3, 1) == "+" ? ValNum(b.mid(q + 4, 7)) : ValNum(b.mid(q + 3, 8));
    Buffer.clear();
    return Toma(Mux == "DXDC2" ? v / -14.696 * 760 / 25.4 : v);
}

bool SerieIndicador::Toma(double valor) {
    if (!Activa) return false;
    ++n;
    if (n == 1) return false;
    Ultima = valor;
    Min = std::min(Min, valor);
    Max = std::max(Max, valor);
    Rng = Max - Min;
    return true;
}

}  // namespace kstr
