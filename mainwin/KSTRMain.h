#pragma once
// The main program's main window: the selection lists, the data-sheet grid with its footer
// and logbook note, the chart buttons, the plant map, the direct-capture ports, the timers
// and the menu bar from which every other window is reached, with the user menus of
// Menu.ZUL. Loading it reads the chart settings and opens the configuration connection;
// closing it ends the program.
//
// Entries whose window or operation another part of the program provides are routed through
// VentanasPrograma and stay disabled while it is not registered. The window itself keeps no
// sheet logic: what it needs of the open sheet's characteristics it asks of Caracteristica,
// and the sheet part reaches it only through PrincipalHoja.
//   windows:    KTC (Comando), KTCCxP (members), Dialimpr, RHoja, RepoXSR, Certifi, RPareto,
//               Export, Auditoria, RBitaco, RDefect, RHabilid (Modo), RTonelaje, RTarimas
//               (Ordenado), RIndices, RCarta, RCumplen, ImpoArch, DialBuscG
//   operations: MMapa, MGrafUsu and BotonGraf (chart number), MRS232, MSerial, MFixCar1,
//               MRespaldo, MImpPorta, MCopiar, Mbuscar, MRecalc, MBorrar, MInsertar, MOrdenar,
//               ActualizaT, ActualizaG, ComboForm_Close (reopen the sheet), CerrarHojaDatos,
//               Timer2 (range monitor tick), AjustaMapa (fit the map after a resize)
#include "mainwin/Contexto.h"
#include "mainwin/EleccionUsuario.h"
#include "mainwin/KSTRMainProc.h"
#include "mainwin/PrincipalHoja.h"
#include "mainwin/VentanasCompartidasProc.h"
#include "platform/widgets/grid/DBCombo.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QMenu;
class QTimer;
class QToolButton;

namespace kstr {

class PuertoSerie;
class ClienteTcp;
class ListasSeleccion;

class KSTRMain : public QMainWindow, public PrincipalHoja {
    Q_OBJECT
public:
    explicit KSTRMain(KstrContexto& ctx, QWidget* parent = nullptr);
    ~KSTRMain() override;

    // ---- controls
    QLabel *LabelOper, *LabelEsta, *LabelMaqi, *LabelPart, *LabelForm, *LabelCara;
    DBCombo *ComboOper, *ComboEsta, *ComboMaqi, *ComboPart, *ComboForm, *ComboCara;
    DBGrid* Table2;
    EnlaceDatos Data2;
    QFrame* Frame2;
    QLineEdit* PieForm;   // read-only: a long formula or port text can be scrolled
    QLabel *PieNume, *PieNomb, *PieCapt, *PieAnal, *PieEtap, *PieUSpL, *PieLSpL, *PieUCoL, *PieLCoL,
        *PieUInL, *PieLInL, *PieCrit, *PieTMue;
    QToolButton* bConf;
    QLabel* LabelBita;
    QPlainTextEdit* Bitacora;   // multi-line, at most 998 characters
    std::array<QToolButton*, kBotonesGrafica + 1> BotonGraf{};   // 1..29
    QLabel* Mapa;
    std::vector<QLabel*> lblMapa;   // 0 is the hidden template
    QLabel* Foto;
    std::array<PuertoSerie*, 9> Comm{};   // 1..8
    std::array<ClienteTcp*, 9> Socket{};  // 1..8
    QTimer *Timer1, *Timer2, *Timer3, *Timer4, *TimerBanner;
    QLineEdit* BannerValor;

    // ---- menus
    QMenu *MConfig, *MGraficas, *MReportes, *MVarios, *MInfo, *MDatos, *MRenglon, *MVentana, *MAyuda;
    QAction *MDataBase, *MDirectorios, *MImpre, *MMapa, *MTurnos, *MColorCode, *MIdioma;
    std::array<QAction*, kBotonesGrafica + 1> MGrafUsu{};   // 0 hidden, 1..29
    QAction *MRHoja, *MXSR, *MCert, *MRPareto, *MRAuditoria, *MBitacoras, *MDefectos, *MRHabilidad;
    std::array<QAction*, 6> MBreviaR{};
    QAction *MRS232, *MAuditoria, *MSerial, *MFixCar1, *MTempor;
    std::array<QAction*, 4> MIInformacion{};
    QAction* MIUbica;
    QAction *MExport, *MRespaldo, *MImpPorta, *MCopiar, *MImpArch, *Mbuscar, *MbuscarG;
    QAction *MRecalc, *MBorrar, *MInsertar, *MOrdenar;
    QAction *MVMosaico, *MVCascada, *MActualizar;
    QAction *MHelpF1, *MHelpCHM, *MHelpPDF;
    // User entries of Menu.ZUL; entry 0 of each exists hidden.
    std::vector<QAction*> MMainUsu, MGraphUsu, MRepUsu, MToolUsu;
    // Separators before the user entries and before the customer reports.
    QAction *SepGraphUsu, *SepRepUsu, *SepToolUsu, *SepBrevia;

    // The user entries as read from Menu.ZUL.
    MenuUsuario Menus;
    // The cascade's guided-focus flag (set when the focus is handed to a list).
    bool FocoGuiado = false;
    // The six selection lists driven as one cascade (user choice, rights, sheet selection).
    ListasSeleccion* Listas = nullptr;

    // ---- seams
    // The column record of characteristic colAbs of the open sheet; none while no sheet is open.
    std::function<std::optional<CaracteristicaHoja>(int colAbs)> Caracteristica;
    // Opens a document with its program; false when it could not be handed over.
    std::function<bool(const QString& ruta)> AbreDoc;
    // Shows a characteristic's document with the document viewer (which reports its failures).
    std::function<void(const QString& ruta)> VerDocumento;
    // The sheet part of the window, set by the sheet window when it attaches itself: the
    // sheet's (re)opening, its closing and the minute tick. Empty: no sheet part in this build.
    struct ParteHoja {
        std::function<void()> Abre, Cierra, Minuto;
    } Hoja;

    // ---- routines
    // The user-menu and configurator context strings of the current selection.
    QString ArmaComando() const;
    QString ComandoKTC() const;
    // True when the grid shows and its current column is a characteristic's (grid column 6
    // on); `colAbs` gets the characteristic's index (grid column minus 5).
    bool ColumnaCaracteristica(int* colAbs = nullptr) const;
    // The other open windows of the program, in the order they were opened.
    QList<QWidget*> VentanasAbiertas() const;
    // Closes the other windows, last opened first, and maximises this one.
    void DescargaG();
    // Shows chart ctx.TipoGrafica for characteristic `colAbs` through the chart launcher.
    void MuestraGraf(int colAbs) { Accion("MuestraGraf", colAbs); }
    void Cascada();
    // Starts entry k of a user menu (0 [MAIN], 1 [GRAPH], 2 [REPORT], 3 [TOOL]).
    void IniciaMenuUsuario(int seccion, int k);
    // Switches the report, chart, row and data entries, the chart buttons and the
    // characteristic settings button by the current user's rights; the sheet opening calls it
    // once the sheet shows.
    void AplicaDerechosHoja();
    // Turns the six selection lists and their captions on or off.
    void CombosEnable(bool on) override;
    // Lays the window out for its size (the resize rule).
    void Acomoda() override;
    // False for an entry whose window or operation is not in this build; code that enables
    // entries by the user's rights enables only what is available.
    bool Disponible(const QAction* entrada) const;

    // ---- what the sheet part reaches of the window (PrincipalHoja)
    QWidget& Ventana() override { return *this; }
    void EnlazaHoja(const EnlaceHoja& e) override;
    DBGrid& Grid() override { return *Table2; }
    EnlaceDatos& Datos() override { return Data2; }
    QPlainTextEdit& Nota() override { return *Bitacora; }
    QLabel& EtiquetaNota() override { return *LabelBita; }
    int ConteoEleccion() const override;
    void ResaltaFormato(bool on) override;
    void FocoFormato() override;
    void LlenaCaracteristicas(const ConsultaLista& q) override;
    void TextoCaracteristica(const QString& t) override;
    void MuestraPie(const PieHoja& p, bool completo) override;
    void MarcaLimitesRebasados(bool inferior, bool superior) override;
    void MuestraBanner(const QString& texto, const std::optional<Banner>& d, double arriba) override;
    bool Marcado(MarcaHoja m) const override;
    void Marca(MarcaHoja m, bool on) override;
    void PartesHoja(bool abierta) override;
    void OcultaMapa() override;
    PuertoSerie* Puerto(int p) override;
    void CierraPuertos() override;
    QTimer& RelojRangos() override { return *Timer2; }
    void ArrancaRefresco(int ms) override;
    void RefrescoGraficas(int ms) override;
    void MosaicoVentanas() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CreaControles();
    void CreaMenus();
    void EnlazaListas();
    void AplicaMenusUsuario(const MenusConfiguracion& m);
    void Form_Load();
    void PonTextos();
    void CargaMenusUsuario();
    void Enruta();
    void ActualizaDisponibles();
    QAction* Entrada(QMenu* m, const char* nombre, int item, int tabla, const QString& porDefecto = QString());
    QString Texto(int item, int tabla, const QString& porDefecto = QString()) const;
    void Reporta(const QString& rutina, const std::exception& e, const QString& extra = QString());
    bool Accion(const QString& nombre, int indice = 0);
    // Runs a call of the sheet part; a failure is reported under `nombre`.
    void LlamaHoja(const QString& nombre, const std::function<void()>& f);
    bool HayVentana(const QString& nombre) const;
    void MuestraVentana(const QString& nombre, const QString& parametro = QString());
    void MuestraSobreHoja(const QString& nombre);
    void ReabreHoja();
    void CierraHoja();
    void GuardaCambioPendiente();
    void AbreDocumentoMenu(const QString& ruta, const QString& rutina);
    std::optional<CaracteristicaHoja> DatosDe(int colAbs) const;
    QAction* EntradaDe(MarcaHoja m) const;

    void MDataBase_Click();
    void MDirectorios_Click();
    void MTurnos_Click();
    void MColorCode_Click();
    void MIdioma_Click();
    void MTempor_Click();
    void MInfo_Abre();
    void MIInformacion_Click(int i);
    void MRenglon_Abre();
    void bConf_Click();
    void Timer1_Timer();
    void Timer3_Timer();
    void Timer4_Timer();

    KstrContexto& ctx_;
    QWidget* fondo_;
    QList<QPointer<QWidget>> abiertas_;
    bool acomodando_ = false;
    struct Destino {
        QAction* entrada;
        enum Tipo { Ventana, ConMiembros, Operacion } tipo;
        QString nombre;
    };
    std::vector<Destino> destinos_;
};

}  // namespace kstr
