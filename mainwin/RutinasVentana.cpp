#include "mainwin/RutinasVentana.h"

#include "platform/ErrorVB.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

namespace kstr {

namespace {

QWidget* VentanaPropia(const QString& titulo) {
    if (titulo.isEmpty()) return nullptr;
    QWidget* prefijo = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (w->windowTitle().compare(titulo, Qt::CaseInsensitive) == 0) return w;
        if (!prefijo && w->windowTitle().startsWith(titulo, Qt::CaseInsensitive)) prefijo = w;
    }
    return prefijo;
}

void Activa(QWidget* w) {
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace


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
    // The main window keeps the place and state it has; the others fill the rest of the layout.
    for (int k = 1; k < todas.size(); ++k) {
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
    // The tiled windows stay in front of the main window whose area they share.
    for (int k = 1; k < todas.size(); ++k)
        if (lugares[size_t(k)]) todas[k]->raise();
}

bool AppActivaOK(const QString& titulo, const TablaIdioma& lang, Interaccion& ui) {
    if (QWidget* w = VentanaPropia(titulo)) {
        Activa(w);
        return true;
    }
    const ErrorVB e(err::LlamadaNoValida, "Invalid procedure call or argument: only the windows of this program can be activated", "kstr");
    ui.Mensaje("Salida. AppActivaOK.\n\n" + titulo + " " + lang.T(7, 39) + "\n\n" + QString::number(e.Numero()) + ".-" +
                   e.Descripcion(),
               mb::Exclamation);
    return false;
}

bool ActivaExcel(const TablaIdioma& lang, Interaccion& ui) {
    QWidget* w = VentanaPropia("Excel");
    if (!w) w = VentanaPropia("Microsoft Excel");
    if (w) Activa(w);
    else ui.Mensaje(lang.T(6, 6), mb::Exclamation);
    if (QWidget* propia = VentanaPropia(lang.Idioma == 2 ? "Vantrelo" : "Kestrion")) Activa(propia);
    return w != nullptr;
}

void MuestraFuente(const FuenteVentana& f, QAbstractButton& boton) {
    QFont q(f.FuenteFont);
    if (f.FuentePtos > 0) q.setPointSizeF(f.FuentePtos);
    q.setBold(f.FuenteNegr);
    q.setItalic(f.FuenteItal);
    boton.setFont(q);
    boton.setText(f.FuenteFont + "-" + QString::number(f.FuentePtos));
}

void ListaIdiomas(QListWidget& lista, const TablaIdioma& lang, int idiomaGraf) {
    lista.clear();
    for (int k = 0; k < 7; ++k) lista.addItem(lang.T(8 + k, 0));
    if (idiomaGraf >= 1 && idiomaGraf <= 7) lista.setCurrentRow(idiomaGraf - 1);
}

}  // namespace kstr
