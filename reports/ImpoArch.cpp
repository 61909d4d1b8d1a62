/*
 * Imports a folder of sheets in two steps. Examinar_Click lists the sheets into Lista and enables
 * Aceptar; Aceptar_Click then appends them one by one, collects a line for each outcome worth
 * telling and shows them together at the end. The main window's own sheet may be among the
 * targets, so its data is let go before the import and reloaded after the loop.
 */
#include "reports/ImpoArch.h"

#include "core/base/Rutinas.h"
#include "core/db/Conexion.h"
#include "core/sheet/HojaDatos.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/KSTRMain.h"
#include "platform/ErrorVB.h"
#include "platform/widgets/grid/DBGrid.h"
#include "reports/ImportProc.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

ImpoArch::ImpoArch(KstrContexto& ctx, KSTRMain& principal) : DialogoHoja(ctx, principal, "ImpoArch") {
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, 22));
    auto* capa = new QVBoxLayout(this);
    auto* forma = new QFormLayout;
    QLabel* etiqueta;
    txtCarpeta = Caja(forma, etiqueta, "txtCarpeta", 260);
    etiqueta->setText(l.T(1, 22));
    txtCarpeta->setText(QDir::homePath() + "/");
    txtCarpeta->setMinimumWidth(360);
    capa->addLayout(forma);
    Examinar = new QPushButton(l.T(11, 2), this);
    Examinar->setObjectName("Examinar");
    capa->addWidget(Examinar);
    lblEstado = new QLabel(this);
    lblEstado->setObjectName("lblEstado");
    lblEstado->setWordWrap(true);
    capa->addWidget(lblEstado);
    Aceptar = BotonAceptar(capa, "Aceptar", [this] { Aceptar_Click(); });
    Aceptar->setEnabled(false);
    // textEdited fires for the user's typing and not for setText, so a changed folder must be
    // examined again, while the rewrite in Examinar_Click leaves the button alone.
    connect(txtCarpeta, &QLineEdit::textEdited, this, [this] { Aceptar->setEnabled(false); });
    connect(Examinar, &QPushButton::clicked, this, &ImpoArch::Examinar_Click);
    Coloca(600, 3000);
}

void ImpoArch::Examinar_Click() {
    const TablaIdioma& l = ctx_.Lang;
    // The adjusted path is written back because Aceptar_Click reads the box again and joins it
    // directly to the relative paths in Lista.
    txtCarpeta->setText(Slash(txtCarpeta->text().trimmed()));
    Lista = HojasDeCarpeta(txtCarpeta->text());
    lblEstado->setText(l.T(4, 22) + " " + QString::number(Lista.size()) + " " + l.T(5, 22));
    Aceptar->setEnabled(true);
}

void ImpoArch::Aceptar_Click() {
    const TablaIdioma& l = ctx_.Lang;
    const QString carpeta = txtCarpeta->text();
    const EntornoHoja e = EntornoDe(ctx_);
    auto cadena = [this](const QString& ruta) { return ConnStr(ctx_.Cnx, kJet4, ruta); };
    QStringList avisos;
    {
        PunteroOcupado ocupado(*ctx_.ui);
        for (qsizetype k = 0; k < Lista.size(); ++k) {
            const QString& rel = Lista[k];
            lblEstado->setText(rel + " " + QString::number(k + 1) + " " + l.T(2, 22));
            // The loop does not return to the event loop, so the progress text is painted at once.
            lblEstado->repaint();
            const QString local = ctx_.Cnx.DirDatos + rel;
            // QFileInfo compares the files meant, not the spelling of their paths, so another way
            // of writing the same path still matches.
            const bool abierta = QFileInfo(local) == QFileInfo(ctx_.Hoja.RutaHoja);
            if (abierta && w_.Data2.TieneRecordset()) {
                // The recordset goes before its connection, so that the window does not hold the
                // local file while rows are appended and renumbered.
                w_.Data2.Suelta();
                w_.Data2.Conexion().Close();
            }
            const ResultadoImporta r = ImportaHoja(carpeta + rel, local, "Datos", cadena);
            switch (r.Estado) {
            case ResultadoImporta::Estado::Agregada:
                // Renumbering is needed just where rows were added; the other outcomes leave this
                // step out.
                RenumeraIndexa(cadena(local), "Datos", e);
                avisos << QString::number(r.Filas) + " " + l.T(8, 22) + " " + local;
                break;
            case ResultadoImporta::Estado::OtroFormato:
                avisos << carpeta + rel + " " + l.T(6, 22) + (r.Detalle.isEmpty() ? QString() : " (" + r.Detalle + ")");
                break;
            case ResultadoImporta::Estado::SinHojaLocal:
                avisos << carpeta + rel + " " + l.T(7, 22);
                break;
            case ResultadoImporta::Estado::Error:
                avisos << carpeta + rel + " " + l.T(9, 22) + " " + r.Detalle;
                break;
            // An empty source sheet gives no line in the final message.
            case ResultadoImporta::Estado::Vacia:
                break;
            }
        }
    }
    // Runs once after all sheets, even if none was the open one. A failure here becomes one more
    // line, so the import results are still shown.
    try {
        if (w_.Data2.TieneRecordset() || !w_.Data2.CadenaConexion().isEmpty()) {
            w_.Data2.Refresca();
            if (w_.Data2.Recordset().RecordCount() > 0) w_.Data2.Recordset().MoveLast();
            w_.Table2->Sincroniza();
        }
    } catch (const ErrorVB& x) {
        avisos << TextoError("ImpoArch. Refresca.", x);
    }
    if (!avisos.isEmpty()) ctx_.ui->Mensaje(avisos.join("\n"), mb::Information, l.T(0, 22));
    accept();
}

}  // namespace kstr
