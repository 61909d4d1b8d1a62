#include "platform/widgets/Teclas.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QWidget>
#include <vector>

namespace kstr {

namespace {

struct Pulsacion {
    int tecla;
    QString texto;
};

const QHash<QString, int>& Nombres() {
    static const QHash<QString, int> n = [] {
        QHash<QString, int> h{{"ENTER", Qt::Key_Return}, {"TAB", Qt::Key_Tab},      {"DOWN", Qt::Key_Down},
                              {"UP", Qt::Key_Up},        {"LEFT", Qt::Key_Left},    {"RIGHT", Qt::Key_Right},
                              {"ESC", Qt::Key_Escape},   {"HOME", Qt::Key_Home},    {"END", Qt::Key_End},
                              {"DEL", Qt::Key_Delete},   {"BS", Qt::Key_Backspace}, {"BACKSPACE", Qt::Key_Backspace}};
        for (int i = 1; i <= 12; ++i) h.insert("F" + QString::number(i), Qt::Key_F1 + i - 1);
        return h;
    }();
    return n;
}

// Qt's codes of the printable ASCII keys are their upper-case characters.
Pulsacion Caracter(QChar c) {
    const char16_t u = c.toUpper().unicode();
    return {u < 128 ? int(u) : Qt::Key_unknown, QString(c)};
}

}  // namespace

bool EnviaTeclas(const QString& teclas, QWidget* destino) {
    std::vector<Pulsacion> p;
    for (qsizetype i = 0; i < teclas.size(); ++i) {
        const QChar c = teclas[i];
        if (c != '{') {
            p.push_back(Caracter(c));
            continue;
        }
        const qsizetype fin = teclas.indexOf('}', i + 2);
        if (fin < 0) return false;
        const QString nombre = teclas.mid(i + 1, fin - i - 1);
        if (nombre.size() == 1 && !Nombres().contains(nombre.toUpper())) {
            p.push_back(Caracter(nombre[0]));
        } else {
            const auto it = Nombres().find(nombre.toUpper());
            if (it == Nombres().end()) return false;
            p.push_back({it.value(), it.value() == Qt::Key_Return ? QString("\r") : QString()});
        }
        i = fin;
    }
    QWidget* w = destino ? destino : QApplication::focusWidget();
    if (!w) return false;
    for (const Pulsacion& k : p) {
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, k.tecla, Qt::NoModifier, k.texto));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, k.tecla, Qt::NoModifier, k.texto));
    }
    return true;
}

}  // namespace kstr
