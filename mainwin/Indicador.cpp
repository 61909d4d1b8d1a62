/*
 * A modal dialog that takes a series of readings from a device on a serial port and shows the last
 * value, count, minimum, maximum and range. Mux, Canal, Puerto, Params and Decim must be set
 * before it is shown, because Form_Load uses them once to open the port and prepare serie_. The
 * first press of the button starts the series and the next one accepts and closes. Received bytes
 * go from Comm_OnComm to serie_, whose results are copied to the dialog's own fields and painted.
 * Form_Unload sends the closing texts and frees the port.
 */
#include "mainwin/Indicador.h"

#include "core/base/Reloj.h"
#include "core/output/Salida.h"
#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "platform/Texto.h"
#include "platform/ports/PuertoSerie.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace kstr {

namespace {
// Fifteen twips to the pixel, as at 96 dots per inch, with the fraction cut off: 330 twips are 22
// pixels.
int Px(double twips) { return int(twips / 15.0); }
}  // namespace

Indicador::Indicador(KstrContexto& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("Indicador");
    setModal(true);
    resize(Px(6900 + 1800), Px(3300));
    Comm = new PuertoSerie(0, this);
    Comm->setObjectName("Comm");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    cmdActuar = new QPushButton(QString::fromUtf8("&Iniciar"), this);
    cmdActuar->setObjectName("cmdActuar");
    // The Tag, not the caption, holds the state of the button, so the caption can change freely.
    cmdActuar->setProperty("Tag", QStringLiteral("Start"));
    cmdActuar->setDefault(true);
    auto etiqueta = [this](const char* nombre, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(nombre);
        return l;
    };
    lblDato = etiqueta("lblDato", "0.000 ");
    QFont f = lblDato->font();
    f.setPointSize(36);
    f.setBold(true);
    lblDato->setFont(f);
    lblDato->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblN = etiqueta("lblN", "N = 0");
    lblMin = etiqueta("lblMin", QString::fromUtf8("Mín = 0"));
    lblMax = etiqueta("lblMax", QString::fromUtf8("Máx = 0"));
    lblRng = etiqueta("lblRng", "Rng = 0");
    lblDato->setGeometry(Px(300), Px(600), Px(5400), Px(1500));
    cmdActuar->setGeometry(Px(6000), Px(300), Px(1500), Px(450));
    int y = 900;
    for (QLabel* l : {lblN, lblMin, lblMax, lblRng}) {
        l->setGeometry(Px(6000), Px(y), Px(2400), Px(300));
        y += 450;
    }
    connect(cmdActuar, &QPushButton::clicked, this, &Indicador::cmdActuar_Click);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // Sends the poll at each tick; the timer runs from the start of the series, and just for
        // the kinds that are polled.
        if (Comm->EstaAbierto()) Envia(TextoSondeoIndicador(Mux, Canal));
    });
    connect(Comm, &PuertoSerie::Recibe, this, [this](int, int evento) { Comm_OnComm(evento); });
}

// Covers a dialog destroyed without passing through done; after done it returns at once. Pending
// events are not processed during destruction.
Indicador::~Indicador() { Form_Unload(false); }

int Indicador::exec() {
    // Loads before the dialog is shown; the call from showEvent then finds cargado_ set and does
    // nothing. That second call serves a dialog shown without exec.
    Form_Load();
    return QDialog::exec();
}

void Indicador::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

void Indicador::Form_Load() {
    if (cargado_) return;
    cargado_ = true;
    setWindowTitle(QString::fromUtf8("Captura contínua ") + Mux);
    // The kind's picture as background; without it the window opens plain.
    const QPixmap foto(BuscaArchivo(ctx_.Dir.DirPrograma + "Image/" + Mux + ".jpg"));
    if (!foto.isNull()) {
        QPalette p = palette();
        p.setBrush(QPalette::Window, QBrush(foto.scaled(size())));
        setPalette(p);
        setAutoFillBackground(true);
    }
    if (const QScreen* s = QApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.right() - Px(330) - width(), r.top() + Px(330));
    }
    // A failure here has shown its message and leaves the port closed, so the opening texts are
    // skipped and the window still appears.
    AbrirComm();
    if (Comm->EstaAbierto()) {
        const QStringList piezas = TextoAperturaIndicador(Mux);
        for (int i = 0; i < piezas.size(); ++i) {
            // The pause falls between pieces, not before the first.
            if (i > 0) Espera(0.1, ctx_.Hora());
            Envia(piezas[i]);
        }
    }
    if (Mux == "YP200C") {
        resize(Px(9000), height());
        lblDato->setGeometry(Px(3900), Px(1500), Px(2700), Px(750));
        QFont f = lblDato->font();
        f.setPointSize(24);
        lblDato->setFont(f);
        for (QWidget* c : std::initializer_list<QWidget*>{cmdActuar, lblN, lblMin, lblMax, lblRng})
            c->move(Px(6900), c->y());
    }
    formato_ = FormatoIndicador(Decim);
    serie_.Mux = Mux;
    serie_.Canal = Canal;
}

void Indicador::AbrirComm() {
    // The port is configured completely before Abre; an error at any setting skips the rest,
    // including the opening.
    try {
        Comm->PonIndice(Puerto);
        Comm->PonNumeroPuerto(Puerto);
        Comm->PonEtiqueta(Mux);
        Comm->PonConfiguracion(Params);
        Comm->PonLongitudEntrada(1);
        Comm->PonUmbralRecepcion(1);
        Comm->PonCaracterParidad(QString());
        Comm->PonTamanoBufferEntrada(16000);
        Comm->PonRTS(true);
        Comm->PonDTR(true);
        Comm->PonHandshaking(0);
        Comm->Abre();
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("Indicador. AbrirComm.", e) + "\n" + QString::number(Puerto) + " " + Params,
                         mb::Exclamation);
    }
}

void Indicador::Envia(const QString& t) {
    // Lets callers pass an empty text, or send with the port closed, without checking first.
    if (t.isEmpty() || !Comm->EstaAbierto()) return;
    try {
        Comm->Escribe(t);
    } catch (const ErrorVB&) {
        // A port that failed is closed by its control; the series simply stops growing.
    }
}

void Indicador::cmdActuar_Click() {
    try {
        // Comm_OnComm also comes here when the series asks to stop; with the Tag at "Stop" that
        // ends the dialog as a second press would.
        if (cmdActuar->property("Tag").toString() != "Start") {
            done(QDialog::Accepted);
            return;
        }
        cmdActuar->setProperty("Tag", QStringLiteral("Stop"));
        cmdActuar->setText("&Parar");
        // The series is reset before its values are copied, so the fields read by callers do not
        // keep an earlier series.
        serie_.Inicia();
        n = serie_.n;
        Min = serie_.Min;
        Max = serie_.Max;
        Rng = serie_.Rng;
        PintarVacio();
        // MX8C gets a single start text, polled kinds start the timer, and for the rest nothing is
        // sent.
        if (Mux == "MX8C") Envia(TextoInicioIndicador(Mux, Canal));
        else if (IndicadorSondea(Mux)) Timer1->start(100);
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("Indicador. cmdActuar.", e), mb::Exclamation);
    }
}

void Indicador::Comm_OnComm(int evento) {
    if (evento == com::EvRecibido) {
        // Gathers what is waiting into one block, checking on each turn that the port is still
        // open.
        QByteArray datos;
        while (Comm->EstaAbierto() && Comm->CaracteresEsperando() > 0) datos += Comm->LeeBytes();
        bool para = false;
        const bool tomada = serie_.Recibe(datos, para);
        n = serie_.n;
        Min = serie_.Min;
        Max = serie_.Max;
        Rng = serie_.Rng;
        // Bytes that complete no accepted reading leave the labels as they are.
        if (tomada) Pintar();
        // Comes last because it may close the port and end the dialog; the fields and labels
        // already hold the final reading by then.
        if (para) cmdActuar_Click();
        return;
    }
    // These event numbers are passed over in silence. 1005, outside the ranges, reaches the
    // message below.
    if (evento == 1 || (evento >= 3 && evento <= 7) || (evento >= 1001 && evento <= 1004) ||
        (evento >= 1006 && evento <= 1010))
        return;
    ctx_.ui->Mensaje("RS-232:COM" + QString::number(Puerto) + ". " + QString::number(evento) +
                         ":Unexpected OnComm Event.",
                     mb::OK);
}

void Indicador::Pintar() {
    lblDato->setText(FormatoNum(serie_.Ultima, formato_));
    lblN->setText("N = " + QString::number(n));
    lblMin->setText(QString::fromUtf8("Mín = ") + FormatoNum(Min, formato_));
    lblMax->setText(QString::fromUtf8("Máx = ") + FormatoNum(Max, formato_));
    lblRng->setText("Rng = " + FormatoNum(Rng, formato_));
    // Painted at once instead of waiting for the event loop, so a reading shows even while more
    // data keeps arriving.
    for (QLabel* l : {lblDato, lblN, lblMin, lblMax, lblRng}) l->repaint();
}

void Indicador::PintarVacio() {
    lblDato->setText("-.--- ");
    lblN->setText("N = 0");
    lblMin->setText(QString::fromUtf8("Mín = "));
    lblMax->setText(QString::fromUtf8("Máx = "));
    lblRng->setText("Rng = ");
}

void Indicador::done(int r) {
    // The port is closed before the dialog ends, so it is free when exec returns.
    Form_Unload(true);
    QDialog::done(r);
}

void Indicador::Form_Unload(bool eventos) {
    // Runs once, and not at all for a dialog that was never loaded, which has no open port to
    // close.
    if (descargado_ || !cargado_) return;
    descargado_ = true;
    // Stopped first so that no poll slips in between the closing texts.
    Timer1->stop();
    if (Comm->EstaAbierto()) {
        const QStringList piezas = TextoCierreIndicador(Mux, Canal);
        for (int i = 0; i < piezas.size(); ++i) {
            if (i > 0) Espera(0.1, ctx_.Hora());
            Envia(piezas[i]);
        }
        Comm->Cierra();
    }
    if (eventos) QCoreApplication::processEvents();
}

}  // namespace kstr
