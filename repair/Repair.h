#pragma once
// The repair tool's window: the configuration database's frame with its three buttons, the
// data sheets' frame with the scope buttons and the sheet actions, and the progress label.
// Its work is RepairProc's.
#include "repair/RepairProc.h"

#include <QWidget>
#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace kstr {

class Repair : public QWidget {
    Q_OBJECT
public:
    explicit Repair(ReparaContexto& ctx, QWidget* parent = nullptr);

    // Runs the start-up and sets the captions; the status the program ends with when it is
    // not to go on (after its message), else nothing.
    std::optional<int> Form_Load(const QString& dirPrograma);
    // After the window is shown: the refusal of a database kind this tool does not work on.
    std::optional<int> TrasMostrar();

    RepairProc& Proc() { return proc_; }

    QGroupBox* Frame1;
    std::array<QPushButton*, 4> cmdRepar{};   // 1..3
    QGroupBox* Frame2;
    QPushButton* bFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    std::array<QPushButton*, 2> cmdMttoHD{};  // 0..1
    QLabel* Label2;

    void cmdRepar_Click(int indice);
    // The scope buttons: the selection list of their kind, then the count in the caption.
    void bFormato_Click();
    void bMaquina_Click();
    void bProceso_Click();
    void cmdMttoHD_Click(int indice);

private:
    void Botones(bool activos);
    void EligeAmbito(const QString& tipo, QStringList& lista, QPushButton* boton, int texto, const char* porDefecto);

    ReparaContexto& ctx_;
    RepairProc proc_;
    bool rechazada_ = false;
};

}  // namespace kstr
