#include "mainwin/RutinasVentana.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

namespace kstr {

void SeleccionaTodo() {
    QWidget* w = QApplication::focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->lineEdit()) c->lineEdit()->selectAll();
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->selectAll();
}

void AplicaFuente(const FuenteVentana& f, QWidget* control) {
    if (!control) return;
    QFont q = FuenteControl(f, control->width() * 15.0, control->height() * 15.0);
    if (q.pointSizeF() <= 0) {
        QFont actual = control->font();
        actual.setFamily(q.family());
        actual.setBold(q.bold());
        actual.setItalic(q.italic());
        control->setFont(actual);
        return;
    }
    control->setFont(q);
}

namespace {
bool mosaico = false;
}

bool MosaicoEnCurso() { return mosaico; }

std::vector<std::optional<QRect>> DisposicionMosaico(const QRect& area, int n, int altoPrincipal) {
    std::vector<std::optional<QRect>> r(size_t(std::max(n, 0)));
    if (n < 1) return r;
    const int W = area.width(), H = area.height();
    int altoMain = n == 1 ? H : n <= 4 ? H / 2 : n <= 9 ? H / 3 : n <= 13 ? H / 4 : altoPrincipal;
    r[0] = QRect(area.left(), area.top(), W, altoMain);
    int c = 0, f = 0;
    switch (n) {
        case 2: c = 1, f = 1; break;
        case 3: c = 2, f = 1; break;
        case 4: c = 3, f = 1; break;
        case 5: c = 2, f = 2; break;
        case 6: case 7: c = 3, f = 2; break;
        case 8: case 9: case 10: c = 3, f = 3; break;
        case 11: case 12: case 13: c = 4, f = 3; break;
        default: break;
    }
    if (c == 0) return r;
    const int resto = H - altoMain;
    for (int j = 0; j < f; ++j)
        for (int i = 0; i < c; ++i) {
            int d = j * c + i + 1;
            if (d >= n) continue;
            r[size_t(d)] = QRect(area.left() + i * W / c, area.top() + altoMain + j * resto / f, W / c, resto / f);
        }
    return r;
}

void Mosaico(QWidget* principal, const QList<QWidget*>& otras) {
    if (!principal) return;
    QScreen* s = principal->screen() ? principal->screen() : QGuiApplication::primaryScreen();
    QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    QList<QWidget*> todas{principal};
    for (QWidget* w : otras)
        if (w && w != principal && w->isVisible()) todas << w;
    auto lugares = DisposicionMosaico(area, int(todas.size()), principal->frameGeometry().height());
    mosaico = true;
    for (int k = 0; k < todas.size(); ++k) {
        if (!lugares[size_t(k)]) continue;
        QWidget* w = todas[k];
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        const QRect& g = *lugares[size_t(k)];
        w->move(g.topLeft());
        w->resize(g.size() - (w->frameGeometry().size() - w->geometry().size()));
    }
    mosaico = false;
    principal->raise();
    principal->activateWindow();
}

}  // namespace kstr
