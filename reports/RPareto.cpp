/*
 * Offers a key column, a size column and a character range, then writes the grid column ColAbs
 * totalled by group. The constructor fills the controls from the shared GrafParm record, and Puede
 * copies the user's choices back into it. Columnas and Cuerpo read that record and not the
 * controls, so Puede has to run before them. The grouping itself is done by CalculaRPareto and the
 * text by EscribeRPareto.
 */
#include "reports/RPareto.h"

#include "core/settings/Configuracion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/ReportesHojaProc.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace kstr {

namespace {
const QStringList kFijas = {"FECHA", "TURNO", "OPERADOR", "BITACORA"};
}

RPareto::RPareto(KstrContexto& ctx, KSTRMain& principal) : ReporteHoja(ctx, principal, "RPareto", 49) {
    const TablaIdioma& l = ctx.Lang;
    auto* marco = new QGroupBox(l.T(4, 19), this);
    auto* forma = new QFormLayout(marco);
    ComboClave = new QComboBox(marco);
    ComboClave->setObjectName("ComboClave");
    ComboTamano = new QComboBox(marco);
    ComboTamano->setObjectName("ComboTamano");
    txtNivel = new QLineEdit(marco);
    txtNivel->setObjectName("txtNivel");
    txtNivel->setMaxLength(5);
    forma->addRow(l.T(5, 19), ComboClave);
    forma->addRow(l.T(8, 19), ComboTamano);
    forma->addRow(l.T(6, 19), txtNivel);
    Propias->addWidget(marco);
    ComboClave->addItems(kFijas);
    // Sheet columns count from 1, so the loop runs to NumColumnas inclusive.
    for (int j = 1; j <= ctx.Hoja.NumColumnas(); ++j) {
        const ColCarac& c = ctx.Hoja.Columnas[size_t(j)];
        ComboClave->addItem(c.Clave.trimmed());
        if (c.Anali.trimmed() == "V" || c.Anali.trimmed() == "A") ComboTamano->addItem(c.Clave.trimmed());
    }
    GrafParmRec& g = ctx.GrafParm;
    const int k = ComboClave->findText(g.ParetoClave.trimmed());
    ComboClave->setCurrentIndex(k >= 0 ? k : 0);
    // A stored key that the list no longer holds is replaced by the first entry, so that the
    // record and the control agree from the start.
    if (k < 0) g.ParetoClave = ComboClave->currentText();
    const int t = ComboTamano->findText(g.ColTamano.trimmed());
    if (ComboTamano->count() > 0) {
        ComboTamano->setCurrentIndex(t >= 0 ? t : 0);
        if (t < 0) g.ColTamano = ComboTamano->currentText();
    }
    txtNivel->setText(QString("%1-%2").arg(g.NivelAgrupaIni).arg(g.NivelAgrupaFin));
}

bool RPareto::Puede() {
    // ColAbs indexes the sheet's columns in Columnas and Cuerpo without a further check, so a
    // value outside 1..NumColumnas stops the report here.
    if (ColAbs < 1 || ColAbs > ctx_.Hoja.NumColumnas()) return false;
    GrafParmRec& g = ctx_.GrafParm;
    g.ParetoClave = ComboClave->currentText();
    g.ColTamano = ComboTamano->currentText();
    NivelAgrupa(txtNivel->text(), g.NivelAgrupaIni, g.NivelAgrupaFin);
    bool conocida = kFijas.contains(g.ParetoClave);
    for (int j = 1; j <= ctx_.Hoja.NumColumnas(); ++j)
        conocida = conocida || ctx_.Hoja.Columnas[size_t(j)].Clave.trimmed() == g.ParetoClave;
    // The list was filled when the window was built. If the chosen key is neither a fixed one nor
    // a column of the present sheet, the first column takes its place.
    if (!conocida && ctx_.Hoja.NumColumnas() >= 1) g.ParetoClave = ctx_.Hoja.Columnas[1].Clave.trimmed();
    return true;
}

QString RPareto::Columnas() const {
    const GrafParmRec& g = ctx_.GrafParm;
    QStringList c{ctx_.Hoja.Columnas[size_t(ColAbs)].Clave.trimmed()};
    // The fixed keys are not put in the list, and no column is named twice: measure PESO with key
    // TURNO and size PESO gives just "PESO".
    if (!kFijas.contains(g.ParetoClave) && !c.contains(g.ParetoClave)) c << g.ParetoClave;
    if (!g.ColTamano.isEmpty() && !c.contains(g.ColTamano)) c << g.ColTamano;
    return c.join(",");
}

void RPareto::Cuerpo(QTextStream& f, ado::Recordset& rs) {
    const GrafParmRec& g = ctx_.GrafParm;
    const ColCarac& c = ctx_.Hoja.Columnas[size_t(ColAbs)];
    // Descriptions of the key column's lookup list, in the report language.
    std::map<QString, QString> desc;
    for (int j = 1; j <= ctx_.Hoja.NumColumnas(); ++j) {
        const ColCarac& k = ctx_.Hoja.Columnas[size_t(j)];
        // Without a lookup list or an open configuration connection the map stays empty and the
        // report still goes on.
        if (k.Clave.trimmed() != g.ParetoClave || k.Catal.trimmed().isEmpty() || !ctx_.CnxConf.IsOpen()) continue;
        ado::Recordset a;
        a.Open(QString("SELECT AXCCLAVE, AXCDESC%1 FROM AXC WHERE AXCTABLA = ?").arg(Idioma()), ctx_.CnxConf,
               {k.Catal.trimmed()});
        for (; !a.Eof(); a.MoveNext()) desc[a.Value(0).toString().trimmed()] = a.Value(1).toString();
        a.Close();
    }
    const ResultadoRPareto r =
        CalculaRPareto(rs, ctx_.Hoja, ColAbs, g.ParetoClave, g.ColTamano, g.NivelAgrupaIni, g.NivelAgrupaFin, desc);
    std::array<QString, 8> titulos;
    // Titles are numbered from 1, so slot 0 of the array stays empty.
    for (int j = 1; j <= 7; ++j) titulos[size_t(j)] = TituloEmpacado(Texto(2, 49), j);
    EscribeRPareto(f, r, titulos, Texto(1, 49), g.ParetoClave, g.ColTamano, c.Clave.trimmed());
}

}  // namespace kstr
