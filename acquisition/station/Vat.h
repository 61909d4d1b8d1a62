#pragma once
// The station window. It stays up for the whole run and cannot be closed from its close box.
// This build shows the configuration frame: its button names the acquisition configuration
// database in use and opens the chooser; the ports come with the window's port table.
#include "acquisition/station/TavContexto.h"

#include <QWidget>

class QGroupBox;
class QPushButton;

namespace kstr {

class Vat : public QWidget {
    Q_OBJECT
public:
    explicit Vat(TavContexto& ctx, QWidget* parent = nullptr);

    QGroupBox* Frame2;
    QPushButton* bArchConf;

    // The load: title, the database in use (made when missing) and the set-up. A failure
    // that ends the station during start-up throws FinEstacion after its message.
    void Form_Load();
    // Reloads the configuration: the database named first in TavDirec.ZUL and its connection
    // string, shown on bArchConf.
    void Reinicia();
    void bArchConf_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Activate();
    TavContexto& ctx_;
};

}  // namespace kstr
