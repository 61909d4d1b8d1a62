#include "platform/widgets/InteraccionQt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace kstr {

namespace {

QMessageBox::StandardButton BotonQt(Respuesta r) {
    switch (r) {
        case Respuesta::OK: return QMessageBox::Ok;
        case Respuesta::Cancel: return QMessageBox::Cancel;
        case Respuesta::Abort: return QMessageBox::Abort;
        case Respuesta::Retry: return QMessageBox::Retry;
        case Respuesta::Ignore: return QMessageBox::Ignore;
        case Respuesta::Yes: return QMessageBox::Yes;
        case Respuesta::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QWidget* Dueno() { return QApplication::activeWindow(); }

}  // namespace

void FechasDialogoArchivo::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const {
    QStyledItemDelegate::initStyleOption(o, i);
    // The file model writes the date of change in the system's language.
    if (const auto* m = qobject_cast<const QFileSystemModel*>(i.model()); m && i.column() == 3)
        o->text = QLocale().toString(m->lastModified(i), QLocale::ShortFormat);
}

Respuesta InteraccionQt::Mensaje(const QString& texto, int estilo, const QString& titulo) {
    QMessageBox box(Dueno());
    box.setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
    box.setText(texto);
    switch (estilo & 0x70) {
        case mb::Critical: box.setIcon(QMessageBox::Critical); break;
        case mb::Question: box.setIcon(QMessageBox::Question); break;
        case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case mb::Information: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    auto botones = BotonesDe(estilo);
    for (auto r : botones) box.addButton(BotonQt(r));
    box.setDefaultButton(BotonQt(RespuestaPredeterminada(estilo)));
    if (botones.size() > 1 && std::find(botones.begin(), botones.end(), Respuesta::Cancel) != botones.end())
        box.setEscapeButton(QMessageBox::Cancel);
    int r = box.exec();
    for (auto b : botones)
        if (BotonQt(b) == r) return b;
    return botones.back();
}

ResultadoEntrada InteraccionQt::Entrada(const SolicitudEntrada& s) {
    QInputDialog d(Dueno());
    d.setWindowTitle(s.titulo);
    d.setLabelText(s.prompt);
    d.setTextValue(s.predeterminado);
    if (!s.passwordChar.isEmpty()) d.setTextEchoMode(QLineEdit::Password);
    if (d.exec() == QDialog::Accepted) return {true, d.textValue()};
    return {};
}

void InteraccionQt::MensajeTemporal(const QString& texto, int icono, double segundos) {
    QMessageBox box(Dueno());
    box.setText(texto);
    if (icono == mb::Critical) box.setIcon(QMessageBox::Critical);
    else if (icono == mb::Question) box.setIcon(QMessageBox::Question);
    else if (icono == mb::Exclamation) box.setIcon(QMessageBox::Warning);
    else if (icono == mb::Information) box.setIcon(QMessageBox::Information);
    QApplication::beep();
    if (segundos > 0) QTimer::singleShot(int(segundos * 1000), &box, &QMessageBox::accept);
    box.exec();
}

std::optional<QString> InteraccionQt::Archivo(const SolicitudArchivo& s) {
    QString inicio = s.carpeta.isEmpty() ? s.nombre : s.carpeta + "/" + s.nombre;
    QFileDialog d(Dueno(), s.titulo, inicio, s.filtro);
    d.setAcceptMode(s.guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(s.guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    FechasDialogoArchivo fechas;
    d.setItemDelegate(&fechas);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty() || d.selectedFiles().front().isEmpty())
        return std::nullopt;
    return d.selectedFiles().front();
}

std::optional<QColor> InteraccionQt::Color(const QColor& inicial) {
    QColor c = QColorDialog::getColor(inicial, Dueno());
    if (!c.isValid()) return std::nullopt;
    return c;
}

std::optional<FuenteElegida> InteraccionQt::Fuente(const FuenteElegida& inicial) {
    QFont f(inicial.nombre);
    f.setPointSizeF(inicial.puntos > 0 ? inicial.puntos : 8);
    f.setBold(inicial.negrita);
    f.setItalic(inicial.cursiva);
    bool ok = false;
    QFont r = QFontDialog::getFont(&ok, f, Dueno());
    if (!ok) return std::nullopt;
    return FuenteElegida{r.family(), r.pointSizeF(), r.bold(), r.italic()};
}

void InteraccionQt::Beep() { QApplication::beep(); }

void InteraccionQt::Ocupado(bool on) {
    if (on) {
        if (ocupado_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (ocupado_ > 0 && --ocupado_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace kstr
