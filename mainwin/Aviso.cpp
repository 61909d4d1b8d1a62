#include "mainwin/Aviso.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kstr {

Aviso::Aviso(KstrContexto& ctx, ClavesAviso claves, QWidget* parent)
    : QDialog(parent), ctx_(ctx), claves_(std::move(claves)) {
    setObjectName("Aviso");
    setModal(true);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f = QFontDatabase::hasFamily("Fixedsys") ? QFont("Fixedsys") : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(9);
    Text1->setFont(f);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Text1);
    resize(640, 420);
}

void Aviso::Carga() {
    Text1->clear();
    const TextoAviso t = ArmaAviso(ctx_, ctx_.CnxConf, claves_, ctx_.Lang.T(0, 3));
    setWindowTitle(t.Titulo);
    Text1->setPlainText(t.Texto);
}

int Aviso::exec() {
    Carga();
    return QDialog::exec();
}

}  // namespace kstr
