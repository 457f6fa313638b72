#include "Unit1.h"

#include "ui_Unit1.h"

#include "CalculatorRules.h"
#include "DesignFonts.h"
#include "ErrorHandler.h"
#include "WindowStyle.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>())
{
    // The initial texts come from the layout before any handler is attached,
    // so creating the window evaluates nothing.
    ui->setupUi(this);
    ShowCloseBoxOnly(this);
    move(719, 157);
    ApplyDesignFonts(this);

    connect(ui->Edit1, &QLineEdit::textChanged, this, Guarded([this] { Edit1Change(); }));
    connect(ui->Edit2, &QLineEdit::textChanged, this, Guarded([this] { Edit2Change(); }));
    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    m_fieldFocus.addField(ui->Edit1, [this] { Edit1Exit(); });
    m_fieldFocus.addField(ui->Edit2, [this] { Edit2Exit(); });
}

TForm1::~TForm1() = default;

void TForm1::ShowResult()
{
    ui->Label1->setText(ResultCaption(ui->Edit1->text(), ui->Edit2->text()));
    FitLabelToText(ui->Label1);
}

void TForm1::NormalizeInputs()
{
    // Each setText raises that field's change event at once, with its own
    // error handling, before the next field is read.
    SetFieldText(ui->Edit1, NormalizedFieldText(ui->Edit1->text()));
    SetFieldText(ui->Edit2, NormalizedFieldText(ui->Edit2->text()));
}

void TForm1::Edit1Change()
{
    ShowResult();
}

void TForm1::Edit2Change()
{
    ShowResult();
}

void TForm1::Edit1Exit()
{
    NormalizeInputs();
    ShowResult();
}

void TForm1::Edit2Exit()
{
    NormalizeInputs();
    ShowResult();
}

void TForm1::Button1Click()
{
    close();
}

void TForm1::Button3Click()
{
    emit tableRequested();
}
