/*
 * Runs the certificate dialog from the choice of a template to a finished document. Choosing a
 * template reads its variable names, adds them to CERTIFI and loads their rows in the grid for
 * editing; preparing reads the stored values back, runs the analysis query on the open sheet and
 * produces either a text file for the preview or a filled workbook. Both kinds share PreparaDatos
 * and the Data1 connection, which is opened on demand. archivoCert_ names the dialog's own output,
 * which is deleted before the next one is made and when the dialog closes.
 */
#include "reports/Certifi.h"

#include "charts/ControlesOpciones.h"
#include "core/sheet/RangoAnalisis.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"
#include "mainwin/SeleDato.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBGrid.h"
#include "reports/CertiProc.h"
#include "reports/CertiProcExcel.h"
#include "reports/ImagenesLibro.h"
#include "reports/InformeLibro.h"
#include "core/output/Encabezado.h"
#include "platform/office/Libro.h"
#include "reports/Preview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kstr {

// The orientation is kept as a pointer and read when a text certificate is previewed, so the
// pointed value must outlive the dialog; null means portrait.
Certifi::Certifi(KstrContexto& ctx, const QPageLayout::Orientation* orientacion, QWidget* parent)
    : QDialog(parent), ctx_(ctx), orientacion_(orientacion) {
    setObjectName("Certifi");
    setModal(true);
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 6) + ". " + ctx.Dir.DirCCC);
    auto* raiz = new QGridLayout(this);
    ComboCCC = Nuevo<QComboBox>(this, "ComboCCC");
    ComboCCC->setMinimumWidth(320);
    raiz->addWidget(ComboCCC, 0, 0, 1, 2);
    TG = new DBGrid(this);
    TG->setObjectName("TG");
    TG->PonInteraccion(ctx.ui);
    TG->setMinimumSize(480, 220);
    raiz->addWidget(TG, 1, 0, 1, 2);
    bSelDato = Nuevo<QPushButton>(this, "bSelDato", L.T(1, 0));
    bSelDato->setAutoDefault(false);
    raiz->addWidget(bSelDato, 2, 0);
    auto* guarda = new QHBoxLayout;
    chkSaveAs = Nuevo<QCheckBox>(this, "chkSaveAs", L.T(7, 6));
    txtSaveAs = Nuevo<QLineEdit>(this, "txtSaveAs");
    txtSaveAs->setToolTip(L.T(8, 6));
    guarda->addWidget(chkSaveAs);
    guarda->addWidget(txtSaveAs, 1);
    raiz->addLayout(guarda, 3, 0, 1, 2);
    Preparar = Nuevo<QPushButton>(this, "Preparar", L.T(2, 2));
    Preparar->setDefault(true);
    raiz->addWidget(Preparar, 2, 1);
    lblName = Nuevo<QLabel>(this, "lblName");
    raiz->addWidget(lblName, 4, 0, 1, 2);

    ComboCCC->addItems(cert::ListaPlantillas(ctx.Dir.DirCCC));
    // With no template selected the text is empty, and Preparar_Click then asks for one. The
    // signal connected below fires on a user's choice only, so this line starts no reading.
    ComboCCC->setCurrentIndex(-1);
    connect(ComboCCC, &QComboBox::activated, this, [this](int) { ComboCCC_Click(); });
    connect(bSelDato, &QPushButton::clicked, this, [this] { bSelDato_Click(); });
    connect(Preparar, &QPushButton::clicked, this, [this] { Preparar_Click(); });
}

// TG is a child widget, deleted by the base class after the member Data1 is gone, so the grid must
// let go of Data1's source here.
Certifi::~Certifi() { TG->PonFuente(nullptr); }

// The names are read before the table is touched, so a template that cannot be read adds no rows.
// AgregaVariables must precede CargaFilas, whose query shows what the table then holds.
void Certifi::ComboCCC_Click() {
    const QString plantilla = ComboCCC->currentText();
    if (plantilla.isEmpty()) return;
    lblName->setText("Reading ...");
    QCoreApplication::processEvents();
    const QString lugar = objectName() + "_ComboCCC_Click.";
    try {
        const QString ruta = ctx_.Dir.DirCCC + plantilla;
        QStringList nombres;
        if (!cert::EsLibro(plantilla)) nombres = cert::LeeEncabezado(cert::LeePlantilla(ruta)).Nombres;
        else if (cert::EsLibroBinario(plantilla)) throw ErrorVB(321, ctx_.Lang.T(13, 6), plantilla);
        else nombres = cert::VariablesLibro(ruta);
        txtSaveAs->setText(cert::NombrePropuesto(ctx_.Dir.DirCCC, plantilla, ctx_.Producto, ctx_.Hora().Ahora()));
        txtSaveAs->setCursorPosition(int(txtSaveAs->text().size()));
        Data1.PonCadenaConexion(ctx_.Cnx.StrCnxWork);
        if (Data1.Conexion().State() == 0) Data1.Conexion().Open(ctx_.Cnx.StrCnxWork);
        cert::AgregaVariables(Data1.Conexion(), plantilla, nombres);
        CargaFilas();
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(lugar + "\n\n" + plantilla + "\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " +
                             e.Descripcion(),
                         mb::Exclamation);
    }
    lblName->clear();
}

void Certifi::CargaFilas() {
    Data1.PonTipoComando(EnlaceDatos::ComandoTexto);
    Data1.PonOrigenRegistros(
        "SELECT \"ARCH\", \"CONC\", \"Text\" FROM \"CERTIFI\" WHERE \"ARCH\" = ? ORDER BY \"CONC\"");
    Data1.PonParametros({ComboCCC->currentText().trimmed()});
    Data1.Refresca();
    TG->PonFuente(&Data1.Fuente(), true);
    TG->PonPermiteAgregar(false);
    // Keeps the index of the value column, the one that is neither ARCH nor CONC, so that the
    // cursor starts where the user types.
    int texto = -1;
    for (int c = 0; c < TG->Columnas(); ++c) {
        Columna& col = TG->Col(c);
        const QString campo = col.CampoDatos().toUpper();
        if (campo == "ARCH") {
            col.PonVisible(false);
        } else if (campo == "CONC") {
            col.PonTitulo("VU_'s");
            col.PonBloqueada(true);
        } else {
            col.PonAncho(4500);
            texto = c;
        }
    }
    if (TG->Filas() > 0) TG->PonFila(0);
    if (texto >= 0) TG->PonColumnaActual(texto);
}

void Certifi::bSelDato_Click() {
    SeleDato d(ctx_, this);
    d.SegundaFecha = ctx_.Inst.FechaDobleCertificado;
    d.exec();
}

// Deletes the file only when it lies directly in DirDatos, and forgets the name in either case.
// DirDatos has to end in a separator for the comparison: D:/datos/ gives D:/datos on both sides.
void Certifi::BorraCertificado() {
    if (!archivoCert_.isEmpty() && QFileInfo(archivoCert_).absolutePath() == QFileInfo(ctx_.Cnx.DirDatos).absolutePath())
        QFile::remove(archivoCert_);
    archivoCert_.clear();
}

// The statistics come last because they read the recordset the query opens. Connection and
// recordset belong to the caller, which closes them on success, on false and on error.
bool Certifi::PreparaDatos(ado::Connection& cnxDatos, ado::Recordset& rsDatos,
                           std::vector<cert::ColumnaCert>& columnas) {
    CursorHoja cursor;
    int col = 1;
    if (auto* w = qobject_cast<KSTRMain*>(parentWidget())) {
        cursor = CursorDeHoja(*w);
        // Grid column 6 is characteristic 1: with the cursor on column 8 col is 3, while column 4
        // gives -1 and the range check below turns it into 1. Without a main window as parent col
        // stays 1.
        col = w->Table2->ColumnaActual() - 5;
    }
    if (col < 1 || col > ctx_.Hoja.NumColumnas()) col = 1;
    RangoRenglones(ctx_.RsHoja, col, cursor, ctx_.Hoja, ctx_.SeleData, ctx_.ui);
    if (!IniDataProcOK("*", col, 0, EntornoRangoDe(ctx_), cnxDatos, rsDatos)) return false;
    columnas = cert::ColumnasCert(ctx_.Hoja, rsDatos, ctx_.SeleData.FechaFin, EntornoDat::De(ctx_));
    return true;
}

bool Certifi::CertificadoTexto(const QString& plantilla, bool& alarma) {
    ado::Connection cnxDatos;
    ado::Recordset rsDatos;
    auto cierra = [&] {
        if (rsDatos.IsOpen()) rsDatos.Close();
        if (cnxDatos.State() != 0) cnxDatos.Close();
    };
    try {
        const QStringList lineas = cert::LeePlantilla(ctx_.Dir.DirCCC + plantilla);
        const cert::Encabezado e = cert::LeeEncabezado(lineas);
        if (Data1.Conexion().State() == 0) Data1.Conexion().Open(ctx_.Cnx.StrCnxWork);
        const QHash<QString, QString> guardados = cert::ValoresGuardados(Data1.Conexion(), plantilla);
        cert::FuenteCert f;
        // The values follow the order of the names in the heading; a variable with no stored row
        // takes its own name as its value.
        for (const QString& n : e.Nombres) f.Valores << guardados.value(n, n);
        if (!PreparaDatos(cnxDatos, rsDatos, f.Columnas)) {
            cierra();
            return false;
        }
        // regs reads through rsDatos and f keeps only a pointer to it, so the recordset stays open
        // until CertiProc has returned.
        cert::RegistrosRecordset regs(rsDatos, ctx_.Hoja);
        f.Registros = &regs;
        f.Seleccion = SeleccionLibroDe(ctx_);
        f.ColumnaInvalida = [this](int n, const QString& l) {
            ctx_.ui->Mensaje(ctx_.Lang.T(3, 6) + " " + QString::number(n) + "\n" + l, mb::Exclamation);
        };
        f.Alarma = [this](const QString& expr, const QString& con) {
            ctx_.ui->Mensaje("ALARM: " + expr + "\n\t" + con, mb::Exclamation);
        };
        const cert::ResultadoCert r = cert::CertiProc(lineas, f);
        cierra();
        // The name is recorded before writing, so that a failed write still leaves
        // BorraCertificado a file to remove.
        archivoCert_ = cert::ArchivoCert(ctx_.Cnx.DirDatos, ctx_.Usuario, ctx_.Hora().SegundosDelDia());
        GrabaArchivo(archivoCert_, A1252(r.Lineas.join("\r\n") + "\r\n"));
        alarma = r.Alarma;
        return true;
    } catch (const ErrorVB& e) {
        cierra();
        BorraCertificado();
        ctx_.ui->Mensaje(objectName() + "_CertiProc.\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " +
                             e.Descripcion(),
                         mb::Exclamation);
        return false;
    }
}

QString Certifi::CertificadoLibro(const QString& plantilla) {
    const QString lugar = objectName() + "_CertiProcExcel.";
    ado::Connection cnxDatos;
    ado::Recordset rsDatos;
    auto cierra = [&] {
        if (rsDatos.IsOpen()) rsDatos.Close();
        if (cnxDatos.State() != 0) cnxDatos.Close();
    };
    QString copia;
    try {
        PunteroOcupado ocupado(*ctx_.ui);
        std::vector<cert::ColumnaCert> columnas;
        if (!PreparaDatos(cnxDatos, rsDatos, columnas)) {
            cierra();
            return {};
        }
        // The result holds the records itself, so the data connection can close before the
        // workbook is opened and filled.
        const ResultadoBusqueda res = cert::ResultadoCertificado(columnas, rsDatos);
        cierra();
        office::Libro libro(ctx_.Dir.DirCCC + plantilla);
        if (Data1.Conexion().State() == 0) Data1.Conexion().Open(ctx_.Cnx.StrCnxWork);
        const QHash<QString, QString> guardados = cert::ValoresGuardados(Data1.Conexion(), plantilla);
        FuenteLibro f;
        f.Seleccion = SeleccionLibroDe(ctx_);
        // f points to res, and its functions capture res and guardados by reference; all of them
        // must live until LlenaLibro returns.
        f.Resultado = &res;
        f.Certificado = true;
        f.Especiales = cert::kEspeciales;
        f.IdiomaHistograma = 3;
        f.FormatoFecha = "yyyy-mm-d";
        f.Ubica = [&res](const QString& parte) { return cert::UbicaColumna(parte, res); };
        f.Variable = [&guardados](const QString& v) -> std::optional<QString> {
            const auto i = guardados.find(v);
            // Unlike the text certificate, a variable with no stored row is reported as having no
            // value instead of giving its name.
            if (i == guardados.end()) return std::nullopt;
            return *i;
        };
        PonVentanaLibro(f, ctx_, res, [this](const QString& t) {
            lblName->setText(t);
            QCoreApplication::processEvents();
        }, lugar);
        LlenaLibro(libro, f);
        lblName->setText(ctx_.Lang.T(9, 6));
        const QString nombre = txtSaveAs->text().trimmed();
        // Both the tick and a workbook name are needed: ticked with "lote.txt" still goes to the
        // dialog's own file. The user's copy is not recorded in archivoCert_, so closing the
        // dialog leaves it in place.
        if (chkSaveAs->isChecked() && cert::NombreDeLibro(nombre)) {
            lblName->setText("Libro.SaveAs " + nombre);
            QDir().mkpath(QFileInfo(nombre).absolutePath());
            copia = nombre;
        } else {
            BorraCertificado();
            archivoCert_ = cert::ArchivoCert(ctx_.Cnx.DirDatos, ctx_.Usuario, ctx_.Hora().SegundosDelDia()) + ".xlsx";
            copia = archivoCert_;
        }
        libro.GuardaComo(copia);
        ViewDocumento(copia, ctx_.Lang, *ctx_.ui);
    } catch (const ErrorVB& e) {
        cierra();
        ctx_.ui->Mensaje(lugar + "\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion() +
                             "\n\n" + ctx_.Lang.T(12, 6),
                         mb::Exclamation);
        copia.clear();
    }
    lblName->clear();
    return copia;
}

void Certifi::Preparar_Click() {
    const QString plantilla = ComboCCC->currentText();
    if (!plantilla.contains('.')) {
        ctx_.ui->Mensaje(ctx_.Lang.T(1, 6) + " " + ctx_.Dir.DirCCC, mb::Exclamation);
        return;
    }
    if (cert::EsLibro(plantilla)) {
        if (cert::EsLibroBinario(plantilla)) {
            ctx_.ui->Mensaje(plantilla + "\n\n" + ctx_.Lang.T(13, 6), mb::Exclamation);
            return;
        }
        CertificadoLibro(plantilla);
        return;
    }
    // The former file goes first, so a failed run leaves no earlier certificate standing.
    BorraCertificado();
    bool alarma = false;
    if (!CertificadoTexto(plantilla, alarma)) return;
    Preview p(ctx_, this);
    const bool vertical = !orientacion_ || *orientacion_ == QPageLayout::Portrait;
    p.PrevCxH = vertical ? 90 : 115;
    p.PrevRxH = vertical ? 66 : 50;
    p.Orientacion = vertical ? QPageLayout::Portrait : QPageLayout::Landscape;
    p.PrevGlp = archivoCert_;
    p.PrevTit = windowTitle();
    // An alarm does not stop the preview; it only turns off printing and export.
    p.PrintOff = alarma;
    p.ExportOff = alarma;
    if (AntesDeVista) AntesDeVista(p);
    p.Muestra();
}

// Accepting, rejecting and closing the window all end here, so the dialog's own certificate file
// does not outlast it.
void Certifi::done(int r) {
    BorraCertificado();
    QDialog::done(r);
}

void RegistraCertifi(VentanasPrograma& v, const QPageLayout::Orientation* orientacion) {
    v.Registra("Certifi", [orientacion](KstrContexto& ctx, const QString&) {
        // The active window becomes the parent, and PreparaDatos finds the sheet's cursor through
        // it when it is the main window. exec holds the call until the dialog closes, so w can
        // live on the stack.
        Certifi w(ctx, orientacion, QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
