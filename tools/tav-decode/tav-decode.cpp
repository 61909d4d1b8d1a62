// Replays what an instrument sent through the station's device-code table, without a window
// or a port: one reading per line (channel id + value, then the record's own date and time
// after tabs when it carries them). Notices, parameter requests and closes go to stderr.
//
// usage: tav-decode [--inicio N] [--fin N] [--descripcion TEXT] <code> <file>
//   --inicio       the port's start position for codes read by the default rule (1)
//   --fin          the code of the character that ends a record (13)
//   --descripcion  the port's description ("S=5 P=300" for the DP310 family)
// Records are cut as the station cuts a serial port's input: at the end character, control
// characters dropped, a last record without its end character taken as it is. The records of
// a binary code are its raw bytes, in pieces of its size.
#include "core/instrument/DecodificaEstacion.h"
#include "platform/Texto.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

using namespace kstr;

int Uso() {
    std::fprintf(stderr, "usage: tav-decode [--inicio N] [--fin N] [--descripcion TEXT] <code> <file>\n");
    return 2;
}

void Escribe(FILE* f, const QString& s) { std::fprintf(f, "%s\n", s.toUtf8().constData()); }

void Decodifica(const QString& codigo, const QByteArray& crudo, const QString& registro, const EntradaEstacion& e,
                PuertoDecodifica& p) {
    const ResultadoEstacion r = DecodificaEstacion(codigo, registro, crudo, e, p);
    for (const LecturaEstacion& l : r.Lecturas)
        Escribe(stdout, l.Fecha.isEmpty() && l.Hora.isEmpty() ? l.Dato : l.Dato + "\t" + l.Fecha + "\t" + l.Hora);
    if (!r.Envia.isEmpty()) Escribe(stderr, "sends: " + r.Envia);
    if (r.PideParametros)
        Escribe(stderr, QString("parameter request of channel %1 (dial %2)").arg(*r.PideParametros).arg(r.Marcado));
    if (r.Aviso) Escribe(stderr, r.Aviso->Texto());
    if (r.CierraPuerto) Escribe(stderr, "the port is closed");
}

bool Entero(const char* s, int& n) {
    char* fin = nullptr;
    const long v = std::strtol(s, &fin, 10);
    if (!*s || *fin || v < -100000 || v > 100000) return false;
    n = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int inicio = 1, fin = 13;
    QString descripcion;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (!std::strcmp(argv[i], "--inicio")) {
            if (!Entero(argv[i + 1], inicio)) return Uso();
        } else if (!std::strcmp(argv[i], "--fin")) {
            if (!Entero(argv[i + 1], fin)) return Uso();
        } else if (!std::strcmp(argv[i], "--descripcion")) {
            descripcion = QString::fromLocal8Bit(argv[i + 1]);
        } else {
            return Uso();
        }
    }
    if (argc - i != 2) return Uso();
    const QString codigo = QString::fromLocal8Bit(argv[i]).trimmed();
    QFile f(QString::fromLocal8Bit(argv[i + 1]));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tav-decode: %s: %s\n", argv[i + 1], f.errorString().toLocal8Bit().constData());
        return 1;
    }
    const QByteArray datos = f.readAll();

    PuertoDecodifica p;
    p.PonLinea(inicio, fin);
    const EntradaEstacion e{1, descripcion, QDateTime::currentDateTime(), true};
    if (const int n = BytesBinariosEstacion(codigo); n > 0) {
        for (qsizetype k = 0; k < datos.size(); k += n) {
            const QByteArray r = datos.mid(k, n);
            Decodifica(codigo, r, Desde1252(r), e, p);
        }
        return 0;
    }
    qsizetype desde = 0;
    while (desde < datos.size()) {
        QString r;
        qsizetype siguiente = 0, largo = 0;
        if (CortaRegistro(datos, desde, fin, OpcionesCorte::Estacion(), r, siguiente)) {
            largo = siguiente - desde - 1;
        } else {
            siguiente = datos.size();
            largo = siguiente - desde;
            r = LimpiaRegistro(datos, desde, siguiente, OpcionesCorte::Estacion());
        }
        if (!r.isEmpty()) Decodifica(codigo, datos.mid(desde, largo), r, e, p);
        desde = siguiente;
    }
    return 0;
}
