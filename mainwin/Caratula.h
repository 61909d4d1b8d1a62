#pragma once
// The start form: runs the start-up (Arranque), shows the splash picture for four seconds
// (or until a click or a key) and then hands over to the main window; with a command-line
// mode it runs that mode instead and the program ends.
#include "mainwin/Arranque.h"

#include <QWidget>
#include <optional>

class QLabel;
class QTimer;

namespace kstr {

class InstanciaUnica;

class Caratula : public QWidget {
    Q_OBJECT
public:
    Caratula(KstrContexto& ctx, QString dirPrograma, InstanciaUnica* instancia, QWidget* parent = nullptr);

    // The start-up sequence; false when the program is to end (see Estado()).
    bool Carga();
    // The command-line dispatch; runs once, when the form is first shown.
    void Activa();

    // Exit status once the program is to end.
    std::optional<int> Estado() const { return estado_; }
    ModoComando Modo() const { return modo_; }
    QWidget* Principal() const { return principal_; }
    Arranque& Inicio() { return arranque_; }

    QLabel* Image1;
    QTimer* Timer1;

signals:
    // The program is to end with this status.
    void Termina(int estado);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Acaba(int estado);

    KstrContexto& ctx_;
    QString dirPrograma_;
    InstanciaUnica* instancia_;
    Arranque arranque_;
    ModoComando modo_ = ModoComando::Normal;
    bool activado_ = false;
    bool entregado_ = false;
    std::optional<int> estado_;
    QWidget* principal_ = nullptr;
};

}  // namespace kstr
