#pragma once
// The plan option dialogs of the sampling windows: DialMueA (MIL-STD-105), DialMueV
// (MIL-STD-414 or ANSI Z1.9 by Version) and DialMue1916. Each is modal and fixed, and the
// accept button is its only way out: it stores the batch size, the level and the AQL (or the
// verification level and the stage) in the chart parameters, bounded, and the chart language;
// with "Guardar" ticked it also writes GRAFPARM.ZUL. Settings outside their bounds show bounded
// when the dialog opens.
#include "mainwin/Contexto.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kstr {

// The shortest text that reads back as the same single-precision value ("0.65", "1000").
QString TextoSimple(float v);
// The whole number a box's text begins with, rounded (0 when none).
int32_t LoteDeTexto(const QString& texto);

class DialMuePlan : public QDialog {
    Q_OBJECT
public:
    QGroupBox *Frame1, *fraIdioma;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit* TLote;
    QListWidget* lstIdioma;
    QCheckBox* Check1;
    QPushButton* BConfOk;

    void BConfOk_Click();

public slots:

protected:
    DialMuePlan(KstrContexto& ctx, QWidget* parent, const char* nombre, int tabla);
    // The third row's input and the level control, laid in the plan frame.
    void Coloca(QWidget* nivel, QWidget* tercero);
    void showEvent(QShowEvent* e) override;
    virtual void Form_Load() = 0;
    // The inputs into the settings, bounded; false when a box holds no number of its range
    // (the user told, the box given the keyboard) and nothing was stored.
    virtual bool Guarda() = 0;
    QString T(int item) const;

    KstrContexto& ctx_;
    int tabla_;
    bool cargada_ = false;
};

class DialMueA : public DialMuePlan {
    Q_OBJECT
public:
    explicit DialMueA(KstrContexto& ctx, QWidget* parent = nullptr);
    QComboBox* NInsp;
    QLineEdit* NACal;

protected:
    void Form_Load() override;
    bool Guarda() override;
};

class DialMueV : public DialMuePlan {
    Q_OBJECT
public:
    explicit DialMueV(KstrContexto& ctx, QWidget* parent = nullptr);
    QString Version;   // "414" or "Z19", set before showing
    QComboBox* NInsp;
    QLineEdit* NACal;

protected:
    void Form_Load() override;
    bool Guarda() override;
};

class DialMue1916 : public DialMuePlan {
    Q_OBJECT
public:
    explicit DialMue1916(KstrContexto& ctx, QWidget* parent = nullptr);
    QLineEdit* txtVerLvl;
    QComboBox* cboEtapa;

protected:
    void Form_Load() override;
    bool Guarda() override;
};

}  // namespace kstr
