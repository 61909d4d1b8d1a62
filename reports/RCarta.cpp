/*
 * Runs the customer letter window, from choosing a template to saving the filled workbook.
 * Choosing a template registers its variables through Data1 and shows them in the grid;
 * Preparar_Click then checks the template, has carta::Cuenta walk the samples, and hands the
 * counts to CertiProcExcel, which asks for a file name and has carta::LlenaCarta write the letter.
 * guardada_ is cleared when a run begins and set only when the letter has been written, so it
 * tells a finished run from one that was cancelled or failed.
 */
#include "reports/RCarta.h"

#include "charts/ControlesOpciones.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/widgets/grid/DBGrid.h"
#include "reports/CertiProcExcel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace kstr {

RCarta::RCarta(KstrContexto& ctx, QWidget* parent) : VentanaBrevia(ctx, "RCarta", parent) {
    setWindowTitle("Carta de Calidad");
    // The letter's designer checks only the critical level.
    chkNivel[1]->setChecked(false);
    chkNivel[2]->setChecked(false);
    auto* fraLim = Marco(this, "fraLim", QString());
    auto* gl = new QGridLayout(fraLim);
    opLimAmar = Nuevo<QRadioButton>(fraLim, "opLimAmar", "de Control");
    opLimRojo = Nuevo<QRadioButton>(fraLim, "opLimRojo", QString::fromUtf8("Especificación"));
    opLimAmar->setChecked(true);
    gl->addWidget(opLimAmar, 0, 0);
    gl->addWidget(opLimRojo, 0, 1);
    ComboCCC = Nuevo<QComboBox>(this, "ComboCCC");
    ComboCCC->addItems(carta::Plantillas(Carpeta()));
    // Adding items to an empty combo selects the first one; -1 undoes that, so the user has to
    // choose a template and its variables are read at that moment.
    ComboCCC->setCurrentIndex(-1);
    TG = new DBGrid(this);
    TG->setObjectName("TG");
    TG->PonInteraccion(ctx.ui);
    TG->setMinimumSize(420, 160);
    Raiz()->addWidget(fraLim, 1, 1, 1, 2);
    Raiz()->addWidget(ComboCCC, 5, 0, 1, 3);
    Raiz()->addWidget(TG, 6, 0, 1, 3);
    // The activated signal comes from a user's choice, not from setting the index in code, and it
    // comes again when the same template is picked, which reads its variables anew.
    connect(ComboCCC, &QComboBox::activated, this, [this] { ComboCCC_Click(); });
    connect(Preparar, &QPushButton::clicked, this, [this] { Preparar_Click(); });
    dtpFecI->setFocus();
}

// Data1 is a member and is destroyed before the base class deletes its child widgets, so the grid
// must let go of its source here or it would outlive what it points to.
RCarta::~RCarta() { TG->PonFuente(nullptr); }

// The folder name is joined directly, so DirConf has to end in a separator already.
QString RCarta::Carpeta() const { return ctx_.Cnx.DirConf + "Brevia/"; }

void RCarta::ComboCCC_Click() {
    const QString plantilla = ComboCCC->currentText();
    if (plantilla.isEmpty()) return;
    Label4->setText("Leyendo " + plantilla + " ...");
    QCoreApplication::processEvents();
    try {
        // A binary workbook is refused before any read; the throw lands in the handler below,
        // which shows it like a failure of the database.
        if (cert::EsLibroBinario(plantilla)) throw ErrorVB(321, ctx_.Lang.T(13, 6), plantilla);
        const QStringList nombres = cert::VariablesLibro(Carpeta() + plantilla);
        Data1.PonCadenaConexion(ctx_.Cnx.StrCnxWork);
        // State 0 is a closed connection. Once opened it is kept, so choosing a second template
        // does not open it again.
        if (Data1.Conexion().State() == 0) Data1.Conexion().Open(ctx_.Cnx.StrCnxWork);
        // This has to come before CargaFilas, whose query shows the variables of the template as
        // they stand in CERTIFI at that moment.
        cert::AgregaVariables(Data1.Conexion(), plantilla, nombres);
        CargaFilas();
        Label4->setText("Capture las variables de usuario.");
    } catch (const ErrorVB& e) {
        Label4->clear();
        ctx_.ui->Mensaje(objectName() + "_ComboCCC_Click.\n\n" + plantilla + "\n" + e.Fuente() + "\n" +
                             QString::number(e.Numero()) + ".- " + e.Descripcion(),
                         mb::Exclamation);
    }
}

void RCarta::CargaFilas() {
    Data1.PonTipoComando(EnlaceDatos::ComandoTexto);
    Data1.PonOrigenRegistros("SELECT \"ARCH\", \"CONC\", \"Text\" FROM \"CERTIFI\" WHERE \"ARCH\" = ? ORDER BY \"CONC\"");
    Data1.PonParametros({ComboCCC->currentText().trimmed()});
    Data1.Refresca();
    TG->PonFuente(&Data1.Fuente(), true);
    // The rows come from the names in the workbook, so the user may not add any: ARCH is hidden,
    // CONC is locked, and only the text is left to edit.
    TG->PonPermiteAgregar(false);
    for (int c = 0; c < TG->Columnas(); ++c) {
        Columna& col = TG->Col(c);
        const QString campo = col.CampoDatos().toUpper();
        if (campo == "ARCH") col.PonVisible(false);
        else if (campo == "CONC") col.PonBloqueada(true);
        else col.PonAncho(3510);
    }
}

void RCarta::Preparar_Click() {
    // Clearing first makes every early return below leave Guardada() empty, even after an earlier
    // letter was saved.
    guardada_.clear();
    carta::PedidoCarta p;
    p.Recorrido = Pedido(ctx_.Lang.Idioma);
    p.Especificacion = opLimRojo->isChecked();
    if (ComboCCC->currentText().isEmpty()) {
        ctx_.ui->Mensaje(QString::fromUtf8("¡Seleccione antes un archivo de la carpeta Brevia!"));
        return;
    }
    const QString plantilla = Carpeta() + ComboCCC->currentText();
    // The combo also offers .xls templates, since Plantillas lists both kinds, so the extension
    // has to be checked again here. The message then tells a missing file from an unsupported one.
    if (!QFileInfo::exists(plantilla) || !ComboCCC->currentText().endsWith(".xlsx", Qt::CaseInsensitive)) {
        // The workbook layer reads .xlsx only; a missing template is named too.
        ctx_.ui->Mensaje(objectName() + ". Preparar_Click.\n" + plantilla + "\n" +
                             (QFileInfo::exists(plantilla) ? ctx_.Lang.T(13, 6) : QString("No existe el archivo.")),
                         mb::Exclamation);
        return;
    }
    carta::ResultadoCarta r;
    try {
        EntornoHoja e = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
        // The label is repainted during the walk, but user input is held back; otherwise a second
        // click on Preparar could start another run inside this one.
        e.Avance = [this](const QString& t) {
            Label4->setText(t);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        // Its scope is the try block, so it is gone before the handler or the incomplete notice
        // shows a message.
        PunteroOcupado ocupado(*ctx_.ui);
        r = carta::Cuenta(p, e);
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". Preparar_Click.", x));
        return;
    }
    if (r.Recorrido.Incompleto) {
        // A letter of a walk cut short would state wrong counts.
        ctx_.ui->Mensaje(cumplen::TextoIncompleto(), mb::Exclamation, windowTitle());
        Label4->clear();
        return;
    }
    CertiProcExcel(r.Valores);
    Label4->clear();
}

void RCarta::CertiProcExcel(const std::vector<carta::ValorCarta>& valores) {
    const QString lugar = objectName() + "_CertiProcExcel.";
    const QString plantilla = ComboCCC->currentText();
    try {
        QHash<QString, QString> variables;
        {
            ado::Connection work;
            work.Open(ctx_.Cnx.StrCnxWork);
            variables = cert::ValoresGuardados(work, plantilla);
        }
        SolicitudEntrada s;
        s.prompt = ctx_.Lang.T(8, 6);
        s.titulo = windowTitle();
        s.predeterminado = carta::NombrePropuesto(Carpeta(), ctx_.Hora().Ahora().date());
        const ResultadoEntrada a = ctx_.ui->Entrada(s);
        // Cancelling and confirming a blank name both become an empty destino, and both end the
        // run without a file.
        const QString destino = a.aceptado ? a.texto.trimmed() : QString();
        if (destino.isEmpty()) return;   // nothing saved
        // An existing file is replaced only on an explicit Yes; any other answer drops the letter.
        if (QFileInfo::exists(destino) &&
            ctx_.ui->Mensaje(destino + "\n" + QString::fromUtf8("Ya existe. ¿Reemplazarlo?"), mb::YesNo | mb::Question,
                             windowTitle()) != Respuesta::Yes)
            return;
        PunteroOcupado ocupado(*ctx_.ui);
        carta::LlenaCarta(Carpeta() + plantilla, destino, variables,
                          valores, [this](int i, int n, const QString& t) {
                              // The text is added after the arg calls, so a "%1" inside a workbook
                              // name would not be taken for a placeholder.
                              Label4->setText(QString("%1/%2  ").arg(i).arg(n) + t);
                              QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                          });
        // Reached only when LlenaCarta did not throw.
        guardada_ = destino;
        Label4->setText(ctx_.Lang.T(9, 6));
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(lugar + "\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion() +
                             "\n\n" + ctx_.Lang.T(12, 6),
                         mb::Exclamation);
    }
}

void RegistraRCarta(VentanasPrograma& v) {
    v.Registra("RCarta", [](KstrContexto& ctx, const QString&) {
        // The window lives on the stack and exec blocks until it closes, so each opening starts
        // with a new one.
        RCarta w(ctx, QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
