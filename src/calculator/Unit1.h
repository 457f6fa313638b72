#pragma once

// The calculator window, the program's main window.
//
// Its layout is Unit1.ui. Typing in a field (change event) runs ShowResult,
// which turns the two field texts into the caption of Label1 through the
// core's CalculatorRules. Leaving a field for another control of this window
// (exit event) runs NormalizeInputs, which rewrites both fields and so raises
// their change events, then ShowResult once more. Every handler runs under
// Guarded, so a failure ends that handler alone and is shown by the general
// error handler.

#include "Fields.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void ShowResult();
    void NormalizeInputs();

signals:
    // "Tabelle": the table window is wanted.
    void tableRequested();

private:
    void Edit1Change();
    void Edit2Change();
    void Edit1Exit();
    void Edit2Exit();
    void Button1Click();
    void Button3Click();

    std::unique_ptr<Ui::TForm1> ui;
    FieldFocus m_fieldFocus{this};
};

// The calculator window of the running program, set at start-up.
extern TForm1 *Form1;
