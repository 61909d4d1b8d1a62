#include "mainwin/Aviso.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kstr {

QFont FuenteFija(int puntos) {
    // The first family that the font matching really draws with a fixed pitch: the system's
    // choices first, then any fixed-pitch family installed.
    QStringList candidatas{QStringLiteral("Fixedsys"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
                           QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")};
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(f) && !QFontDatabase::isPrivateFamily(f)) candidatas << f;
    for (const QString& c : candidatas) {
        QFont f(c, puntos);
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        if (QFontInfo(f).fixedPitch()) return f;
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(puntos);
    f.setFixedPitch(true);
    return f;
}

Aviso::Aviso(KstrContexto& ctx, ClavesAviso claves, QWidget* parent)
    : QDialog(parent), ctx_(ctx), claves_(std::move(claves)) {
    setObjectName("Aviso");
    setModal(true);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFont(FuenteFija(9));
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
