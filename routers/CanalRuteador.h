#pragma once
// The channel editor of a router (ExcelCanal, SQLCanal or DDECanal by its kind): the fields of
// one channel row, a pick list of the catalog under them for the key fields, "Grabar" and
// "Cancelar". Shown modally by the router's window, which reloads its grid afterwards. What it
// does is CanalRuteadorProc's.
#include "platform/widgets/grid/EnlaceDatos.h"
#include "routers/CanalRuteadorProc.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

class DBGrid;

class CanalRuteador : public QDialog {
    Q_OBJECT
public:
    CanalRuteador(RuteadorContexto& ctx, const QString& cadenaCanales, int puertoConf, QWidget* parent = nullptr);
    ~CanalRuteador() override;

    QLineEdit* txtDescr;
    std::vector<QLineEdit*> txtFuente;   // book, sheet, cell / connection, query / topic, item
    std::array<QLineEdit*, clave::Cuantas> txtClave{};
    QCheckBox* Check1;
    QLineEdit* txtReloj;
    QLabel* lblD1;
    DBGrid* DBGrid1;
    EnlaceDatos Data1;
    QPushButton *cmdAceptar, *cmdCancelar;

    // The open list kind ("USU" .. "CXF"), kept while the list is hidden.
    QString SeccionActiva;
    CanalRuteadorProc& Proc() { return proc_; }

    // Captions and the fields from the channel row; false after its message.
    bool Form_Load();
    void Prender(const QString& modo);
    void Elige(const QString& seccion);
    void DBGrid1_RowColChange();
    void cmdAceptar_Click();

    FichaCanal Ficha() const;
    void Muestra(const FichaCanal& f);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    RuteadorContexto& ctx_;
    CanalRuteadorProc proc_;
    std::vector<QLabel*> etiquetas_;
    bool enlazando_ = false;
};

}  // namespace kstr
