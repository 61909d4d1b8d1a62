#pragma once
// The audit trail of the open sheet: in the upper list its change log (when, who, what), in
// the lower list the rows deleted from it with all their values. Each list filters by its
// column filter cells (the filters reach the engine as parameters), the change log sorts by a
// click on a column header and prints, and either list exports the rows shown. The window
// only reads the sheet.
#include "core/Contexto.h"
#include "mainwin/AuditoriaProc.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QDialog>
#include <array>
#include <memory>

class QPushButton;

namespace kstr {

class Auditoria : public QDialog {
    Q_OBJECT
public:
    explicit Auditoria(KstrContexto& ctx, QWidget* parent = nullptr);
    ~Auditoria() override;

    // One list: its grid, its connection and rows.
    struct Lista {
        DBGrid* grid = nullptr;
        ado::Connection cnx;
        std::unique_ptr<ado::Recordset> rs;
        FuenteRecordset fuente;
        QString base;   // the query before filter and order
    };
    Lista Data1, Data2;
    Lista& L(int lista) { return lista == 0 ? Data1 : Data2; }
    DBGrid *DBGrid1, *DBGrid2;
    std::array<QPushButton*, 2> cmdExport{};
    QPushButton* cmdPrint;
    QString Orden = kOrdenLogInicial;

    // Loads both lists again (filters cleared).
    void Carga();
    void Filtra(int lista);
    void Ordena(int columna);
    void cmdExport_Click(int i);
    void cmdPrint_Click();


protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool Abre(Lista& l, const QString& sql, const QVariantList& params);
    std::vector<CeldaFiltro> Celdas(int lista) const;
    void Formato(int lista);
    void Acomoda();

    KstrContexto& ctx_;
    bool cargada_ = false;
};

}  // namespace kstr
