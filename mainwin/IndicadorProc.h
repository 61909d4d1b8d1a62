#pragma once
// The continuous gauge's series without a port or a widget: the texts each gauge kind is
// sent (on opening, at the start, every 100 ms while polling, on closing), and the reading
// of what it streams into the count, minimum, maximum and range.
#include <QByteArray>
#include <QString>

namespace kstr {

// Kinds: "MX8C", "MUX10C", "DXDC", "DXDC2", "YP200C".
bool IndicadorSondea(const QString& mux);   // polled by the 100 ms timer (all but "MX8C")
// Sent right after the port opens, as pieces with a 0.1 s pause between them.
QStringList TextoAperturaIndicador(const QString& mux);
QString TextoInicioIndicador(const QString& mux, int canal);
QString TextoSondeoIndicador(const QString& mux, int canal);
QStringList TextoCierreIndicador(const QString& mux, int canal);
// "0." and `decim` zeros and a blank, or "0 " without decimals.
QString FormatoIndicador(int decim);

struct SerieIndicador {
    QString Mux;
    int Canal = 0;
    bool Activa = false;   // a series is running (started, not stopped)
    long n = 0;
    double Min = 0, Max = 0, Rng = 0;
    double Ultima = 0;
    QByteArray Buffer;

    // Starts a series: n 0, Min 1E50, Max -1E50, Rng 0.
    void Inicia();
    // Takes what arrived, burst by burst. Answers whether a reading that counts was taken
    // (the display changes); `para` becomes true when an "MX8C"/"MUX10C" gauge sent its "F"
    // (the series ends). Nothing counts while no series runs.
    bool Recibe(const QByteArray& datos, bool& para);

private:
    bool Evalua(bool& para);
    bool Toma(double valor);
};

}  // namespace kstr
