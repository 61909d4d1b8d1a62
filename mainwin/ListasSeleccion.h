#pragma once
// The six selection lists of the main window and their captions, driven as one cascade:
// entering a list closes what was open below it, fills it with what the catalog links to
// the choices above and preselects the last choice; closing it takes its row (user, station,
// machine, product) and moves the focus to the next list; the format's close hands over to
// the opening of the sheet. The main window owns the widgets and gives the operations that
// belong to other parts of the program through the std::function members (each may be left
// empty).
#include "mainwin/Contexto.h"
#include "mainwin/Cascada.h"
#include "mainwin/EleccionUsuario.h"

#include <QObject>
#include <array>
#include <functional>

class QLabel;
class QWidget;

namespace kstr {

class DBCombo;

class ListasSeleccion : public QObject {
public:
    // Index of each list and caption in the arrays: user, station, machine, product, format,
    // characteristic. `focoGuiado`, when given, is the window's own guided-focus flag.
    static constexpr int kCaracteristica = 5;
    ListasSeleccion(KstrContexto& ctx, QWidget* ventana, const std::array<QLabel*, 6>& etiquetas,
                    const std::array<DBCombo*, 6>& listas, bool* focoGuiado = nullptr);
    ~ListasSeleccion() override;

    std::function<void()> DescargaG;                      // close the other windows
    std::function<void()> CerrarHojaDatos;                // close the open sheet
    std::function<void(NivelLista)> ConstruyeMapa;        // the plant map of a level
    std::function<void(bool)> MenusConfigurarVarios;      // "Configurar" and "Varios" on or off
    std::function<void(const MenusConfiguracion&)> AplicaMenus;
    std::function<void(const QString& ruta)> MuestraFoto;
    std::function<void()> ReiniciaFechasCambio;           // after a product is chosen
    std::function<void()> AbreHoja;                       // the format's choice opens the sheet
    std::function<void(const QString& clave)> EligeCaracteristica;   // the characteristic list's close
    // The password dialog; by default Contra shown modally over the window.
    PideClave Pide;

    // Caption highlight of the list being worked.
    static void Resalta(QLabel* etiqueta, bool on);
    // All six lists and captions on, or all off.
    void CombosEnable(bool on);
    // Refills the product list ordered by `orden`, shows Producto and drops the list open.
    void LlenaComboPart(const QString& orden);
    // Shows the rows of `q` in the characteristic list (the sheet's characteristics).
    void LlenaCaracteristicas(const ConsultaLista& q);
    // What a click on caption i does: the focus to its list, guided, when the list is enabled
    // (the user list always), also when the list holds the focus already.
    void ClicEtiqueta(int i);
    // A map label's click: list n is positioned on `clave` and its choice runs as if the list
    // had been closed on that item.
    void EligeDesdeMapa(NivelLista n, const QString& clave);
    int16_t ConteoEleccion() const { return conteo_.ConteoEleccion; }
    FilasLista& Filas() { return filas_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Entra(NivelLista n);
    void Cierra(NivelLista n);
    void EligeUsuarioDeLista();
    void EligeFila(NivelLista n);
    void EligeFormato();
    void CambiaSeleccion(int i);
    EntradaLista Rellena(int i, const QString& orden);
    void Siguiente(int i);
    void Enfoca(int i);
    QString ClaveFila(int i) const;
    QString TextoFila(int i) const;
    bool Guiado() const;
    void PonGuiado(bool v);
    void Reporta(int i, const char* evento, const std::exception& e);

    KstrContexto& ctx_;
    QWidget* ventana_;
    std::array<QLabel*, 6> etiquetas_;
    std::array<DBCombo*, 6> listas_;
    bool* foco_;
    bool focoPropio_ = false;
    ConteoLista conteo_;
    FilasLista filas_;
    int ligada_ = -1;       // the list that shows filas_
    bool otraCerrando_ = false;
    bool silencio_ = false; // a move of the current row that is no change of selection
};

}  // namespace kstr
