#pragma once
// The database connection dialog: the database kind, the Jet folders or the server, catalog,
// user and date format, and the picture folder. Reads KTDirec.ZUL when built; accepting tests
// the choice, sets the connection settings and, with "Predeterminar", rewrites the file.
#include "core/db/Conexion.h"
#include "core/settings/Idioma.h"
#include "mainwin/FrmDirecProc.h"
#include "platform/Interaccion.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

namespace kstr {

class FrmDirec : public QDialog {
    Q_OBJECT
public:
    FrmDirec(ConexionRec& c, const QString& dirParam, const QString& baseConf, Interaccion& ui, const TablaIdioma& lang,
             QWidget* parent = nullptr);

    QRadioButton* opJet4;
    QRadioButton* opSQL2000;
    QRadioButton* opInformix;
    QRadioButton* opSybase9;
    QGroupBox* FrameJET4;
    QGroupBox* FrameSQL;
    std::array<QLabel*, 7> LBL;
    QLineEdit* txtConfig;
    QPushButton* cmdRutaJet;
    QLineEdit* txtMuestral;
    QLineEdit* txtSQLDSN;
    QLineEdit* txtSQLIC;
    QLineEdit* txtSQLUID;
    QLineEdit* txtSQLPWD;
    QLineEdit* txtSQLDate;
    QGroupBox* frameImage;
    QLineEdit* txtImagen;
    QPushButton* cmdRutaImagen;
    QCheckBox* chkPredet;
    QPushButton* bAceptar;

private:
    void Habilita();
    void EligeRuta(QLineEdit* caja, const QString& filtro);
    void Aceptar();

    ConexionRec& c_;
    QString dirParam_, baseConf_;
    Interaccion& ui_;
    const TablaIdioma& lang_;
};

}  // namespace kstr
