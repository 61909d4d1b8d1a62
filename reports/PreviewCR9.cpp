/*
 * Runs a modal window around a paginator: Carga turns the caller's members into a definition, a
 * connection and a query, builds paginador_ from them and draws page 1. From then on pagina_ and
 * zoom_ are the state that navigation changes, and Pinta turns them into the picture, the page
 * label and the button states. Printing and exporting share Guarda, which asks for a file name and
 * redraws afterwards. Carga has to succeed before the other actions show or write anything, since
 * they stop while paginador_ is null.
 */
#include "reports/PreviewCR9.h"

#include "reports/PaginaVista.h"

#include "mainwin/Contexto.h"
#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kstr {

namespace {
const int kZooms[] = {50, 75, 100, 125, 150, 200};

// The ending the report file carries on each kind of database.
QString Terminacion(const QString& tipo) {
    // Carga cuts this ending off the file name: on Informix "ClientesI.RPT" is looked up as
    // "Clientes", while on Jet just ".RPT" goes and the name stays "ClientesI".
    if (tipo == kJet4) return ".RPT";
    if (tipo == kInformix10) return "I.RPT";
    return "S.RPT";
}
}  // namespace

PreviewCR9::PreviewCR9(KstrContexto& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("PreviewCR9");
    setModal(true);
    const TablaIdioma& t = ctx_.Lang;
    auto boton = [this](const char* nombre, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        return b;
    };
    cmdPrimero = boton("cmdPrimero", "|<  " + t.T(22, 2));
    cmdAnterior = boton("cmdAnterior", "<  " + t.T(23, 2));
    cmdSiguiente = boton("cmdSiguiente", t.T(24, 2) + "  >");
    cmdUltimo = boton("cmdUltimo", t.T(28, 2) + "  >|");
    cmdImprimir = boton("cmdImprimir", t.T(8, 2));
    cmdExportar = boton("cmdExportar", t.T(29, 2));
    cboZoom = new QComboBox(this);
    cboZoom->setObjectName("cboZoom");
    for (int z : kZooms) cboZoom->addItem(QString("%1 %").arg(z), z);
    // Index 2 is 100, the value zoom_ starts with. It is chosen before the signal is connected, so
    // building the window draws nothing.
    cboZoom->setCurrentIndex(2);
    lblPagina = new QLabel(this);
    lblPagina->setObjectName("lblPagina");
    Imagen = new QLabel;
    Imagen->setObjectName("Imagen");
    Marco = new QScrollArea(this);
    Marco->setObjectName("Marco");
    // The scroll area takes ownership of the label, which is why Imagen is made without a parent.
    Marco->setWidget(Imagen);
    Marco->setAlignment(Qt::AlignHCenter);

    auto* barra = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdPrimero, cmdAnterior, lblPagina, cmdSiguiente, cmdUltimo,
                                                      cboZoom, cmdImprimir, cmdExportar})
        barra->addWidget(w);
    barra->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(barra);
    v->addWidget(Marco, 1);
    resize(900, 700);

    connect(cmdPrimero, &QPushButton::clicked, this, [this] { Primera(); });
    connect(cmdAnterior, &QPushButton::clicked, this, [this] { Anterior(); });
    connect(cmdSiguiente, &QPushButton::clicked, this, [this] { Siguiente(); });
    connect(cmdUltimo, &QPushButton::clicked, this, [this] { Ultima(); });
    connect(cmdImprimir, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(cmdExportar, &QPushButton::clicked, this, [this] { Exporta(); });
    connect(cboZoom, &QComboBox::currentIndexChanged, this,
            [this](int i) { PonZoom(cboZoom->itemData(i).toInt()); });
}

PreviewCR9::~PreviewCR9() = default;

void PreviewCR9::Error(const QString& rutina, const std::exception& e) {
    ctx_.ui->Mensaje(TextoError("PreviewCR9. " + rutina + ".", e), mb::Exclamation);
}

// Looks through slots 1 to 9 and answers the value of the first name that matches, case aside.
// Names may be bare or in braces: "{@TITU1}" loses two characters in front and one behind and
// compares as "TITU1". Without a match the answer is empty and so is the heading line.
QString PreviewCR9::Formula(const QString& nombre) const {
    for (int i = 1; i <= 9; ++i) {
        QString n = FormulaNom[i].trimmed();
        if (n.startsWith("{@")) n = n.mid(2);
        if (n.endsWith('}')) n.chop(1);
        if (!n.isEmpty() && n.compare(nombre, Qt::CaseInsensitive) == 0) return FormulaVal[i];
    }
    return {};
}

// One try block covers the whole load, so a missing definition, a failed connection or a failed
// query ends in one message with paginador_ cleared.
bool PreviewCR9::Carga() {
    try {
        // The definition named by the report file.
        QString base = QFileInfo(Reporte).fileName();
        const QString fin = Terminacion(TipoCnx);
        if (base.endsWith(fin, Qt::CaseInsensitive)) base.chop(fin.size());
        def_ = rep::BuscaDefinicion(base);
        if (!def_) throw ErrorVB(err::ArchivoNoEncontrado, "No encontré el reporte " + Reporte, "Reporte");

        // Sort fields, sought among the report's fields.
        std::vector<rep::Orden> orden;
        const std::pair<const QString*, const QString*> sorts[] = {{&SortCampo1, &SortDir1}, {&SortCampo2, &SortDir2}};
        for (int i = 0; i < 2; ++i) {
            const QString campo = sorts[i].first->trimmed();
            if (campo.isEmpty()) continue;
            // An unknown sort field is reported and skipped here, because ArmaConsulta throws for
            // one and the report would not open.
            if (!def_->Busca(campo)) {
                ctx_.ui->Mensaje("PreviewCR9\n" + QString("SortCampo%1. No encontré ").arg(i + 1) + campo);
                continue;
            }
            // Exactly "-" sorts downwards; other text, the empty one included, sorts upwards.
            orden.push_back({campo, *sorts[i].second == "-"});
        }

        // The connection by its kind.
        ConexionRec c;
        c.UsuarioBD = UserName;
        c.ClaveBD = Password;
        QString baseDatos = ICatalog;
        if (TipoCnx == kJet4) {
            baseDatos = DataSource;
        } else if (TipoCnx == kInformix10) {
            // "ventas@servidor" gives the server "servidor" and the database "ventas". A filled
            // ICatalog wins over the part before the "@", and without an "@" the whole text is the
            // server.
            const qsizetype arroba = DataSource.indexOf('@');
            c.ServidorDSN = arroba >= 0 ? DataSource.mid(arroba + 1) : DataSource;
            if (baseDatos.isEmpty() && arroba >= 0) baseDatos = DataSource.left(arroba);
        } else {
            c.ServidorDSN = DataSource;
        }
        cnx_.Open(ConnStr(c, TipoCnx, baseDatos));

        const rep::Encabezados e = rep::EncabezadosDe(*def_, [this](const QString& n) { return Formula(n); });
        // The constructor runs the query, so cnx_ must be open by now. The paginator also keeps a
        // reference to the definition rather than a copy.
        paginador_ = std::make_unique<rep::Paginador>(*def_, e, cnx_, rep::ArmaConsulta(*def_, FormulaSelReg, orden));
        cmdImprimir->setEnabled(HabilitarPrint);
        cmdExportar->setEnabled(HabilitarExport);
        pagina_ = 1;
        Pinta();
        return true;
    } catch (const std::exception& e) {
        Error("Form_Load", e);
        paginador_.reset();
        return false;
    }
}

void PreviewCR9::Muestra() {
    if (Carga()) exec();
}

void PreviewCR9::Pinta() {
    if (!paginador_) return;
    imagen_ = rep::ImagenPagina(paginador_->Ancho(), paginador_->Alto(), zoom_,
                                [this](ObjSalida& o) { paginador_->Dibuja(pagina_, o); });
    Imagen->setPixmap(QPixmap::fromImage(imagen_));
    // The scroll area leaves its widget's size alone, so the label has to follow the picture at
    // each zoom.
    Imagen->resize(imagen_.size());
    // Asked after drawing, because drawing reads rows and may reach the last one. While the count
    // is unknown the total is -1: page 3 shows as "3 / +" and the forward buttons stay enabled.
    const int total = paginador_->PaginasConocidas();
    lblPagina->setText(total > 0 ? QString("%1 / %2").arg(pagina_).arg(total) : QString("%1 / +").arg(pagina_));
    cmdPrimero->setEnabled(pagina_ > 1);
    cmdAnterior->setEnabled(pagina_ > 1);
    cmdSiguiente->setEnabled(total < 0 || pagina_ < total);
    cmdUltimo->setEnabled(total < 0 || pagina_ < total);
}

void PreviewCR9::IrA(int pagina) {
    if (!paginador_) return;
    try {
        // If page 3 is the last and exactly full, Siguiente may still be enabled; Existe(4) then
        // answers false, and the redraw can show "3 / 3" and disable the button.
        if (pagina < 1 || !paginador_->Existe(pagina)) {
            Pinta();   // the count may have become known
            return;
        }
        // Set after Existe has answered, so an error while reading leaves the page number as it
        // was.
        pagina_ = pagina;
        Pinta();
    } catch (const std::exception& e) {
        Error("IrA", e);
    }
}

void PreviewCR9::Ultima() {
    if (!paginador_) return;
    try {
        pagina_ = paginador_->Paginas();
        Pinta();
    } catch (const std::exception& e) {
        Error("Ultima", e);
    }
}

void PreviewCR9::PonZoom(int porciento) {
    zoom_ = std::clamp(porciento, 25, 400);
    Pinta();
}

void PreviewCR9::Guarda(const QString& rutina, const QString& filtro, const QString& extension,
                        const std::function<void(const QString&)>& escribe) {
    // def_ is set here because both callers check paginador_ first, and that exists only once a
    // definition was found.
    SolicitudArchivo s{windowTitle(), filtro, ctx_.Dir.DirPrograma, def_->nombre + extension, true};
    const auto archivo = ctx_.ui->Archivo(s);
    if (!archivo || archivo->isEmpty()) return;
    try {
        escribe(*archivo);
        // Writing walks the rows to the end, so the redraw can replace "+" in the label with the
        // real count.
        Pinta();
    } catch (const std::exception& e) {
        Error(rutina, e);
    }
}

void PreviewCR9::Imprime() {
    // The flag is tested again because the method is public and can be called without the button.
    if (!paginador_ || !HabilitarPrint) return;
    Guarda("Imprime", "PDF (*.pdf)", ".pdf", [this](const QString& a) { rep::EscribePDF(*paginador_, a); });
}

void PreviewCR9::Exporta() {
    if (!paginador_ || !HabilitarExport) return;
    Guarda("Exporta", "Texto (*.txt *.tsv)", ".txt", [this](const QString& a) { rep::EscribeTSV(*paginador_, a); });
}

}  // namespace kstr
