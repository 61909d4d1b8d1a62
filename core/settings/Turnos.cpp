#include "core/settings/Turnos.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

namespace kstr {

QString HoraTurno(int hhnn) {
    QString cuatro = QString::number(hhnn).rightJustified(4, '0');
    return cuatro.left(cuatro.size() - 2) + ":" + cuatro.right(2);
}

void LeeTurnos(const QString& ruta, TurnosRec& t) {
    LectorSecuencial l(ruta);
    long n = l.Entero();
    if (n < 0 || n > 1440)
        throw ErrorVB(err::TipoNoCoincide, "Bad shift count " + QString::number(n) + " in " + ruta, "kstr");
    TurnosRec r;
    for (long i = 0; i < n; ++i) {
        TurnoRec f;
        f.Clave = l.Texto();
        long fin = l.Entero();
        if (fin < 0 || fin > 2400)
            throw ErrorVB(err::TipoNoCoincide,
                          "Bad end time " + QString::number(fin) + " in row " + QString::number(i + 1) + " of " + ruta,
                          "kstr");
        f.Fin = int(fin);
        f.FinTexto = HoraTurno(f.Fin);
        r.Filas.push_back(f);
    }
    t = r;
}

void GrabaTurnos(const QString& ruta, const TurnosRec& t) {
    EscritorSecuencial w;
    w.Entero(t.Numero());
    for (const auto& f : t.Filas) w.Bare(f.Clave + ", " + QString::number(f.Fin));
    w.Graba(ruta);
}

QString TurnoDe(const TurnosRec& t, const QTime& hora) { return TurnoDe(t, hora.hour() * 100 + hora.minute()); }

QString TurnoDe(const TurnosRec& t, int hhnn) {
    for (const auto& f : t.Filas)
        if (f.Fin > hhnn) return f.Clave;
    return " ";
}

}  // namespace kstr
