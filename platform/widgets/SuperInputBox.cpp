#include "platform/widgets/SuperInputBox.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace kstr {

SuperInputBox::SuperInputBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("SuperInputBox");
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->installEventFilter(this);
    Command1 = new QPushButton(this);
    Command1->setObjectName("Command1");
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    Command2 = new QPushButton(this);
    Command2->setObjectName("Command2");
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] {
        Resultado = Text1->text();
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { Resultado.clear(); });

    auto* botones = new QVBoxLayout;
    botones->addWidget(Command1);
    botones->addWidget(Command2);
    botones->addStretch();
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(Label1, 1);
    arriba->addLayout(botones);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba, 1);
    todo->addWidget(Text1);
    setFixedSize(340, 150);
}

void SuperInputBox::Carga() {
    setWindowTitle(Title);
    Label1->setText(Prompt);
    Text1->setText(Default);
    Text1->selectAll();
    Command1->setText(TextoAceptar.isEmpty() ? "Aceptar" : TextoAceptar);
    Command2->setText(TextoCancelar.isEmpty() ? "Cancelar" : TextoCancelar);
    if (!PasswordChar.isEmpty()) {
        Text1->setEchoMode(QLineEdit::Password);
        Text1->setStyleSheet(QString("QLineEdit { lineedit-password-character: %1; }").arg(PasswordChar[0].unicode()));
    } else {
        Text1->setEchoMode(QLineEdit::Normal);
        Text1->setStyleSheet(QString());
    }
    if (ColorFondo) {
        QPalette p = palette();
        p.setColor(QPalette::Window, *ColorFondo);
        setPalette(p);
        setAutoFillBackground(true);
    }
    QRect pantalla = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                      : QRect(0, 0, 1024, 768);
    int x = XPos ? int(std::lround(*XPos / 15.0)) : pantalla.center().x() - width() / 2;
    int y = YPos ? int(std::lround(*YPos / 15.0)) : pantalla.center().y() - height() / 2;
    move(x, y);
    Text1->setFocus();
}

void SuperInputBox::showEvent(QShowEvent* e) {
    if (!cargado_) {
        cargado_ = true;
        Carga();
    }
    QDialog::showEvent(e);
}

bool SuperInputBox::eventFilter(QObject* o, QEvent* e) {
    if (o == Text1 && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F6) {
        Text1->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm"));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

ResultadoEntrada PideEntrada(const SolicitudEntrada& s, const QString& aceptar, const QString& cancelar) {
    SuperInputBox d(QApplication::activeWindow());
    d.Prompt = s.prompt;
    d.Title = s.titulo;
    d.Default = s.predeterminado;
    if (s.xTwips) d.XPos = *s.xTwips;
    if (s.yTwips) d.YPos = *s.yTwips;
    d.ColorFondo = s.colorFondo;
    d.PasswordChar = s.passwordChar;
    d.TextoAceptar = aceptar;
    d.TextoCancelar = cancelar;
    if (d.exec() == QDialog::Accepted) return {true, d.Resultado};
    return {};
}

}  // namespace kstr
