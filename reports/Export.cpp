/*
 * Gathers the export choices, opens the selected rows and hands them to EscribeExport, with either
 * the clipboard or a file as the target. Aceptar_Click picks the path, and the window closes only
 * if that path answers true; otherwise it stays open for another try. Both paths open their rows
 * through AbreFilasHoja with the characteristic noted when the window was built. Exceptions end in
 * a message inside each path, so none of those thrown while reading or writing rows reaches the
 * button's handler.
 */
#include "reports/Export.h"

#include "mainwin/KSTRMain.h"
#include "mainwin/SeleDato.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/FilasHoja.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QVBoxLayout>

namespace kstr {

Export::Export(KstrContexto& ctx, KSTRMain& principal) : DialogoHoja(ctx, principal, "Export") {
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, 21));
    // Read once, here: the export keeps this characteristic for as long as the window lives.
    ColAbs = CaracteristicaActual(principal);
    auto* capa = new QVBoxLayout(this);
    cmdRango = new QPushButton(l.T(1, 0), this);
    cmdRango->setObjectName("cmdRango");
    capa->addWidget(cmdRango);
    auto* incluir = new QGroupBox(l.T(1, 21), this);
    auto* ci = new QVBoxLayout(incluir);
    chkTitulos = new QCheckBox(l.T(5, 21), incluir);
    chkN = new QCheckBox(l.T(19, 21), incluir);
    chkIdent = new QCheckBox(l.T(6, 21), incluir);
    int k = 0;
    for (QCheckBox* c : {chkTitulos, chkN, chkIdent}) {
        c->setObjectName(QString("chk%1").arg(++k));
        c->setChecked(true);
        ci->addWidget(c);
    }
    capa->addWidget(incluir);
    auto* separar = new QGroupBox(l.T(7, 21), this);
    auto* cs = new QHBoxLayout(separar);
    // The button's index is the number of its SeparadorExport value, since Opciones casts one to
    // the other. Reordering either the texts or the enum would swap separators.
    for (int i = 0; i < 4; ++i) {
        optSeparador[size_t(i)] = new QRadioButton(l.T(8 + i, 21), separar);
        optSeparador[size_t(i)]->setObjectName(QString("optSeparador%1").arg(i));
        cs->addWidget(optSeparador[size_t(i)]);
    }
    optSeparador[0]->setChecked(true);
    capa->addWidget(separar);
    auto* destino = new QGroupBox(l.T(12, 21), this);
    auto* cd = new QVBoxLayout(destino);
    optPortapapeles = new QRadioButton(l.T(17, 21), destino);
    optPortapapeles->setObjectName("optPortapapeles");
    optArchivo = new QRadioButton(l.T(18, 21), destino);
    optArchivo->setObjectName("optArchivo");
    optPortapapeles->setChecked(true);
    txtArchivo = new QLineEdit(destino);
    txtArchivo->setObjectName("txtArchivo");
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    txtArchivo->setText(QDir(docs.isEmpty() ? QDir::homePath() : docs).filePath("KTEXPORT.XLS"));
    // The clipboard is chosen at the start and the connection below reacts only to later changes,
    // so the box has to be disabled by hand here.
    txtArchivo->setEnabled(false);
    txtArchivo->setMinimumWidth(320);
    cd->addWidget(optPortapapeles);
    cd->addWidget(optArchivo);
    cd->addWidget(txtArchivo);
    capa->addWidget(destino);
    connect(optArchivo, &QRadioButton::toggled, txtArchivo, &QLineEdit::setEnabled);
    connect(cmdRango, &QPushButton::clicked, this, [this] {
        SeleDato d(ctx_, this);
        d.exec();
    });
    Aceptar = BotonAceptar(capa, "Aceptar", [this] { Aceptar_Click(); });
    Coloca(600, 3000);
}

OpcionesExport Export::Opciones() const {
    OpcionesExport o;
    o.Titulos = chkTitulos->isChecked();
    o.Numero = chkN->isChecked();
    o.Identificacion = chkIdent->isChecked();
    for (int i = 0; i < 4; ++i)
        if (optSeparador[size_t(i)]->isChecked()) o.Separador = SeparadorExport(i);
    o.Archivo = optArchivo->isChecked();
    return o;
}

TextosExport Export::Textos(bool archivo) const {
    const TablaIdioma& l = ctx_.Lang;
    // The description arrays are read at 1..7; a language number outside that range falls back to
    // 1 rather than indexing past them.
    const int i = l.Idioma >= 1 && l.Idioma <= 7 ? l.Idioma : 1;
    TextosExport t;
    t.Descripciones = {ctx_.DescEstacion[size_t(i)], ctx_.DescMaquina[size_t(i)], ctx_.DescFormato[size_t(i)],
                       ctx_.DescProducto[size_t(i)]};
    t.N = l.T(44, 0);
    t.Fecha = l.T(45, 0);
    t.Turno = l.T(47, 0);
    t.Operador = l.T(48, 0);
    t.Bitacora = archivo ? l.T(16, 21) : l.T(26, 0);
    return t;
}

void Export::Aceptar_Click() {
    if (optArchivo->isChecked() ? ExportArchivo() : CopyPortapapeles()) accept();
}

bool Export::CopyPortapapeles() {
    PunteroOcupado ocupado(*ctx_.ui);
    // The recordset is declared after its connection so that it is destroyed first; ExportArchivo
    // keeps the same order.
    ado::Connection cnx;
    ado::Recordset rs;
    try {
        if (!AbreFilasHoja(ctx_, &w_, ColAbs, "*", cnx, rs)) return false;
        QString texto;
        QTextStream s(&texto);
        EscribeExport(s, rs, ctx_.Hoja, ctx_.ListaColumnas, Opciones(), Textos(false));
        s.flush();
        // The clipboard is touched only once the whole text exists, so a failure while reading
        // rows leaves its previous content in place.
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(texto);
        return true;
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("Export. CopyPortapapeles.", e), mb::Exclamation);
        return false;
    }
}

bool Export::ExportArchivo() {
    const TablaIdioma& l = ctx_.Lang;
    const QString ruta = txtArchivo->text().trimmed();
    // Asked before anything is opened; an answer other than Yes returns with the window still open
    // and the existing file as it was.
    if (QFileInfo::exists(ruta) &&
        ctx_.ui->Mensaje(ruta + "\n" + l.T(13, 21) + "\n" + l.T(14, 21), mb::YesNo | mb::Exclamation, l.T(0, 21)) !=
            Respuesta::Yes)
        return false;
    // The file is written aside and replaces the old one only when complete.
    QSaveFile f(ruta);
    // Opening comes before the query, so a bad path is told without waiting for the rows. The
    // empty path and the directory are tested first and then no opening is tried. Text mode is not
    // used, as it would turn the CR LF of each line into CR CR LF on Windows.
    if (ruta.isEmpty() || QFileInfo(ruta).isDir() || !f.open(QIODevice::WriteOnly)) {
        const ErrorVB e(76, f.errorString().isEmpty() ? "Path not found" : f.errorString(), "Export");
        ctx_.ui->Mensaje(TextoError("Export. ExportArchivo.", e) + "\n" + ruta + "\n" + l.T(15, 21), mb::Exclamation);
        txtArchivo->setFocus();
        return false;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    ado::Connection cnx;
    ado::Recordset rs;
    try {
        if (!AbreFilasHoja(ctx_, &w_, ColAbs, "*", cnx, rs)) {
            f.cancelWriting();
            return false;
        }
        QTextStream s(&f);
        EscribeExport(s, rs, ctx_.Hoja, ctx_.ListaColumnas, Opciones(), Textos(true));
        // The stream's buffer must reach the file before commit, or the end of the text would be
        // missing.
        s.flush();
        // A failed commit is thrown so that it ends in the same message as a failed query or
        // write.
        if (!f.commit()) throw ErrorVB(75, f.errorString(), "Export");
        return true;
    } catch (const std::exception& e) {
        f.cancelWriting();
        ctx_.ui->Mensaje(TextoError("Export. ExportArchivo.", e) + "\n" + ruta, mb::Exclamation);
        return false;
    }
}

void RegistraExport(VentanasPrograma& v) {
    v.Registra("Export", [](KstrContexto& ctx, const QString&) {
        KSTRMain* w = VentanaPrincipal();
        // Without a main window there is no sheet view to export from, so the request is dropped
        // silently.
        if (!w) return;
        Export d(ctx, *w);
        d.exec();
    });
}

}  // namespace kstr
