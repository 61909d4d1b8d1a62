#include "platform/ado/Fecha.h"

#include <QTimeZone>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kstr::ado {

namespace {
// Local offset of a day, cached: building local date-times one by one costs microseconds,
// an explicit offset a few nanoseconds. Days on which the offset changes take the slow road.
struct CacheOffset {
    qint64 dia = std::numeric_limits<qint64>::min();
    int offset = 0;
    bool cambia = false;
};
thread_local CacheOffset cache;

QDateTime Local(const QDate& f, const QTime& h) {
    qint64 jd = f.toJulianDay();
    if (jd != cache.dia) {
        QDateTime a(f, QTime(0, 0, 0)), b(f, QTime(23, 59, 59));
        cache.dia = jd;
        cache.offset = a.offsetFromUtc();
        cache.cambia = a.offsetFromUtc() != b.offsetFromUtc();
    }
    if (cache.cambia) return QDateTime(f, h);
    return QDateTime(f, h, Qt::OffsetFromUTC, cache.offset);
}

inline int Digitos(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        unsigned d = unsigned(p[i] - '0');
        if (d > 9) return -1;
        v = v * 10 + int(d);
    }
    return v;
}
}  // namespace

QString TextoFecha(const QDateTime& d) {
    if (!d.isValid()) return {};
    QDateTime l = d.timeSpec() == Qt::LocalTime ? d : d.toLocalTime();
    QDate f = l.date();
    QTime h = l.time();
    char b[24];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", f.year(), f.month(), f.day(), h.hour(), h.minute(),
                  h.second());
    return QString::fromLatin1(b, 19);
}

QDateTime FechaDeTexto(const char* p, int n) {
    while (n > 0 && p[n - 1] == ' ') --n;
    if (n != 10 && n != 16 && n != 19 && !(n > 19 && p[19] == '.')) return {};
    if (p[4] != '-' || p[7] != '-') return {};
    int y = Digitos(p, 4), m = Digitos(p + 5, 2), d = Digitos(p + 8, 2);
    int hh = 0, mi = 0, ss = 0;
    if (n >= 16) {
        if ((p[10] != ' ' && p[10] != 'T') || p[13] != ':') return {};
        hh = Digitos(p + 11, 2);
        mi = Digitos(p + 14, 2);
        if (n >= 19) {
            if (p[16] != ':') return {};
            ss = Digitos(p + 17, 2);
        }
    }
    if (y < 0 || m < 0 || d < 0 || hh < 0 || mi < 0 || ss < 0) return {};
    QDate f(y, m, d);
    QTime h(hh, mi, ss);
    if (!f.isValid() || !h.isValid()) return {};
    return Local(f, h);
}

QDateTime FechaDeTexto(const QString& texto) {
    QByteArray b = texto.trimmed().toLatin1();
    return FechaDeTexto(b.constData(), int(b.size()));
}

QDateTime FechaDeSerie(double serie) {
    if (!std::isfinite(serie)) return {};
    double dias = std::floor(serie);
    qint64 seg = qint64(std::llround((serie - dias) * 86400.0));
    if (serie < 0) {  // negative serials count days back but the time forward
        dias = std::ceil(serie);
        seg = qint64(std::llround((dias - serie) * 86400.0));
    }
    QDate f = QDate(1899, 12, 30).addDays(qint64(dias) + seg / 86400);
    seg %= 86400;
    return Local(f, QTime(0, 0).addSecs(int(seg)));
}

}  // namespace kstr::ado
