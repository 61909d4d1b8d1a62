#pragma once
// The converter's one window: a tab control of four pages (the upgrade of an old catalog,
// the legacy sheet data, the migration between Jet files and a server, the server catalogs).
// Controls carry their names as members and object names (arrays as "name(i)"). The window
// is thin: the enabling rule and the messages are ConverProc's, the runs their own units.
#include "converter/legacy/ConverProc.h"
#include "converter/legacy/KvertDatos.h"
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kstr {

class Conver : public QWidget {
    Q_OBJECT
public:
    // `dirPrograma` ends in "/": the report and the default 2012 database live there.
    Conver(Interaccion& ui, const QString& dirPrograma, const QString& claveLegado, QWidget* parent = nullptr);

    void Form_Load();
    void optVersion_Click(int Index);
    void CmdRuta_Click();
    void cmdRuta1_Click();
    void cmdRuta0_Click();
    void cmdRuta2012_Click();
    void PrendeBoton();
    void chkDatos_Click();
    void cmdConvertirMDB_Click();
    void cmdMDBData_Click();
    void cmdMDBData2_Click();
    void cmdCorrigeFecha_Click();
    // page "MDB <--> SQL": the run of the chosen direction and the orphan walk (ConverSQL.cpp)
    void cmdMDBSQL_Click();
    void cmdMDBaSQLPRex_Click();
    // page "SQL": the upgrade of server catalogs (ConverSQLaSQL.cpp)
    void cmdConvertirSQL_Click();

    double VersionAnterior() const { return version_->VersionAnterior; }
    const QString& ArchivoAnterior() const { return version_->ArchivoAnterior; }
    bool EnCorrida() const { return enCorrida_; }

    QTabWidget* SSTab1;
    // page "MDB Conf"
    QFrame *Frame2, *Frame1;
    QLabel *Label1, *lblAnt, *lblAct, *lblProgressMDB;
    std::array<QRadioButton*, 10> optVersion{};   // 1..9
    QLineEdit *txtVerAnt, *txtVerAct;
    QPushButton *CmdRuta, *cmdRuta1, *cmdConvertirMDB;
    // page "MDB Data"
    QFrame* Frame10;
    QGroupBox* Frame12;
    QLineEdit *txtMDBRuta0, *txtMDBPass0, *txtFormato0, *txtMaquina0, *txtProceso0, *txtVerAnt0;
    QLabel* lblAnt0;
    QPushButton *cmdRuta0, *cmdMDBData, *cmdMDBData2, *cmdCorrigeFecha;
    // page "MDB <--> SQL"
    QFrame* Frame6;
    QGroupBox *Frame8, *Frame9, *Frame11;
    QLineEdit *txtMDBRuta, *txtMDBPass, *txtFormato, *txtMaquina, *txtProceso;
    QPushButton *cmdRuta2012, *cmdMDBSQL, *cmdMDBaSQLPRex;
    QComboBox* cboProvider;
    QRadioButton *opMDBaSQL, *opSQLaMDB;
    QCheckBox *chkConfi, *chkDatos, *chkDelete;
    QLineEdit *txtFecIni, *txtFecFin, *txtProdIni, *txtProdFin;
    // page "SQL"
    QFrame* Frame3;
    QLabel* Label2;
    std::array<QRadioButton*, 3> optSQLVersion{};
    QGroupBox *Frame4, *Frame5;
    QPushButton* cmdConvertirSQL;
    // arrays shared by pages: 0 and 1 page "SQL", 2 page "MDB <--> SQL"
    std::array<QLineEdit*, 3> txtSQLServidor{}, txtSQLUser{}, txtSQLPass{}, txtSQLCatalog{}, txtFecha{};
    std::array<QLabel*, 3> lblFile{}, lblCuantos{}, lblRegs{};

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ConstruyeConf();
    void ConstruyeDatos();
    void ConstruyeMigracion();
    void ConstruyeSQL();
    void PonEnCorrida(bool si);
    // The page "MDB Data"'s fields (the folder normalised and written back) and progress.
    EntradaDatosKvert EntradaDatos();
    // Runs one job of page "MDB Data" with the page's controls disabled.
    void CorreDatos(const std::function<void(const EntradaDatosKvert&)>& corrida);
    // The page "MDB <--> SQL"'s fields as a run reads them (ConverSQL.cpp).
    PaginaMigracion PaginaSQL() const;
    // Runs one job of page "MDB <--> SQL", its progress shown on the page (ConverSQL.cpp).
    void CorreMigracion(const std::function<void(PaginaMigracion&, ProgresoMigracion&)>& corrida);
    // The three progress labels of array index `i`, side by side.
    QHBoxLayout* EtiquetasProgreso(int i);

    Interaccion& ui_;
    QString dirPrograma_;
    QString claveLegado_;
    ReporteKvert reporte_;
    const VersionAntigua* version_;
    bool enCorrida_ = false;
    QString filtroFechas_;   // the sample-date filter of the page's last run that set one
    ado::Connection cnSQL_;   // page "SQL"'s window connection, kept between its runs
};

}  // namespace kstr
