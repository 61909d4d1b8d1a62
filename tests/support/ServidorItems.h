#pragma once
// The suite's item server (tools/dde-items) run by a test: for application `app`, on a socket
// folder of its own that the test process is pointed at too (KSTR_DDE), fed with items as
// the plant's program feeds it, and stopped when the test ends.
#include "platform/dde/Conversacion.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr::test {

class ServidorItems {
public:
    explicit ServidorItems(const QString& app) : app_(app) { qputenv("KSTR_DDE", dir_.path().toLocal8Bit()); }
    ~ServidorItems() { Para(); }

    // Starts the server with the items of `lineas` ("topic TAB item TAB text") in its file.
    bool Arranca(const QStringList& lineas = {}) {
        QFile f(dir_.filePath("items.txt"));
        if (!f.open(QIODevice::WriteOnly)) return false;
        for (const QString& l : lineas) f.write(l.toUtf8() + "\n");
        f.close();
        p_.setProgram(KSTR_BUILD_DIR "/tools/dde-items");
        p_.setArguments({"--app", app_, "--items", f.fileName()});
        p_.start();
        return Espera("READY");
    }
    void Para() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.kill();
        p_.waitForFinished(10000);
    }
    // Sets an item through the server's standard input.
    bool Pon(const QString& topico, const QString& item, const QString& texto) {
        p_.write(dde::LineaProtocolo({topico, item, texto}));
        return Espera("FED");
    }
    // The pokes the server has told so far ("topic item text").
    QStringList Pokes() {
        // An empty feed line is answered after every output before it.
        p_.write("\n");
        Espera("FED");
        QStringList r;
        for (const QStringList& l : lineas_)
            if (l.value(0) == "POKE") r << l.mid(1).join(' ');
        return r;
    }

private:
    // Reads the server's output until a line of `orden`.
    bool Espera(const QString& orden) {
        for (;;) {
            while (p_.canReadLine()) {
                QByteArray l = p_.readLine();
                l.chop(1);
                lineas_.push_back(dde::PartesProtocolo(l));
                if (lineas_.back().value(0) == orden) return true;
            }
            if (!p_.waitForReadyRead(30000)) {
                ADD_FAILURE() << "dde-items: " << p_.readAllStandardError().toStdString();
                return false;
            }
        }
    }

    QString app_;
    QTemporaryDir dir_;
    QProcess p_;
    std::vector<QStringList> lineas_;
};

}  // namespace kstr::test
