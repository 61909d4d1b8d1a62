// The item server the DDE router talks to: it keeps text items by topic and answers the
// router's conversations over a local socket (see README for the line protocol). A plant's
// own software feeds it through a file read at start and through standard input, one item a
// line ("topic TAB item TAB text"); every poke it takes is written to standard output.
//
// usage: dde-items --app <application> [--items <file>]
#include "platform/dde/Conversacion.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace kstr::dde;

namespace {

// Topic and item names are compared without letter case, as DDE servers do.
struct SinCaso {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
using Items = std::map<QString, std::map<QString, QString, SinCaso>, SinCaso>;

void Escribe(const QByteArray& linea) {
    std::fwrite(linea.constData(), 1, size_t(linea.size()), stdout);
    std::fflush(stdout);
}

// A feed line sets one item; blank lines and lines starting with "#" are passed over.
// Answers false for a line that names no topic and item.
bool Alimenta(Items& items, const QByteArray& linea) {
    QByteArray l = linea;
    if (l.endsWith('\r')) l.chop(1);
    if (l.trimmed().isEmpty() || l.startsWith('#')) return true;
    const QStringList p = PartesProtocolo(l);
    if (p.size() < 2 || p.size() > 3 || p[0].isEmpty() || p[1].isEmpty()) return false;
    items[p[0]][p[1]] = p.value(2);
    return true;
}

class Servidor : public QObject {
public:
    explicit Servidor(Items& items) : items_(items) {}

    bool Escucha(const QString& ruta) {
        QLocalServer::removeServer(ruta);
        s_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!s_.listen(ruta)) return false;
        connect(&s_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* c = s_.nextPendingConnection()) {
                auto* topico = new QString;
                connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
                connect(c, &QObject::destroyed, c, [topico] { delete topico; });
                connect(c, &QLocalSocket::readyRead, c, [this, c, topico] {
                    while (c->canReadLine()) Atiende(*c, *topico, c->readLine());
                });
            }
        });
        return true;
    }

private:
    void Atiende(QLocalSocket& c, QString& topico, QByteArray linea) {
        linea.chop(1);
        const QStringList p = PartesProtocolo(linea);
        const QString& orden = p[0];
        const auto Err = [&c](const QString& t) { c.write(LineaProtocolo({"ERR", t})); };
        if (orden == "INITIATE") {
            if (!items_.count(p.value(1))) return Err("unknown topic " + p.value(1));
            topico = p.value(1);
            c.write(LineaProtocolo({"OK"}));
        } else if (orden == "TERMINATE") {
            c.write(LineaProtocolo({"OK"}));
            c.disconnectFromServer();
        } else if (topico.isEmpty()) {
            Err("no topic");
        } else if (orden == "REQUEST") {
            auto& t = items_[topico];
            const auto it = t.find(p.value(1));
            if (it == t.end()) return Err("unknown item " + p.value(1));
            // A reply is the item's text followed by CR LF.
            c.write(LineaProtocolo({"VALUE", it->second + "\r\n"}));
        } else if (orden == "POKE" && p.size() == 3 && !p[1].isEmpty()) {
            items_[topico][p[1]] = p[2];
            c.write(LineaProtocolo({"OK"}));
            Escribe(LineaProtocolo({"POKE", topico, p[1], p[2]}));
        } else {
            Err("unknown request " + orden);
        }
    }

    Items& items_;
    QLocalServer s_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const qsizetype ia = a.indexOf("--app"), ii = a.indexOf("--items");
    const QString aplicacion = ia > 0 ? a.value(ia + 1) : QString();
    const QString ruta = RutaServidor(aplicacion);
    if (ruta.isEmpty()) {
        std::fprintf(stderr, "usage: dde-items --app <application> [--items <file>]\n"
                             "  the application name: letters, digits, '_', '-', '.'\n");
        return 2;
    }
    Items items;
    if (ii > 0) {
        QFile f(a.value(ii + 1));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "dde-items: cannot read %s\n", qPrintable(f.fileName()));
            return 1;
        }
        int n = 0;
        while (!f.atEnd()) {
            ++n;
            QByteArray l = f.readLine();
            if (l.endsWith('\n')) l.chop(1);
            if (!Alimenta(items, l)) std::fprintf(stderr, "dde-items: %s line %d is no item, passed over\n", qPrintable(f.fileName()), n);
        }
    }
    Servidor s(items);
    if (!s.Escucha(ruta)) {
        std::fprintf(stderr, "dde-items: cannot listen on %s\n", qPrintable(ruta));
        return 1;
    }
    // Standard input feeds items while the server runs; its end leaves the server running.
    QByteArray entrada;
    QSocketNotifier lee(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&lee, &QSocketNotifier::activated, &lee, [&] {
        char b[4096];
        const ssize_t n = ::read(STDIN_FILENO, b, sizeof b);
        if (n <= 0) {
            lee.setEnabled(false);
            return;
        }
        entrada.append(b, qsizetype(n));
        for (qsizetype lf; (lf = entrada.indexOf('\n')) >= 0;) {
            if (!Alimenta(items, entrada.left(lf)))
                std::fprintf(stderr, "dde-items: input line is no item, passed over\n");
            entrada.remove(0, lf + 1);
        }
        Escribe(LineaProtocolo({"FED"}));
    });
    Escribe(LineaProtocolo({"READY", ruta}));
    return app.exec();
}
