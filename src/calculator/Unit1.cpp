#include "Unit1.h"

#include "ui_Unit1.h"

#include "CalculatorRules.h"
#include "DesignFonts.h"
#include "ErrorHandler.h"

#include <QApplication>
#include <QFocusEvent>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>())
{
    // The initial texts come from the layout before any handler is attached,
    // so creating the window evaluates nothing.
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    move(719, 157);
    ApplyDesignFonts(this);

    connect(ui->Edit1, &QLineEdit::textChanged, this, Guarded([this] { Edit1Change(); }));
    connect(ui->Edit2, &QLineEdit::textChanged, this, Guarded([this] { Edit2Change(); }));
    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(qApp, &QApplication::focusChanged, this, &TForm1::focusMoved);
    ui->Edit1->installEventFilter(this);
    ui->Edit2->installEventFilter(this);
}

TForm1::~TForm1()
{
    // Destroying the children moves the focus; no handler may see that.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    ui->Edit1->removeEventFilter(this);
    ui->Edit2->removeEventFilter(this);
}

void TForm1::ShowResult()
{
    ui->Label1->setText(ResultCaption(ui->Edit1->text(), ui->Edit2->text()));
    FitLabelToText(ui->Label1);
}

void TForm1::NormalizeInputs()
{
    // Each setText raises that field's change event at once, with its own
    // error handling, before the next field is read.
    ui->Edit1->setText(NormalizedFieldText(ui->Edit1->text()));
    ui->Edit2->setText(NormalizedFieldText(ui->Edit2->text()));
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
}

void TForm1::focusMoved(QWidget *from, QWidget *to)
{
    // A field is left only when the focus goes to another control of this
    // window; switching to another window moves the focus to no widget here.
    if (!to || to->window() != this)
        return;
    if (from == ui->Edit1 && to != ui->Edit1)
        Guarded([this] { Edit1Exit(); })();
    else if (from == ui->Edit2 && to != ui->Edit2)
        Guarded([this] { Edit2Exit(); })();

    // The field entered was rewritten by the exit handling after its focus-in
    // selected it; typing must still replace the whole new text.
    if (to == m_selectOnEntry && to == QApplication::focusWidget())
        m_selectOnEntry->selectAll();
    m_selectOnEntry = nullptr;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                  reason == Qt::ShortcutFocusReason;
        // Typing replaces the whole text after Tab and at the window's first
        // focus; a click places the cursor instead.
        if (field && (fromKeyboard || (!m_fieldFocusedBefore && reason != Qt::MouseFocusReason))) {
            field->selectAll();
            m_selectOnEntry = field;
        }
        m_fieldFocusedBefore = true;
    }
    return QWidget::eventFilter(watched, event);
}
