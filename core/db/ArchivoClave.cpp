#include "core/db/ArchivoClave.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QFileInfo>

namespace kstr {

namespace {
constexpr int kPrimero = 33, kUltimo = 126, kRango = kUltimo - kPrimero + 1;  // 94 characters
constexpr char kMarcoInicio = '[', kMarcoFin = ']';

// Shift of position i: spreads equal password characters over different stored ones.
int Desplazamiento(int i) { return (41 + 29 * i + (i * i) % 13) % kRango; }

bool Admitido(QChar c) { return c.unicode() >= kPrimero && c.unicode() <= kUltimo; }
}  // namespace

QString ProtegeClave(const QString& clave) {
    QString r;
    r.reserve(clave.size());
    for (int i = 0; i < clave.size(); ++i) {
        int v = clave[i].unicode() - kPrimero;
        r += QChar(char16_t(kPrimero + (v + Desplazamiento(i)) % kRango));
    }
    return r;
}

QString DesprotegeClave(const QString& guardada) {
    QString r;
    r.reserve(guardada.size());
    for (int i = 0; i < guardada.size(); ++i) {
        int v = guardada[i].unicode() - kPrimero;
        r += QChar(char16_t(kPrimero + ((v - Desplazamiento(i)) % kRango + kRango) % kRango));
    }
    return r;
}

QString LeeArchivoClave(const QString& ruta, Interaccion& ui, const QString& aviso) {
    if (!QFileInfo::exists(BuscaArchivo(ruta))) return {};
    QString linea = Desde1252(LeeArchivo(ruta));
    qsizetype fin = linea.indexOf('\n');
    if (fin >= 0) linea.truncate(fin);
    if (linea.endsWith('\r')) linea.chop(1);
    if (linea.size() <= 2) return {};
    QString guardada;
    for (QChar c : linea.mid(1, linea.size() - 2)) {
        if (!Admitido(c)) {
            ui.Mensaje(QString(aviso).replace("%1", QString(c)), mb::OK);
            continue;
        }
        guardada += c;
    }
    return DesprotegeClave(guardada);
}

void GrabaArchivoClave(const QString& ruta, const QString& clave) {
    for (QChar c : clave)
        if (!Admitido(c))
            throw ErrorVB(err::LlamadaNoValida, "A database password may hold only the printable characters 33 to 126 (no blanks)",
                          "kstr");
    QString linea = QString(QChar(kMarcoInicio)) + ProtegeClave(clave) + QChar(kMarcoFin) + "\r\n";
    GrabaArchivo(ruta, A1252(linea));
}

}  // namespace kstr
