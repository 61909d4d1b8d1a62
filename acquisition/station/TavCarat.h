#pragma once
// The station's start form: runs the start-up (TavCaratProc), shows the splash picture for
// 2.5 seconds (or until a click or a key) and then hands over to the station window. Without
// a picture the window comes at once.
#include "acquisition/station/TavCaratProc.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace kstr {

class TavCarat : public QWidget {
    Q_OBJECT
public:
    // `ventana` makes and loads the station window (it may throw FinEstacion).
    using Ventana = std::function<QWidget*(TavContexto&)>;
    TavCarat(TavContexto& ctx, QString dirPrograma, InstanciaUnica* instancia, Ventana ventana, QWidget* parent = nullptr);

    // What another program's start form does otherwise; before Form_Load.
    void PonVariante(VarianteArranque v) { variante_ = std::move(v); }
    // The start-up; false when the station is to end (see Estado()).
    bool Form_Load();
    // Shows the splash, or hands over at once when there is no picture.
    void Muestra();

    std::optional<int> Estado() const { return estado_; }
    QWidget* Principal() const { return principal_; }

    QLabel* Image1;
    QTimer* Timer1;

signals:
    // The station is to end with this status.
    void Termina(int estado);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Unload();
    void Acaba(int estado);

    TavContexto& ctx_;
    QString dirPrograma_;
    InstanciaUnica* instancia_;
    Ventana ventana_;
    TavCaratProc proc_;
    VarianteArranque variante_;
    bool entregado_ = false;
    std::optional<int> estado_;
    QPointer<QWidget> principal_;
};

}  // namespace kstr
