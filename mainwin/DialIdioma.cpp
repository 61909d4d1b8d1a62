#include "mainwin/DialIdioma.h"

#include "core/settings/InitIdioma.h"
#include "platform/ErrorVB.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

DialIdioma::DialIdioma(const TablaIdioma& lang, Interaccion& ui, QString rutaLang, QWidget* parent)
    : QDialog(parent), lang_(lang), ui_(ui), ruta_(std::move(rutaLang)) {
    setObjectName("DialIdioma");
    setWindowTitle(lang_.T(7, 0));
    lstIdiomas = new QListWidget(this);
    lstIdiomas->setObjectName("lstIdiomas");
    for (int k = 1; k <= 7; ++k) lstIdiomas->addItem(lang_.Texto(k, 8 + (k - 1), 0));
    if (lang_.Idioma >= 1 && lang_.Idioma <= 7) lstIdiomas->setCurrentRow(lang_.Idioma - 1);
    cmdOK = new QPushButton(lang_.T(0, 2), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &DialIdioma::cmdOK_Click);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lstIdiomas);
    l->addWidget(cmdOK);
}

void DialIdioma::cmdOK_Click() {
    int elegido = lstIdiomas->currentRow();
    if (elegido < 0 || !lstIdiomas->currentItem() || !lstIdiomas->currentItem()->isSelected()) elegido = 0;
    if (ui_.Mensaje(lang_.T(90, 0) + "\n" + lang_.T(8 + elegido, 0), mb::OKCancel | mb::Information) !=
        Respuesta::OK)
        return;
    try {
        GrabaIdiomaActual(ruta_, elegido + 1);
    } catch (const std::exception& e) {
        ui_.Mensaje(TextoError("DialIdioma. cmdOK_Click", e, ruta_), mb::Exclamation);
        return;
    }
    accept();
}

}  // namespace kstr
