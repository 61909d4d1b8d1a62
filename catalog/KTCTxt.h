#pragma once
// The reaction text editor: the keys of the TEX text blocks in a bound grid on the left, where
// keys are added, changed and deleted in place (a key is written only once it passes the key
// test), and the text of the current key in a box on the right, saved in seven slices of 198
// characters. Typing marks the text modified under the key current at that moment; leaving
// the row asks whether to save it there. A double-click on a key puts it into the first empty
// text key box of the settings editor that opened the window.
#include "catalog/FuenteMaestro.h"
#include "mainwin/Contexto.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kstr {

inline const QString kVentanaTextos = "KTCTxt";

class KTCTxt : public QDialog {
    Q_OBJECT
public:
    explicit KTCTxt(KstrContexto& ctx, QWidget* parent = nullptr);
    ~KTCTxt() override;

    // The settings editor whose boxes txtInfo(0) to txtInfo(3) a double-click fills; none
    // when the window was opened alone.
    QPointer<QWidget> Editor;

    DBGrid* DBGrid1;
    EnlaceDatos Data1;
    QLabel* Label2;            // Label2(0)
    QPlainTextEdit* txtLinea;
    QPushButton* cmdGrabar;

    void Form_Activate();
    void cmdGrabar_Click();
    void DBGrid1_DblClick();
    bool Modificado() const { return modificado_; }
    const QString& ClaveEditada() const { return claveEditada_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void txtLinea_KeyPress();
    void DBGrid1_RowColChange();
    void AntesGrabar(QVariantMap& fila);
    // The grid's current row when it is a stored one, else -1; and its key (empty for none).
    int FilaGuardada() const;
    QString ClaveActual() const;
    // Saves the box under `clave`, reads the list again and stays on the row that was
    // current; false (after saying why) when the text could not be saved.
    bool Graba(const QString& clave);
    void Apaga();

    KstrContexto& ctx_;
    std::unique_ptr<FuenteMaestro> fuente_;
    int largoClave_ = 12;
    bool modificado_ = false;
    QString claveEditada_;
    bool mostrada_ = false;
    bool recargando_ = false;
};

// Registers the editor in the program's window registry (KTCTxt; member "Editor", the
// settings editor as a QObject*, may be left out).
void RegistraTextos(VentanasPrograma& v);

}  // namespace kstr
