/*
 * Shows the source and target keys held in the context and copies the settings between them
 * through ktccopia::Copia. The dialog keeps no copy of the keys: Origen and Destino read them from
 * the context on each use, for the labels and again for the copy. The database connection exists
 * only while the button's handler runs.
 */
#include "catalog/KTCCopia.h"

#include "catalog/KTCCopiaProc.h"
#include "core/db/BaseDatos.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

namespace {

// The keys are filled by position, machine, product, characteristic; Destino must keep the same
// order, or values would land under the wrong key.
ktccxp::Claves Origen(const KstrContexto& c) { return {c.CopiaMaquina, c.CopiaProducto, c.CopiaCaracteristica}; }
ktccxp::Claves Destino(const KstrContexto& c) {
    return {c.DestinoMaquina, c.DestinoProducto, c.DestinoCaracteristica};
}

}  // namespace

KTCCopia::KTCCopia(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName("KTCCopia");
    setModal(true);
    QFont tahoma("Tahoma");
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    QFont negrita = tahoma;
    negrita.setBold(true);
    auto etiqueta = [&](const char* nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(nombre);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(negrita);
        return l;
    };
    lblOri = etiqueta("lblOri");
    lblDes = etiqueta("lblDes");
    chkTodas = new QCheckBox(this);
    chkTodas->setObjectName("chkTodas");
    chkTodas->setLayoutDirection(Qt::RightToLeft);
    bCopiar = new QPushButton(this);
    bCopiar->setObjectName("bCopiar");
    // In a QDialog, Enter presses an auto-default button; with this off, Enter does not start a
    // copy.
    bCopiar->setAutoDefault(false);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(lblOri);
    raiz->addWidget(lblDes);
    raiz->addStretch();
    raiz->addWidget(chkTodas, 0, Qt::AlignHCenter);
    raiz->addWidget(bCopiar, 0, Qt::AlignHCenter);
    setFixedSize(334, 202);   // 5010 x 3030 twips

    const TablaIdioma& t = ctx_.Lang;
    setWindowTitle(t.T(72, 44));
    chkTodas->setText(t.T(75, 44));
    bCopiar->setText(t.T(0, 2));
    // `clicked` fires for the user's action but not for setChecked, so code that sets the box must
    // call Mensaje itself.
    connect(chkTodas, &QCheckBox::clicked, this, [this] { Mensaje(); });
    connect(bCopiar, &QPushButton::clicked, this, &KTCCopia::bCopiar_Click);
    // Comes last because Mensaje reads the check box and writes both labels, which must exist by
    // then.
    Mensaje();
}

void KTCCopia::Mensaje() {
    const bool todas = chkTodas->isChecked();
    lblOri->setText(ktccopia::Linea(ctx_.Lang.T(73, 44), Origen(ctx_), todas));
    lblDes->setText(ktccopia::Linea(ctx_.Lang.T(74, 44), Destino(ctx_), todas));
}

void KTCCopia::bCopiar_Click() {
    int copiadas = 0;
    {
        // The inner block ends the busy pointer before the closing message waits for the user.
        PunteroOcupado ocupado(*ctx_.ui);
        ado::Connection cnx;
        // Without a connection the handler just leaves, and the dialog stays open for another try.
        if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        try {
            copiadas = ktccopia::Copia(cnx, Origen(ctx_), Destino(ctx_), chkTodas->isChecked(),
                                       ctx_.Hora().Ahora().date());
        } catch (const std::exception& e) {
            // Closed before the message, so the connection is not held open while the user reads
            // it.
            cnx.Close();
            ctx_.ui->Mensaje(TextoError("KTCCopia. bCopiar_Click.", e), mb::Exclamation);
            return;
        }
        cnx.Close();
    }
    // Reached only after a copy that did not throw; a count of 0 is reported too, and the dialog
    // then closes.
    ctx_.ui->Mensaje(ctx_.Lang.T(89, 44) + " " + QString::number(copiadas), mb::Information);
    accept();
}

void RegistraCopia(VentanasPrograma& v) {
    v.RegistraConMiembros(kVentanaCopia, [](KstrContexto& ctx, const QVariantHash&) {
        // The dialog lives on the stack, and exec returns once it is closed, so nothing is left to
        // delete.
        KTCCopia w(ctx, QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
