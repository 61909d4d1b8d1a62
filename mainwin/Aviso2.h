#pragma once
// A table message: one row per line of Mensaje, cells separated by tabs, the first row the
// fixed header.
#include <QDialog>
#include <QString>

class QTableWidget;

namespace kstr {

class Aviso2 : public QDialog {
    Q_OBJECT
public:
    explicit Aviso2(QWidget* parent = nullptr);

    QString Titulo;
    QString Mensaje;
    QTableWidget* Grid1;

    // Fills the window from Titulo and Mensaje (done when it is first shown).
    void Carga();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool cargado_ = false;
};

}  // namespace kstr
