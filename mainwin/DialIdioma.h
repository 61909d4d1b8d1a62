#pragma once
// The language dialog: lists the seven languages, each in its own name, and makes the chosen
// one the language of the next start of every program of the suite.
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kstr {

class DialIdioma : public QDialog {
    Q_OBJECT
public:
    DialIdioma(const TablaIdioma& lang, Interaccion& ui, QString rutaLang, QWidget* parent = nullptr);

    QListWidget* lstIdiomas;
    QPushButton* cmdOK;

private:
    void cmdOK_Click();
    const TablaIdioma& lang_;
    Interaccion& ui_;
    QString ruta_;
};

}  // namespace kstr
