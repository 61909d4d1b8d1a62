#pragma once
// The catalog configurator: one level of the plant hierarchy at a time, its master list on
// the left (every row of the level's master table, editable under the key rules) and, below
// the user level, the masters linked to the parent chosen one level up on the right. Six
// locked boxes across the top hold the chosen user, station, machine, product, format and
// characteristic; giving a box the focus makes its level current. F4 or a double click links
// the current master to the parent, Delete in the link list removes a link, a right click on
// the machine or product box assigns products and machines in bulk.
//
// The user dialog, the characteristic settings editor and the listings are windows of their
// own, found by name in the program's window registry (KTCUsu, KTCCxP, KTCRep, shown with
// their members set); their buttons stay disabled while the window is not in the build, and
// both lists are read again when one of them closes.
#include "catalog/FuenteMaestro.h"
#include "catalog/KTCProc.h"
#include "core/Contexto.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QDialog>
#include <QHash>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <random>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

inline const QString kVentanaUsuario = "KTCUsu";
inline const QString kVentanaCaracteristica = "KTCCxP";
inline const QString kVentanaListados = "KTCRep";

class KTC : public QDialog {
    Q_OBJECT
public:
    // `comando` is KTC.Comando. The window opens its own connection to the configuration
    // database; a failure to open it has been shown and leaves Abierta() false.
    KTC(KstrContexto& ctx, const QString& comando, QWidget* parent = nullptr);
    ~KTC() override;
    bool Abierta() const { return abierta_; }

    // Controls, named as the window names them.
    QLineEdit *txtOpera, *txtEstac, *txtMaqui, *txtProdu, *txtForma, *txtCarac;
    QLineEdit *txtBuscar1, *txtBuscar2;
    std::array<QLabel*, 7> Label1{};
    QLabel *lblD1, *lblD2;
    QPushButton *cmdOpera, *cmdCXP, *cmdRepo1, *cmdRepo2, *cmdRepo3;
    DBGrid *DBGrid1, *DBGrid2;
    EnlaceDatos Data1, Data2;

    const QString Comando;
    ktc::Nivel NivelActual() const { return nivel_; }
    bool PermisoUsuarios() const { return permisoUsuarios_; }
    QString OrdenMaestro(ktc::Nivel n) const { return ordenMaestro_[size_t(n)]; }
    QString OrdenEnlace(ktc::Nivel n) const { return ordenEnlace_[size_t(n)]; }
    FuenteMaestro& Maestro() { return *maestro_; }

    // What the level boxes' focus does: the level becomes current and its lists are bound.
    void EntraNivel(ktc::Nivel n);
    void Prender(const QString& seccion);
    void FormatoGrid2(int col);
    void FormatoGrid1(int col);
    // The add command: links the current master row to the parent of the level.
    void Agregar();
    void Conectar();
    // Removes the current link (the Delete key of the link list).
    void QuitaEnlace();
    // Deletes the current master row after the delete check.
    void BorraMaestro();
    // The right-button assignments on the machine and product boxes.
    void AsignaTodosProductos();
    void AsignaTodasMaquinas();
    void Busca(DBGrid* g, const QString& texto);
    void OrdenaPor(DBGrid* g, int col);
    void cmdOpera_Click();
    void cmdCXP_Click();
    void Listado(int boton);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Construye();
    void Textos();
    void Conecta();
    void Reporta(const QString& rutina, const std::exception& e, const QString& extra = QString());
    QLineEdit* Caja(ktc::Nivel n) const;
    QString ClaveCaja(ktc::Nivel n) const;
    QString ClavePadre() const;
    void Posiciona(DBGrid* g, const QString& campo, const QString& clave);
    QString ClaveActual(DBGrid* g, const QString& campo);
    void AntesGrabar(QVariantMap& fila, bool nueva);
    void Grid1_CambioFila();
    void Grid2_CambioFila();
    void AbreSubventana(const QString& nombre, const QVariantHash& miembros);
    void HabilitaBotones();
    void Espera(double segundos);
    // Asks `pregunta` (No preset) and on Yes runs one bulk insert on the window's connection.
    void Asigna(const QString& clave, const QString& pregunta, const QString& rutina, const QString& sentencia,
                const std::function<void()>& inserta);

    KstrContexto& ctx_;
    ado::Connection cnx_;
    bool abierta_ = false;
    ktc::Nivel nivel_ = ktc::Nivel::USU;
    bool permisoUsuarios_ = false;
    std::array<QString, ktc::kNiveles> ordenMaestro_, ordenEnlace_;
    std::unique_ptr<FuenteMaestro> maestro_;
    std::mt19937 azar_;
    QString recordada_;
    bool entrado_ = false;          // a level has been entered once
    bool borrarPermitido_ = true;   // master rows may be deleted at this level
    QHash<QWidget*, QRect> disposicion_;
};

// Registers the configurator in the program's window registry (KTC, shown modally).
void RegistraConfigurador();

}  // namespace kstr
